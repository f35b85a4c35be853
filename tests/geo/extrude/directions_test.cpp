/*
 * Checks the direction and inset vector given to each front point, and the inset, distance and
 * divisions settled for each cluster. A test builds an input in a rig, selects faces, changes
 * settings and runs clustering followed by the direction step, then reads the results from the
 * rig's scratch. Expected values come from simple shapes, from formulas repeated in the test, or
 * from a small grid that stands for part of a large one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geo/extrude/clusters.h"
#include "geo/extrude/directions.h"
#include "geo/extrude/extrude_rig.h"
#include "geo/extrude/local_attribs.h"

namespace zv::geo::extrude::test {
namespace {

using math::length;

// Clusters come first, since the direction step fills in their values. A failed assertion in here
// returns from this helper alone; the calling test runs on.
void run(Rig& rig) {
    buildClusters(rig.input, rig.fs.splitComponents, rig.s);
    ASSERT_TRUE(computeDirections(rig.input, rig.fs, rig.s, rig.message));
}

TEST(ExtrudeDirections, FiveCubeFacesMoveEachFaceByTheDistance) {
    Rig rig;
    setCube(rig.input);
    rig.select({1, 2, 3, 4, 5});
    run(rig);
    // The top corners 4 to 7 touch three selected faces.
    for (size_t g = 0; g < rig.s.frontSrcPoints.size(); ++g) {
        const int32_t p = rig.s.frontSrcPoints[g];
        if (p >= 4) {
            // Three normals at right angles are each met at a distance of 1 by a direction like
            // (1, 1, 1), of length sqrt(3). Corners 0 to 3 also touch the unselected bottom and
            // are passed over.
            EXPECT_NEAR(length(rig.s.pointDirections[g]), std::sqrt(3.0), 1e-9) << p;
        }
    }
}

TEST(ExtrudeDirections, UnitSquareInsetAndItsLimit) {
    struct Case {
        double inset;
        bool limit;
        double expected;
    };
    // A unit square can be inset by 0.5 before opposite sides meet. With limiting on, an inset of
    // 1 is cut to 0.49995, just short of that; 0.25 fits, and a negative inset is not cut.
    const Case cases[] = {{0.25, true, 0.25}, {1, true, 0.49995}, {1, false, 1}, {-1, true, -1}};
    for (const Case& c : cases) {
        Rig rig;
        setGrid(rig.input, 1, 1);
        rig.select();
        rig.fs.inset = c.inset;
        rig.fs.limitInset = c.limit;
        run(rig);
        for (const math::Vec3d& v : rig.s.pointInsetVectors) {
            EXPECT_NEAR(length(v), std::sqrt(2.0), 1e-12);
        }
        // The limit is measured for a positive inset even where it is not applied, and is 0 for a
        // negative one.
        EXPECT_NEAR(rig.s.clusters[0].insetLimit, c.inset > 0 ? 0.5 : 0.0, 1e-12) << c.inset;
        EXPECT_NEAR(rig.s.clusters[0].inset, c.expected, 1e-12) << c.inset;
        for (const math::Vec3d& d : rig.s.pointDirections) {
            EXPECT_EQ(d, (math::Vec3d{0, 0, -1}));
        }
    }
}

TEST(ExtrudeDirections, CommonLimitTakesTheSmallestCluster) {
    for (const bool common : {true, false}) {
        Rig rig;
        setPolygons(rig.input,
                    {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 0, 0}, {9, 0, 0}, {9, 4, 0}, {5, 4, 0}},
                    {{0, 1, 2, 3}, {4, 5, 6, 7}});
        rig.select();
        rig.fs.inset = 1.5;
        rig.fs.commonLimit = common;
        run(rig);
        EXPECT_NEAR(rig.s.clusters[0].inset, 0.49995, 1e-12);
        // Sides of 1 and 4 give limits of 0.5 and 2. An inset of 1.5 fits the larger square by
        // itself, but a common limit cuts both to the smaller square's value.
        EXPECT_NEAR(rig.s.clusters[1].inset, common ? 0.49995 : 1.5, 1e-12);
    }
}

TEST(ExtrudeDirections, LocalScalesTakeClusterMeansPrimitivesFirst) {
    Rig rig;
    setGrid(rig.input, 2, 1);
    rig.select();
    Attribute* prim =
        rig.input.addAttribute(AttributeOwner::Primitive, "zscale", Storage::Float, 1, 0, nullptr);
    prim->setFromDouble(0, 0, 1);
    prim->setFromDouble(1, 0, 3);
    Attribute* point =
        rig.input.addAttribute(AttributeOwner::Point, "divsscale", Storage::Float, 1, 0, nullptr);
    for (int64_t p = 0; p < rig.input.pointCount(); ++p) {
        point->setFromDouble(p, 0, 0.2);
    }
    // A string cannot serve as a scale, so the lookup of this name must pass over the primitive
    // attribute and settle on the point one.
    Attribute* text =
        rig.input.addAttribute(AttributeOwner::Primitive, "divsscale", Storage::String, 1, 0, nullptr);
    ASSERT_NE(text, nullptr);
    rig.fs.distance = 0.5;
    rig.fs.divisions = 4;
    rig.fs.locals.distanceScale = findLocalAttrib(rig.input, "zscale", 1);
    rig.fs.locals.divisionsScale = findLocalAttrib(rig.input, "divsscale", 1);
    EXPECT_EQ(rig.fs.locals.distanceScale.owner, AttributeOwner::Primitive);
    EXPECT_EQ(rig.fs.locals.divisionsScale.owner, AttributeOwner::Point);
    run(rig);
    // The mean of 1 and 3 is 2, and 0.5 * 2 = 1. The divisions come to 4 * 0.2 = 0.8, which rounds
    // to 1.
    EXPECT_DOUBLE_EQ(rig.s.clusters[0].distance, 1.0);
    EXPECT_EQ(rig.s.clusters[0].divisions, 1);
}

TEST(ExtrudeDirections, DivisionsFromAScaleSaturate) {
    struct Case {
        double value;
        int32_t divisions;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Halves round up, as 2.5 to 3. Results are held between 1 and the largest int32_t, and a
    // value that is not a number gives 1.
    const Case cases[] = {{0.8, 1}, {0, 1}, {1.5, 2}, {2.5, 3}, {nan, 1}, {1e30, 2147483647}, {-1e30, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(divisionsFromScale(c.value), c.divisions) << c.value;
    }
}

TEST(ExtrudeDirections, PointNormalSources) {
    Rig rig;
    setGrid(rig.input, 1, 1);
    rig.select();
    rig.fs.extrusionMode = kPointNormal;
    rig.fs.pointNormalSource = kNormalAttribute;
    rig.fs.pointNormalAttrib = "nrm";
    // The steps are called directly because run() asserts success, while here the named attribute
    // is absent and the direction step has to fail with a message.
    buildClusters(rig.input, true, rig.s);
    EXPECT_FALSE(computeDirections(rig.input, rig.fs, rig.s, rig.message));
    EXPECT_EQ(rig.message, "Invalid point normal attribute \"nrm\".");

    // Two components do not make a normal, so this N is not used and the directions still come out
    // along the face normal.
    Attribute* n = rig.input.addAttribute(AttributeOwner::Point, "N", Storage::Float, 2, 0, nullptr);
    ASSERT_NE(n, nullptr);
    rig.fs.pointNormalSource = kExisting;
    ASSERT_TRUE(computeDirections(rig.input, rig.fs, rig.s, rig.message));
    for (const math::Vec3d& d : rig.s.pointDirections) {
        EXPECT_NEAR(d.z, -1, 1e-6);
    }
}

// Every point of a face alone lies on its loop: it moves along the face
// normal mitred with itself, or along its own normal in point-normal mode.
TEST(ExtrudeDirections, FacesAloneMoveTheirPointsAsBoundaryPoints) {
    struct Case {
        const char* what;
        Polygons polygons;
        int32_t mode;
    };
    const Points points = {{0, 0, 0},    {2, 0, 0.5},  {2, 1, 0},  {0, 1.5, 0.25},
                           {-1, 0.5, 0}, {1, -1, 0.3}, {2, 0, 0.5}};
    const Case cases[] = {
        {"triangle", {{0, 1, 2}}, kPrimitiveNormal},
        {"quad", {{0, 1, 2, 3}}, kPrimitiveNormal},
        {"pentagon with an edge of length 0", {{0, 1, 6, 2, 3}}, kPrimitiveNormal},
        {"hexagon", {{0, 5, 1, 2, 3, 4}}, kPrimitiveNormal},
        {"back faces", {{3, 2, 1, 0}, {2, 1, 5}}, kPrimitiveNormal},
        {"quad along point normals", {{0, 1, 2, 3}}, kPointNormal},
        {"back faces along point normals", {{3, 2, 1, 0}, {2, 1, 5}}, kPointNormal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        setPolygons(rig.input, points, c.polygons);
        Attribute* n = rig.input.addAttribute(AttributeOwner::Point, "N", Storage::Float, 3, 0, nullptr);
        ASSERT_NE(n, nullptr);
        for (int64_t p = 0; p < rig.input.pointCount(); ++p) {
            // N varies by point and is not of unit length: point-normal mode must take it
            // unscaled, and primitive-normal mode must ignore it.
            n->setFromDouble(p, 0, 0.25 * static_cast<double>(p));
            n->setFromDouble(p, 1, -0.5);
            n->setFromDouble(p, 2, 1.0);
        }
        rig.select();
        // The checks hold each corner to its own face, so points 1 and 2, shared by both back
        // faces, need a separate front point for each face.
        rig.fs.splitComponents = false;
        rig.fs.inset = 0.1;
        rig.fs.extrusionMode = c.mode;
        rig.fs.pointNormalSource = kExisting;
        run(rig);
        for (size_t face = 0; face < rig.s.facePrims.size(); ++face) {
            const math::Vec3d nc = rig.s.unitFaceNormals[face];
            for (int32_t j = rig.s.faceCornerStart[face]; j < rig.s.faceCornerStart[face + 1]; ++j) {
                const auto g = static_cast<size_t>(rig.s.cornerFrontPoint[static_cast<size_t>(j)]);
                const int32_t p = rig.s.cornerPoint[static_cast<size_t>(j)];
                // For an exact unit normal the mitre is nc itself. The full formula stays because
                // dot(nc, nc) may round slightly off 1 and the comparison is exact.
                const math::Vec3d expected =
                    c.mode == kPointNormal
                        ? math::Vec3d{n->getAsDouble(p, 0), n->getAsDouble(p, 1), n->getAsDouble(p, 2)}
                        : (nc + nc) / (1 + math::dot(nc, nc));
                EXPECT_EQ(rig.s.pointDirections[g], expected) << j;
                EXPECT_GT(length(rig.s.pointInsetVectors[g]), 0.5) << j;
                // The inset vector from the inward vectors of the corner's two edges.
                const int32_t start = rig.s.faceCornerStart[face];
                const int32_t m = rig.s.faceCornerStart[face + 1] - start;
                // The previous corner, wrapping within the face: with start 4 and m 3, corner 4
                // gives 4 + (0 + 3 - 1) % 3 = 6. Adding m keeps the remainder from going negative.
                const int32_t jp = start + (j - start + m - 1) % m;
                const auto at = [&](int32_t point) {
                    return math::Vec3d{rig.input.P()->getAsDouble(point, 0),
                                       rig.input.P()->getAsDouble(point, 1),
                                       rig.input.P()->getAsDouble(point, 2)};
                };
                const math::Vec3d here = at(p);
                const math::Vec3d wp =
                    math::normalized(math::cross(here - at(rig.s.cornerPoint[static_cast<size_t>(jp)]), nc));
                const math::Vec3d wc = math::normalized(
                    math::cross(at(rig.s.cornerNextPoint[static_cast<size_t>(j)]) - here, nc));
                const double w = 1 + math::dot(wp, wc);
                // Dividing by w makes the vector advance by 1 along both wp and wc; at a right
                // angle w is 1 and the length sqrt(2). Where the edges fold back on each other w
                // nears 0 and the quotient would blow up, so wc is taken alone.
                EXPECT_EQ(rig.s.pointInsetVectors[g], w > 1e-06 ? (wp + wc) / w : wc) << j;
            }
        }
    }
}

// A wavy grid, steep enough that some points take the moment solve.
void setWavyGrid(Detail& d, int nx, int ny, int i0, int j0) {
    setGrid(d, nx, ny);
    for (int j = 0; j <= ny; ++j) {
        for (int i = 0; i <= nx; ++i) {
            // The offsets shift the wave but not the points: a small grid gets the heights of its
            // part of the large one, while its own x and y start at 0.
            const double x = i + i0;
            const double y = j + j0;
            d.P()->setFromDouble(j * (nx + 1) + i, 2, 0.8 * std::sin(1.3 * x) * std::cos(0.9 * y));
        }
    }
}

TEST(ExtrudeDirections, PointsOfALargePieceMoveAsInASmallPieceAroundThem) {
    constexpr int kNx = 100;
    constexpr int kNy = 90;
    Rig large;
    setWavyGrid(large.input, kNx, kNy, 0, 0);
    large.select();
    run(large);
    std::vector<size_t> frontOf(large.s.frontSrcPoints.size());
    for (size_t g = 0; g < frontOf.size(); ++g) {
        // Front points need not follow source order, so this maps a source point to its front
        // point. It relies on each point of the grid having exactly one.
        frontOf[static_cast<size_t>(large.s.frontSrcPoints[g])] = g;
    }
    int solved = 0;
    // Only inner points are sampled, since the 2 by 2 grid rebuilds the four quads around a point.
    // Its centre is point 1 * 3 + 1 = 4.
    for (int j = 1; j < kNy; j += 7) {
        for (int i = 1; i < kNx; i += 3) {
            Rig small;
            setWavyGrid(small.input, 2, 2, i - 1, j - 1);
            small.select();
            run(small);
            size_t centre = 0;
            while (small.s.frontSrcPoints[centre] != 4) {
                ++centre;
            }
            const math::Vec3d expected = small.s.pointDirections[centre];
            const math::Vec3d actual =
                large.s.pointDirections[frontOf[static_cast<size_t>(j * (kNx + 1) + i)]];
            EXPECT_EQ(actual.x, expected.x) << i << " " << j;
            EXPECT_EQ(actual.y, expected.y) << i << " " << j;
            EXPECT_EQ(actual.z, expected.z) << i << " " << j;
            solved += length(expected) > 1.0 + 1e-9 ? 1 : 0;
        }
    }
    // Where the faces around a point are coplanar the direction has length 1. At least one longer
    // direction is needed, or the comparison would cover only the easy case.
    EXPECT_GT(solved, 0);
}

}  // namespace
}  // namespace zv::geo::extrude::test
