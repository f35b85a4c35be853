/*
 * Checks attribute promotion between detail, primitives, points and vertices on a mesh small
 * enough to work out by hand. The fixture connects a source to the node; a test then fills the
 * source, sets parameters, cooks and reads the output. Later steps of a test often change the same
 * input or node and cook again, so parameters and attributes set earlier still apply there. Two
 * tests at the end build their own setup, one to compare thread counts and one to cook the node
 * without a network.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include <tbb/global_control.h>

#include "core/math/single.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "nodes/internal_source.h"
#include "sops/attributes/attrib_promote.h"
#include "sops/attributes/attrib_test_support.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using attrib_test::cookFailure;
using attrib_test::setString;
using attrib_test::valueOf;
using geo::AttributeOwner;
using geo::Storage;
using sop_test::setParm;

// Class values of the menu.
constexpr int kDetail = 0, kPrim = 1, kPoint = 2, kVertex = 3;
// Method values of the menu.
constexpr int kSum = 5, kFirst = 8, kLast = 9, kArray = 10;

// The table follows the menu values, so its order must change together with kDetail to kVertex.
// The index is not checked and has to be 0 to 3.
AttributeOwner ownerOf(int c) {
    constexpr AttributeOwner kOwners[] = {AttributeOwner::Detail, AttributeOwner::Primitive,
                                          AttributeOwner::Point, AttributeOwner::Vertex};
    return kOwners[c];
}

// Two triangles (0 1 2) and (0 2 3) sharing the points 0 and 2.
class AttribPromoteTest : public testing::Test {
public:
    void SetUp() override {
        geo::Detail& d = input();
        d.setPointCount(4);
        d.setVertexAndPrimitiveCounts(6, 2);
        // Vertices 0 and 3 lie on point 0, and vertices 2 and 4 on point 2. The expected numbers
        // for shared points rest on this layout.
        const int points[] = {0, 1, 2, 0, 2, 3};
        for (int v = 0; v < 6; ++v) {
            d.setVertexPoint(v, points[v]);
        }
        d.setPrimitive(0, 0, 3, true);
        d.setPrimitive(1, 3, 3, true);
        ASSERT_TRUE(node.connect(0, &source, 0));
    }

    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }
    void set(const char* name, double v) { setParm(node, name, 0, v); }

    // A one-float attribute "a" holding 2^e on element e.
    void addPowers(AttributeOwner owner, Storage storage = Storage::Float) {
        geo::Attribute* a = input().addAttribute(owner, "a", storage, 1, 0, nullptr);
        for (int64_t e = 0; e < input().attributes(owner).elementCount; ++e) {
            // Distinct powers of two make a sum show which elements went into it: 13 can only be 1
            // + 4 + 8, the points 0, 2 and 3. The detail has a single element and gets 5, which a
            // plain copy must repeat.
            a->setFromDouble(e, 0, owner == AttributeOwner::Detail ? 5 : double(int64_t{1} << e));
        }
    }

    // Reads component 0 alone. An attribute that is absent gives -1e300 for its elements, so it
    // shows up as a mismatch and not as a crash.
    std::vector<double> values(AttributeOwner owner, const char* name = "a") const {
        std::vector<double> out;
        for (int64_t e = 0; e < this->out().attributes(owner).elementCount; ++e) {
            // The local vector hides the method of the same name, hence the explicit this.
            out.push_back(valueOf(this->out(), owner, name, e));
        }
        return out;
    }

    // The table is declared first because the source and the node take its address when they are
    // built, and it is destroyed after both.
    StringsTable strings;
    sop_test::SourceSop source{&strings};
    AttribPromote node{1, TrackedString("attribpromote1"), &strings, 0};
};

struct PairCase {
    int from, to;
    std::vector<double> expected;
};

// From vertices to points, point 0 collects vertices 0 and 3 for 1 + 8 = 9, and point 2 collects
// vertices 2 and 4 for 4 + 16 = 20. From primitives to points, the two shared points get 1 + 2 =
// 3. A target with one source takes a copy.
const PairCase kPairs[] = {
    {kPoint, kPrim, {7, 13}},
    {kPoint, kVertex, {1, 2, 4, 1, 4, 8}},
    {kPoint, kDetail, {15}},
    {kVertex, kPoint, {9, 2, 20, 32}},
    {kVertex, kPrim, {7, 56}},
    {kVertex, kDetail, {63}},
    {kPrim, kPoint, {3, 1, 3, 2}},
    {kPrim, kVertex, {1, 1, 1, 2, 2, 2}},
    {kPrim, kDetail, {3}},
    {kDetail, kPoint, {5, 5, 5, 5}},
    {kDetail, kVertex, {5, 5, 5, 5, 5, 5}},
    {kDetail, kPrim, {5, 5}},
};

class AttribPromotePairs : public AttribPromoteTest, public testing::WithParamInterface<PairCase> {};

TEST_P(AttribPromotePairs, SumsTheRelatedSourcesOfEveryTarget) {
    const PairCase& c = GetParam();
    addPowers(ownerOf(c.from));
    setString(node, "inname", "a");
    set("inclass", c.from);
    set("outclass", c.to);
    set("method", kSum);
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_EQ(values(ownerOf(c.to)), c.expected);
    // No deletion parameter is set here, so by default the source attribute goes away once its
    // result is on another class.
    EXPECT_EQ(out().findAttribute(ownerOf(c.from), "a"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Owners, AttribPromotePairs, testing::ValuesIn(kPairs),
                         [](const testing::TestParamInfo<PairCase>& info) {
                             // Test names must be unique and may not hold spaces or signs. The
                             // class numbers give names such as 2_to_1, and no pair occurs twice
                             // in the table.
                             return std::to_string(info.param.from) + "_to_" + std::to_string(info.param.to);
                         });

// Source and target class both default to points, so each point is its own source and the values
// come back unchanged.
TEST_F(AttribPromoteTest, DefaultsLeaveTheGeometryAlone) {
    addPowers(AttributeOwner::Point);
    setString(node, "inname", "a");
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_EQ(values(AttributeOwner::Point), (std::vector<double>{1, 2, 4, 8}));
}

TEST_F(AttribPromoteTest, MeanCountsAPointOncePerVertexAndFirstTakesTheLowestVertex) {
    addPowers(AttributeOwner::Point);
    setString(node, "inname", "a");
    set("outclass", kPrim);
    ASSERT_EQ(cookFailure(node), "no failure");
    // The default method is the mean. Primitive 1 averages points 0, 2 and 3 as (1 + 4 + 8) / 3,
    // rounded to float because that is how the attribute is stored.
    EXPECT_EQ(values(AttributeOwner::Primitive),
              (std::vector<double>{math::nearestFloat(7.0 / 3), math::nearestFloat(13.0 / 3)}));

    // The fifth point belongs to no vertex and must end up as 0. Points 0 and 2 touch both
    // primitives and take 1, as their lowest vertices lie in primitive 0.
    input().setPointCount(5);
    addPowers(AttributeOwner::Primitive);
    set("inclass", kPrim);
    set("outclass", kPoint);
    set("method", kFirst);
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_EQ(values(AttributeOwner::Point), (std::vector<double>{1, 1, 1, 2, 0}));
}

TEST_F(AttribPromoteTest, PiecesReduceOverWholePiecesOnTheTargetClass) {
    addPowers(AttributeOwner::Point);
    // Points 1 and 3 form piece 1, while points 0 and 2 keep the default 0. The sums are 1 + 4 = 5
    // and 2 + 8 = 10, written back to all points of the piece.
    geo::Attribute* name = input().addAttribute(AttributeOwner::Point, "name", Storage::Int, 1, 0, nullptr);
    name->setFromDouble(1, 0, 1);
    name->setFromDouble(3, 0, 1);
    setString(node, "inname", "a");
    set("usepieceattrib", 1);
    set("method", kSum);
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_EQ(values(AttributeOwner::Point), (std::vector<double>{5, 10, 5, 10}));

    set("method", kFirst);
    set("inclass", kVertex);
    addPowers(AttributeOwner::Vertex);
    ASSERT_EQ(cookFailure(node), "no failure");
    // Piece 0 is points 0 and 2, whose vertices are 0, 2, 3 and 4.
    EXPECT_EQ(values(AttributeOwner::Point), (std::vector<double>{1, 2, 1, 2}));
    set("method", kLast);
    ASSERT_EQ(cookFailure(node), "no failure");
    // The highest vertex of piece 0 is 4, which holds 16. Piece 1 has vertices 1 and 5, and vertex
    // 5 holds 32.
    EXPECT_EQ(values(AttributeOwner::Point), (std::vector<double>{16, 32, 16, 32}));
}

TEST_F(AttribPromoteTest, PieceAttributesOfOtherClassesOrFloatsDoNotServe) {
    addPowers(AttributeOwner::Point);
    // The target class is points, so a piece attribute on primitives is passed over without an
    // error and the values stay as they were.
    input().addAttribute(AttributeOwner::Primitive, "name", Storage::Int, 1, 0, nullptr);
    setString(node, "inname", "a");
    set("usepieceattrib", 1);
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_EQ(values(AttributeOwner::Point), (std::vector<double>{1, 2, 4, 8}));
    // Now the name is found on the target class, but with float storage, and this does stop the
    // cook.
    input().addAttribute(AttributeOwner::Point, "name", Storage::Float, 1, 0, nullptr);
    EXPECT_EQ(cookFailure(node), "Invalid piece attribute type.");
}

TEST_F(AttribPromoteTest, PResultsReplacePositionsOnlyAsThreeFloats) {
    geo::Attribute* p = input().addAttribute(AttributeOwner::Primitive, "off", Storage::Float, 3, 0, nullptr);
    p->setFromDouble(0, 1, 4);
    p->setFromDouble(1, 1, 4);
    // A vertex P next to the point P lets the test see whether writing the positions also removes
    // the vertex one.
    input().addAttribute(AttributeOwner::Vertex, "P", Storage::Float, 3, 0, nullptr);
    setString(node, "inname", "off");
    set("inclass", kPrim);
    set("useoutname", 1);
    setString(node, "outname", "P");
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_EQ(values(AttributeOwner::Point, "P"), (std::vector<double>{0, 0, 0, 0}));
    // Both primitives hold 4 in component 1, so the mean at the shared point 2 is 4 as well. The
    // check of values above covers x alone, which stays 0.
    EXPECT_EQ(valueOf(out(), AttributeOwner::Point, "P", 2, 1), 4);
    EXPECT_EQ(out().findAttribute(AttributeOwner::Vertex, "P"), nullptr);
    EXPECT_EQ(out().findAttribute(AttributeOwner::Primitive, "off"), nullptr);

    // The attribute is replaced by one with two components. That is too narrow for a position, so
    // P and the vertex P must survive, yet the source attribute is still deleted.
    input().attributes(AttributeOwner::Primitive).remove("off");
    input()
        .addAttribute(AttributeOwner::Primitive, "off", Storage::Float, 2, 0, nullptr)
        ->setFromDouble(0, 1, 4);
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_EQ(valueOf(out(), AttributeOwner::Point, "P", 2, 1), 0);
    EXPECT_NE(out().findAttribute(AttributeOwner::Vertex, "P"), nullptr);
    EXPECT_EQ(out().findAttribute(AttributeOwner::Primitive, "off"), nullptr);
}

TEST_F(AttribPromoteTest, PointPToPrimitivesKeepsThePositions) {
    // Only point 1 has an x other than 0, so the sum over points 0, 1 and 2 is 3. Unlike an
    // ordinary source, the point P must remain after the promotion.
    input().P()->setFromDouble(1, 0, 3);
    setString(node, "inname", "P");
    set("outclass", kPrim);
    set("method", kSum);
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_EQ(valueOf(out(), AttributeOwner::Primitive, "P", 0, 0), 3);
    EXPECT_EQ(valueOf(out(), AttributeOwner::Point, "P", 1, 0), 3);
}

TEST_F(AttribPromoteTest, DeleteOriginalRules) {
    addPowers(AttributeOwner::Vertex);
    setString(node, "inname", "a");
    set("inclass", kVertex);
    set("deletein", 0);
    ASSERT_EQ(cookFailure(node), "no failure");
    // Without a separate output name the original goes even though deletein is 0. The means at the
    // shared points are (1 + 8) / 2 = 4.5 and (4 + 16) / 2 = 10.
    EXPECT_EQ(out().findAttribute(AttributeOwner::Vertex, "a"), nullptr);
    EXPECT_EQ(values(AttributeOwner::Point), (std::vector<double>{4.5, 2, 10, 32}));
    set("useoutname", 1);
    setString(node, "outname", "b");
    ASSERT_EQ(cookFailure(node), "no failure");
    // With an output name of its own, the result leaves the original in place and deletein 0 takes
    // effect.
    EXPECT_NE(out().findAttribute(AttributeOwner::Vertex, "a"), nullptr);
    EXPECT_EQ(values(AttributeOwner::Point, "b"), (std::vector<double>{4.5, 2, 10, 32}));
    setString(node, "outname", "1 bad");
    ASSERT_EQ(cookFailure(node), "no failure");
    // A name that is not valid does not fail the cook. The result is stored under this fixed name
    // instead.
    EXPECT_NE(out().findAttribute(AttributeOwner::Point, "__gu_attribpromote_tmpattribute__"), nullptr);
    setString(node, "outname", "");
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "a"), nullptr);
}

TEST_F(AttribPromoteTest, ArrayFailsOnlyWhenANameMatches) {
    addPowers(AttributeOwner::Point);
    set("outclass", kPrim);
    set("method", kArray);
    // A pattern that matches no attribute never reaches the unsupported method, so the cook
    // succeeds until the name is changed to one that exists.
    setString(node, "inname", "nothing");
    EXPECT_EQ(cookFailure(node), "no failure");
    setString(node, "inname", "a");
    EXPECT_EQ(cookFailure(node), "Array of All is not supported: array attributes are not available.");
    AttribPromote lone(2, TrackedString("lone"), &strings, 0);
    EXPECT_EQ(cookFailure(lone), "Not enough sources specified.");
}

TEST_F(AttribPromoteTest, SeveralNamesPromoteInSetOrderAndStringsKeepTheirTexts) {
    addPowers(AttributeOwner::Point, Storage::Int);
    geo::Attribute* s = input().addAttribute(AttributeOwner::Point, "as", Storage::String, 1, 0, nullptr);
    // A string attribute stores int ids into its own texts, so the ids are written straight to the
    // int pages. std::get throws if the storage is of another type.
    auto& ids = std::get<geo::PageAttribute<int>>(s->values);
    const char* texts[] = {"b", "a", "c", "a"};
    for (int p = 0; p < 4; ++p) {
        ids.set(p, 0, s->addString(texts[p]));
    }
    setString(node, "inname", "a*");
    set("outclass", kPrim);
    set("method", 0);
    ASSERT_EQ(cookFailure(node), "no failure");
    // Method 0 gives the largest value: 4 from points 0, 1 and 2, and 8 from points 0, 2 and 3.
    // Both primitives include point 2, whose text is "c".
    EXPECT_EQ(values(AttributeOwner::Primitive), (std::vector<double>{4, 8}));
    EXPECT_EQ(attrib_test::textOf(out(), AttributeOwner::Primitive, "as", 0), "c");
    EXPECT_EQ(attrib_test::textOf(out(), AttributeOwner::Primitive, "as", 1), "c");
    EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "as"), nullptr);
}

TEST(AttribPromoteParallel, GivesTheSerialResult) {
    StringsTable strings;
    sop_test::SourceSop source(&strings);
    geo::Detail& d = *source.output();
    constexpr int64_t kPrims = 20000;
    d.setPointCount(kPrims + 2);
    d.setVertexAndPrimitiveCounts(3 * kPrims, kPrims);
    // The triangles form a strip in which primitive p uses points p, p + 1 and p + 2. Inner points
    // therefore gather three primitives, and the last primitive needs two points beyond kPrims.
    for (int64_t p = 0; p < kPrims; ++p) {
        for (int64_t k = 0; k < 3; ++k) {
            d.setVertexPoint(3 * p + k, p + k);
        }
        d.setPrimitive(p, 3 * p, 3, true);
    }
    geo::Attribute* a = d.addAttribute(AttributeOwner::Primitive, "a", Storage::Double, 2, 0, nullptr);
    for (int64_t p = 0; p < kPrims; ++p) {
        a->setFromDouble(p, 0, std::sin(double(p)));
        // Component 0 varies freely while this one repeats from 0 to 6, so the two components of a
        // tuple are in different orders.
        a->setFromDouble(p, 1, double(p % 7));
    }
    auto run = [&](int threads) {
        // The limit holds while this object lives, so it has to stay in scope until the cook is
        // done. A new node for each run keeps the second from returning the result of the first.
        tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
        AttribPromote node(1, TrackedString("p"), &strings, 0);
        EXPECT_TRUE(node.connect(0, &source, 0));
        setString(node, "inname", "a");
        setParm(node, "inclass", 0, kPrim);
        setParm(node, "method", 0, 4);
        EXPECT_EQ(cookFailure(node), "no failure");
        std::vector<double> out;
        for (int64_t p = 0; p < kPrims + 2; ++p) {
            out.push_back(valueOf(*node.outputGeo(0), AttributeOwner::Point, "a", p, 0));
            out.push_back(valueOf(*node.outputGeo(0), AttributeOwner::Point, "a", p, 1));
        }
        return out;
    };
    // The doubles are compared exactly, without tolerance, so a result that depended on how the
    // work was split would fail.
    EXPECT_EQ(run(1), run(16));
}

TEST(AttribPromoteInternal, CooksOutsideANetworkFedByAnInternalSource) {
    StringsTable strings;
    TrackedPtr<InternalSource> input = makeInternalSource(100, &strings);
    geo::Detail& d = *input->output();
    d.setPointCount(3);
    d.setVertexAndPrimitiveCounts(3, 1);
    for (int v = 0; v < 3; ++v) {
        d.setVertexPoint(v, v);
    }
    d.setPrimitive(0, 0, 3, true);
    d.addAttribute(AttributeOwner::Primitive, "__rigid_piece", Storage::Int, 1, 0, nullptr)
        ->setFromDouble(0, 0, 7);
    // The node is fed by an internal source and cooked through runInternalCook, which reports
    // failure by its return value and a text.
    AttribPromote inner(101, TrackedString("__internal"), &strings, -1);
    ASSERT_TRUE(inner.connect(0, input.get(), 0));
    setString(inner, "inname", "__rigid_piece");
    setParm(inner, "inclass", 0, kPrim);
    setParm(inner, "outclass", 0, kPoint);
    setParm(inner, "method", 0, kFirst);
    TrackedString error;
    ASSERT_TRUE(runInternalCook(inner, error)) << error;
    // The single triangle touches all three points, so the last point must carry the 7 of its
    // primitive.
    EXPECT_EQ(valueOf(*inner.outputGeo(0), AttributeOwner::Point, "__rigid_piece", 2), 7);
}

}  // namespace
}  // namespace zv
