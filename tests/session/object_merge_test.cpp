/*
 * Cooks an object merge node inside a live session and checks the merged geometry, the messages
 * and the recorded cook references. The fixture builds one merge and two sources, and the helpers
 * edit parameters by name. A test calls paths() first, because that creates the numbered instance
 * parameters such as group1 and enable2, then sets options, then calls merged() to cook. After
 * that, messages() and references() report what the latest cook left on the node. Derived fixtures
 * run the same steps over tables of group suffixes and transform modes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "core/detail.h"
#include "geo/merge/merge_piece.h"
#include "nodes/sop_node.h"
#include "session/session_test_support.h"
#include "sops/network/object_merge.h"
#include "sops/sop_test_support.h"

namespace zv::test {
namespace {

// /obj/geo1 holds the merge "om" and the sources box1 (56 points) and grid1
// (100 points).
class ObjectMergeTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        geo1 = geo("geo1");
        om = create(geo1, "object_merge", "om");
        box = create(geo1, "box", "box1");
        grid = create(geo1, "grid", "grid1");
    }

    // Writes string component 0. The ASSERT leaves this helper but not the calling test, so a
    // misspelt name is reported as a failure while the test carries on.
    void text(int32_t id, const char* name, const char* value) {
        params::Parm* parm = session.getNode(id)->findParm(name);
        ASSERT_NE(parm, nullptr) << name;
        parm->setString(0, TrackedString(value));
    }
    void set(int32_t id, const char* name, double value, int component = 0) {
        sop_test::setParm(*session.getNode(id), name, component, value);
    }
    // Gives each entry its own merge instance, numbered from 1, so patterns[0] goes to objpath1.
    // One entry may itself hold several paths separated by spaces.
    void paths(const std::vector<const char*>& patterns) {
        const params::ParmsList& list = session.getNode(om)->parms();
        // setMultiparmCount takes a parameter index rather than a name, so the list is searched
        // for numobj.
        int32_t index = -1;
        for (int32_t i = 0; i < list.count(); ++i) {
            if (list.parmAt(i)->name == "numobj") {
                index = i;
            }
        }
        {
            // The inner scope holds the API mutex just for the count change. The strings below are
            // written after it is released.
            std::lock_guard hold(session.apiMutex());
            ASSERT_EQ(session.setMultiparmCount(om, index, static_cast<int32_t>(patterns.size())),
                      Result::Success);
        }
        // The objpathN parameters must exist before they are written, so this loop has to follow
        // the count change.
        for (size_t i = 0; i < patterns.size(); ++i) {
            text(om, ("objpath" + std::to_string(i + 1)).c_str(), patterns[i]);
        }
    }
    // Cooks and compares the final state with EXPECT, so the output is still returned after a
    // failed cook or a mismatch. The result refers to the node's own output and is not a copy, so
    // read it before cooking again.
    const geo::Detail& merged(CookState expected = CookState::Done) {
        EXPECT_EQ(cookAndWait(om), static_cast<int32_t>(expected));
        return *node<SopNode>(om).outputGeo(0);
    }
    // Prefixes each text with its kind, "W " for a warning and "E " for anything else, so one
    // comparison covers the kind, the text, the order and the number of messages.
    std::vector<std::string> messages() {
        std::vector<std::string> out;
        for (const NodeMessage& m : session.getNode(om)->messages()) {
            out.push_back((m.kind == kMessageWarning ? "W " : "E ") + std::string(m.text));
        }
        return out;
    }
    // The string value of an attribute on element i.
    std::string pathOf(const geo::Detail& d, geo::AttributeOwner owner, const char* name, int64_t i) {
        // Returns "(none)" for a missing or non-string attribute, so a comparison fails with
        // readable text instead of std::get throwing on the wrong storage.
        const geo::Attribute* a = d.findAttribute(owner, name);
        if (!a || a->storage != geo::Storage::String) {
            return "(none)";
        }
        std::string out;
        // A string attribute stores integers that refer to the strings table. The number is looked
        // up there to get the text.
        strings().get(std::get<geo::PageAttribute<int>>(a->values).get(i, 0), out);
        return out;
    }
    StringsTable& strings() { return *node<SopNode>(om).strings(); }
    // Copies the references of the last cook in their order, keeping repeats, so tests can compare
    // them as a plain vector.
    std::vector<const NodeBase*> references() {
        std::vector<const NodeBase*> out;
        for (const NodeBase* n : *node<ObjectMerge>(om).cookReferences()) {
            out.push_back(n);
        }
        return out;
    }

    int32_t geo1 = -1, om = -1, box = -1, grid = -1;
};

TEST_F(ObjectMergeTest, NewNodeCooksToNothing) {
    EXPECT_EQ(merged().pointCount(), 0);
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(references().empty());
    EXPECT_EQ(session.getNode(om)->inputCount(), 0);
    // Mode 2 is the default, yet with an empty xformpath it moves nothing, as the
    // named_object_empty_is_none case below shows.
    EXPECT_EQ(session.getNode(om)->findParm("xformtype")->evalNumeric(0), 2.0);
}

TEST_F(ObjectMergeTest, PathsMergeInOrderWithRepeats) {
    paths({"../grid1 ../box1", "../box1"});
    set(om, "createptstring", 1);
    const geo::Detail& d = merged();
    // Three pieces follow each other: grid1 fills points 0 to 99, box1 100 to 155 and box1 again
    // 156 to 211. The indices 0, 100 and 211 below are therefore the first grid point, the first
    // box point and the last point of the repeat.
    ASSERT_EQ(d.pointCount(), 100 + 56 + 56);
    EXPECT_EQ(d.primitiveCount(), 81 + 54 + 54);
    EXPECT_EQ(pathOf(d, geo::AttributeOwner::Point, "objname", 0), "/obj/geo1/grid1");
    EXPECT_EQ(pathOf(d, geo::AttributeOwner::Point, "objname", 100), "/obj/geo1/box1");
    EXPECT_EQ(pathOf(d, geo::AttributeOwner::Point, "objname", 211), "/obj/geo1/box1");
    // A source merged twice is also listed twice in the references.
    EXPECT_EQ(references(), (std::vector<const NodeBase*>{session.getNode(grid), session.getNode(box),
                                                          session.getNode(box)}));
    EXPECT_TRUE(messages().empty());
}

TEST_F(ObjectMergeTest, WildcardMatchesItselfWithOneWarning) {
    paths({"../*", "../o*"});
    set(om, "createprimstring", 1);
    const geo::Detail& d = merged();
    ASSERT_EQ(d.primitiveCount(), 54 + 81);
    EXPECT_EQ(pathOf(d, geo::AttributeOwner::Primitive, "objname", 0), "/obj/geo1/box1");
    EXPECT_EQ(pathOf(d, geo::AttributeOwner::Primitive, "objname", 54), "/obj/geo1/grid1");
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"W Cannot use oneself as the source of an object merge."}));
}

TEST_F(ObjectMergeTest, UnmatchedPathsWarnOnceUnlessAWildcardWasReached) {
    paths({"../nosuch", "../nosuch", "../nosuch*", "../nosuch/*", "/obj"});
    EXPECT_EQ(merged().pointCount(), 0);
    EXPECT_EQ(messages(), (std::vector<std::string>{"W Invalid sop specified: \"../nosuch\".",
                                                    "W Invalid sop specified: \"../nosuch/*\".",
                                                    "W Invalid sop specified: \"/obj\"."}));
    // Shrinks the count from five to one, so the earlier warnings must be gone after the next
    // cook. The path "." resolves to the merge itself.
    paths({"."});
    EXPECT_EQ(merged().pointCount(), 0);
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"W Cannot use oneself as the source of an object merge."}));
}

// The two option values, and the suffixes expected after the group prefix for the first and second
// merged piece.
struct SuffixCase {
    const char* label;
    bool suffixFirst;
    bool verbose;
    const char* first;
    const char* second;
};

class ObjectMergeGroupTest : public ObjectMergeTest, public testing::WithParamInterface<SuffixCase> {};

TEST_P(ObjectMergeGroupTest, GroupsNameEachPiece) {
    const SuffixCase& c = GetParam();
    // The unmatched path in the middle must not use up a number: grid1 is the second piece and
    // gets suffix 1, not 2.
    paths({"../box1 ../nosuch ../grid1"});
    set(om, "createptgroups", 1);
    set(om, "createprimgroups", 1);
    set(om, "suffixfirstgroup", c.suffixFirst);
    set(om, "verbosegroups", c.verbose);
    const geo::Detail& d = merged();
    // Each tuple holds a prefix, the index of its group table, and the element counts of box1 and
    // grid1. Table 0 is checked with point counts and table 2 with primitive counts.
    for (const auto& [prefix, table, count0, count1] :
         {std::tuple{"_ptgrp_", 0, 56, 100}, std::tuple{"_primgrp_", 2, 54, 81}}) {
        const std::string first = std::string(prefix) + c.first;
        const std::string second = std::string(prefix) + c.second;
        const geo::ElementGroup* a = d.groupTables[table].find(first);
        const geo::ElementGroup* b = d.groupTables[table].find(second);
        ASSERT_NE(a, nullptr) << first;
        ASSERT_NE(b, nullptr) << second;
        // countRange takes a half-open range. For points the first group must fill 0 to 55 and
        // have nothing in 56 to 155, which the second group must fill.
        EXPECT_EQ(a->bits.countRange(0, count0), count0) << first;
        EXPECT_EQ(a->bits.countRange(count0, count0 + count1), 0) << first;
        EXPECT_EQ(b->bits.countRange(count0, count0 + count1), count1) << second;
    }
}

// With suffixFirst off, the first group is the bare prefix while the second still gets 1. Verbose
// names use the source path with its slashes turned into underscores, so /obj/geo1/box1 becomes
// _obj_geo1_box1.
const SuffixCase kSuffixCases[] = {
    {"numbered", true, false, "0", "1"},
    {"first_plain", false, false, "", "1"},
    {"verbose", true, true, "_obj_geo1_box1", "_obj_geo1_grid1"},
};

INSTANTIATE_TEST_SUITE_P(Suffixes, ObjectMergeGroupTest, testing::ValuesIn(kSuffixCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ObjectMergeTest, EmptyPrefixWithNumberStartsWithUnderscore) {
    // The two parts are joined without a separator. An underscore is put in front when the result
    // would start with a digit, and characters such as '-', '/' and the space become underscores.
    // Two empty parts stay empty.
    EXPECT_EQ(geo::makeGroupName("", "0"), "_0");
    EXPECT_EQ(geo::makeGroupName("a-b/", "c d"), "a_b_c_d");
    EXPECT_EQ(geo::makeGroupName("", ""), "");
}

TEST_F(ObjectMergeTest, PathAttributeNamesAreChecked) {
    paths({"../box1"});
    // "P" is already the float position attribute on points, so the path string must not replace
    // it. Primitives have no such attribute, so the same name works there.
    text(om, "pathattrib", "P");
    set(om, "createptstring", 1);
    const geo::Detail& d = merged();
    EXPECT_EQ(d.P()->storage, geo::Storage::Float);
    EXPECT_EQ(sop_test::position(d, 7).y, sop_test::position(*node<SopNode>(box).outputGeo(0), 7).y);
    set(om, "createprimstring", 1);
    EXPECT_EQ(pathOf(merged(), geo::AttributeOwner::Primitive, "P", 3), "/obj/geo1/box1");
    for (const char* bad : {"1name", "a-b", ""}) {
        text(om, "pathattrib", bad);
        const geo::Detail& out = merged();
        // Both path options are still on here. The one live point attribute is the position, so a
        // refused name adds nothing to points or primitives and the cook still succeeds.
        EXPECT_EQ(out.attributes(geo::AttributeOwner::Point).live.size(), 1u) << bad;
        EXPECT_EQ(out.attributes(geo::AttributeOwner::Primitive).live.size(), 0u) << bad;
    }
}

TEST_F(ObjectMergeTest, PackFailsEveryCook) {
    paths({"../box1"});
    EXPECT_EQ(merged().pointCount(), 56);
    set(om, "pack", 1);
    // The failed cook still leaves 56 points on the output, but its reference list is empty.
    EXPECT_EQ(merged(CookState::Failed).pointCount(), 56);
    EXPECT_EQ(messages(), (std::vector<std::string>{"E Pack Geometry Before Merging is not supported."}));
    EXPECT_TRUE(references().empty());
}

TEST_F(ObjectMergeTest, GroupPatternsKeepSelectedPrimitivesAndTheirPoints) {
    // Three points, one polygon over the first two.
    const int32_t add = create(geo1, "add", "add1");
    const params::ParmsList& list = session.getNode(add)->parms();
    for (int32_t i = 0; i < list.count(); ++i) {
        if (list.parmAt(i)->name == "points") {
            std::lock_guard hold(session.apiMutex());
            ASSERT_EQ(session.setMultiparmCount(add, i, 3), Result::Success);
        }
    }
    text(add, "prim0", "0 1");
    paths({"../add1"});
    struct Case {
        const char* group;
        int64_t points, primitives;
    };
    // An empty pattern takes the whole piece, including the loose third point. A blank one counts
    // as a pattern: it keeps the primitive and just the two points it uses. "1" names no primitive
    // here, so the result is empty without an error.
    for (const Case& c : {Case{"", 3, 1}, Case{" ", 2, 1}, Case{"0", 2, 1}, Case{"1", 0, 0}}) {
        text(om, "group1", c.group);
        const geo::Detail& d = merged();
        EXPECT_EQ(d.pointCount(), c.points) << '"' << c.group << '"';
        EXPECT_EQ(d.primitiveCount(), c.primitives) << '"' << c.group << '"';
    }
    text(om, "group1", "@bad");
    merged(CookState::Failed);
    EXPECT_EQ(messages(), (std::vector<std::string>{"E Unsupported group pattern: @bad"}));
}

// dx, dy and dz are the expected offset of a merged point from the same point in the source.
struct ModeCase {
    const char* label;
    int mode;
    const char* object;
    bool invert;
    double dx, dy, dz;
};

class ObjectMergeModeTest : public ObjectMergeTest, public testing::WithParamInterface<ModeCase> {};

// The box sits in geo2 at (0, 5, 0), the merge in geo1 at (1, 0, 0), geo3 is at (0, 0, 2).
TEST_P(ObjectMergeModeTest, BringsSourcesIntoTheChosenSpace) {
    const ModeCase& c = GetParam();
    const int32_t geo2 = geo("geo2");
    const int32_t geo3 = geo("geo3");
    const int32_t src = create(geo2, "box", "src");
    set(geo1, "t", 1, 0);
    set(geo2, "t", 5, 1);
    set(geo3, "t", 2, 2);
    paths({"/obj/geo2/src"});
    set(om, "xformtype", c.mode);
    text(om, "xformpath", c.object);
    set(om, "invertxform", c.invert);
    // Cooking the merge also cooks src, so p must be taken before q reads the output of src.
    const math::Vec3<float> p = sop_test::position(merged(), 0);
    const math::Vec3<float> q = sop_test::position(*node<SopNode>(src).outputGeo(0), 0);
    EXPECT_NEAR(p.x, q.x + c.dx, 1e-6);
    EXPECT_NEAR(p.y, q.y + c.dy, 1e-6);
    EXPECT_NEAR(p.z, q.z + c.dz, 1e-6);
    const std::vector<const NodeBase*> read = references();
    const auto holds = [&read](const NodeBase* n) {
        return std::find(read.begin(), read.end(), n) != read.end();
    };
    // A transform is in effect in mode 1, or in mode 2 with a non-empty path. The objects it is
    // computed from must then be among the cook references: the source's geo2, plus geo1 or geo3
    // as the target.
    const bool active = c.mode == 1 || (c.mode == 2 && c.object[0]);
    EXPECT_EQ(holds(session.getNode(geo2)), active);
    EXPECT_EQ(holds(session.getNode(geo1)), c.mode == 1);
    EXPECT_EQ(holds(session.getNode(geo3)), c.mode == 2 && active);
}

// The offset is the source object's position minus the target's: (0, 5, 0) - (1, 0, 0) gives (-1,
// 5, 0), and against geo3 (0, 5, -2). Inverting negates it. Mode 0 ignores both the path and the
// invert flag.
const ModeCase kModes[] = {
    {"none", 0, "", false, 0, 0, 0},
    {"none_inverted", 0, "/obj/geo3", true, 0, 0, 0},
    {"into_this_object", 1, "", false, -1, 5, 0},
    {"into_this_object_inverted", 1, "", true, 1, -5, 0},
    {"into_named_object", 2, "/obj/geo3", false, 0, 5, -2},
    {"into_named_object_inverted", 2, "/obj/geo3", true, 0, -5, 2},
    {"into_named_object_relative", 2, "../../geo3", false, 0, 5, -2},
    {"named_object_empty_is_none", 2, "", false, 0, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Modes, ObjectMergeModeTest, testing::ValuesIn(kModes),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ObjectMergeTest, UnknownTransformObjectFails) {
    paths({"../box1"});
    // No mode needs setting, because the default of 2 already reads xformpath. An unknown object
    // here is an error that fails the cook, whereas an unknown source path only warns.
    text(om, "xformpath", "../nosuch");
    merged(CookState::Failed);
    EXPECT_EQ(messages(), (std::vector<std::string>{"E Invalid sop specified: \"../nosuch\"."}));
}

TEST_F(ObjectMergeTest, SourceChangesDirtyTheMerge) {
    paths({"../box1"});
    merged();
    EXPECT_FALSE(session.isNodeDirty(om));
    set(box, "divrate", 3, 0);
    // The edit must mark the merge dirty at once, before anything cooks.
    EXPECT_TRUE(session.isNodeDirty(om));
    EXPECT_NE(merged().pointCount(), 56);
    EXPECT_FALSE(session.isNodeDirty(om));
}

TEST_F(ObjectMergeTest, DisabledInstanceIsNotReferenced) {
    paths({"../box1", "../grid1"});
    set(om, "enable2", 0);
    // The list is asked for before any cook, so it must come from the parameters alone.
    TrackedVector<NodeBase*> listed;
    node<ObjectMerge>(om).referencedSops(listed);
    EXPECT_EQ(listed, (TrackedVector<NodeBase*>{session.getNode(box)}));
    EXPECT_EQ(merged().pointCount(), 56);
    // A disabled source is neither cooked nor watched: its cook count stays 0, and editing it
    // leaves the merge up to date.
    EXPECT_EQ(session.getNode(grid)->cookCount(), 0);
    set(grid, "rows", 4);
    EXPECT_FALSE(session.isNodeDirty(om));
}

}  // namespace
}  // namespace zv::test
