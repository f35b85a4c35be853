/*
 * Resolves the pattern to a set of points or primitives, plans which elements survive, then builds
 * the output from that plan in one step. The planners fill the plan held in the scratch, and hole
 * polygons are appended to it before buildSubset reads it. Edge groups, normals and empty groups
 * are handled afterwards because they work on the finished output.
 */
#include "geo/groups/blast.h"

#include <algorithm>

#include "core/build_subset.h"
#include "core/group_type_selection.h"
#include "core/type_info.h"
#include "geo/groups/blast_plan.h"
#include "geo/groups/blast_selection.h"
#include "geo/groups/remove_unused_groups.h"
#include "geo/transform/geo_transform_pages.h"

namespace zv::geo::groups {

namespace {

// Points unless the pattern names primitives (or gives no hint).
AttributeOwner deletedClass(const Detail& input, const BlastSettings& settings) {
    switch (static_cast<GroupTypeParm>(settings.groupType)) {
        case GroupTypeParm::Prims:
            return AttributeOwner::Primitive;
        case GroupTypeParm::Points:
        case GroupTypeParm::Edges:
            return AttributeOwner::Point;
        default: {
            bool isEdge = false;
            const AttributeOwner c =
                guessGroupClass(input, settings.pattern, AttributeOwner::Primitive, isEdge, nullptr);
            // An edge pattern overrules the guessed class, so it deletes points even where the
            // guess is primitives.
            return c == AttributeOwner::Primitive && !isEdge ? AttributeOwner::Primitive
                                                             : AttributeOwner::Point;
        }
    }
}

// Both directions of an edge give one key: (7, 3) and (3, 7) both become 3 << 32 | 7. Indices must
// be non-negative and fit 32 bits, or keys would collide.
uint64_t edgeKey(int64_t a, int64_t b) {
    const auto lo = static_cast<uint64_t>(std::min(a, b));
    const auto hi = static_cast<uint64_t>(std::max(a, b));
    return lo << 32 | hi;
}

// Edge groups keep only the edges that some output primitive has.
void pruneEdgeGroups(Detail& out, BlastScratch& s) {
    if (out.edgeGroups.live.empty()) {
        return;
    }
    s.outputEdges.clear();
    const int64_t prims = out.primitiveCount();
    for (int64_t p = 0; p < prims; ++p) {
        const PrimitiveInfo info = out.primitiveInfo(p);
        const int32_t n = info.vertexCount;
        // A closed primitive has one more edge, from its last vertex back to the first, which the
        // modulo below supplies.
        const int32_t edges = info.closed ? n : n - 1;
        for (int32_t k = 0; k < edges; ++k) {
            s.outputEdges.push_back(edgeKey(out.vertexPoint.get(info.start + k, 0),
                                            out.vertexPoint.get(info.start + (k + 1) % n, 0)));
        }
    }
    // The binary search below needs sorted keys; duplicates from edges shared by primitives do no
    // harm.
    std::sort(s.outputEdges.begin(), s.outputEdges.end());
    TrackedVector<EdgeGroup::Edge> leaving;
    for (const TrackedPtr<EdgeGroup>& g : out.edgeGroups.live) {
        leaving.clear();
        g->forEachEdge([&](int64_t a, int64_t b) {
            if (!std::binary_search(s.outputEdges.begin(), s.outputEdges.end(), edgeKey(a, b))) {
                leaving.push_back({a, b});
            }
        });
        // Removal waits until the walk has ended, so the group does not change while it is being
        // iterated.
        for (const EdgeGroup::Edge& e : leaving) {
            g->remove(e.a, e.b);
        }
    }
}

void writeNormals(Detail& out, BlastScratch& s) {
    normals::computePointNormals(out, normals::kWeightUniform, s.normals, s.normalScratch);
    out.attributes(AttributeOwner::Vertex).remove("N");
    Attribute* n = out.findAttribute(AttributeOwner::Point, "N");
    // The page writes below need three floats per point, so an "N" of another layout is replaced.
    if (n && (n->storage != Storage::Float || n->tupleSize != 3)) {
        out.attributes(AttributeOwner::Point).remove("N");
        n = nullptr;
    }
    if (!n) {
        n = out.attributes(AttributeOwner::Point).create("N", Storage::Float, 3, kTypeInfoNormal, nullptr);
    }
    n->typeInfo = kTypeInfoNormal;
    auto& values = std::get<PageAttribute<float>>(n->values);
    parallelForPages(out.pointCount(), [&](int64_t first, int64_t last) {
        modifyPageRange(values, first, last, [&](int64_t begin, int64_t end, float* page) {
            for (int64_t i = begin; i < end; ++i) {
                std::copy_n(&s.normals[static_cast<std::size_t>(3 * i)], 3, page + (i & kPageMask) * 3);
            }
        });
    });
}

}  // namespace

bool blast(Detail& output, const Detail& input, const BlastSettings& settings, BlastScratch& s,
           PatternScratch* patternScratch, TrackedString& error) {
    const AttributeOwner owner = deletedClass(input, settings);
    const auto type = static_cast<GroupTypeParm>(settings.groupType);
    const ElementGroup* whole = wholeGroupSelection(input, settings.pattern, type, owner);
    bool blank = false;
    if (!whole) {
        ElementGroup& sel = s.selection;
        sel.owner = owner;
        sel.setOrdered(false);
        sel.bits.reset(input.attributes(owner).elementCount);
        if (!selectElements(input, settings.pattern, type, owner, sel, blank, &error, patternScratch)) {
            return false;
        }
    }
    // Either the existing group, used in place, or the selection just filled in the scratch.
    const ElementGroup& selected = whole ? *whole : s.selection;
    s.plan.clear();
    if (blank && settings.negate) {
        output = input;
    } else if (blank) {
        // A blank pattern without negate deletes everything: each point maps to -1 and the plan
        // lists no primitives.
        s.plan.pointMap.assign(static_cast<std::size_t>(input.pointCount()), -1);
        buildSubset(output, input, s.plan);
    } else {
        const bool fill = owner == AttributeOwner::Point && settings.fillHoles;
        if (owner == AttributeOwner::Point) {
            // With points 1 and 3 of five selected, the point map becomes 0, -1, 1, -1, 2; negate
            // keeps those two instead.
            planPointDeletion(input, s, selected, settings.negate, fill);
        } else {
            planPrimitiveDeletion(input, s, selected.bits, settings.negate);
        }
        // Testing fill first matters: the hole edges are reset only when filling, so otherwise
        // they may be left from an earlier call.
        if (fill && !s.holeEdges.empty()) {
            planHoles(s);
        }
        buildSubset(output, input, s.plan);
        pruneEdgeGroups(output, s);
    }
    if (settings.computeNormals) {
        // Runs on the built output, so polygons that close holes count towards the normals too.
        writeNormals(output, s);
    }
    if (settings.removeGroups) {
        removeUnusedGroups(output);
    }
    return true;
}

}  // namespace zv::geo::groups
