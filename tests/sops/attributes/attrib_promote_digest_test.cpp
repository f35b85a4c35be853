/*
 * Builds a small quad grid in code, cooks a promote node over it with four sets of parameters and
 * compares the output digests with recorded values. The builder and the table of cases go to a
 * shared helper. The expected digests depend on the builder as much as on the node, so a change to
 * the grid or its attribute values calls for new digests.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/strings_table.h"
#include "sops/attributes/attrib_promote.h"
#include "sops/sop_digest_table.h"

namespace zv {
namespace {

using sop_test::DigestCase;

// A grid of 7 x 5 quads with a point float "h" of repeating values, a point
// string "tag" of a few texts and a primitive integer "part" of 4 pieces.
void buildPromoteInput(geo::Detail& d) {
    std::vector<std::array<double, 3>> points;
    std::vector<std::vector<int64_t>> quads;
    for (int j = 0; j <= 5; ++j) {
        for (int i = 0; i <= 7; ++i) {
            points.push_back({static_cast<double>(i), static_cast<double>(j), 0});
        }
    }
    for (int j = 0; j < 5; ++j) {
        for (int i = 0; i < 7; ++i) {
            // A row holds 8 points, so the quad above a is at a + 8. For i = 2 and j = 1 the
            // corners are 10, 11, 19 and 18.
            const int64_t a = j * 8 + i;
            quads.push_back({a, a + 1, a + 9, a + 8});
        }
    }
    sop_test::setPolylines(d, points, quads, true);
    geo::Attribute* h = d.addAttribute(geo::AttributeOwner::Point, "h", geo::Storage::Float, 1, 0, nullptr);
    geo::Attribute* tag =
        d.addAttribute(geo::AttributeOwner::Point, "tag", geo::Storage::String, 1, 0, nullptr);
    const char* const texts[] = {"b", "a", "c", "a", "b"};
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        // Rounding down to half steps makes values repeat, so a mode has real counts to compare:
        // points 2 and 3 both get 1.
        h->setFromDouble(p, 0, std::floor(3 * std::sin(0.7 * p)) * 0.5);
        tag->setFromDouble(p, 0, tag->addString(texts[p % 5]));
    }
    geo::Attribute* part =
        d.addAttribute(geo::AttributeOwner::Primitive, "part", geo::Storage::Int, 1, 0, nullptr);
    for (int64_t q = 0; q < d.primitiveCount(); ++q) {
        // The 35 quads do not divide evenly: pieces 0 to 2 get 9 quads and piece 3 gets 8.
        part->setFromDouble(q, 0, static_cast<double>(q % 4));
    }
}

TEST(AttribPromoteDigest, OutputsStayBitForBit) {
    const std::vector<DigestCase> cases = {
        {"the mode of the points to the detail",
         {{"inname", 0, 0, "h"}, {"inclass", 0, 2}, {"outclass", 0, 0}, {"method", 0, 3}},
         0x9603f32e0c3fb5eb},
        {"the median of the points to the primitives",
         {{"inname", 0, 0, "h"}, {"inclass", 0, 2}, {"outclass", 0, 1}, {"method", 0, 4}},
         0x1cc9e9760b9a0a9c},
        {"the mode of the strings to the primitives",
         {{"inname", 0, 0, "tag"}, {"inclass", 0, 2}, {"outclass", 0, 1}, {"method", 0, 3}},
         0x67ffec26bc68bff7},
        {"the mode of the primitives by pieces",
         {{"inname", 0, 0, "part"},
          {"inclass", 0, 1},
          {"outclass", 0, 1},
          {"usepieceattrib", 0, 1},
          {"pieceattrib", 0, 0, "part"},
          {"method", 0, 3}},
         0x9fc016c2937c7e6e},
    };
    sop_test::expectDigests<AttribPromote>(cases, buildPromoteInput, 3, "attribpromote1");
}

}  // namespace
}  // namespace zv
