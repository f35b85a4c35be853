/*
 * Supplies fixed menus for connectivity, plane, axis and primitive type as spans over tables that
 * are built on first use and shared by later calls.
 */
#include "sops/generators/lattice_menus.h"

namespace zv::geo {

namespace {

params::MenuItem item(int value, const char* token, const char* label) {
    return params::MenuItem{value, TrackedString(token), TrackedString(label)};
}

}  // namespace

std::span<const params::MenuItem> connectivityMenu() {
    // Static storage keeps the returned span valid after the function ends; a plain local array
    // would leave it dangling. Each value equals its entry's position, 0 for "rows" up to 6 for
    // "revtriangles", so a new entry in the middle shifts the values after it.
    static const params::MenuItem items[] = {
        item(0, "rows", "Rows"),
        item(1, "cols", "Columns"),
        item(2, "rowcol", "Rows and Columns"),
        item(3, "triangles", "Triangles"),
        item(4, "quads", "Quadrilaterals"),
        item(5, "alttriangles", "Alternating Triangles"),
        item(6, "revtriangles", "Reverse Triangles"),
    };
    return items;
}

std::span<const params::MenuItem> planeMenu() {
    static const params::MenuItem items[] = {
        item(0, "xy", "XY Plane"),
        item(1, "yz", "YZ Plane"),
        item(2, "zx", "ZX Plane"),
    };
    return items;
}

std::span<const params::MenuItem> axisMenu() {
    static const params::MenuItem items[] = {
        item(0, "x", "X Axis"),
        item(1, "y", "Y Axis"),
        item(2, "z", "Z Axis"),
    };
    return items;
}

std::span<const params::MenuItem> primitiveTypeMenu() {
    static const params::MenuItem items[] = {
        item(0, "poly", "Polygon"),
        item(1, "polymesh", "Polygon Mesh"),
    };
    return items;
}

}  // namespace zv::geo
