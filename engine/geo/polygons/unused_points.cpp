/*
 * Compacts a container's points to those that some vertex refers to. removeUnusedPoints marks the
 * used points and numbers them in order through two opposite maps, then returns early if none
 * falls out. Otherwise it keeps a copy of the container as the source, shrinks the points, and
 * rebuilds point attributes, point groups, vertex references and edge groups from that copy
 * through the maps.
 */
#include "geo/polygons/unused_points.h"

#include <string>

#include "core/cook_stop_work.h"
#include "core/edge_group.h"
#include "core/element_source.h"
#include "core/interpolation.h"
#include "core/valid_name.h"

namespace zv::geo::polygons {

namespace {

// Carries the edges of old's edge groups whose ends both stay.
void carryEdgeGroups(Detail& detail, const Detail& old, const TrackedVector<int32_t>& pointMap) {
    StringsTable* strings = old.edgeGroups.strings;
    std::string name;
    for (const TrackedPtr<EdgeGroup>& group : old.edgeGroups.live) {
        if (!strings || !strings->get(group->nameId(), name) || !isValidName(name) ||
            detail.edgeGroups.find(name)) {
            continue;
        }
        EdgeGroup* made = detail.edgeGroups.create(name, group->internal());
        if (!made) {
            continue;
        }
        const int64_t pointCount = static_cast<int64_t>(pointMap.size());
        group->forEachEdge([&](int64_t a, int64_t b) {
            if (a >= pointCount || b < 0 || b >= pointCount) {
                return;
            }
            const int32_t na = pointMap[static_cast<size_t>(a)];
            const int32_t nb = pointMap[static_cast<size_t>(b)];
            if (na >= 0 && nb >= 0) {
                made->add(na, nb);
            }
        });
    }
}

}  // namespace

void removeUnusedPoints(Detail& detail, UnusedPointBuffers& buffers) {
    const CookStop stop = CookStop::current();
    const int64_t n = detail.pointCount();
    buffers.used.assign(static_cast<size_t>(n), 0);
    const int64_t vertices = detail.vertexCount();
    forEachIndexLooking(vertices, stop, [&](int64_t v) {
        const int64_t point = detail.vertexPoint.get(v, 0);
        if (point >= 0 && point < n) {
            buffers.used[static_cast<size_t>(point)] = 1;
        }
    });
    assignLooking(buffers.pointMap, static_cast<size_t>(n), -1, stop);
    buffers.kept.clear();
    forEachIndexLooking(n, stop, [&](int64_t i) {
        if (buffers.used[static_cast<size_t>(i)]) {
            // With five points and vertices on 0, 2 and 3, kept becomes 0, 2, 3 and pointMap 0,
            // -1, 1, 2, -1.
            buffers.pointMap[static_cast<size_t>(i)] = static_cast<int32_t>(buffers.kept.size());
            buffers.kept.push_back(static_cast<int32_t>(i));
        }
    });
    const int64_t kept = static_cast<int64_t>(buffers.kept.size());
    if (kept == n) {
        return;
    }

    Detail old(detail.strings());
    // Taken before detail changes: the steps below read old numbers and values from it while
    // detail is rewritten.
    old = detail;
    for (TrackedPtr<EdgeGroup>& group : detail.edgeGroups.live) {
        // These groups name points by their old numbers, so they are set aside and made anew by
        // carryEdgeGroups.
        detail.edgeGroups.retired.push_back(std::move(group));
    }
    detail.edgeGroups.live.clear();
    detail.setPointCount(kept);

    const TrackedVector<int32_t>& sources = buffers.kept;
    const auto sourceOf = [&sources](int64_t j) {
        // One source at full weight, so a new point draws on its old point alone.
        ElementSource s;
        s.indices[0] = sources[static_cast<size_t>(j)];
        s.weights[0] = 1.0f;
        s.count = 1;
        return s;
    };
    interpolateAttributes(detail, old, AttributeOwner::Point, kept, sourceOf);
    interpolateGroups(detail, old, AttributeOwner::Point, kept, sourceOf);

    forEachIndexLooking(vertices, stop, [&](int64_t v) {
        const int64_t point = old.vertexPoint.get(v, 0);
        if (point >= 0 && point < n) {
            // Not -1 here, since these same vertices marked the point as used. References out of
            // range are left as they are.
            detail.vertexPoint.set(v, buffers.pointMap[static_cast<size_t>(point)]);
        }
    });
    carryEdgeGroups(detail, old, buffers.pointMap);
}

}  // namespace zv::geo::polygons
