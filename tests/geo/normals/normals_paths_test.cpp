// The shortcuts of the normal computations against their general paths, bit
// for bit: normals stored as computed against the selective write, vertex
// normals written into pages against the list, and points of few corners,
// which skip the merging of groups that all agree, against the grouping of
// points with many corners.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "core/attribute.h"
#include "core/edge_group.h"
#include "core/element_group.h"
#include "core/strings_table.h"
#include "geo/normals/normal_attribute.h"
#include "geo/normals/normals.h"
#include "geo/normals/normals_test_geometry.h"
#include "geo/normals/normals_topology.h"
#include "support/detail_digest.h"

namespace zv::geo::normals {
namespace {

using math::Vec3;
using normals_test::Prim;

constexpr int kShortcutSide = 40;

// A bumpy lattice with a crease, over more than two pages of vertices; fans
// of 16 and 20 triangles around one point each (the second past the points
// of few corners); a cube; and primitives that give no normal: an open
// polygon, a two-vertex one and a zero-area triangle; and a point of no
// primitive.
void buildShortcutMesh(Detail& d) {
    std::vector<Vec3<float>> points;
    for (int r = 0; r < kShortcutSide; ++r) {
        for (int c = 0; c < kShortcutSide; ++c) {
            const double h =
                0.4 * std::sin(0.3 * c) * std::cos(0.2 * r) + (c > kShortcutSide / 2 ? 1.0 : 0.0);
            points.push_back({static_cast<float>(c), static_cast<float>(h), static_cast<float>(r)});
        }
    }
    std::vector<Prim> prims = normals_test::latticeCells(kShortcutSide, 7);
    for (const int spokes : {16, 20}) {
        const auto centre = static_cast<int64_t>(points.size());
        const float x = -5.0f * static_cast<float>(spokes);
        points.push_back({x, 0, 0});
        for (int i = 0; i < spokes; ++i) {
            const double a = 2 * 3.141592653589793 * i / spokes;
            const double y = spokes == 16 ? 0.0 : 0.3 * std::sin(3 * a);
            points.push_back({x + static_cast<float>(std::cos(a)), static_cast<float>(y),
                              static_cast<float>(std::sin(a))});
        }
        for (int i = 0; i < spokes; ++i) {
            prims.push_back({{centre, centre + 1 + i, centre + 1 + (i + 1) % spokes}});
        }
    }
    const auto cube = static_cast<int64_t>(points.size());
    for (const auto& [x, y, z] : std::vector<Vec3<float>>{
             {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}) {
        points.push_back({x + 60, y, z});
    }
    for (const auto& face : std::vector<std::vector<int64_t>>{
             {0, 1, 2, 3}, {4, 7, 6, 5}, {0, 4, 5, 1}, {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 5, 6, 2}}) {
        prims.push_back({{cube + face[0], cube + face[1], cube + face[2], cube + face[3]}});
    }
    const auto extra = static_cast<int64_t>(points.size());
    points.push_back({70, 0, 0});
    points.push_back({71, 0, 0});
    points.push_back({72, 0, 0});
    points.push_back({71, 1, 0});
    points.push_back({75, 5, 5});
    prims.push_back({{extra, extra + 1, extra + 3}, false});
    prims.push_back({{extra + 1, extra + 3}});
    prims.push_back({{extra, extra + 1, extra + 2}});
    normals_test::build(d, points, prims);
}

int64_t ownerElementCount(const Detail& d, AttributeOwner owner) {
    return d.attributes(owner).elementCount;
}

const double kSevens[] = {7, 7, 7};

// A normal attribute of the owner whose every value is 7.
void addSevens(Detail& d, AttributeOwner owner) {
    d.addAttribute(owner, "N", Storage::Float, 3, 4, kSevens);
}

// Normals stored as computed (a new attribute, or an old one written in
// full, zeros not kept) take the bits of the write that keeps zeros of a
// new attribute or that goes over a selection of every element.
TEST(NormalsPaths, NormalsStoredAsComputedMatchTheSelectiveWrite) {
    StringsTable strings;
    NormalScratch scratch;
    for (const AttributeOwner owner :
         {AttributeOwner::Point, AttributeOwner::Vertex, AttributeOwner::Primitive, AttributeOwner::Detail}) {
        for (const int method : {kWeightUniform, kWeightAngle, kWeightArea}) {
            for (const float cusp : owner == AttributeOwner::Vertex ? std::vector<float>{0, 20, 60, 180}
                                                                    : std::vector<float>{60}) {
                SCOPED_TRACE("owner " + std::to_string(static_cast<int>(owner)) + ", method " +
                             std::to_string(method) + ", cusp " + std::to_string(cusp));
                NormalEdit edit;
                edit.owner = owner;
                edit.method = method;
                edit.cuspAngle = cusp;
                edit.keepIfZero = false;
                Detail asComputed(&strings);
                buildShortcutMesh(asComputed);
                computeNormalAttribute(asComputed, edit, nullptr, scratch);
                Detail keepingZeros(&strings);
                buildShortcutMesh(keepingZeros);
                edit.keepIfZero = true;
                computeNormalAttribute(keepingZeros, edit, nullptr, scratch);
                EXPECT_EQ(test::digestOf(asComputed), test::digestOf(keepingZeros)) << "new attribute";
                if (owner == AttributeOwner::Detail) {
                    continue;
                }
                edit.keepIfZero = false;
                Detail overwritten(&strings);
                Detail selected(&strings);
                for (Detail* d : {&overwritten, &selected}) {
                    buildShortcutMesh(*d);
                    addSevens(*d, owner);
                    d->addGroup(owner, "all", false, false)->setRange(0, ownerElementCount(*d, owner), true);
                }
                computeNormalAttribute(overwritten, edit, nullptr, scratch);
                computeNormalAttribute(selected, edit,
                                       selected.groupTables[static_cast<size_t>(owner)].find("all"), scratch);
                EXPECT_EQ(test::digestOf(overwritten), test::digestOf(selected)) << "old attribute";
            }
        }
    }
}

// The vertex normals written into the pages of a store that holds other
// values are the list's, zeros included where a vertex gets none.
TEST(NormalsPaths, VertexNormalsInPagesMatchTheList) {
    StringsTable strings;
    EdgeGroup hard(&strings, "hard", false);
    for (int64_t p = 0; p + kShortcutSide < kShortcutSide * kShortcutSide; p += 13) {
        hard.add(p, p + kShortcutSide);
    }
    NormalScratch scratch;
    for (const int weighting : {kWeightUniform, kWeightAngle, kWeightArea, kWeightAngleFace}) {
        for (const double cusp : {0.0, 40.0, 180.0}) {
            for (const EdgeGroup* hardEdges :
                 {static_cast<const EdgeGroup*>(nullptr), static_cast<const EdgeGroup*>(&hard)}) {
                SCOPED_TRACE("weighting " + std::to_string(weighting) + ", cusp " + std::to_string(cusp) +
                             (hardEdges ? ", hard edges" : ""));
                Detail d(&strings);
                buildShortcutMesh(d);
                TrackedVector<float> list;
                computeVertexNormals(d, weighting, cusp, hardEdges, list, scratch);
                Attribute* n = d.addAttribute(AttributeOwner::Vertex, "N", Storage::Float, 3, 4, kSevens);
                auto& store = std::get<PageAttribute<float>>(n->values);
                computeVertexNormals(d, weighting, cusp, hardEdges, store, scratch);
                int64_t unset = 0;
                for (int64_t v = 0; v < d.vertexCount(); ++v) {
                    for (int64_t c = 0; c < 3; ++c) {
                        ASSERT_EQ(store.get(v, c), list[static_cast<size_t>(3 * v + c)]) << v << " " << c;
                    }
                    unset += list[static_cast<size_t>(3 * v)] == 0 &&
                                     list[static_cast<size_t>(3 * v + 1)] == 0 &&
                                     list[static_cast<size_t>(3 * v + 2)] == 0
                                 ? 1
                                 : 0;
                }
                // The open, two-vertex and zero-area polygons give none.
                EXPECT_GE(unset, 8);
            }
        }
    }
}

// Triangles 0 .. count - 1 of a fan of 20 around point 0, on a flat or a
// bumpy rim.
void buildTwentyFan(Detail& d, int count, bool bumpy) {
    std::vector<Vec3<float>> points = {{0, 0, 0}};
    for (int i = 0; i < 20; ++i) {
        const double a = 2 * 3.141592653589793 * i / 20;
        points.push_back({static_cast<float>(std::cos(a)),
                          bumpy ? static_cast<float>(0.4 * std::sin(3 * a)) : 0.0f,
                          static_cast<float>(std::sin(a))});
    }
    std::vector<Prim> prims;
    for (int i = 0; i < count; ++i) {
        prims.push_back({{0, 1 + i, 1 + (i + 1) % 20}});
    }
    normals_test::build(d, points, prims);
}

// Ten triangles of a fan around one point: alone, the point has few
// corners; among all twenty with the other ten masked out, it has many and
// its corners are grouped by merging. Both give the same bits.
TEST(NormalsPaths, PointsOfFewCornersMatchTheMergedGroups) {
    StringsTable strings;
    for (const bool bumpy : {false, true}) {
        for (const int weighting : {kWeightUniform, kWeightAngle, kWeightArea, kWeightAngleFace}) {
            for (const double cusp : {0.0, 15.0, 30.0, 60.0, 180.0}) {
                SCOPED_TRACE(std::string(bumpy ? "bumpy" : "flat") + ", weighting " +
                             std::to_string(weighting) + ", cusp " + std::to_string(cusp));
                Detail ten(&strings);
                buildTwentyFan(ten, 10, bumpy);
                Topology few;
                buildTopology(ten, few, weighting == kWeightArea);
                UnfilledVector<Vec3<float>> alone;
                TrackedVector<VertexChunk> chunks;
                vertexNormals(few, ten.vertexCount(), weighting, cusp, nullptr, alone, chunks, nullptr);

                Detail twenty(&strings);
                buildTwentyFan(twenty, 20, bumpy);
                Topology many;
                buildTopology(twenty, many, weighting == kWeightArea);
                TrackedVector<uint8_t> firstTen(20, 0);
                std::fill(firstTen.begin(), firstTen.begin() + 10, uint8_t{1});
                UnfilledVector<Vec3<float>> masked;
                vertexNormals(many, twenty.vertexCount(), weighting, cusp, &firstTen, masked, chunks,
                              nullptr);
                for (int64_t v = 0; v < ten.vertexCount(); ++v) {
                    EXPECT_EQ(masked[v], alone[v]) << "vertex " << v;
                }
            }
        }
    }
}

}  // namespace
}  // namespace zv::geo::normals
