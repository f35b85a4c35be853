/*
 * Writes texture coordinates onto the side quads of an extrusion, once per texture attribute
 * listed in the scratch data. For each attribute the matching output attribute is found by name,
 * each boundary loop or curve becomes a flat wall of three lengths, and a writer turns ring
 * parameters and arc fractions into coordinates. The loops, loop lengths and arc fractions in the
 * scratch must be filled beforehand. When the scale is to match the source coordinates, a pass
 * over the input edges first collects the lengths of neighbouring edges, and its sums hold for one
 * attribute only. Vertices are numbered purely by writing order, so the loops must visit quads as
 * the output stores them.
 */
#include "geo/extrude/side_uvs.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "core/page_values.h"
#include "core/type_info.h"
#include "geo/extrude/edge_chains.h"
#include "geo/extrude/spine_fit.h"

namespace zv::geo::extrude {

namespace {

// The boundary bit of CookScratch::cornerFlags.
constexpr uint8_t kBoundaryCorner = 1;

// Any value outside the three styles falls back to kProportional, so the later switches can treat
// it as their default case.
int32_t styleOf(int32_t style) {
    return style == kUnitSquare || style == kRectangular ? style : kProportional;
}

// Unknown values become kMatch3D, which leaves the wall at its measured lengths.
int32_t scalingOf(int32_t scaling) {
    return scaling == kFitUnitSquare || scaling == kMatchUV ? scaling : kMatch3D;
}

// The smaller point goes into the high 32 bits and the larger into the low ones, so both
// directions of an edge give one key: (7, 3) and (3, 7) both become 3 << 32 | 7. Point numbers
// have to be non-negative and fit their half.
int64_t edgeKey(int64_t a, int64_t b) {
    return std::min(a, b) << 32 | std::max(a, b);
}

// The output's vertex attribute named like source, unless missing or a string.
Attribute* targetOf(Detail& output, const Detail& input, const Attribute& source) {
    // The name id is resolved through the input's own string table, and the output is then
    // searched by the text.
    std::string name;
    if (!input.strings() || !input.strings()->get(source.nameId, name)) {
        return nullptr;
    }
    Attribute* target = output.findAttribute(AttributeOwner::Vertex, name);
    return target && target->storage != Storage::String ? target : nullptr;
}

// The lengths of one wall along the extrusion (d), across at the source
// ring (a) and across at the front ring (b).
struct Wall {
    double d = 0.0;
    double a = 0.0;
    double b = 0.0;
};

// One factor scales all three lengths, so the wall keeps its proportions. Fitting divides by the
// longest: d = 2, a = 4, b = 1 become 0.5, 1 and 0.25. Matching multiplies by incident /
// spaceLength. A zero divisor gives factor 0, which collapses the wall instead of dividing by
// zero.
void scaleWall(Wall& w, int32_t scaling, double incident, double spaceLength) {
    double f = 1.0;
    if (scaling == kFitUnitSquare) {
        const double m = std::max({w.d, w.a, w.b});
        f = m > 0 ? 1 / m : 0.0;
    } else if (scaling == kMatchUV) {
        f = spaceLength > 0 ? incident / spaceLength : 0.0;
    }
    w.d *= f;
    w.a *= f;
    w.b *= f;
}

// Writes the quads of one wall, four vertices each, from vertex `next` on.
class WallWriter {
public:
    // At most three components are written, and any beyond the third keep their values. The target
    // is held by reference and must outlive the writer.
    WallWriter(Attribute& target, int64_t firstVertex)
        : target_(target), components_(std::min<int64_t>(3, target.tupleSize)), next_(firstVertex) {}

    void setWall(const Wall& w) { wall_ = w; }

    // The quad between rings t0 and t1 and the positions with base and
    // front fractions (bs, fs) at its start and (be, fe) at its end.
    void quad(double t0, double t1, double bs, double fs, double be, double fe) {
        // The corners go round the quad: start and end at t0, then end and start at t1. Swapping
        // two lines would hand coordinates to the wrong vertices, since each write takes the next
        // vertex number.
        write(wall_.d * t0, across(bs, fs, t0));
        write(wall_.d * t0, across(be, fe, t0));
        write(wall_.d * t1, across(be, fe, t1));
        write(wall_.d * t1, across(bs, fs, t1));
    }

    int64_t nextVertex() const { return next_; }

private:
    // Both widths are centred on 0.5, so a front narrower than its source tapers evenly from both
    // sides. With a = 2 and b = 1, fraction 0 lies at -0.5 on the source and 0 on the front, hence
    // at -0.25 for t = 0.5.
    double across(double base, double front, double t) const {
        const double b = (base - 0.5) * wall_.a + 0.5;
        const double g = (front - 0.5) * wall_.b + 0.5;
        return b + (g - b) * t;
    }

    void write(double u, double v) {
        const double values[3] = {u, v, 0.0};
        std::visit(
            [&](auto& store) {
                using T = typename std::decay_t<decltype(store)>::ValueType;
                // The value is converted to the attribute's own storage type; a third component
                // receives 0.
                for (int64_t k = 0; k < components_; ++k) {
                    store.set(next_, k, fromDouble<T>(values[k]));
                }
            },
            target_.values);
        ++next_;
    }

    Attribute& target_;
    int64_t components_;
    int64_t next_;
    Wall wall_;
};

// Calls visit(edge key, first vertex, second vertex) for every edge of
// every primitive of input.
template <class Visit>
void forEachEdge(const Detail& input, Visit&& visit) {
    const int64_t prims = input.primitiveCount();
    for (int64_t p = 0; p < prims; ++p) {
        const PrimitiveInfo info = input.primitiveInfo(p);
        const int64_t m = info.vertexCount;
        // A closed primitive has one more edge, from its last vertex back to its first: start 10
        // with 4 vertices ends with 13 to 10. Without vertices the count is at most 0, so the
        // modulo below is not reached.
        const int64_t edges = m - 1 + (info.closed ? 1 : 0);
        for (int64_t k = 0; k < edges; ++k) {
            const int64_t v0 = info.start + k;
            const int64_t v1 = info.start + (k + 1) % m;
            visit(edgeKey(input.vertexPoint.get(v0, 0), input.vertexPoint.get(v1, 0)), v0, v1);
        }
    }
}

// The sums belong to one attribute, so they must be cleared before the next one is gathered.
void resetIncidence(CookScratch& s, size_t count) {
    s.incidentUVLengths.assign(count, 0.0);
    s.incidentUVCounts.assign(count, 0);
}

void addIncidence(CookScratch& s, size_t at, double d) {
    s.incidentUVLengths[at] += d;
    s.incidentUVCounts[at] += 1;
}

// The weighted length of one segment: its own length three times, each
// neighbour's once.
double blendedLength(const CookScratch& s, size_t at, double own) {
    // With an own length of 2 and one neighbour of 4 this is (3 * 2 + 4) / (1 + 3) = 2.5. Without
    // neighbours it is the own length, and the divisor is at least 3.
    return (3 * own + s.incidentUVLengths[at]) / (s.incidentUVCounts[at] + 3);
}

// The head of the edge chain of the points of key, or -1.
int32_t faceChainOf(const CookScratch& s, int64_t key) {
    const int64_t low = key >> 32;
    const int64_t high = key & 0xffffffff;
    // A point beyond the bucket table has no edges there; the test also keeps the read of entry
    // low + 1 in range.
    if (low + 1 >= static_cast<int64_t>(s.edgeBucketStart.size())) {
        return -1;
    }
    const auto highOf = [&](int32_t j) {
        const auto c = static_cast<size_t>(j);
        return std::max(s.cornerPoint[c], s.cornerNextPoint[c]);
    };
    const auto begin = s.edgeBucketCorners.begin() + s.edgeBucketStart[static_cast<size_t>(low)];
    const auto end = s.edgeBucketCorners.begin() + s.edgeBucketStart[static_cast<size_t>(low) + 1];
    // The binary search relies on each bucket, chosen by the lower point, being ordered by the
    // higher point.
    const auto it = std::partition_point(begin, end, [&](int32_t j) { return highOf(j) < high; });
    return it != end && highOf(*it) == high ? *it : -1;
}

// Adds the length of each input edge to the boundary corners that lie on the same pair of points.
// The edge chains must exist before the lookup, and the sums are indexed by corner.
void faceIncidence(const Detail& input, const Attribute& a, CookScratch& s) {
    ensureEdgeChains(input, s);
    resetIncidence(s, s.cornerVertex.size());
    forEachEdge(input, [&](int64_t key, int64_t v0, int64_t v1) {
        const int32_t head = faceChainOf(s, key);
        if (head < 0) {
            return;
        }
        const double d = uvDistance(a, v0, v1);
        for (int32_t h = head; h >= 0; h = s.cornerNextOnEdge[static_cast<size_t>(h)]) {
            const auto c = static_cast<size_t>(h);
            // A corner whose vertex starts this edge is the edge's own corner. It is left out
            // because blendedLength already counts that length three times.
            if ((s.cornerFlags[c] & kBoundaryCorner) && s.cornerVertex[c] != v0) {
                addIncidence(s, c, d);
            }
        }
    });
}

// Wraps inside the corner range of the polygon: with start 8 and 4 corners, corner 11 is followed
// by 8.
int32_t nextInPolygon(const CookScratch& s, int32_t h) {
    const auto face = static_cast<size_t>(s.cornerFace[static_cast<size_t>(h)]);
    const int32_t start = s.faceCornerStart[face];
    const int32_t m = s.faceCornerStart[face + 1] - start;
    return start + (h - start + 1) % m;
}

// Needs the sums that faceIncidence gathered for this same attribute. Each corner of the loop
// contributes the blended length of the edge that leaves it.
double faceIncidentPerimeter(const Attribute& a, const CookScratch& s, const BoundaryLoop& loop) {
    double total = 0.0;
    for (int32_t p = 0; p < loop.count; ++p) {
        const int32_t h = s.boundaryCorners[static_cast<size_t>(loop.first + p)];
        const double own = uvDistance(a, s.cornerVertex[static_cast<size_t>(h)],
                                      s.cornerVertex[static_cast<size_t>(nextInPolygon(s, h))]);
        total += blendedLength(s, static_cast<size_t>(h), own);
    }
    return total;
}

// The first two styles use the mean of both loop lengths on either side, giving straight walls;
// the proportional one keeps them apart, so the wall tapers.
Wall faceWall(int32_t style, const Cluster& c, double l0, double l1) {
    const double m = (l0 + l1) / 2;
    switch (style) {
        case kUnitSquare:
            return {m, m, m};
        case kRectangular:
            return {c.spineLength, m, m};
        default:
            return {c.spineLength, l0, l1};
    }
}

void writeFaceAttribute(Attribute& target, const Attribute& a, int32_t style, int32_t scaling,
                        const CookScratch& s, int64_t firstSideVertex) {
    WallWriter writer(target, firstSideVertex);
    for (const Cluster& c : s.clusters) {
        for (int32_t j = c.firstLoop; j < c.firstLoop + c.loopCount; ++j) {
            const BoundaryLoop loop = s.boundaryLoops[static_cast<size_t>(j)];
            // Such a loop has no quads to write, so the writer's vertex number must stay where it
            // is.
            if (c.divisions < 1 || loop.count < 1) {
                continue;
            }
            // The lengths are stored in pairs per loop, the source ring first and the front ring
            // second.
            const double l0 = s.loopLengths[2 * static_cast<size_t>(j)];
            const double l1 = s.loopLengths[2 * static_cast<size_t>(j) + 1];
            const double incident = scaling == kMatchUV ? faceIncidentPerimeter(a, s, loop) : 0.0;
            Wall wall = faceWall(style, c, l0, l1);
            // The space length is the mean of both rings. With l0 = 4, l1 = 2 and an incident
            // perimeter of 0.6 the factor is 0.2, so proportional widths become 0.8 and 0.4.
            scaleWall(wall, scaling, incident, (l0 + l1) / 2);
            writer.setWall(wall);
            // The position after the last one closes the loop. It has no entry of its own, and
            // using the first position's fraction would fold the last quad back across the whole
            // wall.
            const auto base = [&](int32_t p) {
                return p == loop.count ? 1.0
                                       : double{s.baseArcFractions[static_cast<size_t>(loop.first + p)]};
            };
            const auto front = [&](int32_t p) {
                return p == loop.count ? 1.0
                                       : double{s.frontArcFractions[static_cast<size_t>(loop.first + p)]};
            };
            for (int32_t r = 0; r < c.divisions; ++r) {
                const double t0 = ringParameter(s, c, r);
                const double t1 = ringParameter(s, c, r + 1);
                for (int32_t e = 0; e < loop.count; ++e) {
                    writer.quad(t0, t1, base(e), front(e), base(e + 1), front(e + 1));
                }
            }
        }
    }
}

// The curve segments by the edge key of their points, chained through
// s.cornerNextOnEdge.
void buildSegmentIndex(CookScratch& s) {
    // The chain array is shared with the face path's edge chains. Overwriting it invalidates them,
    // so the built flag is cleared as well.
    s.edgeFirstCorner.clear();
    s.edgeChainsBuilt = false;
    s.cornerNextOnEdge.assign(s.frontSrcPoints.size(), -1);
    for (const Cluster& c : s.clusters) {
        for (int32_t i = c.firstPoint; i + 1 < c.firstPoint + c.pointCount; ++i) {
            const auto at = static_cast<size_t>(i);
            const int64_t key = edgeKey(s.frontSrcPoints[at], s.frontSrcPoints[at + 1]);
            if (const std::optional<int64_t> h = s.edgeFirstCorner.find(key)) {
                const auto head = static_cast<size_t>(*h);
                // A further segment on the same points is linked in right behind the head, which
                // leaves the map entry unchanged. Segments 2, 5 and 9 on one edge end up chained
                // as 2, 9, 5.
                s.cornerNextOnEdge[at] = s.cornerNextOnEdge[head];
                s.cornerNextOnEdge[head] = i;
            } else {
                s.edgeFirstCorner.insert(key, i);
            }
        }
    }
}

// Needs the index from buildSegmentIndex. The sums are indexed by the list position of a segment's
// first point.
void curveIncidence(const Detail& input, const Attribute& a, CookScratch& s) {
    resetIncidence(s, s.frontSrcPoints.size());
    forEachEdge(input, [&](int64_t key, int64_t v0, int64_t v1) {
        const std::optional<int64_t> head = s.edgeFirstCorner.find(key);
        if (!head) {
            return;
        }
        const double d = uvDistance(a, v0, v1);
        for (auto i = static_cast<int32_t>(*head); i >= 0; i = s.cornerNextOnEdge[static_cast<size_t>(i)]) {
            const auto at = static_cast<size_t>(i);
            // The segment's own edge is recognised with its ends swapped, the edge's first vertex
            // being at position at + 1. Other edges on the same points count as neighbours.
            const bool ownEdge = v0 == s.frontSrcVertices[at + 1] && v1 == s.frontSrcVertices[at];
            if (!ownEdge) {
                addIncidence(s, at, d);
            }
        }
    });
}

double curveIncidentLength(const Attribute& a, const CookScratch& s, const Cluster& c) {
    double total = 0.0;
    for (int32_t i = c.firstPoint; i + 1 < c.firstPoint + c.pointCount; ++i) {
        const auto at = static_cast<size_t>(i);
        total += blendedLength(s, at, uvDistance(a, s.frontSrcVertices[at + 1], s.frontSrcVertices[at]));
    }
    return total;
}

// The extrusion length is the straight distance between the cluster's two centres. Unlike the face
// path, the equal-width styles take the source length l0, not the mean.
Wall curveWall(int32_t style, const Cluster& c, double l0, double l1) {
    const double e = math::length(c.frontCentre - c.baseCentre);
    switch (style) {
        case kUnitSquare:
            return {l0, l0, l0};
        case kRectangular:
            return {e, l0, l0};
        default:
            return {e, l0, l1};
    }
}

void writeCurveAttribute(Attribute& target, const Attribute& a, int32_t style, int32_t scaling,
                         const CookScratch& s, int64_t firstSideVertex) {
    WallWriter writer(target, firstSideVertex);
    // The index is needed because the length pairs are stored per cluster here, not per loop.
    for (size_t ci = 0; ci < s.clusters.size(); ++ci) {
        const Cluster& c = s.clusters[ci];
        if (c.divisions < 1 || c.pointCount < 2) {
            continue;
        }
        const double l0 = s.loopLengths[2 * ci];
        const double l1 = s.loopLengths[2 * ci + 1];
        const double incident = scaling == kMatchUV ? curveIncidentLength(a, s, c) : 0.0;
        Wall wall = curveWall(style, c, l0, l1);
        // Measured against l0, so matching makes the source side exactly as long as the incident
        // length.
        scaleWall(wall, scaling, incident, l0);
        writer.setWall(wall);
        for (int32_t r = 0; r < c.divisions; ++r) {
            // The rings are evenly spaced: with 4 divisions, ring 1 spans 0.25 to 0.5. The cast
            // prevents an integer division.
            const double t0 = static_cast<double>(r) / c.divisions;
            const double t1 = static_cast<double>(r + 1) / c.divisions;
            for (int32_t i = c.firstPoint; i + 1 < c.firstPoint + c.pointCount; ++i) {
                const auto at = static_cast<size_t>(i);
                // Each point of the curve has its own fractions, the last included, so no closing
                // value is needed.
                writer.quad(t0, t1, s.baseArcFractions[at], s.frontArcFractions[at],
                            s.baseArcFractions[at + 1], s.frontArcFractions[at + 1]);
            }
        }
    }
}

}  // namespace

void gatherUVAttribs(const Detail& input, bool wanted, TrackedVector<const Attribute*>& out) {
    // Cleared even when nothing is wanted, so no pointers from an earlier call remain. The
    // pointers refer to the input's attributes without owning them.
    out.clear();
    if (!wanted) {
        return;
    }
    for (const auto& a : input.attributes(AttributeOwner::Vertex).live) {
        if (a->storage != Storage::String && a->tupleSize >= 3 && a->typeInfo == kTypeInfoTexture) {
            out.push_back(a.get());
        }
    }
}

double uvDistance(const Attribute& a, int64_t x, int64_t y) {
    return std::visit(
        [&](const auto& store) {
            double sum = 0.0;
            for (int64_t k = 0; k < 3; ++k) {
                // Both values become doubles before the subtraction, so integer storage can't wrap
                // around. The attribute must have at least three components, which gatherUVAttribs
                // checks.
                const double d = static_cast<double>(store.get(x, k)) - static_cast<double>(store.get(y, k));
                sum += d * d;
            }
            return std::sqrt(sum);
        },
        a.values);
}

void writeFaceSideUVs(Detail& output, const Detail& input, const FaceSettings& fs, CookScratch& s,
                      int64_t firstSideVertex) {
    const int32_t style = styleOf(fs.uvStyle);
    const int32_t scaling = scalingOf(fs.uvScaling);
    for (const Attribute* a : s.uvAttribs) {
        Attribute* target = targetOf(output, input, *a);
        if (!target) {
            continue;
        }
        // Only this scaling reads the neighbour sums, so the other modes skip the pass over all
        // input edges.
        if (scaling == kMatchUV) {
            faceIncidence(input, *a, s);
        }
        writeFaceAttribute(*target, *a, style, scaling, s, firstSideVertex);
    }
}

void writeCurveSideUVs(Detail& output, const Detail& input, const CurveSettings& cs, CookScratch& s,
                       int64_t firstSideVertex) {
    const int32_t style = styleOf(cs.uvStyle);
    const int32_t scaling = scalingOf(cs.uvScaling);
    if (s.uvAttribs.empty()) {
        return;
    }
    if (scaling == kMatchUV) {
        // The index depends on points alone, so one build serves every attribute; only the lengths
        // are gathered anew for each.
        buildSegmentIndex(s);
    }
    for (const Attribute* a : s.uvAttribs) {
        Attribute* target = targetOf(output, input, *a);
        if (!target) {
            continue;
        }
        if (scaling == kMatchUV) {
            curveIncidence(input, *a, s);
        }
        writeCurveAttribute(*target, *a, style, scaling, s, firstSideVertex);
    }
}

}  // namespace zv::geo::extrude
