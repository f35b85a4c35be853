/*
 * Fits a geometry to a target box by a scale and then a translation, and can undo a stored
 * transform. matchSize settles the target first: a fixed box, the bounds of the second geometry,
 * or a zero box at the origin. scaleToFit and translateToFit then each measure the source anew,
 * build a matrix, apply it and stash it on request, so the translation sees the size the scale
 * left behind. The selections share scratch.selectedPoints, so each result has to be used before
 * the next selection is made.
 */
#include "geo/deform/match_size.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "core/attribute.h"
#include "core/math/mat4.h"
#include "core/math/xform.h"
#include "core/page_attribute.h"
#include "core/page_slot.h"
#include "geo/transform/geo_transform_attribute.h"

namespace zv::geo::deform {

namespace {

using Box = math::BBox3<double>;
using Vec3d = math::Vec3<double>;

void extend(Box& box, const float* p) {
    box.extend(Vec3d{p[0], p[1], p[2]});
}

bool isEmpty(const Box& box) {
    return box.min.x > box.max.x || box.min.y > box.max.y || box.min.z > box.max.z;
}

Vec3d sizeOf(const Box& box) {
    return box.max - box.min;
}

Vec3d centreOf(const Box& box) {
    return (box.min + box.max) * 0.5;
}

Vec3d positionOf(const Detail& d, const PageAttribute<float>& p, int64_t vertex) {
    const int64_t point = d.vertexPoint.get(vertex, 0);
    return {p.get(point, 0), p.get(point, 1), p.get(point, 2)};
}

Vec3d cross(const Vec3d& a, const Vec3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double dot(const Vec3d& a, const Vec3d& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

double length(const Vec3d& v) {
    return std::sqrt(dot(v, v));
}

double primitivePerimeter(const Detail& d, const PageAttribute<float>& p, const PrimitiveInfo& info) {
    // The modulo closes the ring: four vertices give four edges when closed, the last from 3 to 0,
    // and three when open. An open primitive without vertices gets -1 edges and sums to 0.
    const int64_t edges = info.closed ? info.vertexCount : info.vertexCount - 1;
    double sum = 0;
    for (int64_t j = 0; j < edges; ++j) {
        const Vec3d a = positionOf(d, p, info.start + j);
        const Vec3d b = positionOf(d, p, info.start + (j + 1) % info.vertexCount);
        sum += length(b - a);
    }
    return sum;
}

double primitiveArea(const Detail& d, const PageAttribute<float>& p, const PrimitiveInfo& info) {
    // Newell's sum has twice the polygon's area as its length and needs no triangulation. For the
    // unit square in the XY plane the z terms add up to 2, and half of that is 1.
    Vec3d newell;
    for (int64_t j = 0; j < info.vertexCount; ++j) {
        const Vec3d a = positionOf(d, p, info.start + j);
        const Vec3d b = positionOf(d, p, info.start + (j + 1) % info.vertexCount);
        newell += Vec3d{(a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y)};
    }
    return 0.5 * length(newell);
}

double primitiveVolume(const Detail& d, const PageAttribute<float>& p, const PrimitiveInfo& info) {
    const Vec3d p0 = positionOf(d, p, info.start);
    double sum = 0;
    // The polygon is fanned from its first vertex, and each triangle adds a signed tetrahedron to
    // the origin. Over a closed surface the parts outside cancel. Dividing by -6 makes faces wound
    // clockwise seen from outside count as positive.
    for (int64_t k = 1; k + 1 < info.vertexCount; ++k) {
        sum += dot(p0, cross(positionOf(d, p, info.start + k), positionOf(d, p, info.start + k + 1))) / -6;
    }
    return sum;
}

// The ratio when it is below the smallest so far: a NaN ratio never wins.
double smaller(double ratio, double smallest) {
    return ratio < smallest ? ratio : smallest;
}

double ratioOf(double target, double source) {
    return source == 0 ? 0 : target / source;
}

// The uniform factor of a measure-based scale, or NaN.
double measureFactor(const Detail& geometry, const Detail* second, const MatchSizeSettings& s) {
    const double source = geometryMeasure(geometry, s.scaleAxis);
    double target = 0;
    if (second) {
        target = geometryMeasure(*second, s.scaleAxis);
    } else if (s.mode == MatchTarget::Origin) {
        target = boxMeasure({1, 1, 1}, s.scaleAxis);
    } else if (s.mode == MatchTarget::Explicit) {
        target = boxMeasure(s.size, s.scaleAxis);
    }
    // The offset from kScaleBestFit serves as the degree of the root, so the order of the scale
    // constants matters. With degree 2 an area ratio of 9 gives the factor 3. A negative ratio
    // under a fractional exponent gives NaN, which scaleToFit turns into NegativeRatio.
    return std::pow(ratioOf(target, source), 1.0 / (s.scaleAxis - kScaleBestFit));
}

MatchStatus stash(Detail& geometry, const MatchSizeSettings& s, const math::Mat4& m, int mode) {
    // The geometry has already been transformed when this runs, and stays so if the name is
    // refused.
    if (s.stash && !storeXformAttribute(geometry, s.stashName, m, mode)) {
        return MatchStatus::InvalidStashName;
    }
    return MatchStatus::Done;
}

MatchStatus scaleToFit(Detail& geometry, const Detail* second, const MatchSizeSettings& s, const Box& target,
                       XformScratch& scratch, TrackedString& error, PatternScratch& patterns) {
    Box source;
    if (!selectedPointBounds(geometry, s.sourceGroup, s.sourceGroupType, scratch.selectedPoints, error,
                             patterns, source)) {
        return MatchStatus::SelectionFailed;
    }
    const Vec3d from = sizeOf(source);
    const Vec3d to = sizeOf(target);
    math::XformParms parms;
    parms.pivot = centreOf(source);
    if (s.uniformScale && s.scaleAxis <= kScaleZ) {
        parms.uniformScale = ratioOf(to[s.scaleAxis], from[s.scaleAxis]);
    } else if (s.uniformScale && s.scaleAxis == kScaleBestFit) {
        double u = std::numeric_limits<double>::infinity();
        for (int i = 0; i < 3; ++i) {
            // Sizes 2, 4, 1 into 4, 4, 4 give the ratios 2, 1, 4, and the smallest, 1, lets the
            // whole box fit. A flat source axis divides by 1e-20, so against a non-zero target its
            // huge ratio loses.
            u = smaller(to[i] / (from[i] == 0 ? 1e-20 : from[i]), u);
        }
        parms.uniformScale = u;
    } else if (s.uniformScale) {
        parms.uniformScale = measureFactor(geometry, second, s);
        if (!std::isfinite(parms.uniformScale)) {
            return MatchStatus::NegativeRatio;
        }
        // The measures cover every primitive, not the source group, so the pivot moves to the
        // centre of the whole geometry's points.
        Box all;
        if (!selectedPointBounds(geometry, TrackedString(), 0, scratch.selectedPoints, error, patterns,
                                 all)) {
            return MatchStatus::SelectionFailed;
        }
        parms.pivot = centreOf(all);
    } else {
        for (int i = 0; i < 3; ++i) {
            parms.scale[i] = s.scaleAxes[i] ? ratioOf(to[i], from[i]) : 1;
        }
    }
    const math::Mat4 m = math::buildXform(parms);
    // The source group decides what is measured, s.target what is transformed; the two may differ.
    if (!transformDetail(geometry, m, s.target, scratch, error, patterns)) {
        return MatchStatus::SelectionFailed;
    }
    return stash(geometry, s, m, kXformPostMultiply);
}

double sideValue(const Box& box, int side, int axis) {
    switch (side) {
        case kSideMin:
            return box.min[axis];
        case kSideMax:
            return box.max[axis];
        default:
            return (box.min[axis] + box.max[axis]) * 0.5;
    }
}

MatchStatus translateToFit(Detail& geometry, const MatchSizeSettings& s, const Box& target,
                           XformScratch& scratch, TrackedString& error, PatternScratch& patterns) {
    Box source;
    if (!selectedPointBounds(geometry, s.sourceGroup, s.sourceGroupType, scratch.selectedPoints, error,
                             patterns, source)) {
        return MatchStatus::SelectionFailed;
    }
    math::XformParms parms;
    for (int i = 0; s.translate && i < 3; ++i) {
        if (s.justify[i] == kSideNone) {
            continue;
        }
        // A goal of 0 means the same side as the source's. With the target side at 5, offset 1 and
        // the source side at 2, the move is 5 + 1 - 2 = 4.
        const int goal = s.goal[i] == 0 ? s.justify[i] : s.goal[i];
        parms.translate[i] = sideValue(target, goal, i) + s.offset[i] - sideValue(source, s.justify[i], i);
    }
    const math::Mat4 m = math::buildXform(parms);
    if (!transformDetail(geometry, m, s.target, scratch, error, patterns)) {
        return MatchStatus::SelectionFailed;
    }
    return stash(geometry, s, m, kXformPostMultiply);
}

}  // namespace

bool selectedPointBounds(const Detail& geometry, const TrackedString& pattern, int groupType,
                         ElementGroup& scratch, TrackedString& error, PatternScratch& patterns, Box& out) {
    bool all = false;
    bool byPrimitives = false;
    out = Box();
    if (!selectXformPoints(geometry, pattern, groupType, scratch, all, byPrimitives, error, patterns)) {
        return false;
    }
    const auto& p = std::get<PageAttribute<float>>(geometry.P()->values);
    const int64_t n = std::min(geometry.pointCount(), p.size());
    for (int64_t first = 0; first < n; first += kPageSize) {
        const int64_t last = std::min(first + kPageSize, n);
        const PageSlot& slot = p.slot(first >> kPageShift);
        // A constant slot holds one value for the whole page, so a single selected point in it
        // settles the page, and the value is read through get.
        if (isConstantSlot(slot)) {
            if (all || scratch.bits.countRange(first, last) > 0) {
                const float value[3] = {p.get(first, 0), p.get(first, 1), p.get(first, 2)};
                extend(out, value);
            }
            continue;
        }
        const float* values = PageAttribute<float>::pageValues(slot);
        for (int64_t i = first; i < last; ++i) {
            if (all || scratch.contains(i)) {
                extend(out, values + (i & kPageMask) * 3);
            }
        }
    }
    // An empty selection still succeeds and yields a zero box at the origin, so callers get finite
    // sizes and centres. False is kept for a selection that failed.
    if (isEmpty(out)) {
        out.min = Vec3d();
        out.max = Vec3d();
    }
    return true;
}

double geometryMeasure(const Detail& geometry, int kind) {
    const auto& p = std::get<PageAttribute<float>>(geometry.P()->values);
    double sum = 0;
    for (int64_t prim = 0; prim < geometry.primitiveCount(); ++prim) {
        const PrimitiveInfo info = geometry.primitiveInfo(prim);
        if (kind == kScalePerimeter) {
            // Open primitives count towards the perimeter but not the area or volume. Volumes are
            // summed with their signs, so the faces of one closed surface combine into its
            // content.
            sum += primitivePerimeter(geometry, p, info);
        } else if (info.closed && info.vertexCount >= 3) {
            sum += kind == kScaleArea ? primitiveArea(geometry, p, info) : primitiveVolume(geometry, p, info);
        }
    }
    return sum;
}

double boxMeasure(const Vec3d& size, int kind) {
    const double x = size.x;
    const double y = size.y;
    const double z = size.z;
    if (kind == kScalePerimeter) {
        // Matches the per-primitive sum of geometryMeasure: each of the 12 edges belongs to two
        // faces, so a unit box gives 24, the perimeters of six squares.
        return 8 * (std::fabs(x) + std::fabs(y) + std::fabs(z));
    }
    if (kind == kScaleArea) {
        return 2 * (std::fabs(x * y) + std::fabs(y * z) + std::fabs(x * z));
    }
    return x * y * z;
}

Box fixedTargetBox(MatchTarget mode, const int justify[3], const Vec3d& position, const Vec3d& size) {
    Box box;
    for (int i = 0; i < 3; ++i) {
        // For justify 1 to 3, f runs from -1 to 1 and shifts the box so that the chosen side lies
        // on the position. Position 10, size 4 and justify 3 give f = 1, centre 8 and a box from 6
        // to 10.
        const double f = justify[i] == kSideNone ? 0 : justify[i] - 2;
        const double centre = mode == MatchTarget::Explicit ? position[i] - 0.5 * size[i] * f : -0.5 * f;
        const double half = mode == MatchTarget::Explicit ? 0.5 * std::fabs(size[i]) : 0.5;
        box.min[i] = centre - half;
        box.max[i] = centre + half;
    }
    return box;
}

MatchStatus matchSize(Detail& geometry, const Detail* second, const MatchSizeSettings& settings,
                      XformScratch& scratch, TrackedString& error, PatternScratch& patterns) {
    Box target;
    if (settings.mode != MatchTarget::Input) {
        target = fixedTargetBox(settings.mode, settings.justify, settings.position, settings.size);
    } else if (second) {
        if (!selectedPointBounds(*second, settings.targetGroup, settings.targetGroupType,
                                 scratch.selectedPoints, error, patterns, target)) {
            return MatchStatus::SelectionFailed;
        }
    } else {
        target.min = Vec3d();
        target.max = Vec3d();
    }
    if (settings.scale) {
        const MatchStatus status = scaleToFit(geometry, second, settings, target, scratch, error, patterns);
        if (status != MatchStatus::Done) {
            return status;
        }
    }
    return translateToFit(geometry, settings, target, scratch, error, patterns);
}

bool restoreMatchTransform(Detail& geometry, const TrackedString& name, const XformTarget& target,
                           XformScratch& scratch, TrackedString& error, PatternScratch& patterns) {
    // True also covers having nothing to restore: no name, no such attribute, or one of another
    // shape.
    if (name.empty()) {
        return true;
    }
    const Attribute* a = geometry.findAttribute(AttributeOwner::Detail, name);
    if (!a || a->storage == Storage::String || (a->tupleSize != 16 && a->tupleSize != 9)) {
        return true;
    }
    const int n = a->tupleSize == 16 ? 4 : 3;
    math::Mat4 m;
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            // A 3x3 matrix fills the upper left of the 4x4 one: its row 1, column 2 is read from
            // component 5 and written to m[6].
            m.m[r * 4 + c] = a->getAsDouble(0, r * n + c);
        }
    }
    if (!transformDetail(geometry, math::inverted(m), target, scratch, error, patterns)) {
        return false;
    }
    // Removal waits for the transform to succeed, so a failed selection leaves the matrix in
    // place, and a second call after a success finds nothing to undo.
    geometry.attributes(AttributeOwner::Detail).remove(name);
    return true;
}

}  // namespace zv::geo::deform
