/*
 * Checks what the fuse operator writes once its clusters are known: merged positions and
 * attributes, groups, and the optional record of which point snapped where. The fixture loads ten
 * weighted points and turns fusing off, so a point can still be read by its input number after a
 * cook. Tests change parameters on that one node and cook again, so a setting holds until it is
 * overwritten. Some connect a second input, whose points then become the targets.
 */
#include <cmath>
#include <string>
#include <vector>

#include "sops/cleanup/fuse_test_support.h"

namespace zv::fuse_test {
namespace {

using geo::AttributeOwner;
using geo::Storage;

// Ten points: clusters {2, 5} and {3, 4, 9} within 0.5, the rest far apart.
const Points kClusters = {{10, 0, 0},  {20, 0, 0}, {0, 0, 0},  {1, 0, 0},  {1.2, 0, 0},
                          {0.3, 0, 0}, {30, 0, 0}, {40, 0, 0}, {50, 0, 0}, {1.4, 0, 0}};

class FuseOutputTest : public FuseTest {
public:
    // The base class connects the source. setPoints clears the detail, so the weights have to be
    // added after it.
    void SetUp() override {
        FuseTest::SetUp();
        setPoints(input(), kClusters);
        pointAttribute(input(), "weight", Storage::Float, {1, 1, 1, 1, 2, 3, 1, 1, 1, 3});
        set("tol3d", 0.5);
        set("consolidatesnappedpoints", 0);
    }
};

TEST_F(FuseOutputTest, PositionsByEveryMethod) {
    struct Case {
        int method;
        double cluster25;
        double cluster349;
    };
    // Cluster {2, 5} has x 0 and 0.3 with weights 1 and 3, so method 10 gives (0 * 1 + 0.3 * 3) /
    // 4 = 0.225. Method 6 takes the middle value, and the upper one of two, hence 0.3.
    const Case cases[] = {
        {0, 0.15, 1.2},
        {1, 0, 1},
        {2, 0.3, 1.4},
        {3, 0.3, 1.4},
        {4, 0, 1},
        {5, 0, 1},
        {6, 0.3, 1.2},
        {7, 0.3, 3.6},
        {8, 0.09, 4.4},
        {9, std::sqrt(0.09 / 2), std::sqrt(4.4 / 3)},
        {10, 0.9 / 4, (1 + 2.4 + 4.2) / 6},
        {11, 0.9, 7.6},
        {12, 0, 1},
        {13, 0.3, 1.4},
    };
    for (const Case& c : cases) {
        set("positionsnapmethod", c.method);
        cook();
        for (const int64_t p : {2, 5}) {
            EXPECT_NEAR(x(p), c.cluster25, 1e-5) << "method " << c.method << " point " << p;
        }
        for (const int64_t p : {3, 4, 9}) {
            EXPECT_NEAR(x(p), c.cluster349, 1e-5) << "method " << c.method << " point " << p;
        }
        // A point without a partner keeps its x even under method 8, where squaring would give
        // 100.
        EXPECT_EQ(x(0), 10);
    }
}

// Point 2 survives with the 0.3 of point 5, and point 3 with the 1.4 of point 9; three of the ten
// points go.
TEST_F(FuseOutputTest, FusingWritesOnlyTheLowestMember) {
    set("positionsnapmethod", 2);
    set("consolidatesnappedpoints", 1);
    cook();
    ASSERT_EQ(out().pointCount(), 7);
    EXPECT_NEAR(x(2), 0.3, 1e-6);
    EXPECT_NEAR(x(3), 1.4, 1e-6);
}

TEST_F(FuseOutputTest, SnappedAttributeAndGroupInEachMode) {
    set("createsnappedattrib", 1);
    set("createsnappedgroup", 1);
    cook();
    // The lowest member of a cluster names itself as target; -1 marks a point that did not snap.
    EXPECT_EQ(snappedTo(), (std::vector<int64_t>{-1, -1, 2, 3, 3, 2, -1, -1, -1, 3}));
    EXPECT_EQ(members("snapped_points"), (std::vector<int64_t>{2, 3, 4, 5, 9}));

    // Single-target mode in the same geometry: the point and its target.
    pointAttribute(input(), "snap_to", Storage::Int, {-1, -1, -1, -1, 3, 2, -1, -1, -1, -1});
    set("snaptype", 2);
    cook();
    // In this mode targets 2 and 3 keep -1, although the group holds them.
    EXPECT_EQ(snappedTo(), (std::vector<int64_t>{-1, -1, -1, -1, 3, 2, -1, -1, -1, -1}));
    EXPECT_EQ(members("snapped_points"), (std::vector<int64_t>{2, 3, 4, 5}));

    // With a second input: the snapped query points only.
    connectTarget();
    setPoints(second(), {{1.1, 0, 0}});
    set("snaptype", 0);
    cook();
    // The 0 now numbers a point of the second input. Its x of 1.1 is within 0.5 of 1, 1.2 and 1.4,
    // but 0.8 away from 0.3.
    EXPECT_EQ(snappedTo(), (std::vector<int64_t>{-1, -1, -1, 0, 0, -1, -1, -1, -1, 0}));
    EXPECT_EQ(members("snapped_points"), (std::vector<int64_t>{3, 4, 9}));
}

TEST_F(FuseOutputTest, SnappedAttributeNames) {
    set("createsnappedattrib", 1);
    setString("snappedattribname", "1abc");
    EXPECT_EQ(failure(), "Invalid attribute name: \"1abc\".");
    setString("snappedattribname", "P");
    set("usepositionsnapmethod", 0);
    cook();
    // With the name P the target number lands in x: point 5 gets 2 and the unsnapped point 0 gets
    // -1.
    EXPECT_EQ(x(5), 2);
    EXPECT_EQ(x(0), -1);
    setString("snappedattribname", "snapped_to");
    set("createsnappedgroup", 1);
    setString("snappedgroupname", "bad name");
    cook();
    // An invalid group name leaves the group out without failing the cook, unlike the attribute
    // name above.
    EXPECT_EQ(out().groupTables[0].find("bad name"), nullptr);
}

TEST_F(FuseOutputTest, StarWithFirstCopiesEveryAttributeButThePosition) {
    geo::Attribute* id = pointAttribute(input(), "id", Storage::Int, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    geo::Attribute* rest = input().addAttribute(AttributeOwner::Point, "rest", Storage::Float, 3, 0, nullptr);
    for (int64_t p = 0; p < 10; ++p) {
        rest->setFromDouble(p, 0, 100 + p);
    }
    (void)id;
    setInstances("numpointattribs", 1);
    setString("pointattribnames1", "*");
    set("attribsnapmethod1", 8);
    cook();
    // Attribute method 8 copies the value of the lowest member, while position method 8 sums
    // squares; the two parameters number their methods differently.
    EXPECT_EQ(value("id", 5), 2);
    EXPECT_EQ(value("id", 9), 3);
    EXPECT_EQ(value("rest", 4), 103);
    EXPECT_EQ(value("id", 0), 0);
    EXPECT_NEAR(x(5), 0.15, 1e-6);
}

TEST_F(FuseOutputTest, AttributesOnlyOnTheSecondInputAreCreated) {
    connectTarget();
    setPoints(second(), {{1.1, 0, 0}});
    pointAttribute(second(), "id", Storage::Int, {7});
    geo::Attribute* name =
        second().addAttribute(AttributeOwner::Point, "name", Storage::String, 1, 0, nullptr);
    // A string element holds the number that addString returns; the test turns it back into text
    // through the shared strings table.
    name->setFromDouble(0, 0, name->addString("target"));
    setInstances("numpointattribs", 1);
    setString("pointattribnames1", "*");
    cook();
    EXPECT_EQ(value("id", 3), 7);
    EXPECT_EQ(value("id", 0), 0);
    std::string text;
    strings.get(static_cast<int32_t>(value("name", 4)), text);
    EXPECT_EQ(text, "target");
    EXPECT_EQ(x(3), static_cast<float>(1.1));
}

TEST_F(FuseOutputTest, ConcatenateIsRefused) {
    pointAttribute(input(), "id", Storage::Int, {});
    setInstances("numpointattribs", 1);
    setString("pointattribnames1", "id");
    for (const int method : {10, 15}) {
        set("attribsnapmethod1", method);
        EXPECT_EQ(failure(), "Concatenate is not supported: array attributes are not available.");
    }
}

TEST_F(FuseOutputTest, GroupsByMethod) {
    // Cluster {3, 4, 9} plus point 8 moved in: four members, two in "edge".
    input().P()->setFromDouble(8, 0, 1.1);
    geo::ElementGroup* g = input().addGroup(AttributeOwner::Point, "edge", false, false);
    g->add(4);
    g->add(9);
    struct Case {
        int method;
        bool member;
    };
    // Two of four members is exactly half: methods 1 and 2 then put all four in, and the others
    // take even 4 and 9 out.
    const Case cases[] = {{0, false}, {1, true}, {2, true}, {3, false}, {4, false}};
    for (const Case& c : cases) {
        setInstances("numgroups", 1);
        setString("pointgroupnames1", "edge");
        set("grouppropagation1", c.method);
        cook();
        EXPECT_EQ(members("edge"), c.member ? (std::vector<int64_t>{3, 4, 8, 9}) : std::vector<int64_t>{})
            << "method " << c.method;
    }
}

}  // namespace
}  // namespace zv::fuse_test
