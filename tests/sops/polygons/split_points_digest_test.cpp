/*
 * Guards the output of SplitPoints on large geometry by comparing digests with stored values. One
 * builder makes the source for all cases, and a case differs from the others only in the
 * parameters it sets before the cook. The stored digests depend on everything the builder writes,
 * so a change to the source calls for new digests even when the node behaves as before.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "sops/polygons/split_points.h"
#include "sops/sop_digest_table.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using geo::Storage;
using sop_test::DigestCase;

// Since 150 is divisible by 3, q % 3 equals the quad's column % 3, so the quads with the tilted
// "N" form whole columns of the grid.
constexpr int64_t kSide = 150;
constexpr int64_t kFan = 20000;

// A grid of 150 x 150 quads beside a fan of 20,000 triangles around one
// point, 150,000 vertices in all: vertex "N" differs on every third quad and
// by fifty values at the fan's centre, primitive "piece" counts thousands of
// primitives; an unordered and an ordered point group, a group of four in
// five vertices and an edge group with edges along the quads and across
// them.
void buildSplitSource(geo::Detail& d) {
    const int64_t w = kSide + 1;
    std::vector<std::array<double, 3>> points;
    for (int64_t j = 0; j < w; ++j) {
        for (int64_t i = 0; i < w; ++i) {
            points.push_back({static_cast<double>(i), static_cast<double>(j), 0});
        }
    }
    // The grid fills points 0 to 22,800 (151 x 151), which makes the centre point 22,801 and the
    // first rim point 22,802.
    const auto centre = static_cast<int64_t>(points.size());
    points.push_back({-50, -50, 1});
    for (int64_t t = 0; t < kFan; ++t) {
        points.push_back({static_cast<double>(t % 200), static_cast<double>(t / 200), 2});
    }
    std::vector<std::vector<int64_t>> prims;
    for (int64_t j = 0; j < kSide; ++j) {
        for (int64_t i = 0; i < kSide; ++i) {
            const int64_t a = j * w + i;
            prims.push_back({a, a + 1, a + w + 1, a + w});
        }
    }
    for (int64_t t = 0; t < kFan; ++t) {
        // The modulo closes the fan: triangle 19,999 ends on the rim point where triangle 0
        // begins.
        prims.push_back({centre, centre + 1 + t, centre + 1 + (t + 1) % kFan});
    }
    sop_test::setPolylines(d, points, prims, true);

    geo::Attribute* normal = d.addAttribute(AttributeOwner::Vertex, "N", Storage::Float, 3, 0, nullptr);
    geo::Attribute* piece = d.addAttribute(AttributeOwner::Primitive, "piece", Storage::Int, 1, 0, nullptr);
    for (int64_t q = 0; q < d.primitiveCount(); ++q) {
        piece->setFromDouble(q, 0, static_cast<double>(q / 1000));
        const geo::PrimitiveInfo info = d.primitiveInfo(q);
        for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
            // The centre is the first vertex of its triangle. Its x value runs from 0 to 0.49 in
            // steps of 0.01, and 400 triangles share each value.
            const bool fanCentre = q >= kSide * kSide && v == info.start;
            normal->setFromDouble(v, 0, fanCentre ? 0.01 * static_cast<double>(q % 50) : 0.0);
            normal->setFromDouble(v, 1, q < kSide * kSide && q % 3 == 0 ? 1.0 : 0.0);
            normal->setFromDouble(v, 2, 1.0);
        }
    }
    geo::ElementGroup* odd = d.addGroup(AttributeOwner::Point, "odd", false, false);
    for (int64_t p = 1; p < d.pointCount(); p += 2) {
        odd->add(p);
    }
    geo::ElementGroup* row = d.addGroup(AttributeOwner::Point, "row", true, false);
    // Adding from 150 down to 0 makes the stored order differ from the numeric one, so losing the
    // order changes the group.
    for (int64_t p = w - 1; p >= 0; --p) {
        row->add(p);
    }
    geo::ElementGroup* some = d.addGroup(AttributeOwner::Vertex, "some", false, false);
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        if (v % 5 != 0) {
            some->add(v);
        }
    }
    geo::EdgeGroup* seam = d.edgeGroups.create("seam", false);
    for (int64_t i = 0; i < kSide; ++i) {
        // The first edge is a side between the quad rows 0 and 1, the second the diagonal of quad
        // i, which is no side of it.
        seam->add(w + i, w + i + 1);
        seam->add(i, w + i + 1);
    }
    seam->add(centre, centre + 1);
}

TEST(SplitPointsDigest, LargeSplitsStayBitForBit) {
    // Points 0 to 20,000 lie within the grid, so that case leaves the fan alone. Primitive 22,500
    // is the first fan triangle, so the last case selects 11,001 quads and 7,501 triangles.
    const std::vector<DigestCase> cases = {
        {"every vertex its own point", {}, 0x60749e57311b4ada},
        {"the vertices of a range of points",
         {{"grouptype", 0, 2}, {"group", 0, 0, "0-20000"}},
         0x0a208b5c720e28c0},
        {"a vertex group", {{"grouptype", 0, 1}, {"group", 0, 0, "some"}}, 0x1b311a50ca6711a8},
        {"classes by N", {{"useattrib", 0, 1}}, 0xeccdecb615754a16},
        {"classes by N and piece, promoted",
         {{"useattrib", 0, 1}, {"attribname", 0, 0, "N piece"}, {"promote", 0, 1}},
         0xed22c61f5aff1fb6},
        {"classes by N among ranges of primitives, promoted",
         {{"grouptype", 0, 3},
          {"group", 0, 0, "0-11000 22500-30000"},
          {"useattrib", 0, 1},
          {"promote", 0, 1}},
         0xd40b1ba420ef2f0b},
    };
    sop_test::expectDigests<SplitPoints>(cases, buildSplitSource, 2, "splitpoints1");
}

}  // namespace
}  // namespace zv
