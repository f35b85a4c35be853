#pragma once

// Attributes and groups of the hit polygons copied onto the hit points of
// the output: point, vertex, primitive and detail attributes become point
// attributes of the same name, point, vertex and primitive groups point
// groups of the same name.

#include <cstdint>

#include "core/attribute.h"
#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/memory_tracker.h"
#include "geo/ray/ray_scratch.h"

namespace zv::geo::ray {

// The source elements of point k's hit in the owner's class with their
// weights; returns their count (1 for primitive and detail).
int hitWeights(const Scratch& scratch, const Detail& collision, int64_t k, AttributeOwner owner,
               TrackedVector<int64_t>& elements, TrackedVector<double>& weights);

// One numeric attribute into dest (same storage and tuple size) for every
// point with a hit: zeros, the weighted sum of a float or double source, or
// an integer source's heaviest element as stored.
void importNumeric(Attribute& dest, const Attribute& source, AttributeOwner owner, bool zero,
                   const Scratch& scratch, int64_t pointCount);

struct ImportPatterns {
    // Point, vertex, primitive and detail attribute patterns.
    TrackedString attributes[4];
    // Point, vertex and primitive group patterns.
    TrackedString groups[3];
    // Set when the vertex attribute pattern is in use: integer and string
    // point attributes import as zeros and point groups as no membership.
    bool vertexPattern = false;
};

// The loops over the points look at the stop.
void importAttributes(Detail& out, const Scratch& scratch, const ImportPatterns& patterns,
                      const CookStop& stop = {});
void importGroups(Detail& out, const Scratch& scratch, const ImportPatterns& patterns,
                  const CookStop& stop = {});

}  // namespace zv::geo::ray
