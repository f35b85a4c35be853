/*
 * Moves each selected curve's vertices out to a front and builds the axes that later steps turn it
 * about. A frame over the source points yields one direction per vertex; the offset points are
 * appended to shared front lists, and the sum of the directions then fixes the extrusion axis
 * before twist and transform are applied in place. The front lists hold the curves back to back,
 * and each cluster's first index and point count mark its stretch. A curve needs at least two
 * points, since its last segment is read.
 */
#include "geo/extrude/curve_fronts.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/cook_stop_work.h"
#include "geo/extrude/local_attribs.h"
#include "geo/extrude/positions.h"

namespace zv::geo::extrude {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Null without failed means that the directions are computed from the curve's shape. A missing or
// unfit "N" falls back to that quietly, while a named attribute that is missing, a string or
// shorter than three components sets failed.
const Attribute* pointNormalAttrib(const Detail& input, const CurveSettings& cs, bool& failed) {
    failed = false;
    if (cs.extrusionMode != kPointNormal || cs.pointNormalSource == kPrecompute) {
        return nullptr;
    }
    const std::string_view name =
        cs.pointNormalSource == kExisting ? std::string_view("N") : std::string_view(cs.pointNormalAttrib);
    const Attribute* a = input.findAttribute(AttributeOwner::Point, name);
    if (a && a->storage != Storage::String && a->tupleSize >= 3) {
        return a;
    }
    failed = cs.pointNormalSource == kNormalAttribute;
    return nullptr;
}

// The unit vector of axis a minus its part along unit v, for the world axis
// least aligned with v (Y before X before Z on ties).
Vec3d leastAlignedPerpendicular(const Vec3d& v) {
    Vec3d a{0, 0, 1};
    if (std::abs(v.y) <= std::abs(v.x) && std::abs(v.y) <= std::abs(v.z)) {
        a = {0, 1, 0};
    } else if (std::abs(v.x) <= std::abs(v.z)) {
        a = {1, 0, 0};
    }
    return math::normalized(a - v * math::dot(v, a));
}

// Rodrigues' rotation by angle radians, right-handed about k, which must be a unit vector. With k
// = Z, a quarter turn takes X to Y.
Vec3d rotateAbout(const Vec3d& v, const Vec3d& k, double angle) {
    const double c = std::cos(angle);
    const double sn = std::sin(angle);
    return v * c + math::cross(k, v) * sn + k * (math::dot(k, v) * (1 - c));
}

// p as a row vector times m. w weights the translation in row 3: 1 for points, 0 for directions,
// which must not be translated.
Vec3d rowTimes(const Vec3d& p, const math::Mat4& m, double w) {
    return {p.x * m(0, 0) + p.y * m(1, 0) + p.z * m(2, 0) + w * m(3, 0),
            p.x * m(0, 1) + p.y * m(1, 1) + p.z * m(2, 1) + w * m(3, 1),
            p.x * m(0, 2) + p.y * m(1, 2) + p.z * m(2, 2) + w * m(3, 2)};
}

// The length-weighted mean of the segment midpoints of the n points at(i),
// or their plain mean when the total length is not positive.
template <class At>
Vec3d polylineCentre(int32_t n, const At& at) {
    double total = 0.0;
    Vec3d weighted;
    Vec3d sum;
    for (int32_t i = 0; i < n; ++i) {
        sum += at(i);
        if (i + 1 < n) {
            const double l = math::length(at(i + 1) - at(i));
            total += l;
            // Half of l times the sum of the ends is the midpoint weighted by length. Points at 0,
            // 1 and 4 on a line give (0.5 * 1 + 2.5 * 3) / 4 = 2, where the plain mean would be
            // 1.67.
            weighted += (at(i) + at(i + 1)) * (0.5 * l);
        }
    }
    return total > 0 ? weighted / total : sum / static_cast<double>(n);
}

class CurveFrame {
public:
    CurveFrame(const Detail& input, const Positions& P, int64_t first, int32_t n)
        : P_(P), points_(input.vertexPoint), first_(first), n_(n) {
        // Newell's sum over the curve, closed by a segment from the last point to the first. The
        // corners (0,0), (1,0), (1,1) in XY sum to (0,0,1), so the negated unit normal is -Z.
        Vec3d newell;
        double edges = 0.0;
        for (int32_t k = 0; k < n; ++k) {
            const Vec3d a = at(k);
            const Vec3d b = at(k + 1 == n ? 0 : k + 1);
            newell.x += (a.y - b.y) * (a.z + b.z);
            newell.y += (a.z - b.z) * (a.x + b.x);
            newell.z += (a.x - b.x) * (a.y + b.y);
            edges += math::lengthSquared(b - a);
        }
        const double len = math::length(newell);
        // Both sides are squared lengths, so the test does not depend on the curve's size. A
        // two-point curve sums to zero and counts as straight.
        straight_ = len <= 1e-9 * edges;
        normal_ = math::lengthSquared(newell) == 0 ? Vec3d{} : -newell / len;
    }

    Vec3d at(int32_t k) const { return P_[pointOf(k)]; }
    int64_t pointOf(int32_t k) const { return points_.get(first_ + k, 0); }
    bool straight() const { return straight_; }
    const Vec3d& normal() const { return normal_; }

    Vec3d edgePerpendicular(int32_t k) const {
        const Vec3d t = math::normalized(at(k + 1) - at(k));
        return straight_ ? leastAlignedPerpendicular(t) : math::normalized(math::cross(normal_, t));
    }

    Vec3d primitiveDirection(int32_t v) const {
        if (v == n_ - 1 || v == 0 || straight_) {
            return edgePerpendicular(std::min(v, n_ - 2));
        }
        const Vec3d a = edgePerpendicular(v - 1);
        const Vec3d b = edgePerpendicular(v);
        // The mitre of two unit perpendiculars: dividing by 1 + cos keeps the offset at full
        // distance from both segments. For a = X and b = Y, q is 1 and the result (1, 1, 0) has
        // length 1.41. Where the curve folds back on itself q nears zero and the mitre would grow
        // without bound, so b alone is taken.
        const double q = 1 + math::dot(a, b);
        return q > 1e-6 ? (a + b) / q : b;
    }

private:
    const Positions& P_;
    const PageAttribute<long long>& points_;
    int64_t first_;
    int32_t n_;
    bool straight_ = true;
    Vec3d normal_;
};

int32_t curveDivisions(const CurveSettings& cs, int64_t prim) {
    if (!cs.divisionsScaleOn) {
        return cs.divisions;
    }
    return divisionsFromScale(localAttribScale(cs.divisionsScale, prim) * cs.divisions);
}

void placeFrame(const CurveSettings& cs, const CurveFrame& frame, const Vec3d& directionSum, CookScratch& s,
                Cluster& c) {
    const int32_t n = c.pointCount;
    c.baseCentre = polylineCentre(n, [&](int32_t k) { return frame.at(k); });
    const auto front = [&](int32_t i) {
        return s.frontPositions[static_cast<size_t>(c.firstPoint + i)];
    };
    c.pivot = polylineCentre(n, front);
    if (math::lengthSquared(directionSum) > 0) {
        c.axisZ = math::normalized(directionSum);
    } else {
        c.axisZ = frame.straight() ? Vec3d{0, 1, 0} : frame.normal();
    }
    const Vec3d e = frame.at(n - 2) - frame.at(n - 1);
    const Vec3d ep = math::normalized(e - c.axisZ * math::dot(c.axisZ, e));
    // Z crossed with ep and then with X makes Y follow the last segment in its source direction.
    // When that segment is parallel to axisZ, ep vanishes and a world axis settles X.
    c.axisX = math::lengthSquared(ep) > 0 ? math::normalized(math::cross(c.axisZ, ep))
                                          : leastAlignedPerpendicular(c.axisZ);
    c.axisY = math::cross(c.axisZ, c.axisX);

    const math::Mat4& m = cs.frontXform;
    for (int32_t i = 0; i < n; ++i) {
        Vec3d& f = s.frontPositions[static_cast<size_t>(c.firstPoint + i)];
        if (c.twist != 0) {  // also a NaN
            f = c.pivot + rotateAbout(f - c.pivot, c.axisZ, c.twist);
        }
        if (!cs.xformFront) {
            continue;
        }
        if (cs.globalSpace) {
            f = rowTimes(f, m, 1);
        } else {
            const Vec3d v = f - c.pivot;
            // The point's coordinates in the pivot frame go through m and back out along the same
            // axes, so m's translation acts along the curve's own axes.
            const Vec3d l =
                rowTimes({math::dot(v, c.axisX), math::dot(v, c.axisY), math::dot(v, c.axisZ)}, m, 1);
            f = c.pivot + c.axisX * l.x + c.axisY * l.y + c.axisZ * l.z;
        }
    }
    c.frontCentre = c.pivot;
    c.totalRotation = c.twist;
    if (cs.xformFront) {
        if (cs.globalSpace) {
            c.frontCentre = rowTimes(c.pivot, m, 1);
            const Vec3d a = rowTimes(c.axisX, m, 0);
            c.totalRotation = c.twist + std::atan2(math::dot(c.axisY, a), math::dot(c.axisX, a));
        } else {
            c.frontCentre = c.pivot + c.axisX * m(3, 0) + c.axisY * m(3, 1) + c.axisZ * m(3, 2);
            // Row 0 of m is where the local X axis goes, so its angle in the XY plane is the turn:
            // m(0, 0) = 0 with m(0, 1) = 1 adds a quarter turn.
            c.totalRotation = c.twist + std::atan2(m(0, 1), m(0, 0));
        }
    }
    // With a zero rotation the rings blend straight from base to front, though the front points
    // keep their twist.
    if (!cs.rotatingFrame) {
        c.totalRotation = 0;
    }
}

}  // namespace

const Attribute* findPrimitiveScale(const Detail& input, std::string_view name) {
    const Attribute* a = input.findAttribute(AttributeOwner::Primitive, name);
    return a && a->storage != Storage::String ? a : nullptr;
}

double localAttribScale(const Attribute* scale, int64_t prim) {
    return scale ? scale->getAsDouble(prim, 0) : 1.0;
}

bool placeCurveFronts(const Detail& input, const CurveSettings& cs, CookScratch& s, TrackedString& message) {
    bool failed = false;
    const Attribute* normals = pointNormalAttrib(input, cs, failed);
    if (failed) {
        message = "Invalid point normal attribute \"";
        message += cs.pointNormalAttrib;
        message += "\".";
        return false;
    }
    const Positions P(input);
    const size_t curves = s.curvePrims.size();
    Cluster blank;
    blank.divisions = 1;
    s.clusters.assign(curves, blank);
    s.frontSrcPoints.clear();
    s.frontSrcVertices.clear();
    s.frontPositions.clear();
    StopCounter counter(cs.stop, kStopStretch);
    for (size_t ci = 0; ci < curves; ++ci) {
        const int64_t prim = s.curvePrims[ci];
        const PrimitiveInfo info = input.primitiveInfo(prim);
        const int32_t n = static_cast<int32_t>(info.vertexCount);
        counter.add(n);
        Cluster& c = s.clusters[ci];
        c.firstPoint = static_cast<int32_t>(s.frontSrcPoints.size());
        c.pointCount = n;
        c.distance = localAttribScale(cs.distanceScale, prim) * cs.distance;
        c.twist = localAttribScale(cs.twistScale, prim) * cs.twistDegrees * kPi / 180;
        c.divisions = curveDivisions(cs, prim);
        const CurveFrame frame(input, P, info.start, n);
        Vec3d sum;
        // Reverse order makes column 0 of the side quads the curve's last vertex: vertices 0, 1, 2
        // are stored as 2, 1, 0. The three front lists grow together, so one index serves them
        // all.
        for (int32_t v = n - 1; v >= 0; --v) {
            checkStretch(cs.stop, v);
            const int64_t point = frame.pointOf(v);
            Vec3d d;
            if (cs.extrusionMode != kPointNormal) {
                d = frame.primitiveDirection(v);
            } else if (normals) {
                // Used as read, without normalizing: (0, 2, 0) with distance 0.5 moves the point
                // by 1.
                d = {normals->getAsDouble(point, 0), normals->getAsDouble(point, 1),
                     normals->getAsDouble(point, 2)};
            } else {
                d = frame.straight() ? frame.edgePerpendicular(std::min(v, n - 2)) : frame.normal();
            }
            s.frontSrcPoints.push_back(static_cast<int32_t>(point));
            s.frontSrcVertices.push_back(static_cast<int32_t>(info.start + v));
            s.frontPositions.push_back(frame.at(v) + d * c.distance);
            sum += d;
        }
        placeFrame(cs, frame, sum, s, c);
    }
    return true;
}

}  // namespace zv::geo::extrude
