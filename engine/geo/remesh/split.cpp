/*
 * Shortens edges that are too long by inserting midpoints. Hard edges are cut one after another
 * until every piece fits, and their new points are tied to the input edge; the other edges are cut
 * in repeated passes, longest first. Both routes go through one split routine, which appends a
 * point and one triangle per side and repairs twins, flags, outgoing corners and valences.
 * Existing corner ids stay in use, so loops over corners can go on while the mesh grows.
 */
#include <algorithm>
#include <cstdint>

#include "core/cook_stop_work.h"
#include "geo/remesh/remesher_impl.h"

namespace zv::geo::remesh {
namespace {

// Bounds the work when cutting keeps producing edges above the limit.
constexpr int kSplitPasses = 64;

// The end points are stored with the corner so that a candidate changed by an earlier split can be
// recognised.
struct SplitCandidate {
    double length2;
    int32_t corner;
    int32_t start;
    int32_t end;
};

// Edges longer than 4/3 of their target are split.
double splitLimit2(double target) {
    // Squared to match lengthSquared: a target of 0.3 gives 0.4 and returns 0.16. An edge just
    // over the limit leaves halves of about 2/3 of the target.
    const double l = 4.0 / 3.0 * target;
    return l * l;
}

}  // namespace

void Remesher::Impl::placeOnInputEdge(int m, int p0, int p1) {
    const size_t s0 = static_cast<size_t>(p0);
    const size_t s1 = static_cast<size_t>(p1);
    int32_t a = 0;
    int32_t b = 0;
    double t0 = 0;
    double t1 = 0;
    // Both ends are input points. The lower id becomes the start, so both directions of the edge
    // give the same parameters: sources 9 and 4 give a = 4, b = 9, t0 = 1, t1 = 0 and a midpoint
    // at 0.5.
    if (segmentStart[s0] < 0 && segmentStart[s1] < 0) {
        a = std::min(sourcePoint[s0], sourcePoint[s1]);
        b = std::max(sourcePoint[s0], sourcePoint[s1]);
        t0 = sourcePoint[s1] < sourcePoint[s0] ? 1 : 0;
        t1 = 1 - t0;
    } else if (segmentStart[s0] < 0) {
        // One end is an input point and takes parameter 0 or 1 on the other end's segment.
        // Continuing from source 9 towards the midpoint at 0.5 gives 0.75.
        a = segmentStart[s1];
        b = segmentEnd[s1];
        t0 = sourcePoint[s0] == a ? 0 : 1;
        t1 = segmentT[s1];
    } else {
        // When both ends were made by splits, they are taken to lie on the same input edge, and
        // the segment of the first is used.
        a = segmentStart[s0];
        b = segmentEnd[s0];
        t0 = segmentT[s0];
        t1 = segmentStart[s1] >= 0 ? segmentT[s1] : (sourcePoint[s1] == a ? 0 : 1);
    }
    const size_t ms = static_cast<size_t>(m);
    const double t = (t0 + t1) / 2;
    segmentStart[ms] = a;
    segmentEnd[ms] = b;
    segmentT[ms] = static_cast<float>(t);
    if (hasSizes) {
        const TrackedVector<float>& sizes = input->sizes;
        // Sizes come from the ends of the input edge: 1 and 2 at t = 0.75 give 1.75. An end
        // without a source point falls back to the average.
        if (a >= 0 && b >= 0) {
            pointSizes[ms] = static_cast<float>(t * sizes[static_cast<size_t>(b)] +
                                                (1 - t) * sizes[static_cast<size_t>(a)]);
        } else {
            pointSizes[ms] = (pointSizes[s0] + pointSizes[s1]) / 2;
        }
    }
}

bool Remesher::Impl::splitEdge(int c, bool onHardEdge) {
    // Everything about the old triangle is read first, because the rewiring below overwrites the
    // twin and flags of nc.
    const int nc = next(c);
    const int p0 = point(c);
    const int p1 = point(nc);
    const int r = point(prev(c));
    const int d = twin(c);
    const int t1 = twin(nc);
    const uint8_t f0 = edge(c);
    const uint8_t f1 = edge(nc);

    const int m = addPoint();
    const size_t ms = static_cast<size_t>(m);
    positions[ms] = (position(p0) + position(p1)) * 0.5;
    if (hasReference) {
        refPositions[ms] =
            (refPositions[static_cast<size_t>(p0)] + refPositions[static_cast<size_t>(p1)]) * 0.5;
    }
    projTriangle[ms] = projTriangle[static_cast<size_t>(p0)];
    if (!onHardEdge) {
        if (hasSizes) {
            pointSizes[ms] = (pointSizes[static_cast<size_t>(p0)] + pointSizes[static_cast<size_t>(p1)]) / 2;
        }
    } else {
        // Locked, so smoothing leaves the point on its hard edge.
        pointFlags[ms] |= PointLocked;
        placeOnInputEdge(m, p0, p1);
        if (d < 0) {
            pointFlags[ms] |= PointBoundary;
        }
    }

    auto pair = [&](int x, int y) {
        twins[static_cast<size_t>(x)] = y;
        if (y >= 0) {
            twins[static_cast<size_t>(y)] = x;
        }
    };
    // Triangle (p0, p1, r) shrinks to (p0, m, r), and (m, p1, r) is appended. The outer edge p1-r
    // moves from nc to a + 1 along with its twin and flags, and nc becomes the new inner edge m-r.
    cornerPoints[static_cast<size_t>(nc)] = m;
    const int a = 3 * addTriangle(m, p1, r);
    pair(a + 1, t1);
    edgeFlags[static_cast<size_t>(a + 1)] = f1;
    pair(nc, a + 2);
    edgeFlags[static_cast<size_t>(a)] = f0;
    edgeFlags[static_cast<size_t>(nc)] = 0;
    // Corner nc no longer starts at p1, so the outgoing corners are set again; ring walks need one
    // that starts at their point.
    outCorner[ms] = nc;
    outCorner[static_cast<size_t>(p1)] = a + 1;
    outCorner[static_cast<size_t>(p0)] = c;
    // Only r gains a neighbour; p0 and p1 merely exchange each other for m.
    ++valence[static_cast<size_t>(r)];
    if (d < 0) {
        valence[ms] = 3;
        return true;
    }

    const int nd = next(d);
    const int s = point(prev(d));
    const int t2 = twin(nd);
    const uint8_t g0 = edge(d);
    const uint8_t g1 = edge(nd);
    cornerPoints[static_cast<size_t>(nd)] = m;
    const int b = 3 * addTriangle(m, p0, s);
    pair(b + 1, t2);
    edgeFlags[static_cast<size_t>(b + 1)] = g1;
    pair(nd, b + 2);
    edgeFlags[static_cast<size_t>(nd)] = 0;
    edgeFlags[static_cast<size_t>(b)] = g0;
    // Each half now faces its counterpart: c runs p0 to m against b, and d runs p1 to m against a.
    pair(c, b);
    pair(d, a);
    outCorner[static_cast<size_t>(p0)] = b + 1;
    ++valence[static_cast<size_t>(s)];
    valence[ms] = 4;
    return true;
}

void Remesher::Impl::preSplitHard() {
    for (int c = 0; c < cornerTotal(); ++c) {
        checkStretch(options.stop, c);
        // As unsigned, a twin of -1 becomes the largest value, so open edges pass and a shared
        // edge is handled only from its lower corner.
        if (point(c) < 0 || !(edge(c) & EdgeHard) ||
            static_cast<uint32_t>(c) > static_cast<uint32_t>(twin(c))) {
            continue;
        }
        // Corner c keeps the half at its start, while the other half is met later in the loop.
        // Length 1 with target 0.2 has the limit 0.267 and ends as four pieces of 0.25.
        while (lengthSquared(point(c), point(next(c))) > splitLimit2(target(point(c), point(next(c))))) {
            splitEdge(c, true);
        }
    }
}

void Remesher::Impl::splitLong() {
    TrackedVector<SplitCandidate> candidates;
    for (int pass = 0; pass < kSplitPasses; ++pass) {
        candidates.clear();
        for (int c = 0; c < cornerTotal(); ++c) {
            checkStretch(options.stop, c);
            if (point(c) < 0 || (edge(c) & EdgeHard) ||
                static_cast<uint32_t>(c) > static_cast<uint32_t>(twin(c))) {
                continue;
            }
            const int p = point(c);
            const int q = point(next(c));
            const double l2 = lengthSquared(p, q);
            if (l2 > splitLimit2(target(p, q))) {
                candidates.push_back({l2, c, p, q});
            }
        }
        if (candidates.empty()) {
            return;
        }
        // The corner breaks ties, which makes the order of splits repeatable.
        std::sort(candidates.begin(), candidates.end(), [](const SplitCandidate& x, const SplitCandidate& y) {
            return x.length2 > y.length2 || (x.length2 == y.length2 && x.corner < y.corner);
        });
        for (size_t i = 0; i < candidates.size(); ++i) {
            checkStretch(options.stop, static_cast<int64_t>(i));
            const SplitCandidate& s = candidates[i];
            // An earlier split in this pass may have put a midpoint on this corner or its end. The
            // edge is then left for the next pass, which measures again.
            if (point(s.corner) == s.start && point(next(s.corner)) == s.end) {
                splitEdge(s.corner, false);
            }
        }
    }
}

}  // namespace zv::geo::remesh
