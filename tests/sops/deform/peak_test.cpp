/*
 * Cooks the Peak node on a flat nine-point grid and compares each output point with its input
 * position plus an expected move. A table of cases supplies the input attributes, parameters, move
 * and warning; one loop runs it with a new node per case, while the source geometry is shared and
 * rebuilt. The other tests mostly cook the fixture's own node and look at page sharing, recomputed
 * normals, failures and buffer release. Expected normals come from a direct call to the geometry
 * library, so these tests check how Peak uses normals, not how normals are calculated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/detail.h"
#include "core/page_slot.h"
#include "core/strings_table.h"
#include "geo/generators/grid.h"
#include "geo/normals/normals.h"
#include "sops/deform/peak.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::cookFailure;
using sop_test::position;
using sop_test::setParm;
using sop_test::setText;

// Must equal rows * cols of buildInput, 3 * 3, because the loops below use it to index points 0 to
// 8.
constexpr int64_t kPoints = 9;

// A 3 x 3 grid of quads in the ZX plane.
void buildInput(geo::Detail& d) {
    geo::generators::GridShape shape;
    shape.rows = 3;
    shape.cols = 3;
    // Side 2 with three points a side gives a spacing of 1, four quads and point 4 in the middle.
    // Quad 0 uses points 0, 1, 3 and 4, which the primitive group cases rely on.
    shape.size[0] = 2;
    shape.size[1] = 2;
    geo::generators::buildGrid(d, shape, nullptr);
}

// Fills a new point attribute by asking value(point, component) for each entry. The points must
// exist before the call, since the loop runs to pointCount(). Values travel as doubles, so integer
// storage receives a converted number.
geo::Attribute* addPointAttribute(geo::Detail& d, const char* name, geo::Storage storage, int tuple,
                                  const std::function<double(int64_t, int)>& value) {
    geo::Attribute* a = d.addAttribute(geo::AttributeOwner::Point, name, storage, tuple, 0, nullptr);
    for (int64_t i = 0; i < d.pointCount(); ++i) {
        for (int c = 0; c < tuple; ++c) {
            a->setFromDouble(i, c, value(i, c));
        }
    }
    return a;
}

// Normals are packed as x, y, z in one flat array: point 4 occupies entries 12 to 14.
math::Vec3<double> normalOf(const TrackedVector<float>& normals, int64_t i) {
    return {normals[3 * i], normals[3 * i + 1], normals[3 * i + 2]};
}

// The vector (i + 1, 2, 0) of the test attribute "v".
math::Vec3<double> vectorOf(int64_t i) {
    return {static_cast<double>(i + 1), 2, 0};
}

// One row of the table. The grid is rebuilt, prepare adds attributes or groups to it, then numbers
// and texts are written to a new node, so a parameter that is not listed keeps the node's default.
struct Case {
    const char* what;
    std::function<void(geo::Detail&)> prepare;
    std::vector<std::pair<const char*, double>> numbers;
    std::vector<std::pair<const char*, const char*>> texts;
    // The expected move of point i, given its computed normal.
    std::function<math::Vec3<double>(int64_t, const math::Vec3<double>&)> offset;
    // Null means that the cook must leave no message at all, not that messages go unchecked.
    const char* warning;
};

const auto kNoPrep = [](geo::Detail&) {
};
const auto kStill = [](int64_t, const math::Vec3<double>&) {
    return math::Vec3<double>{};
};

// With dist 2 the normalised case moves point 0, whose vector is (1, 2, 0), by about (0.894,
// 1.789, 0); the case that takes the vector as it is moves it by (2, 4, 0).
void addVector(geo::Detail& d) {
    addPointAttribute(d, "v", geo::Storage::Float, 3, [](int64_t i, int c) { return vectorOf(i)[c]; });
}

// The rows show how grouptype reads the group text: 3 as points, 4 as primitives, 9 like 4, while
// 1 warns and moves nothing. An unusable custom direction attribute also stops the movement, but
// an unusable mask attribute only warns and the full distance applies. A missing custom attribute
// called N is the exception: computed normals step in without a warning.
const Case kCases[] = {
    {"computed normals",
     kNoPrep,
     {{"dist", 0.5}},
     {},
     [](int64_t, const auto& n) { return 0.5 * n; },
     nullptr},
    {"point N is used unnormalised",
     [](geo::Detail& d) {
         // This N lies in the plane of the grid, so it cannot be mistaken for the computed normal,
         // and its length of 2 shows whether the node normalises it.
         addPointAttribute(d, "N", geo::Storage::Float, 3, [](int64_t, int c) { return c == 2 ? 2.0 : 0.0; });
     },
     {{"dist", 0.5}, {"updatenmls", 0}},
     {},
     [](int64_t, const auto&) {
         // 0.5 * (0, 0, 2); a normalised N would have given only (0, 0, 0.5).
         return math::Vec3<double>{0, 0, 1};
     },
     nullptr},
    {"double N of four components",
     [](geo::Detail& d) {
         // The first three components serve as the direction and the fourth is ignored.
         addPointAttribute(d, "N", geo::Storage::Double, 4,
                           [](int64_t i, int c) { return c == 0 ? double(i) : 0.0; });
     },
     {{"dist", 1}, {"updatenmls", 0}},
     {},
     [](int64_t i, const auto&) {
         // The move grows with the point number: point 3 goes by (3, 0, 0) and point 0, whose N is
         // zero, stays.
         return math::Vec3<double>{double(i), 0, 0};
     },
     nullptr},
    {"integer N is ignored",
     [](geo::Detail& d) {
         // The same values as in the unnormalised case but in integer storage; the expected move
         // is along the computed normal instead.
         addPointAttribute(d, "N", geo::Storage::Int, 3, [](int64_t, int c) { return c == 2 ? 2.0 : 0.0; });
     },
     {{"dist", 0.5}},
     {},
     [](int64_t, const auto& n) { return 0.5 * n; },
     nullptr},
    {"custom attribute normalised",
     addVector,
     {{"dist", 2}, {"usecustomattrib", 1}},
     {{"customattrib", "v"}},
     [](int64_t i, const auto&) { return 2.0 * math::normalized(vectorOf(i)); },
     nullptr},
    {"custom attribute as it is",
     addVector,
     {{"dist", 2}, {"usecustomattrib", 1}, {"normalizeattrib", 0}},
     {{"customattrib", "v"}},
     [](int64_t i, const auto&) { return 2.0 * vectorOf(i); },
     nullptr},
    {"custom attribute missing",
     kNoPrep,
     {{"dist", 2}, {"usecustomattrib", 1}},
     {{"customattrib", "v"}},
     kStill,
     "Invalid attribute specification: \"v\"."},
    {"custom attribute of two components",
     [](geo::Detail& d) {
         // A direction needs three components. Two are refused with the warning a missing
         // attribute gives, and the points stay.
         addPointAttribute(d, "v", geo::Storage::Float, 2, [](int64_t, int) { return 1.0; });
     },
     {{"dist", 2}, {"usecustomattrib", 1}},
     {{"customattrib", "v"}},
     kStill,
     "Invalid attribute specification: \"v\"."},
    {"custom N missing falls back to normals",
     kNoPrep,
     {{"dist", 2}, {"usecustomattrib", 1}},
     {{"customattrib", "N"}},
     [](int64_t, const auto& n) { return 2.0 * n; },
     nullptr},
    {"point group",
     kNoPrep,
     {{"dist", 1}, {"grouptype", 3}},
     {{"group", "0-2"}},
     [](int64_t i, const auto& n) { return i <= 2 ? n : math::Vec3<double>{}; },
     nullptr},
    {"group guessed from its name",
     [](geo::Detail& d) { d.addGroup(geo::AttributeOwner::Point, "picked", false, false)->add(4); },
     {{"dist", 1}},
     {{"group", "picked"}},
     [](int64_t i, const auto& n) { return i == 4 ? n : math::Vec3<double>{}; },
     nullptr},
    {"group that matches nothing",
     [](geo::Detail& d) { d.addGroup(geo::AttributeOwner::Point, "empty", false, false); },
     {{"dist", 1}},
     {{"group", "empty"}},
     kStill,
     nullptr},
    {"primitive group moves its points",
     kNoPrep,
     {{"dist", 1}, {"grouptype", 4}},
     {{"group", "0"}},
     [](int64_t i, const auto& n) { return i == 0 || i == 1 || i == 3 || i == 4 ? n : math::Vec3<double>{}; },
     nullptr},
    {"mask value",
     kNoPrep,
     {{"dist", 1}, {"mask", 0.25}},
     {},
     [](int64_t, const auto& n) { return 0.25 * n; },
     nullptr},
    {"mask 0", kNoPrep, {{"dist", 1}, {"mask", 0}}, {}, kStill, nullptr},
    {"float mask attribute",
     [](geo::Detail& d) {
         // No maskattrib is set, so this row also relies on "mask" being the default name. Point 3
         // has mask 0.3 and moves by 2 * 0.3 = 0.6 along its normal.
         addPointAttribute(d, "mask", geo::Storage::Float, 1, [](int64_t i, int) { return 0.1 * double(i); });
     },
     {{"dist", 2}, {"enablemaskattrib", 1}},
     {},
     [](int64_t i, const auto& n) { return 2 * static_cast<double>(0.1f * float(i)) * n; },
     nullptr},
    {"integer mask attribute",
     [](geo::Detail& d) {
         // The values cycle through 0, 1, 2. A mask above 1 is not clamped: point 2 moves by 0.5 *
         // 2 = 1.
         addPointAttribute(d, "weight", geo::Storage::Int, 1, [](int64_t i, int) { return double(i % 3); });
     },
     {{"dist", 0.5}, {"enablemaskattrib", 1}},
     {{"maskattrib", "weight"}},
     [](int64_t i, const auto& n) { return 0.5 * double(i % 3) * n; },
     nullptr},
    {"mask attribute missing",
     kNoPrep,
     {{"dist", 1}, {"enablemaskattrib", 1}},
     {},
     [](int64_t, const auto& n) { return n; },
     "Invalid attribute specification: \"mask\"."},
    {"mask attribute of strings",
     [](geo::Detail& d) {
         // The attribute exists but holds no numbers, so it counts as missing: one warning, and
         // the points move as if unmasked.
         d.addAttribute(geo::AttributeOwner::Point, "mask", geo::Storage::String, 1, 0, nullptr);
     },
     {{"dist", 1}, {"enablemaskattrib", 1}},
     {},
     [](int64_t, const auto& n) { return n; },
     "Invalid attribute specification: \"mask\"."},
    {"mask attribute off",
     kNoPrep,
     {{"dist", 1}, {"enablemaskattrib", 0}},
     {{"maskattrib", "nothing"}},
     [](int64_t, const auto& n) { return n; },
     nullptr},
    {"breakpoints",
     kNoPrep,
     {{"dist", 1}, {"grouptype", 1}},
     {},
     kStill,
     "Breakpoint groups are not supported."},
    {"group type above the menu reads as primitives",
     kNoPrep,
     {{"dist", 1}, {"grouptype", 9}},
     {{"group", "0"}},
     [](int64_t i, const auto& n) { return i == 0 || i == 1 || i == 3 || i == 4 ? n : math::Vec3<double>{}; },
     nullptr},
};

// Holds a connected source and node for the tests that need only one cook setup. The strings table
// is declared first because the source and the node are constructed with its address, and so it is
// also destroyed after them.
class PeakTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(peak.connect(0, &source, 0));
        buildInput(input());
    }
    // The source's geometry itself, not a copy; a change made here is what the next cook reads.
    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *peak.outputGeo(0); }
    // Uses EXPECT rather than ASSERT because a function that returns a value cannot contain a
    // fatal assertion.
    std::vector<std::string> warnings() const {
        std::vector<std::string> texts;
        for (const NodeMessage& m : peak.messages()) {
            EXPECT_EQ(m.kind, kMessageWarning);
            texts.emplace_back(m.text.c_str());
        }
        return texts;
    }

    StringsTable strings;
    sop_test::SourceSop source{&strings};
    Peak peak{1, TrackedString("peak1"), &strings, 0};
    geo::normals::NormalScratch scratch;
};

// Each case gets its own node, so parameters cannot carry over from the row before; only the
// source is shared.
TEST_F(PeakTest, MovesThePointsAsItsParametersSay) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Peak node(2, TrackedString("peak2"), &strings, 0);
        ASSERT_TRUE(node.connect(0, &source, 0));
        // Attributes of the previous row have to go first. A leftover "v", for instance, would
        // satisfy the "custom attribute missing" row and its warning would not appear.
        input().clear();
        buildInput(input());
        c.prepare(input());
        for (const auto& [name, value] : c.numbers) {
            setParm(node, name, 0, value);
        }
        for (const auto& [name, text] : c.texts) {
            setText(node, name, text);
        }
        // Rows with a warning pass through here too: a warning does not make the cook fail.
        ASSERT_EQ(cookFailure(node), "no failure");
        std::vector<std::string> expectedWarnings;
        if (c.warning) {
            expectedWarnings.emplace_back(c.warning);
        }
        std::vector<std::string> got;
        for (const NodeMessage& m : node.messages()) {
            got.emplace_back(m.text.c_str());
        }
        // Whole lists are compared, so an extra or repeated message fails as well as a missing
        // one.
        EXPECT_EQ(got, expectedWarnings);
        TrackedVector<float> normals;
        // Taken from the input, since the node displaces along the normals its points had before
        // the move.
        geo::normals::computePointNormals(input(), 0, normals, scratch);
        // Guards the comparison below: with zero normals the expected moves along them would
        // vanish, and a node that did nothing would pass.
        ASSERT_NEAR(math::length(normalOf(normals, 0)), 1, 1e-6);
        const geo::Detail& result = *node.outputGeo(0);
        ASSERT_EQ(result.pointCount(), kPoints);
        // Peak neither creates a point N when the input has none nor drops one that is there.
        EXPECT_EQ(result.findAttribute(geo::AttributeOwner::Point, "N") != nullptr,
                  input().findAttribute(geo::AttributeOwner::Point, "N") != nullptr);
        for (int64_t i = 0; i < kPoints; ++i) {
            const math::Vec3<float> before = position(input(), i);
            const math::Vec3<double> move = c.offset(i, normalOf(normals, i));
            sop_test::expectNear(position(result, i),
                                 {before.x + move.x, before.y + move.y, before.z + move.z}, 1e-5,
                                 std::to_string(i).c_str());
        }
    }
}

// No parameter is set, so the node cooks with its default distance, and the tolerance of 0 demands
// unchanged positions.
TEST_F(PeakTest, DistanceZeroStillGivesPrivatePagesAndANewDataId) {
    // Read before the cook, so that the comparison is with the id the input had when the node
    // received it.
    const int64_t inputId = input().P()->dataId();
    ASSERT_EQ(cookFailure(peak), "no failure");
    EXPECT_NE(out().P()->dataId(), inputId);
    const geo::PageAttribute<float>& in = input().positions();
    const geo::PageAttribute<float>& result = const_cast<geo::Detail&>(out()).positions();
    // Different memory means that the output does not share the input's first page, even though
    // the values are equal.
    EXPECT_NE(geo::slotMemory(result.slot(0)), geo::slotMemory(in.slot(0)));
    for (int64_t i = 0; i < kPoints; ++i) {
        sop_test::expectNear(position(out(), i),
                             {position(input(), i).x, position(input(), i).y, position(input(), i).z}, 0);
    }
}

// Which normal attributes the recomputation writes after the points moved.
TEST_F(PeakTest, RecomputesOnlyTheNormalsThatExist) {
    const struct {
        const char* what;
        bool pointN, vertexN, update;
    } cases[] = {
        {"point N", true, false, true},  {"vertex N", false, true, true},   {"both", true, true, true},
        {"neither", false, false, true}, {"update off", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        input().clear();
        buildInput(input());
        // A bump: the middle point leaves the plane, so the normals change.
        input().P()->setFromDouble(4, 1, 0.5);
        if (c.pointN) {
            // Zeros are no valid normals, so a rewritten attribute is easy to tell from one left
            // alone.
            addPointAttribute(input(), "N", geo::Storage::Float, 3, [](int64_t, int) { return 0.0; });
        }
        if (c.vertexN) {
            geo::Attribute* n =
                input().addAttribute(geo::AttributeOwner::Vertex, "N", geo::Storage::Double, 3, 0, nullptr);
            // One odd value among zeros, so that the "update off" row proves the old content
            // survives and was not merely reset.
            n->setFromDouble(0, 0, 7);
        }
        Peak node(2, TrackedString("peak2"), &strings, 0);
        ASSERT_TRUE(node.connect(0, &source, 0));
        setParm(node, "dist", 0, 0.3);
        // The named attribute does not exist, so the points stay where they are, as in the "custom
        // attribute missing" row. The normals must be rewritten all the same.
        setParm(node, "usecustomattrib", 0, 1);
        setText(node, "customattrib", "missing");
        setParm(node, "updatenmls", 0, c.update ? 1 : 0);
        ASSERT_EQ(cookFailure(node), "no failure");
        const geo::Detail& result = *node.outputGeo(0);
        TrackedVector<float> expected;
        // Computed from the output, because the stored normals have to fit the geometry the node
        // hands on.
        geo::normals::computePointNormals(result, 0, expected, scratch);
        const geo::Attribute* pn = result.findAttribute(geo::AttributeOwner::Point, "N");
        const geo::Attribute* vn = result.findAttribute(geo::AttributeOwner::Vertex, "N");
        // Recomputation fills attributes that are present and adds none.
        ASSERT_EQ(pn != nullptr, c.pointN);
        ASSERT_EQ(vn != nullptr, c.vertexN);
        for (int64_t i = 0; pn && i < result.pointCount(); ++i) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_FLOAT_EQ(pn->getAsDouble(i, k), c.update ? expected[3 * i + k] : 0.0) << i;
            }
        }
        for (int64_t v = 0; vn && v < result.vertexCount(); ++v) {
            // A vertex normal is expected to equal the normal of the point it refers to, so
            // vertices that share a point get the same vector.
            const int64_t p = result.vertexPoint.get(v, 0);
            for (int k = 0; k < 3; ++k) {
                const double old = v == 0 && k == 0 ? 7.0 : 0.0;
                EXPECT_FLOAT_EQ(vn->getAsDouble(v, k), c.update ? expected[3 * p + k] : old) << v;
            }
        }
    }
}

// Integer storage cuts the fraction off towards zero: a component of 0.8 or -0.8 becomes 0, not 1
// or -1. The initial 5 cannot occur in a unit normal, so an attribute that was not rewritten shows
// up.
TEST_F(PeakTest, IntegerNormalsAreTruncated) {
    addPointAttribute(input(), "N", geo::Storage::Int, 3, [](int64_t, int) { return 5.0; });
    input().P()->setFromDouble(4, 1, 0.5);
    ASSERT_EQ(cookFailure(peak), "no failure");
    TrackedVector<float> expected;
    geo::normals::computePointNormals(out(), 0, expected, scratch);
    const geo::Attribute* n = out().findAttribute(geo::AttributeOwner::Point, "N");
    ASSERT_NE(n, nullptr);
    for (int64_t i = 0; i < kPoints; ++i) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(n->getAsDouble(i, k), std::trunc(expected[3 * i + k])) << i;
        }
    }
}

TEST_F(PeakTest, Failures) {
    setText(peak, "group", "@x");
    EXPECT_EQ(cookFailure(peak), "Unsupported group pattern: @x");
    Peak alone(3, TrackedString("peak3"), &strings, 0);
    EXPECT_EQ(cookFailure(alone), "Not enough sources specified.");
    // The pattern "@x" is still set on this node, yet the missing geometry is what gets reported:
    // the source check comes before the group is parsed.
    source.setHasGeometry(false);
    EXPECT_EQ(cookFailure(peak), "Not enough sources specified.");
}

// The output must not depend on the released buffers, and cooking again must start from the input:
// if it started from the previous output, the points would move by dist a second time.
TEST_F(PeakTest, ReleasingTheCookBuffersKeepsTheOutput) {
    setParm(peak, "dist", 0, 1);
    ASSERT_EQ(cookFailure(peak), "no failure");
    const math::Vec3<float> moved = position(out(), 0);
    peak.releaseCookBuffers();
    EXPECT_EQ(position(out(), 0), moved);
    ASSERT_EQ(cookFailure(peak), "no failure");
    EXPECT_EQ(position(out(), 0), moved);
    EXPECT_TRUE(warnings().empty());
}

}  // namespace
}  // namespace zv
