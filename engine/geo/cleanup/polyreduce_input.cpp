/*
 * Turns selected polygons into the triangle input of the polygon reduction and marks the points it
 * must not move. triangulateSelection comes first: it empties the input and records which
 * primitives are included. lockPassThroughPoints relies on that record and resets the lock flags,
 * so the group and edge locks must follow it.
 */
#include "geo/cleanup/polyreduce_input.h"

#include "core/cook_stop_work.h"
#include "geo/cleanup/polyreduce_kernels.h"
#include "geo/polygons/triangulate_primitive.h"

namespace zv::geo::cleanup {

namespace {

// The weights and seams are emptied too, so nothing from an earlier cook remains in fields that
// triangulateSelection does not fill.
void emptyInput(polyreduce::Input& in) {
    in.points.clear();
    in.triangles.clear();
    in.polygonStarts.clear();
    in.lockedPoints.clear();
    in.pointWeights.clear();
    in.triangleWeights.clear();
    in.cornerSeams.clear();
}

}  // namespace

int64_t triangulateSelection(const Detail& input, const ElementGroup* selected, PolyReduceScratch& s,
                             const CookStop& stop) {
    const int64_t prims = input.primitiveCount();
    s.primIncluded.assign(static_cast<size_t>(prims), 0);
    int64_t included = 0;
    for (int64_t p = 0; p < prims; ++p) {
        if (input.primitiveKind(p) != 0 || (selected && !selected->contains(p))) {
            continue;
        }
        const PrimitiveInfo info = input.primitiveInfo(p);
        if (info.closed && info.vertexCount >= 3) {
            s.primIncluded[static_cast<size_t>(p)] = 1;
            ++included;
        }
    }

    polyreduce::Input& in = s.input;
    emptyInput(in);
    // Swapping with an empty temporary releases the memory, which clear() would keep.
    TrackedVector<int32_t>().swap(s.ptCornerOff);
    TrackedVector<int32_t>().swap(s.ptCorners);
    const auto room = static_cast<size_t>(included);
    in.polygonStarts.reserve(room + 1);
    s.polySource.clear();
    s.polySource.reserve(room);
    // Room for two triangles per polygon, enough for quads; larger polygons make the vector grow.
    in.triangles.reserve(6 * room);
    s.cornerVertex.clear();
    s.cornerVertex.reserve(6 * room);
    // With this leading 0, included polygon i owns triangles [polygonStarts[i], polygonStarts[i +
    // 1]): a triangle followed by a quad cut in two gives 0, 1, 3.
    in.polygonStarts.push_back(0);

    // Both lists grow together, so entry c of cornerVertex is the input vertex behind corner c of
    // triangles.
    const auto corner = [&](int64_t vertex) {
        in.triangles.push_back(static_cast<int32_t>(input.vertexPoint.get(vertex, 0)));
        s.cornerVertex.push_back(static_cast<int32_t>(vertex));
    };
    for (int64_t p = 0; p < prims; ++p) {
        checkStretch(stop, p);
        if (!s.primIncluded[static_cast<size_t>(p)]) {
            continue;
        }
        const PrimitiveInfo info = input.primitiveInfo(p);
        if (info.vertexCount == 3) {
            corner(info.start);
            corner(info.start + 1);
            corner(info.start + 2);
        } else {
            triangulatePrimitive(input, info, s.triangulationPositions, s.triangulationCorners);
            for (const int32_t local : s.triangulationCorners) {
                // The triangulation numbers corners from 0 within the polygon, hence the offset.
                corner(info.start + local);
            }
        }
        s.polySource.push_back(static_cast<int32_t>(p));
        in.polygonStarts.push_back(static_cast<int32_t>(in.triangles.size() / 3));
    }

    s.pointUsed.assign(static_cast<size_t>(input.pointCount()), 0);
    for (const int32_t point : in.triangles) {
        s.pointUsed[static_cast<size_t>(point)] = 1;
    }
    return included;
}

// source must have a P attribute stored as floats; std::get throws for another storage.
void setWorkingPositions(const Detail& source, PolyReduceScratch& s) {
    const int64_t n = source.pointCount();
    s.input.points.resize(static_cast<size_t>(n));
    const Attribute* P = source.P();
    copyWorkingPositions(n, std::get<PageAttribute<float>>(P->values), s.input.points);
}

void lockPassThroughPoints(const Detail& input, PolyReduceScratch& s) {
    TrackedVector<uint8_t>& locked = s.input.lockedPoints;
    // Clears all earlier locks, then locks each point that an excluded primitive uses, since that
    // primitive keeps its shape.
    locked.assign(static_cast<size_t>(input.pointCount()), 0);
    for (int64_t p = 0; p < input.primitiveCount(); ++p) {
        if (s.primIncluded[static_cast<size_t>(p)]) {
            continue;
        }
        const PrimitiveInfo info = input.primitiveInfo(p);
        for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
            locked[static_cast<size_t>(input.vertexPoint.get(v, 0))] = 1;
        }
    }
}

void lockGroupPoints(const ElementGroup& points, PolyReduceScratch& s) {
    TrackedVector<uint8_t>& locked = s.input.lockedPoints;
    // The range ends at the size of the flags, so they must be sized beforehand or nothing is
    // locked.
    points.bits.forEachSetBit(0, static_cast<int64_t>(locked.size()),
                              [&](int64_t p) { locked[static_cast<size_t>(p)] = 1; });
}

void lockEdgePoints(const EdgeGroup& edges, PolyReduceScratch& s) {
    markEdgePoints(edges, s.input.lockedPoints);
}

// Only sets flags, so marks add up over calls; flags must cover both end points of every edge.
void markEdgePoints(const EdgeGroup& edges, TrackedVector<uint8_t>& flags) {
    edges.forEachEdge([&](int64_t a, int64_t b) {
        flags[static_cast<size_t>(a)] = 1;
        flags[static_cast<size_t>(b)] = 1;
    });
}

}  // namespace zv::geo::cleanup
