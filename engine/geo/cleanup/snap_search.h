#pragma once

// The search of near target points: the cell table of the target points,
// the parallel search of every searching query point and the pick of list
// mode.

#include <cstdint>

#include "core/attribute.h"
#include "core/cook_stop.h"
#include "core/detail.h"
#include "geo/cleanup/fuse_scratch.h"

namespace zv::geo::cleanup {

struct SnapSearch {
    bool sameGeometry = true;
    bool closest = false;
    bool listMode = false;
    double snapDistance = 0.0;
    const Attribute* queryRadius = nullptr;
    const Attribute* targetRadius = nullptr;
    const Attribute* queryMatch = nullptr;
    const Attribute* targetMatch = nullptr;
    bool mismatch = false;
    double matchTolerance = 0.0;
    const double* queryPositions = nullptr;   // 3 per query point
    const double* targetPositions = nullptr;  // 3 per target point
    int32_t queryCount = 0;
    int32_t targetCount = 0;
    // Entries a block of list mode may store per point before it defers its
    // points to the pick.
    int64_t listBudgetPerPoint = 32;
    // Looked at between runs of target tests.
    CookStop stop;
    // Set by prepareCells.
    bool useCells = false;
    double cellSize = 1.0;
    double searchRadius = 0.0;
};

// The key of a cell, in wrapping arithmetic.
uint64_t cellKey(uint64_t cx, uint64_t cy, uint64_t cz);
// floor(v), saturated to the 64-bit range; NaN gives 0.
int64_t cellCoordinate(double v);

// Components 0 to 2 of every element as doubles, 0 past the tuple size.
void readAttributeVec3d(const Attribute& a, int32_t count, TrackedVector<double>& out);

// Search radius, cell size and cell table of the target selection; target
// is the target geometry.
void prepareCells(FuseScratch& s, const Detail& target, SnapSearch& search);

// Best targets (or, in list mode, candidate lists and counts) of every
// member of the search selection, in parallel over blocks of 1024 points.
// Throws CookError kCookInterrupted once search.stop is requested.
void findSnapTargets(FuseScratch& s, const SnapSearch& search);

// List mode: each searching point, in ascending order, takes its first
// candidate that has not snapped elsewhere. Throws CookError
// kCookInterrupted once search.stop is requested.
void pickListTargets(FuseScratch& s, const SnapSearch& search);

}  // namespace zv::geo::cleanup
