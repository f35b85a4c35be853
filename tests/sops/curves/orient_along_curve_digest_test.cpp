/*
 * Pins the numeric output of OrientAlongCurve to stored digests, so that a change in the computed
 * bits fails a test even when it is too small to see. A builder makes one fixed set of curves, and
 * each case pairs parameter settings with the digest they must give. The shared digest helper
 * takes the cases and the builder and cooks the node through them.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/strings_table.h"
#include "sops/curves/orient_along_curve.h"
#include "sops/sop_digest_table.h"

namespace zv {
namespace {

using sop_test::DigestCase;

// An open helix of 24 points, a closed wavy ring of 16 and a polyline of
// two points.
void buildCurves(geo::Detail& d) {
    std::vector<std::array<double, 3>> points;
    std::vector<std::vector<int64_t>> curves(3);
    for (int k = 0; k < 24; ++k) {
        curves[0].push_back(static_cast<int64_t>(points.size()));
        points.push_back({std::cos(0.4 * k), std::sin(0.4 * k), 0.15 * k});
    }
    for (int k = 0; k < 16; ++k) {
        curves[1].push_back(static_cast<int64_t>(points.size()));
        // Sixteen of these steps make 6.2831853, one full turn, so the last point stops one step
        // short of the first and the closing edge comes from the closed flag.
        const double a = 0.3926990816987241 * k;
        points.push_back({4 + 2 * std::cos(a), 2 * std::sin(a), 0.3 * std::sin(3 * a)});
    }
    for (int k = 0; k < 2; ++k) {
        curves[2].push_back(static_cast<int64_t>(points.size()));
        points.push_back({-3.0, static_cast<double>(k), 1.0});
    }
    sop_test::setPolylines(d, points, curves);
    // Comes after setPolylines, once primitive 1 exists; the helix and the two-point line stay
    // open.
    d.primClosed.set(1, 0, 1);
}

TEST(OrientAlongCurveDigest, OutputsStayBitForBit) {
    // A setting reads as name, component, value and optional text, so the two "upvector" entries
    // fill components 0 and 1 of one parameter.
    const std::vector<DigestCase> cases = {
        {"defaults", {}, 0xacd2a167788caf2c},
        {"every output on the vertices",
         {{"class", 0, 1},
          {"outputxaxis", 0, 1},
          {"outputtranslation", 0, 1},
          {"outputquaternion", 0, 1},
          {"outputtransform3", 0, 1},
          {"outputtransform4", 0, 1}},
         0x00c544275226afdd},
        {"custom up with twists",
         {{"upvectortype", 0, 4},
          {"upvector", 0, 1},
          {"upvector", 1, 0.5},
          {"roll", 0, 1},
          {"fulltwists", 0, 2}},
         0xe7e92ddfb7382c51},
        {"3x3 transforms on the points, as a path deformation asks",
         {{"normalize", 0, 0},
          {"outputyaxis", 0, 0},
          {"outputzaxis", 0, 0},
          {"outputtransform3", 0, 1},
          {"transform3name", 0, 0, "__pd_transform"}},
         0x253ab58b8ad0bcce},
    };
    sop_test::expectDigests<OrientAlongCurve>(cases, buildCurves, 1, "orient1");
}

}  // namespace
}  // namespace zv
