/*
 * Constant tables that pair a stored number with a token and a label. Code that reads such a
 * parameter compares the number, so renumbering an entry changes what saved values mean.
 */
#pragma once

// The menus that the chain and path-deform operators declare alike.

#include "nodes/params/menu_entries.h"

namespace zv::sops::deform {

// readAlongCurve turns attribute scaling on only for a stored 1, the number that byattribute has
// here.
inline constexpr MenuEntry kAttribScaleMenu[] = {{0, "off", "No Attrib Scaling"},
                                                 {1, "byattribute", "Scale by Attribute"}};

// Differs from kAttribScaleMenu only in the label of entry 0.
inline constexpr MenuEntry kScaleMenu[] = {{0, "off", "No Scaling"},
                                           {1, "byattribute", "Scale by Attribute"}};

// Differs from kScaleMenu only in the capital B of its second label, so merging the two would
// change visible text.
inline constexpr MenuEntry kMaskScaleMenu[] = {{0, "off", "No Scaling"},
                                               {1, "byattribute", "Scale By Attribute"}};

inline constexpr MenuEntry kEndUnitMenu[] = {{0, "fractioncurvelength", "Fraction of Curve Length"},
                                             {1, "fractiongeolength", "Fraction of Geo Length"},
                                             {2, "worlddist", "Distance"}};

inline constexpr MenuEntry kOffsetUnitMenu[] = {{0, "fractioncurvelength", "Curve U Position"},
                                                {1, "fractiongeolength", "Fraction of Geo Length"},
                                                {2, "worlddist", "Distance"}};

inline constexpr MenuEntry kBehaviorMenu[] = {
    {0, "extend", "Extend"}, {1, "clamp", "Clamp"}, {2, "clip", "Clip"}};

inline constexpr MenuEntry kSoftenMetricMenu[] = {{0, "edge", "Edge"}, {1, "surface", "Surface"}};

inline constexpr MenuEntry kAxisMenu[] = {
    {0, "x", "X"}, {1, "y", "Y"}, {2, "z", "Z"}, {3, "custom", "Custom"}};

// chainDeformSettings clamps its up-vector choice to 0 to 4, so a sixth entry would need that
// clamp widened.
inline constexpr MenuEntry kCurveUpMenu[] = {{0, "curvenormal", "Curve Normal"},
                                             {1, "xaxis", "X Axis"},
                                             {2, "yaxis", "Y Axis"},
                                             {3, "zaxis", "Z Axis"},
                                             {4, "custom", "Custom"}};

}  // namespace zv::sops::deform
