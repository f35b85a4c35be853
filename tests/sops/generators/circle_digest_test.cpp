// Every output bit of the circle, pinned by digest: the polygon in each arc
// type, the NURBS and Bezier curves through samples in each arc type and
// order, the exact circles, each plane and winding, placement, and sizes
// past one stretch of elements.

#include <gtest/gtest.h>

#include <vector>

#include "sops/generators/generator_digests.h"
#include "sops/sop_factories.h"

namespace zv::circle_digest {
namespace {

using sop_test::expectGeneratorDigests;
using sop_test::joined;
using sop_test::ParmWrite;

using Writes = std::vector<ParmWrite>;

// Puts the arc settings in front of the caller's own writes, so the extra ones come last in the
// list. The range of 30 to 250 degrees spans 220 and starts and ends off the axes. Every arc
// digest depends on these two angles.
Writes arc(int type, int arcType, Writes more = {}) {
    more.insert(
        more.begin(),
        {{"type", 0, double(type)}, {"arc", 0, double(arcType)}, {"angle", 0, 30}, {"angle", 1, 250}});
    return more;
}

// Turns "imperfect" off, which selects the exact circle. The order then decides the number of
// control points, and neither arc type nor divisions need setting.
Writes perfect(int type, int order) {
    return {{"type", 0, double(type)}, {"imperfect", 0, 0}, {"order", 0, double(order)}};
}

// Unequal radii, an offset, three different angles and a scale, so that swapping two axes or two
// steps of the placement alters the bits. Editing a value here changes the digest of each case
// that joins this list.
const Writes kPlaced = {{"rad", 0, 2}, {"rad", 1, 0.5}, {"t", 0, 1},   {"t", 1, -1},     {"t", 2, 0.5},
                        {"r", 0, 30},  {"r", 1, 60},    {"r", 2, -20}, {"scale", 0, 1.5}};

// A digest shows that something changed but not what; the case name is the first clue, and the
// circle tests with worked positions help to find the cause. The open and sliced NURBS arcs share
// one digest because a curve has no slices and both come out as the same open curve.
TEST(CircleDigests, PolygonsCurvesAndExactCircles) {
    expectGeneratorDigests(
        {
            {"defaults", {}, 0x474c6bb08eab0256},
            {"open arc", arc(0, 1), 0x3c693d2f794e1bff},
            {"closed arc", arc(0, 2), 0xd5ae102048115f24},
            {"sliced arc", arc(0, 3), 0xdc49a9936fb65905},
            {"one division", {{"divs", 0, 1}}, 0x76bbddf89bef1d29},
            {"two divisions, open arc", arc(0, 1, {{"divs", 0, 2}}), 0xf0e21d5355b7807e},
            {"yz plane, not reversed", {{"orient", 0, 1}, {"reverse", 0, 0}}, 0x2e8c858e55bfacbe},
            {"zx plane, placed", joined(kPlaced, {{"orient", 0, 2}}), 0x78de4fe2b409338f},
            {"polygon past a stretch", {{"divs", 0, 40000}}, 0x180506b4b22edbf5},
            {"sliced arc past a stretch", arc(0, 3, {{"divs", 0, 30000}}), 0x72da68b9d5263cbb},
            {"nurbs through samples", {{"type", 0, 1}}, 0x4585714521580525},
            {"nurbs through samples, order 2", {{"type", 0, 1}, {"order", 0, 2}}, 0x6ef9492f2a5d3bbd},
            {"nurbs through samples, order 5, placed", joined(kPlaced, {{"type", 0, 1}, {"order", 0, 5}}),
             0x4dff8d2bea8b91fb},
            {"nurbs open arc", arc(1, 1), 0x6e726e9299481cc8},
            {"nurbs closed arc, order 3", arc(1, 2, {{"order", 0, 3}}), 0x8a79b541ecec5a24},
            {"nurbs sliced arc", arc(1, 3), 0x6e726e9299481cc8},
            {"nurbs of two samples", {{"type", 0, 1}, {"divs", 0, 2}}, 0x6b58a1a8322d7a30},
            {"bezier through samples", {{"type", 0, 2}}, 0xed1cd5c5322f1d5d},
            {"bezier open arc, order 3", arc(2, 1, {{"order", 0, 3}}), 0x13f0c856243bb9c1},
            {"bezier closed arc", arc(2, 2), 0x384931361840670d},
            {"nurbs past a stretch", {{"type", 0, 1}, {"divs", 0, 30000}}, 0xdada6e0bb1976c67},
            {"bezier open arc past a stretch", arc(2, 1, {{"divs", 0, 20000}}), 0xc08765b889368494},
            {"nurbs closed arc past a stretch", arc(1, 2, {{"divs", 0, 20000}}), 0x9844f70cc86cf626},
            {"exact nurbs, order 2", perfect(1, 2), 0x8243d746ad2c1b38},
            {"exact nurbs, order 3", perfect(1, 3), 0x7fa7f3172b61cfe3},
            {"exact nurbs, order 4", perfect(1, 4), 0xa96e65af0d0918dd},
            {"exact nurbs, order 7, yz plane", joined(perfect(1, 7), {{"orient", 0, 1}}), 0xf04e83b6126e710f},
            {"exact bezier, order 3", perfect(2, 3), 0x11cbafda13a00048},
            {"exact bezier, order 5", perfect(2, 5), 0x69c6fcddc213e56a},
        },
        makeCircle);
}

}  // namespace
}  // namespace zv::circle_digest
