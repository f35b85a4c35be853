/*
 * Checks how attribute values and group membership are carried to output elements that draw on
 * weighted elements of two inputs, A and B. The fixture gives the inputs point attributes with
 * matching, differing and one-sided layouts; transfer sizes the output, then interpolates
 * attributes and groups from one list of sources. Most tests share the eight source pairs of
 * points(), so an element number means the same case in their tables. Others cover detail values,
 * an empty output, and writing again into an output whose earlier copy must stay unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/detail_test_support.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "geo/boolean/interpolation2.h"

namespace zv::geo {
namespace {

using testing::from;

// 2^53 + 1 is the first positive integer a double cannot hold, so a copy that passes through
// double loses its last bit.
constexpr long long kBig = (1LL << 53) + 1;
// As read back through a double: 2^53.
constexpr double kBigD = static_cast<double>(kBig);
constexpr float kNoWeight = std::numeric_limits<float>::quiet_NaN();

// weightA is A's share and B gets the rest; the weights inside a source divide that side's share.
// A flips value of 3 marks both sides as flipped.
SourcePair pair(ElementSource a, ElementSource b, float weightA, uint8_t flips = 0) {
    return {a, b, weightA, flips};
}

class Interpolation2Test : public ::testing::Test {
protected:
    static constexpr int64_t kPoints = 3;

    // Fills each attribute with values that reveal their origin: "fa" is (1+p, 2+p, 3+p), "fb" is
    // 100+p, "wide" is (p, p, p) in A and 10(p+1) in B. Defaults differ from the values, so a
    // blend with a default can be told from a blend with an element.
    void SetUp() override {
        a.setPointCount(kPoints);
        b.setPointCount(kPoints);
        const double faDefaults[3] = {7, 8, 9};
        Attribute* fa = a.addAttribute(AttributeOwner::Point, "fa", Storage::Float, 3, 0, faDefaults);
        const double fbDefault = 5;
        Attribute* fb =
            b.addAttribute(AttributeOwner::Point, "fb", Storage::Float, 1, kTypeInfoColor, &fbDefault);
        const double mixDefault = -1;
        Attribute* mixA = a.addAttribute(AttributeOwner::Point, "mix", Storage::Int, 1, 0, &mixDefault);
        Attribute* mixB = b.addAttribute(AttributeOwner::Point, "mix", Storage::Float, 1, 0, nullptr);
        const double wideDefaults[3] = {4, 5, 6};
        Attribute* wideA = a.addAttribute(AttributeOwner::Point, "wide", Storage::Double, 3, 0, wideDefaults);
        Attribute* wideB = b.addAttribute(AttributeOwner::Point, "wide", Storage::Float, 1, 0, nullptr);
        Attribute* sA = a.addAttribute(AttributeOwner::Point, "s", Storage::String, 1, 0, nullptr);
        Attribute* sB = b.addAttribute(AttributeOwner::Point, "s", Storage::Float, 1, 0, nullptr);
        Attribute* tA = a.addAttribute(AttributeOwner::Point, "t", Storage::String, 1, 0, nullptr);
        Attribute* tB = b.addAttribute(AttributeOwner::Point, "t", Storage::String, 1, 0, nullptr);
        Attribute* nA =
            a.addAttribute(AttributeOwner::Point, "n", Storage::Float, 3, kTypeInfoNormal, nullptr);
        Attribute* nB =
            b.addAttribute(AttributeOwner::Point, "n", Storage::Float, 3, kTypeInfoNormal, nullptr);
        Attribute* l = a.addAttribute(AttributeOwner::Point, "l", Storage::Int64, 1, 0, nullptr);
        const double mixB_[3] = {2.75, -2.75, 0.5};
        for (int64_t p = 0; p < kPoints; ++p) {
            const double q = static_cast<double>(p);
            for (int c = 0; c < 3; ++c) {
                fa->setFromDouble(p, c, 1 + q + c);
                wideA->setFromDouble(p, c, q);
            }
            fb->setFromDouble(p, 0, 100 + q);
            mixA->setFromDouble(p, 0, 10 + q);
            mixB->setFromDouble(p, 0, mixB_[p]);
            wideB->setFromDouble(p, 0, 10 * (q + 1));
            sB->setFromDouble(p, 0, 42);
            std::get<0>(sA->values).set(p, 0, sA->addString("a" + std::to_string(p)));
            std::get<0>(tA->values).set(p, 0, tA->addString("ta" + std::to_string(p)));
            std::get<0>(tB->values).set(p, 0, tB->addString("tb" + std::to_string(p)));
            // A's normals point along x and B's along y, so each side's contribution can be read
            // from its own component.
            nA->setFromDouble(p, 0, q + 1);
            nB->setFromDouble(p, 1, q + 1);
            std::get<1>(l->values).set(p, 0, kBig + p);
        }
    }

    // The output needs its point count before values are written. Calling this again reuses the
    // attributes already in out, which the page test relies on.
    void transfer(const std::vector<SourcePair>& sources, bool correctNormals) {
        out.setPointCount(static_cast<int64_t>(sources.size()));
        auto sourceOf = [&](int64_t i) {
            return sources[static_cast<size_t>(i)];
        };
        interpolateAttributes2(out, a, b, AttributeOwner::Point, static_cast<int64_t>(sources.size()),
                               sourceOf, correctNormals);
        interpolateGroups2(out, a, b, AttributeOwner::Point, static_cast<int64_t>(sources.size()), sourceOf);
    }

    // A function returning a reference cannot use ASSERT, so a missing attribute is recorded as a
    // failure and P stands in to let the test go on without a null dereference.
    const Attribute& attribute(const char* name) {
        const Attribute* found = out.findAttribute(AttributeOwner::Point, name);
        EXPECT_NE(found, nullptr) << name;
        return found ? *found : *out.P();
    }
    std::vector<double> tuple(const char* name, int64_t e) {
        const Attribute& x = attribute(name);
        std::vector<double> values;
        for (int64_t c = 0; c < x.tupleSize; ++c) {
            values.push_back(x.getAsDouble(e, c));
        }
        return values;
    }
    // A string attribute stores an index per element; the text comes from the string table.
    std::string text(const char* name, int64_t e) {
        const Attribute& x = attribute(name);
        std::string s;
        x.strings->get(std::get<0>(x.values).get(e, 0), s);
        return s;
    }

    // One table serves all three details and is declared first, so it outlives them.
    StringsTable strings;
    Detail a{&strings};
    Detail b{&strings};
    Detail out{&strings};
};

// Output points: 0 from A point 0; 1 from B point 1; 2 a seam of A 0 and
// B 1; 3 A points 0 and 1 with B point 2 at weightA 0.75; 4 without
// sources; 5 as 2 with both sides flipped; 6 A 1 and B 0 at weightA 0.25;
// 7 B points 0 and 1 in halves.
std::vector<SourcePair> points() {
    // Weights are halves and quarters, exact in binary, so the expected blends can be compared
    // with EXPECT_EQ.
    return {pair(from({{0, 1}}), from({}), 1),
            pair(from({}), from({{1, 1}}), 0),
            pair(from({{0, 1}}), from({{1, 1}}), 0.5f),
            pair(from({{0, 0.5f}, {1, 0.5f}}), from({{2, 1}}), 0.75f),
            pair(from({}), from({}), kNoWeight),
            pair(from({{0, 1}}), from({{1, 1}}), 0.5f, 3),
            pair(from({{1, 1}}), from({{0, 1}}), 0.25f),
            pair(from({}), from({{0, 0.5f}, {1, 0.5f}}), 0)};
}

// Floats blend, and a side lacking the attribute contributes the default: "fa" at element 3 starts
// with 0.75 * 1.5 + 0.25 * 7 = 2.875. Integers and strings are copied from one source instead, the
// heavier side winning and A winning a tie. Element 4 has no sources and gives 0 for floats, but
// the default for integers, hence -1 in "mix".
TEST_F(Interpolation2Test, ValuesByAttributeLayout) {
    transfer(points(), true);
    const struct {
        const char* what;
        const char* name;
        std::vector<std::vector<double>> perElement;
    } cases[] = {
        {"A only blends with the defaults",
         "fa",
         {{1, 2, 3},
          {7, 8, 9},
          {4, 5, 6},
          {2.875, 3.875, 4.875},
          {0, 0, 0},
          {4, 5, 6},
          {5.75, 6.75, 7.75},
          {7, 8, 9}}},
        {"B only takes B's defaults", "fb", {{5}, {101}, {53}, {29.25}, {0}, {53}, {76.25}, {100.5}}},
        {"int in A, float in B: A's int layout, B truncated",
         "mix",
         {{10}, {-2}, {10}, {10}, {-1}, {10}, {2}, {2}}},
        {"wider A: B's missing components take A's defaults",
         "wide",
         {{0, 0, 0},
          {20, 5, 6},
          {10, 2.5, 3},
          {7.875, 1.625, 1.875},
          {0, 0, 0},
          {10, 2.5, 3},
          {7.75, 4, 4.75},
          {15, 5, 6}}},
        {"normals negated on flipped sides",
         "n",
         {{1, 0, 0},
          {0, 2, 0},
          {0.5, 1, 0},
          {1.125, 0.75, 0},
          {0, 0, 0},
          {-0.5, -1, 0},
          {0.5, 0.75, 0},
          {0, 1.5, 0}}},
        {"int64 only in A keeps every bit",
         "l",
         {{kBigD}, {0}, {kBigD}, {kBigD}, {0}, {kBigD}, {kBigD + 2}, {0}}},
    };
    for (const auto& c : cases) {
        for (size_t e = 0; e < c.perElement.size(); ++e) {
            EXPECT_EQ(tuple(c.name, static_cast<int64_t>(e)), c.perElement[e]) << c.what << ", element " << e;
        }
    }
    // Read as integers, because tuple() goes through double and would accept 2^53 in place of 2^53
    // + 1. Element 6 takes A's value although B weighs 0.75, since B has no "l".
    const auto& l = std::get<1>(attribute("l").values);
    EXPECT_EQ(l.get(0, 0), kBig);
    EXPECT_EQ(l.get(6, 0), kBig + 1);

    // B's float "s" offers no text, so element 6 keeps "a1" despite B's larger weight; "t" exists
    // as a string on both sides, and there B wins with "tb0".
    const std::vector<std::string> s = {"a0", "", "a0", "a0", "", "a0", "a1", ""};
    const std::vector<std::string> t = {"ta0", "tb1", "ta0", "ta0", "", "ta0", "tb0", "tb0"};
    for (size_t e = 0; e < s.size(); ++e) {
        EXPECT_EQ(text("s", static_cast<int64_t>(e)), s[e]) << "string in A, float in B: element " << e;
        EXPECT_EQ(text("t", static_cast<int64_t>(e)), t[e]) << "strings on both: element " << e;
    }

    // Attributes found on both sides keep A's storage and width; "fb", found in B alone, brings
    // its own type info, storage and default.
    EXPECT_EQ(attribute("fb").typeInfo, kTypeInfoColor);
    EXPECT_EQ(attribute("fb").storage, Storage::Float);
    EXPECT_EQ(attribute("mix").storage, Storage::Int);
    EXPECT_EQ(attribute("wide").storage, Storage::Double);
    EXPECT_EQ(attribute("wide").tupleSize, 3);
    EXPECT_EQ(attribute("s").storage, Storage::String);
    TrackedVector<double> defaults;
    interp_detail::defaultsOf(attribute("fb"), defaults);
    EXPECT_EQ(defaults, TrackedVector<double>{5});
}

// Element 5 has both sides flipped, yet with correction off it equals the unflipped seam, element
// 2.
TEST_F(Interpolation2Test, CorrectNormalsOffBlendsUnchanged) {
    transfer(points(), false);
    EXPECT_EQ(tuple("n", 5), (std::vector<double>{0.5, 1, 0}));
    EXPECT_EQ(tuple("fa", 5), (std::vector<double>{4, 5, 6}));
}

// A has full weight, so "both" gives A's 3. The two attributes that A lacks still come out with
// B's 7 and 9.
TEST_F(Interpolation2Test, DetailValues) {
    const double d1 = 3;
    const double d1b = 7;
    a.addAttribute(AttributeOwner::Detail, "both", Storage::Float, 1, 0, &d1);
    b.addAttribute(AttributeOwner::Detail, "both", Storage::Float, 1, 0, &d1b);
    b.addAttribute(AttributeOwner::Detail, "onlyb", Storage::Double, 1, 0, &d1b);
    const double nine = 9;
    b.addAttribute(AttributeOwner::Detail, "intb", Storage::Int, 1, 0, &nine);
    const std::vector<SourcePair> sources = {pair(from({{0, 1}}), from({{0, 1}}), 1)};
    interpolateAttributes2(
        out, a, b, AttributeOwner::Detail, 1, [&](int64_t) { return sources[0]; }, false);
    EXPECT_EQ(out.findAttribute(AttributeOwner::Detail, "both")->getAsDouble(0, 0), 3);
    EXPECT_EQ(out.findAttribute(AttributeOwner::Detail, "onlyb")->getAsDouble(0, 0), 7);
    EXPECT_EQ(out.findAttribute(AttributeOwner::Detail, "intb")->getAsDouble(0, 0), 9);
}

// Where an element has A sources, A's groups decide: seam element 2 joins "ga" through A 0 but not
// "gb", although B 1 is a member. B decides for elements drawn from B alone. Several sources must
// all be members, so element 3, with A 0 and A 1, stays out of "ga".
TEST_F(Interpolation2Test, MembershipBySides) {
    ElementGroup* ga = a.addGroup(AttributeOwner::Point, "ga", false, false);
    ga->add(0);
    ElementGroup* gb = b.addGroup(AttributeOwner::Point, "gb", false, true);
    gb->add(1);
    ElementGroup* abA = a.addGroup(AttributeOwner::Point, "gab", true, false);
    abA->add(1);
    abA->add(0);
    b.addGroup(AttributeOwner::Point, "gab", false, false)->add(0);
    // Created directly in the table instead of through addGroup; this group is expected to be left
    // out of the output.
    a.groupTables[0].create("1bad", AttributeOwner::Point, kPoints, false, false)->add(0);
    std::vector<SourcePair> sources = points();
    // Element 8: A 2 is not in "ga" but has weight 0, so it does not keep the element out.
    sources.push_back(pair(from({{0, 1}, {2, 0}}), from({}), 1));
    transfer(sources, true);
    const struct {
        const char* name;
        std::vector<int> members;
    } cases[] = {
        {"ga", {1, 0, 1, 0, 0, 1, 0, 0, 1}},
        {"gb", {0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"gab", {1, 0, 1, 1, 0, 1, 1, 0, 1}},
    };
    for (const auto& c : cases) {
        const ElementGroup* g = out.groupTables[0].find(c.name);
        ASSERT_NE(g, nullptr) << c.name;
        // "gab" is ordered in A, but the output group is unordered.
        EXPECT_FALSE(g->ordered) << c.name;
        for (size_t e = 0; e < c.members.size(); ++e) {
            EXPECT_EQ(g->contains(static_cast<int64_t>(e)), c.members[e] == 1) << c.name << ", element " << e;
        }
    }
    EXPECT_TRUE(out.groupTables[0].find("gb")->internal);
    EXPECT_EQ(out.groupTables[0].find("1bad"), nullptr);
    EXPECT_EQ(out.groupTables[0].live.size(), 3u);
}

// With no elements the attributes and groups must still exist, so later code can find them by
// name; P stays the output's own attribute.
TEST_F(Interpolation2Test, EmptyCountMakesAttributesAndGroupsWithoutValues) {
    a.addGroup(AttributeOwner::Point, "ga", false, false)->add(0);
    transfer({}, true);
    EXPECT_NE(out.findAttribute(AttributeOwner::Point, "fa"), nullptr);
    EXPECT_NE(out.findAttribute(AttributeOwner::Point, "fb"), nullptr);
    EXPECT_EQ(out.findAttribute(AttributeOwner::Point, "P"), out.P());
    ASSERT_NE(out.groupTables[0].find("ga"), nullptr);
    EXPECT_EQ(out.groupTables[0].find("ga")->bits.size(), 0);
}

// Even elements start from A and odd ones from B; the second transfer swaps the sides. For i = 5,
// "fb" is first 102 from B 2 and then the default 5; for i = 4 it goes from 5 to 101.
TEST_F(Interpolation2Test, WholePagesAreWrittenWithoutTouchingSharedOnes) {
    constexpr int64_t kCount = 2500;
    std::vector<SourcePair> sources;
    for (int64_t i = 0; i < kCount; ++i) {
        sources.push_back(i % 2 ? pair(from({}), from({{i % 3, 1}}), 0)
                                : pair(from({{i % 3, 1}}), from({}), 1));
    }
    transfer(sources, true);
    Detail earlier(&strings);
    // The copy has to keep the first transfer's values while out is overwritten.
    earlier = out;
    const Attribute* before = out.findAttribute(AttributeOwner::Point, "fb");
    for (SourcePair& s : sources) {
        std::swap(s.a, s.b);
        s.weightA = 1 - s.weightA;
    }
    transfer(sources, true);
    // The same pointer means the attribute was written in place and not replaced by a new one.
    EXPECT_EQ(out.findAttribute(AttributeOwner::Point, "fb"), before);
    for (int64_t i = 0; i < kCount; ++i) {
        const double fromB = 100 + static_cast<double>(i % 3);
        ASSERT_EQ(earlier.findAttribute(AttributeOwner::Point, "fb")->getAsDouble(i, 0), i % 2 ? fromB : 5)
            << i;
        ASSERT_EQ(out.findAttribute(AttributeOwner::Point, "fb")->getAsDouble(i, 0), i % 2 ? 5 : fromB) << i;
    }
}

}  // namespace
}  // namespace zv::geo
