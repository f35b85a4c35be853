#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/memory_tracker.h"
#include "nodes/params/parm.h"
#include "nodes/params/type_codes.h"
#include "sops/limit_case_rig.h"
#include "sops/mesh/subdivide.h"
#include "sops/sop_factories.h"
#include "sops/sop_test_support.h"

namespace zv::sop_test {
namespace {

struct DeclaredRow {
    const char* name;
    const char* label;
    int32_t type;
    double number;     // numeric default
    const char* text;  // string default
    bool hasRange;
    double min, max;
    int32_t minStrict, maxStrict;
    std::vector<const char*> tokens;
};

const DeclaredRow kDeclared[] = {
    {"subdivide", "Group", params::kTypeString, 0, "", false, 0, 0, 0, 0, {}},
    {"creases", "Creases", params::kTypeString, 0, "", false, 0, 0, 0, 0, {}},
    {"algorithm",
     "Algorithm",
     params::kTypeMenu,
     2,
     nullptr,
     false,
     0,
     0,
     0,
     0,
     {"classic", "rendercompat", "stdcc", "stdloop", "stdbilinear"}},
    {"iterations", "Depth", params::kTypeInt, 1, nullptr, true, 0, 3, 1, 0, {}},
    {"overridecrease",
     "Override Crease Weight Attribute",
     params::kTypeToggle,
     0,
     nullptr,
     false,
     0,
     0,
     0,
     0,
     {}},
    {"creaseweight", "Crease Weight", params::kTypeFloat, 0, nullptr, true, 0, 10, 1, 0, {}},
    {"outputcrease", "Generate Resulting Creases", params::kTypeToggle, 0, nullptr, false, 0, 0, 0, 0, {}},
    {"outcreasegroup", "New Group", params::kTypeString, 0, "creases", false, 0, 0, 0, 0, {}},
    {"closeholes",
     "Close Cracks",
     params::kTypeMenu,
     1,
     nullptr,
     false,
     0,
     0,
     0,
     0,
     {"noclose", "pull", "stitch"}},
    {"surroundpoly",
     "Boundary",
     params::kTypeMenu,
     1,
     nullptr,
     false,
     0,
     0,
     0,
     0,
     {"nodiv", "edges", "triangulate"}},
    {"bias", "Bias", params::kTypeFloat, 1, nullptr, true, 0, 1, 1, 1, {}},
    {"updatenmls", "Recompute Point Normals", params::kTypeToggle, 1, nullptr, false, 0, 0, 0, 0, {}},
    {"smoothvertex", "Smooth Vertex Attributes", params::kTypeToggle, 1, nullptr, false, 0, 0, 0, 0, {}},
    {"consisttopology",
     "Enforce Consistent Topology",
     params::kTypeToggle,
     0,
     nullptr,
     false,
     0,
     0,
     0,
     0,
     {}},
    {"linearcreases", "Linear Creases", params::kTypeToggle, 0, nullptr, false, 0, 0, 0, 0, {}},
    {"buildpolysoups", "Build Polygon Soups", params::kTypeToggle, 0, nullptr, false, 0, 0, 0, 0, {}},
    {"indepcurves",
     "Treat All Curves as Independent",
     params::kTypeToggle,
     0,
     nullptr,
     false,
     0,
     0,
     0,
     0,
     {}},
    {"removeholes", "Remove Holes", params::kTypeToggle, 1, nullptr, false, 0, 0, 0, 0, {}},
    {"vtxboundary",
     "Point Attributes",
     params::kTypeMenu,
     2,
     nullptr,
     false,
     0,
     0,
     0,
     0,
     {"none", "edge", "corner"}},
    {"fvarlinear",
     "Vertex Attributes",
     params::kTypeMenu,
     2,
     nullptr,
     false,
     0,
     0,
     0,
     0,
     {"none", "corner", "corner1", "corner2", "sharp", "bilinear"}},
    {"creasemethod",
     "Crease Method",
     params::kTypeMenu,
     0,
     nullptr,
     false,
     0,
     0,
     0,
     0,
     {"uniform", "chaikin"}},
    {"trianglesubd",
     "Triangle Subdivision",
     params::kTypeMenu,
     0,
     nullptr,
     false,
     0,
     0,
     0,
     0,
     {"catclark", "smooth"}},
};

class SubdivideNodeTest : public testing::Test {
public:
    SubdivideNodeTest() : source(&strings), node(3, TrackedString("subdivide1"), &strings, 0) {}

    void connectSource() { node.connect(0, &source, 0); }

    StringsTable strings;
    SourceSop source;
    Subdivide node;
};

TEST_F(SubdivideNodeTest, DeclaresTheParametersInOrder) {
    const params::ParmsList& list = node.parms();
    ASSERT_EQ(list.count(), static_cast<int32_t>(std::size(kDeclared)));
    for (int32_t i = 0; i < list.count(); ++i) {
        const DeclaredRow& row = kDeclared[i];
        const params::Template& t = *list.templateAt(i);
        SCOPED_TRACE(row.name);
        EXPECT_EQ(t.name, row.name);
        EXPECT_EQ(t.label, row.label);
        EXPECT_EQ(t.type, row.type);
        EXPECT_EQ(t.size, 1);
        if (row.text) {
            ASSERT_EQ(t.stringDefaults.size(), 1u);
            EXPECT_EQ(t.stringDefaults[0], row.text);
        } else {
            ASSERT_EQ(t.defaults.size(), 1u);
            EXPECT_EQ(t.defaults[0], row.number);
        }
        EXPECT_EQ(t.hasRange, row.hasRange);
        if (row.hasRange) {
            EXPECT_EQ(t.min, row.min);
            EXPECT_EQ(t.max, row.max);
            EXPECT_EQ(t.minStrict, row.minStrict);
            EXPECT_EQ(t.maxStrict, row.maxStrict);
        }
        std::vector<std::string> tokens;
        for (int32_t k = 0; k < static_cast<int32_t>(t.menu.size()); ++k) {
            EXPECT_EQ(t.menu[static_cast<size_t>(k)].value, k);
            tokens.emplace_back(t.menu[static_cast<size_t>(k)].token);
        }
        EXPECT_EQ(tokens, std::vector<std::string>(row.tokens.begin(), row.tokens.end()));
        EXPECT_TRUE(t.disableWhen.empty());
        EXPECT_TRUE(t.hideWhen.empty());
    }
}

TEST_F(SubdivideNodeTest, InputLabels) {
    EXPECT_EQ(node.inputLabel(0), "Subdivision Net");
    EXPECT_EQ(node.inputLabel(1), "Creases");
}

TEST_F(SubdivideNodeTest, StrictEndsClampAndOpenEndsDoNot) {
    struct Case {
        const char* name;
        double set, stored;
    };
    const Case cases[] = {{"iterations", -2, 0},    {"iterations", 7, 7}, {"creaseweight", -1, 0},
                          {"creaseweight", 25, 25}, {"bias", -0.5, 0},    {"bias", 3, 1}};
    for (const Case& c : cases) {
        setParm(node, c.name, 0, c.set);
        EXPECT_EQ(node.findParm(c.name)->evalNumeric(0), c.stored) << c.name << " " << c.set;
    }
}

TEST_F(SubdivideNodeTest, MissingInputClearsTheOutput) {
    source.setPoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    source.output()->setVertexAndPrimitiveCounts(0, 0);
    connectSource();
    ASSERT_EQ(cookFailure(node), "no failure");
    ASSERT_EQ(node.outputGeo(0)->pointCount(), 3);
    source.setHasGeometry(false);
    EXPECT_EQ(cookFailure(node), "Not enough sources specified.");
    EXPECT_EQ(node.outputGeo(0)->pointCount(), 0);

    Subdivide unconnected(4, TrackedString("subdivide2"), &strings, 0);
    EXPECT_EQ(cookFailure(unconnected), "Not enough sources specified.");
}

TEST_F(SubdivideNodeTest, CopiesWhatItHasNothingToSubdivideIn) {
    struct Case {
        const char* what;
        bool withPolygon;
        const char* group;
    };
    const Case cases[] = {{"points only", false, ""},
                          {"points only, any group", false, "5"},
                          {"empty group", true, "nothing"},
                          {"numbers past the end", true, "7-9"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        source.setPoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 2}});
        if (!c.withPolygon) {
            source.output()->setVertexAndPrimitiveCounts(0, 0);
        } else {
            source.output()->addGroup(geo::AttributeOwner::Primitive, "nothing", false, false);
        }
        connectSource();
        setText(node, "subdivide", c.group);
        const int64_t before = node.cookCount();
        ASSERT_EQ(cookFailure(node), "no failure");
        EXPECT_EQ(node.cookCount(), before + 1);
        expectSameGeometry(*node.outputGeo(0), *source.output(), 0);
    }
}

TEST_F(SubdivideNodeTest, RejectedPatternFailsWithItsMessage) {
    source.setPoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    connectSource();
    setText(node, "subdivide", "2a");
    EXPECT_EQ(cookFailure(node), "Unsupported group pattern: 2a");
}

std::vector<std::vector<int64_t>> allPrimPoints(const geo::Detail& d) {
    std::vector<std::vector<int64_t>> prims;
    for (int64_t p = 0; p < d.primitiveCount(); ++p) {
        prims.push_back(primPoints(d, p));
    }
    return prims;
}

void setUnitQuad(geo::Detail& d) {
    setPolylines(d, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}, true);
}

TEST_F(SubdivideNodeTest, OneQuadAtDepthOne) {
    struct Case {
        const char* what;
        int algorithm;
        std::vector<std::vector<int64_t>> quads;
        // Edge points 5..8 in edge order.
        std::vector<std::array<double, 3>> edgePoints;
    };
    const Case cases[] = {
        {"stdcc",
         2,
         {{0, 5, 4, 8}, {5, 1, 6, 4}, {4, 6, 2, 7}, {8, 4, 7, 3}},
         {{0.5, 0, 0}, {1, 0.5, 0}, {0.5, 1, 0}, {0, 0.5, 0}}},
        {"classic",
         0,
         {{5, 4, 8, 3}, {0, 6, 4, 5}, {6, 1, 7, 4}, {4, 7, 2, 8}},
         {{0, 0.5, 0}, {0.5, 0, 0}, {1, 0.5, 0}, {0.5, 1, 0}}},
        {"rendercompat",
         1,
         {{5, 4, 8, 3}, {0, 6, 4, 5}, {6, 1, 7, 4}, {4, 7, 2, 8}},
         {{0, 0.5, 0}, {0.5, 0, 0}, {1, 0.5, 0}, {0.5, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setUnitQuad(*source.output());
        connectSource();
        setParm(node, "algorithm", 0, c.algorithm);
        ASSERT_EQ(cookFailure(node), "no failure");
        const geo::Detail& out = *node.outputGeo(0);
        ASSERT_EQ(out.pointCount(), 9);
        EXPECT_EQ(allPrimPoints(out), c.quads);
        const std::array<double, 3> corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        for (int p = 0; p < 4; ++p) {
            expectNear(position(out, p), {corners[p][0], corners[p][1], corners[p][2]}, 1e-6, "vertex point");
        }
        expectNear(position(out, 4), {0.5, 0.5, 0}, 1e-6, "face point");
        for (int e = 0; e < 4; ++e) {
            const auto& x = c.edgePoints[e];
            expectNear(position(out, 5 + e), {x[0], x[1], x[2]}, 1e-6, "edge point");
        }
    }
}

void setPentagon(geo::Detail& d) {
    setPolylines(d, {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 3, 0}, {-1, 1, 0}}, {{0, 1, 2, 3, 4}}, true);
}

TEST_F(SubdivideNodeTest, DepthZeroGivesBackTheSelectedPolygons) {
    struct Case {
        const char* what;
        int algorithm;
        std::vector<std::vector<int64_t>> prims;
    };
    const Case cases[] = {{"stdcc", 2, {{0, 1, 2, 3, 4}}},
                          {"stdbilinear", 4, {{0, 1, 2, 3, 4}}},
                          {"stdloop fans", 3, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setPentagon(*source.output());
        connectSource();
        setParm(node, "algorithm", 0, c.algorithm);
        setParm(node, "iterations", 0, 0);
        ASSERT_EQ(cookFailure(node), "no failure");
        const geo::Detail& out = *node.outputGeo(0);
        EXPECT_EQ(allPrimPoints(out), c.prims);
        ASSERT_EQ(out.pointCount(), 5);
        for (int64_t p = 0; p < 5; ++p) {
            EXPECT_EQ(position(out, p), position(*source.output(), p));
        }
    }
}

TEST_F(SubdivideNodeTest, CountsOfTheSchemes) {
    struct Case {
        const char* what;
        int algorithm;
        int depth;
        int64_t points, prims, vertices;
    };
    // A closed cube: 8 points, 12 edges, 6 quads.
    const Case cases[] = {{"stdcc depth 1", 2, 1, 26, 24, 96},
                          {"stdcc depth 2", 2, 2, 98, 96, 384},
                          {"stdloop depth 1", 3, 1, 26, 48, 144},
                          {"stdbilinear depth 1", 4, 1, 26, 24, 96},
                          {"classic depth 3", 0, 3, 386, 384, 1536}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setUnitCube(*source.output());
        connectSource();
        setParm(node, "algorithm", 0, c.algorithm);
        setParm(node, "iterations", 0, c.depth);
        ASSERT_EQ(cookFailure(node), "no failure");
        const geo::Detail& out = *node.outputGeo(0);
        EXPECT_EQ(out.pointCount(), c.points);
        EXPECT_EQ(out.primitiveCount(), c.prims);
        EXPECT_EQ(out.vertexCount(), c.vertices);
        EXPECT_TRUE(closedAndConsistent(out));
    }
}

void manyVertices(LimitInputs& in) {
    in.first.setPointCount(1);
    in.first.setVertexAndPrimitiveCounts(int64_t{1} << 27, 1);
    in.first.setPrimitive(0, 0, int64_t{1} << 27, true);
}

void justBelowTheVertexLimit(LimitInputs& in) {
    in.first.setPointCount(1);
    in.first.setVertexAndPrimitiveCounts((int64_t{1} << 27) - 1, 0);
}

TEST(SubdivideLimits, InputLimitsFailBeforeAnyWork) {
    const LimitCase cases[] = {
        {"2^27 vertices", &makeSubdivide, {}, &manyVertices, "Too many primitives."},
        {"one vertex fewer, no primitives", &makeSubdivide, {}, &justBelowTheVertexLimit, nullptr},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.what);
        expectLimitOutcome(c);
    }
}

}  // namespace
}  // namespace zv::sop_test
