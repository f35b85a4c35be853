/*
 * Pins the extrusion of open polylines to recorded digests: buildCurves makes the input, each case
 * adds its parameters, and the digest of the output has to equal the constant beside them. The
 * cases cover plain sides, divisions with the output groups, and twisted point normals with
 * texture coordinates.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "sops/polygons/poly_extrude.h"
#include "sops/sop_digest_table.h"

namespace zv {
namespace {

using sop_test::DigestCase;

// Two open polylines, a wave of 10 points and a bent one of 5, with a point
// attribute and an edge group along the wave.
void buildCurves(geo::Detail& d) {
    std::vector<std::array<double, 3>> points;
    std::vector<std::vector<int64_t>> curves(2);
    for (int k = 0; k < 10; ++k) {
        // The size before the push is the number the new point gets, so the second curve begins at
        // point 10.
        curves[0].push_back(static_cast<int64_t>(points.size()));
        points.push_back({0.4 * k, 0.3 * std::sin(0.9 * k), 0.05 * k});
    }
    for (int k = 0; k < 5; ++k) {
        curves[1].push_back(static_cast<int64_t>(points.size()));
        // Runs along x up to (1, 3, 0) at k = 2, then turns towards +y and ends at (1, 4, 0) for k
        // = 4.
        points.push_back({k < 3 ? 0.5 * k : 1.0, 3 + (k < 3 ? 0 : 0.5 * (k - 2)), 0});
    }
    sop_test::setPolylines(d, points, curves);
    geo::Attribute* mass =
        d.addAttribute(geo::AttributeOwner::Point, "mass", geo::Storage::Float, 1, 0, nullptr);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        mass->setFromDouble(p, 0, 0.25 * static_cast<double>(p));
    }
    geo::EdgeGroup* seam = d.edgeGroups.create("seam", false);
    seam->add(1, 2);
    seam->add(2, 3);
}

TEST(PolyExtrudeCurvesDigest, OutputsStayBitForBit) {
    const std::vector<DigestCase> cases = {
        {"extruded", {{"dist", 0, 0.5}}, 0x27721325917badf6},
        {"divisions, back, every group",
         {{"dist", 0, 0.4},
          {"divs", 0, 3},
          {"outputback", 0, 1},
          {"outputfrontgrp", 0, 1},
          {"outputbackgrp", 0, 1},
          {"outputsidegrp", 0, 1},
          {"outputfrontseamgrp", 0, 1},
          {"outputbackseamgrp", 0, 1}},
         0xe08169e8f0ed12f7},
        {"point normals, twisted, uvs",
         {{"extrusionmode", 0, 1}, {"dist", 0, -0.3}, {"twist", 0, 40}, {"divs", 0, 2}, {"uvstyle", 0, 1}},
         0x92fdd9535d19748e},
    };
    sop_test::expectDigests<PolyExtrude>(cases, buildCurves, 1, "polyextrude1");
}

}  // namespace
}  // namespace zv
