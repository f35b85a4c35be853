/*
 * Groups the selected elements into numbered pieces and replaces element values by one result per
 * piece. labelPieces comes first and fills pieceIndex, where -1 means no piece; combinePieces then
 * sums values and areas by that number and copies each result back to the members. When
 * pieces.asElements is set, each selected element is a piece of its own and values are left alone.
 * pieceTotals depends on the weights and values that combinePieces stored, and curveTurningAngles
 * overwrites the values of points inside open polylines. The loops that add up or number pieces
 * are serial, so numbering and rounding do not depend on threads.
 */
#include "geo/measure/measure_pieces.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <variant>

#include "geo/measure/measure_final.h"
#include "geo/measure/measure_incidence.h"

namespace zv::geo::measure {

namespace {

constexpr int64_t kCurveBlock = 4096;

// Component 0 of the piece attribute: the value, or the string id.
int64_t pieceKey(const Attribute& a, int64_t e) {
    // Int64 attributes are read as such; anything else must hold int pages, or std::get throws.
    if (const auto* wide = std::get_if<PageAttribute<long long>>(&a.values)) {
        return wide->get(e, 0);
    }
    return std::get<PageAttribute<int>>(a.values).get(e, 0);
}

// Disjoint sets whose root is the smallest element of the set. labelByAttribute relies on it to
// meet a root before the other members. The parents live in a borrowed array, which must outlive
// the object.
class UnionFind {
public:
    UnionFind(TrackedVector<int32_t>& parents, int64_t n) : parents_(parents) {
        parents_.resize(static_cast<size_t>(n));
        for (int64_t i = 0; i < n; ++i) {
            parents_[static_cast<size_t>(i)] = static_cast<int32_t>(i);
        }
    }

    int32_t find(int32_t e) {
        while (parents_[static_cast<size_t>(e)] != e) {
            int32_t& parent = parents_[static_cast<size_t>(e)];
            // Points e at its grandparent while climbing, which shortens later searches. In the
            // chain 3, 2, 1, 0, find(3) links 3 to 1, goes on from 1 and returns 0.
            parent = parents_[static_cast<size_t>(parent)];
            e = parent;
        }
        return e;
    }

    void unite(int32_t a, int32_t b) {
        a = find(a);
        b = find(b);
        if (a != b) {
            // Hanging the larger root under the smaller keeps the smallest element as root.
            parents_[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
        }
    }

private:
    TrackedVector<int32_t>& parents_;
};

bool selected(const Context& c, int64_t e) {
    return c.m.elementMask[static_cast<size_t>(e)] != 0;
}

// The selected elements numbered in order.
void labelElements(Context& c, Pieces& pieces) {
    const auto isSelected = [&](int64_t e) {
        return selected(c, e);
    };
    const TrackedVector<int64_t> offsets = blockOffsets(c.N, isSelected);
    forEachOffset(c.N, offsets, isSelected, [&](int64_t e, int64_t number) {
        // Elements that are not selected keep their -1. A mask of 1, 0, 1 gives the indices 0, -1,
        // 1 and a count of 2.
        if (selected(c, e)) {
            c.m.pieceIndex[static_cast<size_t>(e)] = static_cast<int32_t>(number);
        }
    });
    pieces.count = static_cast<int32_t>(offsets.back());
}

// Makes at most two pieces, one of the selected elements on valid polygons and one of the rest, so
// curves or loose points do not mix with surfaces. The class met first gets number 0. Overwrites
// measurableMask on the way.
void labelThroughout(Context& c, Pieces& pieces) {
    measuredElementMask(c);
    std::array<int32_t, 2> classIds{-1, -1};
    for (int64_t e = 0; e < c.N; ++e) {
        if (!selected(c, e)) {
            continue;
        }
        int32_t& id = classIds[c.m.measurableMask[static_cast<size_t>(e)] ? 1 : 0];
        if (id < 0) {
            id = pieces.count++;
        }
        c.m.pieceIndex[static_cast<size_t>(e)] = id;
    }
}

// Joins selected elements with equal keys in one of three ways. Points without refine join
// wherever they are; points with refine join only along the sides of a primitive; primitives join
// only across a shared edge.
void uniteByAttribute(Context& c, const Attribute& a, UnionFind& sets) {
    const auto match = [&](int64_t x, int64_t y) {
        return pieceKey(a, x) == pieceKey(a, y);
    };
    if (c.s.points && !c.s.refine) {
        // The first point of each value is the root of its piece.
        std::unordered_map<int64_t, int32_t, std::hash<int64_t>, std::equal_to<int64_t>,
                           TrackingAllocator<std::pair<const int64_t, int32_t>>>
            roots;
        for (int64_t p = 0; p < c.N; ++p) {
            checkStretch(c.s.stop, p);
            if (!selected(c, p)) {
                continue;
            }
            // When the key is already present, emplace inserts nothing and returns the entry with
            // the first point of that key.
            const auto [it, added] = roots.emplace(pieceKey(a, p), static_cast<int32_t>(p));
            if (!added) {
                sets.unite(it->second, static_cast<int32_t>(p));
            }
        }
    } else if (c.s.points) {
        // Nothing is joined here, so each selected point ends up as a piece of its own.
        if (!c.hasRef) {
            return;
        }
        for (int64_t r = 0; r < c.R; ++r) {
            checkStretch(c.s.stop, r);
            const PrimitiveInfo i = c.info(r);
            // An open primitive has no side from its last vertex to its first. With no vertices
            // the count is 0 or -1, so the loop does not run and the modulo never divides by zero.
            const int64_t pairs = i.closed ? i.vertexCount : i.vertexCount - 1;
            for (int64_t k = 0; k < pairs; ++k) {
                const int32_t x = c.point(i.start + k);
                const int32_t y = c.point(i.start + (k + 1) % i.vertexCount);
                if (selected(c, x) && selected(c, y) && match(x, y)) {
                    sets.unite(x, y);
                }
            }
        }
    } else {
        const auto edges = static_cast<int64_t>(c.m.edges.size());
        for (int64_t e = 0; e < edges; ++e) {
            checkStretch(c.s.stop, e);
            const MeasureEdge& edge = c.m.edges[static_cast<size_t>(e)];
            // An edge with one primitive has no neighbour to join. For a valence above 2, only
            // prim0 and prim1 are joined through this edge.
            if (edge.valence > 1 && selected(c, edge.prim0) && selected(c, edge.prim1) &&
                match(edge.prim0, edge.prim1)) {
                sets.unite(edge.prim0, edge.prim1);
            }
        }
    }
}

void labelByAttribute(Context& c, const Attribute& a, Pieces& pieces) {
    UnionFind sets(c.m.pieceParents, c.N);
    uniteByAttribute(c, a, sets);
    for (int64_t e = 0; e < c.N; ++e) {
        checkStretch(c.s.stop, e);
        if (!selected(c, e)) {
            continue;
        }
        const int32_t root = sets.find(static_cast<int32_t>(e));
        // A root is the smallest member and, as only selected elements are joined, is selected
        // too, so its number is known by the time another member needs it. Unjoined elements are
        // their own roots. Points with the keys 5, 7, 5 and no refine get 0, 1, 0.
        c.m.pieceIndex[static_cast<size_t>(e)] =
            root == e ? pieces.count++ : c.m.pieceIndex[static_cast<size_t>(root)];
    }
}

double distance(const Context& c, int64_t a, int64_t b) {
    return math::length(c.pos(b) - c.pos(a));
}

// Sides of labelled primitives on the boundary of their piece.
void primitivePiecePerimeters(Context& c, Pieces& pieces) {
    const MeasureScratch& m = c.m;
    for (int64_t p = 0; p < c.R; ++p) {
        checkStretch(c.s.stop, p);
        const int32_t k = m.pieceIndex[static_cast<size_t>(p)];
        if (k < 0) {
            continue;
        }
        const PrimitiveInfo i = c.info(p);
        // Indexed by the piece alone, so a perimeter must have one value per piece.
        double& value = pieces.values[static_cast<size_t>(k)];
        if (!c.validPolygon(p, i)) {
            // Primitives that are not valid polygons share no sides here and add their whole
            // perimeter.
            value += m.primPerimeter[static_cast<size_t>(p)];
            continue;
        }
        for (int64_t h = i.start; h < i.start + i.vertexCount; ++h) {
            const int32_t a = c.point(h);
            const int32_t b = c.point(nextVertex(h, i.start, i.vertexCount));
            const int32_t e = m.halfEdgeEdge[static_cast<size_t>(h)];
            if (a == b || e < 0) {
                continue;
            }
            const MeasureEdge& edge = m.edges[static_cast<size_t>(e)];
            // A side counts if nothing else uses its edge, or if exactly one of its two primitives
            // is in piece k. Two unit squares side by side give 6 as one piece, and 4 each as two
            // pieces. Edges with a valence above 2 are not counted.
            const bool onBoundary =
                edge.valence == 1 ||
                (edge.valence == 2 && (m.pieceIndex[static_cast<size_t>(edge.prim0)] == k) !=
                                          (m.pieceIndex[static_cast<size_t>(edge.prim1)] == k));
            if (onBoundary) {
                value += distance(c, a, b);
            }
        }
    }
}

// Half of every fan-triangle side from a labelled point to another piece.
void pointPiecePerimeters(Context& c, Pieces& pieces) {
    const MeasureScratch& m = c.m;
    for (int64_t r = 0; r < c.R; ++r) {
        checkStretch(c.s.stop, r);
        const PrimitiveInfo i = c.info(r);
        if (!c.validPolygon(r, i)) {
            continue;
        }
        for (int64_t t = 1; t <= i.vertexCount - 2; ++t) {
            const std::array<int32_t, 3> pts{c.point(i.start), c.point(i.start + t),
                                             c.point(i.start + t + 1)};
            for (size_t corner = 0; corner < 3; ++corner) {
                const int32_t k = m.pieceIndex[static_cast<size_t>(pts[corner])];
                if (k < 0) {
                    continue;
                }
                for (const size_t other : {(corner + 1) % 3, (corner + 2) % 3}) {
                    // An unlabelled neighbour has -1 and so counts as another piece. The side is
                    // met again from its other end, so a side of length 2 between two pieces adds
                    // 1 to each for every triangle that has it. Diagonals of the fan count as
                    // well.
                    if (m.pieceIndex[static_cast<size_t>(pts[other])] != k) {
                        pieces.values[static_cast<size_t>(k)] += 0.5 * distance(c, pts[corner], pts[other]);
                    }
                }
            }
        }
    }
}

}  // namespace

void labelPieces(Context& c, Pieces& pieces) {
    // Resets each element to no piece; the labelling functions write only selected ones.
    refill(c.m.pieceIndex, c.N, -1);
    pieces.count = 0;
    pieces.asElements = c.s.domain == kPerElement;
    if (c.s.domain == kThroughout) {
        labelThroughout(c, pieces);
        return;
    }
    if (c.s.domain == kPerPiece) {
        const Attribute* a = c.detail.attributes(c.s.owner()).find(c.s.pieceAttrib);
        const bool valid = a && (a->storage == Storage::Int || a->storage == Storage::Int64 ||
                                 a->storage == Storage::String);
        // Without a usable attribute, each selected element becomes its own piece, through
        // labelElements at the end.
        if (!valid) {
            // Also tells the later passes that values stay per element.
            pieces.asElements = true;
        } else if (!c.s.points && !c.s.refine) {
            // Primitives without refine ignore the attribute's values and are grouped as in the
            // kThroughout domain.
            labelThroughout(c, pieces);
            return;
        } else {
            labelByAttribute(c, *a, pieces);
            return;
        }
    }
    labelElements(c, pieces);
}

void combinePieces(Context& c, Pieces& pieces) {
    if (pieces.asElements) {
        return;
    }
    MeasureScratch& m = c.m;
    const int32_t C = c.C;
    pieces.values.assign(static_cast<size_t>(pieces.count) * C, 0.0);
    pieces.weights.assign(static_cast<size_t>(pieces.count), 0.0);
    const auto forLabelled = [&](auto&& fn) {
        for (int64_t e = 0; e < c.N; ++e) {
            const int32_t k = m.pieceIndex[static_cast<size_t>(e)];
            if (k >= 0) {
                fn(e, k);
            }
        }
    };
    // Values already divided by the square root of their own area cannot simply be added. Each is
    // multiplied by that root again, and the sum is divided by the root of the piece's area.
    // Values 2 and 3 on areas 9 and 16 give (6 + 12) / 5 = 3.6.
    const bool sqrtWeighted = c.s.scaleIndependent && c.s.scaled();
    forLabelled([&](int64_t e, int32_t k) {
        const double w = c.area(e);
        pieces.weights[static_cast<size_t>(k)] += w;
        // Only the areas are gathered for a perimeter: adding up element perimeters would include
        // the sides inside the piece.
        if (c.s.measure == kPerimeter) {
            return;
        }
        const double factor = c.s.measure == kCentroid ? w : (sqrtWeighted ? std::sqrt(w) : 1.0);
        for (int32_t j = 0; j < C; ++j) {
            pieces.values[static_cast<size_t>(k * C + j)] +=
                factor * m.values[static_cast<size_t>(e * C + j)];
        }
    });
    for (int32_t k = 0; k < pieces.count; ++k) {
        const double w = pieces.weights[static_cast<size_t>(k)];
        if (c.s.measure == kCentroid || sqrtWeighted) {
            const double divisor = c.s.measure == kCentroid ? w : std::sqrt(w);
            for (int32_t j = 0; j < C; ++j) {
                double& v = pieces.values[static_cast<size_t>(k * C + j)];
                // A piece without area gets zero instead of a division by zero.
                v = w > 0 ? v / divisor : 0;
            }
        }
    }
    if (c.s.measure == kPerimeter && !c.s.points) {
        primitivePiecePerimeters(c, pieces);
    } else if (c.s.measure == kPerimeter && c.hasRef) {
        pointPiecePerimeters(c, pieces);
    }
    // Every member receives the result of its piece. Elements without a piece keep their old
    // values until outsidePieceZero clears them.
    forLabelled([&](int64_t e, int32_t k) {
        std::copy_n(pieces.values.begin() + static_cast<int64_t>(k) * C, C, m.values.begin() + e * C);
    });
}

// Replaces the value of each inner point of an open polyline by its turning angle, and returns the
// sum of the angles with the sum of the first values they displaced. Does nothing, and returns the
// initial sums, unless curvature is measured on points.
TurningSums curveTurningAngles(Context& c, const Pieces& pieces) {
    TurningSums sums;
    if (!c.s.points || c.s.measure != kCurvature || !c.hasRef) {
        return sums;
    }
    MeasureScratch& m = c.m;
    const auto isPolyline = [&](int64_t r, const PrimitiveInfo& i) {
        return c.detail.primitiveKind(r) == 0 && !i.closed && i.vertexCount >= 3;
    };
    // Blocks without polylines are found in parallel and skipped; the closed
    // flag alone rules out most primitives.
    const int64_t blocks = (c.R + kCurveBlock - 1) / kCurveBlock;
    TrackedVector<uint8_t> hasPolyline(static_cast<size_t>(blocks), 0);
    forRange(blocks, 1, [&](int64_t first, int64_t last) {
        for (int64_t b = first; b < last; ++b) {
            for (int64_t r = b * kCurveBlock; r < std::min(c.R, (b + 1) * kCurveBlock); ++r) {
                // The closed flag is tested first, so c.info is not called for closed primitives.
                if (c.detail.primClosed.get(r, 0) == 0 && isPolyline(r, c.info(r))) {
                    hasPolyline[static_cast<size_t>(b)] = 1;
                    break;
                }
            }
        }
    });
    const auto turn = [&](int64_t h) {
        const int32_t p = c.point(h);
        // Without a selection every point takes part. The piece labels are not consulted.
        if (c.sources.selection && !c.sources.selection->contains(p)) {
            return;
        }
        const Vec3d here = c.pos(p);
        // Needs a vertex on both sides of h, which is why the caller leaves out the first and last
        // vertex.
        const Vec3d a = c.at(h - 1) - here;
        const Vec3d b = c.at(h + 1) - here;
        // The angle between the directions to both neighbours is taken from a half turn. A
        // straight line gives 0 and a square corner gives half of kPi. atan2 stays accurate near
        // both ends of the range, where acos would not.
        const double angle = kPi - std::atan2(math::length(math::cross(a, b)), math::dot(a, b));
        double* v = &m.values[static_cast<size_t>(p) * c.C];
        if (pieces.asElements) {
            // A point inside two polylines keeps the later angle. With C = 1 the earlier one is
            // then added to replaced, so added minus replaced counts it only once.
            sums.replaced += v[0];
        }
        if (c.C == 1) {
            v[0] = angle;
        } else {
            const Vec3d bisector = unit(unit(a) + unit(b));
            // The bisector points to the inner side of the bend; it is given the angle as its
            // length only for kReportVector.
            const double f = c.s.reportAs == kReportVector ? angle : 1.0;
            v[0] = f * bisector.x;
            v[1] = f * bisector.y;
            v[2] = f * bisector.z;
        }
        sums.added += angle;
    };
    // Serial and in primitive order, because polylines may share points and the last one written
    // stays.
    for (int64_t b = 0; b < blocks; ++b) {
        if (!hasPolyline[static_cast<size_t>(b)]) {
            continue;
        }
        for (int64_t r = b * kCurveBlock; r < std::min(c.R, (b + 1) * kCurveBlock); ++r) {
            const PrimitiveInfo i = c.info(r);
            if (isPolyline(r, i)) {
                for (int64_t h = i.start + 1; h < i.start + i.vertexCount - 1; ++h) {
                    turn(h);
                }
            }
        }
    }
    return sums;
}

// Adds up the pieces, each counted once however many elements it has. Centroids are averaged by
// area instead: 1 and 4 with the weights 1 and 2 give (1 + 8) / 3 = 3.
std::array<double, 3> pieceTotals(const Context& c, const Pieces& pieces) {
    std::array<double, 3> totals{0, 0, 0};
    double weights = 0;
    const bool centroid = c.s.measure == kCentroid;
    const auto add = [&](const double* v, double w) {
        for (int32_t j = 0; j < c.C; ++j) {
            totals[static_cast<size_t>(j)] += centroid ? v[j] * w : v[j];
        }
        weights += w;
    };
    if (pieces.asElements) {
        // Pieces are numbered in element order.
        for (int64_t e = 0; e < c.N; ++e) {
            if (c.m.pieceIndex[static_cast<size_t>(e)] >= 0) {
                // combinePieces stored nothing for single elements, so value and area come from
                // the element itself.
                add(&c.m.values[static_cast<size_t>(e * c.C)], c.area(e));
            }
        }
    } else {
        for (int32_t k = 0; k < pieces.count; ++k) {
            add(&pieces.values[static_cast<size_t>(k * c.C)], pieces.weights[static_cast<size_t>(k)]);
        }
    }
    if (centroid) {
        for (double& t : totals) {
            // No pieces, or pieces without area, give a centroid of zero.
            t = weights > 0 && pieces.count > 0 ? t / weights : 0;
        }
    }
    return totals;
}

}  // namespace zv::geo::measure
