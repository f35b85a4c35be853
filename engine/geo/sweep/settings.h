/*
 * Holds the options a sweep is built with in one struct that points at its inputs and lists
 * without owning them, plus three predicates that sort a connectivity into faces, rows or columns.
 * Code that walks a grid asks the predicates first, then looks at the exact connectivity only to
 * decide how a cell is split.
 */
#pragma once
// The construction settings of a sweep, read once per cook.
#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_group.h"
#include "core/memory_tracker.h"
#include "geo/sweep/order_attrib.h"

namespace zv::geo::sweep {

// The order matters: makesFaces compares with Triangles, so line kinds must stay below it and face
// kinds at or above it.
enum class Connectivity : uint8_t {
    Rows = 0,
    Columns = 1,
    RowsAndColumns = 2,
    Triangles = 3,
    Quads = 4,
    AlternatingTriangles = 5,
    ReverseTriangles = 6,
};

inline constexpr int32_t kShapeInput = 0;
inline constexpr int32_t kShapeTube = 1;
inline constexpr int32_t kShapeSquare = 2;
inline constexpr int32_t kShapeRibbon = 3;

inline constexpr int32_t kOrderAll = 0;
inline constexpr int32_t kOrderEach = 1;
inline constexpr int32_t kOrderCycleVertex = 2;
inline constexpr int32_t kOrderCyclePrimitive = 3;
inline constexpr int32_t kOrderAttrib = 4;

inline constexpr int32_t kCapNone = 0;
inline constexpr int32_t kCapSingle = 1;
inline constexpr int32_t kCapGrid = 2;
inline constexpr int32_t kCapSideSingle = 3;

// crossList, backboneList and orderAttrib are references, so they must be bound at construction
// and outlive the struct. orderAttrib can be changed even through a const Settings.
struct Settings {
    const Detail* crossSections = nullptr;
    const Detail* backbones = nullptr;
    const ElementGroup* crossGroup = nullptr;
    const TrackedVector<int32_t>& crossList;
    const TrackedVector<int32_t>& backboneList;
    int32_t surfaceShape = kShapeInput;
    int64_t columns = 1;
    int32_t copyOrder = kOrderAll;
    OrderAttrib& orderAttrib;
    bool closeImplicit = false;
    Connectivity connectivity = Connectivity::Quads;
    bool pointsOnly = false;
    bool unrollSeams = false;
    int32_t endCapType = kCapNone;
    int64_t capDivisions = 0;
    bool triangularPoles = false;
    bool swapRowsColumns = false;
    // Looked at by the work of the pieces planned and along long grids.
    CookStop stop = {};
};

// Triangles, Quads, AlternatingTriangles or ReverseTriangles.
inline bool makesFaces(Connectivity c) {
    return c >= Connectivity::Triangles;
}

// RowsAndColumns is true here and in makesColumns, so test both instead of treating them as
// alternatives.
inline bool makesRows(Connectivity c) {
    return c == Connectivity::Rows || c == Connectivity::RowsAndColumns;
}

inline bool makesColumns(Connectivity c) {
    return c == Connectivity::Columns || c == Connectivity::RowsAndColumns;
}

}  // namespace zv::geo::sweep
