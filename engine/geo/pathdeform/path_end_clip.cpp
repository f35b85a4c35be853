/*
 * Cuts a deformed geometry at the end planes of its curves and writes the result back in a stable
 * order. One pass gives each primitive a curve and its start and end flags, then flagged free
 * points beyond their planes are dropped. After that each curve and enabled side cuts its flagged
 * primitives, each cut working on the result of the one before. ClipState ties the current
 * elements to their indices in the input and has to be rebuilt after each cut, because a cut
 * renumbers them. The final ordering relies on those indices.
 */
#include "geo/pathdeform/path_end_clip.h"

#include <algorithm>
#include <utility>

#include "core/build_subset.h"
#include "core/cook_stop_work.h"
#include "geo/pathdeform/legacy_clip.h"
#include "geo/pathdeform/path_curves.h"
#include "geo/pathdeform/path_kernel.h"
#include "geo/pathdeform/subset_records.h"

namespace zv::geo::pathdeform {

namespace {

// What follows the geometry through the cuts.
struct ClipState {
    // For each current point, its index in the geometry before clipping, or -1 when a cut made it.
    TrackedVector<int32_t> origPoint;
    // For each current primitive, the index of the input primitive it came from; pieces of one
    // primitive share it.
    TrackedVector<int32_t> origPrim;
    TrackedVector<uint8_t> primStart;
    TrackedVector<uint8_t> primEnd;
    // Current indices of the points that no primitive used and that were kept.
    TrackedVector<int32_t> looseKept;
};

// Drops the flagged free points beyond their curve's planes.
void dropLoosePoints(PathDeformScratch& s, Detail& current, const Detail& output, const uint8_t* flagStart,
                     const uint8_t* flagEnd, const TrackedVector<uint8_t>& used, ClipState& state,
                     const CookStop& stop) {
    SubsetPlan& plan = s.subsetPlan;
    plan.clear();
    const int64_t points = output.pointCount();
    plan.pointMap.assign(static_cast<size_t>(points), -1);
    for (int64_t p = 0; p < points; ++p) {
        checkStretch(stop, p);
        // Points of primitives stay even when they lie beyond a plane, because the cuts still need
        // them; without curves there is no plane to test against.
        bool keep = used[p] != 0 || s.curves.empty();
        if (!keep) {
            const PathCurve& r = s.curves[std::max(s.pointCurve[p], 0)];
            const math::Vec3f at = pointPosition(output, p);
            // A point on the plane itself stays. With startPos at the origin and startTangent (0,
            // 0, 1), a flagged point at z = -0.5 is dropped and one at z = 0 is kept. A zero
            // tangent makes the product 0 and drops nothing.
            keep = !(flagStart[p] && math::dot(at - r.startPos, r.startTangent) < 0.0f) &&
                   !(flagEnd[p] && math::dot(at - r.endPos, r.endTangent) > 0.0f);
        }
        if (!keep) {
            continue;
        }
        const auto index = static_cast<int32_t>(plan.pointSources.size());
        plan.pointMap[p] = index;
        plan.pointSources.push_back(static_cast<int32_t>(p));
        if (!used[p]) {
            state.looseKept.push_back(index);
        }
    }
    StopCounter appended(stop, kStopStretch);
    for (int64_t prim = 0; prim < output.primitiveCount(); ++prim) {
        appendWholePrimitive(plan, output, prim, plan.pointMap.data());
        appended.add(int64_t{output.primitiveInfo(prim).vertexCount} + 1);
    }
    buildSubset(current, output, plan);
    // The sources are copied before the plan is cleared: the plan was built on the input, so they
    // are the original point indices.
    state.origPoint.assign(plan.pointSources.begin(), plan.pointSources.end());
    plan.clear();
}

// The current geometry in its final order into output.
// Points that existed before clipping (there were `before` of them) first.
void placeInOrder(PathDeformScratch& s, Detail& output, const Detail& current, const ClipState& state,
                  int32_t before) {
    const auto points = static_cast<int32_t>(current.pointCount());
    TrackedVector<int32_t> candidates(static_cast<size_t>(points));
    for (int32_t p = 0; p < points; ++p) {
        candidates[p] = p;
    }
    // Loose points are listed a second time. Both entries of such a point have the same key, and
    // the pointMap check below lets only the first one through.
    candidates.insert(candidates.end(), state.looseKept.begin(), state.looseKept.end());
    TrackedVector<int32_t> keys(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i) {
        keys[i] = state.origPoint[candidates[i]];
    }
    TrackedVector<int32_t> order(candidates.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<int32_t>(i);
    }
    // Points made by a cut have key -1 and are sorted as if it were `before`, which is above each
    // original index. With before = 4 and origins {2, -1, 0, -1} the points come out as 2, 0, 1,
    // 3.
    orderByKey(order, keys, before);
    SubsetPlan& plan = s.subsetPlan;
    plan.clear();
    plan.pointMap.assign(static_cast<size_t>(points), -1);
    for (const int32_t i : order) {
        const int32_t p = candidates[i];
        if (plan.pointMap[p] < 0) {
            plan.pointMap[p] = static_cast<int32_t>(plan.pointSources.size());
            plan.pointSources.push_back(p);
        }
    }
    TrackedVector<int32_t> prims(static_cast<size_t>(current.primitiveCount()));
    for (size_t i = 0; i < prims.size(); ++i) {
        prims[i] = static_cast<int32_t>(i);
    }
    // The sort is stable, so pieces of the same input primitive stay next to each other in the
    // order the cuts left them.
    std::stable_sort(prims.begin(), prims.end(),
                     [&](int32_t a, int32_t b) { return state.origPrim[a] < state.origPrim[b]; });
    for (const int32_t prim : prims) {
        appendWholePrimitive(plan, current, prim, plan.pointMap.data());
    }
    buildSubset(output, current, plan);
    plan.clear();
}

}  // namespace

void clipCurveEnds(PathDeformScratch& s, Detail& output, const uint8_t* flagStart, const uint8_t* flagEnd,
                   bool clipStart, bool clipEnd, const CookStop& stop) {
    const int64_t points = output.pointCount();
    const int64_t prims = output.primitiveCount();
    ClipState state;
    TrackedVector<int32_t> primCurve(static_cast<size_t>(prims), 0);
    TrackedVector<uint8_t> used(static_cast<size_t>(points), 0);
    state.origPrim.resize(static_cast<size_t>(prims));
    state.primStart.assign(static_cast<size_t>(prims), 0);
    state.primEnd.assign(static_cast<size_t>(prims), 0);
    // Every curve that clips scans the primitives again: the scans, the
    // cuts and the loops count their elements.
    StopCounter scanned(stop, kStopStretch);
    for (int64_t prim = 0; prim < prims; ++prim) {
        const PrimitiveInfo info = output.primitiveInfo(prim);
        scanned.add(int64_t{info.vertexCount} + 1);
        state.origPrim[prim] = static_cast<int32_t>(prim);
        int64_t sum = 0;
        for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
            const int64_t p = pointOf(output, v);
            // The primitive's curve is the truncated mean of its vertices' curve indices, with a
            // point without a curve counted as 0. Curves 1, 1 and 2 sum to 4, and 4 / 3 gives
            // curve 1.
            sum += std::max(s.pointCurve[p], 0);
            used[p] = 1;
            // A single flagged point is enough to put the whole primitive up for cutting.
            state.primStart[prim] |= flagStart[p];
            state.primEnd[prim] |= flagEnd[p];
        }
        primCurve[prim] = info.vertexCount > 0 ? static_cast<int32_t>(sum / info.vertexCount) : 0;
    }

    Detail current(output.strings());
    Detail next(output.strings());
    dropLoosePoints(s, current, output, flagStart, flagEnd, used, state, stop);

    LegacyClip clip;
    for (size_t r = 0; r < s.curves.size(); ++r) {
        const PathCurve& c = s.curves[r];
        for (const bool start : {true, false}) {
            if ((start && !clipStart) || (!start && !clipEnd)) {
                continue;
            }
            const TrackedVector<uint8_t>& flags = start ? state.primStart : state.primEnd;
            const int64_t count = current.primitiveCount();
            clip.primMask.assign(static_cast<size_t>(count), 0);
            bool any = false;
            for (int64_t prim = 0; prim < count; ++prim) {
                // The flags are indexed by current primitive but primCurve by input primitive,
                // hence the step through origPrim.
                if (flags[prim] && primCurve[state.origPrim[prim]] == static_cast<int32_t>(r)) {
                    clip.primMask[prim] = 1;
                    any = true;
                }
            }
            scanned.add(count + 1);
            const math::Vec3f& normal = start ? c.startTangent : c.endTangent;
            // A curve end without a tangent defines no plane, so that cut is skipped and current
            // stays as it is.
            if (!any || math::lengthSquared(normal) <= 0.0f) {
                continue;
            }
            clip.run(next, current, start ? c.startPos : c.endPos, normal, start);
            scanned.add(current.vertexCount() + current.pointCount());
            // The source lists lead only one cut back, so they are chained with the old state: if
            // a new point came from current point 3 and that one from input point 12, its origin
            // is 12.
            ClipState carried;
            for (const int32_t from : clip.primSource) {
                carried.origPrim.push_back(state.origPrim[from]);
                carried.primStart.push_back(state.primStart[from]);
                carried.primEnd.push_back(state.primEnd[from]);
            }
            for (const int32_t from : clip.pointSource) {
                carried.origPoint.push_back(from >= 0 ? state.origPoint[from] : -1);
            }
            for (const int32_t loose : state.looseKept) {
                if (clip.pointMap[loose] >= 0) {
                    carried.looseKept.push_back(clip.pointMap[loose]);
                }
            }
            // The new state and the new geometry must replace the old ones together, since the
            // state's indices fit only that geometry. next is then cleared to receive the
            // following cut.
            state = std::move(carried);
            current = std::move(next);
            next.clear();
        }
    }
    placeInOrder(s, output, current, state, static_cast<int32_t>(points));
}

}  // namespace zv::geo::pathdeform
