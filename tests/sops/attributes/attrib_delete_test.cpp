/*
 * Cooks an AttribDelete node and compares the names of the attributes left on its output with the
 * expected set. The fixture builds a source with point, vertex and detail attributes and a second,
 * smaller geometry that a test may connect as the reference on input 1. A table covers the point
 * patterns together with negation, the reference and the row's on/off switch; further tests cover
 * the other owners and a missing input.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "sops/attributes/attrib_delete.h"
#include "sops/attributes/attrib_test_support.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using attrib_test::cookFailure;
using attrib_test::setString;
using geo::AttributeOwner;
using geo::Storage;
using sop_test::setParm;

class AttribDeleteTest : public testing::Test {
public:
    void SetUp() override {
        source.setPoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        for (const char* name : {"N", "Cd", "uv", "id"}) {
            // With the P that setPoints provides, the points carry five attributes, which is the
            // full set the rows start from.
            input().addAttribute(AttributeOwner::Point, name, Storage::Float, 3, 0, nullptr);
        }
        input().addAttribute(AttributeOwner::Vertex, "P", Storage::Float, 3, 0, nullptr);
        input().addAttribute(AttributeOwner::Vertex, "uv", Storage::Float, 3, 0, nullptr);
        input().addAttribute(AttributeOwner::Detail, "total", Storage::Float, 1, 0, nullptr);
        reference.setPoints({{0, 0, 0}});
        // The reference offers the point names P and uv. Its uv has two components against three
        // in the source, so deletion by reference goes by name and not by size.
        reference.output()->addAttribute(AttributeOwner::Point, "uv", Storage::Float, 2, 0, nullptr);
        ASSERT_TRUE(node.connect(0, &source, 0));
    }

    geo::Detail& input() { return *source.output(); }

    // Collects the live attribute names of one owner from the output, so it is meaningful after a
    // cook. A set makes the comparison independent of attribute order.
    std::set<std::string> names(AttributeOwner owner) const {
        std::set<std::string> out;
        std::string name;
        for (const auto& a : node.outputGeo(0)->attributes(owner).live) {
            strings.get(a->nameId, name);
            out.insert(name);
        }
        return out;
    }

    StringsTable strings;
    sop_test::SourceSop source{&strings};
    sop_test::SourceSop reference{&strings, 8};
    AttribDelete node{1, TrackedString("attribdelete1"), &strings, 0};
};

// useReference and connectReference are separate so that the toggle without a connection, and a
// connection without the toggle, can both be tested; neither case deletes anything.
struct DeleteCase {
    const char* what;
    const char* points;
    bool negate;
    bool useReference;
    bool connectReference;
    bool pointRowOff;
    std::set<std::string> pointsLeft;
};

// Patterns apply from left to right and the last match decides: "* ^N" keeps N, while "^N *"
// selects it again. Reference names act as if written before the user's text, so "^uv" can take uv
// back out. Negation then flips the finished selection, and point P is kept whatever the result.
// In the last row, an off row treated as an empty pattern would, once negated, delete all but P;
// the expected set shows it is skipped instead.
const DeleteCase kCases[] = {
    {"defaults delete nothing", "", false, false, false, false, {"P", "N", "Cd", "uv", "id"}},
    {"negate with nothing deletes all but P", "", true, false, false, false, {"P"}},
    {"P survives an asterisk", "* P", false, false, false, false, {"P"}},
    {"P survives a negated other name", "N", true, false, false, false, {"P", "N"}},
    {"star then ^N keeps N", "* ^N", false, false, false, false, {"P", "N"}},
    {"^N then star deletes N", "^N *", false, false, false, false, {"P"}},
    {"commas separate", "Cd,N", false, false, false, false, {"P", "uv", "id"}},
    {"globs", "?d", false, false, false, false, {"P", "N", "uv"}},
    {"reference names come first", "", false, true, true, false, {"N", "Cd", "id", "P"}},
    {"user text overrides the reference", "^uv", false, true, true, false, {"P", "N", "Cd", "uv", "id"}},
    {"reference with negate", "", true, true, true, false, {"P", "uv"}},
    {"reference toggle without a reference", "", false, true, false, false, {"P", "N", "Cd", "uv", "id"}},
    {"a reference not asked for", "", false, false, true, false, {"P", "N", "Cd", "uv", "id"}},
    {"a disabled row keeps all even negated", "*", true, false, false, true, {"P", "N", "Cd", "uv", "id"}},
};

class AttribDeleteCases : public AttribDeleteTest, public testing::WithParamInterface<DeleteCase> {};

TEST_P(AttribDeleteCases, DeletesWhatThePatternsSelect) {
    const DeleteCase& c = GetParam();
    setString(node, "ptdel", c.points);
    setParm(node, "negate", 0, c.negate);
    setParm(node, "usereference", 0, c.useReference);
    // The parameter switches the row on, so the flag is inverted.
    setParm(node, "doptdel", 0, !c.pointRowOff);
    if (c.connectReference) {
        ASSERT_TRUE(node.connect(1, &reference, 0));
    }
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_EQ(names(AttributeOwner::Point), c.pointsLeft);
}

INSTANTIATE_TEST_SUITE_P(Patterns, AttribDeleteCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DeleteCase>& info) {
                             return attrib_test::caseName(info.param.what);
                         });

TEST_F(AttribDeleteTest, OtherOwnersDeleteAnyNameIncludingP) {
    // P is protected on points but not on vertices, where naming it removes it and leaves uv.
    setString(node, "vtxdel", "P");
    setString(node, "dtldel", "*");
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_EQ(names(AttributeOwner::Vertex), (std::set<std::string>{"uv"}));
    EXPECT_TRUE(names(AttributeOwner::Detail).empty());
    // The point pattern was left at its default, so all five point attributes remain.
    EXPECT_EQ(names(AttributeOwner::Point).size(), 5u);
}

TEST_F(AttribDeleteTest, FailsWithoutInput) {
    // Input 0 is required, unlike the reference on input 1, whose absence the table shows to be
    // accepted.
    AttribDelete lone(2, TrackedString("lone"), &strings, 0);
    EXPECT_EQ(cookFailure(lone), "Not enough sources specified.");
}

}  // namespace
}  // namespace zv
