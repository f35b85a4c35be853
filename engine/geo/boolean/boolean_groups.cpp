/*
 * Fills the groups of a Boolean's output from its records. Input edges are carried over by mapping
 * their points to output points and checking the resulting pair against a hash of the output's
 * edges. Primitive groups are picked by testing each polygon's side, part and reversal, and seam
 * groups take the recorded point pairs directly. Record indices are used as output element
 * numbers, so the records must not be reordered after the topology is written.
 */
#include "geo/boolean/boolean_groups.h"

#include <cstdint>

#include "core/cook_stop_work.h"
#include "core/valid_name.h"

namespace zv::geo::boolean {
namespace {

using meshbool::Part;
using meshbool::Result;

// One key for both directions of an edge, the smaller point in the upper 32 bits: (7, 3) and (3,
// 7) both give 3 * 2^32 + 7 = 12884901895. Points must be non-negative and fit in 32 bits, or the
// halves would mix.
int64_t edgeKey(int64_t p, int64_t q) {
    const int64_t lo = p < q ? p : q;
    const int64_t hi = p < q ? q : p;
    return static_cast<int64_t>((static_cast<uint64_t>(lo) << 32) | static_cast<uint64_t>(hi));
}

void collectOutputEdges(const Result& r, IndexHashMap& edges, const CookStop& stop) {
    edges.clear();
    StopCounter inserts(stop, kRecordsPerLook);
    for (const Result::Polygon& polygon : r.polygons) {
        const int n = polygon.cornerCount;
        if (n < 1) {
            continue;
        }
        auto point = [&](int j) {
            return r.corners[static_cast<size_t>(polygon.firstCorner + j)].point;
        };
        // A closed polygon has an edge back to its first corner, an open one doesn't: four corners
        // give four edges or three. The modulo only wraps in the closed case.
        const int last = polygon.closed ? n : n - 1;
        for (int j = 0; j < last; ++j) {
            // Neighbouring polygons insert a shared edge under the same key; only its presence
            // matters.
            edges.insert(edgeKey(point(j), point((j + 1) % n)), 1);
        }
        inserts.add(last);
    }
}

// An existing group is returned as it is, with its members and its own internal flag. Null means
// that the name is new and invalid, so callers must test for it.
EdgeGroup* findOrCreateEdgeGroup(Detail& out, std::string_view name, bool internal) {
    if (EdgeGroup* found = out.edgeGroups.find(name)) {
        return found;
    }
    return isValidName(name) ? out.edgeGroups.create(name, internal) : nullptr;
}

// Input side's edge groups onto the output edges.
void transferSide(Detail& out, const Detail& in, int side, BooleanScratch& s, const CookStop& stop) {
    // The map is shared scratch, so it is reset for each side; otherwise A's point numbers would
    // be read as B's.
    s.sourcePointMap.assign(static_cast<size_t>(in.pointCount()), -1);
    const Result& r = s.result;
    for (size_t i = 0; i < r.points.size(); ++i) {
        checkStretch(stop, static_cast<int64_t>(i));
        const meshbool::Sources& sources = r.points[i].sources[side];
        // A point blended from several input points stands for none of them and is left out.
        if (sources.count == 1) {
            int64_t& mapped = s.sourcePointMap[static_cast<size_t>(sources.index[0])];
            // When one input point comes out more than once, the lowest output number wins.
            if (mapped < 0) {
                mapped = static_cast<int64_t>(i);
            }
        }
    }
    const StringsTable* names = in.strings();
    TrackedString name;
    StopCounter lookups(stop, kRecordsPerLook);
    for (const TrackedPtr<EdgeGroup>& group : in.edgeGroups.live) {
        name.clear();
        if (!names || !names->get(group->nameId(), name)) {
            continue;
        }
        EdgeGroup* to = findOrCreateEdgeGroup(out, name, group->internal());
        if (!to) {
            continue;
        }
        group->forEachEdge([&](int64_t a, int64_t b) {
            lookups.add(1);
            // Pairs reaching past the input's points are dropped before they index the map.
            if (a >= static_cast<int64_t>(s.sourcePointMap.size()) ||
                b >= static_cast<int64_t>(s.sourcePointMap.size()) || b < 0) {
                return;
            }
            const int64_t m = s.sourcePointMap[static_cast<size_t>(a)];
            const int64_t n = s.sourcePointMap[static_cast<size_t>(b)];
            // Unmapped ends are ruled out before the key is built, as -1 would set all its bits.
            // An input edge {4, 9} whose points map to 2 and 6 is added only if the output has an
            // edge between 2 and 6.
            if (m >= 0 && n >= 0 && s.outputEdges.count > 0 && s.outputEdges.find(edgeKey(m, n))) {
                to->add(m, n);
            }
        });
    }
}

// Decides from the part a polygon bounds. In B minus A, for instance, the polygons of A are the
// walls of the cavity A leaves, so they lie inside B, just as in the intersection.
bool meetsRule(GroupRule rule, const Result::Polygon& polygon, Part part, bool multiPart) {
    const bool onA = polygon.operand == 0;
    switch (rule) {
        case GroupRule::SideA:
            return onA;
        case GroupRule::SideB:
            return !onA;
        case GroupRule::AInsideB:
            return onA && (part == Part::Intersect || part == Part::BMinusA);
        case GroupRule::AOutsideB:
            return onA && (part == Part::Union || part == Part::AMinusB);
        case GroupRule::BInsideA:
            return !onA && (part == Part::Intersect || part == Part::AMinusB);
        case GroupRule::BOutsideA:
            return !onA && (part == Part::Union || part == Part::BMinusA);
        case GroupRule::None:
            return false;
        case GroupRule::AOnly:
            // The three part rules select nothing when the result is a single part.
            return multiPart && part == Part::AMinusB;
        case GroupRule::BOnly:
            return multiPart && part == Part::BMinusA;
        case GroupRule::AB:
            return multiPart && part == Part::Intersect;
        case GroupRule::Reversed:
            return polygon.reversed == 1;
    }
    return false;
}

}  // namespace

void transferEdgeGroups(Detail& out, const Detail& a, const Detail& b, BooleanScratch& s,
                        const CookStop& stop) {
    // Without edge groups on either input, hashing every output edge would be wasted work.
    if (a.edgeGroups.live.empty() && b.edgeGroups.live.empty()) {
        return;
    }
    // Both sides look up the same edge set, so it is built once and before either transfer.
    collectOutputEdges(s.result, s.outputEdges, stop);
    if (!a.edgeGroups.live.empty()) {
        transferSide(out, a, 0, s, stop);
    }
    if (!b.edgeGroups.live.empty()) {
        transferSide(out, b, 1, s, stop);
    }
}

void addPrimitiveGroup(Detail& out, std::string_view name, GroupRule rule, const Result& r,
                       std::span<const Part> parts, bool multiPart, const CookStop& stop) {
    // Index 2 is the primitive table. Members already in a kept group stay, since polygons are
    // only added.
    ElementGroup* group = out.groupTables[2].find(name);
    if (!group) {
        group = out.addGroup(AttributeOwner::Primitive, name, false, false);
    }
    if (!group) {
        return;
    }
    for (size_t i = 0; i < r.polygons.size(); ++i) {
        checkStretch(stop, static_cast<int64_t>(i));
        const Result::Polygon& polygon = r.polygons[i];
        // Passed-through polygons carry operand 0 and would otherwise count as side A; this also
        // keeps the index into parts in range.
        if (polygon.partIndex < 0 || static_cast<size_t>(polygon.partIndex) >= parts.size()) {
            continue;
        }
        if (meetsRule(rule, polygon, parts[static_cast<size_t>(polygon.partIndex)], multiPart)) {
            group->add(static_cast<int64_t>(i));
        }
    }
}

void addSeamEdgeGroup(Detail& out, std::string_view name, const Result& r, bool fill, const CookStop& stop) {
    EdgeGroup* group = findOrCreateEdgeGroup(out, name, false);
    // The group is created before this test, so without fill a new one still exists, but empty.
    if (!group || !fill) {
        return;
    }
    for (size_t i = 0; i < r.seams.size(); ++i) {
        checkStretch(stop, static_cast<int64_t>(i));
        group->add(r.seams[i].first, r.seams[i].second);
    }
}

}  // namespace zv::geo::boolean
