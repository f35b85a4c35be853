#pragma once
// Where the added copies of a copy-transform cook lie in the output: copy 0
// is the input itself, added copy c (c >= 1) a block of perCopy elements of
// each class from base + (c - 1) * perCopy. Element classes: 0 vertex,
// 1 point, 2 primitive.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_selection_scratch.h"
#include "core/math/xform.h"
#include "core/memory_tracker.h"
#include "core/page_attribute.h"
#include "geo/copy/copy_xform_scratch.h"

namespace zv::geo::copy {

// The largest element count of a copy cook's output, and the refusal past it.
inline constexpr int64_t kMaxElements = std::numeric_limits<int32_t>::max();
inline constexpr const char* kTooMany = "Too many elements.";

struct CopyXformLayout {
    int64_t copyCount = 0;
    bool groupUsed = false;
    // Every added copy is the whole input with its own element numbers.
    bool identityLayout = false;
    int64_t base[3] = {};
    int64_t perCopy[3] = {};
    int64_t total[3] = {};
    // Copy 1's transform, from which each copy's is built.
    const math::XformParms* copyOne = nullptr;

    int64_t copyOf(int k, int64_t i) const { return (i - base[k]) / perCopy[k] + 1; }
    int64_t localOf(int k, int64_t i) const { return (i - base[k]) % perCopy[k]; }
};

AttributeOwner ownerOfClass(int k);

// The source selection of the copy operators: pattern of class type (0
// guess, 2 points, anything else primitives) into points and prims, each
// side completed from the other (the points of selected primitives, the
// primitives whose points are all selected). groupUsed stays false for a
// blank pattern or a guessed edge or vertex pattern: everything is copied.
// False, with the message in error, when the pattern fails.
bool selectCopySource(const Detail& source, std::string_view pattern, int32_t type, ElementGroup& points,
                      ElementGroup& prims, bool& groupUsed, TrackedString& error, PatternScratch* patterns);

// The source element of local element j of class k.
inline int64_t sourceOf(const CopyXformLayout& l, const CopyXformScratch& s, int k, int64_t j) {
    if (l.identityLayout) {
        return j;
    }
    const TrackedVector<int32_t>& list = k == 0 ? s.vertices : (k == 1 ? s.points : s.prims);
    return list[static_cast<size_t>(j)];
}

// body(b, e) over [first, end) in parallel, page by page of [0, end).
template <class Body>
void forCopies(int64_t first, int64_t end, Body&& body) {
    if (first >= end) {
        return;
    }
    parallelForPages(end, [&](int64_t b, int64_t e) {
        b = std::max(b, first);
        if (b < e) {
            body(b, e);
        }
    });
}

// True when the primitives' vertex runs follow each other from vertex 0 to
// the vertex count.
bool checkIdentityLayout(const Detail& source);

// Appends the selected elements of [0, count) ascending (all without a
// group).
void fillSelection(TrackedVector<int32_t>& list, ElementGroup* group, int64_t count);

// The vertex lists of prims, primitive by primitive: each vertex, the index
// of its point in points (-1 when absent; the source point without points)
// and each primitive's first entry. The primitives look at the stop.
void expandPrimitives(const Detail& source, const TrackedVector<int32_t>& prims,
                      const TrackedVector<int32_t>* points, TrackedVector<int32_t>& vertices,
                      TrackedVector<int32_t>& vertexPoint, TrackedVector<int32_t>& primStart,
                      const CookStop& stop = {});

// Fills the lists of one added copy from the selections (all elements
// without a source group).
void buildCopyLists(const Detail& source, bool groupUsed, CopyXformScratch& s, const CookStop& stop = {});

// The vertex-to-point and primitive tables of the added copies.
void copyVertexPoints(Detail& out, const Detail& source, const CopyXformLayout& l, const CopyXformScratch& s);
void copyPrimitiveTopology(Detail& out, const Detail& source, const CopyXformLayout& l,
                           const CopyXformScratch& s);

}  // namespace zv::geo::copy
