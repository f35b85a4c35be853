// Removed points and primitives: codes per element (1 remove, 2 remove
// with connected elements), then one rebuild of the output as the subset
// that stays.
#include <cstdint>

#include "core/build_subset.h"
#include "core/subset_plan.h"
#include "wrangle/batches/apply_edits_steps.h"

namespace zv::wrangle {

namespace {

// Marks every removal in per-element code arrays first, then works out which points survive and
// which primitives keep which vertices, and hands that plan to a single rebuild. Element numbers
// therefore stay those of the unreduced output until the last step. When no log holds a removal,
// neither the arrays nor the rebuild happen.
enum Code : uint8_t { kKeep = 0, kRemove = 1, kRemoveConnected = 2 };

}  // namespace

void applyRemovals(geo::Detail& output, const Numbering& numbering, const CookStop& stop) {
    StopCounter looks = recordLooks(stop);
    const int64_t pointCount = output.pointCount();
    const int64_t primCount = output.primitiveCount();
    TrackedVector<uint8_t> pointCodes;
    TrackedVector<uint8_t> primCodes;
    bool any = false;
    for (const BatchLog& log : numbering.logs) {
        const auto& removals = log.edits->removals;
        recordStretches(removals.size(), looks, [&](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i) {
                const GeoEdits::Removal& r = removals[i];
                // The code arrays are sized on the first removal record, so a cook without
                // removals pays nothing per element.
                if (!any) {
                    pointCodes.assign(static_cast<size_t>(pointCount), kKeep);
                    primCodes.assign(static_cast<size_t>(primCount), kKeep);
                    any = true;
                }
                const bool point = r.owner == 0;
                const int64_t e =
                    point ? numbering.point(log, r.lane, r.element) : numbering.prim(log, r.lane, r.element);
                // Covers the -1 of a number the lane never returned as well as numbers past the
                // end; such a removal is ignored.
                if (e < 0 || e >= (point ? pointCount : primCount)) {
                    continue;
                }
                (point ? pointCodes : primCodes)[e] = r.withConnected ? kRemoveConnected : kRemove;
            }
        });
    }
    if (!any) {
        return;
    }

    // Points of primitives removed with their connected elements go too,
    // unless a kept primitive still uses them.
    TrackedVector<uint8_t> candidate(static_cast<size_t>(pointCount), 0);
    // Example: primitive A on points 0, 1, 2 is removed with its points and primitive B on 2, 3 is
    // kept. Points 0, 1, 2 become candidates and 2, 3 used, so only 0 and 1 go.
    TrackedVector<uint8_t> used(static_cast<size_t>(pointCount), 0);
    for (int64_t q = 0; q < primCount; ++q) {
        checkStretch(stop, q);
        const geo::PrimitiveInfo info = output.primitiveInfo(q);
        for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
            const int64_t p = output.vertexPoint.get(v, 0);
            if (p < 0 || p >= pointCount) {
                continue;
            }
            // A primitive with plain kRemove marks neither array, so its points stay even if
            // nothing else uses them.
            if (primCodes[q] == kKeep) {
                used[p] = 1;
            } else if (primCodes[q] == kRemoveConnected) {
                candidate[p] = 1;
            }
        }
    }

    geo::SubsetPlan plan;
    // -1 means the point goes; survivors get consecutive numbers in their old order. With points 0
    // and 1 gone out of four, the map is -1, -1, 0, 1.
    plan.pointMap.assign(static_cast<size_t>(pointCount), -1);
    for (int64_t p = 0; p < pointCount; ++p) {
        checkStretch(stop, p);
        if (pointCodes[p] == kKeep && !(candidate[p] && !used[p])) {
            plan.pointMap[p] = static_cast<int32_t>(plan.pointSources.size());
            plan.pointSources.push_back(static_cast<int32_t>(p));
        }
    }
    for (int64_t q = 0; q < primCount; ++q) {
        checkStretch(stop, q);
        if (primCodes[q] != kKeep) {
            continue;
        }
        const geo::PrimitiveInfo info = output.primitiveInfo(q);
        geo::SubsetPrimitive prim;
        prim.source = static_cast<int32_t>(q);
        prim.firstVertex = static_cast<int32_t>(plan.vertexSources.size());
        prim.closed = info.closed;
        bool dropped = false;
        bool connectedGone = false;
        for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
            const int64_t p = output.vertexPoint.get(v, 0);
            // A vertex without a valid point counts as lost, just like one whose point goes.
            const int32_t kept = p >= 0 && p < pointCount ? plan.pointMap[p] : -1;
            if (kept < 0) {
                dropped = true;
                connectedGone =
                    connectedGone || (p >= 0 && p < pointCount && pointCodes[p] == kRemoveConnected);
                continue;
            }
            plan.vertexSources.push_back(static_cast<int32_t>(v));
            plan.vertexPoints.push_back(kept);
            ++prim.vertexCount;
        }
        // A primitive that lost all its vertices is left out only if one of them sat on a point
        // removed with its connected elements. One that was empty before, or lost its vertices to
        // plain removals, stays with zero vertices. Leaving it out strands nothing in the plan,
        // because it pushed no vertices.
        if (prim.vertexCount > 0 || !dropped || !connectedGone) {
            plan.primitives.push_back(prim);
        }
    }
    geo::buildSubset(output, output, plan);
}

}  // namespace zv::wrangle
