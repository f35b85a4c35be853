#pragma once
// Copies under a growing transform: the input as copy 0, then copies 1 to
// copyCount - 1 of a selection of it, copy c translated, rotated and sheared
// c times as far as copy 1 and scaled by the c-th powers of the scales,
// about a fixed pivot.
#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_selection_scratch.h"
#include "core/math/xform.h"
#include "core/memory_tracker.h"
#include "geo/copy/copy_xform_scratch.h"

namespace zv::geo::copy {

struct CopyXformParms {
    int64_t copyCount = 2;
    TrackedString sourceGroup;
    // 0 guess, 2 points, anything else primitives.
    int32_t sourceGroupType = 0;
    // Copy 1's transform; copy c takes c times its translate, rotate and
    // shear and the c-th powers of its scales.
    math::XformParms xform;
    bool newGroups = false;
    TrackedString groupPrefix;
    bool copyNumbers = false;
    TrackedString copyAttrib;
    // Looked at along the vertex lists of the copies.
    CookStop stop;
};

// The four topology tables of an earlier output, pages shared.
struct SavedTopology {
    PageAttribute<long long> vertexPoint;
    PageAttribute<long long> primStart;
    PageAttribute<long long> primVertexCount;
    PageAttribute<long long> primClosed;
};

// The topology signature of the input, its primitive count and the copy
// count; empty when the copies were not laid out as whole inputs or the
// input has curves.
using TopologyKey = TrackedVector<int64_t>;

// Appends the copies to out, which holds a copy of source. With the key of
// the cook that wrote saved (empty when it may not be reused) an unchanged
// layout takes its tables instead of rebuilding them. newKey receives this
// cook's key as soon as the topology stands. Returns null, or the failure:
// "Too many elements.", "Invalid attribute name." (after everything else is
// written) or error, which then holds the message of a failed pattern.
const char* copyXform(Detail& out, const Detail& source, const CopyXformParms& p, CopyXformScratch& s,
                      const SavedTopology* saved, const TopologyKey& oldKey, TopologyKey& newKey,
                      TrackedString& error, PatternScratch* patterns);

// The transform of copy number k as 12 doubles (3x3 linear part row by
// row, translation), with zero scales replaced by 0.000001 when
// forNormals.
void copyTransform(const math::XformParms& copyOne, int64_t k, bool forNormals, double* out);

}  // namespace zv::geo::copy
