/*
 * Checks how attributes and groups of target elements are made from weighted source elements.
 * Entry e of an ElementSources list describes target element e; the larger tests pass a function
 * of the index instead. The fixture fills a source whose values encode point and component, so an
 * expected number tells which points it came from. Float and double values are blended, integers
 * and strings are copied from one chosen source, and group membership needs the agreement of the
 * sources with non-zero weight. The target has to have its elements before the interpolation
 * writes them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/detail.h"
#include "core/interpolation.h"
#include "detail_test_support.h"

namespace zv::geo {
namespace {

using testing::ContainerTest;
using testing::from;

// Source and target are built over the same strings table, so the string test brings a second
// table to see texts move between tables.
class InterpolationTest : public ContainerTest {
protected:
    static constexpr int64_t kSourcePoints = 8;

    Detail source{&strings};
    Detail target{&strings};

    // The defaults of f, i and q are not zero, so an element that took its defaults can be told
    // from one left at zero. The order of the addAttribute calls matters too: the matching test
    // expects d to be handled before i.
    void SetUp() override {
        source.setPointCount(kSourcePoints);
        const double fDefaults[3] = {7, 8, 9};
        Attribute* f = source.addAttribute(AttributeOwner::Point, "f", Storage::Float, 3, 0, fDefaults);
        Attribute* d = source.addAttribute(AttributeOwner::Point, "d", Storage::Double, 2, 0, nullptr);
        const double iDefault = -4;
        Attribute* i = source.addAttribute(AttributeOwner::Point, "i", Storage::Int, 1, 0, &iDefault);
        Attribute* l = source.addAttribute(AttributeOwner::Point, "l", Storage::Int64, 1, 0, nullptr);
        const double qDefaults[5] = {1, 2, 3, 4, 5};
        Attribute* q = source.addAttribute(AttributeOwner::Point, "q", Storage::Int, 5, 0, qDefaults);
        // Point p gets f = (p, p + 10, p + 20), d = (p / 2, -p), i = 100 + p, l = 1000 + p and q =
        // p times 1 to 5. Point 3, for example, has f (3, 13, 23), i 103 and q (3, 6, 9, 12, 15).
        for (int64_t p = 0; p < kSourcePoints; ++p) {
            for (int64_t c = 0; c < 3; ++c) {
                f->setFromDouble(p, c, static_cast<double>(p + 10 * c));
            }
            d->setFromDouble(p, 0, 0.5 * static_cast<double>(p));
            d->setFromDouble(p, 1, -static_cast<double>(p));
            i->setFromDouble(p, 0, static_cast<double>(100 + p));
            l->setFromDouble(p, 0, static_cast<double>(1000 + p));
            for (int64_t c = 0; c < 5; ++c) {
                q->setFromDouble(p, c, static_cast<double>(p * (c + 1)));
            }
        }
    }

    // Resizes the target to one point for each entry first, because both calls write elements 0 to
    // size - 1. Points that a test gave the target beforehand are kept only up to that count.
    void interpolatePoints(const ElementSources& sources) {
        target.setPointCount(static_cast<int64_t>(sources.size()));
        interpolateAttributes(target, source, AttributeOwner::Point, sources);
        interpolateGroups(target, source, AttributeOwner::Point, sources);
    }

    // ASSERT macros cannot be used in a function that returns a value, so a missing attribute is
    // reported and answered with NaN. NaN equals nothing, so the caller's comparison fails as well
    // instead of reading through null.
    double value(const char* name, int64_t element, int64_t component) {
        const Attribute* a = target.findAttribute(AttributeOwner::Point, name);
        EXPECT_NE(a, nullptr) << name;
        return a ? a->getAsDouble(element, component) : std::nan("");
    }

    // Looks the handle up in the attribute's own table, since a handle means nothing in another
    // one. Alternative 0 of values holds the string handles; the tests below use 1 for Int64 and 2
    // for Float.
    std::string text(const Attribute& a, int64_t element, int64_t component) {
        std::string out;
        a.strings->get(std::get<0>(a.values).get(element, component), out);
        return out;
    }
};

// One row makes one target element and checks one attribute of it, over as many components as
// expected has entries.
struct NumericCase {
    const char* label;
    ElementSource source;
    const char* attribute;
    std::vector<double> expected;
};

TEST_F(InterpolationTest, NumericValuesAreBlendedOrCopiedByStorage) {
    // The second argument of from is copySlot, an index into the row's source list and not a point
    // number: slot 2 of points 1, 2, 3 picks point 3, so i is 103. Slot 7 is out of range and the
    // heaviest source is taken, the first one on a tie: 102. Blends are plain weighted sums: d
    // from points 1 and 5 is 0.25 * 0.5 + 0.75 * 2.5 = 2, and f from points 2 and 4 at weight 1 is
    // 2 + 4 = 6.
    const NumericCase cases[] = {
        {"no source gives the defaults", from({}), "f", {7, 8, 9}},
        {"no source gives int defaults", from({}), "i", {-4}},
        {"one float source is copied unscaled", from({{3, 0.25f}}), "f", {3, 13, 23}},
        {"two halves average", from({{2, 0.5f}, {4, 0.5f}}), "f", {3, 13, 23}},
        {"weights are not normalised", from({{2, 1.0f}, {4, 1.0f}}), "f", {6, 26, 46}},
        {"a zero weight adds nothing", from({{2, 1.0f}, {4, 0.0f}}), "d", {1, -2}},
        {"doubles blend per component", from({{1, 0.25f}, {5, 0.75f}}), "d", {2, -4}},
        {"floats ignore copySlot", from({{2, 0.5f}, {4, 0.5f}}, 1), "f", {3, 13, 23}},
        {"int copies the first heaviest", from({{1, 0.2f}, {2, 0.5f}, {3, 0.5f}}), "i", {102}},
        {"int honours copySlot", from({{1, 0.2f}, {2, 0.5f}, {3, 0.5f}}, 2), "i", {103}},
        {"int ignores an invalid copySlot", from({{1, 0.2f}, {2, 0.5f}, {3, 0.5f}}, 7), "i", {102}},
        {"a NaN weight never wins", from({{1, 0.2f}, {6, std::nanf("")}}), "l", {1001}},
        {"one int source ignores its weight", from({{5, 0.0f}}), "l", {1005}},
        {"wide int tuples copy every component", from({{2, 0.1f}, {3, 0.9f}}), "q", {3, 6, 9, 12, 15}},
        {"wide int tuples take their defaults", from({}), "q", {1, 2, 3, 4, 5}},
    };
    // The rows go through one interpolation together, and row e becomes target element e.
    ElementSources sources;
    for (const NumericCase& c : cases) {
        sources.push_back(c.source);
    }
    interpolatePoints(sources);
    for (std::size_t e = 0; e < std::size(cases); ++e) {
        const NumericCase& c = cases[e];
        for (std::size_t k = 0; k < c.expected.size(); ++k) {
            // Exact comparison works because the blended rows use weights of 0, 0.25, 0.5, 0.75
            // and 1 on small values, which binary floating point holds exactly.
            EXPECT_EQ(value(c.attribute, static_cast<int64_t>(e), static_cast<int64_t>(k)), c.expected[k])
                << c.label << ", component " << k;
        }
    }
}

TEST_F(InterpolationTest, BlendsAccumulateInDoubleAndPicksKeepEveryBit) {
    Attribute* f = source.findAttribute(AttributeOwner::Point, "f");
    // Floats near 1e8 are 8 apart, so adding a single 3 to 1e8 in float gives 1e8 again.
    f->setFromDouble(0, 0, 1e8);
    for (int64_t p = 1; p < 4; ++p) {
        f->setFromDouble(p, 0, 3.0);
    }
    Attribute* l = source.findAttribute(AttributeOwner::Point, "l");
    l->setFromDouble(0, 0, 0.0);
    // 2^53 + 1 is the first positive integer a double cannot hold, so setFromDouble could not
    // store it; it is written straight into the Int64 values.
    std::get<1>(l->values).set(7, 0, (1LL << 53) + 1);

    interpolatePoints({from({{0, 1}, {1, 1}, {2, 1}, {3, 1}}), from({{7, 1}})});
    // 1e8 + 9 in double rounds to the float 100000008; summing in float would
    // lose every 3.
    EXPECT_EQ(value("f", 0, 0), 100000008.0);
    // A picked 64-bit value is copied as stored, not through a double.
    EXPECT_EQ(std::get<1>(target.findAttribute(AttributeOwner::Point, "l")->values).get(1, 0),
              (1LL << 53) + 1);
}

TEST_F(InterpolationTest, StringsCopyTheChosenSourcesText) {
    Attribute* name = source.addAttribute(AttributeOwner::Point, "name", Storage::String, 2, 0, nullptr);
    // Point p holds the texts "a" and "b" followed by p, so a copied text shows both its point and
    // its component.
    for (int64_t p = 0; p < kSourcePoints; ++p) {
        std::get<0>(name->values).set(p, 0, name->addString("a" + std::to_string(p)));
        std::get<0>(name->values).set(p, 1, name->addString("b" + std::to_string(p)));
    }
    // The target has a table of its own.
    StringsTable other;
    {
        // The inner scope destroys this detail before the size of other is checked, which shows
        // that its references were given back. The table is declared outside because it has to
        // outlive the detail that points to it.
        Detail elsewhere(&other);
        elsewhere.setPointCount(4);
        // Element 0 takes the heavier point 6, element 1 is sent to point 1 by copySlot 0, element
        // 2 has no source and gets empty texts, and element 3 copies point 3 whatever its weight.
        interpolateAttributes(
            elsewhere, source, AttributeOwner::Point,
            {from({{1, 0.4f}, {6, 0.6f}}), from({{1, 0.4f}, {6, 0.6f}}, 0), from({}), from({{3, 0.5f}})});
        const Attribute* copied = elsewhere.findAttribute(AttributeOwner::Point, "name");
        ASSERT_NE(copied, nullptr);
        ASSERT_EQ(copied->strings, &other);
        EXPECT_EQ(text(*copied, 0, 0), "a6");
        EXPECT_EQ(text(*copied, 0, 1), "b6");
        EXPECT_EQ(text(*copied, 1, 0), "a1");
        EXPECT_EQ(text(*copied, 2, 0), "");
        EXPECT_EQ(text(*copied, 2, 1), "");
        EXPECT_EQ(text(*copied, 3, 1), "b3");
        // The source's table still finds the text under the handle stored at point 6; the copy did
        // not disturb it.
        EXPECT_EQ(strings.find("a6"), std::get<0>(name->values).get(6, 0));
        EXPECT_NE(other.find("a6"), StringsTable::INVALID_HANDLE);
        EXPECT_EQ(other.find("a5"), StringsTable::INVALID_HANDLE) << "only used texts are interned";
    }
    EXPECT_EQ(other.size(), 0) << "the target's attribute owned every reference it took";
}

TEST_F(InterpolationTest, MatchingKeepsOrReplacesTargetAttributes) {
    // Four points but only two source entries, so elements 2 and 3 lie past the written range.
    target.setPointCount(4);
    Attribute* kept = target.addAttribute(AttributeOwner::Point, "f", Storage::Float, 3, 0, nullptr);
    kept->setFromDouble(3, 1, 42.0);
    // An attribute is reused only when storage and tuple size both match. This one has the wrong
    // storage, the next the wrong size, while f above fits and stays in place.
    Attribute* wrongType = target.addAttribute(AttributeOwner::Point, "i", Storage::Float, 1, 0, nullptr);
    Attribute* wrongSize = target.addAttribute(AttributeOwner::Point, "d", Storage::Double, 3, 0, nullptr);
    interpolateAttributes(target, source, AttributeOwner::Point, {from({{1, 1}}), from({{2, 1}})});

    EXPECT_EQ(target.findAttribute(AttributeOwner::Point, "f"), kept);
    // Element 1 comes from point 2, whose component 1 is 2 + 10 = 12.
    EXPECT_EQ(kept->getAsDouble(1, 1), 12.0);
    EXPECT_EQ(kept->getAsDouble(3, 1), 42.0) << "elements past the sources keep their values";
    const Attribute* i = target.findAttribute(AttributeOwner::Point, "i");
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->storage, Storage::Int);
    EXPECT_EQ(i->getAsDouble(1, 0), 102.0);
    EXPECT_EQ(i->getAsDouble(3, 0), -4.0) << "a replacement is made with the source defaults";
    const Attribute* d = target.findAttribute(AttributeOwner::Point, "d");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->tupleSize, 2);
    // Replaced attributes move to the retired list instead of being destroyed, so their old
    // pointers can still be compared here. d comes first because the source lists it before i,
    // although the target got i first.
    const auto& retired = target.attributeSets[0].retired;
    ASSERT_EQ(retired.size(), 2u);
    EXPECT_EQ(retired[0].get(), wrongSize) << "source attributes are walked in list order";
    EXPECT_EQ(retired[1].get(), wrongType);
}

TEST_F(InterpolationTest, PointsBesidesPKeepTheirPositions) {
    for (int64_t p = 0; p < kSourcePoints; ++p) {
        source.P()->setFromDouble(p, 0, static_cast<double>(p));
    }
    const ElementSources sources = {from({{5, 1}}), from({{2, 0.5f}, {4, 0.5f}})};
    target.setPointCount(2);
    // Negative marks that no blend of the source positions 0 to 7 could give, so any write to P
    // would show.
    target.P()->setFromDouble(0, 0, -1.0);
    target.P()->setFromDouble(1, 0, -2.0);
    interpolatePointAttributesBesidesP(target, source, sources);
    EXPECT_EQ(value("P", 0, 0), -1.0);
    EXPECT_EQ(value("P", 1, 0), -2.0);
    EXPECT_EQ(value("f", 0, 0), 5.0) << "the other attributes are written as interpolateAttributes does";
    EXPECT_EQ(value("f", 1, 2), 23.0);
    // Points 2 and 4 weigh the same, so the integer comes from the first of them.
    EXPECT_EQ(value("i", 1, 0), 102.0);

    interpolateAttributes(target, source, AttributeOwner::Point, sources);
    EXPECT_EQ(value("P", 0, 0), 5.0) << "interpolateAttributes writes P";
    EXPECT_EQ(value("P", 1, 0), 3.0);
}

TEST_F(InterpolationTest, SourceWithoutStringsTableLeavesTargetUntouched) {
    // A detail without a strings table is refused as a source by both calls, even for its group,
    // which needs no strings.
    Detail bare(nullptr);
    bare.setPointCount(2);
    bare.addGroup(AttributeOwner::Point, "g", false, false);
    target.setPointCount(2);
    Signature before;
    target.signature(before);
    interpolateAttributes(target, bare, AttributeOwner::Point, {from({{0, 1}}), from({{1, 1}})});
    interpolateGroups(target, bare, AttributeOwner::Point, {from({{0, 1}}), from({{1, 1}})});
    Signature after;
    target.signature(after);
    EXPECT_EQ(after, before);
    // The target was given no attribute of its own here, so a single live entry means that nothing
    // was added.
    EXPECT_EQ(target.attributeSets[0].live.size(), 1u);
}

struct MembershipCase {
    const char* label;
    ElementSource source;
    bool member;
};

TEST_F(InterpolationTest, MembershipNeedsEverySourceOfNonZeroWeight) {
    // The last two arguments are ordered and internal. Both flags have to reach the target's
    // group.
    ElementGroup* g = source.addGroup(AttributeOwner::Point, "g", false, true);
    g->add(1);
    g->add(2);
    // Points 1 and 2 are the members. A source of weight zero has no say, so a row with only zero
    // weights has nobody to object and is a member, while a row without sources is not. NaN is not
    // equal to zero and therefore counts, as does a negative weight.
    const MembershipCase cases[] = {
        {"no source", from({}), false},
        {"one member", from({{1, 0.5f}}), true},
        {"one non-member", from({{3, 1}}), false},
        {"member 0.7 with non-member 0.3", from({{1, 0.7f}, {3, 0.3f}}), false},
        {"member 1 with non-member 0", from({{1, 1}, {3, 0}}), true},
        {"every weight zero", from({{4, 0}, {5, 0}}), true},
        {"a NaN weight counts", from({{1, 1}, {3, std::nanf("")}}), false},
        {"all four members", from({{1, 1}, {2, 1}, {1, 2}, {2, -1}}), true},
    };
    ElementSources sources;
    for (const MembershipCase& c : cases) {
        sources.push_back(c.source);
    }
    interpolatePoints(sources);
    const ElementGroup* out = target.groupTables[0].find("g");
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->internal);
    EXPECT_FALSE(out->ordered);
    for (std::size_t e = 0; e < std::size(cases); ++e) {
        EXPECT_EQ(out->contains(static_cast<int64_t>(e)), cases[e].member) << cases[e].label;
    }
}

TEST_F(InterpolationTest, OrderedGroupFollowsTheOrderOfFirstSources) {
    ElementGroup* g = source.addGroup(AttributeOwner::Point, "ord", true, false);
    // The order is that of the add calls, 5, 2, 7, and not ascending; the result has to follow it.
    g->add(5);
    g->add(2);
    g->add(7);
    // Element 3 comes from the non-member 3 and is left out. Element 5 is a member because its
    // non-member 6 has weight 0, yet 6 is still its first source. Elements with the same first
    // source stay in ascending order.
    interpolatePoints({from({{2, 1}}), from({{5, 0.5f}, {2, 0.5f}}), from({{2, 1}, {5, 1}}), from({{3, 1}}),
                       from({{5, 1}}), from({{6, 0}, {7, 1}})});
    const ElementGroup* out = target.groupTables[0].find("ord");
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(out->ordered);
    // Made from 5: 1, 4; from 2: 0, 2; element 5's first source 6 is not in
    // the order, so it comes last.
    EXPECT_EQ(out->order, (TrackedVector<int64_t>{1, 4, 0, 2, 5}));
    // positions is the inverse of order: element 5 stands at index 4, and -1 marks an element
    // outside the group.
    EXPECT_EQ(out->positions.get(5, 0), 4);
    EXPECT_EQ(out->positions.get(3, 0), -1);
}

TEST_F(InterpolationTest, TargetGroupOfTheSameNameIsReplaced) {
    source.addGroup(AttributeOwner::Point, "g", true, true)->add(0);
    target.setPointCount(3);
    ElementGroup* old = target.addGroup(AttributeOwner::Point, "g", false, false);
    // Each target point starts as a member, yet only element 1, made from the source's member 0,
    // may remain.
    old->setRange(0, 3, true);
    interpolatePoints({from({{1, 1}}), from({{0, 1}}), from({})});
    const ElementGroup* out = target.groupTables[0].find("g");
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->ordered);
    EXPECT_TRUE(out->internal);
    EXPECT_FALSE(out->contains(0));
    EXPECT_TRUE(out->contains(1));
    EXPECT_FALSE(out->contains(2)) << "old members do not survive";
    EXPECT_EQ(out->order, (TrackedVector<int64_t>{1}));
}

TEST_F(InterpolationTest, DetailOwnerHasNoGroupsAndVerticesInterpolateToo) {
    source.setVertexAndPrimitiveCounts(3, 1);
    Attribute* uv = source.addAttribute(AttributeOwner::Vertex, "uv", Storage::Float, 2, 0, nullptr);
    uv->setFromDouble(0, 0, 1.0);
    uv->setFromDouble(2, 1, 4.0);
    source.addGroup(AttributeOwner::Vertex, "corner", false, false)->add(2);
    target.setVertexAndPrimitiveCounts(2, 1);
    // Vertex 0 has uv (1, 0) and vertex 2 has (0, 4), so their halves give (0.5, 2). Only vertex 2
    // is in the group, which keeps element 0 out and lets element 1 in.
    const ElementSources sources{from({{0, 0.5f}, {2, 0.5f}}), from({{2, 1}})};
    interpolateAttributes(target, source, AttributeOwner::Vertex, sources);
    interpolateGroups(target, source, AttributeOwner::Vertex, sources);
    // The detail owner has no group table, so this call has to return without touching one.
    interpolateGroups(target, source, AttributeOwner::Detail, sources);
    const Attribute* out = target.findAttribute(AttributeOwner::Vertex, "uv");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->getAsDouble(0, 0), 0.5);
    EXPECT_EQ(out->getAsDouble(0, 1), 2.0);
    const ElementGroup* corner = target.groupTables[1].find("corner");
    ASSERT_NE(corner, nullptr);
    EXPECT_FALSE(corner->contains(0));
    EXPECT_TRUE(corner->contains(1));
}

// Thousands of elements across pages, in parallel, into a target whose pages
// are shared with the source.
TEST_F(InterpolationTest, LargeInterpolationWritesPagesWithoutTouchingSharedOnes) {
    constexpr int64_t kPoints = 5000;
    source.setPointCount(kPoints);
    Attribute* f = source.findAttribute(AttributeOwner::Point, "f");
    for (int64_t p = 0; p < kPoints; ++p) {
        f->setFromDouble(p, 0, static_cast<double>(p));
    }
    ElementGroup* g = source.addGroup(AttributeOwner::Point, "low", false, false);
    g->setRange(0, 1500, true);
    ElementGroup* ord = source.addGroup(AttributeOwner::Point, "ord", true, false);
    ord->setRange(0, kPoints, true);

    target = source;
    // Both references are taken after the assignment, which replaces the target's attributes. They
    // stay valid through the interpolation because f matches in storage and size and is written in
    // place.
    const auto& sourceValues = std::get<2>(f->values);
    const auto& targetValues = std::get<2>(target.findAttribute(AttributeOwner::Point, "f")->values);
    ASSERT_EQ(targetValues.slot(0).word, sourceValues.slot(0).word);
    const int64_t sourceId = sourceValues.dataId();

    // The first 3000 targets blend neighbours of the reversed order; the rest
    // keep their values.
    constexpr int64_t kNew = 3000;
    // Element i is the mean of 4999 - i and 4998 - i, that is 4998.5 - i. The last one, i = 2999,
    // reads points 2000 and 1999, so no index goes below zero.
    auto sourceOf = [](int64_t i) {
        return from({{kPoints - 1 - i, 0.5f}, {kPoints - 2 - i, 0.5f}});
    };
    interpolateAttributes(target, source, AttributeOwner::Point, kNew, sourceOf);
    interpolateGroups(target, source, AttributeOwner::Point, kNew, sourceOf);

    for (int64_t i = 0; i < kNew; i += 7) {
        ASSERT_EQ(targetValues.get(i, 0), static_cast<float>(kPoints - 1.5 - static_cast<double>(i))) << i;
    }
    EXPECT_EQ(targetValues.get(kNew, 0), static_cast<float>(kNew));
    EXPECT_EQ(targetValues.get(kPoints - 1, 0), static_cast<float>(kPoints - 1));
    EXPECT_EQ(sourceValues.get(0, 0), 0.0f);
    EXPECT_EQ(sourceValues.get(kPoints - 1, 0), static_cast<float>(kPoints - 1));
    EXPECT_EQ(sourceValues.dataId(), sourceId);
    EXPECT_NE(targetValues.dataId(), sourceId);
    EXPECT_EQ(targetValues.slot(4).word, sourceValues.slot(4).word) << "pages past the range stay shared";

    // The assignment had also copied this group with its 1500 members, so an empty result shows
    // that the old members were dropped.
    ElementGroup* low = target.groupTables[0].find("low");
    ASSERT_NE(low, nullptr);
    // Element i is made from points 4999 - i and 4998 - i, both below 1500
    // from i = 3500 on: none of the first 3000.
    EXPECT_EQ(low->memberCount(), 0);
    EXPECT_EQ(g->memberCount(), 1500) << "the source group is unchanged";
    const ElementGroup* orderedOut = target.groupTables[0].find("ord");
    ASSERT_NE(orderedOut, nullptr);
    ASSERT_EQ(orderedOut->order.size(), static_cast<std::size_t>(kNew));
    // Element 2999 has first source 2000 and element 0 has 4999. The source order is ascending, so
    // the new order runs backwards from 2999 to 0.
    EXPECT_EQ(orderedOut->order.front(), kNew - 1) << "the element made from the lowest first source leads";
    EXPECT_EQ(orderedOut->order.back(), 0);
}

TEST_F(InterpolationTest, UnorderedPagesAreSetWholeOrInPart) {
    constexpr int64_t kPoints = 2500;
    source.setPointCount(kPoints);
    source.addGroup(AttributeOwner::Point, "g", false, false)->setRange(0, kPoints, true);
    target.setPointCount(kPoints);
    // The first 1500 elements come from members, except 1100 to 1199.
    interpolateGroups(target, source, AttributeOwner::Point, 1500, [](int64_t i) {
        return i >= 1100 && i < 1200 ? from({}) : from({{i, 1}});
    });
    ElementGroup* out = target.groupTables[0].find("g");
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(BitArray::isConstant(out->bits.pageSlot(0))) << "a page of members is one constant page";
    EXPECT_EQ(out->bits.pageSlot(0).second, BitArray::kAllSet);
    // 1500 elements less the 100 without a source.
    EXPECT_EQ(out->memberCount(), 1400);
    EXPECT_TRUE(out->contains(1099));
    EXPECT_FALSE(out->contains(1100));
    EXPECT_TRUE(out->contains(1499));
    // The source's point 1500 is a member, but the range ended at 1499 and the target's element
    // was not one before.
    EXPECT_FALSE(out->contains(1500));
}

}  // namespace
}  // namespace zv::geo
