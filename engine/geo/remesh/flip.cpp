/*
 * Evens out the number of edges per point by replacing the shared edge of two triangles with the
 * other diagonal of their quad. flipEdges makes one pass over the corners, testing valence gain
 * first, then shape, then whether the new edge already exists, and rewires the two triangles in
 * place. Points do not move and no triangle is added or removed; later corners in the pass see the
 * connectivity left by earlier flips.
 */
#include <cmath>

#include "core/cook_stop_work.h"
#include "geo/remesh/remesher_impl.h"

namespace zv::geo::remesh {
namespace {

// Cosine of 12.5 degrees: only nearly flat pairs of triangles are flipped.
constexpr double kFlatCosine = 0.9762960071199334;

}  // namespace

void Remesher::Impl::flipEdges() {
    const int triangles = cornerTotal() / 3;
    // Squared distance from the ideal valence, 6 inside and 4 on a boundary, as it would be after
    // change.
    auto deviation = [&](int x, int change) {
        const int goal = (flags(x) & PointBoundary) ? 4 : 6;
        const int d = valence[static_cast<size_t>(x)] + change - goal;
        return d * d;
    };
    for (int t = 0; t < triangles; ++t) {
        checkStretch(options.stop, t);
        if (point(3 * t) < 0) {
            continue;
        }
        for (int e = 3 * t; e < 3 * t + 3; ++e) {
            const int f = twin(e);
            // Skips boundary edges, whose twin is negative, and handles an interior edge from its
            // lower corner. An edge with any flag set is kept.
            if (f < e || edge(e) != 0) {
                continue;
            }
            const int p = point(e);
            const int q = point(next(e));
            const int a = point(prev(e));
            const int b = point(prev(f));
            if (a == b || valence[static_cast<size_t>(p)] < 4 || valence[static_cast<size_t>(q)] < 4) {
                continue;
            }
            // Interior valences of 7 at p and q and 5 at a and b score 4 before and 0 after. Ties
            // are refused, so every flip lowers the sum.
            const int before = deviation(p, 0) + deviation(q, 0) + deviation(a, 0) + deviation(b, 0);
            const int after = deviation(p, -1) + deviation(q, -1) + deviation(a, 1) + deviation(b, 1);
            if (after >= before) {
                continue;
            }
            const math::Vec3d& pp = position(p);
            const math::Vec3d& qq = position(q);
            const math::Vec3d& aa = position(a);
            const math::Vec3d& bb = position(b);
            const math::Vec3d nA = math::cross(qq - pp, aa - pp);
            const math::Vec3d nB = math::cross(pp - qq, bb - qq);
            const math::Vec3d mA = math::cross(bb - aa, qq - aa);
            const math::Vec3d mB = math::cross(aa - bb, pp - bb);
            const double lnA = math::length(nA);
            const double lnB = math::length(nB);
            const double lmA = math::length(mA);
            const double lmB = math::length(mB);
            // Written as negated comparisons so that degenerate triangles and NaN lengths fail
            // too, ahead of the divisions below.
            if (!(lnA > 0) || !(lnB > 0) || !(lmA > 0) || !(lmB > 0) ||
                !(math::dot(nA, nB) >= kFlatCosine * lnA * lnB)) {
                continue;
            }
            // s is the mean direction of the old pair. A new triangle facing against it means the
            // quad is not convex and the flip would fold over; the new pair may also differ by at
            // most 60 degrees.
            const math::Vec3d s = nA / lnA + nB / lnB;
            if (!(math::dot(mA, s) > 0) || !(math::dot(mB, s) > 0) ||
                !(math::dot(mA, mB) >= 0.5 * lmA * lmB)) {
                continue;
            }
            // If a and b are already neighbours elsewhere, the flip would create a second edge
            // between them.
            bool joined = false;
            walkRing(a, kRingSteps + 1, [&](int u) {
                joined = point(next(u)) == b || point(prev(u)) == b;
                return !joined;
            });
            if (joined) {
                continue;
            }

            // All outer twins and flags are read before the first write, since set overwrites the
            // same slots.
            const int ne = next(e);
            const int pe = prev(e);
            const int nf = next(f);
            const int pf = prev(f);
            // Outer edges before the flip: Q->a at next(e), a->P at prev(e), P->b at next(f), b->Q at
            // prev(f).
            const int tQa = twin(ne);
            const int taP = twin(pe);
            const int tPb = twin(nf);
            const int tbQ = twin(pf);
            const uint8_t fQa = edge(ne);
            const uint8_t faP = edge(pe);
            const uint8_t fPb = edge(nf);
            const uint8_t fbQ = edge(pf);
            auto set = [&](int c, int pt, int tw, uint8_t fl) {
                cornerPoints[static_cast<size_t>(c)] = pt;
                twins[static_cast<size_t>(c)] = tw;
                edgeFlags[static_cast<size_t>(c)] = fl;
                if (tw >= 0) {
                    twins[static_cast<size_t>(tw)] = c;
                }
            };
            // The triangles become a, b, q and b, a, p. Corners e and f remain twins and now carry
            // the new diagonal, whose flags are still 0.
            cornerPoints[static_cast<size_t>(e)] = a;
            cornerPoints[static_cast<size_t>(f)] = b;
            set(ne, b, tbQ, fbQ);
            set(pe, q, tQa, fQa);
            set(nf, a, taP, faP);
            set(pf, p, tPb, fPb);
            // The old outgoing corners may have started at another point since the rewiring; each
            // of these four starts at its own point.
            outCorner[static_cast<size_t>(p)] = pf;
            outCorner[static_cast<size_t>(q)] = pe;
            outCorner[static_cast<size_t>(a)] = nf;
            outCorner[static_cast<size_t>(b)] = ne;
            --valence[static_cast<size_t>(p)];
            --valence[static_cast<size_t>(q)];
            ++valence[static_cast<size_t>(a)];
            ++valence[static_cast<size_t>(b)];
        }
    }
}

}  // namespace zv::geo::remesh
