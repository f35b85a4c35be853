/*
 * Checks where the rings between the source face and the extruded front end up, for straight
 * extrusions and for those that follow a spine. The fixture tests fill the settings and scratch of
 * a shared rig, run extrudeFaces on a unit square and read the rings back by point number or look
 * into the scratch. One further test computes each interior ring point of several polygon sets
 * again and compares it bit for bit. The scratch lives across calls of extrude() within a test, so
 * spine data set once stays in force until it is replaced or cleared.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <variant>
#include <vector>

#include "core/page_attribute.h"
#include "geo/extrude/extrude_rig.h"
#include "geo/extrude/face_path.h"
#include "geo/extrude/spine_fit.h"

namespace zv::geo::extrude::test {
namespace {

constexpr double kRingsPi = 3.14159265358979323846;

// std::get throws unless P is stored as float, so the helper doubles as a check of the storage.
math::Vec3d at(const Detail& d, int64_t p) {
    const auto& P = std::get<PageAttribute<float>>(d.P()->values);
    return {P.get(p, 0), P.get(p, 1), P.get(p, 2)};
}

// A unit square facing down -z, extruded by 2 with 2 divisions: points
// 0-3 source, 4-7 front, 8-11 the middle ring.
class ExtrudeRings : public testing::Test {
public:
    void SetUp() override {
        setGrid(rig.input, 1, 1);
        rig.select();
        rig.fs.distance = 2;
        rig.fs.divisions = 2;
    }
    // ASSERT_EQ leaves only this helper when it fails; the calling test runs on with whatever
    // output there is.
    void extrude() {
        ASSERT_EQ(extrudeFaces(rig.output, rig.input, rig.fs, rig.s, rig.message), FacePathResult::Done);
    }
    // Takes the four points from number first on: ring(4) is the front and ring(8) the middle
    // ring.
    std::vector<math::Vec3d> ring(int64_t first) const {
        std::vector<math::Vec3d> out;
        for (int64_t p = first; p < first + 4; ++p) {
            out.push_back(at(rig.output, p));
        }
        return out;
    }
    // Replaces the spine points only. Spine thickness and corner positions already in the scratch
    // stay as they are.
    void spineOf(const std::vector<math::Vec3d>& points) {
        rig.s.spinePoints.assign(points.begin(), points.end());
    }

    Rig rig;
};

void expectNear(const math::Vec3d& a, const math::Vec3d& b, double tolerance = 1e-5) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Measures in the xy plane and ignores z, which suits rings that lie square to the z axis.
double radius(const math::Vec3d& p, const math::Vec3d& centre) {
    return std::hypot(p.x - centre.x, p.y - centre.y);
}

TEST_F(ExtrudeRings, StraightRingsShapedByTheProfiles) {
    struct Case {
        const char* what;
        double thickness;  // at t = 0.5
        double twist;      // radians at t = 0.5
        double frontScale;
        double middleRadius;  // distance of a middle ring point from its centre, over sqrt(0.5)
        double middleTurn;    // radians the middle ring is turned about -z
    };
    const Case cases[] = {
        {"plain", 1, 0, 1, 1, 0},
        {"thickness collapses the middle", 0, 0, 1, 0, 0},
        {"thickness 2", 2, 0, 2, 2, 0},
        {"twist of the middle ring", 1, kRingsPi / 2, 1, 1, kRingsPi / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double thickness = c.thickness;
        const double twist = c.twist;
        // With 2 divisions the middle ring has t = 1/2 exactly, so comparing with == is sound.
        // Away from the middle the function gives 2 for the thickness 2 case and 1 for the others,
        // which lets the value 0 collapse the middle ring alone.
        rig.fs.thickness = [thickness](double t) {
            return t == 0.5 ? thickness : thickness == 2 ? 2.0 : 1.0;
        };
        rig.fs.twistAngle = [twist](double t) {
            return t == 0.5 ? twist : 0.0;
        };
        rig.fs.endThickness = c.frontScale;
        extrude();
        const math::Vec3d centre{0.5, 0.5, -1};
        const std::vector<math::Vec3d> middle = ring(8);
        // The loop runs over the points (0, 0), (1, 0), (1, 1), (0, 1).
        const double base[] = {-3 * kRingsPi / 4, -kRingsPi / 4, kRingsPi / 4, 3 * kRingsPi / 4};
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_NEAR(middle[k].z, -1, 1e-6);
            EXPECT_NEAR(radius(middle[k], centre), c.middleRadius * std::sqrt(0.5), 1e-6);
            // A ring collapsed to its centre has no direction, so its angle is not compared.
            if (c.middleRadius > 0) {
                const double angle = std::atan2(middle[k].y - 0.5, middle[k].x - 0.5);
                // The turn is about -z, so it lowers the angle measured in xy. The remainder
                // removes whole turns: for k = 0 and a quarter turn the expected angle is -5/4 pi
                // while atan2 gives 3/4 pi, and the difference of 2 pi becomes 0.
                EXPECT_NEAR(std::remainder(angle - (base[k] - c.middleTurn), 2 * kRingsPi), 0, 1e-6) << k;
            }
        }
        for (const math::Vec3d& f : ring(4)) {
            EXPECT_NEAR(radius(f, {0.5, 0.5, -2}), c.frontScale * std::sqrt(0.5), 1e-6);
        }
        for (int64_t p = 0; p < 4; ++p) {
            // The tolerance is 0 because the source points must not move at all.
            EXPECT_NEAR(at(rig.output, p).z, 0, 0);
        }
    }
}

// Halfway through a 90 degree twist, the rotating frame blends offsets that have first been turned
// back, so the radius stays sqrt(0.5), about 0.707. Without it the turned offsets are averaged as
// they are: (-0.5, -0.5) and (-0.5, 0.5) give (-0.5, 0), a radius of 0.5.
TEST_F(ExtrudeRings, RotatingFrameKeepsTheSizeOfTwistedRings) {
    rig.fs.twistDegrees = 90;
    extrude();
    for (const math::Vec3d& p : ring(8)) {
        EXPECT_NEAR(radius(p, {0.5, 0.5, -1}), std::sqrt(0.5), 1e-6);
    }
    rig.fs.rotatingFrame = false;
    extrude();
    for (const math::Vec3d& p : ring(8)) {
        EXPECT_NEAR(radius(p, {0.5, 0.5, -1}), 0.5, 1e-6);
    }
}

// Turns v about the axis k by Rodrigues' formula. k must have unit length, and cs and sn must
// belong to the same angle.
math::Vec3d turned(const math::Vec3d& v, const math::Vec3d& k, double cs, double sn) {
    return v * cs + math::cross(k, v) * sn + k * (math::dot(k, v) * (1 - cs));
}

// Every straight ring point, in the order of its operations, whatever its
// place in its ring.
TEST(ExtrudeStraightRings, PointsTakeTheirOperationsInOrder) {
    struct Case {
        const char* what;
        Polygons polygons;
        double twistDegrees;
        double twist;  // radians at the front
        double inset;
    };
    const Points points = {{0, 0, 0},    {2, 0, 0.5},  {2, 1, 0},    {0, 1.5, 0.25}, {-1, 0.5, 0},
                           {1, -1, 0.3}, {3, 2, 1},    {-1, 0, 0},   {0, -1, 0},     {1, 0, 0},
                           {0, 1, 0},    {-0.0, 2, 0}, {-0.0, 3, 0}, {-0.0, 3, 1},   {-0.0, 2, 1}};
    const Case cases[] = {
        {"triangle", {{0, 1, 2}}, 0, 0, 0},
        {"quad and pentagon", {{0, 1, 2, 3}, {0, 5, 1, 2, 3}}, 0, 0, 0},
        {"hexagon turned", {{0, 5, 1, 2, 3, 4}}, 0, 0.7, 0},
        {"rotating frame", {{0, 1, 2, 3}, {6, 2, 1}}, 50, 0, 0},
        {"rotating frame, turned and inset", {{0, 5, 1, 2, 3}, {3, 2, 1, 0}}, -35, 0.4, 0.1},
        {"zero offsets about the origin", {{7, 8, 9, 10}}, 0, 0, 0},
        {"zero offsets, rotating frame", {{7, 8, 9, 10}}, 90, 0, 0},
        {"negative zeros across the extrusion", {{11, 12, 13, 14}}, 0, 0, 0},
        {"negative zeros, rotating frame", {{11, 12, 13, 14}}, 180, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        setPolygons(rig.input, points, c.polygons);
        rig.select();
        // Makes each face a cluster of its own, with its own centre, axis and rotation.
        rig.fs.splitComponents = false;
        rig.fs.distance = 1.5;
        rig.fs.divisions = 5;
        rig.fs.inset = c.inset;
        rig.fs.twistDegrees = c.twistDegrees;
        const double twist = c.twist;
        rig.fs.twistAngle = [twist](double t) {
            return twist * t;
        };
        // Equals 1 at both ends and swells between them: t = 0.2 gives 1.08 and t = 0.4 gives
        // 1.12.
        rig.fs.thickness = [](double t) {
            return 1 + 0.5 * t * (1 - t);
        };
        ASSERT_EQ(extrudeFaces(rig.output, rig.input, rig.fs, rig.s, rig.message), FacePathResult::Done);
        const CookScratch& s = rig.s;
        // The last entry is the total number of interior ring points. They are numbered after all
        // other points, so the first one is the point count less this total.
        const int64_t rings = s.loopRingStart.back();
        ASSERT_GT(rings, 0);
        const int64_t base = rig.output.pointCount() - rings;
        const auto& P = std::get<PageAttribute<float>>(rig.output.P()->values);
        for (size_t l = 0; l < s.boundaryLoops.size(); ++l) {
            const BoundaryLoop loop = s.boundaryLoops[l];
            const Cluster& cl = s.clusters[static_cast<size_t>(s.loopCluster[l])];
            // Ring 0 is the source loop and ring cl.divisions the front. Both have points outside
            // the ring block, so only the rings between them are visited.
            for (int32_t r = 1; r < cl.divisions; ++r) {
                const double t = static_cast<double>(r) / cl.divisions;
                const math::Vec3d centre = cl.baseCentre + t * (cl.frontCentre - cl.baseCentre);
                const double phi = rig.fs.twistAngle(t);
                for (int32_t pos = 0; pos < loop.count; ++pos) {
                    const auto k =
                        static_cast<size_t>(s.boundaryCorners[static_cast<size_t>(loop.first + pos)]);
                    const int32_t src = s.cornerPoint[k];
                    const math::Vec3d p =
                        math::Vec3d{rig.input.P()->getAsDouble(src, 0), rig.input.P()->getAsDouble(src, 1),
                                    rig.input.P()->getAsDouble(src, 2)} -
                        cl.baseCentre;
                    math::Vec3d d =
                        s.frontPositions[static_cast<size_t>(s.cornerFrontPoint[k])] - cl.frontCentre;
                    // Undoes the front's rotation so that both offsets are blended in the same
                    // frame; the share t of the rotation is put back below. Both steps are left
                    // out for a zero rotation, because even a turn by zero adds terms that can
                    // make +0.0 out of -0.0.
                    if (cl.totalRotation != 0) {
                        d = turned(d, cl.axisZ, std::cos(-cl.totalRotation), std::sin(-cl.totalRotation));
                    }
                    // Blends from the source offset to the front offset in this very form. Another
                    // form such as (1 - t) * p + t * d may round differently and fail the bit
                    // comparison.
                    math::Vec3d q = p + t * (d - p);
                    if (cl.totalRotation != 0) {
                        q = turned(q, cl.axisZ, std::cos(t * cl.totalRotation),
                                   std::sin(t * cl.totalRotation));
                    }
                    const math::Vec3d e =
                        centre + rig.fs.thickness(t) * turned(q, cl.axisZ, std::cos(phi), std::sin(phi));
                    // Rings of a loop follow each other, each with loop.count points. In a loop of
                    // 4, ring 2 at position 1 is point 4 * 1 + 1 = 5 of the loop's block.
                    const int64_t at = base + s.loopRingStart[l] + int64_t{loop.count} * (r - 1) + pos;
                    // Bit for bit: the sign of a zero counts.
                    const auto bits = [](double v) {
                        // The expected value is computed in double and narrowed to float once, at
                        // the end.
                        return std::bit_cast<uint32_t>(static_cast<float>(v));
                    };
                    EXPECT_EQ(bits(P.get(at, 0)), bits(e.x)) << l << " " << r << " " << pos;
                    EXPECT_EQ(bits(P.get(at, 1)), bits(e.y)) << l << " " << r << " " << pos;
                    EXPECT_EQ(bits(P.get(at, 2)), bits(e.z)) << l << " " << r << " " << pos;
                }
            }
        }
    }
}

// The spine points along +y and is 5 long, while the extrusion runs 2 along -z. Equal rings show
// that the spine is turned and scaled to fit the extrusion.
TEST_F(ExtrudeRings, TwoPointSpinePlacesRingsAsTheStraightSpine) {
    extrude();
    const std::vector<math::Vec3d> straight = ring(8);
    spineOf({{0, 0, 0}, {0, 5, 0}});
    extrude();
    EXPECT_TRUE(rig.s.clusters[0].usesSpine);
    const std::vector<math::Vec3d> along = ring(8);
    for (size_t k = 0; k < 4; ++k) {
        expectNear(along[k], straight[k]);
    }
}

// A spine that ends where it starts is not followed; the cluster gets the evenly spaced parameters
// of a straight extrusion.
TEST_F(ExtrudeRings, ClosedSpineExtrudesStraight) {
    spineOf({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}});
    extrude();
    EXPECT_FALSE(rig.s.clusters[0].usesSpine);
    EXPECT_EQ(rig.s.ringParameters, (TrackedVector<double>{0, 0.5, 1}));
}

TEST_F(ExtrudeRings, UnlistedStraightParametersEqualTheListedOnes) {
    for (const int32_t divisions : {1, 3, 7, 20}) {
        SCOPED_TRACE(divisions);
        rig.fs.divisions = divisions;
        // Drops the closed spine of the previous round, which would otherwise make this run list
        // its parameters.
        rig.s.spinePoints.clear();
        extrude();
        // Has to be a copy, since the next extrude() writes the scratch's clusters anew.
        const Cluster uniform = rig.s.clusters[0];
        // The marker says that the parameters are not listed and that ringParameter must work them
        // out from the ring number.
        EXPECT_EQ(uniform.firstRingParameter, kUniformRingParameters);
        EXPECT_TRUE(rig.s.ringParameters.empty());
        // A closed spine is not used: the cluster lists its straight parameters.
        spineOf({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}});
        extrude();
        const Cluster& listed = rig.s.clusters[0];
        ASSERT_FALSE(listed.usesSpine);
        ASSERT_EQ(rig.s.ringParameters.size(), static_cast<size_t>(divisions) + 1);
        for (int32_t r = 0; r <= divisions; ++r) {
            // Compared exactly, so both ways must compute the parameter with the same rounding.
            EXPECT_EQ(ringParameter(rig.s, uniform, r), ringParameter(rig.s, listed, r)) << r;
        }
        EXPECT_EQ(ringParameter(rig.s, uniform, divisions), 1.0);
    }
}

TEST_F(ExtrudeRings, BentSpineSnapsItsCornerAndMitersTheRing) {
    // Down -z by 1, then along +x by 1: the fitted spine runs from the
    // square's centre to the front centre 2 below it.
    rig.fs.distance = std::sqrt(2.0);
    spineOf({{0, 0, 0}, {0, 0, -1}, {1, 0, -1}});
    extrude();
    const Cluster& c = rig.s.clusters[0];
    ASSERT_TRUE(c.usesSpine);
    ASSERT_EQ(rig.s.spineRings.size(), 3u);
    const SpineRing& corner = rig.s.spineRings[1];
    // The bend is 90 degrees, so the ring is tilted by 45 degrees to either leg and must be
    // stretched by 1 / cos(45°).
    EXPECT_NEAR(corner.miterScale, std::sqrt(2.0), 1e-9);
    // Both legs are 1 long, so the corner lies halfway.
    EXPECT_NEAR(rig.s.ringParameters[1], 0.5, 1e-12);
    // The corner ring sits on the spine's middle point.
    const math::Vec3d mid = rig.s.spineSamples[1];
    expectNear(corner.position, mid, 1e-12);
    // The miter undoes the shrink of the tilted ends: the ring at the bend
    // keeps the square's unit width both along and across the bend.
    const std::vector<math::Vec3d> middle = ring(8);
    const math::Vec3d across = math::cross(corner.tangent, rig.s.ringNormals[1]);
    double alongWidth = 0;
    double acrossWidth = 0;
    for (size_t k = 0; k < 4; ++k) {
        // Each point of the ring must lie in the plane through the corner that is square to its
        // tangent.
        EXPECT_NEAR(math::dot(middle[k] - corner.position, corner.tangent), 0, 1e-6);
        for (size_t m = 0; m < 4; ++m) {
            alongWidth =
                std::max(alongWidth, std::fabs(math::dot(middle[k] - middle[m], corner.miterDirection)));
            acrossWidth = std::max(acrossWidth, std::fabs(math::dot(middle[k] - middle[m], across)));
        }
    }
    EXPECT_NEAR(alongWidth, 1, 1e-6);
    EXPECT_NEAR(acrossWidth, 1, 1e-6);

    rig.fs.frontBlend = 0.1;
    extrude();
    EXPECT_TRUE(rig.s.clusters[0].usesSpine);
    // Blending the front raises the number of samples to 33, the three spine points and thirty
    // more.
    EXPECT_EQ(rig.s.spineSamples.size(), 3u + 2 * 15);
}

TEST_F(ExtrudeRings, CornersSnapToTheirNearestRings) {
    rig.fs.divisions = 4;
    spineOf({{0, 0, 0}, {0, 0, 0.3}, {0, 0, 0.35}, {0, 0, 0.98}, {0, 0, 1}});
    // The positions are fractions of the spine's length. With 4 divisions they land at 1.2, 1.4
    // and 3.92 ring steps, nearest to rings 1, 1 and 4.
    rig.s.spineCornerPositions.assign({0.3, 0.35, 0.98});
    extrude();
    ASSERT_TRUE(rig.s.clusters[0].usesSpine);
    // 0.3 and then 0.35 go to ring 1, the later one staying; 0.98 goes to
    // the last ring, which ends the spine whatever snapped to it.
    const double expected[] = {0, 0.35, 0.5, 0.75, 1};
    ASSERT_EQ(rig.s.ringParameters.size(), 5u);
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_NEAR(rig.s.ringParameters[k], expected[k], 1e-12) << k;
    }
    // Sample 2 is the spine point at 0.35, the corner that kept ring 1.
    expectNear(rig.s.spineRings[1].position, rig.s.spineSamples[2], 1e-12);

    rig.s.spinePoints.clear();
    rig.fs.keepsSpineOrder = false;
    // The corner positions assigned above are still in the scratch, so this run snaps to the same
    // three values.
    spineOf({{0, 0, 0}, {0, 0, 0.3}, {0, 0, 0.35}, {0, 0, 0.98}, {0, 0, 1}});
    extrude();
    // Snapped to the positions along the fitted spine, not to its points.
    EXPECT_NEAR(rig.s.ringParameters[1], 0.35, 1e-12);
    // An index of -1 marks a ring that is not tied to one spine sample.
    EXPECT_EQ(rig.s.ringSampleIndex[1], -1);
}

TEST_F(ExtrudeRings, AxialRotationTurnsTheSpineAboutTheCentreLine) {
    rig.fs.distance = std::sqrt(2.0);
    spineOf({{0, 0, 0}, {0, 0, -1}, {1, 0, -1}});
    extrude();
    // Copied, because the next run overwrites the samples.
    const math::Vec3d before = rig.s.spineSamples[1];
    rig.fs.axialRotation = kRingsPi / 2;
    extrude();
    const math::Vec3d after = rig.s.spineSamples[1];
    // The centre line runs through (0.5, 0.5) along z. A quarter turn about it keeps the height
    // and the distance from the line and leaves the two offsets at right angles, hence the zero
    // dot product.
    const math::Vec3d axisPoint{0.5, 0.5, (before.z + after.z) / 2};
    EXPECT_NEAR(before.z, after.z, 1e-9);
    EXPECT_NEAR(math::dot(before - axisPoint, after - axisPoint), 0, 1e-9);
    EXPECT_NEAR(math::length(before - axisPoint), math::length(after - axisPoint), 1e-9);
}

TEST_F(ExtrudeRings, SpineThicknessShapesTheInteriorRingsOnly) {
    rig.fs.distance = 2;
    spineOf({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}});
    // One value per spine point. The middle ring sits at the middle point and takes the 3, giving
    // a radius of about 2.12, while the front keeps that of the plain square.
    rig.s.spineThickness.assign({1, 3, 1});
    extrude();
    ASSERT_TRUE(rig.s.clusters[0].usesSpine);
    for (const math::Vec3d& p : ring(8)) {
        EXPECT_NEAR(radius(p, {0.5, 0.5, -1}), 3 * std::sqrt(0.5), 1e-5);
    }
    for (const math::Vec3d& p : ring(4)) {
        EXPECT_NEAR(radius(p, {0.5, 0.5, -2}), std::sqrt(0.5), 1e-5);
    }
}

}  // namespace
}  // namespace zv::geo::extrude::test
