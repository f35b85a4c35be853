// Every bit of the point, vertex, primitive and detail normals over a mesh
// with smooth slopes, creases, back faces, crowded points and degenerate
// corners, pinned by digest.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/edge_group.h"
#include "core/strings_table.h"
#include "geo/normals/normal_attribute.h"
#include "geo/normals/normals.h"
#include "geo/normals/normals_test_geometry.h"
#include "support/detail_digest.h"

namespace zv::geo::normals {
namespace {

using math::Vec3;

constexpr int kSide = 70;

// A lattice of kSide x kSide points rising smoothly, with a step along one
// column and one row (creases), quads, triangle pairs and back-facing cells;
// then fans of 20 and 40 triangles around two points, a polygon with a
// repeated point, a zero-area triangle, a non-planar quad, an open polygon
// and a two-vertex one.
void buildMesh(Detail& d) {
    std::vector<Vec3<float>> points;
    for (int r = 0; r < kSide; ++r) {
        for (int c = 0; c < kSide; ++c) {
            // With kSide 70 the surface jumps by 1.7 between columns 35 and 36, and from row 23 on
            // it drops by a further 0.9 per row: row 24 is lowered by 0.9, row 25 by 1.8.
            const double h = 0.6 * std::sin(0.21 * c) * std::cos(0.17 * r) + (c > kSide / 2 ? 1.7 : 0.0) +
                             (r > kSide / 3 ? -0.9 * (r - kSide / 3) : 0.0);
            points.push_back({static_cast<float>(c), static_cast<float>(h), static_cast<float>(r)});
        }
    }
    std::vector<normals_test::Prim> prims = normals_test::latticeCells(kSide, 11);
    for (const int spokes : {20, 40}) {
        // Taken before the centre is pushed, so this is the centre's own index and rim point i
        // follows at centre + 1 + i.
        const auto centre = static_cast<int64_t>(points.size());
        const float x = spokes == 20 ? -10.0f : -30.0f;
        points.push_back({x, 0.0f, 0.0f});
        for (int i = 0; i < spokes; ++i) {
            const double a = 2.0 * 3.141592653589793 * i / spokes;
            points.push_back({x + static_cast<float>(std::cos(a)),
                              static_cast<float>(0.3 * std::sin(3.0 * a)), static_cast<float>(std::sin(a))});
        }
        for (int i = 0; i < spokes; ++i) {
            // The modulo closes the fan: with 20 spokes the last triangle is centre, centre + 20,
            // centre + 1.
            prims.push_back({{centre, centre + 1 + i, centre + 1 + (i + 1) % spokes}});
        }
    }
    const auto extra = static_cast<int64_t>(points.size());
    points.push_back({50, 0, -5});
    points.push_back({51, 0, -5});
    points.push_back({51, 0, -4});
    points.push_back({52, 0, -5});
    points.push_back({51.5f, 0.7f, -4});
    prims.push_back({{extra, extra, extra + 1, extra + 2}});
    // These three points lie on one line, at x = 50, 51 and 52 with the same y and z, hence the
    // zero area.
    prims.push_back({{extra, extra + 1, extra + 3}});
    prims.push_back({{extra + 1, extra + 3, extra + 4, extra + 2}});
    prims.push_back({{extra + 2, extra + 4, extra}, false});
    prims.push_back({{extra + 3, extra + 4}});
    normals_test::build(d, points, prims);
}

// A running FNV-1a hash: each byte is xored in before the multiplication, which wraps modulo 2^64.
// The result depends on the order of the values, so reordering the loops of a test changes its
// digest even when the normals are the same.
class Fnv {
public:
    // Hashes the object's bytes as they lie in memory, so T must be trivially copyable and free of
    // padding. 0 and -0 give different digests.
    template <class T>
    void add(const T& value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (const unsigned char b : bytes) {
            hash_ = (hash_ ^ b) * 1099511628211ull;
        }
    }
    template <class T>
    void addAll(const TrackedVector<T>& values) {
        // Hashing the size first marks where a list begins, so moving a value from one list to the
        // next changes the digest.
        add(values.size());
        for (const T& v : values) {
            add(v);
        }
    }
    uint64_t value() const { return hash_; }

private:
    uint64_t hash_ = 14695981039346656037ull;
};

class NormalsDigestTest : public testing::Test {
protected:
    void SetUp() override {
        buildMesh(mesh);
        // The bound keeps both p + 1 and p + kSide among the 4900 lattice points; the last p is
        // 4814. The points of the fans and of the odd polygons get no hard edges.
        for (int64_t p = 0; p + kSide + 1 < kSide * kSide; p += 29) {
            hard.add(p, p + 1);
            hard.add(p, p + kSide);
        }
    }

    // Declared first because the mesh and the edge group are built with its address: members are
    // constructed in this order and destroyed in reverse, so the table outlives them.
    StringsTable strings;
    Detail mesh{&strings};
    EdgeGroup hard{&strings, "hard", false};
    NormalScratch scratch;
};

TEST_F(NormalsDigestTest, PointNormalsStayBitForBit) {
    Fnv fnv;
    for (const int weighting : {0, 1, 2, 3, 7}) {
        TrackedVector<double> wide;
        computePointNormals(mesh, weighting, wide, scratch);
        fnv.addAll(wide);
        TrackedVector<float> narrow;
        computePointNormals(mesh, weighting, narrow, scratch);
        fnv.addAll(narrow);
    }
    // One digest covers ten lists, five weightings in double and in float. A mismatch tells that
    // some bit changed, not which; the weighting has to be found by hashing the lists separately.
    EXPECT_EQ(fnv.value(), 6165117091594898362ull);
}

TEST_F(NormalsDigestTest, VertexNormalsStayBitForBit) {
    Fnv fnv;
    for (const int weighting : {0, 1, 2, 3, 7}) {
        for (const double cusp : {0.0, 30.0, 60.0, 180.0}) {
            TrackedVector<float> out;
            computeVertexNormals(mesh, weighting, cusp, out, scratch);
            fnv.addAll(out);
            // The same list is written again with the hard edges added, so its earlier content
            // must be hashed before this call.
            computeVertexNormals(mesh, weighting, cusp, &hard, out, scratch);
            fnv.addAll(out);
        }
    }
    EXPECT_EQ(fnv.value(), 15511144771730365496ull);
}

TEST_F(NormalsDigestTest, NormalAttributesStayBitForBit) {
    Fnv fnv;
    for (const int method : {0, 1, 2}) {
        for (const AttributeOwner owner : {AttributeOwner::Point, AttributeOwner::Vertex,
                                           AttributeOwner::Primitive, AttributeOwner::Detail}) {
            for (const bool keepIfZero : {true, false}) {
                // computeNormalAttribute writes into the detail, so each combination starts from a
                // freshly built mesh; a shared one would carry the normals of the previous
                // combination into the digest.
                Detail d(&strings);
                buildMesh(d);
                NormalEdit edit;
                edit.owner = owner;
                edit.method = method;
                edit.keepIfZero = keepIfZero;
                computeNormalAttribute(d, edit, nullptr, scratch);
                fnv.add(test::DetailDigest(d).value());
            }
        }
        Detail d(&strings);
        buildMesh(d);
        ElementGroup* selected = d.addGroup(AttributeOwner::Vertex, "selected", false, false);
        for (int64_t v = 0; v < d.vertexCount(); v += 3) {
            selected->add(v);
        }
        NormalEdit edit;
        edit.method = method;
        edit.cuspAngle = 45;
        computeNormalAttribute(d, edit, selected, scratch);
        fnv.add(test::DetailDigest(d).value());
        edit.cuspAngle = 120;
        // Runs on the detail as the 45 degree call left it, so this digest covers writing over
        // existing normals and depends on the order of the two calls.
        computeNormalAttribute(d, edit, selected, scratch);
        fnv.add(test::DetailDigest(d).value());
    }
    EXPECT_EQ(fnv.value(), 9782421446838336218ull);
}

}  // namespace
}  // namespace zv::geo::normals
