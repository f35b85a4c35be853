/*
 * Tests the projections and the per-primitive generators of texture coordinates against small
 * values that can be worked out by hand. Prims builds the primitives and hands out a
 * GeneratorContext that points into its own arrays. Primitives are added first, then context()
 * sizes and clears the arrays for the vertices present, and then a generator fills them. The
 * touched flags show which vertices were written.
 */
#include "geo/texture/texture_coords.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "core/strings_table.h"

namespace zv::geo::texture {
namespace {

using Triple = std::array<float, 3>;

// Primitives over their own points, coordinates in the vertex class.
struct Prims {
    // Declared before d, which is built with its address and must be destroyed first.
    StringsTable strings;
    Detail d{&strings};
    std::vector<float> positions;
    std::vector<float> coords;
    std::vector<uint8_t> touched;

    // Points and vertices grow by the same n, so one base serves both and vertex base + i refers
    // to point base + i.
    int64_t add(const std::vector<Triple>& points, bool closed) {
        const int64_t base = d.pointCount();
        const int64_t prim = d.primitiveCount();
        const auto n = static_cast<int64_t>(points.size());
        d.setPointCount(base + n);
        d.setVertexAndPrimitiveCounts(base + n, prim + 1);
        for (int64_t i = 0; i < n; ++i) {
            for (int k = 0; k < 3; ++k) {
                positions.push_back(points[static_cast<size_t>(i)][static_cast<size_t>(k)]);
            }
            d.setVertexPoint(base + i, base + i);
        }
        d.setPrimitive(prim, base, static_cast<int32_t>(n), closed);
        return prim;
    }
    // The pointers in the result refer to this object's vectors: a later add() can move positions,
    // and another context() clears coords and touched.
    GeneratorContext context(int type) {
        coords.assign(static_cast<size_t>(3 * d.vertexCount()), 0.0f);
        touched.assign(static_cast<size_t>(d.vertexCount()), 0);
        GeneratorContext c;
        c.detail = &d;
        c.vertexClass = true;
        c.type = type;
        c.coords = coords.data();
        c.touched = touched.data();
        c.positions = positions.data();
        return c;
    }
    std::vector<float> component(int k) const {
        std::vector<float> out;
        for (size_t v = 0; v < coords.size() / 3; ++v) {
            out.push_back(coords[3 * v + static_cast<size_t>(k)]);
        }
        return out;
    }
    std::vector<float> run(int type) {
        GeneratorContext c = context(type);
        CurveScratch scratch;
        for (int64_t p = 0; p < d.primitiveCount(); ++p) {
            primitiveCoordinates(c, p, scratch);
        }
        return component(0);
    }
};

TEST(TextureProjection, OrthographicPolarAndCylindrical) {
    // The box is flat in y, so u comes from x and v from z: (0, 0, 1) gives u = (0 + 1) / 2 = 0.5
    // and v = (1 + 2) / 4 = 0.75.
    const ProjectionFrame flat = ProjectionFrame::fromBounds(kOrthographic, 1, {-1, 0, -2}, {1, 0, 2});
    const float corner[3] = {1, 0, -2};
    EXPECT_EQ(projectPosition(flat, corner), (Triple{1, 0, 0}));
    const float middle[3] = {0, 0, 1};
    EXPECT_EQ(projectPosition(flat, middle), (Triple{0.5f, 0.75f, 0}));

    const ProjectionFrame polar = ProjectionFrame::fromBounds(kPolar, 1, {-1, -1, -1}, {1, 1, 1});
    const float centre[3] = {0, 0, 0};
    EXPECT_EQ(projectPosition(polar, centre), (Triple{1, 0.5f, 0}));
    const float top[3] = {0, 2, 0};
    EXPECT_EQ(projectPosition(polar, top)[1], 1.0f);

    const ProjectionFrame cylinder = ProjectionFrame::fromBounds(kCylindrical, 1, {-1, 0, -1}, {1, 4, 1});
    // The angle starts at +x and u wraps there: z = 0 gives 0, while z = -1e-4 is about -1.6e-5 of
    // a turn and must come out just below 1, not negative.
    const float seam[3] = {1, 1, 0};
    const float below[3] = {1, 1, -1e-4f};
    const float opposite[3] = {-1, 3, 0};
    EXPECT_EQ(projectPosition(cylinder, seam), (Triple{0, 0.25f, 1}));
    EXPECT_GT(projectPosition(cylinder, below)[0], 0.9999f);
    EXPECT_LT(projectPosition(cylinder, below)[0], 1.0f);
    EXPECT_EQ(projectPosition(cylinder, opposite)[0], 0.5f);
    EXPECT_EQ(projectPosition(cylinder, opposite)[1], 0.75f);
}

TEST(TextureGenerators, RowsColumnsAndFace) {
    Prims rows;
    rows.add({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true);
    // Four corners are spaced by 1 / (4 - 1), so the last one reaches 1 although the polygon is
    // closed.
    EXPECT_EQ(rows.run(kRowsColumns), (std::vector<float>{0, 1.0f / 3, 2.0f / 3, 1}));
    EXPECT_EQ(rows.component(1), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));

    struct FaceCase {
        const char* what;
        std::vector<Triple> corners;
        float uSign;
        bool keepsZ;
    };
    // Winding, seen from +z, decides the sign of u. Collinear corners span no plane, so their
    // positions come through unchanged, z included.
    const FaceCase cases[] = {
        {"counter-clockwise", {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0}}, -1, false},
        {"clockwise", {{0, 3, 0}, {2, 3, 0}, {2, 0, 0}, {0, 0, 0}}, 1, false},
        {"degenerate", {{0, 0, 1}, {1, 1, 2}, {2, 2, 3}}, 1, true},
    };
    for (const FaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        Prims f;
        f.add(c.corners, true);
        const std::vector<float> u = f.run(kFace);
        for (size_t v = 0; v < c.corners.size(); ++v) {
            EXPECT_NEAR(u[v], c.uSign * c.corners[v][0], 1e-6);
            EXPECT_NEAR(f.coords[3 * v + 1], c.corners[v][1], 1e-6);
            EXPECT_NEAR(f.coords[3 * v + 2], c.keepsZ ? c.corners[v][2] : 0.0f, 1e-6);
        }
    }
}

TEST(TextureGenerators, CurveParameterisations) {
    Prims curve;
    curve.add({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 0}, {4, 0, 0}}, false);
    // Five vertices at order 4 take 5 + 4 = 9 knots. The average of three knots per vertex gives
    // (0 + 0 + 1) / 3 = 1/3 for the second and (1 + 2 + 2) / 3 = 5/3 for the fourth.
    const double knots[] = {0, 0, 0, 0, 1, 2, 2, 2, 2};
    curve.d.setCurvePrimitive(0, 1, 0, 5, false, 4, knots, 9);
    EXPECT_EQ(curve.run(kUniformSpline), (std::vector<float>{0, 0.5f, 1, 1.5f, 2}));
    EXPECT_EQ(curve.run(kAverageSpline), (std::vector<float>{0, 1.0f / 3, 1, 5.0f / 3, 2}));
    const std::vector<float> arc = curve.run(kArcLengthSpline);
    EXPECT_EQ(arc.front(), 0.0f);
    EXPECT_EQ(arc.back(), 2.0f);
    for (size_t j = 1; j < arc.size(); ++j) {
        EXPECT_GT(arc[j], arc[j - 1]);
    }

    Prims lines;
    lines.add({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}, false);
    lines.add({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true);
    // Segments of length 1 and 2 put the middle vertex at 1/3. The closed primitive is passed over
    // and keeps the zeros from context().
    EXPECT_EQ(lines.run(kArcLengthSpline), (std::vector<float>{0, 1.0f / 3, 1, 0, 0, 0}));
    EXPECT_EQ(lines.touched, (std::vector<uint8_t>{1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(lines.run(kUniformSpline), (std::vector<float>{0, 0.5f, 1, 0, 0, 0}));
}

TEST(TextureGenerators, SeamFix) {
    Prims quad;
    quad.add({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true);
    quad.add({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true);
    GeneratorContext c = quad.context(kOrthographic);
    // The quad's values span 0.95 - 0.05 = 0.9, so its two low ones gain 1. The triangle spans
    // exactly 0.5 and must stay as it is.
    const float u[] = {0.9f, 0.95f, 0.05f, 0.1f, 0.25f, 0.75f, 0.5f};
    for (size_t v = 0; v < 7; ++v) {
        quad.coords[3 * v] = u[v];
    }
    fixSeams(c, 0);
    fixSeams(c, 1);
    EXPECT_EQ(quad.component(0), (std::vector<float>{0.9f, 0.95f, 1.05f, 1.1f, 0.25f, 0.75f, 0.5f}));
    EXPECT_EQ(quad.touched, (std::vector<uint8_t>{0, 0, 1, 1, 0, 0, 0}));
}

}  // namespace
}  // namespace zv::geo::texture
