/*
 * Sorts the points of the working geometry into numbered pieces, bounds each piece, shifts it to
 * its capture origin and lists the curves it is laid along. All results live in PathDeformScratch,
 * where a piece's number is its index in pieceKeys and in the other per-piece arrays. assignPieces
 * sets the keys and the piece of each point, measurePieces reduces these to bounds, and
 * placeOrigins turns the bounds into origins and moves the points, so these three have to run in
 * that order. matchPieceCurves needs just the keys and the curve records.
 */
#include "geo/pathdeform/path_pieces.h"

#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "core/cook_stop_work.h"
#include "core/page_attribute.h"
#include "geo/pathdeform/path_curves.h"
#include "geo/pathdeform/piece_key_table.h"
#include "geo/pathdeform/point_corner_bounds.h"

namespace zv::geo::pathdeform {

namespace {

// Starting value for minima, negated for maxima. A piece that no bounds reach keeps lo above hi.
constexpr float kLargest = std::numeric_limits<float>::max();

// The primitives around every point, each point's in descending primitive
// order and once per vertex on the point.
struct Incidence {
    // One entry more than there are points: the primitives of point p lie in prims from start[p]
    // up to start[p + 1].
    TrackedVector<int32_t> start;
    TrackedVector<int32_t> prims;
};

// Counting sort by point: count, running sum, then fill. Points used 2, 0 and 1 times give start
// 0, 2, 2, 3.
Incidence incidentPrimitives(const Detail& d, const CookStop& stop) {
    Incidence in;
    const int64_t points = d.pointCount();
    in.start.assign(static_cast<size_t>(points + 1), 0);
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        // Counted one slot ahead, so that after the running sum start[p] is where the list of p
        // begins and not where it ends.
        ++in.start[d.vertexPoint.get(v, 0) + 1];
    }
    for (int64_t p = 0; p < points; ++p) {
        in.start[p + 1] += in.start[p];
    }
    in.prims.resize(static_cast<size_t>(in.start[points]));
    // Write cursors are a copy, because start itself has to survive as the index of the lists.
    TrackedVector<int32_t> fill(in.start.begin(), in.start.end() - 1);
    StopCounter listed(stop, kStopStretch);
    // Going down from the last primitive is what puts each list in descending order, and that
    // order settles ties in primitiveKey.
    for (int64_t prim = d.primitiveCount() - 1; prim >= 0; --prim) {
        const PrimitiveInfo info = d.primitiveInfo(prim);
        listed.add(int64_t{info.vertexCount} + 1);
        for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
            in.prims[fill[d.vertexPoint.get(v, 0)]++] = static_cast<int32_t>(prim);
        }
    }
    return in;
}

// The key of a point from the primitive attribute over its incident list.
PieceKey primitiveKey(const Attribute& a, const int32_t* first, const int32_t* last,
                      TrackedVector<std::pair<PieceKey, int32_t>>& counts) {
    const bool isString = a.storage == Storage::String;
    // A point on no primitive still gets a key. The numeric one equals that of a mean rounding to
    // 0, so such points share a piece.
    if (first == last) {
        return isString ? PieceKey{1, -1} : PieceKey{0, 0};
    }
    if (!isString) {
        double sum = 0.0;
        for (const int32_t* p = first; p != last; ++p) {
            sum += a.getAsDouble(*p, 0);
        }
        // Mean rounded with halves going up: values 1 and 2 give floor(1.5 + 0.5) = 2, while -1
        // and -2 give -1. A primitive listed twice weighs twice.
        const double rounded = std::floor(sum / static_cast<double>(last - first) + 0.5);
        // Clamped before the cast, since converting a double outside the int64_t range is
        // undefined. An infinite or NaN mean becomes 0.
        return {0, std::isfinite(rounded) ? static_cast<int64_t>(std::clamp(rounded, -9.2e18, 9.2e18)) : 0};
    }
    // The caller's buffer is reused from point to point, so the last point's tallies have to go
    // first.
    counts.clear();
    PieceKey best;
    int32_t bestCount = 0;
    for (const int32_t* p = first; p != last; ++p) {
        const PieceKey key = attributeKey(a, *p);
        auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == key; });
        if (it == counts.end()) {
            counts.push_back({key, 0});
            it = counts.end() - 1;
        }
        // Strictly greater, so among equal counts the key that got there first wins. The list A,
        // B, B, A gives B, which reaches 2 before A does.
        if (++it->second > bestCount) {
            bestCount = it->second;
            best = key;
        }
    }
    return best;
}

// A piece's bounds and first point over one run of points.
struct PiecePart {
    int32_t piece;
    // Lowest point of the piece in the run, recorded even when that point adds nothing to the
    // bounds.
    int32_t firstPoint;
    math::Vec3f lo;
    math::Vec3f hi;
};

// A task's buffers: the run's point sums and each piece's place in the
// run's part list, -1 outside the run.
struct RunScratch {
    explicit RunScratch(size_t pieces) : partOf(pieces, -1) {}
    RunSums sums;
    TrackedVector<int32_t> partOf;
};

// The parts of the pieces met in run r, in order of their first points.
void foldRun(const PathDeformScratch& s, const PointCornerBounds& corners, int64_t r, RunScratch& scratch,
             TrackedVector<PiecePart>& parts) {
    // The part of point p's piece, opened at its first point; -1 for none.
    const auto partOf = [&](int64_t p) {
        const int32_t k = s.pointPiece[p];
        if (k < 0) {
            return int32_t{-1};
        }
        int32_t& at = scratch.partOf[k];
        if (at < 0) {
            // The part's place is its index, taken before the push. The reference stays valid
            // because only parts grows here, not partOf.
            at = static_cast<int32_t>(parts.size());
            parts.push_back({k,
                             static_cast<int32_t>(p),
                             {kLargest, kLargest, kLargest},
                             {-kLargest, -kLargest, -kLargest}});
        }
        return at;
    };
    // First point of the run not yet given a part. The callback may pass over points, and relies
    // on p ascending: with calls for 3 and 5 in a run from 0, points 0 to 2 and then 4 are opened
    // in between, which keeps firstPoint the lowest.
    int64_t next = corners.runFirst(r);
    corners.bounds(r, scratch.sums, [&](int64_t p, const math::Vec3f& lo, const math::Vec3f& hi) {
        for (; next < p; ++next) {
            partOf(next);
        }
        next = p + 1;
        const int32_t at = partOf(p);
        if (at >= 0) {
            PiecePart& part = parts[at];
            part.hi = math::maximum(part.hi, hi);
            part.lo = math::minimum(part.lo, lo);
        }
    });
    // Points after the last callback can also open pieces.
    for (; next < corners.runEnd(r); ++next) {
        partOf(next);
    }
    // Puts back -1 just where this run wrote. The next run on the same thread depends on a clean
    // table, and clearing it whole would cost a pass over all pieces per run.
    for (const PiecePart& part : parts) {
        scratch.partOf[part.piece] = -1;
    }
}

}  // namespace

// Tries three sources in turn: no matching, the point attribute, the primitive attribute. The
// loops that look up keys are serial, as each lookup may add to the shared table and to pieceKeys.
bool assignPieces(PathDeformScratch& s, bool usePiece, std::string_view attrib, bool selectAll,
                  const CookStop& stop) {
    const Detail& d = s.workGeo;
    const int64_t points = d.pointCount();
    s.pieceKeys.clear();
    PieceKeyTable table;
    if (!usePiece) {
        // Both keys are entered before the parallel loop, whose tasks then just copy a number into
        // their own points.
        const int32_t whole = table.indexOf(kWholePiece, s.pieceKeys);
        const int32_t unselected = selectAll ? whole : table.indexOf(kUnselected, s.pieceKeys);
        s.pointPiece.resize(static_cast<size_t>(points));
        parallelForPages(points, [&](int64_t first, int64_t last) {
            for (int64_t p = first; p < last; ++p) {
                s.pointPiece[p] = selectAll || s.pointGroup.contains(p) ? whole : unselected;
            }
        });
        return true;
    }
    if (const Attribute* a = d.findAttribute(AttributeOwner::Point, attrib)) {
        s.pointPiece.resize(static_cast<size_t>(points));
        for (int64_t p = 0; p < points; ++p) {
            checkStretch(stop, p);
            s.pointPiece[p] = table.indexOf(attributeKey(*a, p), s.pieceKeys);
        }
        return true;
    }
    const Attribute* a = d.findAttribute(AttributeOwner::Primitive, attrib);
    if (!a) {
        // By now pieceKeys is already empty, while pointPiece still has its earlier content.
        return false;
    }
    s.pointPiece.resize(static_cast<size_t>(points));
    const Incidence in = incidentPrimitives(d, stop);
    TrackedVector<std::pair<PieceKey, int32_t>> counts;
    // A point on many primitives reads them all: the points count their
    // primitives.
    StopCounter keyed(stop, kStopStretch);
    for (int64_t p = 0; p < points; ++p) {
        const int32_t* first = in.prims.data() + in.start[p];
        const int32_t* last = in.prims.data() + in.start[p + 1];
        keyed.add((last - first) + 1);
        s.pointPiece[p] = table.indexOf(primitiveKey(*a, first, last, counts), s.pieceKeys);
    }
    return true;
}

// Each run folds into its own part list in parallel, and a serial pass merges the lists. The cost
// of merging follows the pieces met per run, not the number of points.
void measurePieces(PathDeformScratch& s, const CookStop& stop) {
    const PointCornerBounds corners(s.workGeo, s.primGroup, s.pointGroup);
    const size_t pieces = s.pieceKeys.size();
    TrackedVector<TrackedVector<PiecePart>> parts(static_cast<size_t>(corners.runs()));
    tbb::enumerable_thread_specific<RunScratch> scratch([pieces] { return RunScratch(pieces); });
    stop.check();
    tbb::parallel_for(int64_t{0}, corners.runs(), [&](int64_t r) {
        stop.check();
        foldRun(s, corners, r, scratch.local(), parts[r]);
    });
    // Runs folded in point order: each extreme is the first point's that
    // reaches it, whatever the thread count.
    s.pieceMin.assign(pieces, math::Vec3f{kLargest, kLargest, kLargest});
    s.pieceMax.assign(pieces, math::Vec3f{-kLargest, -kLargest, -kLargest});
    s.pieceFirstPoint.assign(pieces, -1);
    StopCounter folded(stop, kStopStretch);
    for (const TrackedVector<PiecePart>& run : parts) {
        folded.add(static_cast<int64_t>(run.size()) + 1);
        for (const PiecePart& part : run) {
            // Runs come in ascending point order, so the first part seen holds the piece's lowest
            // point. A piece without points stays at -1.
            if (s.pieceFirstPoint[part.piece] < 0) {
                s.pieceFirstPoint[part.piece] = part.firstPoint;
            }
            s.pieceMax[part.piece] = math::maximum(s.pieceMax[part.piece], part.hi);
            s.pieceMin[part.piece] = math::minimum(s.pieceMin[part.piece], part.lo);
        }
    }
}

void placeOrigins(PathDeformScratch& s, const OriginSettings& settings, const math::Mat3<float>& alignment) {
    // Bounds and positions are in the aligned frame, so the custom offset is turned into it by a
    // dot product with each row.
    const math::Vec3f aligned{math::dot(alignment.row(0), settings.offset),
                              math::dot(alignment.row(1), settings.offset),
                              math::dot(alignment.row(2), settings.offset)};
    s.pieceOrigin.resize(s.pieceKeys.size());
    for (size_t k = 0; k < s.pieceKeys.size(); ++k) {
        const math::Vec3f& lo = s.pieceMin[k];
        const math::Vec3f& hi = s.pieceMax[k];
        if (settings.custom) {
            s.pieceOrigin[k] = aligned;
        } else if (settings.centerOnCurve) {
            // Centred across the curve but taken from the low end along it: x 2 to 6, y 0 to 2, z
            // 5 to 9 give the origin (4, 1, 5).
            s.pieceOrigin[k] = {0.5f * (lo.x + hi.x), 0.5f * (lo.y + hi.y), lo.z};
        } else {
            s.pieceOrigin[k] = {0, 0, lo.z};
        }
    }
    const auto atZero = [](const math::Vec3f& origin) {
        return origin.x == 0.0f && origin.y == 0.0f && origin.z == 0.0f;
    };
    if (std::all_of(s.pieceOrigin.begin(), s.pieceOrigin.end(), atZero)) {
        // With nothing to subtract, the positions are not written at all.
        return;
    }
    PageAttribute<float>& positions = s.workGeo.positions();
    const int64_t points = std::min<int64_t>(s.workGeo.pointCount(), s.pointGroup.bits.size());
    parallelForPages(points, [&](int64_t first, int64_t last) {
        const auto moves = [&](int64_t p) {
            if (!s.pointGroup.contains(p)) {
                return false;
            }
            return !atZero(s.pieceOrigin[s.pointPiece[p]]);
        };
        // Looks for the first point that moves, so a range without one returns before any copy or
        // write.
        int64_t p = first;
        while (p < last && !moves(p)) {
            ++p;
        }
        if (p == last) {
            return;
        }
        TrackedVector<float> moved(static_cast<size_t>(3 * (last - first)));
        // The whole range is copied, because it is written back whole and the points that stay
        // need their own values in it.
        positions.copyVec3Range(first, last, moved.data(), 3);
        for (; p < last; ++p) {
            if (!moves(p)) {
                continue;
            }
            const math::Vec3f& origin = s.pieceOrigin[s.pointPiece[p]];
            float* at = moved.data() + 3 * (p - first);
            for (int c = 0; c < 3; ++c) {
                if (origin[c] != 0.0f) {
                    at[c] -= origin[c];
                }
            }
        }
        positions.writePageRange(first, last, [&](int64_t b, int64_t e, float* values) {
            // The two buffers have different bases: values is indexed from the start of the page,
            // moved from first.
            std::memcpy(values + (b & kPageMask) * 3, moved.data() + 3 * (b - first),
                        static_cast<size_t>(e - b) * 3 * sizeof(float));
        });
    });
}

// Builds one list of record numbers with an offset per piece. For two pieces and records belonging
// to 1, none, 0, 1, the starts are 0, 1, 3 and pieceCurves is 2, 0, 3.
void matchPieceCurves(PathDeformScratch& s, bool usePiece, const CookStop& stop) {
    const size_t pieces = s.pieceKeys.size();
    s.pieceCurveStart.assign(pieces + 1, 0);
    s.pieceCurves.clear();
    // Piece numbers of the curve keys; -1 for a key that no piece has.
    TrackedVector<int32_t> curvePiece(s.curves.size(), -1);
    if (usePiece) {
        PieceKeyTable table;
        TrackedVector<PieceKey> keys;
        for (size_t k = 0; k < pieces; ++k) {
            checkStretch(stop, static_cast<int64_t>(k));
            // Entering the keys in their stored order gives each one its piece number back.
            table.indexOf(s.pieceKeys[k], keys);
        }
        for (size_t r = 0; r < s.curves.size(); ++r) {
            checkStretch(stop, static_cast<int64_t>(r));
            const int32_t k = table.indexOf(s.curves[r].piece, keys);
            // A key that no piece has is added to the local keys and numbered from pieces upwards,
            // which marks it as unmatched without growing s.pieceKeys.
            curvePiece[r] = k < static_cast<int32_t>(pieces) ? k : -1;
        }
    } else {
        for (size_t k = 0; k < pieces; ++k) {
            if (s.pieceKeys[k] == kWholePiece) {
                std::fill(curvePiece.begin(), curvePiece.end(), static_cast<int32_t>(k));
            }
        }
    }
    for (size_t r = 0; r < curvePiece.size(); ++r) {
        checkStretch(stop, static_cast<int64_t>(r));
        if (curvePiece[r] >= 0) {
            ++s.pieceCurveStart[curvePiece[r] + 1];
        }
    }
    for (size_t k = 0; k < pieces; ++k) {
        s.pieceCurveStart[k + 1] += s.pieceCurveStart[k];
    }
    s.pieceCurves.resize(static_cast<size_t>(s.pieceCurveStart[pieces]));
    TrackedVector<int32_t> fill(s.pieceCurveStart.begin(), s.pieceCurveStart.end() - 1);
    // Records are placed in ascending order, so each piece lists its curves in record order.
    for (size_t r = 0; r < s.curves.size(); ++r) {
        checkStretch(stop, static_cast<int64_t>(r));
        if (curvePiece[r] >= 0) {
            s.pieceCurves[fill[curvePiece[r]]++] = static_cast<int32_t>(r);
        }
    }
}

}  // namespace zv::geo::pathdeform
