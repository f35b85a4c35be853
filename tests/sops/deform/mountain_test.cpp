/*
 * Cooks Mountain nodes and checks how far each point moves, what happens to the normals, which
 * warnings appear and how the output is stored. Many cases avoid depending on noise values by
 * clipping the noise to a single number, which makes the displacement a plain product that can be
 * worked out by hand. Others compare with a direct call of the noise function or only with another
 * cook of the same node. SourceSop supplies tiny inputs whose attributes are added after
 * setPoints(), while a grid of 200 by 200 points serves the tests on threading and page sharing.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include <oneapi/tbb/global_control.h>

#include "core/attribute.h"
#include "core/detail.h"
#include "core/page_attribute.h"
#include "core/strings_table.h"
#include "geo/noise/unified.h"
#include "sops/deform/mountain.h"
#include "sops/generators/grid.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::cookFailure;
using sop_test::position;
using sop_test::setParm;
using sop_test::setText;
using V3 = std::array<double, 3>;

// A triangle in the xy plane over points 0 to 2, and point 3 on no polygon.
const std::vector<V3> kPoints = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}};

// Creates a point attribute and fills it from one row for each point. Each row needs at least size
// values, and there may be no more rows than points.
geo::Attribute* addPointAttribute(geo::Detail& d, const char* name, geo::Storage storage, int size,
                                  const std::vector<std::vector<double>>& values) {
    geo::Attribute* a = d.attributes(geo::AttributeOwner::Point).create(name, storage, size, 0, nullptr);
    for (size_t p = 0; p < values.size(); ++p) {
        for (int c = 0; c < size; ++c) {
            a->setFromDouble(static_cast<int64_t>(p), c, values[p][c]);
        }
    }
    return a;
}

// Attribute to add to the source before the cook. The outer list has one row for each element of
// the owner, so a detail attribute has a single row.
struct AttributeSpec {
    const char* name;
    geo::AttributeOwner owner;
    geo::Storage storage;
    int size;
    std::vector<std::vector<double>> values;
};

// With the noise fixed, a move is (clip value - 0.5 if centred) * height * N. For
// IntegerHeightMultiplies the points get -0.2 times 2, 0, 1 and 3. ComputedNormalsWithoutAPointN
// gives -0.2 * -1 = 0.2 for the triangle and nothing for point 3, which has no polygon to take a
// normal from.
struct MountainCase {
    const char* name;
    // Each value goes to component 0 of its parameter, in list order.
    std::vector<std::pair<const char*, double>> parms;
    // An empty string selects all points.
    const char* group;
    std::vector<AttributeSpec> attributes;
    // Expected displacement of each point; ignored with a failure.
    std::vector<V3> moves;
    const char* failure = nullptr;
};

const std::vector<std::vector<double>> kUnitUp = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
// Lengths 1, 2, 0 and 1 show that the normal is used as it is and not normalized first.
const std::vector<std::vector<double>> kScaledUp = {{0, 0, 1}, {0, 0, 2}, {0, 0, 0}, {0, 0, 1}};
// Equal clip ends force the noise to 0.3 whatever it would have been. Centring then takes off 0.5,
// which leaves -0.2 along a unit normal.
const std::vector<std::pair<const char*, double>> kFixed = {
    {"clipmin", 0.3}, {"clipmax", 0.3}, {"updatenmls", 0}};
const geo::AttributeOwner kPoint = geo::AttributeOwner::Point;
const geo::AttributeOwner kDetail = geo::AttributeOwner::Detail;

// Appends to a copy of kFixed. As the parameters are applied in order, an entry in more wins over
// one of the same name in kFixed.
std::vector<std::pair<const char*, double>> fixedWith(std::vector<std::pair<const char*, double>> more) {
    std::vector<std::pair<const char*, double>> all = kFixed;
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

// The computed normal of the triangle's points is (0, 0, -1): its vertices
// run clockwise seen from below.
const MountainCase kMountainCases[] = {
    {"EqualClipsMoveByTheMinimumLessAHalf",
     kFixed,
     "",
     {{"N", kPoint, geo::Storage::Float, 3, kUnitUp}},
     {{0, 0, -0.2}, {0, 0, -0.2}, {0, 0, -0.2}, {0, 0, -0.2}}},
    {"CentreOffMovesOutwards",
     fixedWith({{"centernoise", 0}}),
     "",
     {{"N", kPoint, geo::Storage::Double, 3, kUnitUp}},
     {{0, 0, 0.3}, {0, 0, 0.3}, {0, 0, 0.3}, {0, 0, 0.3}}},
    {"NormalLengthScalesTheMove",
     kFixed,
     "",
     {{"N", kPoint, geo::Storage::Float, 3, kScaledUp}},
     {{0, 0, -0.2}, {0, 0, -0.4}, {0, 0, 0}, {0, 0, -0.2}}},
    {"ComputedNormalsWithoutAPointN", kFixed, "", {}, {{0, 0, 0.2}, {0, 0, 0.2}, {0, 0, 0.2}, {0, 0, 0}}},
    {"FourComponentNIsIgnored",
     kFixed,
     "",
     {{"N", kPoint, geo::Storage::Float, 4, {{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}}}},
     {{0, 0, 0.2}, {0, 0, 0.2}, {0, 0, 0.2}, {0, 0, 0}}},
    {"DetailNWithoutAUsablePointN",
     kFixed,
     "",
     {{"N", kDetail, geo::Storage::Float, 3, {{0, 0, 1}}}},
     {},
     "Invalid data storage size for input value 'N'."},
    {"IntegerHeightMultiplies",
     kFixed,
     "",
     {{"N", kPoint, geo::Storage::Float, 3, kUnitUp},
      {"height", kPoint, geo::Storage::Int, 1, {{2}, {0}, {1}, {3}}}},
     {{0, 0, -0.4}, {0, 0, 0}, {0, 0, -0.2}, {0, 0, -0.6}}},
    {"ThreeComponentHeightIsIgnored",
     kFixed,
     "",
     {{"N", kPoint, geo::Storage::Float, 3, kUnitUp},
      {"height", kPoint, geo::Storage::Float, 3, {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}, {2, 2, 2}}}},
     {{0, 0, -0.2}, {0, 0, -0.2}, {0, 0, -0.2}, {0, 0, -0.2}}},
    {"HeightParameterScales",
     fixedWith({{"height", 3}}),
     "",
     {{"N", kPoint, geo::Storage::Float, 3, kUnitUp}},
     {{0, 0, -0.6}, {0, 0, -0.6}, {0, 0, -0.6}, {0, 0, -0.6}}},
    {"OnlyTheGroupMoves",
     kFixed,
     "1 3",
     {{"N", kPoint, geo::Storage::Float, 3, kUnitUp}},
     {{0, 0, 0}, {0, 0, -0.2}, {0, 0, 0}, {0, 0, -0.2}}},
};

// Connects node to a source that starts without the test's points; each test sets them, and
// attributes after that, before it cooks.
class MountainTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(node.connect(0, &source, 0)); }
    void TearDown() override { node.disconnect(0); }

    StringsTable strings;
    sop_test::SourceSop source{&strings, 3};
    Mountain node{1, TrackedString("mountain1"), &strings, 0};
};

TEST_F(MountainTest, DisplacesAlongTheNormalsInEveryCase) {
    for (const MountainCase& c : kMountainCases) {
        SCOPED_TRACE(c.name);
        // A node of its own for each case, so that parameters of earlier rows do not carry over.
        Mountain fresh{2, TrackedString("mountain2"), &strings, 0};
        ASSERT_TRUE(fresh.connect(0, &source, 0));
        // Has to come before the attributes are created, and has to drop those of the previous
        // case: ComputedNormalsWithoutAPointN follows a case that supplied N.
        source.setPoints(kPoints);
        for (const AttributeSpec& a : c.attributes) {
            geo::Attribute* made =
                source.output()->attributes(a.owner).create(a.name, a.storage, a.size, 0, nullptr);
            for (size_t e = 0; e < a.values.size(); ++e) {
                for (int k = 0; k < a.size; ++k) {
                    made->setFromDouble(static_cast<int64_t>(e), k, a.values[e][k]);
                }
            }
        }
        for (const auto& [name, value] : c.parms) {
            setParm(fresh, name, 0, value);
        }
        setText(fresh, "group", c.group);
        const std::string failure = cookFailure(fresh);
        // A failing case has an empty moves list, so the points may only be compared in the other
        // branch.
        if (c.failure) {
            EXPECT_EQ(failure, c.failure);
        } else {
            ASSERT_EQ(failure, "no failure");
            const geo::Detail& out = *fresh.outputGeo(0);
            for (size_t p = 0; p < kPoints.size(); ++p) {
                const V3& in = kPoints[p];
                sop_test::expectNear(position(out, static_cast<int64_t>(p)),
                                     {in[0] + c.moves[p][0], in[1] + c.moves[p][1], in[2] + c.moves[p][2]},
                                     1e-6, std::to_string(p).c_str());
            }
        }
        fresh.disconnect(0);
    }
}

// With an element size of 0 all points take the same noise value, so the whole input moves by one
// common amount.
TEST_F(MountainTest, ZeroElementSizeSamplesOnePosition) {
    source.setPoints(kPoints);
    addPointAttribute(*source.output(), "N", geo::Storage::Float, 3, kUnitUp);
    setParm(node, "elementsize", 0, 0);
    setParm(node, "updatenmls", 0, 0);
    // Time divided by pulse length, 0.25 / 0.5, gives the 0.5 used as the fourth noise coordinate
    // below.
    setParm(node, "time", 0, 0.25);
    setParm(node, "pulselength", 0, 0.5);
    ASSERT_EQ(cookFailure(node), "no failure");
    // Fields that are not set here keep the struct's defaults. The others follow the node's
    // defaults: lacunarity 1.841, warp frequency 1 and gradient warp 0.1. The lattice amount is 0
    // because that warp is switched off by default, even though its parameter is 0.1.
    noise::UnifiedParms parms;
    parms.lacunarity = 1.841f;
    parms.latticeWarpAmount = 0;
    parms.latticeWarpFrequency = 1;
    parms.gradientWarpAmount = 0.1f;
    // The 0.5 taken off at the end is the centring, which is on by default. Height 1 and unit
    // normals add no further factor.
    const float expected = noise::unified({-123, -123, -123, 0.5f}, parms) - 0.5f;
    for (size_t p = 0; p < kPoints.size(); ++p) {
        EXPECT_FLOAT_EQ(position(*node.outputGeo(0), static_cast<int64_t>(p)).z,
                        static_cast<float>(kPoints[p][2]) + expected)
            << p;
    }
}

TEST_F(MountainTest, ZeroPulseLengthIgnoresTheTime) {
    source.setPoints({{0.1, 0.2, 0.3}});
    // An explicit normal along z makes the displacement readable from z alone.
    addPointAttribute(*source.output(), "N", geo::Storage::Float, 3, {{0, 0, 1}});
    const auto zOf = [&](double time, double pulse) {
        setParm(node, "time", 0, time);
        setParm(node, "pulselength", 0, pulse);
        // Not a fatal check, because gtest allows those only in functions that return void, and
        // this lambda returns a float.
        EXPECT_EQ(cookFailure(node), "no failure");
        return position(*node.outputGeo(0), 0).z;
    };
    const float still = zOf(0, 1);
    // A pulse length of 0 has to act like time 0 and not divide by it. The match is exact because
    // the noise is sampled at the very same position.
    EXPECT_EQ(zOf(0.7, 0), still);
    // Shows that time does matter with a pulse length of 1; otherwise the check above would prove
    // nothing.
    EXPECT_NE(zOf(0.7, 1), still);
}

// Point 1 is point 0 shifted by the whole numbers (1, 2, -1) and has to get the same displacement.
// Point 2 is shifted by 0.3 in x and has to get another one.
TEST_F(MountainTest, PeriodicBasesRepeatEveryUnit) {
    for (const int basis : {2, 6}) {
        SCOPED_TRACE(basis);
        source.setPoints({{0.3, 0.4, 0.1}, {1.3, 2.4, -0.9}, {0.6, 0.4, 0.1}});
        addPointAttribute(*source.output(), "N", geo::Storage::Float, 3, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
        setParm(node, "basis", 0, basis);
        // No fractal: further octaves would scale the frequency by the lacunarity, 1.841 by
        // default, and no longer repeat at whole units.
        setParm(node, "fractal", 0, 0);
        setParm(node, "updatenmls", 0, 0);
        ASSERT_EQ(cookFailure(node), "no failure");
        const geo::Detail& out = *node.outputGeo(0);
        // The input z values 0.1 and -0.9 are taken off first, so that displacements are compared
        // and not positions.
        EXPECT_NEAR(position(out, 0).z - 0.1f, position(out, 1).z + 0.9f, 1e-5);
        EXPECT_NE(position(out, 0).z - 0.1f, position(out, 2).z - 0.1f);
    }
}

// Normals are recomputed by default, but only written to an N that the input already has, on
// points, on vertices or on both. The node does not add one where there was none.
TEST_F(MountainTest, RecomputesOnlyTheNormalsThatExist) {
    const struct {
        const char* name;
        bool pointN;
        bool vertexN;
    } cases[] = {
        {"point", true, false}, {"vertex", false, true}, {"both", true, true}, {"none", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        source.setPoints(kPoints);
        if (c.pointN) {
            // The incoming values point up or are zero, so the -1 expected below can only come
            // from recomputing.
            addPointAttribute(*source.output(), "N", geo::Storage::Double, 3, kScaledUp);
        }
        if (c.vertexN) {
            geo::Attribute* v = source.output()
                                    ->attributes(geo::AttributeOwner::Vertex)
                                    .create("N", geo::Storage::Float, 3, 0, nullptr);
            for (int64_t i = 0; i < 3; ++i) {
                // Starts with 1 in x, which has to become 0, so vertex normals left as they were
                // would be noticed.
                v->setFromDouble(i, 0, 1);
            }
        }
        // Only the loose point is displaced. The triangle stays flat, and its recomputed normal
        // stays exactly along -z.
        setText(node, "group", "3");
        ASSERT_EQ(cookFailure(node), "no failure");
        const geo::Detail& out = *node.outputGeo(0);
        const geo::Attribute* pn = out.findAttribute(geo::AttributeOwner::Point, "N");
        const geo::Attribute* vn = out.findAttribute(geo::AttributeOwner::Vertex, "N");
        ASSERT_EQ(pn != nullptr, c.pointN);
        ASSERT_EQ(vn != nullptr, c.vertexN);
        for (int64_t p = 0; pn && p < 4; ++p) {
            // Point 3 belongs to no polygon, so its recomputed normal is zero, replacing the
            // incoming (0, 0, 1).
            const double z = p < 3 ? -1 : 0;
            // Recomputing keeps the attribute's storage and does not turn doubles into floats.
            EXPECT_EQ(pn->storage, geo::Storage::Double);
            EXPECT_NEAR(pn->getAsDouble(p, 0), 0, 1e-6) << p;
            EXPECT_NEAR(pn->getAsDouble(p, 2), z, 1e-6) << p;
        }
        for (int64_t v = 0; vn && v < 3; ++v) {
            EXPECT_NEAR(vn->getAsDouble(v, 0), 0, 1e-6) << v;
            EXPECT_NEAR(vn->getAsDouble(v, 2), -1, 1e-6) << v;
        }
    }
}

// Looks for a warning with exactly this text; messages of another kind do not count, even with the
// same words.
bool hasWarning(const NodeBase& node, const std::string& text) {
    for (const NodeMessage& m : node.messages()) {
        if (m.kind == kMessageWarning && std::string(m.text) == text) {
            return true;
        }
    }
    return false;
}

// Clipping ranges near the float limit still give finite positions.
TEST_F(MountainTest, HugeClippingRangesKeepPositionsFinite) {
    // The upper clip keeps its default of 1, so the range grows to about 3e38, just under the
    // largest float of about 3.4e38.
    for (const double clipMin : {-1e20, -1e30, -3e38}) {
        SCOPED_TRACE(clipMin);
        source.setPoints(kPoints);
        setParm(node, "clipmin", 0, clipMin);
        ASSERT_EQ(cookFailure(node), "no failure");
        const geo::Detail& out = *node.outputGeo(0);
        for (int64_t p = 0; p < out.pointCount(); ++p) {
            const math::Vec3<float> v = position(out, p);
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << p;
        }
        // The warning about positions that are not finite must not show up here either.
        EXPECT_TRUE(node.messages().empty());
    }
}

// A displacement past the float range warns; a point already infinite does not.
TEST_F(MountainTest, WarnsWhenADisplacedPositionIsNoLongerFinite) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const std::string warning = "Some displaced positions are not finite.";
    source.setPoints(kPoints);
    // Noise of at least 0.5 times length 10 times height 3e38 is at least 1.5e39, beyond the
    // largest float. Centring is turned off below because it would take 0.5 off again and could
    // leave a product near zero.
    addPointAttribute(*source.output(), "N", geo::Storage::Float, 3,
                      {{0, 0, 10}, {0, 0, 10}, {0, 0, 10}, {0, 0, 10}});
    setParm(node, "height", 0, 3e38);
    setParm(node, "centernoise", 0, 0);
    setParm(node, "clipmin", 0, 0.5);
    setParm(node, "updatenmls", 0, 0);
    // Overflow is reported as a warning only; the cook itself still succeeds.
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_TRUE(hasWarning(node, warning));

    // Removes the warning of the previous cook, so that the next check sees only what the new one
    // reports.
    node.clearMessages();
    setParm(node, "height", 0, 1);
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_FALSE(hasWarning(node, warning));

    // Point 0 is infinite before the node touches it, so the displacement is not the cause and no
    // warning is due.
    source.setPoints({{0, 0, kInf}, {1, 0, 0}, {0, 1, 0}});
    addPointAttribute(*source.output(), "N", geo::Storage::Float, 3, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    node.clearMessages();
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_FALSE(hasWarning(node, warning));
}

TEST_F(MountainTest, FailsWithoutInput) {
    Mountain alone{5, TrackedString("alone"), &strings, 0};
    EXPECT_EQ(cookFailure(alone), "Not enough sources specified.");
}

// Supplies enough points to fill many pages of the position attribute; the highest index used by
// the tests is 38000 out of 40000.
class MountainGridTest : public testing::Test {
protected:
    void SetUp() override {
        setParm(grid, "rows", 0, 200);
        setParm(grid, "cols", 0, 200);
        grid.cook();
        ASSERT_TRUE(node.connect(0, &grid, 0));
    }
    void TearDown() override { node.disconnect(0); }
    // Cooks node and flattens the positions to x, y, z for each point in order, so that two cooks
    // can be compared as one block of memory.
    std::vector<float> cookedPositions() {
        EXPECT_EQ(cookFailure(node), "no failure");
        const geo::Detail& out = *node.outputGeo(0);
        std::vector<float> values;
        for (int64_t p = 0; p < out.pointCount(); ++p) {
            const math::Vec3<float> v = position(out, p);
            values.insert(values.end(), {v.x, v.y, v.z});
        }
        return values;
    }

    StringsTable strings;
    Grid grid{3, TrackedString("grid1"), &strings, 0};
    Mountain node{1, TrackedString("mountain1"), &strings, 0};
};

TEST_F(MountainGridTest, OneThreadAndAllThreadsGiveTheSameBits) {
    std::vector<float> single;
    {
        // The limit lasts as long as this object, so the inner braces end it before the second
        // cook, which may use all threads.
        tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
        single = cookedPositions();
    }
    const std::vector<float> all = cookedPositions();
    // Fatal, because memcmp reads the same number of bytes from both vectors.
    ASSERT_EQ(single.size(), all.size());
    // Compares bits, which is stricter than comparing floats: 0.0 and -0.0 would count as
    // different.
    EXPECT_EQ(std::memcmp(single.data(), all.data(), single.size() * sizeof(float)), 0);
    // Guards against a match of two empty or all-zero results.
    EXPECT_NE(all, std::vector<float>(all.size(), 0.0f));
}

TEST_F(MountainGridTest, PagesWithoutASelectedPointStayShared) {
    setText(node, "group", "5 38000");
    ASSERT_EQ(cookFailure(node), "no failure");
    // std::get throws if the positions are held in another storage type, so the test relies on
    // both being paged floats.
    const auto& in = std::get<geo::PageAttribute<float>>(grid.outputGeo(0)->P()->values);
    const auto& out = std::get<geo::PageAttribute<float>>(node.outputGeo(0)->P()->values);
    // Rounds up, so that a last page that is only partly filled is counted too.
    const int64_t pages = (in.size() + geo::kPageMask) >> geo::kPageShift;
    for (int64_t page = 0; page < pages; ++page) {
        // Point 5 lies in page 0 and point 38000 in the page found by dividing by the page size.
        // These two are the only pages the node has to write.
        const bool touched = page == 0 || page == 38000 / geo::kPageSize;
        // Addresses are compared, not values: an untouched page has to be the input's own memory,
        // and a written one has to be a copy, so that the input is not changed.
        EXPECT_EQ(geo::PageAttribute<float>::pageValues(out.slot(page)) ==
                      geo::PageAttribute<float>::pageValues(in.slot(page)),
                  !touched)
            << page;
    }
    EXPECT_NE(position(*node.outputGeo(0), 5).y, position(*grid.outputGeo(0), 5).y);
    // Point 6 is next to a selected point but not in the group, so it has to keep its height.
    EXPECT_EQ(position(*node.outputGeo(0), 6).y, position(*grid.outputGeo(0), 6).y);
}

}  // namespace
}  // namespace zv
