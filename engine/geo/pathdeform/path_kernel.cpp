/*
 * Moves points from straight capture space onto curves and, on request, gives the Jacobian of that
 * move. For each point deformPoints turns its depth into a fraction of the curve's length, applies
 * the region and end rules, and gets a frame from curveFrame. That converts the length fraction
 * into a parametric one and blends the curve points' data through curveWeights, the same weights
 * that curveAttribValue uses for taper and twist. Fractions of arc length and parametric fractions
 * are kept apart throughout: ramps take the first, curve attributes the second.
 */
#include "geo/pathdeform/path_kernel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "geo/curve/evaluate.h"
#include "geo/pathdeform/path_curves.h"

namespace zv::geo::pathdeform {

namespace {

constexpr float kDegrees = 0.017453292f;

// f limited to [0, 1]; NaN gives 0, so that no index is taken from it.
float unitClamp(float f) {
    return f > 0.0f ? std::min(f, 1.0f) : 0.0f;
}

math::Vec3f normalisedOrZero(const math::Vec3f& v) {
    const float l2 = math::lengthSquared(v);
    return l2 > 0.0f ? v / std::sqrt(l2) : math::Vec3f{0, 0, 0};
}

// A missing, string or empty attribute reads as 0, so callers need no check of their own.
float attribFloat(const Attribute* a, int64_t element) {
    if (!a || a->storage == Storage::String || a->tupleSize < 1) {
        return 0.0f;
    }
    return static_cast<float>(a->getAsDouble(element, 0));
}

// The parametric fraction of arc-length fraction uc.
float parametricFraction(const PathDeformScratch& s, const PathCurve& c, float uc) {
    if (c.isPolyline) {
        const int32_t n = c.sampleCount;
        if (n <= 1) {
            return 0.0f;
        }
        // The two ends are the same in both measures, and values outside them pass through
        // unchanged.
        if (!(uc > 0.0f && uc < 1.0f)) {
            return uc;
        }
        const float* T = s.polylineLengths.data() + c.lengthStart;
        const float target = c.length * uc;
        int32_t i = 0;
        int32_t j = n - 1;
        int32_t k = 0;
        float inner = 0.0f;
        // Searches the cumulative lengths by guessing the position in proportion to the length.
        // For lengths {0, 1, 4} and uc = 0.5 the target is 2, the first guess is k = 1, and inner
        // is (2 - 1) / 3, so the result is 1.333 / 2 = 0.667.
        while (true) {
            const float range = T[j] - T[i];
            const float t = unitClamp(range == 0.0f ? 0.0f : (target - T[i]) / range);
            k = static_cast<int32_t>(static_cast<float>(i) + static_cast<float>(j - i) * t);
            // Keeping k in [i, j - 1] makes T[k + 1] a valid read and makes the interval shrink on
            // each round, so the loop ends.
            k = std::max(std::min(k, j - 1), i);
            if (T[k] <= target && target <= T[k + 1]) {
                const float segment = T[k + 1] - T[k];
                inner = segment == 0.0f ? 0.0f : (target - T[k]) / segment;
                break;
            }
            if (T[k] > target) {
                j = k;
            } else {
                i = k + 1;
            }
            // No segment held the target; the last k is used with nothing added.
            if (i >= j) {
                inner = 0.0f;
                break;
            }
        }
        return (static_cast<float>(k) + inner) / static_cast<float>(n - 1);
    }
    const CurveSampling& table = s.samplings[c.sampling];
    // A table without length cannot convert anything, so the length fraction serves as the
    // parametric one.
    if (table.s.size() < 2 || table.s.back() <= 0.0) {
        return uc;
    }
    const double target = table.s.back() * uc;
    size_t i =
        static_cast<size_t>(std::upper_bound(table.s.begin(), table.s.end(), target) - table.s.begin());
    // i is the upper end of the segment, so it must be at least 1, and a target at the full length
    // has to fall back to the last entry.
    i = std::max<size_t>(std::min(i, table.s.size() - 1), 1);
    const double ds = table.s[i] - table.s[i - 1];
    const double t = ds > 0.0 ? (target - table.s[i - 1]) / ds : 0.0;
    const double u = table.u[i - 1] + (table.u[i] - table.u[i - 1]) * t;
    const double range = table.u.back() - table.u.front();
    // u lies in the curve's own parameter range and is rebased to run from 0 to 1.
    return range > 0.0 ? static_cast<float>((u - table.u.front()) / range) : 0.0f;
}

// The domain [knots[order - 1], knots[count]] of a sampled curve.
std::pair<double, double> domainOf(const curve::Basis& b) {
    return {b.knots[b.order - 1], b.knots[b.count]};
}

// Value and rate per unit length of a taper or twist at uc and pf.
std::pair<float, float> alongCurve(const PathDeformScratch& s, const PathCurve& c, const AlongCurve& a,
                                   float uc, float pf) {
    const float length = c.length;
    float r = 1.0f;
    float dr = 0.0f;
    if (a.rampOn && a.ramp.value) {
        r = static_cast<float>(a.ramp.value(uc));
        // The slope is per fraction of the curve, so dividing by the length makes it per unit of
        // distance: a slope of 2 on a curve of length 4 gives 0.5.
        dr = length == 0.0f ? 0.0f : static_cast<float>(a.ramp.slope(uc)) / length;
    }
    float v = 1.0f;
    float dv = 0.0f;
    if (a.byAttribute) {
        v = curveAttribValue(s, c, a.attribute, pf);
        // The attribute has no analytic slope here, so its rate is a forward difference over a
        // parametric step of 0.01.
        dv = length == 0.0f ? 0.0f : (curveAttribValue(s, c, a.attribute, pf + 0.01f) - v) / 0.01f / length;
    }
    // Ramp and attribute multiply, so the rate follows the product rule. A factor that is switched
    // off is 1 with rate 0 and drops out.
    return {r * v, dr * v + r * dv};
}

// The curve point, orthonormal frame and axis scales at arc-length fraction
// uc of a record; consecutive points at the same position share them.
struct CurveFrame {
    float pf = 0.0f;
    math::Vec3f C{0, 0, 0};
    math::Vec3f S{0, 0, 0};
    math::Vec3f U{0, 0, 0};
    math::Vec3f T{0, 0, 0};
    math::Vec3f axis{0, 0, 0};
};

CurveFrame curveFrame(const KernelInputs& in, const PositionReader& curvePoint, const PathCurve& c,
                      float uc) {
    const PathDeformScratch& s = *in.scratch;
    const float pf = parametricFraction(s, c, uc);

    const CurveWeights w = curveWeights(s, c, pf);
    math::Vec3f C{0, 0, 0};
    math::Vec3f A{0, 0, 0};
    math::Vec3f B{0, 0, 0};
    math::Vec3f T{0, 0, 0};
    math::Vec3f axis{0, 0, 0};
    for (int32_t i = 0; i < w.count; ++i) {
        const int64_t q = s.curveGeo.vertexPoint.get(w.entries[i].first, 0);
        const float wi = w.entries[i].second;
        C += wi * curvePoint(q);
        A += wi * s.frames[q].row(0);
        B += wi * s.frames[q].row(1);
        T += wi * s.frames[q].row(2);
        axis += wi * s.frameScales[q];
    }
    // Blending unit rows leaves them neither unit length nor perpendicular. The tangent is settled
    // first, then up loses its part along T, and side loses its parts along both.
    T = normalisedOrZero(T);
    math::Vec3f U = normalisedOrZero(B - math::dot(B, T) * T);
    math::Vec3f S = normalisedOrZero(A - math::dot(A, T) * T - math::dot(A, U) * U);
    if (!c.isPolyline) {
        const CurveSampling& table = s.samplings[c.sampling];
        const auto [k0, kN] = domainOf(table.basis);
        const double eps = (kN - k0) * 1e-5;
        const double at = unitClamp(pf) * (kN - k0) + k0;
        // The tangent of a sampled curve is the difference of two nearby points. Clamping to the
        // domain makes it one-sided at the ends instead of evaluating outside the knots.
        const math::Vec3d ahead = curve::evaluate(table.basis, table.controlPoints, std::min(at + eps, kN));
        const math::Vec3d behind = curve::evaluate(table.basis, table.controlPoints, std::max(at - eps, k0));
        const math::Vec3d diff = ahead - behind;
        const math::Vec3f tangent = normalisedOrZero(
            math::Vec3f{static_cast<float>(diff.x), static_cast<float>(diff.y), static_cast<float>(diff.z)});
        // When the two points coincide there is no direction to take, and the blended frame above
        // stays in force.
        if (tangent != math::Vec3f{0, 0, 0}) {
            T = tangent;
            if (!in.constantUp) {
                // U only sets the roll here: S is made perpendicular to it and the new tangent,
                // then U is rebuilt so that all three are perpendicular. U = +Y and T = +Z give S
                // = +X.
                S = normalisedOrZero(math::cross(U, T));
                U = math::cross(T, S);
            } else {
                math::Vec3f up = in.customUp;
                switch (in.controlUp) {
                    case 0:
                        // The up row at the curve's first vertex, used along its whole length.
                        up = s.frames[s.curveGeo.vertexPoint.get(c.firstVertex, 0)].row(1);
                        break;
                    case 1:
                        up = {1, 0, 0};
                        break;
                    case 2:
                        up = {0, 1, 0};
                        break;
                    case 3:
                        up = {0, 0, 1};
                        break;
                    default:
                        break;
                }
                S = normalisedOrZero(math::cross(up, T));
                U = up;
                // U is the chosen up vector as it stands, so it may lean against T. This option
                // instead replaces T by its part perpendicular to up.
                if (in.orthoTangent) {
                    T = normalisedOrZero(math::cross(S, up));
                }
            }
        }
    }
    return {pf, C, S, U, T, axis};
}

}  // namespace

// Returns curve vertices with their weights for a parametric fraction; f is clamped, so a fraction
// outside [0, 1] reads the nearest end. A polyline without vertices returns before count is set.
CurveWeights curveWeights(const PathDeformScratch& s, const PathCurve& c, float f) {
    CurveWeights w;
    f = unitClamp(f);
    if (c.isPolyline) {
        const int32_t n = c.sampleCount;
        if (c.vertexCount < 1) {
            return w;
        }
        if (n <= 1) {
            w.count = 1;
            w.entries[0] = {c.firstVertex, 1.0f};
            return w;
        }
        // Five samples and f = 0.3 give x = 1.2, so b = 1 and the weights are 0.8 and 0.2. The
        // limit n - 2 keeps b + 1 a valid sample at f = 1, where t becomes 1.
        const float x = f * static_cast<float>(n - 1);
        const int32_t b = std::min(n - 2, static_cast<int32_t>(std::floor(x)));
        const float t = x - static_cast<float>(b);
        w.count = 2;
        // A sample past the last vertex stands for the first one. With 4 vertices and 5 samples, f
        // = 1 puts the full weight on sample 4, which is vertex 0 again.
        w.entries[0] = {c.firstVertex + (b < c.vertexCount ? b : 0), 1.0f - t};
        w.entries[1] = {c.firstVertex + (b + 1 < c.vertexCount ? b + 1 : 0), t};
        return w;
    }
    const CurveSampling& table = s.samplings[c.sampling];
    const curve::Basis& basis = table.basis;
    const auto [k0, kN] = domainOf(basis);
    double values[curve::kMaxOrder];
    const int64_t j = curve::weights(basis, table.controlPoints, (kN - k0) * f + k0, values);
    w.count = basis.order;
    for (int32_t i = 0; i < basis.order; ++i) {
        // The modulo wraps control points round the vertices: with 5 vertices, order 4 and j = 3
        // the offsets are 3, 4, 0 and 1.
        w.entries[i] = {basis.firstVertex + (j + i) % basis.vertexCount, static_cast<float>(values[i])};
    }
    return w;
}

// The weights belong to curve vertices, so a point attribute is reached through the vertex's
// point, while a primitive attribute reads the same element for each weight. Without an attribute
// the value is 0.
float curveAttribValue(const PathDeformScratch& s, const PathCurve& c, const CurveAttrib& a, float f) {
    if (!a.attribute) {
        return 0.0f;
    }
    const CurveWeights w = curveWeights(s, c, f);
    float sum = 0.0f;
    for (int32_t i = 0; i < w.count; ++i) {
        const int64_t v = w.entries[i].first;
        int64_t element = v;
        if (a.owner == AttributeOwner::Point) {
            element = s.curveGeo.vertexPoint.get(v, 0);
        } else if (a.owner == AttributeOwner::Primitive) {
            element = c.prim;
        }
        sum += w.entries[i].second * attribFloat(a.attribute, element);
    }
    return sum;
}

// The list holds indices into keys. n stands in for negative keys, so it must be above the real
// keys for those entries to end up last; equal keys keep their order.
void orderByKey(TrackedVector<int32_t>& list, const TrackedVector<int32_t>& keys, int32_t n) {
    const auto key = [&](int32_t i) {
        return keys[i] < 0 ? n : keys[i];
    };
    std::stable_sort(list.begin(), list.end(), [&](int32_t a, int32_t b) { return key(a) < key(b); });
}

// Handles the points in [first, last), cut to the existing ones. Positions are changed in a buffer
// that starts at first, whereas jacobians, beforeStart and afterEnd are indexed by the point
// itself and must cover it.
void deformPoints(const KernelInputs& in, int64_t first, int64_t last) {
    const PathDeformScratch& s = *in.scratch;
    PageAttribute<float>& P = *in.positions;
    const PositionReader curvePoint(s.curveGeo);
    first = std::max<int64_t>(first, 0);
    last = std::min(last, P.size());
    if (first >= last) {
        return;
    }
    if (P.tupleSize() != 3) {
        if (in.jacobians) {
            std::fill(in.jacobians + 9 * first, in.jacobians + 9 * last, 0.0f);
        }
        return;
    }
    // The range's positions, moved in place and stored back page by page.
    TrackedVector<float> moved(static_cast<size_t>(3 * (last - first)));
    P.copyVec3Range(first, last, moved.data(), 3);
    bool changed = false;
    CurveFrame frame;
    int32_t frameCurve = -1;
    uint32_t frameAt = 0;
    for (int64_t p = first; p < last; ++p) {
        const int32_t r = s.pointCurve[p];
        // A point without a curve keeps its position and gets a zero Jacobian.
        if (r < 0) {
            if (in.jacobians) {
                std::fill_n(in.jacobians + 9 * p, 9, 0.0f);
            }
            continue;
        }
        const PathCurve& c = s.curves[r];
        const float L = c.length;
        const float cs = c.captureStart;
        const float ce = c.captureEnd;
        const float G = c.capturedLength;
        const float scale = c.uniformScale;
        const float po = c.curveStart;
        const float us = c.uncapturedScale;
        float* position = moved.data() + 3 * (p - first);
        const float x = position[0];
        const float y = position[1];
        // Only the depth is scaled here; x and y get the same factor later through sc0.
        const float Z = position[2] * scale;

        // Rc is the depth at which the curve is sampled. By default it is the point's own depth;
        // in rigid mode it comes from an attribute or from a capture depth, so points that share
        // it also share a frame.
        float Rc = Z;
        if (in.rigidEnable) {
            Rc = in.rigidMethod == 1 ? attribFloat(in.fractionAttrib, p) * G
                                     : s.captureZ[s.pointSource[p]] * scale;
        }
        float m = Rc == Z ? 0.0f : 1.0f;
        if (in.maskEnable) {
            float a = in.baseMask;
            if (in.maskByAttrib) {
                a *= attribFloat(in.maskAttrib, p);
            }
            m *= std::clamp(a, 0.0f, 1.0f);
            // The mask moves the sampling depth between bending and rigid: Z = 2, Rc = 6 and m =
            // 0.25 give 2 + 4 * 0.25 = 3.
            Rc = Z + (Rc - Z) * m;
        }

        const float dc = ce - cs;
        const float span = c.curveEnd - po;
        const float Gdc = G * dc;
        // k is the length of path covered per unit of captured depth: 10 units of path over 5
        // captured ones give 2.
        float k = Gdc == 0.0f ? 1.0f : L * span / Gdc;
        const float t0 = (G == 0.0f ? 0.0f : Rc / G) - cs;
        // f is the position inside the capture range. With cs = 0.2, ce = 0.7 and Rc / G = 0.45,
        // t0 is 0.25 and f is 0.5.
        float f = Gdc == 0.0f || dc == 0.0f ? 0.0f : t0 / dc;
        float o = 0.0f;
        // Outside the capture range the point is held at the range's end and carried on along the
        // tangent by o, at the uncaptured scale instead of k. For t0 = -0.1, us = 1 and G = 5, o
        // is -0.5. A range of no width sends points here whatever their f.
        if ((f < 0.0f || cs == ce) && !in.startRegion) {
            o = t0 * us * G;
            f = 0.0f;
            k = us;
        } else if ((f > 1.0f || cs == ce) && !in.endRegion) {
            o = (t0 - dc) * us * G;
            f = 1.0f;
            k = us;
        }
        const float ks = in.allowStretch ? k : 1.0f;
        float d = (Z - Rc) * ks;
        float uR = po + span * f;
        // uR is where the frame is taken, u where the point itself ends up once its rigid offset d
        // is counted. The end tests use u, so a rigid piece can cross the end while its frame is
        // still on the curve.
        const float u = (L == 0.0f ? 0.0f : d / L) + uR;
        if (in.startBehavior == 2) {
            in.beforeStart[p] = u < 0.0f ? 1 : 0;
        }
        if (in.endBehavior == 2) {
            in.afterEnd[p] = u > 1.0f ? 1 : 0;
        }
        bool wrap = false;
        if (u < 0.0f) {
            wrap = in.startBehavior == 0;
            if (in.startBehavior == 1) {
                d = 0.0f;
                uR = 0.0f;
            }
        } else if (u > 1.0f) {
            wrap = in.endBehavior == 0;
            if (in.endBehavior == 1) {
                d = 0.0f;
                uR = 1.0f;
            }
        }
        // The stored fraction is taken before wrapping and clamping, so it can lie outside [0, 1].
        if (in.uposAttrib) {
            in.uposAttrib->setFromDouble(p, 0, static_cast<double>(uR));
        }
        if (in.curveNumAttrib) {
            in.curveNumAttrib->setFromDouble(p, 0, static_cast<double>(c.sourcePrim));
        }
        // Only closed curves wrap: 1.25 becomes 0.25 and -0.25 becomes 0.75.
        if (c.closed && wrap) {
            uR -= std::floor(uR);
        }
        const float uc = unitClamp(uR);
        // What clamping removed is turned into a distance along the end tangent: uR = 1.2 on a
        // length of 10 gives e = 2.
        const float e = (uR - uc) * L;
        // For one call the frame depends only on the curve and uc, so a point with the same two
        // values as the last computed frame can reuse it.
        if (r != frameCurve || std::bit_cast<uint32_t>(uc) != frameAt) {
            frame = curveFrame(in, curvePoint, c, uc);
            frameCurve = r;
            frameAt = std::bit_cast<uint32_t>(uc);
        }
        const float pf = frame.pf;
        const math::Vec3f& C = frame.C;
        const math::Vec3f& S = frame.S;
        const math::Vec3f& U = frame.U;
        const math::Vec3f& T = frame.T;
        const math::Vec3f& axis = frame.axis;

        // The local stretch goes from k for a bending point (m = 0) to ks for a fully rigid one (m
        // = 1).
        const float keff = k + m * (ks - k);
        float sc0 = scale;
        if (in.preserveVolume) {
            // Scaling both cross axes by 1 / sqrt(stretch) offsets the change in length: a stretch
            // of 4 halves each axis and quarters the area. The cap of 100 also covers a stretch of
            // 0.
            sc0 = std::min(100.0f, 1.0f / std::sqrt(std::fabs(keff))) * scale;
        }
        float sc = sc0;
        float dsc = 0.0f;
        if (in.taper.enable) {
            sc0 *= in.taper.base;
            const auto [value, rate] = alongCurve(s, c, in.taper, uc, pf);
            sc = sc0 * value;
            dsc = sc0 * rate;
        }
        float theta = 0.0f;
        float dtheta = 0.0f;
        if (in.rotate.enable) {
            const float theta0 = in.rotate.base * kDegrees;
            const auto [value, rate] = alongCurve(s, c, in.rotate, uc, pf);
            theta = theta0 * value;
            dtheta = theta0 * rate;
        }
        const float sn = std::sin(theta);
        const float cn = std::cos(theta);
        const float xr = x * cn - y * sn;
        const float yr = x * sn + y * cn;
        const float sx = axis.x;
        const float sy = axis.y;
        const float sz = axis.z;
        // The twisted cross-section goes along S and U; the rigid offset, the overshoot e and the
        // uncaptured distance o go along T. Only the rigid offset takes the axis scale sz.
        const math::Vec3f result = C + sc * (xr * sx * S + yr * sy * U) + (sz * d + e + o) * T;
        for (int k = 0; k < 3; ++k) {
            changed = changed || position[k] != result[k];
            position[k] = result[k];
        }

        if (!in.jacobians) {
            continue;
        }
        // The columns are the derivatives by x, y and z, with S, U and T held fixed. The z column
        // carries the rates of taper and twist, where turning by theta changes xr by -yr and yr by
        // xr.
        const math::Vec3f dx = sc * (cn * sx * S + sn * sy * U);
        const math::Vec3f dy = sc * (cn * sy * U - sn * sx * S);
        const math::Vec3f dz =
            scale * keff *
            (sz * T + sx * (dsc * xr - sc * dtheta * yr) * S + sy * (dsc * yr + sc * dtheta * xr) * U);
        math::Mat3<float> D;
        D.setColumn(0, dx);
        D.setColumn(1, dy);
        D.setColumn(2, dz);
        // D takes steps along the aligned axes; multiplying by the alignment on the right lets the
        // result take steps from before it.
        const math::Mat3<float> J = D * in.alignment;
        // The products can nearly cancel, so they are formed in double to keep the sign
        // dependable.
        const double det =
            static_cast<double>(J(0, 0)) *
                (static_cast<double>(J(1, 1)) * J(2, 2) - static_cast<double>(J(1, 2)) * J(2, 1)) -
            static_cast<double>(J(0, 1)) *
                (static_cast<double>(J(1, 0)) * J(2, 2) - static_cast<double>(J(1, 2)) * J(2, 0)) +
            static_cast<double>(J(0, 2)) *
                (static_cast<double>(J(1, 0)) * J(2, 1) - static_cast<double>(J(1, 1)) * J(2, 0));
        // Negating a 3x3 matrix negates its determinant, so a mirroring Jacobian is stored with a
        // positive one.
        const float sign = det < 0.0 ? -1.0f : 1.0f;
        float* out = in.jacobians + 9 * p;
        for (int col = 0; col < 3; ++col) {
            for (int row = 0; row < 3; ++row) {
                // Stored column by column: row 2 of column 1 goes to slot 5.
                out[3 * col + row] = sign * J(row, col);
            }
        }
    }
    if (changed) {
        P.writePageRange(first, last, [&](int64_t b, int64_t e, float* values) {
            // values starts at the page's first point and moved at first, hence the two different
            // offsets.
            std::memcpy(values + (b & kPageMask) * 3, moved.data() + 3 * (b - first),
                        static_cast<size_t>(e - b) * 3 * sizeof(float));
        });
    }
}

}  // namespace zv::geo::pathdeform
