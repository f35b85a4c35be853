/*
 * Deforms points inside a capture region by twist, taper, squish, length scale and bend, in that
 * order, and can report each point's capture value and Jacobian. captureFrame builds the region's
 * axes and BendConstants derives the angles that all points share. bendPoints then visits the
 * pages in parallel, gathers the attribute values and rest positions of a page range, and hands
 * them point by point to bendPoint. There the rest position decides how strongly a point is
 * affected, while the current position is what gets moved. The settings and constants are only
 * read during the loop, and each point writes only its own outputs.
 */
#include "geo/deform/bend_points.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <variant>

#include "core/bit_array.h"
#include "core/math/orient.h"
#include "core/page_attribute.h"
#include "geo/transform/geo_transform_pages.h"

namespace zv::geo::deform {

namespace {

using Vec3d = math::Vec3<double>;
using Mat3d = math::Mat3<double>;

constexpr float kDegreesToRadians = 0.017453292f;
constexpr double kRadiansToDegrees = 57.29577951308232;

Vec3d widen(const math::Vec3<float>& v) {
    return {v.x, v.y, v.z};
}

Mat3d widen(const math::Mat3<float>& m) {
    Mat3d r;
    for (int i = 0; i < 9; ++i) {
        r.m[i] = m.m[i];
    }
    return r;
}

double square(double x) {
    return x * x;
}

bool hasX(int32_t axes) {
    return axes == 1 || axes == 3;
}

bool hasY(int32_t axes) {
    return axes == 2 || axes == 3;
}

// The matrix with these columns.
Mat3d fromColumns(const Vec3d& a, const Vec3d& b, const Vec3d& c) {
    Mat3d m;
    m.setColumn(0, a);
    m.setColumn(1, b);
    m.setColumn(2, c);
    return m;
}

void storeIdentity(float* jacobian) {
    for (int i = 0; i < 9; ++i) {
        // Indices 0, 4 and 8 are the diagonal of a 3 by 3 matrix.
        jacobian[i] = i % 4 == 0 ? 1.0f : 0.0f;
    }
}

// Component 0 of elements [begin, end) of a numeric attribute; zeros for a
// missing or string attribute.
void gatherFirst(const Attribute* a, int64_t begin, int64_t end, double* out) {
    if (!a || a->storage == Storage::String) {
        std::fill(out, out + (end - begin), 0.0);
        return;
    }
    std::visit(
        [&](const auto& store) {
            const int64_t size = store.size();
            for (int64_t i = begin; i < end; ++i) {
                // An attribute shorter than the point range reads as zero past its end instead of
                // being indexed out of bounds.
                out[i - begin] = i < size ? static_cast<double>(store.get(i, 0)) : 0.0;
            }
        },
        a->values);
}

// Rest positions of elements [begin, end): the rest geometry's points (the
// origin past its count), the rest attribute's first three components, or
// null to use the points themselves.
bool gatherRest(const BendSettings& s, int64_t begin, int64_t end, math::Vec3<float>* out) {
    // Rest geometry takes precedence over the rest attribute, and its points are matched by index.
    if (s.restGeometry) {
        const Attribute* p = s.restGeometry->P();
        const auto& store = std::get<PageAttribute<float>>(p->values);
        const int64_t count = std::min(s.restGeometry->pointCount(), store.size());
        for (int64_t i = begin; i < end; ++i) {
            out[i - begin] = i < count ? math::Vec3<float>{store.get(i, 0), store.get(i, 1), store.get(i, 2)}
                                       : math::Vec3<float>{0, 0, 0};
        }
        return true;
    }
    if (!s.restAttrib) {
        return false;
    }
    // A tuple of one or two components leaves the remaining coordinates at zero.
    const int64_t tuple = std::min<int64_t>(s.restAttrib->tupleSize, 3);
    std::visit(
        [&](const auto& store) {
            const int64_t size = store.size();
            for (int64_t i = begin; i < end; ++i) {
                float r[3] = {0, 0, 0};
                for (int64_t c = 0; c < tuple && i < size; ++c) {
                    r[c] = static_cast<float>(store.get(i, c));
                }
                out[i - begin] = {r[0], r[1], r[2]};
            }
        },
        s.restAttrib->values);
    return true;
}

// The values one page range gathers before its points are deformed.
struct PageInputs {
    double twist[kPageSize];
    double taper[kPageSize];
    double squish[kPageSize];
    double lengthScale[kPageSize];
    double bend[kPageSize];
    double mask[kPageSize];
    math::Vec3<float> rest[kPageSize];
};

// Only the arrays that are switched on get filled. These conditions must stay in step with the
// ones in bendPoint, which reads a value only under the same switches. Entries are indexed from b,
// so a range may not exceed one page.
void gatherPage(const BendSettings& s, int64_t b, int64_t e, PageInputs& in, bool& hasRest) {
    if (s.twist.enabled && s.twist.byAttrib) {
        gatherFirst(s.twist.attrib, b, e, in.twist);
    }
    if (s.taper.enabled && s.taper.taperByAttrib) {
        gatherFirst(s.taper.taperAttrib, b, e, in.taper);
    }
    if (s.taper.enabled && s.taper.squishByAttrib) {
        gatherFirst(s.taper.squishAttrib, b, e, in.squish);
    }
    if (s.lengthScale.enabled && s.lengthScale.byAttrib) {
        gatherFirst(s.lengthScale.attrib, b, e, in.lengthScale);
    }
    if (s.bend.enabled && s.bend.byAttrib) {
        gatherFirst(s.bend.attrib, b, e, in.bend);
    }
    if (s.mask.on) {
        gatherFirst(s.mask.attrib, b, e, in.mask);
    }
    hasRest = gatherRest(s, b, e, in.rest);
}

}  // namespace

math::Mat3<float> captureFrame(const math::Vec3<float>& dir, int64_t upControl, const math::Vec3<float>& up,
                               float upAngle) {
    // A zero direction stays a zero row 2, which BendConstants later reads as a region that moves
    // nothing.
    const math::Vec3<float> z =
        math::lengthSquared(dir) > 0 ? math::normalized(dir) : math::Vec3<float>{0, 0, 0};
    math::Vec3<float> a = up;
    if (upControl == 0) {
        a = {1, 0, 0};
    } else if (upControl == 1) {
        a = {0, 1, 0};
    } else if (upControl == 2) {
        a = {0, 0, 1};
    }
    const float beta = upAngle * kDegreesToRadians;
    const float cb = std::cos(beta);
    const float sb = std::sin(beta);
    // Turns the up vector about z by upAngle with Rodrigues' formula. The turned vector need not
    // be perpendicular to z; the cross products below remove the part along z.
    const math::Vec3<float> turned = a * cb + math::cross(z, a) * sb + z * (math::dot(z, a) * (1 - cb));
    const math::Vec3<float> side = math::cross(z, turned);
    math::Mat3<float> frame;
    if (math::lengthSquared(side) > 0) {
        const math::Vec3<float> x = math::normalized(side);
        frame.setRow(0, x);
        // With z = (0, 0, 1) and up = (0, 1, 0) the side is (-1, 0, 0) and this row (0, 1, 0). The
        // frame is therefore left-handed, with row 1 on the side of the up vector.
        frame.setRow(1, math::cross(x, z));
    } else {
        // Reached when up is parallel to the direction, or the direction is zero, so that no side
        // vector exists. The two cross axes are then taken from a rotation instead.
        const math::Mat3<float> r = math::rotationBetween({1, 0, 0}, z);
        frame.setRow(0, r.row(2));
        frame.setRow(1, r.row(1));
    }
    frame.setRow(2, z);
    return frame;
}

// With an angle mode the set bend angle is used as it is. Otherwise the goal direction is
// expressed in the frame, and its angle from local Z replaces that setting.
BendConstants::BendConstants(const BendSettings& s)
    : still(math::lengthSquared(s.frame.row(2)) == 0),
      twistAngle(s.twist.angle * kDegreesToRadians),
      bendAngle(s.bend.angle * kDegreesToRadians) {
    if (s.bend.angleMode) {
        return;
    }
    const Vec3d goal = widen(s.bend.goal);
    const Mat3d frame = widen(s.frame);
    const Vec3d g = math::normalized(
        Vec3d{math::dot(goal, frame.row(0)), math::dot(goal, frame.row(1)), math::dot(goal, frame.row(2))});
    // The turn about local Z that takes +Y to the goal's side (none when the
    // goal is along Z); a goal against +Y turns half way about Z, so that the
    // region keeps pointing forward.
    const Vec3d h = math::normalized(Vec3d{g.x, g.y, 0});
    if (math::lengthSquared(h) > 0) {
        goalRows.setRow(0, {h.y, -h.x, 0});
        goalRows.setRow(1, h);
        goalRows.setRow(2, {0, 0, 1});
    }
    // Rounding can leave g.z slightly outside -1 to 1, where acos would return NaN. A goal of (1,
    // 0, 1) in frame axes gives g.z = 0.707 and a bend of 45 degrees.
    bendAngle = std::acos(std::clamp(g.z, -1.0, 1.0));
}

// Each stage updates the local x, y, z and multiplies its own derivative onto the left of j, so
// the code order is the order of application. Moving a stage changes both the shape and the
// Jacobian.
BendPointResult bendPoint(const BendSettings& s, const BendConstants& k, const BendPointValues& v,
                          float* jacobian) {
    if (k.still) {
        if (jacobian) {
            storeIdentity(jacobian);
        }
        return {v.position, 0};
    }
    const Vec3d o = widen(s.origin);
    const Mat3d frame = widen(s.frame);
    const Vec3d xh = frame.row(0);
    const Vec3d yh = frame.row(1);
    const Vec3d zh = frame.row(2);
    const Vec3d p = widen(v.position) - o;
    const Vec3d rest = widen(v.rest) - o;
    double x = math::dot(p, xh);
    double y = math::dot(p, yh);
    double z = math::dot(p, zh);
    double rx = math::dot(rest, xh);
    double ry = math::dot(rest, yh);
    // The rest point's distance along the region drives the stages below through t, behind and
    // beyond, even when the current position lies elsewhere.
    const double u = math::dot(rest, zh);

    const double len = s.length;
    // A region of zero length gives zero for both t and the rates instead of dividing by zero.
    const double invL = len != 0 ? 1 / len : 0;
    const double t = len != 0 ? u / len : 0;
    // The product with len keeps the meaning for a negative length: behind is the side of the
    // origin away from the region.
    const bool behind = len * u < 0;
    const bool beyond = s.limit && (s.symmetric ? std::fabs(u) > len : u > len);

    double capture;
    if (s.limit) {
        const double lower = s.symmetric ? -1 : 0;
        // With len = 2 and u = -3, t is -1.5; the limited capture is -1 when symmetric and 0
        // otherwise. Without a limit the symmetric value stays -1.5.
        capture = t > 1 ? 1 : t;
        if (lower > t) {
            capture = lower;
        }
    } else {
        capture = s.symmetric ? t : std::max(t, 0.0);
    }

    Mat3d j;
    if (s.twist.enabled) {
        double a = k.twistAngle;
        if (s.twist.byAttrib) {
            a *= v.twist;
        }
        if (a != 0) {
            // Flipping the sign on the negative side makes both halves turn the same way: 90
            // degrees at t = -0.5 gives +45, as at t = 0.5. The continuous twist gives -45 there.
            if (s.symmetric && !s.twist.continuous && u < 0) {
                a = -a;
            }
            double theta = a * t;
            double rate = a * invL;
            // Outside the region the angle holds its end value, so it no longer changes along the
            // axis and its rate must be zero.
            if (s.symmetric ? beyond : behind || beyond) {
                theta = s.symmetric ? (u < -len ? -a : a) : (behind ? 0 : a);
                rate = 0;
            }
            const double c = std::cos(theta);
            const double sn = std::sin(theta);
            // The third column is the extra sideways movement caused by the angle changing along
            // the axis. It uses rx and ry from before the rotation, so it must be formed before
            // they are updated.
            j = fromColumns({c, -sn, 0}, {sn, c, 0},
                            {rate * (-rx * sn + ry * c), rate * (-rx * c - ry * sn), 1}) *
                j;
            const double nx = x * c + y * sn;
            y = -x * sn + y * c;
            x = nx;
            // The rest coordinates turn as well, because the taper derivative further down needs
            // them in the twisted state.
            const double nrx = rx * c + ry * sn;
            ry = -rx * sn + ry * c;
            rx = nrx;
        }
    }

    const BendSettings::Taper& tp = s.taper;
    double scale = 1;
    double scaleRate = 0;
    double ramp = 1;
    double rampRate = 0;
    if (tp.enabled) {
        // The attribute blends between no taper and the full one: a taper of 3 gives 2 for a value
        // of 0.5 and 1 for a value of 0. Squish and length scale blend the same way, while twist
        // and bend simply multiply.
        const double taper = tp.taperByAttrib ? 1 + (tp.taper - 1.0) * v.taper : tp.taper;
        if (taper != 1) {
            if (!s.symmetric && behind) {
                scale = 1;
            } else if (beyond) {
                scale = taper;
            } else {
                const double tau = std::fabs(t);
                if (tp.smooth) {
                    // Runs from 1 at the origin to taper at the end with zero slope at both. For
                    // taper 3 and t = 0.5 it gives 3 - 2 * 0.5625 = 1.875, where the linear form
                    // gives 2.
                    scale = taper + (1 - taper) * square(1 - t * t);
                    scaleRate = 4 * (taper - 1) * tau * (1 - t * t) * invL;
                } else {
                    scale = 1 + (taper - 1) * tau;
                    scaleRate = (taper - 1) * invL;
                }
            }
        }
        if (tp.rampEnabled && tp.lookup && tp.derivative) {
            const double at = s.limit ? (s.symmetric ? std::min(1.0, std::fabs(t)) : (t > 1 ? 1 : t))
                                      : (s.symmetric ? std::fabs(t) : t);
            // The small tolerance lets a point just behind the origin use the ramp's start: t =
            // -0.0005 looks up 0, while t = -0.2 leaves the ramp at 1.
            if (at >= -0.001) {
                const double where = at > 0 ? at : 0;
                ramp = tp.lookup(where);
                rampRate = tp.derivative(where) * invL;
            }
            if (std::fabs(u) > len) {
                rampRate = 0;
            }
        }
        // The symmetric formulas work on the absolute value of t, which falls as u rises on the
        // negative side, so the rates change sign there.
        if (s.symmetric && behind) {
            scaleRate = -scaleRate;
            rampRate = -rampRate;
        }
    }

    double q0x = 1;
    double q0y = 1;
    if (tp.enabled) {
        const double squish = tp.squishByAttrib ? 1 + (tp.squish - 1.0) * v.squish : tp.squish;
        q0x = hasX(tp.axes) ? squish : 1;
        q0y = hasY(tp.axes) ? squish : 1;
    }
    const BendSettings::LengthScale& ls = s.lengthScale;
    double lambda = 1;
    if (ls.enabled) {
        lambda = ls.byAttrib ? 1 + (ls.scale - 1.0) * v.lengthScale : ls.scale;
        // Both cross axes shrink by the inverse square root, so the volume holds: a length scale
        // of 4 gives 0.5 on each, and 4 * 0.5 * 0.5 = 1. A scale of zero is left out because it
        // would divide by zero.
        if (ls.preserveVolume && lambda != 0) {
            const double f = 1 / std::sqrt(std::fabs(lambda));
            q0x *= f;
            q0y *= f;
        }
    }
    double qx = 1;
    double qy = 1;
    double qxRate = 0;
    double qyRate = 0;
    if (q0x != 1 || q0y != 1) {
        if (!s.limit) {
            if (len * u >= 0 || s.symmetric) {
                qx = q0x;
                qy = q0y;
            }
        } else {
            const double along = s.symmetric ? std::fabs(u) : u;
            // With a limit the squish fades to nothing at both ends, so points outside the region
            // keep a factor of 1 without a jump.
            if (along <= len && along >= 0) {
                const double pivot = tp.squishPivot * len;
                double w = 1;
                double wRate = 0;
                if (along < pivot) {
                    w = along / pivot;
                    wRate = 1 / pivot;
                } else if (len - pivot != 0) {
                    // A pivot at the far end makes the denominator zero; the guard then leaves w
                    // at 1, the full squish.
                    w = 1 - (along - pivot) / (len - pivot);
                    wRate = -1 / (len - pivot);
                }
                // w is 0 at the ends and 1 at the pivot, so the bump is 1 where nothing is
                // squished and 0 at full squish. For length 10, pivot 5, factor 0.5 and u = 2.5, w
                // is 0.5, the bump 0.5625 and qx 0.78125.
                const double bump = square(1 - w * w);
                const double bumpRate = 4 * w * (1 - w * w) * wRate;
                qx = q0x + (1 - q0x) * bump;
                qy = q0y + (1 - q0y) * bump;
                // The derivative of the bump is the negative of bumpRate; writing q0x - 1 instead
                // of 1 - q0x absorbs that sign.
                qxRate = (q0x - 1) * bumpRate;
                qyRate = (q0y - 1) * bumpRate;
                if (s.symmetric && behind) {
                    qxRate = -qxRate;
                    qyRate = -qyRate;
                }
            }
        }
    }

    const bool taperX = tp.enabled && hasX(tp.axes);
    const bool taperY = tp.enabled && hasY(tp.axes);
    // Taper and ramp act only on the chosen axes, but q applies to both, since it also carries the
    // volume factor, which ignores the axis choice.
    const double fx = taperX ? ramp * scale * qx : qx;
    const double fy = taperY ? ramp * scale * qy : qy;
    if (fx != 1 || fy != 1) {
        const auto rateOf = [&](bool tapered, double q, double qRate) {
            // The product rule over scale, q and ramp; an axis without taper has only q's own
            // rate.
            return tapered ? scaleRate * q * ramp + scale * qRate * ramp + scale * q * rampRate : qRate;
        };
        const double fxRate = rateOf(taperX, qx, qxRate);
        const double fyRate = rateOf(taperY, qy, qyRate);
        j = fromColumns({fx, 0, 0}, {0, fy, 0}, {fxRate * rx, fyRate * ry, 1}) * j;
        x *= fx;
        y *= fy;
    }

    if (lambda != 1) {
        double along = t;
        bool follows = true;
        if (s.symmetric ? beyond : behind || (s.limit && std::fabs(u) > len)) {
            along = s.symmetric ? (behind ? -1 : 1) : (behind ? 0 : 1);
            follows = false;
        }
        // Stretching adds an offset instead of scaling z. With lambda 2 and length 10, a point at
        // u = 4 moves by 4, and one past a limited end moves by the full 10, so it travels rigidly
        // with that end.
        z += (lambda - 1) * len * along;
        j = fromColumns({1, 0, 0}, {0, 1, 0}, {0, 0, follows ? lambda : 1}) * j;
    }

    if (s.bend.enabled) {
        double phi = k.bendAngle;
        if (s.bend.byAttrib) {
            phi *= v.bend;
        }
        // Angles under 0.01 degrees are skipped, which also keeps the division by phi below away
        // from zero.
        if (!(std::fabs(phi * kRadiansToDegrees) < 0.01)) {
            double tb = t;
            bool follows = true;
            if (s.symmetric ? beyond : behind || beyond) {
                tb = s.symmetric ? (u >= -len ? 1 : -1) : (behind ? 0 : 1);
                follows = false;
            }
            const double alpha = tb * phi;
            // The arc's radius is chosen so that the scaled length spans the angle phi. For length
            // 10 and a quarter turn it is about 6.37, and the end of the centre line lands at y =
            // z = 6.37.
            const double rho = len * lambda / phi;
            const Mat3d& rows = k.goalRows;
            Vec3d q{x, y, z};
            if (!s.bend.angleMode) {
                q = {math::dot(q, rows.row(0)), math::dot(q, rows.row(1)), math::dot(q, rows.row(2))};
            }
            const double c = std::cos(alpha);
            const double sn = std::sin(alpha);
            // The distance along z from the matching centre line point. It carries points past an
            // end straight on along the arc's tangent, and keeps any offset between the current
            // and the rest position.
            const double d = q.z - lambda * len * tb;
            const double by = rho * (1 - c) + q.y * c + d * sn;
            const double bz = rho * sn - q.y * sn + d * c;
            // Lengths shrink toward the centre of the arc: with radius 5 and y = 1 the factor is
            // 0.8. Past the ends the motion is rigid and the factor is 1. It needs the unbent q.y,
            // so it comes before the assignments below.
            const double kk = follows ? (rho != 0 ? (rho - q.y) / rho : 0) : 1;
            Mat3d m = fromColumns({1, 0, 0}, {0, c, -sn}, {0, kk * sn, kk * c});
            q.y = by;
            q.z = bz;
            if (!s.bend.angleMode) {
                q = rows.row(0) * q.x + rows.row(1) * q.y + rows.row(2) * q.z;
                // The bend was computed with the goal's side as +Y, so its derivative is turned
                // back in the same way as the point.
                m = math::transposed(rows) * m * rows;
            }
            x = q.x;
            y = q.y;
            z = q.z;
            j = m * j;
        }
    }

    Vec3d out = o + xh * x + yh * y + zh * z;
    const Vec3d before = widen(v.position);
    if (s.mask.on) {
        // The mask is not clamped: 0 keeps the point, 1 moves it fully, and values outside that
        // range extrapolate.
        out = before + (out - before) * v.mask;
    }
    if (jacobian) {
        // Brings the derivative from region axes back to world axes; frameTransposed has to be the
        // transpose of frame for this to hold.
        Mat3d w = widen(s.frameTransposed) * j * frame;
        if (s.mask.on) {
            for (int i = 0; i < 9; ++i) {
                // The same blend as for the position, between the identity and the full
                // derivative, so the two stay consistent.
                w.m[i] = v.mask * w.m[i] + (1 - v.mask) * (i % 4 == 0 ? 1 : 0);
            }
        }
        // Negating a 3 by 3 matrix flips the sign of its determinant, so a mirroring deformation
        // is stored with a positive one.
        const double sign = math::determinant(w) < 0 ? -1 : 1;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                // Stored transposed: row r tells how the result changes when the point moves along
                // world axis r.
                jacobian[3 * r + c] = static_cast<float>(sign * w(c, r));
            }
        }
    }
    return {{static_cast<float>(out.x), static_cast<float>(out.y), static_cast<float>(out.z)},
            static_cast<float>(capture)};
}

void bendPoints(Detail& d, const BendSettings& s, const BendLoop& loop) {
    const BendConstants k(s);
    PageAttribute<float>& positions = d.positions();
    const int64_t n = std::min(d.pointCount(), positions.size());
    const BitArray* bits = loop.group ? &loop.group->bits : nullptr;
    PageAttribute<float>* capture =
        loop.capture ? std::get_if<PageAttribute<float>>(&loop.capture->values) : nullptr;
    parallelForPages(n, [&](int64_t first, int64_t last) {
        if (bits) {
            // Points past the end of the bit array count as unselected. A range without selected
            // points returns before its pages are opened for writing.
            last = std::min(last, bits->size());
            if (first >= last || bits->countRange(first, last) == 0) {
                return;
            }
        }
        if (capture) {
            capture->renewDataId();
        }
        // One buffer for each parallel range, reused for the pages in it, so concurrent ranges
        // share no gathered values.
        auto inputs = std::make_unique<PageInputs>();
        modifyPageRange(positions, first, last, [&](int64_t b, int64_t e, float* values) {
            bool hasRest = false;
            gatherPage(s, b, e, *inputs, hasRest);
            float* captured = nullptr;
            // The capture attribute may hold fewer elements than there are positions, so its size
            // is checked here for the page and again for each point.
            if (capture && b < capture->size()) {
                PageSlot& slot = capture->slot(b >> kPageShift);
                capture->prepareRangeWrite(slot, false);
                captured = PageAttribute<float>::pageValues(slot);
            }
            for (int64_t i = b; i < e; ++i) {
                // Skipped points keep their position and capture value, and their Jacobian entry
                // is not written.
                if (bits && !bits->test(i)) {
                    continue;
                }
                float* pv = values + (i & kPageMask) * 3;
                BendPointValues pt;
                pt.position = {pv[0], pv[1], pv[2]};
                // Without a rest source the point's own position serves, read before the result
                // overwrites it.
                pt.rest = hasRest ? inputs->rest[i - b] : pt.position;
                const int64_t at = i - b;
                pt.twist = inputs->twist[at];
                pt.taper = inputs->taper[at];
                pt.squish = inputs->squish[at];
                pt.lengthScale = inputs->lengthScale[at];
                pt.bend = inputs->bend[at];
                pt.mask = inputs->mask[at];
                const BendPointResult r =
                    bendPoint(s, k, pt, loop.jacobians ? loop.jacobians + 9 * i : nullptr);
                pv[0] = r.position.x;
                pv[1] = r.position.y;
                pv[2] = r.position.z;
                if (captured && i < capture->size()) {
                    captured[i & kPageMask] = r.capture;
                }
            }
        });
    });
}

}  // namespace zv::geo::deform
