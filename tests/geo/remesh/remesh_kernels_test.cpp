/*
 * Checks the kernels that write remeshed output: triangles, positions, sizes and quality. The
 * fixture sets up a source triangle, an output of three points and the scratch state a remesher
 * run would leave behind, so no remeshing takes place. A test adjusts the scratch lists, calls one
 * kernel and reads the output back. Kept source elements and new remesher elements are mixed,
 * since the kernels treat them differently.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "geo/remesh/remesh_details.h"
#include "geo/remesh/remesh_kernels.h"

namespace zv::geo::remesh {
namespace {

// Three source points; output point 0 comes from remesher point 0, points 1
// and 2 are the kept source points 1 and 2.
class RemeshKernelsTest : public testing::Test {
public:
    // An entry of outputPointSource that is not negative indexes the remesher points, while a
    // complemented one names a kept source point: ~1 is -2 and stands for source point 1. The
    // coordinates include thirds and tenths, which floats cannot hold exactly, so rounding shows.
    RemeshKernelsTest() : source(&strings), output(&strings) {
        test::setPolygons(source, {{0, 0, 0}, {0.1, 0.7, 1.0 / 3}, {2, 0.3, -0.9}}, {{0, 1, 2}});
        output.setPointCount(3);
        Remesher::Point p;
        p.position = {1.0 / 3, 0.1, -2.0 / 3};
        p.size = 0.5f;
        scratch.remesher.points.push_back(p);
        scratch.outputPointSource = {0, ~1, ~2};
    }

    // The default is zero, so a test that wants to see a zero being written must first store
    // something else.
    Attribute& addFloat(const char* name, AttributeOwner owner) {
        const double zero = 0;
        return *output.addAttribute(owner, name, Storage::Float, 1, 0, &zero);
    }
    // Narrowing back to float allows exact comparison with float literals.
    float at(const Attribute& a, int64_t i, int64_t c = 0) const {
        return static_cast<float>(a.getAsDouble(i, c));
    }

    // Declared before both details, which are given its address, so it is built first and
    // destroyed last.
    StringsTable strings;
    Detail source;
    Detail output;
    Scratch scratch;
};

TEST_F(RemeshKernelsTest, TrianglesFollowTheKeptPrimitivesAndVertices) {
    // A kept triangle over points 0-2 (vertices 0-2), then two new ones.
    output.setVertexAndPrimitiveCounts(9, 3);
    output.setPrimitive(0, 0, 3, true);
    for (int64_t v = 0; v < 3; ++v) {
        output.setVertexPoint(v, v);
    }
    scratch.remesher.triangles = {0, 1, 2, 2, 1, 0};
    // Maps corners 0, 1, 2 to points 2, 0, 1, and corners 2, 1, 0 to 1, 0, 2.
    scratch.outputPointOfRemesherPoint = {2, 0, 1};
    // New primitives start at 1 and new vertices at 3, behind the kept triangle.
    writeTriangles(output, 1, 3, scratch);
    const std::vector<int64_t> points = {0, 1, 2, 2, 0, 1, 1, 0, 2};
    for (int64_t q = 0; q < 3; ++q) {
        const PrimitiveInfo info = output.primitiveInfo(q);
        EXPECT_EQ(info.start, 3 * q) << q;
        EXPECT_EQ(info.vertexCount, 3) << q;
        EXPECT_TRUE(info.closed) << q;
    }
    for (int64_t v = 0; v < 9; ++v) {
        EXPECT_EQ(output.vertexPoint.get(v, 0), points[static_cast<size_t>(v)]) << v;
    }
}

TEST_F(RemeshKernelsTest, PositionsRoundRemesherDoublesAndCopyKeptPoints) {
    writePositions(output, source, scratch);
    const Attribute& P = *output.P();
    // Rounded to nearest, not truncated: 1/3 rounds up to 0.333333343f.
    EXPECT_EQ(at(P, 0, 0), 0.333333343f);
    EXPECT_EQ(at(P, 0, 1), static_cast<float>(0.1));
    EXPECT_EQ(at(P, 0, 2), -0.666666687f);
    for (int64_t p = 1; p < 3; ++p) {
        for (int64_t c = 0; c < 3; ++c) {
            EXPECT_EQ(at(P, p, c), at(*source.P(), p, c)) << p << " " << c;
        }
    }
}

TEST_F(RemeshKernelsTest, KeptPointSizesAreZeroPastTheEndOfTheSizes) {
    Attribute& size = addFloat("meshsize", AttributeOwner::Point);
    // Point 0 reads 0.5 from its remesher point in all three cases, so the first input size goes
    // unused. With two sizes, point 1 gets 0.125 and point 2, past the end, gets 0.
    const std::vector<std::pair<TrackedVector<float>, std::vector<float>>> cases = {
        {{}, {0.5f, 0, 0}}, {{0.25f, 0.125f}, {0.5f, 0.125f, 0}}, {{1, 2, 3}, {0.5f, 2, 3}}};
    for (const auto& [sizes, expected] : cases) {
        scratch.input.sizes = sizes;
        writeMeshSizes(size, scratch);
        for (int64_t p = 0; p < 3; ++p) {
            EXPECT_EQ(at(size, p), expected[static_cast<size_t>(p)]) << sizes.size() << " sizes, point " << p;
        }
    }
}

TEST_F(RemeshKernelsTest, QualityIsZeroForKeptAndDegenerateTriangles) {
    const double h = 0.8660254037844386;
    const std::vector<math::Vec3d> points = {{0, 0, 0}, {1, 0, 0}, {0.5, h, 0}, {2, 0, 0}};
    scratch.remesher.points.clear();
    for (const math::Vec3d& q : points) {
        Remesher::Point p;
        p.position = q;
        scratch.remesher.points.push_back(p);
    }
    // Equilateral, collinear, and one point three times.
    scratch.remesher.triangles = {0, 1, 2, 0, 1, 3, 2, 2, 2};
    const int64_t kept = 2;
    output.setVertexAndPrimitiveCounts(0, kept + 3);
    Attribute& quality = addFloat("meshquality", AttributeOwner::Primitive);
    // A stale value on a kept primitive, which the kernel must overwrite with 0.
    quality.setFromDouble(0, 0, 7);
    writeMeshQuality(quality, kept, scratch);
    const std::vector<float> expected = {0, 0, 1, 0, 0};
    for (int64_t p = 0; p < kept + 3; ++p) {
        EXPECT_NEAR(at(quality, p), expected[static_cast<size_t>(p)], 1e-6) << p;
    }
}

}  // namespace
}  // namespace zv::geo::remesh
