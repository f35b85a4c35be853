/*
 * Tables tying the integer a parameter stores to its token and label. readFrameParms works on
 * those integers, clamping them to the ranges listed here, so renumbering or adding an entry needs
 * the matching constants and lookup tables there to change too.
 */
#pragma once
// The menus of the curve-frame parameters that the orient and sweep operators
// share.

#include "nodes/params/menu_entries.h"

namespace zv::frame {

inline constexpr MenuEntry kTangentMenu[] = {
    {0, "avgdir", "Average of Edge Directions"},
    {1, "diff", "Central Difference"},
    {2, "prev", "Previous Edge"},
    {3, "next", "Next Edge"},
    {4, "none", "Z Axis (Ignore Curve)"},
};

// Entries 1 to 3 index the axis table in readFrameParms directly.
inline constexpr MenuEntry kUpVectorMenu[] = {
    {0, "normal", "Curve Normal"}, {1, "x", "X Axis"},      {2, "y", "Y Axis"}, {3, "z", "Z Axis"},
    {4, "attrib", "Attribute"},    {5, "custom", "Custom"},
};

// The number is a row of kRotateOrders: 3, yzx, picks {1, 2, 0}.
inline constexpr MenuEntry kRotateOrderMenu[] = {
    {0, "xyz", "Pitch, Yaw, Roll"}, {1, "xzy", "Pitch, Roll, Yaw"}, {2, "yxz", "Yaw, Pitch, Roll"},
    {3, "yzx", "Yaw, Roll, Pitch"}, {4, "zxy", "Roll, Pitch, Yaw"}, {5, "zyx", "Roll, Yaw, Pitch"},
};

inline constexpr MenuEntry kRollPerMenu[] = {
    {0, "edge", "Per Edge"},
    {1, "distance", "Per Unit Distance"},
    {2, "attrib", "Scale by Attribute"},
    {3, "fulledges", "Per Full Curve by Edges"},
    {4, "fulldistance", "Per Full Curve by Distance"},
};

inline constexpr MenuEntry kAnglePerMenu[] = {
    {0, "edge", "Per Edge"},
    {1, "distance", "Per Unit Distance"},
    {2, "attrib", "Scale By Attribute"},
    {3, "fulledges", "Per Full Curve by Edges"},
    {4, "fulldistance", "Per Full Curve by Distance"},
};

}  // namespace zv::frame
