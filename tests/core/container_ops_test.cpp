/*
 * Checks operations that read or tidy a whole container: the box around its points, the signature
 * words that show whether something changed, the purge of removed items, and the decimal text of
 * integers. Each container test builds a Detail on the fixture's string table, sets its counts
 * first, then writes values or adds items and compares the outcome with numbers worked out by
 * hand. Some tests set elementCount directly, so that the count and the stored pages disagree. Box
 * and signature are computed from the state at the call, so they must be taken again after each
 * change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "core/container_to_string.h"
#include "core/detail.h"
#include "detail_test_support.h"

namespace zv::geo {
namespace {

using testing::ContainerTest;
using Box = math::BBox3<float>;

constexpr float kInf = std::numeric_limits<float>::infinity();

class BoundingBoxTest : public ContainerTest {
protected:
    Detail detail{&strings};

    void setP(int64_t i, float x, float y, float z) {
        Attribute* p = detail.P();
        p->setFromDouble(i, 0, x);
        p->setFromDouble(i, 1, y);
        p->setFromDouble(i, 2, z);
    }
};

TEST_F(BoundingBoxTest, NoPointsGiveTheEmptyBox) {
    // The lower corner starts at plus infinity and the upper at minus infinity, so taking the
    // minimum and maximum with a first point would give exactly that point.
    const Box empty{{kInf, kInf, kInf}, {-kInf, -kInf, -kInf}};
    EXPECT_EQ(detail.boundingBox(), empty);
    detail.attributeSets[0].elementCount = 10;  // points without a "P" table
    EXPECT_EQ(detail.boundingBox(), empty);
}

TEST_F(BoundingBoxTest, WithoutAFloatTriplePThereIsNoBox) {
    const Box empty{{kInf, kInf, kInf}, {-kInf, -kInf, -kInf}};
    detail.setPointCount(4);
    ASSERT_TRUE(detail.attributeSets[0].remove("P"));
    EXPECT_EQ(detail.boundingBox(), empty);
    // Two floats per point cannot fill a box of three components, so such a "P" counts as no
    // positions.
    const double one[2] = {1, 1};
    detail.attributeSets[0].create("P", Storage::Float, 2, 1, one);
    EXPECT_EQ(detail.boundingBox(), empty);
}

TEST_F(BoundingBoxTest, ConstantPagesGiveTheirTuple) {
    detail.setPointCount(5000);
    EXPECT_EQ(detail.boundingBox(), (Box{{0, 0, 0}, {0, 0, 0}}));
    const float tuple[3] = {1, -2, 3};
    // Part of the 5000 points take the tuple and the others stay zero, so each component spans 0
    // and the tuple's value: x from 0 to 1, y from -2 to 0, z from 0 to 3.
    std::get<2>(detail.P()->values).setRange(1024, 2048, tuple);
    EXPECT_EQ(detail.boundingBox(), (Box{{0, -2, 0}, {1, 0, 3}}));
}

TEST_F(BoundingBoxTest, DataPagesAreReducedAcrossPagesAndNaNIsSkipped) {
    detail.setPointCount(1);
    setP(0, 2, 3, 4);
    EXPECT_EQ(detail.boundingBox(), (Box{{2, 3, 4}, {2, 3, 4}}));

    detail.setPointCount(4100);
    // 4100 points are four pages of 1024 and four points more, so the reduction has to join full
    // pages with a short last one.
    for (int64_t i = 0; i < 4100; ++i) {
        setP(i, static_cast<float>(i), 1.0f, -static_cast<float>(i % 7));
    }
    // A NaN drops out by component, not by point: point 4099 gives no x or z, but its y of 1e6 is
    // the maximum. Point 2048 likewise still gives x -5 and z 8. The largest x left is 4098, and
    // the smallest z is -6 from i % 7.
    setP(4099, std::nanf(""), 1e6f, std::nanf(""));
    setP(2048, -5, std::nanf(""), 8);
    EXPECT_EQ(detail.boundingBox(), (Box{{-5, 1, -6}, {4098, 1e6f, 8}}));
}

TEST_F(BoundingBoxTest, PointsBeyondTheCountAreIgnored) {
    detail.setPointCount(3000);
    setP(2500, 100, 100, 100);
    // Lowering the count directly leaves the 100s stored at point 2500, so the box must stop at
    // the count and not at the end of the table.
    detail.attributeSets[0].elementCount = 2000;
    EXPECT_EQ(detail.boundingBox(), (Box{{0, 0, 0}, {0, 0, 0}}));
}

class SignatureTest : public ContainerTest {
protected:
    Detail detail{&strings};

    void SetUp() override {
        detail.setPointCount(4);
        detail.setVertexAndPrimitiveCounts(4, 1);
    }

    // signature() appends to the list it is given, so starting from an empty one makes word 0 the
    // container's first word.
    Signature signatureOf(const Detail& d) {
        Signature words;
        d.signature(words);
        return words;
    }
};

TEST_F(SignatureTest, LayoutListsCountsIdentitiesAndDataIds) {
    detail.addAttribute(AttributeOwner::Detail, "n", Storage::Int64, 2, 7, nullptr);
    ElementGroup* g = detail.addGroup(AttributeOwner::Vertex, "g", true, true);
    EdgeGroup* e = detail.edgeGroups.create("e", true);
    // The word already in the list must survive. It moves the container's words up by one: the
    // point set's count is word 13 here but word 12 in a list from signatureOf().
    Signature words{42};
    detail.signature(words);
    const TopologySignature topology = detail.topologySignature();
    // The caller's word, 12 leading words, four attribute sets (1 + 3, 1, 1,
    // 1 + 3), three group tables (1, 1 + 3, 1) and the edge groups (1 + 2).
    ASSERT_EQ(words.size(), 1u + 12 + 4 + 1 + 1 + 4 + 1 + 4 + 1 + 3);
    EXPECT_EQ(words[0], 42u);
    EXPECT_TRUE(std::equal(topology.begin(), topology.end(), words.begin() + 1));
    EXPECT_EQ(words[5], 4u);
    EXPECT_EQ(words[6], 4u);
    EXPECT_EQ(words[12], 1u);
    EXPECT_EQ(words[13], 1u);
    EXPECT_EQ(words[14], static_cast<uint64_t>(detail.pNameId));
    // One word packs the storage from bit 48, typeInfo from bit 32 and the tuple size in the low
    // bits. "P" has typeInfo 1 and three components; "n" further down has 7 and 2.
    EXPECT_EQ(words[15], (2ull << 48) | (1ull << 32) | 3u);
    EXPECT_EQ(words[16], static_cast<uint64_t>(detail.P()->dataId()));
    EXPECT_EQ(words[17], 0u);
    EXPECT_EQ(words[18], 0u);
    EXPECT_EQ(words[19], 1u);
    EXPECT_EQ(words[21], (1ull << 48) | (7ull << 32) | 2u);
    EXPECT_EQ(words[23], 0u);
    EXPECT_EQ(words[24], 1u);
    // The name id is multiplied to make room for the group's two flags, and both are set, which
    // adds 3. An edge group has one flag, so its word uses a factor of 2 and adds 1.
    EXPECT_EQ(words[25], static_cast<uint64_t>(g->nameId) * 4 + 3);
    EXPECT_EQ(words[26], static_cast<uint64_t>(g->bits.dataId()));
    EXPECT_EQ(words[27], static_cast<uint64_t>(g->orderDataId.load()));
    EXPECT_EQ(words[28], 0u);
    EXPECT_EQ(words[29], 1u);
    EXPECT_EQ(words[30], static_cast<uint64_t>(e->nameId()) * 2 + 1);
    EXPECT_EQ(words[31], static_cast<uint64_t>(e->dataId()));
}

TEST_F(SignatureTest, ChangesShowOnlyWhereTheyHappen) {
    const Signature first = signatureOf(detail);
    EXPECT_EQ(signatureOf(detail), first);

    Attribute* w = detail.addAttribute(AttributeOwner::Point, "w", Storage::Float, 1, 0, nullptr);
    const Signature withW = signatureOf(detail);
    ASSERT_EQ(withW.size(), first.size() + 3);
    EXPECT_EQ(withW[12], 2u);

    w->setFromDouble(3, 0, 1.0);
    const Signature written = signatureOf(detail);
    ASSERT_EQ(written.size(), withW.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        // Index 18 is the data id of "w": before it come 12 leading words, the point set's count,
        // three words for "P", and the name and layout of "w".
        if (i == 12 + 1 + 3 + 2) {
            EXPECT_NE(written[i], withW[i]);
        } else {
            EXPECT_EQ(written[i], withW[i]) << i;
        }
    }

    detail.P()->setFromDouble(0, 0, 0.0);  // an equal value still renews the id
    EXPECT_NE(signatureOf(detail), written);
    detail.setPrimitive(0, 0, 4, false);
    EXPECT_NE(signatureOf(detail)[3], written[3]);
}

TEST_F(SignatureTest, ListOrderMatters) {
    Detail other(&strings);
    other.setPointCount(4);
    other.setVertexAndPrimitiveCounts(4, 1);
    detail.addAttribute(AttributeOwner::Primitive, "a", Storage::Int, 1, 0, nullptr);
    detail.addAttribute(AttributeOwner::Primitive, "b", Storage::Int, 1, 0, nullptr);
    other.addAttribute(AttributeOwner::Primitive, "b", Storage::Int, 1, 0, nullptr);
    other.addAttribute(AttributeOwner::Primitive, "a", Storage::Int, 1, 0, nullptr);
    EXPECT_NE(signatureOf(detail), signatureOf(other));
}

TEST_F(SignatureTest, PolygonOnlyContainerStillReportsCurveTableIds) {
    const TopologySignature t = detail.topologySignature();
    // No curve was set, yet the kind and knot tables report their ids, and the knot id is not zero
    // although no knots were added.
    EXPECT_EQ(t[6], static_cast<uint64_t>(detail.primKind.dataId()));
    EXPECT_EQ(t[10], static_cast<uint64_t>(detail.knots.dataId()));
    EXPECT_NE(t[10], 0u);
    EXPECT_FALSE(detail.hasCurveData());
}

class PurgeTest : public ContainerTest {};

TEST_F(PurgeTest, PurgeFreesRetiredItemsAndTheirStrings) {
    // The test holds this reference itself, so "kept" must outlive the attribute that also uses
    // it.
    const int32_t kept = strings.add("kept");
    Detail detail(&strings);
    detail.setPointCount(2);
    detail.purgeRetired();
    EXPECT_EQ(detail.attributeSets[0].live.size(), 1u);

    Attribute* s = detail.addAttribute(AttributeOwner::Point, "s", Storage::String, 1, 0, nullptr);
    std::get<0>(s->values).set(0, 0, s->addString("kept"));
    std::get<0>(s->values).set(1, 0, s->addString("lost"));
    detail.addAttribute(AttributeOwner::Point, "alive", Storage::Int, 1, 0, nullptr);
    detail.addGroup(AttributeOwner::Point, "grp", false, false);
    detail.edgeGroups.create("edges", false);
    // Removal moves an item from live to retired and leaves its strings valid. They are released
    // when the retired items are purged.
    ASSERT_TRUE(detail.attributeSets[0].remove("s"));
    ASSERT_TRUE(detail.groupTables[0].remove("grp"));
    ASSERT_TRUE(detail.edgeGroups.remove("edges"));
    EXPECT_TRUE(strings.isValid(strings.find("lost")));

    detail.purgeRetired();
    EXPECT_TRUE(detail.attributeSets[0].retired.empty());
    EXPECT_TRUE(detail.groupTables[0].retired.empty());
    EXPECT_TRUE(detail.edgeGroups.retired.empty());
    for (const char* gone : {"s", "lost", "", "grp", "edges"}) {
        EXPECT_EQ(strings.find(gone), StringsTable::INVALID_HANDLE) << gone;
    }
    EXPECT_NE(detail.findAttribute(AttributeOwner::Point, "alive"), nullptr);
    // One reference is left, the one taken at the start, so the purge gave back what "s" held.
    expectReferences(kept, 1);
}

struct TextCase {
    int64_t value;
    const char* text;
};

class ToStringTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ToStringTest, GivesTheShortestDecimalForm) {
    const TextCase& c = GetParam();
    // The pointer from c_str() belongs to a temporary that lives until the end of this expression,
    // so the text is copied into a std::string at once.
    EXPECT_EQ(std::string(toString(c.value).c_str()), c.text);
    // The 32-bit call is made when the cast keeps the value; a larger number would be cut and its
    // text would differ.
    if (c.value >= INT32_MIN && c.value <= INT32_MAX) {
        EXPECT_EQ(std::string(toString(static_cast<int32_t>(c.value)).c_str()), c.text);
    }
}

// The lowest values are the hard ones, because their magnitude does not fit the signed type:
// 2147483648 is one more than INT32_MAX, so simply negating INT32_MIN would overflow.
INSTANTIATE_TEST_SUITE_P(Numbers, ToStringTest,
                         ::testing::Values(TextCase{0, "0"}, TextCase{-7, "-7"}, TextCase{1024, "1024"},
                                           TextCase{INT32_MIN, "-2147483648"},
                                           TextCase{INT32_MAX, "2147483647"},
                                           TextCase{INT64_MIN, "-9223372036854775808"},
                                           TextCase{INT64_MAX, "9223372036854775807"}));

}  // namespace
}  // namespace zv::geo
