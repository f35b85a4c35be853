/*
 * Holds constant menu tables for nodes to share, each row giving a numeric code, a token and a
 * label. In every table the codes count up from 0 in row order, so a code is also the row's index.
 * Inserting or reordering rows must keep that in step, and renumbering changes the meaning of any
 * number already chosen from the menu. The tables are inline, so all sources that include them
 * share one definition.
 */
#pragma once

// Menus that several nodes declare alike.

#include "nodes/params/menu_entries.h"

namespace zv::params {

// The token's letters list scale, rotate and translate in the order the label spells out; the six
// rows are all the permutations.
inline constexpr MenuEntry kTransformOrder[] = {
    {0, "srt", "Scale Rot Trans"}, {1, "str", "Scale Trans Rot"}, {2, "rst", "Rot Scale Trans"},
    {3, "rts", "Rot Trans Scale"}, {4, "tsr", "Trans Scale Rot"}, {5, "trs", "Trans Rot Scale"},
};

// All six orders of the three axes; code 0, "xyz", is Rx Ry Rz.
inline constexpr MenuEntry kRotateOrder[] = {
    {0, "xyz", "Rx Ry Rz"}, {1, "xzy", "Rx Rz Ry"}, {2, "yxz", "Ry Rx Rz"},
    {3, "yzx", "Ry Rz Rx"}, {4, "zxy", "Rz Rx Ry"}, {5, "zyx", "Rz Ry Rx"},
};

// The connectivity of lattice and skinned surfaces.
inline constexpr MenuEntry kConnectivity[] = {
    {0, "rows", "Rows"},
    {1, "cols", "Columns"},
    {2, "rowcol", "Rows and Columns"},
    {3, "triangles", "Triangles"},
    {4, "quads", "Quadrilaterals"},
    {5, "alttriangles", "Alternating Triangles"},
    {6, "revtriangles", "Reverse Triangles"},
};

// Codes 0 and 1 read as plain off and on, but 2 leaves the choice to the primitive, so the value
// must not be treated as a boolean.
inline constexpr MenuEntry kWrapV[] = {
    {0, "nonewv", "Off"},
    {1, "wv", "On"},
    {2, "ifprimwv", "If primitive does"},
};

// Which primitives are taken together.
inline constexpr MenuEntry kPrimitiveSets[] = {
    {0, "all", "All primitives"},
    {1, "group", "Groups of N primitives"},
    {2, "skip", "Skip every Nth primitive"},
};

// Group types of operators that select breakpoints.
inline constexpr MenuEntry kBreakpointGroupType[] = {
    {0, "guess", "Guess from Group"}, {1, "breakpoints", "Breakpoints"}, {2, "edges", "Edges"},
    {3, "points", "Points"},          {4, "prims", "Primitives"},
};

// Group types of operators that select vertices.
inline constexpr MenuEntry kVertexGroupType[] = {
    {0, "guess", "Guess from Group"}, {1, "vertices", "Vertices"}, {2, "edges", "Edges"},
    {3, "points", "Points"},          {4, "prims", "Primitives"},
};

inline constexpr MenuEntry kPrimitivesOrPoints[] = {{0, "primitive", "Primitives"}, {1, "point", "Points"}};

// The first two rows match kPrimitivesOrPoints in code and token. The group type menus number
// differently: points are 1 here but 3 there, so codes cannot be passed between them.
inline constexpr MenuEntry kElementClass[] = {
    {0, "primitive", "Primitives"}, {1, "point", "Points"}, {2, "edge", "Edges"}, {3, "vertex", "Vertices"}};

// How a new group combines with an existing one of its name.
inline constexpr MenuEntry kGroupMerge[] = {{0, "replace", "Replace Existing"},
                                            {1, "union", "Union with Existing"},
                                            {2, "intersect", "Intersect with Existing"},
                                            {3, "subtract", "Subtract from Existing"}};

// How a transform combines with one stored before.
inline constexpr MenuEntry kXformCombine[] = {
    {0, "replace", "Replace Existing"},
    {1, "pre", "Pre-Multiply"},
    {2, "post", "Post-Multiply"},
};

inline constexpr MenuEntry kPivot[] = {{0, "origin", "Origin"}, {1, "centroid", "Centroid"}};

// Codes 0 to 2 follow x, y, z and can serve as a component index.
inline constexpr MenuEntry kAxis[] = {
    {0, "x", "X Axis"},
    {1, "y", "Y Axis"},
    {2, "z", "Z Axis"},
};

inline constexpr MenuEntry kExtrusionMode[] = {{0, "primnormal", "Primitive/Edge Normal"},
                                               {1, "pointnormal", "Point Normal"}};

}  // namespace zv::params
