/*
 * Builds a tangent, an up vector and optionally a stretch around turns for the frames of one
 * curve. curveTopology settles how many edges and frames the curve has, and curveAxes uses these
 * counts to fill the buffers in Work. The edges come first, then the tangents, then the up
 * vectors, which need finished tangents because each is carried over from the frame before. The up
 * vectors are afterwards twisted to meet a target, turned together, or leaned by the curvature.
 * Neighbouring edges of no length are bridged as a single corner.
 */
#include "geo/frame/axes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geo/frame/read_vec3.h"
#include "geo/frame/vectors.h"

namespace zv::frame {

using math::Vec3d;

namespace {

// Single-precision thresholds compared in double precision.
constexpr double kTiny = static_cast<double>(1e-37f);
constexpr double kSmall = static_cast<double>(1e-10f);
constexpr double kNear = static_cast<double>(1e-5f);
constexpr double kMinNormal = std::numeric_limits<double>::min();

// Divides by the length without a test, so v must not be zero. A vector of exact unit length comes
// back unchanged.
Vec3d hat(const Vec3d& v) {
    const double sq = math::dot(v, v);
    return sq == 1.0 ? v : v / std::sqrt(sq);
}

// Tangent and stretch of one vertex from its incoming edge p and outgoing
// edge q.
struct Rule {
    int32_t type;
    bool wantStretch;
    double maxStretch;

    // tangent and dir may be null where that result is not wanted; amount must be valid whenever
    // dir is. fallbackQ chooses the edge to follow where the two cancel out.
    void apply(const Vec3d& p, const Vec3d& q, bool fallbackQ, Vec3d* tangent, Vec3d* dir,
               double* amount) const {
        const Vec3d ph = hat(p);
        const Vec3d qh = hat(q);
        const Vec3d fb = fallbackQ ? qh : ph;
        double D = 0.0;
        if (type == kTangentAvgDir || wantStretch) {
            // Twice the cosine of half the turn: 2 for edges in line, about 1.414 at a right
            // angle, and 0 where the curve doubles back.
            D = math::length(ph + qh);
        }
        if (tangent != nullptr) {
            switch (type) {
                case kTangentAvgDir:
                    *tangent = D < kNear ? fb : unit(ph + qh);
                    break;
                case kTangentDiff: {
                    // Long edges weigh more here than in the average of directions. A sum shorter
                    // than 1e-5 of q counts as doubling back.
                    const Vec3d s = p + q;
                    *tangent = math::dot(s, s) < 1e-10 * math::dot(q, q) ? fb : unit(s);
                    break;
                }
                case kTangentPrev:
                    *tangent = ph;
                    break;
                case kTangentNext:
                    *tangent = qh;
                    break;
                default:
                    break;
            }
        }
        if (wantStretch && dir != nullptr) {
            // The stretch of a mitred corner is 2 / D, about 1.414 at a right angle. Comparing D
            // with the limit first caps it at maxStretch and avoids dividing by a D of zero; a
            // maxStretch of 4 takes over below D = 0.5. The direction qh - ph points to the inner
            // side of the turn.
            const double limit = 2.0 / maxStretch;
            *amount = D >= limit ? std::min(maxStretch, 2.0 / D) : maxStretch;
            *dir = D < kNear && D < limit ? fb : unit(qh - ph);
        }
    }

    // An open end: a virtual edge mirrored from the neighbouring one.
    void extrapolate(const Vec3d& X, const Vec3d& Y, const Vec3d& R, bool atEnd, bool fromN, Vec3d* tangent,
                     Vec3d* dir, double* amount) const {
        // Without a usable neighbouring edge there is nothing to mirror. The tangent becomes R,
        // and dir and amount keep the values they had.
        if (math::dot(Y, Y) == 0.0) {
            if (tangent != nullptr) {
                *tangent = R;
            }
            return;
        }
        Vec3d V;
        Vec3d real;
        if (type == kTangentDiff) {
            // Continues the change from Y to X by one more step: X = (1, 0, 0) and Y = (1, 1, 0)
            // give V = (1, -1, 0).
            V = 2.0 * X - Y;
            real = fromN ? Y : X;
        } else {
            const Vec3d yh = hat(Y);
            // Mirrors yh about R, which must have unit length: with R = (1, 0, 0), yh = (0.6, 0.8,
            // 0) becomes (0.6, -0.8, 0).
            V = 2.0 * math::dot(yh, R) * R - yh;
            real = fromN ? yh : R;
        }
        // The virtual edge leaves the curve at its end and enters it at its start. The fallback
        // flag names the real edge in both cases.
        if (atEnd) {
            apply(real, V, false, tangent, dir, amount);
        } else {
            apply(V, real, true, tangent, dir, amount);
        }
    }
};

class AxesBuilder {
public:
    AxesBuilder(const geo::Detail& d, const CurveTopology& topo, const FrameParms& p, Work& w)
        : d_(d), topo_(topo), p_(p), w_(w), pos_(d.P()) {}

    Vec3d position(int64_t k) const {
        const int64_t point = d_.vertexPoint.get(topo_.start + k, 0);
        // Without positions every vertex is at the origin, so all edges vanish and curveAxes stops
        // early.
        if (pos_ == nullptr) {
            return {};
        }
        return {pos_->getAsDouble(point, 0), pos_->getAsDouble(point, 1), pos_->getAsDouble(point, 2)};
    }
    int64_t pointOf(int64_t k) const { return d_.vertexPoint.get(topo_.start + k, 0); }

    // Edges; returns the largest squared length of a non-degenerate one.
    double edges() {
        const int64_t N = topo_.vertices;
        auto& e = w_.edges;
        e.clear();
        e.reserve(static_cast<std::size_t>(N));
        double maxLen2 = 0.0;
        for (int64_t k = 0; k + 1 < N; ++k) {
            checkStretch(w_.stop, k);
            e.push_back(position(k + 1) - position(k));
        }
        // Adds the edge from the last vertex back to the first. A curve that repeats its first
        // point already got that edge from the loop above.
        if (topo_.closed && !topo_.repeatsFirst && N >= 2) {
            e.push_back(position(0) - position(N - 1));
        }
        e.resize(static_cast<std::size_t>(topo_.edges));
        // Very short edges are set to exactly zero, so that the later comparisons with 0.0 all
        // agree on which edges are degenerate.
        for (Vec3d& v : e) {
            const double sq = math::dot(v, v);
            if (sq < kTiny) {
                v = {};
            } else {
                maxLen2 = std::max(maxLen2, sq);
            }
        }
        return maxLen2;
    }

    // Fills the tangents of the vertices of a degenerate run.
    template <class Vertex>
    void fillRun(const Vertex& vertexAt, int64_t count, const Vec3d& eIn, const Vec3d& eOut) {
        // count must be at least 2, as f divides by K. f runs from 0 at the first vertex of the
        // run to 1 at the last.
        const int64_t K = count - 1;
        const Vec3d tin = unit(eIn);
        const Vec3d tout = unit(eOut);
        // Rounding can push the product of two unit vectors just past 1, where acos would give
        // not-a-number; hence the clamp.
        const double phi = std::acos(std::clamp(math::dot(tin, tout), -1.0, 1.0));
        // The unit vector across tin on the side of tout. The average-direction case turns tin
        // towards it in equal steps: three vertices on a right-angled corner get 0, 45 and 90
        // degrees.
        const Vec3d w = unit(tout - math::dot(tout, tin) * tin);
        Vec3d accepted{0, 0, 1};
        for (int64_t j = 0; j < count; ++j) {
            checkStretch(w_.stop, j);
            Vec3d& t = w_.tangents[static_cast<std::size_t>(vertexAt(j))];
            const double f = static_cast<double>(j) / static_cast<double>(K);
            switch (p_.tangentType) {
                case kTangentPrev:
                    t = tin;
                    break;
                case kTangentNext:
                    t = tout;
                    break;
                case kTangentDiff: {
                    const Vec3d v = unit(eIn + f * (eOut - eIn));
                    // The blend of two opposed edges can vanish on the way. A squared length under
                    // 0.5 means there was no direction, and the last good tangent is used again.
                    if (math::dot(v, v) < 0.5) {
                        t = accepted;
                    } else {
                        t = v;
                        accepted = v;
                    }
                    break;
                }
                case kTangentAvgDir:
                    t = std::sin(f * phi) * w + std::cos(f * phi) * tin;
                    break;
                default:
                    break;
            }
        }
    }

    const geo::Detail& d_;
    const CurveTopology& topo_;
    const FrameParms& p_;
    Work& w_;
    const geo::Attribute* pos_;
};

// Leaves out the part of u along t, so it is a true rotation only for a unit t with u
// perpendicular to it.
Vec3d rotateAbout(const Vec3d& u, const Vec3d& t, double angle) {
    return std::cos(angle) * u + std::sin(angle) * math::cross(t, u);
}

Vec3d unitOrUp(const Vec3d& v) {
    const double sq = math::dot(v, v);
    return sq < kTiny ? Vec3d{0, 1, 0} : v / std::sqrt(sq);
}

}  // namespace

CurveTopology curveTopology(const geo::Detail& d, int64_t primitive) {
    const geo::PrimitiveInfo info = d.primitiveInfo(primitive);
    CurveTopology t;
    t.start = info.start;
    t.vertices = info.vertexCount;
    const int64_t N = t.vertices;
    if (N <= 0) {
        t.vertices = 0;
        return t;
    }
    if (N == 1) {
        t.frames = 1;
        return t;
    }
    // A closed primitive of 4 vertices has 4 edges and 4 frames. An open one has 3 edges and 4
    // frames, unless its last vertex uses the point of its first: then it is a closed curve of 3
    // edges and 3 frames, and the repeated vertex gets no frame.
    if (info.closed) {
        t.edges = N;
        t.frames = N;
        t.closed = true;
    } else if (d.vertexPoint.get(t.start + N - 1, 0) == d.vertexPoint.get(t.start, 0)) {
        t.edges = N - 1;
        t.frames = N - 1;
        t.closed = true;
        t.repeatsFirst = true;
    } else {
        t.edges = N - 1;
        t.frames = N;
    }
    return t;
}

// The flags in the result start from what the parameters ask for and are cleared where the curve
// cannot give it. The early returns leave w.tangents and w.ups untouched, so these may still hold
// an earlier curve.
AxesResult curveAxes(const geo::Detail& d, int64_t primitive, const CurveTopology& topo, const FrameParms& p,
                     bool needEdges, Work& w) {
    AxesResult out;
    w.straight = false;
    const int64_t n = topo.edges;
    const int64_t M = topo.frames;
    const int64_t N = topo.vertices;
    out.transportFrames = p.curveFrames && n > 0;
    // With two frames or fewer there is no corner between two different edges to stretch.
    out.stretch = p.stretchAroundTurns && M > 2;
    if (N == 0) {
        out.transportFrames = false;
        out.stretch = false;
        return out;
    }
    Vec3d U = p.upVector;
    Vec3d E = p.endUpVector;
    if (p.curveFrames && p.upVectorAttrib != nullptr) {
        U = unitOrUp(readVec3(*p.upVectorAttrib, primitive));
    }
    if (p.curveFrames && p.useEndUpVector && p.endUpVectorAttrib != nullptr) {
        E = unitOrUp(readVec3(*p.endUpVectorAttrib, primitive));
    }
    if (!out.transportFrames && !out.stretch && !needEdges) {
        return out;
    }
    AxesBuilder b(d, topo, p, w);
    const double maxLen2 = b.edges();
    // Leaving here also protects the two searches below, which have no bounds test and rely on at
    // least one usable edge.
    if (maxLen2 == 0.0) {
        out.transportFrames = false;
        out.stretch = false;
        return out;
    }
    if (!out.transportFrames && !out.stretch) {
        return out;
    }
    const auto& e = w.edges;
    auto edge = [&e](int64_t k) -> const Vec3d& {
        return e[static_cast<std::size_t>(k)];
    };
    auto nonZero = [&](int64_t k) {
        return !(edge(k).x == 0.0 && edge(k).y == 0.0 && edge(k).z == 0.0);
    };
    int64_t first = 0;
    while (!nonZero(first)) {
        ++first;
    }
    int64_t last = n - 1;
    while (!nonZero(last)) {
        --last;
    }
    auto& T = w.tangents;
    auto& Up = w.ups;
    T.clear();
    resizeLooking(T, static_cast<std::size_t>(M), w.stop);
    Up.clear();
    resizeLooking(Up, static_cast<std::size_t>(M), w.stop);
    if (out.stretch) {
        w.stretchDirs.clear();
        resizeLooking(w.stretchDirs, static_cast<std::size_t>(M), w.stop);
        // Vertices that no rule reaches, such as those in a degenerate run, keep an amount of 1.
        w.stretchAmounts.assign(static_cast<std::size_t>(M), 1.0);
    }
    const bool fromN = p.normalOnlyAttrib != nullptr;
    if (fromN) {
        for (int64_t k = 0; k < M; ++k) {
            checkStretch(w.stop, k);
            T[k] = unit(readVec3(*p.normalOnlyAttrib, b.pointOf(k)));
        }
    }
    if (p.upOnlyAttrib != nullptr) {
        for (int64_t k = 0; k < M; ++k) {
            checkStretch(w.stop, k);
            Up[k] = unit(readVec3(*p.upOnlyAttrib, b.pointOf(k)));
        }
    }
    // A single usable edge gives no turn: the tangent is the same in every frame unless it is
    // supplied, and nothing has to be carried along.
    if (first == last) {
        w.straight = true;
        out.stretch = false;
        const Vec3d t0 = unit(edge(first));
        for (int64_t k = 0; k < M; ++k) {
            checkStretch(w.stop, k);
            if (!fromN) {
                T[k] = t0;
            }
            Up[k] = perpendicularTo(p.upOnlyAttrib != nullptr && !fromN ? Up[k] : U, T[k]);
        }
        return out;
    }

    const Rule rule{p.tangentType, out.stretch, p.maxStretchAroundTurns};
    // These three hand out null for a result that is not wanted. dirAt and amountAt are null
    // together, as Rule tests only the direction.
    auto dirAt = [&](int64_t k) {
        return out.stretch ? &w.stretchDirs[k] : nullptr;
    };
    auto amountAt = [&](int64_t k) {
        return out.stretch ? &w.stretchAmounts[k] : nullptr;
    };
    auto tanAt = [&](int64_t k) {
        return fromN ? nullptr : &T[k];
    };
    if (!fromN) {
        if (!topo.closed) {
            // first is less than last here, so there are at least two edges and edge(1) exists. If
            // that edge is zero, extrapolate falls back to the direction of edge(0).
            if (first == 0) {
                if (p.extrapolateEndTangents) {
                    rule.extrapolate(edge(0), edge(1), unit(edge(0)), false, false, &T[0], dirAt(0),
                                     amountAt(0));
                } else {
                    T[0] = unit(edge(0));
                }
            } else {
                // Vertices 0 to first all sit at one place and share the tangent of the first
                // usable edge.
                for (int64_t k = 0; k <= first; ++k) {
                    T[k] = unit(edge(first));
                }
            }
            if (last < n - 1) {
                for (int64_t k = last + 1; k < M; ++k) {
                    T[k] = unit(edge(last));
                }
            } else if (p.extrapolateEndTangents) {
                rule.extrapolate(edge(n - 1), edge(n - 2), unit(edge(n - 1)), true, false, &T[M - 1],
                                 dirAt(M - 1), amountAt(M - 1));
            } else {
                T[M - 1] = unit(edge(n - 1));
            }
        } else if (first == 0 && last == n - 1) {
            // On a closed curve vertex 0 lies between the last edge and the first.
            rule.apply(edge(n - 1), edge(0), true, &T[0], dirAt(0), amountAt(0));
        } else {
            // The degenerate run crosses the seam, so its vertices wrap around. With n = 6, first
            // = 1 and last = 4 the count is 3, for vertices 5, 0 and 1.
            const int64_t count = n + first - last;
            b.fillRun([&](int64_t j) { return (last + 1 + j) % M; }, count, edge(last), edge(first));
        }
    } else if (out.stretch) {
        // The supplied tangents stay as they are, and only the stretch is worked out. At an open
        // end the supplied tangent stands in for the mirror direction.
        if (!topo.closed) {
            if (first == 0) {
                rule.extrapolate(T[0], edge(0), T[0], false, true, nullptr, dirAt(0), amountAt(0));
            }
            if (last == n - 1) {
                rule.extrapolate(T[M - 1], edge(n - 1), T[M - 1], true, true, nullptr, dirAt(M - 1),
                                 amountAt(M - 1));
            }
        } else if (first == 0 && last == n - 1) {
            rule.apply(edge(n - 1), edge(0), true, nullptr, dirAt(0), amountAt(0));
        }
    }
    // Vertex k + 1 joins edge k to edge k + 1, so the loop covers vertices first + 1 to last. The
    // ends and the seam were set above.
    for (int64_t k = first; k < last; ++k) {
        checkStretch(w.stop, k);
        if (nonZero(k + 1)) {
            rule.apply(edge(k), edge(k + 1), true, tanAt(k + 1), dirAt(k + 1), amountAt(k + 1));
            continue;
        }
        int64_t j = k + 1;
        // Stops at last at the latest. If edges 3 and 4 are zero between edges 2 and 5, k is 2 and
        // j is 5, vertices 3 to 5 are filled, and k is set to 4 so that the loop goes on with edge
        // 5.
        while (!nonZero(j)) {
            ++j;
        }
        if (!fromN) {
            b.fillRun([k](int64_t i) { return k + 1 + i; }, j - k, edge(k), edge(j));
        }
        k = j - 1;
    }

    // Up vectors.
    if (p.upOnlyAttrib != nullptr) {
        for (int64_t k = 0; k < M; ++k) {
            checkStretch(w.stop, k);
            Up[k] = perpendicularTo(Up[k], T[k]);
        }
        // Supplied up vectors are only made perpendicular; the twist, the common turn and the
        // curvature below do not apply to them.
        return out;
    }
    if (p.upIsCurveNormal && N >= 3) {
        const Vec3d p0 = b.position(0);
        Vec3d S{};
        Vec3d Smax{};
        double R2 = 0.0;
        for (int64_t k = 1; k <= N - 1; ++k) {
            checkStretch(w.stop, k);
            const Vec3d r = b.position(k) - p0;
            R2 = std::max(R2, math::dot(r, r));
            if (k <= N - 2) {
                // Adds up the triangles seen from the first vertex. A unit square gives a vector
                // of length 2, twice its area, along its normal.
                S = S + math::cross(edge(k), r);
                // The largest partial sum is kept for curves such as a figure of eight, whose
                // areas cancel in the full sum.
                if (math::dot(S, S) > math::dot(Smax, Smax)) {
                    Smax = S;
                }
            }
        }
        // S grows with the square of the curve's size, as R2 does, so the test does not depend on
        // scale. A nearly straight curve stays below tau and keeps the U it had.
        const double tau = (kSmall * R2) * (kSmall * R2);
        if (math::dot(Smax, Smax) >= tau) {
            U = math::dot(S, S) >= tau ? unit(S) : unit(Smax);
        }
    }
    Up[0] = perpendicularTo(U, T[0]);
    for (int64_t k = 1; k < M; ++k) {
        checkStretch(w.stop, k);
        Vec3d u = Up[k - 1];
        const Vec3d s = T[k - 1] + T[k];
        // Opposite tangents leave no single axis to turn about, so the up vector is flipped
        // instead of transported.
        u = math::dot(s, s) <= kMinNormal ? -u : transportUp(T[k - 1], T[k], u);
        // Removes what rounding leaves along the tangent, which would otherwise build up from
        // frame to frame.
        Up[k] = unit(u - math::dot(u, T[k]) * T[k]);
    }
    const bool continuous = p.continuousClosed && topo.closed;
    if (continuous || p.useEndUpVector) {
        Vec3d u = Up[M - 1];
        Vec3d t = T[M - 1];
        // On a closed curve the last up vector is carried over the seam to frame 0, where it can
        // be compared with Up[0].
        if (topo.closed) {
            u = transportUp(T[M - 1], T[0], u);
            u = unit(u - math::dot(u, T[0]) * T[0]);
            t = T[0];
        }
        bool apply = true;
        Vec3d target = Up[0];
        if (!continuous) {
            const Vec3d G = p.upIsCurveNormal ? U : E;
            const Vec3d g = G - math::dot(G, t) * t;
            // A target almost parallel to the tangent has no usable direction across it, and the
            // twist is skipped.
            apply = math::dot(g, g) >= kSmall;
            target = unit(g);
        }
        if (apply) {
            // The signed angle about t from u to the target, between -pi and pi, so the twist
            // takes the shorter way round.
            const double phi = std::atan2(math::dot(math::cross(u, target), t), math::dot(u, target));
            if (std::fabs(phi) > kNear) {
                double L = 0.0;
                // The twist is spread by arc length. With 90 degrees over edges of length 1 and 3,
                // frame 1 turns by 22.5 degrees and frame 2 by the full 90, while frame 0 stays.
                // On a closed curve the rest falls on the closing edge.
                for (int64_t k = 0; k < n; ++k) {
                    L += math::length(edge(k));
                }
                double s = 0.0;
                for (int64_t k = 1; k < M; ++k) {
                    checkStretch(w.stop, k);
                    s += math::length(edge(k - 1));
                    Up[k] = rotateAbout(Up[k], T[k], phi * s / L);
                }
            }
            if (continuous) {
                out.closingAngle = phi;
            }
        }
    }
    if (!p.upVectorAtStart) {
        // All frames are turned by one common angle, each about its own tangent. The turned up
        // vectors then add up to c * A + s * B, and c and s are chosen to bring that sum closest
        // to the direction of U.
        Vec3d A{};
        Vec3d B{};
        for (int64_t k = 0; k < M; ++k) {
            A = A + Up[k];
            B = B + math::cross(Up[k], T[k]);
        }
        const double AA = math::dot(A, A);
        const double BB = math::dot(B, B);
        const double AB = math::dot(A, B);
        const double AT = math::dot(A, U);
        const double BT = math::dot(B, U);
        double c = 1.0;
        double s = 0.0;
        // A and B are nearly parallel, or one of them is close to zero, so the equations below
        // have no stable solution. Only the longer of the two is used, with the sign that faces U.
        if (std::fabs(BB * AA - AB * AB) <= 1e-6 * std::max(AA * AA, BB * BB)) {
            if (BB <= AA) {
                c = AT >= 0.0 ? 1.0 : -1.0;
            } else {
                c = 0.0;
                s = BT >= 0.0 && std::fabs(BT) > 1e-9 * std::sqrt(BB) ? 1.0 : -1.0;
            }
        } else {
            // Least squares by Cramer's rule; the determinant is left out because c and s are
            // scaled to unit length afterwards. A = (0, 2, 0), B = (0, 0, -2) and U = (0, 0, -1)
            // give c = 0 and s = 8, which becomes 1.
            c = BB * AT - BT * AB;
            s = BT * AA - AB * AT;
            const double len2 = c * c + s * s;
            // U has no part along A or B, so no angle is better than another and the frames stay.
            if (len2 <= kTiny) {
                c = 1.0;
                s = 0.0;
            } else {
                const double len = std::sqrt(len2);
                c /= len;
                s /= len;
            }
        }
        for (int64_t k = 0; k < M; ++k) {
            Up[k] = c * Up[k] + s * math::cross(Up[k], T[k]);
        }
    }
    if (p.adjustUpCurvature && out.transportFrames) {
        for (int64_t k = 0; k < M; ++k) {
            checkStretch(w.stop, k);
            Vec3d C{};
            if (p.curvatureAttrib != nullptr) {
                C = readVec3(*p.curvatureAttrib, b.pointOf(k));
            } else if (M > 1) {
                // Neighbours wrap around on a closed curve. At an open end the frame itself
                // replaces the missing one, which makes the difference one-sided.
                const int64_t a = topo.closed ? (k - 1 + M) % M : std::max<int64_t>(k - 1, 0);
                const int64_t c = topo.closed ? (k + 1) % M : std::min<int64_t>(k + 1, M - 1);
                const Vec3d dd = b.position(c) - b.position(a);
                const double dd2 = math::dot(dd, dd);
                // Neighbours at the same position give no rate of change, and C stays zero.
                if (dd2 > 0.0) {
                    C = (T[c] - T[a]) / std::sqrt(dd2);
                }
            }
            double weight = p.curvatureScale;
            if (p.curvatureScaleAttrib != nullptr) {
                weight *= p.curvatureScaleAttrib->getAsDouble(b.pointOf(k), 0);
            }
            const Vec3d& t = T[k];
            // Only the part of C across the tangent is added, which keeps the up vector
            // perpendicular. The loop reads tangents and positions but no other up vector, so the
            // frames do not affect one another.
            Up[k] = unit(Up[k] + weight * (C - math::dot(C, t) * t));
        }
    }
    return out;
}

}  // namespace zv::frame
