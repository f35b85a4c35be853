/*
 * Turns a run of source primitives into point records, or just adds up how many points they may
 * need. For each selected primitive the walker is set up, places along it are chosen, and each
 * place is evaluated for its position, sources and extras. Both passes use a ChunkWork, so a
 * primitive it has just measured need not be measured again. Points are numbered from the chunk's
 * start until the chunks are joined.
 */
#include "geo/resample/point_records.h"

#include <algorithm>
#include <cmath>

#include "core/cook_stop_work.h"

namespace zv::geo::resample {
namespace {

// Knot values are scaled over the valid range, and a range of no length gives 0. Without knots,
// segments are counted: segment 2 at t 0.5 of 4 segments gives 2.5 / 4 = 0.625.
double curveU(const CurveWalker& w, const CurvePosition& at) {
    if (w.kind() == CurveWalker::kCurve) {
        const curve::Basis& b = w.basis();
        const double lo = b.knots[static_cast<std::size_t>(b.order - 1)];
        const double hi = b.knots[static_cast<std::size_t>(b.count)];
        return lo < hi ? (w.knotValue(at.segment, at.t) - lo) / (hi - lo) : 0.0;
    }
    return w.segmentCount() < 1 ? 0.0 : (at.segment + at.t) / w.segmentCount();
}

// The weight is the denominator of the rational curve; -1 stands for none, and placePoints skips
// negative values when it writes Pw.
double rationalWeight(const CurveWalker& w, const CurvePosition& at) {
    if (w.kind() != CurveWalker::kCurve || !w.controlPoints().rational) {
        return -1.0;
    }
    const curve::Basis& b = w.basis();
    const double v = w.knotValue(at.segment, at.t);
    const int64_t span = b.findSpan(v);
    double n[curve::kMaxOrder];
    b.basisFuns(span, v, n);
    double sum = 0.0;
    for (int32_t j = 0; j < b.order; ++j) {
        // The order functions of a span belong to control points span - order + 1 to span: order 4
        // and span 5 read weights 2 to 5.
        sum += n[j] * w.controlPoints().weights[static_cast<std::size_t>(span - b.order + 1 + j)];
    }
    return sum;
}

// Each point gets half the length of its two adjoining steps. An end of an open curve is its own
// missing neighbour, so places at x = 0, 1, 3 get 0.5, 1.5 and 1, which add up to the length 3.
void appendDistancesAndTangents(const TrackedVector<std::array<double, 3>>& places, bool closed,
                                ChunkOutput& out) {
    const std::size_t m = places.size();
    for (std::size_t i = 0; i < m; ++i) {
        if (m == 1) {
            out.newPointSegmentDistance.push_back(0.0);
            out.newPointTangent.push_back({0.0, 0.0, 0.0});
            continue;
        }
        const math::Vec3d p{places[i][0], places[i][1], places[i][2]};
        const auto& prevPlace = i > 0 ? places[i - 1] : (closed ? places[m - 1] : places[0]);
        const auto& nextPlace = i + 1 < m ? places[i + 1] : (closed ? places[0] : places[m - 1]);
        const math::Vec3d prev{prevPlace[0], prevPlace[1], prevPlace[2]};
        const math::Vec3d next{nextPlace[0], nextPlace[1], nextPlace[2]};
        out.newPointSegmentDistance.push_back((length(p - prev) + length(next - p)) / 2);
        math::Vec3d t = next - prev;
        const double len = length(t);
        // The two neighbours coincide on a closed curve of two points, for example; the tangent is
        // then zero.
        if (len > 0.0) {
            t = t / len;
        } else {
            t = {};
        }
        out.newPointTangent.push_back({t.x, t.y, t.z});
    }
}

// The two ends of a straight segment, the heavier first and the later one
// of equal weights; a zero weight is dropped.
ElementSource straightSource(const CurveWalker& walker, const CurvePosition& at) {
    // At t = 0.25 the ends weigh 0.75 and 0.25; at t = 0 or 1 a single source remains.
    ElementSource s;
    std::fill(std::begin(s.indices), std::end(s.indices), -1);
    const double a = 1 - at.t;
    const double b = at.t;
    const int64_t va = walker.firstVertex() + at.segment;
    const int64_t vb = walker.firstVertex() + (at.segment + 1) % walker.vertexCount();
    const bool aFirst = a > b;
    s.indices[0] = aFirst ? va : vb;
    s.weights[0] = static_cast<float>(aFirst ? a : b);
    s.count = 1;
    const double second = aFirst ? b : a;
    if (second != 0.0) {
        s.indices[1] = aFirst ? vb : va;
        s.weights[1] = static_cast<float>(second);
        s.count = 2;
    }
    return s;
}

// Sets the walker up for p; a walker already measured for p is kept.
bool setUpWalker(const ResampleSettings& s, int64_t p, ChunkWork& work) {
    if (work.table.primitive == p) {
        return true;
    }
    // Cleared first, so lengths measured for another primitive cannot pass for those of p if the
    // set-up fails.
    work.table.primitive = -1;
    return work.walker.setUp(*s.source, p, s.treatPolysAs);
}

}  // namespace

void ChunkOutput::clear() {
    newPointSources.clear();
    newPointPositions.clear();
    newPointCurveU.clear();
    newPointSegmentDistance.clear();
    newPointWeight.clear();
    newPointTangent.clear();
    newPointCurveNumber.clear();
    prims.clear();
}

// Passed-through records come first, each group in its old order. Points need no renumbering,
// since a record carries its own firstNewPoint.
void sortResampledPrims(TrackedVector<ResampledPrim>& prims) {
    const auto passed = [](const ResampledPrim& r) {
        return !r.resampled;
    };
    if (std::is_partitioned(prims.begin(), prims.end(), passed)) {
        return;
    }
    std::stable_partition(prims.begin(), prims.end(), passed);
}

ElementSource newPointSource(const CurveWalker& walker, const CurvePosition& at) {
    if (walker.kind() == CurveWalker::kStraight && walker.segmentCount() > 0) {
        return straightSource(walker, at);
    }
    SourceWeight w[kMaxSourceWeights];
    const int32_t n = walker.sourceWeights(at.segment, at.t, false, w);
    // Greatest weight first; of equal weights the later pair first.
    std::reverse(w, w + n);
    std::stable_sort(w, w + n,
                     [](const SourceWeight& a, const SourceWeight& b) { return a.weight > b.weight; });
    ElementSource s;
    std::fill(std::begin(s.indices), std::end(s.indices), -1);
    double sum = 0.0;
    // Zero weights are dropped unless no source has been taken yet, so a place with weights keeps
    // at least one source.
    for (int32_t i = 0; i < n && s.count < ElementSource::kMaxSources; ++i) {
        if (w[i].weight == 0.0 && s.count > 0) {
            continue;
        }
        s.indices[s.count] = walker.firstVertex() + w[i].index;
        s.weights[s.count] = static_cast<float>(w[i].weight);
        sum += w[i].weight;
        ++s.count;
    }
    // With five or more weights some may be cut off, so the kept ones are scaled to sum to 1: 0.4,
    // 0.3, 0.1 and 0.1 are divided by 0.9.
    if (n >= 5 && s.count > 0 && sum != 0.0) {
        for (int32_t i = 0; i < s.count; ++i) {
            s.weights[i] = static_cast<float>(static_cast<double>(s.weights[i]) / sum);
        }
    }
    const int32_t kind = walker.kind();
    if (kind == CurveWalker::kSubdivision || kind == CurveWalker::kInterpolating) {
        const int32_t nearest = at.t >= 0.5 ? (at.segment + 1) % walker.vertexCount() : at.segment;
        const int64_t vertex = walker.firstVertex() + nearest;
        for (int32_t i = 0; i < s.count; ++i) {
            if (s.indices[i] == vertex) {
                s.copySlot = i;
            }
        }
        // If the nearest vertex is not a source and a slot is free, it joins with weight 0, so it
        // can be copied from without changing the blend.
        if (s.copySlot < 0 && s.count < ElementSource::kMaxSources) {
            s.indices[s.count] = vertex;
            s.weights[s.count] = 0.0f;
            s.copySlot = s.count++;
        }
    }
    return s;
}

void solveSubdivisionControls(TrackedVector<std::array<double, 3>>& q, bool closed, const CookStop& stop) {
    const std::size_t m = q.size();
    if (m <= 2) {
        return;
    }
    StopCounter counter(stop, kRecordsPerLook);
    TrackedVector<double> c(m);
    TrackedVector<double> r(m);
    TrackedVector<double> sv(m);
    for (std::size_t axis = 0; axis < 3; ++axis) {
        for (std::size_t i = 0; i < m; ++i) {
            c[i] = q[i][axis];
        }
        if (closed) {
            // Each control is solved from its own equation with the newest values of its
            // neighbours. The centre factor 4 outweighs the neighbours' 2, so the error at least
            // halves with each sweep; sweeps end once no value moves by 1e-12 or more, or after
            // 200.
            for (int sweep = 0; sweep < 200; ++sweep) {
                counter.add(static_cast<int64_t>(m));
                double change = 0.0;
                for (std::size_t i = 0; i < m; ++i) {
                    const double v = (6 * q[i][axis] - c[(i + m - 1) % m] - c[(i + 1) % m]) * 0.25;
                    change = std::max(change, std::abs(v - c[i]));
                    c[i] = v;
                }
                if (change < 1e-12) {
                    break;
                }
            }
        } else {
            // Elimination from the front writes c[i] as sv[i] - r[i] * c[i + 1], and the second
            // loop fills in from the back. For q = 0, 1, 0, d is 4 and sv[1] = 6 / 4 = 1.5, so
            // c[1] = 1.5, and indeed (0 + 4 * 1.5 + 0) / 6 = 1.
            r[0] = 0.0;
            sv[0] = q[0][axis];
            for (std::size_t i = 1; i + 1 < m; ++i) {
                const double d = 4 - r[i - 1];
                r[i] = 1 / d;
                sv[i] = (6 * q[i][axis] - sv[i - 1]) / d;
            }
            for (std::size_t i = m - 2; i >= 1; --i) {
                c[i] = sv[i] - r[i] * c[i + 1];
            }
        }
        for (std::size_t i = 0; i < m; ++i) {
            q[i][axis] = c[i];
        }
    }
}

// On a counting budget a claim is added and then refused, so no positions are made. The loop quits
// once the limit is passed, as a larger sum would not change the answer.
void countChunk(const ResampleSettings& s, const ElementGroup& selection, int64_t first, int64_t last,
                PointBudget& budget, ChunkWork& work) {
    BudgetShare share(budget);
    // A primitive and each place it is given.
    StopCounter counter(s.stop, kRecordsPerLook);
    for (int64_t p = first; p < last && !share.exceeded(); ++p) {
        counter.add(1);
        if (selection.contains(p) && setUpWalker(s, p, work)) {
            placePositions(work.walker, s, p, work.table, share, work.positions);
            counter.add(static_cast<int64_t>(work.positions.size()));
        }
    }
}

bool resampleChunk(const ResampleSettings& s, const PointExtras& extras, const ElementGroup& selection,
                   int64_t first, int64_t last, PointBudget& budget, ChunkWork& work, ChunkOutput& out) {
    out.clear();
    BudgetShare share(budget);
    const Detail& d = *s.source;
    // A primitive and each point it is given.
    StopCounter counter(s.stop, kRecordsPerLook);
    for (int64_t p = first; p < last; ++p) {
        counter.add(1);
        const auto prim = static_cast<int32_t>(p);
        if (!selection.contains(p)) {
            out.prims.push_back({prim, false, 0, 0, d.primitiveInfo(p).closed});
            continue;
        }
        const auto firstPoint = static_cast<int32_t>(out.newPointPositions.size());
        CurveWalker& w = work.walker;
        // A primitive that cannot be walked still leaves a resampled record without points, which
        // becomes a primitive of zero vertices unless only points are wanted.
        if (!setUpWalker(s, p, work)) {
            out.prims.push_back({prim, true, firstPoint, 0, d.primitiveInfo(p).closed});
            continue;
        }
        if (!placePositions(w, s, p, work.table, share, work.positions)) {
            return false;
        }
        // A long curve's places look at the stop within their loops.
        counter.add(static_cast<int64_t>(work.positions.size()));
        work.places.clear();
        const auto places = static_cast<int64_t>(work.positions.size());
        forEachIndexLooking(places, s.stop, [&](int64_t i) {
            const CurvePosition& at = work.positions[static_cast<std::size_t>(i)];
            const math::Vec3d x = w.position(at.segment, at.t, false);
            work.places.push_back({x.x, x.y, x.z});
        });
        // The solver swaps the places for control values, so positions, distances and tangents
        // come from those, while sources, curve parameter and weight still follow the place on the
        // source curve.
        if (s.subdPolyOutput) {
            solveSubdivisionControls(work.places, w.closed(), s.stop);
        }
        forEachIndexLooking(places, s.stop, [&](int64_t i) {
            const CurvePosition& at = work.positions[static_cast<std::size_t>(i)];
            if (extras.sources) {
                out.newPointSources.push_back(newPointSource(w, at));
            }
            const std::array<double, 3>& x = work.places[static_cast<std::size_t>(i)];
            out.newPointPositions.push_back(
                {static_cast<float>(x[0]), static_cast<float>(x[1]), static_cast<float>(x[2])});
            if (extras.curveU) {
                out.newPointCurveU.push_back(curveU(w, at));
            }
            if (extras.weight) {
                out.newPointWeight.push_back(rationalWeight(w, at));
            }
            if (extras.curveNumber) {
                out.newPointCurveNumber.push_back(prim);
            }
        });
        if (extras.distanceAndTangent) {
            appendDistancesAndTangents(work.places, w.closed(), out);
        }
        out.prims.push_back(
            {prim, true, firstPoint, static_cast<int32_t>(work.positions.size()), w.closed()});
    }
    return true;
}

}  // namespace zv::geo::resample
