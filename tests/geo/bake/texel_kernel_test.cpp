/*
 * Bakes small flat meshes through the whole sampling path and checks the resulting maps, then
 * checks the ray directions and the bias curve by themselves. The fixture's bake() builds a scene
 * from a low and a high mesh, sorts its faces into tiles, lays out the one tile and samples it
 * into one map per kind. Tests set up the low mesh and the settings first, call bake(), then read
 * texels through at() and covered(). Scene, layout, coverage and maps live in the fixture and are
 * rebuilt by the next bake, so anything to be compared across bakes must be copied.
 */
#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/math/orient.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/bake/bake_scene.h"
#include "geo/bake/bake_test_mesh.h"
#include "geo/bake/bake_tile.h"
#include "geo/bake/high_mesh.h"
#include "geo/bake/low_surface.h"
#include "geo/bake/ray_samples.h"
#include "geo/bake/texel_kernel.h"
#include "geo/bake/tiles.h"
#include "support/stop_requests.h"

namespace zv {
namespace {

namespace gb = geo::bake;
using bake_test::Poly;
using geo::AttributeOwner;
using Vec3f = math::Vec3<float>;

// The settings of a fresh node.
gb::KernelSettings nodeDefaults() {
    gb::KernelSettings k;
    k.tracingMode = 1;
    k.occlusionRays = 50;
    k.occlusionDistance = 10;
    k.occlusionBias = 0.5f;
    // Cone angles are held in radians, so degrees are converted here.
    k.occlusionCone = 90 * gb::kDegreesToRadians;
    k.thicknessRays = 50;
    k.thicknessMin = 0;
    k.thicknessMax = 1;
    k.thicknessCone = 90 * gb::kDegreesToRadians;
    k.curvatureRays = 50;
    k.curvatureDistance = 0.1f;
    k.curvatureBias = 0.5f;
    k.curvatureCone = 90 * gb::kDegreesToRadians;
    k.curvatureScale = 1;
    k.flatBias = 0.02f;
    // Heights are mapped linearly from this range to 0..1, so a hit at distance 0 gives 0.5.
    k.heightRange = {-1, 1};
    return k;
}

// A quad [x0, x1] x [y0, y1] at height z facing +z, with uv = (x, y).
void addQuad(std::vector<std::array<double, 3>>& points, std::vector<Poly>& polys, double x0, double x1,
             double y0, double y1, double z) {
    // The index of the first new point must be taken before the insert. The corners run clockwise
    // as seen from +z, which is the winding that faces +z here.
    const int64_t n = static_cast<int64_t>(points.size());
    points.insert(points.end(), {{x0, y0, z}, {x0, y1, z}, {x1, y1, z}, {x1, y0, z}});
    polys.push_back({{n, n + 1, n + 2, n + 3}});
}

// The five numbers of a quad are x0, x1, y0, y1 and z. Quads share no points, even where their
// edges meet.
void setQuads(geo::Detail& d, const std::vector<std::array<double, 5>>& quads) {
    std::vector<std::array<double, 3>> points;
    std::vector<Poly> polys;
    for (const auto& q : quads) {
        addQuad(points, polys, q[0], q[1], q[2], q[3], q[4]);
    }
    bake_test::setMesh(d, points, polys);
    bake_test::setPlanarUv(d);
}

// An ASSERT that fails inside bake() returns from bake() alone, and the calling test carries on
// with whatever the members then hold.
struct KernelBake : testing::Test {
    // Bakes every kind (and one custom attribute "rest") of low against
    // high (low itself when null) at size x size samples.
    void bake(int32_t size, const geo::Detail* high = nullptr) {
        scene = makeTracked<gb::BakeScene>();
        // The custom map below refers to this list by index, so "rest" is custom attribute 0.
        scene->customNames = {"rest"};
        gb::LowSurfaceInput input;
        input.surface = &low;
        input.low = &low;
        input.traceDistance = traceDistance;
        input.bakeByName = byName;
        TrackedString message;
        ASSERT_TRUE(gb::buildLowSurface(input, *scene, message)) << message;
        gb::buildHighMesh(high ? *high : low, byName, *scene);
        maps.clear();
        // Maps are added in kind order so that at() can use the kind as an index. The custom index
        // is -1 for kinds that read no custom attribute.
        for (int32_t kind = 0; kind < gb::kMapKindCount; ++kind) {
            gb::BakeMap map;
            map.kind = kind;
            map.customIndex = kind == gb::kCustomAttributeMap ? 0 : -1;
            maps.push_back(std::move(map));
        }
        gb::TileBuckets buckets = gb::bucketTiles(*scene);
        // Only tiles[0] is laid out below, so a second tile would go unbaked without this check.
        ASSERT_EQ(buckets.tiles.size(), 1u);
        layout = std::make_unique<gb::TileLayout>();
        // The face list is moved out of its bucket, which must not be used afterwards.
        gb::layoutTile(*scene, buckets.tiles[0], std::move(buckets.faces[0]), *layout);
        ASSERT_TRUE(gb::supersample(size, size, 1, resolution));
        // The inputs hold plain pointers to the scene and the settings, both kept by the fixture
        // for the length of the call. The set of kinds is taken from maps, so maps must be filled
        // by now.
        gb::KernelInputs inputs{scene.get(), &settings, gb::kindsOf(maps), gb::highCentre(*scene), stop};
        gb::sampleTile(inputs, *layout, resolution, coverage, maps);
    }
    // Sample (x, y) of that kind's map.
    Vec3f at(int32_t kind, int32_t x, int32_t y) const {
        // Rows are stored from the top, while y counts from the bottom. In a 4 x 4 map, (1, 0) is
        // at (4 - 1 - 0) * 4 + 1 = 13, and its three floats start at 39.
        const size_t i =
            static_cast<size_t>((resolution.sampledHeight - 1 - y) * resolution.sampledWidth + x);
        const float* p = maps[static_cast<size_t>(kind)].pixels.data() + 3 * i;
        return {p[0], p[1], p[2]};
    }
    // Uses the same flip as at(), but with one byte per sample.
    uint8_t covered(int32_t x, int32_t y) const {
        return coverage[static_cast<size_t>((resolution.sampledHeight - 1 - y) * resolution.sampledWidth +
                                            x)];
    }

    // Must stay above low, which is constructed with its address and has to be destroyed first.
    StringsTable strings;
    geo::Detail low{&strings};
    gb::KernelSettings settings = nodeDefaults();
    float traceDistance = 1;
    bool byName = false;
    CookStop stop;
    TrackedPtr<gb::BakeScene> scene;
    std::unique_ptr<gb::TileLayout> layout;
    gb::Resolution resolution;
    TrackedVector<uint8_t> coverage;
    TrackedVector<gb::BakeMap> maps;
};

void expectNear(const Vec3f& actual, const Vec3f& expected, const std::string& what) {
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(actual[k], expected[k], 1e-5) << what << " component " << k;
    }
}

// Tells three states apart: no low face under the sample, a low face whose piece has no high
// counterpart, and a ray that hits.
TEST_F(KernelBake, EveryKindUncoveredUntracedAndHit) {
    // Column 0 of a 2 x 2 image lies on the quad, column 1 beside it.
    setQuads(low, {{0, 0.5, 0, 1, 0}});
    // The colour is given as the attribute's default, so the points need no values of their own.
    const double colour[] = {0.25, 0.5, 0.75};
    low.addAttribute(AttributeOwner::Point, "Cd", geo::Storage::Float, 3, 5, colour);
    const double rest[] = {3, 4, 5};
    low.addAttribute(AttributeOwner::Primitive, "rest", geo::Storage::Float, 3, 0, rest);
    bake(2);
    ASSERT_EQ(covered(0, 0), 1);
    ASSERT_EQ(covered(1, 1), 0);
    // High bounds x 0 .. 0.5: centre 0.25, half extent 0.25; sample (0, 0)
    // lies at (0.25, 0.25, 0).
    struct Case {
        int32_t kind;
        Vec3f uncovered, hit;
    };
    // Normals are stored as (n + 1) / 2, so a zero vector becomes 0.5 in each component. Positions
    // are (p - centre) / (2 * half extent) + 0.5, with the one half extent of 0.25 for all axes: y
    // = 0.25 around centre 0.5 gives -0.25 / 0.5 + 0.5 = 0. An uncovered sample goes through the
    // same formula with p = 0, which gives -0.5 in y.
    const Case cases[] = {
        {gb::kTangentNormalMap, {0.5f, 0.5f, 1}, {0.5f, 0.5f, 1}},
        {gb::kVertexColorMap, {0, 0, 0}, {0.25f, 0.5f, 0.75f}},
        {gb::kOcclusionMap, {1, 1, 1}, {1, 1, 1}},
        {gb::kThicknessMap, {1, 1, 1}, {1, 1, 1}},
        {gb::kCurvatureMap, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}},
        {gb::kWorldNormalMap, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 1}},
        {gb::kHeightMap, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}},
        {gb::kAlphaMap, {0, 0, 0}, {1, 1, 1}},
        {gb::kPositionMap, {0, -0.5f, 0.5f}, {0.5f, 0, 0.5f}},
        {gb::kCustomAttributeMap, {0, 0, 0}, {3, 4, 5}},
    };
    for (const Case& c : cases) {
        expectNear(at(c.kind, 1, 0), c.uncovered, "uncovered kind " + std::to_string(c.kind));
        expectNear(at(c.kind, 0, 0), c.hit, "hit kind " + std::to_string(c.kind));
    }

    // Pieces by name that HIGH does not have: covered, never traced.
    geo::Detail high(&strings);
    setQuads(high, {{0, 0.5, 0, 1, 0}});
    bake_test::setNames(low, {"low"});
    bake_test::setNames(high, {"high"});
    byName = true;
    bake(2, &high);
    EXPECT_EQ(covered(0, 0), 1);
    for (const Case& c : cases) {
        // Alpha depends on uvFill and is checked on its own below, with the option off and on.
        // Position is not compared for this state.
        if (c.kind == gb::kAlphaMap || c.kind == gb::kPositionMap) {
            continue;
        }
        expectNear(at(c.kind, 0, 0), c.uncovered, "untraced kind " + std::to_string(c.kind));
    }
    expectNear(at(gb::kAlphaMap, 0, 0), {0, 0, 0}, "untraced alpha");
    // With uv fill, alpha follows coverage instead of hits, so a covered sample without a hit
    // becomes 1 and an uncovered one stays 0.
    settings.uvFill = true;
    bake(2, &high);
    expectNear(at(gb::kAlphaMap, 0, 0), {1, 1, 1}, "untraced alpha with uv fill");
    expectNear(at(gb::kAlphaMap, 1, 0), {0, 0, 0}, "uncovered alpha with uv fill");
}

TEST_F(KernelBake, TheTopRowHoldsTheLargestV) {
    setQuads(low, {{0, 1, 0.5, 1, 0}});
    bake(4);
    // Compares the raw buffer, since covered() contains the row flip under test. The quad fills v
    // from 0.5 to 1, so the first two stored rows are the covered ones.
    const std::vector<uint8_t> expected = {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(coverage.begin(), coverage.end()), expected);
}

TEST_F(KernelBake, HeightAlongTheRay) {
    setQuads(low, {{0, 1, 0, 1, 0}});
    struct Case {
        double z;
        float height;
    };
    // With the range -1..1, z = 0.5 gives (0.5 + 1) / 2 = 0.75. The high quad lies within the
    // trace distance of 1 on either side and reaches beyond the low one, so rays near the border
    // hit it too.
    for (const Case c : {Case{0.5, 0.75f}, Case{-0.5, 0.25f}, Case{0, 0.5f}}) {
        geo::Detail high(&strings);
        setQuads(high, {{-1, 2, -1, 2, c.z}});
        bake(2, &high);
        EXPECT_NEAR(at(gb::kHeightMap, 1, 1).x, c.height, 1e-6) << c.z;
    }
    // A range of zero width cannot be divided by, so the height is defined as 0.
    settings.heightRange = {0.5f, 0.5f};
    bake(2);
    EXPECT_EQ(at(gb::kHeightMap, 0, 0).x, 0.0f) << "an empty range gives 0";
}

TEST_F(KernelBake, NoTraceDistanceGivesNoFrame) {
    setQuads(low, {{0, 1, 0, 1, 0}});
    traceDistance = 0;
    settings.tracingMode = 0;
    bake(2);
    // A zero-length ray gives no frame to express the normal in, so the texel encodes a zero
    // vector and not the flat normal (0.5, 0.5, 1).
    expectNear(at(gb::kTangentNormalMap, 0, 0), {0.5f, 0.5f, 0.5f}, "zero ray");
    expectNear(at(gb::kAlphaMap, 0, 0), {1, 1, 1}, "still a hit");
}

TEST_F(KernelBake, OcclusionUnderACeiling) {
    setQuads(low, {{0, 1, 0, 1, 0}});
    geo::Detail high(&strings);
    // The floor and, facing down onto it, a ceiling.
    std::vector<std::array<double, 3>> points;
    std::vector<Poly> polys;
    addQuad(points, polys, -5, 6, -5, 6, 0);
    addQuad(points, polys, -5, 6, -5, 6, 1);
    // Swapping the second and fourth corner reverses the winding, which turns the ceiling to face
    // down.
    std::swap(polys[1].points[1], polys[1].points[3]);
    bake_test::setMesh(high, points, polys);
    bake(2, &high);
    const float covered = at(gb::kOcclusionMap, 0, 0).x;
    EXPECT_LT(covered, 0.5f);
    EXPECT_GE(covered, 0.0f);
    // The ceiling must not count here, because thickness is measured on the other side of the
    // floor, where there is nothing to hit.
    const float thickness = at(gb::kThicknessMap, 0, 0).x;
    EXPECT_EQ(thickness, 1.0f) << "nothing below the floor";
    // No rays means no occlusion, so the result is 1 and no average over zero rays is taken.
    settings.occlusionRays = 0;
    bake(2, &high);
    EXPECT_EQ(at(gb::kOcclusionMap, 0, 0).x, 1.0f);
}

// A stop lands between samples, and within the rays of one sample.
TEST_F(KernelBake, ARequestedStopEndsTheSamplesAndTheRays) {
    setQuads(low, {{0, 1, 0, 1, 0}});
    const zv::test::StopAfterPolls between(3);
    stop = between.stop();
    EXPECT_TRUE(zv::test::stopsInterrupted([&] { bake(4); }));
    // A one-sample bake has no later sample at which to stop, so the interruption has to come from
    // within its rays.
    settings.occlusionRays = 20000;
    const zv::test::StopAfterPolls within(1);
    stop = within.stop();
    EXPECT_TRUE(zv::test::stopsInterrupted([&] { bake(1); }));
}

TEST_F(KernelBake, CopyLowpolyUsesEveryTriangleOfThePrimitive) {
    // Over the quad's second half a sample projected onto the first triangle
    // alone would land on the diagonal, away from its own position.
    setQuads(low, {{0, 1, 0, 1, 0}});
    settings.tracingMode = 3;
    bake(8);
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            if (covered(x, y)) {
                EXPECT_NEAR(at(gb::kHeightMap, x, y).x, 0.5f, 1e-6) << x << " " << y;
                // The high bounds are 0..1 in y, so the stored position equals the position
                // itself: row 2 gives 2.5 / 8 = 0.3125.
                EXPECT_NEAR(at(gb::kPositionMap, x, y).y, (y + 0.5f) / 8, 1e-6) << x << " " << y;
            }
        }
    }
}

TEST_F(KernelBake, SameBytesOnOneThreadAndOnAll) {
    std::vector<std::array<double, 3>> points;
    std::vector<Poly> polys;
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            // Neighbouring quads lie at different heights, so the surface is not one flat plane
            // and the texels differ.
            addQuad(points, polys, i / 8.0, (i + 1) / 8.0, j / 8.0, (j + 1) / 8.0,
                    0.05 * std::sin(i + 2.0 * j));
        }
    }
    bake_test::setMesh(low, points, polys);
    bake_test::setPlanarUv(low);
    // More than the 1024 tabulated rays, so that both the tables and the hash contribute.
    settings.occlusionRays = 1100;
    // 48 spans several blocks of samples, the last ones partial.
    for (const int32_t size : {24, 48}) {
        bake(size);
        // Copies are needed because the next bake clears these members.
        const TrackedVector<gb::BakeMap> all = maps;
        const TrackedVector<uint8_t> allCoverage = coverage;
        // An arena with one slot keeps the parallel work of the second bake on a single thread.
        tbb::task_arena one(1);
        one.execute([&] { bake(size); });
        EXPECT_EQ(coverage, allCoverage) << size;
        for (size_t m = 0; m < maps.size(); ++m) {
            // Compared exactly, without a tolerance: the order in which threads finish must not
            // change even the last bit of a sum.
            EXPECT_EQ(maps[m].pixels, all[m].pixels) << size << " " << m;
        }
    }
}

TEST(KernelRays, TablesThenTheHash) {
    // The tables end at index 1023, and from 1024 on the values come from the hash. The flag
    // selects the separate azimuth sequence for curvature.
    const gb::RaySample last = gb::raySample(1023, false);
    EXPECT_EQ(last.cone, gb::coneSamples[1023]);
    EXPECT_EQ(last.azimuth, gb::azimuthSamples[1023]);
    EXPECT_EQ(gb::raySample(1023, true).azimuth, gb::curvatureAzimuthSamples[1023]);
    const gb::RaySample first = gb::raySample(1024, false);
    // Samples are whole multiples of 1 / 2^24. A float holds such fractions below 1 exactly, so
    // the comparison needs no tolerance.
    EXPECT_EQ(first.cone, 4169254.0f / 16777216.0f);
    EXPECT_EQ(first.azimuth, 4563464.0f / 16777216.0f);
    EXPECT_EQ(gb::raySample(1024, true).azimuth, 204901.0f / 16777216.0f);
    EXPECT_EQ(gb::raySample(1025, false).cone, 3509388.0f / 16777216.0f);
    EXPECT_FLOAT_EQ(gb::coneSamples[0], 0.41723180f);
    EXPECT_FLOAT_EQ(gb::azimuthSamples[1], 0.19744766f);
    EXPECT_FLOAT_EQ(gb::curvatureAzimuthSamples[2], 0.01979589f);
    for (const auto* table : {&gb::coneSamples, &gb::azimuthSamples, &gb::curvatureAzimuthSamples}) {
        for (float s : *table) {
            ASSERT_GE(s, 0.0f);
            ASSERT_LT(s, 1.0f);
            // Scaling by a power of two loses nothing, so a sample that is not on the 2^24 grid
            // would leave a fraction here.
            ASSERT_EQ(s * 16777216.0f, std::floor(s * 16777216.0f));
        }
    }
}

TEST(KernelRays, DirectionsStayInTheirCone) {
    const Vec3f axis{0, 0, 1};
    // Cone directions are built around +x, and this matrix turns them onto the wanted axis.
    const math::Mat3<float> turn = math::rotationBetween(Vec3f{1, 0, 0}, axis);
    const float cone = 30 * gb::kDegreesToRadians;
    // The indices lie on both sides of the switch from table to hash at 1024.
    for (int32_t l : {0, 1, 500, 1023, 1024, 5000}) {
        const Vec3f d = gb::coneDirection(gb::raySample(l, false), std::cos(cone), turn);
        EXPECT_NEAR(math::length(d), 1.0f, 1e-5) << l;
        // The cone angle is measured from the axis to the edge, so a direction may lean up to 30
        // degrees away, with a little slack for rounding.
        EXPECT_GE(math::dot(d, axis), std::cos(cone) - 1e-5f) << l;
    }
}

TEST(KernelBias, Curve) {
    struct Case {
        float f, g, expected;
    };
    // The second argument is the value the curve takes at 0.5, so 0.5 leaves the input unchanged,
    // while 0.25 pulls 0.5 down to 0.25. The ends 0 and 1 stay fixed, and a bias of 0 sends 0.99
    // to 0 yet keeps 1.
    const Case cases[] = {{0.3f, 0.5f, 0.3f},   {0.7f, 0.5f, 0.7f},   {1, 0, 1},    {0.99f, 0, 0},
                          {0.5f, 0.25f, 0.25f}, {0.5f, 0.75f, 0.75f}, {0, 0.9f, 0}, {1, 0.1f, 1}};
    for (const Case& c : cases) {
        EXPECT_NEAR(gb::biasValue(c.f, c.g), c.expected, 1e-6) << c.f << " " << c.g;
    }
}

}  // namespace
}  // namespace zv
