/*
 * Takes best targets from an attribute and turns them into the relations that later steps read.
 * relateTargets either joins the points into clusters or follows each chain to its final target
 * and sets the point it fuses into. It sets s.snapped and s.destination only for related points,
 * so both must be sized beforehand, with the flags zero and every point its own destination.
 */
#include "geo/cleanup/fuse_targets.h"

#include <algorithm>
#include <cmath>

#include "core/cook_stop_work.h"
#include "core/index_at.h"
#include "geo/cleanup/fuse_clusters.h"

namespace zv::geo::cleanup {

namespace {

// Every destination followed to a point that is its own destination; a
// cycle makes its lowest point that point. stack and state are work arrays.
void resolveDestinations(FuseScratch& s, int32_t n) {
    TrackedVector<int32_t>& state = s.rootSize;  // 0 unseen, 1 on the path, 2 resolved
    TrackedVector<int32_t>& path = s.rootCluster;
    state.assign(at(n), 0);
    path.clear();
    for (int32_t p = 0; p < n; ++p) {
        if (state[at(p)] == 2) {
            continue;
        }
        path.clear();
        int32_t c = p;
        int32_t root = -1;
        while (true) {
            if (state[at(c)] == 2) {
                root = s.destination[at(c)];
                break;
            }
            if (state[at(c)] == 1) {
                // A cycle from c: its lowest point becomes the root.
                const auto from = std::find(path.begin(), path.end(), c);
                // Destinations 1, 2, 1 walked from 0 give the path 0, 1, 2 and come back to 1. The
                // cycle is 1, 2, so all three points end at 1; point 0 is lower but only leads
                // into the cycle.
                root = *std::min_element(from, path.end());
                s.destination[at(root)] = root;
                break;
            }
            const int32_t next = s.destination[at(c)];
            if (next == c) {
                root = c;
                break;
            }
            state[at(c)] = 1;
            path.push_back(c);
            c = next;
        }
        for (const int32_t q : path) {
            s.destination[at(q)] = root;
            state[at(q)] = 2;
        }
        state[at(root)] = 2;
    }
}

}  // namespace

void specifiedTargets(FuseScratch& s, const Attribute& names, const FuseModes& modes, int32_t targetCount) {
    for (int32_t p = 0; p < modes.pointCount; ++p) {
        if (!s.searchSelection.contains(p)) {
            continue;
        }
        // Truncation makes 3.9 name point 3 and -0.5 name point 0. The range is tested as a
        // double, so NaN and values too large for int32_t never reach the cast.
        const double v = std::trunc(names.tupleSize > 0 ? names.getAsDouble(p, 0) : 0.0);
        if (v >= 0 && v < targetCount) {
            const auto t = static_cast<int32_t>(v);
            if (s.targetSelection.contains(t) && (t != p || !modes.sameGeometry)) {
                s.bestTarget[at(p)] = t;
            }
        }
    }
}

void relateTargets(FuseScratch& s, const FuseModes& modes, int32_t targetCount, const CookStop& stop) {
    const int32_t n = modes.pointCount;
    if (modes.clustered) {
        resetUnion(s, n);
        for (int32_t p = 0; p < n; ++p) {
            const int32_t b = s.bestTarget[at(p)];
            if (b >= 0 && b != p) {
                joinPoints(s, p, b);
            }
        }
        buildFuseClusters(s, n);
        for (const int32_t p : s.clusterMembers) {
            s.snapped[at(p)] = 1;
        }
        return;
    }
    s.finalTarget.assign(at(n), -1);
    if (!modes.sameGeometry) {
        s.representatives.assign(at(targetCount), -1);
    }
    // The steps along chains of targets are counted: a chain can run through
    // every point.
    StopCounter steps(stop, kStepsPerLook);
    for (int32_t p = 0; p < n; ++p) {
        const int32_t b = s.bestTarget[at(p)];
        if (b < 0) {
            continue;
        }
        int32_t f = b;
        if (modes.sameGeometry) {
            int32_t step = 0;
            // The bound ends a walk into a cycle that p is not part of: with best targets 1, 2, 1,
            // the walk from point 0 would alternate between 1 and 2 forever.
            for (; step < n; ++step) {
                const int32_t next = s.bestTarget[at(f)];
                if (next < 0 || next == f || next == p) {
                    break;
                }
                f = next;
            }
            steps.add(step + 1);
        }
        s.finalTarget[at(p)] = f;
        s.snapped[at(p)] = 1;
        if (modes.sameGeometry) {
            s.destination[at(p)] = f;
            continue;
        }
        // Here f counts points of the other geometry and can't be a destination. As p ascends, the
        // lowest point with this target stands for it: 3 and 7 both targeting 12 get destination
        // 3.
        int32_t& r = s.representatives[at(f)];
        if (r < 0) {
            r = p;
        }
        s.destination[at(p)] = r;
    }
    // Final targets can still name each other, as when 0 and 1 are each other's best target, so
    // the destinations need settling.
    if (modes.sameGeometry) {
        resolveDestinations(s, n);
    }
}

}  // namespace zv::geo::cleanup
