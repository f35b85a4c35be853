/*
 * Pins four cooks of PolyWire on one input by digest, so that a change in the output's bits shows.
 * For each case expectDigests has buildWires fill a new source, applies the writes, cooks and
 * compares.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "sops/sop_digest_table.h"
#include "sops/surfaces/poly_wire.h"

namespace zv {
namespace {

using sop_test::DigestCase;

// Three polylines meeting at point 0, one of them bent, and a closed ring of
// 9 points apart, with a point attribute.
void buildWires(geo::Detail& d) {
    std::vector<std::array<double, 3>> points = {{0, 0, 0},    {1, 0.2, 0}, {2, 0.1, 0.3}, {-0.5, 1, 0},
                                                 {-1, 2, 0.5}, {0, -1, 0},  {0.3, -2, 0.1}};
    // The fourth list starts empty and receives the ring's points, numbers 7 to 15.
    std::vector<std::vector<int64_t>> wires = {{0, 1, 2}, {0, 3, 4}, {0, 5, 6}, {}};
    for (int k = 0; k < 9; ++k) {
        // The size before the push is the number the new point will get, so this must come first.
        wires[3].push_back(static_cast<int64_t>(points.size()));
        // A step of 2 pi / 9, or 40 degrees.
        const double a = 0.6981317007977318 * k;
        points.push_back({5 + std::cos(a), std::sin(a), 0.3 * std::sin(2 * a)});
    }
    sop_test::setPolylines(d, points, wires);
    // setPolylines gives one closed flag to all curves, here open, so the ring is closed
    // separately.
    d.primClosed.set(3, 0, 1);
    geo::Attribute* mass =
        d.addAttribute(geo::AttributeOwner::Point, "mass", geo::Storage::Float, 1, 0, nullptr);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        // Runs from 0.5 at point 0 to 2.0 at point 15.
        mass->setFromDouble(p, 0, 0.5 + 0.1 * static_cast<double>(p));
    }
}

TEST(PolyWireDigest, OutputsStayBitForBit) {
    const std::vector<DigestCase> cases = {
        {"defaults", {}, 0x8981d673aef68c23},
        {"seven divisions, three segments, textured",
         {{"radius", 0, 0.15}, {"div", 0, 7}, {"segs", 0, 3}, {"dotexture", 0, 1}},
         0x3d7d090894593f4f},
        {"joints uncorrected, unsmoothed", {{"jointcorrect", 0, 0}, {"smooth", 0, 0}}, 0x42a4a2f6c5fcbe0c},
        {"up vector",
         {{"upenable", 0, 1}, {"upvector", 0, 0}, {"upvector", 1, 0}, {"upvector", 2, 1}},
         0xdbba2182d9b62c27},
    };
    sop_test::expectDigests<PolyWire>(cases, buildWires, 1, "polywire1");
}

}  // namespace
}  // namespace zv
