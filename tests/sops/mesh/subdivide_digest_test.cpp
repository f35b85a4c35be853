/*
 * Pins the exact output of Subdivide: one fixed mesh is cooked under seven parameter sets, and a
 * digest of each result is compared with a stored 64-bit value. buildInput makes the mesh,
 * subdivideCases pairs the parameter sets with their digests, and the single test hands both to
 * expectDigests. The stored values belong to this input, so a change to a coordinate, an attribute
 * or the element order in buildInput affects all the cases at once.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "sops/mesh/subdivide.h"
#include "sops/sop_digest_table.h"

namespace zv::subdivide_digest {
namespace {

using sop_test::DigestCase;
using Owner = geo::AttributeOwner;

// A wavy 6 x 5 grid of quads with one quad left out, and beside it a fan of
// 40 triangles around one point; points carry "Cd", vertices "uv", and the
// primitive group "fan" holds the triangles.
void buildInput(geo::Detail& d) {
    std::vector<std::array<double, 3>> points;
    for (int j = 0; j <= 5; ++j) {
        for (int i = 0; i <= 6; ++i) {
            points.push_back({double(i), double(j), 0.2 * std::sin(1.1 * i + 0.6 * j)});
        }
    }
    std::vector<std::vector<int64_t>> prims;
    for (int j = 0; j < 5; ++j) {
        for (int i = 0; i < 6; ++i) {
            // Leaving out this quad opens a hole inside the grid, so there is an inner boundary
            // besides the outer one; 29 quads remain.
            if (i == 2 && j == 3) {
                continue;
            }
            const int64_t a = 7 * j + i;
            prims.push_back({a, a + 1, a + 8, a + 7});
        }
    }
    const auto centre = static_cast<int64_t>(points.size());
    points.push_back({10, 2.5, 0.5});
    for (int k = 0; k < 40; ++k) {
        const double a = 6.283185307179586 * k / 40;
        // The rim has radius 2 about x = 10, so it starts at x = 8 and stays clear of the grid,
        // which ends at 6.
        points.push_back({10 + 2 * std::cos(a), 2.5 + 2 * std::sin(a), 0.3 * std::cos(3 * a)});
    }
    const auto firstFan = static_cast<int64_t>(prims.size());
    for (int64_t k = 0; k < 40; ++k) {
        // The modulo closes the fan: the centre is point 42 and the rim 43 to 82, so k = 39 gives
        // the triangle 42, 82, 43.
        prims.push_back({centre, centre + 1 + k, centre + 1 + (k + 1) % 40});
    }
    sop_test::setPolylines(d, points, prims, true);
    geo::Attribute* cd =
        d.addAttribute(Owner::Point, "Cd", geo::Storage::Float, 3, geo::kTypeInfoColor, nullptr);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        cd->setFromDouble(p, 0, std::fmod(0.31 * static_cast<double>(p), 1.0));
        cd->setFromDouble(p, 2, static_cast<double>(p % 3) / 3);
    }
    geo::Attribute* uv =
        d.addAttribute(Owner::Vertex, "uv", geo::Storage::Float, 3, geo::kTypeInfoTexture, nullptr);
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        // Numbering by vertex and not by point lets the corners that meet at a point have
        // different values, so the channel has seams.
        uv->setFromDouble(v, 0, static_cast<double>(v % 4) / 4);
        uv->setFromDouble(v, 1, static_cast<double>(v % 5) / 5);
    }
    geo::ElementGroup* fan = d.addGroup(Owner::Primitive, "fan", false, false);
    for (int64_t p = firstFan; p < d.primitiveCount(); ++p) {
        fan->add(p);
    }
}

const std::vector<DigestCase>& subdivideCases() {
    static const std::vector<DigestCase> table = {
        {"defaults", {}, 0x7795d5d22743e9e9},
        {"two levels", {{"iterations", 0, 2}}, 0x8a5edf732fc0e439},
        {"classic", {{"algorithm", 0, 0}, {"iterations", 0, 2}}, 0x3c56191d507b3be5},
        {"render compatible", {{"algorithm", 0, 1}}, 0xd7cdbccea638b1e5},
        {"loop", {{"algorithm", 0, 3}, {"iterations", 0, 2}}, 0xd8ec5fa8cddd3e9e},
        {"bilinear", {{"algorithm", 0, 4}}, 0xecd18cc5c9568696},
        {"the fan only", {{"subdivide", 0, 0, "fan"}, {"iterations", 0, 2}}, 0x88f2976cdfcd0b16},
    };
    return table;
}

TEST(SubdivideDigest, OutputsStayBitForBit) {
    sop_test::expectDigests<Subdivide>(subdivideCases(), buildInput, 11, "subdivide1");
}

}  // namespace
}  // namespace zv::subdivide_digest
