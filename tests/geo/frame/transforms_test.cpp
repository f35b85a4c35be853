/*
 * Checks curveTransforms, which fills one transform and one flag per curve vertex, against
 * matrices worked out by hand and against its own output under other conditions. Most tests build
 * a small curve, prepare a FrameParms against its detail and pass both to run(), which gathers the
 * results of all primitives. The hand-made curves are simple enough to predict rotation, scale,
 * ramp and attribute effects, including curves with no length. The last tests use random curves
 * and compare bytes, so that a result may depend neither on reused scratch nor on threads.
 */
#include "geo/frame/transforms.h"

#include <gtest/gtest.h>
#include <tbb/parallel_for.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "geo/frame/frame_test_geometry.h"

namespace zv::frame {
namespace {

using frame_test::Curve;
using math::Vec3d;

constexpr double kPi = std::numbers::pi;
// Turns degrees into the radians the angle parameters take: 90 * kDegree is about 1.5708.
constexpr double kDegree = kPi / 180.0;

// Both arrays are indexed by vertex number across the whole detail, not within one curve.
struct Result {
    std::vector<Xform> xforms;
    std::vector<uint8_t> flags;
};

// Expects parameters that are already prepared. An empty ramp leaves the scale unchanged, as the
// Plain case shows.
Result run(const geo::Detail& d, const FrameParms& p, const ScaleRampLookup& ramp = {}) {
    Result r;
    r.xforms.resize(static_cast<std::size_t>(d.vertexCount()));
    // Flags start at 0, so a 1 afterwards proves that curveTransforms wrote that vertex.
    r.flags.assign(static_cast<std::size_t>(d.vertexCount()), 0);
    Work w;
    for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
        // Each call gets the start of the full buffers, and the results land at the primitive's
        // own vertex numbers.
        curveTransforms(d, prim, p, w, r.xforms.data(), r.flags.data(), ramp);
    }
    return r;
}

// Takes the parameters by value, so the caller's copy stays unprepared and can be changed and
// prepared again for a second run.
FrameParms prepared(const geo::Detail& d, FrameParms p = {}) {
    prepareFrameParms(d, p, false);
    return p;
}

// Entries 0 to 2, 3 to 5 and 6 to 8 are the images of the x, y and z axes, and 9 to 11 are the
// position. A 90 degree roll therefore starts 0, 1, 0, -1, 0, 0: x goes to y and y to -x. want
// must hold at least twelve numbers.
void expectXform(const Xform& got, const std::vector<double>& want, double eps = 1e-6) {
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(got.m[i], want[static_cast<std::size_t>(i)], eps) << "entry " << i;
    }
}

// Takes one row per point. The first row sets the tuple size, so values must not be empty and no
// row may be longer than the first: {{0}, {1}, {2}} makes a single number per point.
void setPointAttrib(geo::Detail& d, const std::string& name, const std::vector<std::vector<double>>& values) {
    geo::Attribute* a = d.changeAttribute(geo::AttributeOwner::Point, name, geo::Storage::Double,
                                          static_cast<int64_t>(values[0].size()), 0, nullptr);
    for (std::size_t i = 0; i < values.size(); ++i) {
        for (std::size_t c = 0; c < values[i].size(); ++c) {
            a->setFromDouble(static_cast<int64_t>(i), static_cast<int64_t>(c), values[i][c]);
        }
    }
}

// Along +z the curve's own frame is the identity, so the expected matrices show just the rotation
// or scale under test. Two unit edges also make edge counts and distances agree.
const std::vector<Vec3d> kAlongZ = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}};

struct Case {
    const char* name;
    double pitch;
    double roll;
    double incRoll;
    // Decides how incRoll builds up along the curve. The constant roll ignores it and applies in
    // full at every vertex, as Roll90 shows.
    int32_t rollPer;
    // Expected transform of each vertex of the straight curve along +z.
    std::vector<std::vector<double>> want;
};

class StraightCurve : public ::testing::TestWithParam<Case> {};

TEST_P(StraightCurve, Transforms) {
    const Case& c = GetParam();
    Curve curve(kAlongZ, false);
    FrameParms p;
    p.pitch = c.pitch;
    p.roll = c.roll;
    p.incRoll = c.incRoll;
    p.rotatePer[2] = c.rollPer;
    const Result r = run(curve.d, prepared(curve.d, p));
    // Stops here on a size mismatch, since the loop indexes the results by the expected count.
    ASSERT_EQ(r.xforms.size(), c.want.size());
    for (std::size_t k = 0; k < c.want.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(r.flags[k], 1);
        expectXform(r.xforms[k], c.want[k]);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StraightCurve,
                         ::testing::Values(Case{"Plain",
                                                0,
                                                0,
                                                0,
                                                kPerFullDistance,
                                                {{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},
                                                 {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1},
                                                 {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 2}}},
                                           Case{"Pitch90",
                                                90 * kDegree,
                                                0,
                                                0,
                                                kPerFullDistance,
                                                {{1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0},
                                                 {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 1},
                                                 {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 2}}},
                                           Case{"Roll90",
                                                0,
                                                90 * kDegree,
                                                0,
                                                kPerFullDistance,
                                                {{0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0},
                                                 {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 1},
                                                 {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 2}}},
                                           // A full turn spread by distance: 0, a half turn, a full turn.
                                           Case{"FullDistanceRoll",
                                                0,
                                                0,
                                                2 * kPi,
                                                kPerFullDistance,
                                                {{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},
                                                 {-1, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 1},
                                                 {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 2}}},
                                           Case{"EdgeRoll",
                                                0,
                                                0,
                                                90 * kDegree,
                                                kPerEdge,
                                                {{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},
                                                 {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 1},
                                                 {-1, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 2}}}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // gtest needs unique suffixes made of letters, digits and
                             // underscores, so a new case's name has to follow that.
                             return std::string(info.param.name);
                         });

TEST(CurveTransforms, RollFromAttributes) {
    Curve curve(kAlongZ, false);
    geo::Attribute* perPrim =
        curve.d.changeAttribute(geo::AttributeOwner::Primitive, "rp", geo::Storage::Double, 1, 0, nullptr);
    perPrim->setFromDouble(0, 0, 0.5);
    setPointAttrib(curve.d, "rk", {{0}, {1}, {2}});
    FrameParms p;
    p.incRoll = kPi;
    p.rotatePer[2] = kPerAttrib;
    p.hasRotateAttrib[2] = true;
    p.rotateAttrib[2] = perPrim;
    p.rotateAttribOwner[2] = static_cast<int32_t>(geo::AttributeOwner::Primitive);
    // The primitive's value times the increment rolls every vertex by 90 degrees.
    const Result once = run(curve.d, prepared(curve.d, p));
    for (const Xform& x : once.xforms) {
        // The z position is taken from the result itself, so one matrix serves all three vertices
        // and that entry goes unchecked.
        expectXform(x, {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, x.m[11]});
    }
    p.incRoll = 90 * kDegree;
    // The same parameters now read a point attribute, so the pointer, the owner and the per point
    // switch all change before p is prepared again.
    p.rotateAttrib[2] = curve.d.findAttribute(geo::AttributeOwner::Point, "rk");
    p.rotateAttribOwner[2] = static_cast<int32_t>(geo::AttributeOwner::Point);
    p.rotateAttribPerPoint[2] = true;
    // Per point: vertex k rolls by k times 90 degrees.
    const Result perPoint = run(curve.d, prepared(curve.d, p));
    expectXform(perPoint.xforms[1], {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 1});
    expectXform(perPoint.xforms[2], {-1, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 2});
}

// Compares bytes because a roll of 1e-50 is far below any useful tolerance, yet applying it could
// still leave a tiny number where an exact zero stood.
TEST(CurveTransforms, TinyAngleIsSkipped) {
    Curve curve({{0, 0, 0}, {1, 0.5, 0}, {2, 0, 0.3}}, false);
    FrameParms tiny;
    tiny.roll = 1e-50;
    const Result a = run(curve.d, prepared(curve.d));
    const Result b = run(curve.d, prepared(curve.d, tiny));
    EXPECT_EQ(std::memcmp(a.xforms.data(), b.xforms.data(), a.xforms.size() * sizeof(Xform)), 0);
}

TEST(CurveTransforms, RepeatedFirstPointCopiesFirstTransform) {
    // The curve is open, but its fourth vertex uses point 0 again. Rolling 1 radian per edge would
    // give that vertex 3 radians, so matching vertex 0 byte for byte shows that the first
    // transform was copied.
    Curve curve({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false, {0, 1, 2, 0});
    FrameParms p;
    p.incRoll = 1.0;
    p.rotatePer[2] = kPerEdge;
    const Result r = run(curve.d, prepared(curve.d, p));
    ASSERT_EQ(r.xforms.size(), 4u);
    EXPECT_EQ(r.flags[3], 1);
    EXPECT_EQ(std::memcmp(&r.xforms[3], &r.xforms[0], sizeof(Xform)), 0);
}

TEST(CurveTransforms, ClosedCurveRollRoundsToWholeTurns) {
    Curve curve({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true);
    FrameParms p;
    // Four edges of 100 degrees make 400, and the nearest whole turn is 360, so each edge gets 90
    // degrees and the roll meets itself where the curve closes.
    p.incRoll = 100 * kDegree;
    p.rotatePer[2] = kPerEdge;
    const Result turned = run(curve.d, prepared(curve.d, p));
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        FrameParms fixed;
        // Vertex k is compared with a run whose constant roll is k * 90 degrees, which avoids
        // writing out the square's own frames by hand.
        fixed.roll = k * 90 * kDegree;
        const Result want = run(curve.d, prepared(curve.d, fixed));
        std::vector<double> w(want.xforms[static_cast<std::size_t>(k)].m,
                              want.xforms[static_cast<std::size_t>(k)].m + 12);
        expectXform(turned.xforms[static_cast<std::size_t>(k)], w, 1e-9);
    }
}

TEST(CurveTransforms, OneVertexCurveIsFinite) {
    Curve curve({{2, 3, 4}}, false);
    FrameParms p;
    p.incRoll = 1.0;
    // Spreading a roll over all edges has no edge to divide by here, so the result must still come
    // out finite.
    p.rotatePer[2] = kPerFullEdges;
    p.pitch = 90 * kDegree;
    p.scale = 2.0;
    const Result r = run(curve.d, prepared(curve.d, p), [](double u) { return 1.0 + u; });
    ASSERT_EQ(r.flags[0], 1);
    for (double v : r.xforms[0].m) {
        EXPECT_TRUE(std::isfinite(v));
    }
    // Pitch at the point, scale 2 times the ramp at 0, no curve orientation.
    expectXform(r.xforms[0], {2, 0, 0, 0, 0, 2, 0, -2, 0, 2, 3, 4});
}

TEST(CurveTransforms, DegenerateCurveRampAtVertexFraction) {
    Curve curve({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, false);
    const Result r = run(curve.d, prepared(curve.d), [](double u) { return u; });
    for (int k = 0; k < 3; ++k) {
        // With no length to measure, the ramp is read at the vertex's share of the way, k / 2,
        // giving scales 0, 0.5 and 1. The rotation stays the identity, and the scale leaves the
        // position alone.
        const double s = k / 2.0;
        expectXform(r.xforms[static_cast<std::size_t>(k)], {s, 0, 0, 0, s, 0, 0, 0, s, 1, 1, 1});
    }
}

TEST(CurveTransforms, RampByArcLength) {
    // The edges measure 1 and 3, so the middle vertex lies at 1 / 4 = 0.25 of the length. Reading
    // the ramp by vertex number would give 0.5 instead.
    Curve curve({{0, 0, 0}, {0, 0, 1}, {0, 0, 4}}, false);
    const Result r = run(curve.d, prepared(curve.d), [](double u) { return u; });
    EXPECT_NEAR(r.xforms[1].m[0], 0.25, 1e-7);
    EXPECT_NEAR(r.xforms[2].m[4], 1.0, 1e-7);
}

TEST(CurveTransforms, TransAttributeReplacesCurveFrames) {
    Curve curve({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false);
    setPointAttrib(curve.d, "trans", {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}});
    FrameParms p;
    p.transformByAttribs = true;
    p.yaw = 90 * kDegree;
    p.scale = 2.0;
    // The offset is scaled but not turned by the yaw, then added to the point: vertex 1 is (1, 0,
    // 0) + 2 * (0, 2, 0) = (1, 4, 0). The axes hold yaw and scale alone, with nothing from the
    // curve's direction.
    const Result r = run(curve.d, prepared(curve.d, p));
    // Yaw about y: x goes to -z, z to x.
    const std::vector<std::vector<double>> want = {
        {0, 0, -2, 0, 2, 0, 2, 0, 0, 2, 0, 0},
        {0, 0, -2, 0, 2, 0, 2, 0, 0, 1, 4, 0},
        {0, 0, -2, 0, 2, 0, 2, 0, 0, 1, 1, 6},
    };
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        expectXform(r.xforms[k], want[k]);
    }
}

TEST(CurveTransforms, PscaleScalesCurveFrames) {
    Curve curve(kAlongZ, false);
    setPointAttrib(curve.d, "pscale", {{1}, {2}, {3}});
    FrameParms p;
    p.transformByAttribs = true;
    const Result r = run(curve.d, prepared(curve.d, p));
    for (int k = 0; k < 3; ++k) {
        const double s = k + 1.0;
        // pscale multiplies the axes and leaves the position at the point, so vertex 2 has scale 3
        // but still sits at z = 2.
        expectXform(r.xforms[static_cast<std::size_t>(k)], {s, 0, 0, 0, s, 0, 0, 0, s, 0, 0, double(k)});
    }
}

TEST(CurveTransforms, WritesOnlyItsOwnVertices) {
    Curve curve(kAlongZ, false);
    std::vector<Xform> xforms(5);
    std::vector<uint8_t> flags(5, 0);
    // Slot 3 starts at 0 and slot 4 at 1, so past the curve's three vertices both a stray set and
    // a stray clear would show.
    flags[4] = 1;
    Work w;
    curveTransforms(curve.d, 0, prepared(curve.d), w, xforms.data(), flags.data(), {});
    EXPECT_EQ(flags, (std::vector<uint8_t>{1, 1, 1, 0, 1}));
    EXPECT_EQ(xforms[3].m[0], 0.0);
}

// Curves of 1 to 40 vertices, some closed, some repeating their first point.
struct RandomCurves {
    StringsTable strings;
    // Built with the address of strings, which must therefore be declared first.
    geo::Detail d{&strings};
    explicit RandomCurves(int count) {
        // The fixed seed repeats the same curves on every run. The standard leaves the
        // distributions' algorithms to the library, so tests should compare runs with each other
        // and not with stored numbers.
        std::mt19937 rng(1234);
        std::uniform_real_distribution<double> coord(-5, 5);
        std::uniform_int_distribution<int> len(1, 40);
        std::vector<int> lengths;
        std::vector<bool> closed;
        std::vector<bool> repeat;
        int64_t vertices = 0;
        for (int i = 0; i < count; ++i) {
            lengths.push_back(len(rng));
            closed.push_back(rng() % 4 == 0);
            // Just open curves of at least four vertices may return to their first point, so a
            // repeating curve still visits three or more points before it does.
            repeat.push_back(!closed.back() && lengths.back() > 3 && rng() % 4 == 0);
            vertices += lengths.back();
        }
        d.setPointCount(vertices);
        for (int64_t i = 0; i < vertices; ++i) {
            for (int c = 0; c < 3; ++c) {
                d.positions().set(i, c, static_cast<float>(coord(rng)));
            }
        }
        d.setVertexAndPrimitiveCounts(vertices, count);
        int64_t v = 0;
        for (int i = 0; i < count; ++i) {
            d.setPrimitive(i, v, lengths[static_cast<std::size_t>(i)], closed[static_cast<std::size_t>(i)]);
            for (int k = 0; k < lengths[static_cast<std::size_t>(i)]; ++k) {
                const bool last = k == lengths[static_cast<std::size_t>(i)] - 1;
                // Vertex and point numbers match except at the last vertex of a repeating curve,
                // which goes back to point v and leaves its own point without a vertex.
                d.setVertexPoint(v + k, repeat[static_cast<std::size_t>(i)] && last ? v : v + k);
            }
            v += lengths[static_cast<std::size_t>(i)];
        }
    }
};

// Turns on several features together, with yaw counted by edges and roll by distance, so that the
// comparisons cover more than one path. The result is already prepared and goes straight to
// curveTransforms.
FrameParms busyParms(const geo::Detail& d) {
    FrameParms p;
    p.pitch = 0.3;
    p.incYaw = 1.7;
    p.incRoll = 2.5;
    p.rotatePer[1] = kPerEdge;
    p.rotatePer[2] = kPerDistance;
    p.stretchAroundTurns = true;
    p.scale = 1.5;
    return prepared(d, p);
}

double rampOf(double u) {
    // Stays between 0.5 and 1.5 for u from 0 to 1. A scale of zero would flatten the axes and hide
    // differences in rotation.
    return 0.5 + u * u;
}

TEST(CurveTransforms, ReusedWorkMatchesFreshWork) {
    RandomCurves curves(200);
    const FrameParms p = busyParms(curves.d);
    const auto n = static_cast<std::size_t>(curves.d.vertexCount());
    std::vector<Xform> reused(n);
    std::vector<Xform> fresh(n);
    std::vector<uint8_t> flagsReused(n, 0);
    std::vector<uint8_t> flagsFresh(n, 0);
    // Shared passes through curves of mixed length and kind, so values left by a longer curve
    // would show up in a later, shorter one. The Work made inside the loop has no such past.
    Work shared;
    for (int64_t prim = 0; prim < curves.d.primitiveCount(); ++prim) {
        curveTransforms(curves.d, prim, p, shared, reused.data(), flagsReused.data(), rampOf);
        Work own;
        curveTransforms(curves.d, prim, p, own, fresh.data(), flagsFresh.data(), rampOf);
    }
    // Checked against all ones first, as two runs that skipped the same vertex would still agree
    // with each other.
    EXPECT_EQ(flagsReused, std::vector<uint8_t>(n, 1));
    EXPECT_EQ(flagsReused, flagsFresh);
    EXPECT_EQ(std::memcmp(reused.data(), fresh.data(), n * sizeof(Xform)), 0);
}

TEST(CurveTransforms, ThreadsGiveIdenticalResults) {
    RandomCurves curves(1000);
    const FrameParms p = busyParms(curves.d);
    const Result serial = run(curves.d, p, rampOf);
    const auto n = static_cast<std::size_t>(curves.d.vertexCount());
    std::vector<Xform> xforms(n);
    std::vector<uint8_t> flags(n, 0);
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, curves.d.primitiveCount(), 8),
                      [&](const tbb::blocked_range<int64_t>& range) {
                          // Scratch is written during a call, so each task has its own Work. The
                          // output buffers can be shared without a lock because each curve writes
                          // just its own vertices, and p and the detail are only read.
                          Work w;
                          for (int64_t prim = range.begin(); prim != range.end(); ++prim) {
                              curveTransforms(curves.d, prim, p, w, xforms.data(), flags.data(), rampOf);
                          }
                      });
    EXPECT_EQ(flags, serial.flags);
    EXPECT_EQ(std::memcmp(xforms.data(), serial.xforms.data(), n * sizeof(Xform)), 0);
    // Equal bytes do not rule out the same NaN in both runs, so finiteness is checked separately.
    for (const Xform& x : xforms) {
        for (double v : x.m) {
            ASSERT_TRUE(std::isfinite(v));
        }
    }
}

}  // namespace
}  // namespace zv::frame
