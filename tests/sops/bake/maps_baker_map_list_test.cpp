/*
 * Checks how a MapsBaker node turns its parameters and inputs into a bake request: the list of
 * maps, the sampled resolution, the warnings and the refusal message. Most tests set parameters on
 * the fixture's node, run checkRequest through check(), and then read the maps, resolution and
 * warnings that it filled in. A request can name one parameter or cover the enabled maps, and both
 * routes are tried. The last test needs no connected geometry, because the kernel and finishing
 * settings are read straight from the parameter list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "sops/bake/bake_request.h"
#include "sops/bake/maps_baker.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

namespace gb = geo::bake;
using sop_test::setParm;
using sop_test::setText;
using sops::bake::readFinishSettings;
using sops::bake::readKernelSettings;

// Fixture with a unit cube on input 0, which is enough for a default request to pass. The other
// sources start unconnected, and a test that needs the cage connects it to input 2 itself.
class BakerMapList : public testing::Test {
public:
    BakerMapList()
        : low(&strings, 9),
          high(&strings, 8),
          cage(&strings, 7),
          node(11, TrackedString("maps_baker1"), &strings, 0) {}

    void SetUp() override {
        ASSERT_TRUE(node.connect(0, &low, 0));
        sop_test::setUnitCube(*low.output());
    }

    // Linear search by name that skips null entries. A name that is not found fails the test
    // without stopping it and returns -1, the same value that asks checkRequest for the enabled
    // maps, so results after such a failure mean nothing.
    int32_t indexOf(const char* name) const {
        for (int32_t i = 0; i < node.parms().count(); ++i) {
            if (node.parms().parmAt(i) && node.parms().parmAt(i)->name == name) {
                return i;
            }
        }
        ADD_FAILURE() << name;
        return -1;
    }
    // The custom attribute instances, each an attribute name and a depth.
    void setCustom(const std::vector<std::pair<const char*, int>>& instances) {
        // The count is set before the numbered parameters are written, so that each name has an
        // instance to go to. Names count from 1: instances[0] fills sCustomAttribute1 and depth1.
        ASSERT_TRUE(
            node.parms().setInstanceCount(indexOf("folder3"), static_cast<int32_t>(instances.size())));
        for (size_t i = 0; i < instances.size(); ++i) {
            const std::string n = std::to_string(i + 1);
            setText(node, ("sCustomAttribute" + n).c_str(), instances[i].first);
            setParm(node, ("depth" + n).c_str(), 0, instances[i].second);
        }
    }
    // checkRequest for that parameter (null: every enabled map): the
    // message, "" on success.
    std::string check(const char* parm = nullptr) {
        // Maps and warnings are emptied so that nothing from an earlier call can satisfy an
        // expectation. The resolution is not reset, so after a refusal it may still hold older
        // values.
        maps = {};
        warnings.clear();
        TrackedString message;
        const int32_t index = parm ? indexOf(parm) : -1;
        return node.checkRequest(index, maps, resolution, warnings, message) ? "" : std::string(message);
    }
    // Gives each map as its kind number, a space and its name, for example "2 ao", so one vector
    // comparison covers kind, name and order.
    std::vector<std::string> mapNames() const {
        std::vector<std::string> names;
        for (const gb::BakeMap& map : maps.maps) {
            names.push_back(std::to_string(map.kind) + " " + std::string(map.name));
        }
        return names;
    }

    // Declared ahead of the nodes because they take its address when constructed. Members are
    // built in declaration order and destroyed in reverse, so the table also outlives them.
    StringsTable strings;
    sop_test::SourceSop low;
    sop_test::SourceSop high;
    sop_test::SourceSop cage;
    MapsBaker node;
    geo::bake::MapList maps;
    gb::Resolution resolution;
    TrackedVector<TrackedString> warnings;
};

TEST_F(BakerMapList, DefaultsBakeColourAndOcclusion) {
    ASSERT_EQ(check(), "");
    EXPECT_EQ(mapNames(), (std::vector<std::string>{"1 color", "2 ao"}));
    EXPECT_FLOAT_EQ(maps.maps[0].gamma, 2.2f);
    for (const gb::BakeMap& map : maps.maps) {
        EXPECT_EQ(map.customIndex, -1);
        EXPECT_EQ(map.depth, gb::kDepth16);
        EXPECT_FALSE(map.floatHeight);
        EXPECT_TRUE(map.pixels.empty());
    }
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(resolution.sampledWidth, 1024);

    // With the two default maps switched off nothing is left to bake, yet the request still
    // succeeds with an empty list.
    setParm(node, "bVertexCd", 0, 0);
    setParm(node, "bAO", 0, 0);
    ASSERT_EQ(check(), "") << "an empty list is no failure without a parameter";
    EXPECT_TRUE(maps.maps.empty());
}

TEST_F(BakerMapList, EveryGeneratedKindInOrderWithItsGamma) {
    // These seven toggles join colour and occlusion, which are on by default, to give nine maps.
    // The list comes out in kind order, not in the order of the toggles here: bThickness is set
    // before bHeight, but colour and occlusion still land between normal and thickness.
    for (const char* toggle :
         {"bNormal", "bThickness", "bCurvature", "bWorldNormal", "bHeight", "bAlpha", "bPos"}) {
        setParm(node, toggle, 0, 1);
    }
    // A normal gamma of 0 is carried through unchanged as the first entry of gammas. The height
    // format marks just the height map, index 6, as float, and sPos supplies the name of the
    // position map.
    setParm(node, "fNormalGamma", 0, 0);
    setParm(node, "sHeightFormat", 0, 1);
    setText(node, "sPos", "where");
    ASSERT_EQ(check(), "");
    EXPECT_EQ(mapNames(),
              (std::vector<std::string>{"0 normal", "1 color", "2 ao", "3 thickness", "4 curvature",
                                        "5 worldnormal", "6 height", "7 alpha", "8 where"}));
    const float gammas[] = {0, 2.2f, 2.2f, 1, 1, 1, 1, 1, 1};
    for (size_t i = 0; i < maps.maps.size(); ++i) {
        EXPECT_FLOAT_EQ(maps.maps[i].gamma, gammas[i]) << i;
        EXPECT_EQ(maps.maps[i].floatHeight, i == 6) << i;
    }
    const gb::MapKinds kinds = gb::kindsOf(maps.maps);
    EXPECT_TRUE(kinds.present[gb::kPositionMap]);
    EXPECT_FALSE(kinds.hasCustom);
}

TEST_F(BakerMapList, UnsupportedRequestsWarnInRowOrder) {
    // Opacity tracing is set first but warns last, which shows that the warnings do not follow the
    // order of these calls.
    setParm(node, "opacitytracing", 0, 1);
    setParm(node, "usematerialid", 0, 1);
    setParm(node, "bDiffuse", 0, 1);
    setText(node, "materialid", "mat");
    ASSERT_EQ(check(), "");
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_EQ(warnings[0], "Material maps are not supported: diffuse");
    EXPECT_EQ(warnings[1], "Material maps are not supported: mat");
    EXPECT_EQ(warnings[2], "Opacity Maps Affect Tracing is not supported.");
    // Unsupported options only warn: the two default maps are still in the list and the request
    // passes.
    EXPECT_EQ(mapNames().size(), 2u);
}

TEST_F(BakerMapList, ASelectedParameterNamesOneMap) {
    struct Case {
        const char* parm;
        const char* message;
        std::vector<std::string> maps;
    };
    setCustom({{"rest", 0}});
    // Either the name or the toggle parameter of a map selects it. Normal is off by default and is
    // still returned, so an explicit selection does not depend on the toggle. A material
    // parameter, which merely warns in a request for the enabled maps, is an error when selected.
    const std::vector<Case> cases = {
        {"sNormal", "", {"0 normal"}},
        {"bNormal", "", {"0 normal"}},
        {"bAO", "", {"2 ao"}},
        {"sCustomAttribute1", "", {"9 rest"}},
        {"sDiffuse", "Material maps are not supported.", {}},
        {"materialid", "Material maps are not supported.", {}},
        {"i2Resolution", "The parameter is not a map of this node.", {}},
        {"depth1", "The parameter is not a map of this node.", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parm);
        EXPECT_EQ(check(c.parm), c.message);
        if (c.message[0] == '\0') {
            EXPECT_EQ(mapNames(), c.maps);
        }
    }
    // The parameter count is one past the last valid index, the smallest index that must be
    // refused as out of range.
    TrackedString message;
    EXPECT_FALSE(node.checkRequest(node.parms().count(), maps, resolution, warnings, message));
    EXPECT_EQ(message, "Invalid parameter.");
}

TEST_F(BakerMapList, CustomInstancesTakeTheirOwnDepths) {
    setParm(node, "bVertexCd", 0, 0);
    setParm(node, "bAO", 0, 0);
    // The second instance has no name and is skipped, so four instances give three maps with
    // depths 7, 0 and 6. customIndex is the position in customNames, not the instance number: "Cd"
    // is instance 4 but has index 2. The repeated "rest" is kept as two entries.
    setCustom({{"rest", 7}, {"", 6}, {"rest", 0}, {"Cd", 6}});
    ASSERT_EQ(check(), "");
    ASSERT_EQ(maps.maps.size(), 3u);
    const int depths[] = {7, 0, 6};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(maps.maps[i].kind, gb::kCustomAttributeMap);
        EXPECT_EQ(maps.maps[i].customIndex, i);
        EXPECT_EQ(maps.maps[i].depth, depths[i]);
        EXPECT_FLOAT_EQ(maps.maps[i].gamma, 1.0f);
    }
    EXPECT_EQ(maps.customNames, (TrackedVector<TrackedString>{"rest", "rest", "Cd"}));
    EXPECT_TRUE(gb::kindsOf(maps.maps).hasCustom);

    // A selected map is alone in its list, so instance 3 gets customIndex 0 while keeping its own
    // depth of 0.
    EXPECT_EQ(check("sCustomAttribute3"), "");
    ASSERT_EQ(maps.maps.size(), 1u);
    EXPECT_EQ(maps.maps[0].customIndex, 0);
    EXPECT_EQ(maps.maps[0].depth, 0);
    EXPECT_EQ(check("sCustomAttribute2"), "The parameter is not a map of this node.")
        << "an empty attribute name is no map";
}

TEST_F(BakerMapList, ResolutionAndSupersampling) {
    struct Case {
        double width, height, samples;
        const char* message;
        int32_t s;
    };
    // A sample setting of 0 is raised to 1 and 25 is lowered to 10. The limit applies to sampled
    // pixels: 16384 x 16384 = 268435456 passes and one more row fails, as does 4096 at 5 samples,
    // which is 20480 a side or 419430400 pixels. The last two rows guard the arithmetic: 429496730
    // * 10 = 4294967300 would wrap to 4 in 32 bits, and the square of 21474836470 does not fit in
    // 64 bits.
    const Case cases[] = {
        {1024, 512, 0, "", 1},
        {1024, 512, 25, "", 10},
        {16384, 16384, 1, "", 1},
        {16384, 16385, 1, "The resolution is too large.", 0},
        {4096, 4096, 5, "The resolution is too large.", 0},
        {429496730, 1, 10, "The resolution is too large.", 0},
        {2147483647, 2147483647, 10, "The resolution is too large.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        setParm(node, "i2Resolution", 0, c.width);
        setParm(node, "i2Resolution", 1, c.height);
        setParm(node, "samplesscalar", 0, c.samples);
        EXPECT_EQ(check(), c.message);
        // An s of 0 marks a refused row, where the resolution is not examined.
        if (c.s > 0) {
            EXPECT_EQ(resolution.samples, c.s);
            EXPECT_EQ(resolution.width, static_cast<int32_t>(c.width));
            EXPECT_EQ(resolution.sampledWidth, static_cast<int32_t>(c.s * c.width));
            EXPECT_EQ(resolution.sampledHeight, static_cast<int32_t>(c.s * c.height));
        }
    }
}

TEST_F(BakerMapList, TheCageNeedsLowsTopology) {
    setParm(node, "mBakeMode", 0, 2);
    const std::string bad = "Cage Input needs a CAGE geometry with the same topology as the LOW geometry.";
    EXPECT_EQ(check(), bad) << "no cage";
    ASSERT_TRUE(node.connect(2, &cage, 0));
    sop_test::setUnitCube(*cage.output());
    // Changes the closed flag of primitive 1 and, in the loop below, moves the points to x = 3,
    // while the face and point connections stay those of the low cube.
    cage.output()->setPrimitive(1, 4, 4, false);
    for (int64_t p = 0; p < cage.output()->pointCount(); ++p) {
        cage.output()->P()->setFromDouble(p, 0, 3.0);
    }
    EXPECT_EQ(check(), "") << "closed flags and positions are not compared";
    // A single triangle differs from the cube in its points and faces, so this time the comparison
    // must fail.
    sop_test::setPolylines(*cage.output(), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, true);
    EXPECT_EQ(check(), bad);
    cage.setHasGeometry(false);
    EXPECT_EQ(check(), bad);
    setParm(node, "mBakeMode", 0, 1);
    EXPECT_EQ(check(), "") << "only tracing mode 2 looks at the cage";

    // A node with nothing connected is refused for its missing source, even though no cage is
    // asked for.
    MapsBaker lone(12, TrackedString("maps_baker2"), &strings, 0);
    TrackedString message;
    EXPECT_FALSE(lone.checkRequest(-1, maps, resolution, warnings, message));
    EXPECT_EQ(message, "Not enough sources specified.");
}

// Reads settings from a node with a few changed parameters, mixed with untouched defaults, and
// then from a list that has no parameters at all.
TEST(BakeSettings, KernelAndFinishingValues) {
    StringsTable strings;
    MapsBaker node(1, TrackedString("maps_baker1"), &strings, 0);
    setParm(node, "conewidth", 0, 45);
    setParm(node, "bFlipTangentY", 0, 1);
    setParm(node, "maxheightdistance", 1, 0.5);
    setParm(node, "bckcolor", 1, 0.25);
    setParm(node, "blendmethod", 0, 1);
    const gb::KernelSettings k = readKernelSettings(node.parms());
    EXPECT_EQ(k.tracingMode, 1);
    EXPECT_EQ(k.occlusionRays, 50);
    EXPECT_FLOAT_EQ(k.occlusionDistance, 10);
    // Cone widths are entered in degrees and stored in radians: 45 becomes about 0.785. The
    // thickness cone was not set, so its default of 90 becomes about 1.571.
    EXPECT_FLOAT_EQ(k.occlusionCone, 45 * 0.017453292f);
    EXPECT_FLOAT_EQ(k.thicknessCone, 90 * 0.017453292f);
    EXPECT_FLOAT_EQ(k.curvatureDistance, 0.1f);
    EXPECT_FLOAT_EQ(k.flatBias, 0.02f);
    EXPECT_FALSE(k.flipX);
    // keepY is the inverse of the flip toggle, so switching bFlipTangentY on makes it false.
    EXPECT_FALSE(k.keepY);
    // Only component 1 of the height distance was set; component 0 keeps its default of -1.
    EXPECT_FLOAT_EQ(k.heightRange[0], -1);
    EXPECT_FLOAT_EQ(k.heightRange[1], 0.5f);
    const gb::FinishSettings f = readFinishSettings(node.parms());
    EXPECT_EQ(f.blendMethod, 1);
    // Setting a background colour does not by itself turn the background fill on.
    EXPECT_FALSE(f.fillBackground);
    EXPECT_FLOAT_EQ(f.background[1], 0.25f);

    // Missing parameters read as zero rather than as the node's defaults, so the tracing mode is 0
    // here but 1 above. The inverted keepY therefore ends up true.
    params::ParmsList empty;
    const gb::KernelSettings none = readKernelSettings(empty);
    EXPECT_EQ(none.tracingMode, 0);
    EXPECT_TRUE(none.keepY) << "a missing flip toggle keeps y";
    EXPECT_EQ(readFinishSettings(empty).background[2], 0.0f);
}

}  // namespace
}  // namespace zv
