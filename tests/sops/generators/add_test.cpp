/*
 * Checks the polygons, points and weights that Add makes, on inputs small enough to write the
 * expected result out by hand. The fixture feeds a source into one node; a test fills the source
 * through input(), sets parameters, and reads the result through polygons() or cook(). Instance
 * counts must be set before the parameters of those instances. Both readers cook again on each
 * call, so a test can change a parameter and compare with the same node, which also covers what an
 * earlier cook leaves behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cook_error.h"
#include "core/detail.h"
#include "core/strings_table.h"
#include "sops/generators/add.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::cookFailure;

using Points = std::vector<int64_t>;

class AddTest : public testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the link is cut while both the source
    // and the node still exist.
    void TearDown() override { add.disconnect(0); }

    // The source becomes n points at x = 0 .. n - 1 without primitives.
    geo::Detail& input(int64_t n) {
        std::vector<std::array<double, 3>> points;
        for (int64_t i = 0; i < n; ++i) {
            points.push_back({static_cast<double>(i), 0, 0});
        }
        source.setPoints(points);
        // setPoints also makes a primitive through the points, as KeepDropsTheInputPrimitivesOnly
        // relies on. Clearing it leaves just the polygons that Add makes.
        source.output()->setVertexAndPrimitiveCounts(0, 0);
        EXPECT_TRUE(add.connect(0, &source, 0));
        // The source's own detail is returned, so a test can add groups and attributes to it
        // before the first cook.
        return *source.output();
    }
    int32_t index(const char* name) {
        const params::ParmsList& list = add.parms();
        for (int32_t i = 0; i < list.count(); ++i) {
            if (list.parmAt(i)->name == name) {
                return i;
            }
        }
        // Records the failure but goes on; the -1 then reaches the caller as an index that matches
        // no parameter.
        ADD_FAILURE() << "no parameter " << name;
        return -1;
    }
    // Has to run before any write to an instance's parameters, such as "pt0" or "weight0".
    void count(const char* multiparm, int32_t n) {
        ASSERT_TRUE(add.parms().setInstanceCount(index(multiparm), n));
    }
    void text(const char* name, const char* value) {
        params::Parm* parm = add.findParm(name);
        ASSERT_NE(parm, nullptr) << name;
        parm->setString(0, TrackedString(value));
    }
    void set(const char* name, double value, int component = 0) {
        sop_test::setParm(add, name, component, value);
    }
    // Sets the number of instances to match the list, so a second call in the same test replaces
    // the earlier patterns.
    void patterns(const std::vector<const char*>& texts) {
        count("prims", static_cast<int32_t>(texts.size()));
        for (size_t w = 0; w < texts.size(); ++w) {
            text(("prim" + std::to_string(w)).c_str(), texts[w]);
        }
    }
    // A nonzero "switcher1" selects polygons by group instead of by pattern. n is used by modes 1
    // and 2.
    void byGroup(const char* group, int mode, int n = 2) {
        set("switcher1", 1);
        text("group", group);
        set("add", mode);
        set("inc", n);
    }
    // The reference is to the node's own output, which the next cook rewrites.
    const geo::Detail& cook() {
        add.cook();
        return *add.outputGeo(0);
    }
    std::string failure() { return cookFailure(add); }
    std::vector<Points> polygons() {
        // Cooks on each call and copies the point numbers out, so a result stays comparable after
        // later cooks. Input primitives that were passed on are listed too, ahead of the new ones.
        const geo::Detail& d = cook();
        std::vector<Points> out;
        for (int64_t p = 0; p < d.primitiveCount(); ++p) {
            out.push_back(sop_test::primPoints(d, p));
        }
        return out;
    }

    // Declared first because the source and the node take its address, and so destroyed last.
    StringsTable strings;
    sop_test::SourceSop source{&strings};
    Add add{1, TrackedString("add1"), &strings, 0};
};

TEST_F(AddTest, DefaultsWithoutInputGiveNothing) {
    const geo::Detail& d = cook();
    EXPECT_EQ(d.pointCount(), 0);
    EXPECT_EQ(d.primitiveCount(), 0);
    EXPECT_EQ(add.cookCount(), 1);
    EXPECT_EQ(add.inputLabel(0), "Source");
}

// The expected polygons hold for points 0 to 9. {{}} means one polygon without points; {} means no
// polygon at all.
struct PatternCase {
    const char* pattern;
    std::vector<Points> polygons;
};

class AddPatternTest : public AddTest, public testing::WithParamInterface<PatternCase> {};

TEST_P(AddPatternTest, OverTenPoints) {
    input(10);
    patterns({GetParam().pattern});
    EXPECT_EQ(polygons(), GetParam().polygons) << GetParam().pattern;
}

// These two must stay above kPatterns, which copies them while it is initialised: objects in one
// file are initialised in the order of their definitions.
const Points kAllButOne = {0, 2, 3, 4, 5, 6, 7, 8, 9};
const Points kAllButTwo = {0, 1, 3, 4, 5, 6, 7, 8, 9};

// A range "a-b:n,m" keeps n of each m, so "0-9:2,3" drops 2, 5 and 8. Out-of-range numbers still
// count as steps: "12-0:3" runs 12, 9, 6, 3, 0 and loses the 12. The result 7, 4, 1 matches a
// start held at 2147483647, as the written number is a multiple of 3 and would give 9, 6, 3, 0.
// The last large pair is 2^40 + 1 and 2^40 + 2; cut to 32 bits it would read as 1,2 and skip every
// second point.
const PatternCase kPatterns[] = {
    {"0 1 2", {{0, 1, 2}}},
    {"3-0", {{3, 2, 1, 0}}},
    {"0-9:2", {{0, 2, 4, 6, 8}}},
    {"0-9:2,3", {{0, 1, 3, 4, 6, 7, 9}}},
    {"12-0:3", {{9, 6, 3, 0}}},
    {"5:3", {{5}}},
    {"*", {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}},
    {"!*", {{}}},
    {"!15", {{}}},
    {"15", {{}}},
    {"!1", {kAllButOne}},
    {"!1 !2", {[] {
         // Each negated word appends its own complement; they are not intersected. Points missing
         // from neither word therefore appear twice, for 9 + 9 = 18 entries.
         Points p = kAllButOne;
         p.insert(p.end(), kAllButTwo.begin(), kAllButTwo.end());
         return p;
     }()}},
    {"1 x", {{1, 0}}},
    {"+5 5abc", {{5, 5}}},
    {"1,2", {{1}}},
    {"2.7-4", {{2}}},
    {"1 1 1", {{1, 1, 1}}},
    {"8-20", {{8, 9}}},
    {"99999999999999999-0:3", {{7, 4, 1}}},
    {"0-9:99999999999999", {{0}}},
    {"0-9:1099511627777,1099511627778", {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}},
    {"0 2-", {}},
    {"-1", {}},
    {"!", {}},
    {"1-3:0", {}},
    {"1-3:2,", {}},
    {"1-3:x", {}},
};

INSTANTIATE_TEST_SUITE_P(Patterns, AddPatternTest, testing::ValuesIn(kPatterns));

TEST_F(AddTest, MalformedPatternEndsTheStepBlankOneDoesNot) {
    input(10);
    // The malformed second pattern keeps the polygon made before it and stops the third from being
    // read.
    patterns({"0 1", "0 2-", "3 4"});
    EXPECT_EQ(polygons(), (std::vector<Points>{{0, 1}}));
    patterns({"0 1", " \t", "3 4"});
    set("closed2", 1);
    // A blank pattern is skipped without shifting the flags: "closed2" belongs to the third
    // pattern, which is now primitive 1.
    EXPECT_EQ(polygons(), (std::vector<Points>{{0, 1}, {3, 4}}));
    EXPECT_FALSE(add.outputGeo(0)->primitiveInfo(0).closed);
    EXPECT_TRUE(add.outputGeo(0)->primitiveInfo(1).closed);
}

struct GroupCase {
    const char* label;
    int mode;
    int n;
    std::vector<Points> polygons;
};

class AddGroupModeTest : public AddTest, public testing::WithParamInterface<GroupCase> {};

// Seven points selected in the order 6, 5, ..., 0.
TEST_P(AddGroupModeTest, OverSevenSelectedPoints) {
    input(7);
    // The group text is a pattern whose order is kept, so reversed numbers show that modes split
    // the selection and not the point order.
    byGroup("6 5 4 3 2 1 0", GetParam().mode, GetParam().n);
    set("closedall", 1);
    const std::vector<Points> made = polygons();
    EXPECT_EQ(made, GetParam().polygons);
    for (size_t p = 0; p < made.size(); ++p) {
        EXPECT_TRUE(add.outputGeo(0)->primitiveInfo(static_cast<int64_t>(p)).closed);
    }
}

// With n = 3, mode 1 cuts the selection into runs, while mode 2 deals it out: 6, 3, 0, then 5, 2,
// then 4, 1. A size of zero acts as one. Modes outside 0 to 4 go to the nearest end, so -3 is
// "all" and 9 is "by attribute", which makes nothing here as no attribute is named.
const GroupCase kGroupCases[] = {
    {"all", 0, 3, {{6, 5, 4, 3, 2, 1, 0}}},
    {"groups_of_n", 1, 3, {{6, 5, 4}, {3, 2, 1}, {0}}},
    {"skip_every_nth", 2, 3, {{6, 3, 0}, {5, 2}, {4, 1}}},
    {"groups_of_zero_are_single_points", 1, 0, {{6}, {5}, {4}, {3}, {2}, {1}, {0}}},
    {"skip_one_is_all", 2, 1, {{6, 5, 4, 3, 2, 1, 0}}},
    {"negative_mode_is_all", -3, 3, {{6, 5, 4, 3, 2, 1, 0}}},
    {"high_mode_is_by_attribute", 9, 3, {}},
};

// The label becomes part of the test's name, so it must be unique and may hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Modes, AddGroupModeTest, testing::ValuesIn(kGroupCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(AddTest, BlankGroupSelectsEveryPointAndBadPatternFails) {
    input(3);
    byGroup(" ", 0);
    EXPECT_EQ(polygons(), (std::vector<Points>{{0, 1, 2}}));
    byGroup("@P.x>1", 0);
    EXPECT_EQ(failure(), "Unsupported group pattern: @P.x>1");
    // The successful cook above is the one counted; the failed one leaves the counter alone.
    EXPECT_EQ(add.cookCount(), 1);
}

TEST_F(AddTest, EachGroupSeparatelyUsesAMatchingGroupOnce) {
    geo::Detail& d = input(5);
    // "ab" is ordered and keeps 2, 0. "ax" is not, so adding 3 before 1 still yields 1, 3. "ay",
    // created with its last flag set, gives no polygon although it holds a point, while the empty
    // "az" gives one without points.
    geo::ElementGroup* ab = d.addGroup(geo::AttributeOwner::Point, "ab", true, false);
    ab->add(2);
    ab->add(0);
    geo::ElementGroup* ax = d.addGroup(geo::AttributeOwner::Point, "ax", false, false);
    ax->add(3);
    ax->add(1);
    d.addGroup(geo::AttributeOwner::Point, "ay", false, true)->add(4);
    d.addGroup(geo::AttributeOwner::Point, "az", false, false);
    byGroup("a* ab", 3);
    // "ab" matches both words of the pattern but makes a single polygon.
    EXPECT_EQ(polygons(), (std::vector<Points>{{2, 0}, {1, 3}, {}}));
    byGroup("ab a*", 3);
    EXPECT_EQ(polygons(), (std::vector<Points>{{2, 0}, {1, 3}, {}}));
    // A blank group matches no group here, unlike mode 0, where it selects every point.
    byGroup("", 3);
    EXPECT_TRUE(polygons().empty());
}

TEST_F(AddTest, ByAttributeSortsStringsAndTuples) {
    geo::Detail& d = input(3);
    geo::Attribute* name =
        d.attributes(geo::AttributeOwner::Point).create("name", geo::Storage::String, 1, 0, nullptr);
    auto& ids = std::get<geo::PageAttribute<int>>(name->values);
    // "b" is added before "a", so finding point 1 first in the result shows a sort by text and not
    // by order of adding.
    const int32_t b = name->addString("b");
    ids.set(0, 0, b);
    ids.set(1, 0, name->addString("a"));
    ids.set(2, 0, b);
    const double zero[] = {0, 0, 0};
    geo::Attribute* key =
        d.attributes(geo::AttributeOwner::Point).create("key", geo::Storage::Float, 3, 0, zero);
    // The first components tie, so the second decides: 1 before 2. Points 0 and 2 agree in all
    // three and share a polygon.
    const double keys[3][3] = {{0, 2, -5}, {0, 1, 0}, {0, 2, -5}};
    for (int p = 0; p < 3; ++p) {
        for (int c = 0; c < 3; ++c) {
            key->setFromDouble(p, c, keys[p][c]);
        }
    }
    byGroup("", 4);
    text("attrname", "name");
    EXPECT_EQ(polygons(), (std::vector<Points>{{1}, {0, 2}}));
    text("attrname", "key");
    EXPECT_EQ(polygons(), (std::vector<Points>{{1}, {0, 2}}));
    // An attribute that is missing or unnamed is no failure; the cook succeeds without polygons.
    text("attrname", "nosuch");
    EXPECT_TRUE(polygons().empty());
    text("attrname", "");
    EXPECT_TRUE(polygons().empty());
}

// Used points are appended after the input's with their positions.
class AddPointsTest : public AddTest {
protected:
    // Places instance i at (x, 2x) and leaves z alone. The instance must already exist through
    // count().
    void point(int i, double x, double weight, bool used = true) {
        const std::string n = std::to_string(i);
        set(("usept" + n).c_str(), used ? 1 : 0);
        set(("pt" + n).c_str(), x, 0);
        set(("pt" + n).c_str(), 2 * x, 1);
        set(("weight" + n).c_str(), weight);
    }
    // Reads the last output without cooking. An empty result means that there is no "Pw"
    // attribute, not that there are no points.
    std::vector<double> weights() {
        const geo::Detail& d = *add.outputGeo(0);
        const geo::Attribute* pw = d.findAttribute(geo::AttributeOwner::Point, "Pw");
        std::vector<double> out;
        for (int64_t p = 0; pw && p < d.pointCount(); ++p) {
            out.push_back(pw->getAsDouble(p, 0));
        }
        return out;
    }
};

TEST_F(AddPointsTest, WeightOneCreatesNoWeights) {
    input(1);
    count("points", 2);
    point(0, 3, 1);
    // The unused point's weight of 0.5 must not bring the attribute into being.
    point(1, 4, 0.5, false);
    const geo::Detail& d = cook();
    ASSERT_EQ(d.pointCount(), 2);
    sop_test::expectNear(sop_test::position(d, 1), {3, 6, 0}, 0);
    EXPECT_TRUE(weights().empty());
}

TEST_F(AddPointsTest, OtherWeightsAreStoredWithOneElsewhere) {
    input(1);
    count("points", 3);
    point(0, 3, 0.5);
    point(1, 4, 0);
    point(2, 5, 1);
    cook();
    const std::vector<double> w = weights();
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[0], 1.0);
    EXPECT_EQ(w[1], 0.5);
    // A weight of zero is raised to 0.001, compared as a float since the stored value is rounded.
    EXPECT_FLOAT_EQ(w[2], 0.001f);
    EXPECT_EQ(w[3], 1.0);
}

TEST_F(AddPointsTest, IntegerWeightsTruncate) {
    geo::Detail& d = input(1);
    const double seven[] = {7};
    // The input already has an integer "Pw", which keeps its type: 2.5 is stored as 2, and 0.5
    // later as 0. The input point keeps its 7.
    d.attributes(geo::AttributeOwner::Point).create("Pw", geo::Storage::Int, 1, 0, seven);
    count("points", 2);
    point(0, 3, 1);
    point(1, 4, 2.5);
    cook();
    EXPECT_EQ(weights(), (std::vector<double>{7, 1, 2}));
    point(0, 3, 0.5);
    cook();
    EXPECT_EQ(weights(), (std::vector<double>{7, 0, 2}));
}

TEST_F(AddTest, KeepDropsTheInputPrimitivesOnly) {
    source.setPoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    source.output()->addGroup(geo::AttributeOwner::Point, "kept", false, false)->add(1);
    ASSERT_TRUE(add.connect(0, &source, 0));
    patterns({"2 1"});
    EXPECT_EQ(polygons(), (std::vector<Points>{{0, 1, 2}, {2, 1}}));
    set("keep", 1);
    const std::vector<Points> made = polygons();
    EXPECT_EQ(made, (std::vector<Points>{{2, 1}}));
    const geo::Detail& d = *add.outputGeo(0);
    EXPECT_EQ(d.pointCount(), 3);
    // The new polygon's vertices start at 0, so the three vertices of the dropped primitive are
    // gone too.
    EXPECT_EQ(d.primitiveInfo(0).start, 0);
    ASSERT_NE(d.groupTables[0].find("kept"), nullptr);
    EXPECT_TRUE(d.groupTables[0].find("kept")->contains(1));
}

TEST_F(AddTest, RemoveUnusedPointsRenumbers) {
    input(6);
    patterns({"4 1 3"});
    set("remove", 1);
    const geo::Detail& d = cook();
    ASSERT_EQ(d.pointCount(), 3);
    // Points 1, 3 and 4 survive in their old order as 0, 1 and 2, so the polygon 4, 1, 3 becomes
    // 2, 0, 1.
    EXPECT_EQ(sop_test::primPoints(d, 0), (Points{2, 0, 1}));
    EXPECT_EQ(sop_test::position(d, 0).x, 1.0f);
    EXPECT_EQ(sop_test::position(d, 2).x, 4.0f);
}

TEST_F(AddTest, ParticleSystemsFailWhateverElseIsSet) {
    input(3);
    patterns({"0 1 2"});
    set("addparticlesystem", 1);
    EXPECT_EQ(failure(), "Particle systems are not supported: Zorvan has no particle primitives.");
    // The failure comes before the cook is counted, even though the pattern alone would have
    // worked.
    EXPECT_EQ(add.cookCount(), 0);
}

TEST_F(AddTest, ScratchIsReleasedAndRemade) {
    input(4);
    patterns({"0-3"});
    EXPECT_EQ(polygons().size(), 1u);
    // Releasing the buffers between cooks must not change the result; the next cook has to
    // allocate them again.
    add.releaseCookBuffers();
    EXPECT_EQ(polygons(), (std::vector<Points>{{0, 1, 2, 3}}));
}

}  // namespace
}  // namespace zv
