/*
 * Checks how Scatter carries attributes and groups from its input onto the points it makes. The
 * node is asked to write each point's primitive uv, and from that the tests work out the weights
 * of the quad's four corners on their own. Those weights predict the blended values, and the
 * corner with the largest weight predicts the values that are copied instead. Further cases cover
 * which owner wins when names clash, string values, detail attributes, a cook without points, and
 * groups. Attributes and groups are added after SetUp has built the quad and before cook().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scatter_fixture.h"

namespace zv::scatter_test {
namespace {

using geo::AttributeOwner;
using geo::Storage;

class ScatterTransferTest : public ScatterTest {
protected:
    void SetUp() override {
        // This override hides the base version, so it has to be called for the node to be
        // connected.
        ScatterTest::SetUp();
        // One quad: points 0..3 at (0,0), (0,1), (1,1), (1,0).
        addGrid(in(), 1, 1);
        set("relaxpoints", 0);
        set("npts", 200);
        set("useprimuvwattrib", 1);
    }
    // Values go to elements 0, 1, 2 and so on, so the geometry must exist first and v must not be
    // longer than the owner's element count.
    geo::Attribute* add(AttributeOwner owner, const char* name, Storage storage,
                        const std::vector<double>& v) {
        geo::Attribute* a = in().addAttribute(owner, name, storage, 1, 0, nullptr);
        for (size_t i = 0; i < v.size(); ++i) {
            a->setFromDouble(static_cast<int64_t>(i), 0, v[i]);
        }
        return a;
    }
    // The quad weights of each output point.
    std::vector<std::array<double, 4>> weights() const {
        std::vector<std::array<double, 4>> w;
        // Usable only after a cook with useprimuvwattrib on, which SetUp switches on.
        const std::vector<double> u = values("sourceprimuv", 0);
        const std::vector<double> v = values("sourceprimuv", 1);
        for (size_t i = 0; i < u.size(); ++i) {
            // The weights follow the quad's vertex order and sum to 1. For u = 0.25 and v = 0.5
            // they are 0.375, 0.375, 0.125 and 0.125.
            w.push_back({(1 - u[i]) * (1 - v[i]), (1 - u[i]) * v[i], u[i] * v[i], u[i] * (1 - v[i])});
        }
        return w;
    }
    // The grid's vertices use points 0, 2, 3, 1.
    static constexpr size_t kPointOf[] = {0, 2, 3, 1};
    // Returns a vertex index, not a point number; kPointOf turns it into a point. A tie keeps the
    // lower index because the comparison is strict.
    static size_t nearest(const std::array<double, 4>& w) {
        size_t best = 0;
        for (size_t k = 1; k < 4; ++k) {
            best = w[k] > w[best] ? k : best;
        }
        return best;
    }
};

TEST_F(ScatterTransferTest, InterpolatesRealsAndCopiesTheRest) {
    // Near 1e8 a float keeps no fraction: only double interpolation passes.
    add(AttributeOwner::Point, "temp", Storage::Double, {1e8 + 1, 1e8 + 2, 1e8 + 3, 1e8 + 4.125});
    // Integers are not blended: each output point must hold one of these four values unchanged.
    add(AttributeOwner::Point, "label", Storage::Int, {10, 20, 30, 40});
    add(AttributeOwner::Primitive, "Cd", Storage::Float, {0.75});
    add(AttributeOwner::Detail, "scale", Storage::Float, {9});
    // There is no such line for the point attributes, so temp and label have to come through under
    // the node's default pattern.
    text("primattribs", "Cd");
    text("detailattribs", "scale");
    cook();
    const std::vector<double> temp = values("temp");
    const std::vector<double> label = values("label");
    const auto w = weights();
    ASSERT_EQ(temp.size(), 200u);
    for (size_t i = 0; i < w.size(); ++i) {
        // Weights go by vertex but values by point: w[i][1] belongs to vertex 1, which uses point
        // 2, so it multiplies 1e8 + 3.
        const double expected =
            w[i][0] * (1e8 + 1) + w[i][1] * (1e8 + 3) + w[i][2] * (1e8 + 4.125) + w[i][3] * (1e8 + 2);
        EXPECT_NEAR(temp[i], expected, 1e-6);
        // If vertex 2 weighs most, kPointOf gives point 3 and the label must be 10 * (3 + 1) = 40.
        EXPECT_EQ(label[i], 10.0 * (kPointOf[nearest(w[i])] + 1));
    }
    EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "temp")->storage, Storage::Double);
    EXPECT_EQ(values("Cd"), std::vector<double>(200, 0.75));
    EXPECT_EQ(values("scale"), std::vector<double>(200, 9.0));
}

TEST_F(ScatterTransferTest, OwnerPrecedenceAndExclusions) {
    // The clashing names hold different constants, so the value found on the output tells which
    // owner it came from. Vertex must win over point for w, and point over primitive for k.
    add(AttributeOwner::Point, "w", Storage::Float, {1, 1, 1, 1});
    add(AttributeOwner::Vertex, "w", Storage::Float, {5, 5, 5, 5});
    add(AttributeOwner::Primitive, "k", Storage::Int, {3});
    add(AttributeOwner::Point, "k", Storage::Int, {7, 7, 7, 7});
    add(AttributeOwner::Point, "id", Storage::Int, {1, 1, 1, 1});
    text("vertattribs", "w");
    text("primattribs", "k");
    set("useoutputidattrib", 1);
    cook();
    EXPECT_EQ(values("w"), std::vector<double>(200, 5.0));
    EXPECT_EQ(values("k"), std::vector<double>(200, 7.0));
    const std::vector<double> ids = values("id");
    // The input's id is 1 on each point, so a 7 here shows that the node's own numbering replaced
    // it.
    EXPECT_EQ(ids[7], 7.0);
    // "P" keeps the scattered positions, not the input's.
    const math::Vec3f p = sop_test::position(out(), 5);
    // On this unit quad at the origin x equals u, so the position can be checked against the
    // primitive uv.
    EXPECT_NEAR(p.x, values("sourceprimuv", 0)[5], 1e-6);
}

TEST_F(ScatterTransferTest, StringsAndDetailAsDetail) {
    geo::Attribute* name = in().addAttribute(AttributeOwner::Point, "name", Storage::String, 1, 0, nullptr);
    // A string attribute stores integer handles into the string table; std::get throws if the
    // values are held in another form.
    auto& ids = std::get<geo::PageAttribute<int>>(name->values);
    ids.set(0, 0, name->addString("a"));
    ids.set(1, 0, name->addString("b"));
    // This handle did not come from addString. Output points nearest to point 2 must read back as
    // an empty string, as the third entry of expected says.
    ids.set(2, 0, 12345);
    ids.set(3, 0, name->addString("d"));
    geo::Attribute* tag = in().addAttribute(AttributeOwner::Detail, "tag", Storage::String, 1, 0, nullptr);
    std::get<geo::PageAttribute<int>>(tag->values).set(0, 0, tag->addString("hello"));
    text("detailattribsasdetail", "tag");
    cook();
    const geo::Attribute* outName = out().findAttribute(AttributeOwner::Point, "name");
    ASSERT_NE(outName, nullptr);
    const auto w = weights();
    const char* const expected[] = {"a", "b", "", "d"};
    TrackedString s;
    for (size_t i = 0; i < w.size(); ++i) {
        // Emptied each time so that a lookup that writes nothing cannot pass with the previous
        // point's string.
        s.clear();
        strings.get(std::get<geo::PageAttribute<int>>(outName->values).get(static_cast<int64_t>(i), 0), s);
        EXPECT_EQ(std::string(s), expected[kPointOf[nearest(w[i])]]) << i;
    }
    // Looked up on the detail owner, whereas detailattribs in the first test spreads the value
    // over the points.
    const geo::Attribute* outTag = out().findAttribute(AttributeOwner::Detail, "tag");
    ASSERT_NE(outTag, nullptr);
    s.clear();
    strings.get(std::get<geo::PageAttribute<int>>(outTag->values).get(0, 0), s);
    EXPECT_EQ(std::string(s), "hello");
}

// Later nodes can rely on the attribute being there even when nothing was scattered.
TEST_F(ScatterTransferTest, AttributesExistWithoutPoints) {
    add(AttributeOwner::Point, "temp", Storage::Double, {1, 2, 3, 4});
    set("npts", 0);
    cook();
    EXPECT_EQ(out().pointCount(), 0);
    EXPECT_NE(out().findAttribute(AttributeOwner::Point, "temp"), nullptr);
}

TEST_F(ScatterTransferTest, GroupsByPriorityWithoutInternalOnes) {
    addPolygon(in(), {{{5, 0, 0}, {6, 0, 0}, {6, 1, 0}, {5, 1, 0}}});
    // "g" as a primitive group of the first quad and a point group of point 0.
    in().addGroup(AttributeOwner::Primitive, "g", false, false)->add(0);
    in().addGroup(AttributeOwner::Point, "g", false, false)->add(0);
    in().addGroup(AttributeOwner::Primitive, "second", false, false)->add(1);
    // The last argument is what sets this group apart from the others. The "*" pattern would match
    // its name, so its absence from the output must come from that flag.
    in().addGroup(AttributeOwner::Primitive, "hidden", false, true)->add(1);
    text("primattribs", "*");
    set("useprimnumattrib", 1);
    set("npts", 3000);
    cook();
    EXPECT_FALSE(sop_test::groupMembers(out(), AttributeOwner::Point, "hidden").has_value());
    const auto second = sop_test::groupMembers(out(), AttributeOwner::Point, "second");
    const auto g = sop_test::groupMembers(out(), AttributeOwner::Point, "g");
    ASSERT_TRUE(second.has_value());
    ASSERT_TRUE(g.has_value());
    const std::vector<double> prims = values("sourceprim");
    const auto w = weights();
    std::vector<int64_t> expectSecond;
    std::vector<int64_t> expectG;
    for (size_t i = 0; i < prims.size(); ++i) {
        // For g the point group must win over the primitive group of the same name. If the
        // primitive group won, all points on the first quad would be members, not just those
        // nearest to vertex 0.
        if (prims[i] == 1) {
            expectSecond.push_back(static_cast<int64_t>(i));
        } else if (nearest(w[i]) == 0) {
            expectG.push_back(static_cast<int64_t>(i));
        }
    }
    EXPECT_EQ(*second, expectSecond);
    EXPECT_EQ(*g, expectG);
}

}  // namespace
}  // namespace zv::scatter_test
