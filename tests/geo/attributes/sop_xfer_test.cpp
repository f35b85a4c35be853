/*
 * Transfers attributes and groups from an eight-point source detail to a target and checks the
 * values that arrive. The fixture fills the source with values computed from the point number, so
 * an expected result can be worked out by hand from indices and weights. A test passes one source
 * description, or one origin index for groups, per output point; the helpers size the target, run
 * the transfer and read the result back by name. Source and target share one string table, and
 * strings are compared as text.
 */
#include "geo/attributes/sop_xfer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/detail.h"
#include "core/detail_test_support.h"

namespace zv::geo {
namespace {

using testing::ContainerTest;
using testing::from;

class SopXferTest : public ContainerTest {
protected:
    static constexpr int64_t kSourcePoints = 8;

    Detail source{&strings};
    Detail target{&strings};

    void SetUp() override {
        source.setPointCount(kSourcePoints);
        // The defaults differ from zero and from the written values, so an output point that
        // received a default can be told from one that was merely cleared.
        const double fDefaults[3] = {7, 8, 9};
        Attribute* f = source.addAttribute(AttributeOwner::Point, "f", Storage::Float, 3, 0, fDefaults);
        Attribute* d = source.addAttribute(AttributeOwner::Point, "d", Storage::Double, 1, 0, nullptr);
        const double iDefault = -4;
        Attribute* i = source.addAttribute(AttributeOwner::Point, "i", Storage::Int, 1, 0, &iDefault);
        Attribute* s = source.addAttribute(AttributeOwner::Point, "s", Storage::String, 1, 0, nullptr);
        // Never written: its values stay on a constant page.
        const double kDefault = 2;
        source.addAttribute(AttributeOwner::Point, "k", Storage::Float, 1, 0, &kDefault);
        for (int64_t p = 0; p < kSourcePoints; ++p) {
            for (int64_t c = 0; c < 3; ++c) {
                // Component c of point p holds p + 10c, so point 3 reads 3, 13, 23 and a blend
                // shows which points and components went into it.
                f->setFromDouble(p, c, static_cast<double>(p + 10 * c));
            }
            d->setFromDouble(p, 0, 0.5 * static_cast<double>(p));
            i->setFromDouble(p, 0, static_cast<double>(100 + p));
            std::get<0>(s->values).set(p, 0, s->addString("t" + std::to_string(p)));
        }
    }

    void transferPoints(const std::vector<ElementSource>& sources, bool resetDiscrete) {
        // The target must have its points before the transfer, one for each entry of sources; the
        // callback then looks up the entry by output point number.
        target.setPointCount(static_cast<int64_t>(sources.size()));
        sop_xfer::transferAttributes(
            target, source, AttributeOwner::Point, static_cast<int64_t>(sources.size()),
            [&](int64_t e) { return sources[static_cast<std::size_t>(e)]; }, resetDiscrete);
    }

    double value(const char* name, int64_t element, int64_t component = 0) const {
        const Attribute* a = target.findAttribute(AttributeOwner::Point, name);
        EXPECT_NE(a, nullptr) << name;
        // EXPECT_NE does not end the test, so a missing attribute yields a number that no
        // expectation here uses instead of a null dereference.
        return a ? a->getAsDouble(element, component) : -1e300;
    }

    std::string text(int64_t element) const {
        const Attribute* a = target.findAttribute(AttributeOwner::Point, "s");
        EXPECT_NE(a, nullptr);
        std::string out;
        if (a) {
            a->strings->get(std::get<0>(a->values).get(element, 0), out);
        }
        return out;
    }
};

struct ValueCase {
    const char* label;
    ElementSource source;
    const char* attribute;
    std::vector<double> expected;
};

TEST_F(SopXferTest, FloatsBlendAndIntegersTakeTheHeaviestSource) {
    // Row k becomes output point k, so one transfer serves all rows. Floats are plain weighted
    // sums: points 2 and 4 of "d" hold 1 and 2 and give 3 with weights of 1. Integers are copied
    // whole from the heaviest source, and the first one wins a tie. In the copy slot row, slot 1
    // names point 5, yet the result is 102 from the heavier point 2.
    const ValueCase cases[] = {
        {"exact single source is copied", from({{3, 1.0f}}), "f", {3, 13, 23}},
        {"one source of weight 0.5 scales", from({{4, 0.5f}}), "f", {2, 7, 12}},
        {"weights are not normalised", from({{2, 1.0f}, {4, 1.0f}}), "d", {3}},
        {"three sources blend in slot order",
         from({{0, 0.25f}, {2, 0.25f}, {6, 0.5f}}),
         "f",
         {3.5, 13.5, 23.5}},
        {"no source gives the defaults", from({}), "f", {7, 8, 9}},
        {"a constant source page blends too", from({{0, 0.5f}, {1, 0.25f}}), "k", {1.5}},
        {"integer takes the heavier source", from({{2, 0.3f}, {5, 0.7f}}), "i", {105}},
        {"integer tie takes the first", from({{6, 0.5f}, {1, 0.5f}}), "i", {106}},
        {"integer of a light single source is copied", from({{3, 0.25f}}), "i", {103}},
        {"copy slot is not read", from({{2, 0.9f}, {5, 0.1f}}, 1), "i", {102}},
        {"integer without source gives the default", from({}), "i", {-4}},
    };
    std::vector<ElementSource> sources;
    for (const ValueCase& c : cases) {
        sources.push_back(c.source);
    }
    transferPoints(sources, false);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        for (std::size_t c = 0; c < cases[k].expected.size(); ++c) {
            EXPECT_DOUBLE_EQ(value(cases[k].attribute, static_cast<int64_t>(k), static_cast<int64_t>(c)),
                             cases[k].expected[c])
                << cases[k].label << ", component " << c;
        }
    }
    // Rows 6 and 7 are the integer cases of a heavier source and a tie.
    EXPECT_EQ(text(6), "t5") << "heavier source's text";
    EXPECT_EQ(text(7), "t6") << "first of a tie";
    EXPECT_EQ(text(4), "") << "no source";
}

TEST_F(SopXferTest, MismatchingOutputAttributeIsReplacedAndMatchingOneOverwritten) {
    target.setPointCount(3);
    // One component against three in the source forces a replacement, while "d" below has the same
    // storage and size and must keep its address. Its default of 42 must not survive in the
    // transferred points.
    target.addAttribute(AttributeOwner::Point, "f", Storage::Float, 1, 0, nullptr);
    const double keep = 42;
    Attribute* d = target.addAttribute(AttributeOwner::Point, "d", Storage::Double, 1, 0, &keep);
    transferPoints({from({{1, 1.0f}}), from({{2, 1.0f}}), from({{7, 1.0f}})}, false);

    const Attribute* f = target.findAttribute(AttributeOwner::Point, "f");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->tupleSize, 3);
    EXPECT_DOUBLE_EQ(value("f", 2, 2), 27);
    EXPECT_EQ(target.findAttribute(AttributeOwner::Point, "d"), d) << "same storage and size is reused";
    for (int64_t e = 0; e < 3; ++e) {
        // Outputs 0, 1 and 2 come from source points 1, 2 and 7, so "d" must read 0.5, 1 and 3.5.
        EXPECT_DOUBLE_EQ(value("d", e), 0.5 * static_cast<double>(e == 2 ? 7 : e + 1)) << e;
    }
}

TEST_F(SopXferTest, PositionsAreLeftToTheCaller) {
    Attribute* p = source.findAttribute(AttributeOwner::Point, "P");
    ASSERT_NE(p, nullptr);
    p->setFromDouble(1, 0, 5.0);
    transferPoints({from({{1, 1.0f}})}, false);
    // The source position is 5 in x, yet the target keeps 0, so a caller that wants positions has
    // to write them itself.
    EXPECT_DOUBLE_EQ(value("P", 0, 0), 0.0);
}

TEST_F(SopXferTest, LargeInt64IsCopiedExactly) {
    // 2^53 + 1 is the first positive integer a double cannot hold; a path through double would
    // return 2^53. The checks therefore read the typed values instead of using getAsDouble.
    const int64_t big = (int64_t{1} << 53) + 1;
    Attribute* l = source.addAttribute(AttributeOwner::Point, "l", Storage::Int64, 1, 0, nullptr);
    std::get<1>(l->values).set(3, 0, big);
    std::get<1>(l->values).set(4, 0, -big);
    transferPoints({from({{3, 1.0f}}), from({{3, 0.25f}, {4, 0.75f}})}, false);
    const Attribute* out = target.findAttribute(AttributeOwner::Point, "l");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::get<1>(out->values).get(0, 0), big);
    EXPECT_EQ(std::get<1>(out->values).get(1, 0), -big);
}

TEST_F(SopXferTest, ResetDiscreteGivesEveryOutputPointTheDefaults) {
    // More than two pages, every point with an exact single source.
    std::vector<ElementSource> sources;
    // With the reset flag, integers and strings fall back to their defaults even for a source of
    // weight 1, while floats still transfer: output 2499 comes from point 3, so component 1 of "f"
    // is 13.
    for (int64_t e = 0; e < 2500; ++e) {
        sources.push_back(from({{e % kSourcePoints, 1.0f}}));
    }
    transferPoints(sources, true);
    for (int64_t e = 0; e < 2500; ++e) {
        ASSERT_DOUBLE_EQ(value("i", e), -4) << e;
        ASSERT_EQ(text(e), "") << e;
        ASSERT_DOUBLE_EQ(value("f", e, 1), static_cast<double>(e % kSourcePoints + 10)) << e;
    }
}

class SopXferGroupTest : public SopXferTest {
protected:
    // Groups take a single origin per output point instead of weighted sources, and -1 stands for
    // an output point without one.
    void transferGroups(const std::vector<int64_t>& origins) {
        target.setPointCount(static_cast<int64_t>(origins.size()));
        sop_xfer::transferGroups(target, source, AttributeOwner::Point, static_cast<int64_t>(origins.size()),
                                 [&](int64_t e) { return origins[static_cast<std::size_t>(e)]; });
    }

    std::vector<int64_t> members(const char* name) const {
        const ElementGroup* g = target.groupTables[0].find(name);
        EXPECT_NE(g, nullptr) << name;
        std::vector<int64_t> out;
        if (g) {
            // The bits are visited in element order, so the list is ascending whatever order the
            // members were added in.
            g->bits.forEachSetBit(0, g->bits.size(), [&](int64_t e) { out.push_back(e); });
        }
        return out;
    }
};

TEST_F(SopXferGroupTest, MembershipFollowsTheOrigin) {
    ElementGroup* g = source.addGroup(AttributeOwner::Point, "g", false, false);
    g->add(2);
    g->add(5);
    transferGroups({5, -1, 2, 3, 2, 0});
    // Outputs 0, 2 and 4 originate from points 5, 2 and 2. One source member may yield several
    // output members, and the origin of -1 yields none.
    EXPECT_EQ(members("g"), (std::vector<int64_t>{0, 2, 4}));
}

TEST_F(SopXferGroupTest, OrderedSourceGivesUnorderedGroupWithItsMembersAndFlag) {
    ElementGroup* g = source.addGroup(AttributeOwner::Point, "ord", true, true);
    // Point 6 is added before point 1, so the source order differs from the element order. The
    // output group drops the ordering but keeps the internal flag.
    g->add(6);
    g->add(1);
    std::vector<int64_t> origins;
    for (int64_t e = 0; e < 2100; ++e) {
        origins.push_back(e % kSourcePoints);
    }
    transferGroups(origins);
    const ElementGroup* out = target.groupTables[0].find("ord");
    ASSERT_NE(out, nullptr);
    EXPECT_FALSE(out->ordered);
    EXPECT_TRUE(out->internal);
    std::vector<int64_t> expected;
    for (int64_t e = 0; e < 2100; ++e) {
        if (e % kSourcePoints == 1 || e % kSourcePoints == 6) {
            expected.push_back(e);
        }
    }
    EXPECT_EQ(members("ord"), expected);
}

TEST_F(SopXferGroupTest, NameClashLeavesTheOutputGroupUntouched) {
    source.addGroup(AttributeOwner::Point, "g", false, false)->add(0);
    target.setPointCount(3);
    // All three origins are members of the source group, so a merge or a replacement would show up
    // as members 0 and 1 or as a lost ordered flag.
    target.addGroup(AttributeOwner::Point, "g", true, false)->add(2);
    transferGroups({0, 0, 0});
    const ElementGroup* out = target.groupTables[0].find("g");
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->ordered);
    EXPECT_EQ(members("g"), (std::vector<int64_t>{2}));
}

TEST(SopXferSources, MadeSourcesLeaveUnusedSlotsEmpty) {
    const ElementSource one = singleSource(9);
    EXPECT_EQ(one.count, 1);
    EXPECT_EQ(one.indices[0], 9);
    EXPECT_EQ(one.weights[0], 1.0f);
    EXPECT_EQ(one.copySlot, -1);
    const ElementSource tri = sop_xfer::triangleSource(1, 2, 3, 0.1, 0.2, 0.7);
    EXPECT_EQ(tri.count, 3);
    EXPECT_EQ(tri.weights[1], 0.2f);
    EXPECT_EQ(tri.indices[2], 3);
    // Slots from count upwards must hold index -1 and weight 0, both for one source and for three.
    for (const ElementSource& s : {one, tri}) {
        for (int32_t k = s.count; k < ElementSource::kMaxSources; ++k) {
            EXPECT_EQ(s.indices[k], -1);
            EXPECT_EQ(s.weights[k], 0.0f);
        }
    }
}

}  // namespace
}  // namespace zv::geo
