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

TEST_F(SubdivideNodeTest, SelectedPolygonsFailUntilRefinementIsAvailable) {
    source.setPoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    connectSource();
    EXPECT_EQ(cookFailure(node), "Refining polygons is not available yet.");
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
