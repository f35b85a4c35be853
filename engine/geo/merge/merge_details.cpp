/*
 * Builds the merge in place: target first becomes a copy of the first source, then every later
 * source is appended behind what is already there. For each appended source the target's current
 * counts become its offsets, the attributes are brought to a common owner and type, the counts are
 * raised, and topology, values and groups are written into the new tail. Normals come last, at the
 * offsets noted in the loop, because only then is it settled which "N" the target ends up with.
 */
#include "geo/merge/merge_details.h"

#include <algorithm>

#include "core/cook_error.h"
#include "geo/merge/merge_details_internal.h"
#include "geo/normals/normals.h"

namespace zv {

namespace {

using geo::AttributeOwner;
using merge_detail::Append;
using merge_detail::Sources;

constexpr int64_t kElementLimit = 2147483647;

// Any owner and any type counts, so a source with only a primitive or detail "N" is also treated
// as having normals and gets none computed.
bool hasNormalAnywhere(const geo::Detail& detail) {
    for (int o = 0; o < 4; ++o) {
        if (detail.attributes(static_cast<AttributeOwner>(o)).find("N")) {
            return true;
        }
    }
    return false;
}

// A point or vertex "N" that can hold a normal.
geo::Attribute* normalTarget(geo::Detail& detail, AttributeOwner owner) {
    geo::Attribute* n = detail.findAttribute(owner, "N");
    return n && n->storage != geo::Storage::String && n->tupleSize >= 3 ? n : nullptr;
}

// Sources without any "N" get angle-weighted normals of their own geometry
// in the target's point "N" or, failing that, vertex "N".
void fillNormals(geo::Detail& target, const Sources& sources, bool firstHadNormal,
                 const TrackedVector<int64_t>& pointOffsets, const TrackedVector<int64_t>& vertexOffsets) {
    AttributeOwner owner = AttributeOwner::Point;
    geo::Attribute* n = normalTarget(target, owner);
    if (!n) {
        owner = AttributeOwner::Vertex;
        n = normalTarget(target, owner);
    }
    if (!n) {
        return;
    }
    const TrackedVector<int64_t>& offsets = owner == AttributeOwner::Point ? pointOffsets : vertexOffsets;
    const int64_t total = target.attributes(owner).elementCount;
    geo::normals::NormalScratch scratch;
    TrackedVector<float> normals;
    for (int k = 0; k < sources.count; ++k) {
        const geo::Detail& source = *sources.list[k];
        // The first source is judged by the flag taken before the loop: it may be the target
        // itself, which by now also carries the attributes of the others.
        if (k == 0 ? firstHadNormal : hasNormalAnywhere(source)) {
            continue;
        }
        if (owner == AttributeOwner::Point) {
            geo::normals::computePointNormals(source, geo::normals::kWeightAngle, normals, scratch);
        } else {
            geo::normals::computeVertexNormals(source, geo::normals::kWeightAngle, 60.0, normals, scratch);
        }
        const int64_t offset = offsets[static_cast<std::size_t>(k)];
        const int64_t end = k + 1 < sources.count ? offsets[static_cast<std::size_t>(k) + 1] : total;
        // Keeps the writes within the source's own elements, even when the first source is the
        // grown target and yields normals for the whole merge. With 8, 4 and 6 points the offsets
        // are 0, 8 and 12, so the second source writes 8 to 11.
        const int64_t count = std::min(static_cast<int64_t>(normals.size() / 3), end - offset);
        for (int64_t j = 0; j < count; ++j) {
            for (int c = 0; c < 3; ++c) {
                n->setFromDouble(offset + j, c, normals[static_cast<std::size_t>(3 * j + c)]);
            }
        }
    }
}

}  // namespace

void mergeDetails(geo::Detail& target, const geo::Detail* const* sources, int count) {
    if (count <= 0) {
        target = geo::Detail(target.strings());
        return;
    }
    target = *sources[0];

    // The detail names and the normal flag must be read before the loop, which changes sources[0]
    // too when it is the target.
    Sources all{sources, count, {}};
    merge_detail::addDetailNames(target, all.earlierDetailNames);
    const bool firstHadNormal = hasNormalAnywhere(target);
    TrackedVector<int64_t> pointOffsets(static_cast<std::size_t>(count), 0);
    TrackedVector<int64_t> vertexOffsets(static_cast<std::size_t>(count), 0);

    for (int i = 1; i < count; ++i) {
        const geo::Detail& source = *sources[i];
        // Detail attributes have one element, so their offset stays 0 and their count 1 for every
        // source.
        Append append{&source,
                      {target.pointCount(), target.vertexCount(), target.primitiveCount(), 0},
                      {},
                      {source.pointCount(), source.vertexCount(), source.primitiveCount(), 1}};
        for (int o = 0; o < 3; ++o) {
            append.totals[o] = append.offsets[o] + append.counts[o];
        }
        append.totals[3] = 1;
        if (append.totals[0] > kElementLimit || append.totals[1] > kElementLimit ||
            append.totals[2] > kElementLimit) {
            throw CookError{"Too many elements."};
        }
        pointOffsets[static_cast<std::size_t>(i)] = append.offsets[0];
        vertexOffsets[static_cast<std::size_t>(i)] = append.offsets[1];

        // Both moves read the target's old topology and counts, so they precede the resize.
        // Uniting comes after them, so that it finds a moved attribute under its new owner instead
        // of creating a second one.
        merge_detail::promoteToVertices(target, source);
        merge_detail::demoteToPoints(target, source);
        merge_detail::uniteAttributes(target, source);
        target.setPointCount(append.totals[0]);
        target.setVertexAndPrimitiveCounts(append.totals[1], append.totals[2]);
        merge_detail::copyTopology(target, append);
        merge_detail::copyAttributeValues(target, append, all);
        merge_detail::uniteGroups(target, append);
        merge_detail::uniteEdgeGroups(target, append);
        // Added only after the values are copied; earlier, the source would find its own names
        // listed and skip its detail values.
        merge_detail::addDetailNames(source, all.earlierDetailNames);
    }
    fillNormals(target, all, firstHadNormal, pointOffsets, vertexOffsets);
}

void mergeDetailsWhole(geo::Detail& target, const geo::Detail* const* sources, int count) {
    geo::Detail merged(target.strings());
    mergeDetails(merged, sources, count);
    target = std::move(merged);
}

}  // namespace zv
