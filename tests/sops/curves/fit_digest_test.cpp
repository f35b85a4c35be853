/*
 * Pins the exact output of Fit by comparing digests of its geometry with recorded ones. fitCases
 * lists the parameter writes, the expected digest and, where needed, a builder of its own; the
 * test loop builds the input, connects a new Fit, applies the writes, cooks and compares. Two
 * builders supply the input: a few curves of very different shape and length, and a grid of
 * thousands of small quads that share points. Their formulas are part of what the digests record,
 * so changing a constant in them invalidates the digests of the cases that use them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "sops/curves/fit.h"
#include "sops/sop_digest.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::ParmWrite;
using Owner = geo::AttributeOwner;

// One cook of Fit: the writes made on top of the node's defaults and the digest that the output
// must have.
struct FitCase {
    const char* label;
    std::vector<ParmWrite> writes;
    uint64_t digest;
    // The input; null: buildInput.
    void (*build)(geo::Detail&) = nullptr;
};

// A closed wavy ring of 240 points, an open spiral of 160 points, an open
// polyline of 5 and a closed triangle, each on points of its own; points
// carry "Cd" and a double "heat", primitives an "id".
void buildInput(geo::Detail& d) {
    const int32_t sizes[] = {240, 160, 5, 3};
    const bool closed[] = {true, false, false, true};
    int64_t points = 0;
    for (const int32_t n : sizes) {
        points += n;
    }
    // Each curve has points of its own, so points and vertices have the same count: 240 + 160 + 5
    // + 3 = 408.
    d.setPointCount(points);
    d.setVertexAndPrimitiveCounts(points, 4);
    geo::Attribute* cd =
        d.addAttribute(Owner::Point, "Cd", geo::Storage::Float, 3, geo::kTypeInfoColor, nullptr);
    geo::Attribute* heat = d.addAttribute(Owner::Point, "heat", geo::Storage::Double, 1, 0, nullptr);
    geo::Attribute* id = d.addAttribute(Owner::Primitive, "id", geo::Storage::Int, 1, 0, nullptr);
    int64_t p = 0;
    for (int prim = 0; prim < 4; ++prim) {
        const int32_t n = sizes[prim];
        d.setPrimitive(prim, p, n, closed[prim]);
        id->setFromDouble(prim, 0, 10 + prim);
        for (int32_t i = 0; i < n; ++i, ++p) {
            // Stays below 1, so the last ring point stops one step short of the first and the
            // closed flag adds the missing edge.
            const double t = static_cast<double>(i) / n;
            // Used as it stands by the two short curves. The square term bends them: the triangle
            // gets the corners (0, 0, 0), (1, 0.3, 0.1) and (2, 1.2, 0.2), which do not lie on one
            // line.
            double xyz[3] = {static_cast<double>(i), 0.3 * i * i, 0.1 * i};
            if (prim == 0) {
                // The radius swings between 1.95 and 2.05 in 17 waves per turn.
                const double r = 2 + 0.05 * std::sin(17 * t * 6.283185307179586);
                xyz[0] = r * std::cos(t * 6.283185307179586);
                xyz[1] = r * std::sin(t * 6.283185307179586);
                xyz[2] = 0.02 * std::cos(5 * i);
            } else if (prim == 1) {
                // The radius grows from 1 towards 4 while z climbs towards 4, so the spiral never
                // meets itself.
                xyz[0] = (1 + 3 * t) * std::cos(12 * t);
                xyz[1] = (1 + 3 * t) * std::sin(12 * t);
                xyz[2] = 4 * t;
            }
            for (int k = 0; k < 3; ++k) {
                d.P()->setFromDouble(p, k, xyz[k]);
            }
            // p runs on across the curves, so vertex and point numbers are equal throughout.
            d.setVertexPoint(p, p);
            // This component starts again at 0 on each curve, whereas the next one and heat run on
            // over the point numbers.
            cd->setFromDouble(p, 0, t);
            cd->setFromDouble(p, 1, std::fmod(0.37 * static_cast<double>(p), 1.0));
            heat->setFromDouble(p, 0, std::sin(0.1 * static_cast<double>(p)));
        }
    }
}

// A 40 x 80 grid of closed quads on shared points with a point "Cd": far
// more primitives than one thread's block of the fit.
void buildQuads(geo::Detail& d) {
    constexpr int32_t kRows = 40;
    constexpr int32_t kCols = 80;
    // A grid of 40 x 80 cells has 41 x 81 = 3321 points, but 4 * 3200 = 12,800 vertices, as
    // neighbouring quads share their corners.
    d.setPointCount((kRows + 1) * (kCols + 1));
    d.setVertexAndPrimitiveCounts(4 * kRows * kCols, kRows * kCols);
    geo::Attribute* cd =
        d.addAttribute(Owner::Point, "Cd", geo::Storage::Float, 3, geo::kTypeInfoColor, nullptr);
    for (int32_t r = 0; r <= kRows; ++r) {
        for (int32_t c = 0; c <= kCols; ++c) {
            const int64_t p = r * (kCols + 1) + c;
            d.P()->setFromDouble(p, 0, 0.1 * c);
            d.P()->setFromDouble(p, 1, 0.05 * std::sin(0.3 * c + 0.7 * r));
            d.P()->setFromDouble(p, 2, 0.1 * r);
            for (int k = 0; k < 3; ++k) {
                cd->setFromDouble(p, k, std::fmod(0.013 * static_cast<double>(p * (k + 1)), 1.0));
            }
        }
    }
    int64_t v = 0;
    for (int32_t r = 0; r < kRows; ++r) {
        for (int32_t c = 0; c < kCols; ++c) {
            const int64_t prim = r * kCols + c;
            const int64_t corner = r * (kCols + 1) + c;
            d.setPrimitive(prim, v, 4, true);
            // Goes round the cell instead of row by row: quad 0 uses points 0, 1, 82 and 81. In
            // plain numerical order the outline would cross itself.
            for (const int64_t p : {corner, corner + 1, corner + kCols + 2, corner + kCols + 1}) {
                d.setVertexPoint(v++, p);
            }
        }
    }
}

// The table is built on the first call and kept, so the returned reference stays valid. A fourth
// value in a write is text, as for group: "1-2" picks the spiral and the short polyline, and
// "0-1199 1700-2999" picks 2500 of the 3200 quads, with unselected ones both between and after
// them.
const std::vector<FitCase>& fitCases() {
    static const std::vector<FitCase> table = {
        {"approximation", {}, 0xa9d229519fd2e1fd},
        {"fine approximation, smoothed", {{"tol", 0, 0.0005}, {"smooth", 0, 0.4}}, 0x135c569e02ec8b5d},
        {"approximated bezier of order 3",
         {{"type", 0, 1}, {"orderu", 0, 3}, {"tol", 0, 0.002}},
         0x35e7c11d1c5f964a},
        {"global interpolation", {{"method", 0, 1}}, 0x53adfa92bd947682},
        {"centripetal interpolation, always closed",
         {{"method", 0, 1}, {"dataparmu", 0, 2}, {"closeu", 0, 1}},
         0x3d21095de2345973},
        {"local interpolation with corners, bezier",
         {{"method", 0, 1}, {"scope", 0, 1}, {"corners", 0, 1}, {"type", 0, 1}},
         0x5c1fa07ec2141660},
        {"breakpoints of order 5", {{"method", 0, 1}, {"scope", 0, 2}, {"orderu", 0, 5}}, 0xefa0eb24c57d90d7},
        {"uniform interpolation of a group",
         {{"method", 0, 1}, {"dataparmu", 0, 0}, {"group", 0, 0, "1-2"}},
         0xc2b6ba8e4a80d6cf},
        {"quads approximated at order 11", {{"orderu", 0, 11}}, 0x61202d18227dce0a, buildQuads},
        {"quads interpolated as bezier curves, a group between kept ones",
         {{"method", 0, 1}, {"type", 0, 1}, {"group", 0, 0, "0-1199 1700-2999"}},
         0x16bdba0036d10a26,
         buildQuads},
    };
    return table;
}

TEST(FitDigest, OutputsStayBitForBit) {
    for (const FitCase& c : fitCases()) {
        SCOPED_TRACE(c.label);
        // Strings, source and node are new for each case, so no parameter carries over and a row
        // can be read on its own.
        StringsTable strings;
        sop_test::SourceSop source{&strings};
        (c.build ? c.build : buildInput)(*source.output());
        Fit node{1, TrackedString("fit1"), &strings, 0};
        ASSERT_TRUE(node.connect(0, &source, 0));
        // Stops if a write is refused; the digest would otherwise be compared under the wrong
        // settings.
        ASSERT_TRUE(sop_test::applyWrites(node, c.writes));
        ASSERT_EQ(sop_test::cookFailure(node), "no failure");
        // Catches an empty result separately, as a digest mismatch alone would not tell that
        // nothing was made.
        EXPECT_GT(node.outputGeo(0)->primitiveCount(), 0);
        // Both sides are turned into hexadecimal text, so a mismatch prints in the same notation
        // as the table.
        EXPECT_EQ(sop_test::hexDigest(sop_test::geometryDigest(*node.outputGeo(0))),
                  sop_test::hexDigest(c.digest));
    }
}

}  // namespace
}  // namespace zv
