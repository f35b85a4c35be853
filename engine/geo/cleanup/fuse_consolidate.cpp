/*
 * Applies the fuse destinations in two passes that only fill the plan, followed by one rebuild.
 * The first pass moves each primitive's vertices to their destination points and marks the points
 * in use; the second numbers the points to keep from those marks, so every primitive has to be
 * planned before it starts. Destinations must already be resolved: without keepFused, a used point
 * that fuses into yet another one would be dropped and its vertices would map to -1.
 */
#include "geo/cleanup/fuse_consolidate.h"

#include "core/build_subset.h"
#include "core/cook_stop_work.h"
#include "core/index_at.h"

namespace zv::geo::cleanup {

namespace {

// Appends primitive p's kept vertices to the plan; false when it is removed.
bool planPrimitive(const Detail& out, FuseScratch& s, const ConsolidateFlags& flags, int64_t p,
                   bool& changed) {
    SubsetPlan& plan = s.plan;
    const PrimitiveInfo info = out.primitiveInfo(p);
    const bool keepAll = flags.keepDegenerate || out.primitiveKind(p) != 0;
    const size_t first = plan.vertexSources.size();
    for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
        const int64_t old = out.vertexPoint.get(v, 0);
        const int32_t point = s.destination[at(old)];
        // The size test keeps the comparison inside this primitive, as back() could otherwise be a
        // vertex of the one before. Destinations 4, 4, 7 append 4 and 7.
        const bool append =
            keepAll || plan.vertexSources.size() == first || plan.vertexPoints.back() != point;
        if (!append) {
            changed = true;
            continue;
        }
        plan.vertexSources.push_back(static_cast<int32_t>(v));
        plan.vertexPoints.push_back(point);
        changed = changed || point != old;
    }
    bool degenerate = false;
    if (!keepAll && info.closed && plan.vertexSources.size() - first >= 2) {
        // A closed primitive can also repeat where its end meets its start: 5, 7, 9, 5 shrinks to
        // 5, 7, 9 and stays, while 5, 7, 5 shrinks to 5, 7 and is degenerate.
        while (plan.vertexSources.size() - first >= 2 &&
               plan.vertexPoints.back() == plan.vertexPoints[first]) {
            plan.vertexSources.pop_back();
            plan.vertexPoints.pop_back();
            changed = true;
        }
        degenerate = plan.vertexSources.size() - first < 3;
    }
    const size_t m = plan.vertexSources.size() - first;
    degenerate = degenerate || (!keepAll && m < (info.closed ? 3u : 2u));
    // Points of a removed primitive are marked apart, so that the point pass can tell them from
    // points that no primitive has.
    TrackedVector<uint8_t>& mark = degenerate ? s.degenerate : s.used;
    for (size_t i = first; i < plan.vertexSources.size(); ++i) {
        mark[at(plan.vertexPoints[i])] = 1;
    }
    if (degenerate) {
        plan.vertexSources.resize(first);
        plan.vertexPoints.resize(first);
        changed = true;
        return false;
    }
    SubsetPrimitive prim;
    prim.source = static_cast<int32_t>(p);
    prim.firstVertex = static_cast<int32_t>(first);
    prim.vertexCount = static_cast<int32_t>(m);
    prim.closed = info.closed;
    plan.primitives.push_back(prim);
    return true;
}

}  // namespace

bool consolidatePoints(Detail& out, FuseScratch& s, const ConsolidateFlags& flags, const CookStop& stop) {
    SubsetPlan& plan = s.plan;
    plan.clear();
    const int64_t n = out.pointCount();
    s.used.assign(at(n), 0);
    s.degenerate.assign(at(n), 0);
    bool changed = false;
    for (int64_t p = 0; p < out.primitiveCount(); ++p) {
        checkStretch(stop, p);
        planPrimitive(out, s, flags, p, changed);
    }
    stop.check();
    plan.pointMap.assign(at(n), -1);
    bool dropped = false;
    for (int64_t p = 0; p < n; ++p) {
        const bool used = s.used[at(p)] != 0;
        // A point shared by a kept and a removed primitive counts as used and survives
        // dropDegeneratePoints.
        const bool keep = (used || flags.keepUnused) && (s.destination[at(p)] == p || flags.keepFused) &&
                          !(flags.dropDegeneratePoints && !used && s.degenerate[at(p)] != 0);
        if (!keep) {
            dropped = true;
            continue;
        }
        plan.pointMap[at(p)] = static_cast<int32_t>(plan.pointSources.size());
        plan.pointSources.push_back(static_cast<int32_t>(p));
    }
    if (!changed && !dropped) {
        return false;
    }
    for (int32_t& point : plan.vertexPoints) {
        point = plan.pointMap[at(point)];
    }
    stop.check();
    // The rebuild reads the old content while it writes out, hence the copy. The stop is last
    // looked at before that writing begins.
    Detail source(out.strings());
    source = out;
    stop.check();
    buildSubset(out, source, plan);
    return true;
}

}  // namespace zv::geo::cleanup
