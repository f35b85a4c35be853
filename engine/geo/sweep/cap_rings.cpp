/*
 * Builds the frames that shrink an end cross section ring by ring to a pole. placeCapRings finds
 * the centre, radius and axis of both end sections, turns them into offsets along the axis, and
 * lets capRingXform compute each ring's frame for the scratch rows. Without a cross section the
 * EndSection defaults stand in: a unit circle about the origin facing z.
 */
#include "geo/sweep/cap_rings.h"

#include <cmath>
#include <numbers>

#include "geo/sweep/cross_circle.h"
#include "geo/sweep/rows.h"

namespace zv::geo::sweep {

namespace {

struct EndSection {
    math::Vec3d centre{0, 0, 0};
    double radius = 1;
    math::Vec3d axis{0, 0, 1};
};

}  // namespace

frame::Xform capRingXform(int64_t i, int64_t n, const math::Vec3d& centre, const frame::Xform& end,
                          double roundness, const math::Vec3d& offset) {
    // s is the ring's size and g the share of the offset still applied. These starting values are
    // the pole's: size 0, moved by the whole offset.
    double s = 0;
    double g = 1;
    if (i > 0) {
        const double t = static_cast<double>(i) / static_cast<double>(n);
        const double theta = std::numbers::pi / 2 * (1 - t);
        s = t;
        g = 1 - t;
        // Roundness blends the straight cone (s = t, g = 1 - t) towards a quarter circle, or below
        // 0 towards its hollow counterpart. For i = 1 of n = 2, s and g are both 0.5 at roundness
        // 0, about 0.707 at 1 and about 0.293 at -1. A NaN takes the second branch and so reaches
        // the frame instead of passing for 0.
        if (roundness > 0) {
            s += roundness * (std::cos(theta) - s);
            g += roundness * (std::sin(theta) - g);
        } else if (roundness < 0 || std::isnan(roundness)) {
            s -= roundness * ((1 - std::sin(theta)) - s);
            g -= roundness * ((1 - std::cos(theta)) - g);
        }
    }
    // Scaling by s about centre leaves centre * (1 - s) as translation. The sum is still in the
    // section's own space, so it goes through the end frame below as a row vector before that
    // frame's translation is added.
    const math::Vec3d q = centre * (1 - s) - offset * g;
    frame::Xform x;
    for (int k = 0; k < 9; ++k) {
        x.m[k] = s * end.m[k];
    }
    for (int c = 0; c < 3; ++c) {
        x.m[9 + c] = q.x * end.m[c] + q.y * end.m[3 + c] + q.z * end.m[6 + c] + end.m[9 + c];
    }
    return x;
}

void placeCapRings(Scratch& scratch, const Piece& piece, const Detail* cross, bool withBackbone,
                   const frame::Xform& start, const frame::Xform& end, const CapShape& shape,
                   int64_t firstRow, int64_t lastRow) {
    EndSection first;
    EndSection last;
    if (cross) {
        // An open backbone has one more section than it has row steps; a closed one returns to its
        // first.
        const int64_t count = piece.rows + (piece.backboneWrap ? 0 : 1);
        const auto sectionAt = [&](int64_t r) {
            return piece.single ? piece.singleCross
                                : scratch.rowSections[static_cast<size_t>(piece.crossSlice + r)];
        };
        math::Vec3d* startAxis = nullptr;
        math::Vec3d* endAxis = nullptr;
        if (!withBackbone) {
            const int64_t e = piece.rows;
            const int64_t d = shape.divisions;
            // The axes are estimated from section centres only when there are enough rows beside
            // both caps; otherwise they stay at z. With d = 2 and e = 8 the start axis points from
            // row 3 to row 0 and the end axis from row 8 to row 5, both against rising rows.
            if (e + 1 > 2 * d) {
                const auto centreOf = [&](int64_t r) {
                    double radius = 0;
                    math::Vec3d c;
                    crossSectionCircle(*cross, sectionAt(r), radius, c, nullptr, scratch.capPoints);
                    return c;
                };
                first.axis = math::normalized(centreOf(0) - centreOf(d + 1));
                last.axis = math::normalized(centreOf(e - d - 1) - centreOf(e));
            }
            startAxis = &first.axis;
            endAxis = &last.axis;
        }
        // The estimate goes in as a hint and comes back aligned with the section, so it has to be
        // set before these calls.
        crossSectionCircle(*cross, sectionAt(0), first.radius, first.centre, startAxis, scratch.capPoints);
        crossSectionCircle(*cross, sectionAt(count - 1), last.radius, last.centre, endAxis,
                           scratch.capPoints);
        // The estimates point against the rows; negating both makes them run with the rows, as the
        // offsets below expect.
        if (!withBackbone) {
            first.axis = -first.axis;
            last.axis = -last.axis;
        }
    }
    // capRingXform subtracts the offset, so the opposite signs push the start pole backwards and
    // the end pole forwards. Radius 2 and scale 0.5 put each pole 1 away from its section's
    // centre, before the end frame is applied.
    const math::Vec3d startOffset = first.axis * (first.radius * shape.scale);
    const math::Vec3d endOffset = last.axis * (-shape.scale * last.radius);
    const int64_t n = shape.divisions;
    // Both caps grow from their pole inwards, the end cap by counting rows down. Ring n, the
    // full-size section, is not written here.
    for (int64_t t = 0; t < n; ++t) {
        setRow(scratch, firstRow + t, capRingXform(t, n, first.centre, start, shape.roundness, startOffset));
        setRow(scratch, lastRow - t, capRingXform(t, n, last.centre, end, shape.roundness, endOffset));
    }
}

}  // namespace zv::geo::sweep
