/*
 * Runs small wrangle snippets through a node rig and checks how attribute bindings read and write
 * geometry. Tables of snippets cover number conversions and string bindings, each row setting its
 * export list, cooking and reading the output, and one test ties the time variables to a channel
 * manager. A second fixture looks below the values at the storage pages: an unchanged store must
 * leave a page constant or shared with the input, and a real change must give the output its own
 * page. Both fixtures fill the rig's input in their constructor, before a test cooks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/page_attribute.h"
#include "core/page_slot.h"
#include "nodes/ch/ch_test_support.h"
#include "nodes/ch/manager.h"
#include "sops/attributes/wrangle_node_rig.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using geo::Storage;
using wrangle_test::addTexts;
using wrangle_test::addValues;
using wrangle_test::kNoFailure;
using wrangle_test::pointLine;
using wrangle_test::WrangleNodeRig;

// Two points carrying one attribute of every kind the rows read.
class WrangleBindingsTest : public testing::Test {
protected:
    // Values are listed point after point, so "uv2" is (1, 2) and then (3, 4). The signed pairs
    // tell rounding modes apart: 2.7 and -2.7 for truncation, 2.5 and -2.5 for halves. "big"
    // starts with 2^32 + 2, whose low 32 bits are 2.
    WrangleBindingsTest() {
        geo::Detail& in = rig.in();
        pointLine(in, 2);
        addValues(in, AttributeOwner::Point, "fa", Storage::Float, 1, {2.7, -2.7});
        addValues(in, AttributeOwner::Point, "half", Storage::Float, 1, {2.5, -2.5});
        addValues(in, AttributeOwner::Point, "half64", Storage::Double, 1, {2.5, -2.5});
        addValues(in, AttributeOwner::Point, "k", Storage::Int, 1, {9, 9});
        addValues(in, AttributeOwner::Point, "k64", Storage::Int64, 1, {9, 9});
        addValues(in, AttributeOwner::Point, "f", Storage::Float, 1, {0.25, 0.5});
        addValues(in, AttributeOwner::Point, "s", Storage::Float, 1, {1.5, -0.5});
        addValues(in, AttributeOwner::Point, "uv2", Storage::Float, 2, {1, 2, 3, 4});
        addValues(in, AttributeOwner::Point, "q4", Storage::Float, 4, {1, 2, 3, 4, 5, 6, 7, 8});
        addValues(in, AttributeOwner::Point, "big", Storage::Int64, 1, {4294967298.0, -1});
        addTexts(in, AttributeOwner::Point, "name", {"a", "b"});
    }

    WrangleNodeRig rig;
};

// A snippet over the points; the values of one point attribute afterwards,
// point after point, every component.
struct BindingRow {
    const char* label;
    const char* snippet;
    const char* exportlist;
    const char* name;
    // The length must be two points times the tuple size, because the test derives the expected
    // tuple size from it.
    std::vector<double> values;
};

TEST_F(WrangleBindingsTest, LoadsAndStoresConvertByStorage) {
    // Rounding half up is floor(x + 0.5): 2.5 gives 3 and -2.5 gives -2, not -3. Loading into an
    // int instead cuts toward zero, so 2.7 and -2.7 give 2 and -2. A store into an existing
    // attribute converts to that attribute's type, which is why "k" stays an integer under an f@
    // binding.
    const BindingRow rows[] = {
        {"float loads into int truncated", "i@r = i@fa;", "*", "r", {2, -2}},
        {"double stores into int rounded half up", "f@k = f@half64;", "*", "k", {3, -2}},
        {"float stores into int rounded half up", "f@k = f@half;", "*", "k", {3, -2}},
        {"float stores into int64 rounded half up", "f@k64 = f@half;", "*", "k64", {3, -2}},
        {"int stores into float", "i@f = 7;", "*", "f", {7, 7}},
        {"int64 loads its low 32 bits", "i@r = i@big;", "*", "r", {2, -1}},
        {"scalar fills a vector", "v@r = v@s;", "*", "r", {1.5, 1.5, 1.5, -0.5, -0.5, -0.5}},
        {"vector2 gives z 0", "v@r = v@uv2;", "*", "r", {1, 2, 0, 3, 4, 0}},
        {"vector4 keeps its fourth component",
         "v@q4 = v@q4 + {10, 20, 30};",
         "*",
         "q4",
         {11, 22, 33, 4, 15, 26, 37, 8}},
        {"absent number reads 0", "f@r = f@missing + 1;", "r", "r", {1, 1}},
        {"absent Cd matched by the list is made with 1", "v@r = v@Cd;", "*", "r", {1, 1, 1, 1, 1, 1}},
        {"string attribute bound as a number reads 0", "f@r = f@name + 1;", "*", "r", {1, 1}},
    };
    for (const BindingRow& row : rows) {
        SCOPED_TRACE(row.label);
        // The rig is shared by the rows, so the list has to be set each time or the previous row's
        // would still apply.
        rig.setText("exportlist", row.exportlist);
        ASSERT_EQ(rig.cook(row.snippet), kNoFailure);
        const geo::Attribute* a = rig.out().findAttribute(AttributeOwner::Point, row.name);
        ASSERT_NE(a, nullptr);
        // Eight values make a tuple size of 4, and value 5 is then point 5 / 4 = 1, component 5 %
        // 4 = 1.
        const size_t tuple = row.values.size() / 2;
        ASSERT_EQ(a->tupleSize, static_cast<int64_t>(tuple));
        for (size_t i = 0; i < row.values.size(); ++i) {
            EXPECT_DOUBLE_EQ(a->getAsDouble(static_cast<int64_t>(i / tuple), static_cast<int64_t>(i % tuple)),
                             row.values[i])
                << i;
        }
    }
    EXPECT_EQ(rig.out().findAttribute(AttributeOwner::Point, "missing"), nullptr);
}

TEST_F(WrangleBindingsTest, StringsOfTheOtherKindReadEmpty) {
    // The appended "x" makes an empty read visible: the result is exactly "x", where a converted
    // number would have put its digits in front. The last row is the contrast, with real text
    // before the "x".
    const struct {
        const char* label;
        const char* snippet;
        const char* exportlist;
        const char* first;
        const char* second;
    } rows[] = {
        {"absent string", "s@t = s@nothing + \"x\";", "t", "x", "x"},
        {"number bound as a string", "s@t = s@f + \"x\";", "*", "x", "x"},
        {"string bound as a string", "s@t = s@name + \"x\";", "*", "ax", "bx"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        rig.setText("exportlist", row.exportlist);
        ASSERT_EQ(rig.cook(row.snippet), kNoFailure);
        EXPECT_EQ(rig.text(AttributeOwner::Point, "t", 0), row.first);
        EXPECT_EQ(rig.text(AttributeOwner::Point, "t", 1), row.second);
    }
    EXPECT_EQ(rig.out().findAttribute(AttributeOwner::Point, "nothing"), nullptr);
}

TEST_F(WrangleBindingsTest, TimeValuesFollowTheChannelManager) {
    const char* snippet = "f@t = @Time; f@fr = @Frame; f@inc = @TimeInc;";
    ch::test::TestResolver resolver;
    // The lambda holds the resolver by reference, so the resolver is declared before the manager
    // and outlives it.
    ch::Manager manager{[&resolver](NodeBase* from, const TrackedString& path, ch::ParmRef& ref) {
        return resolver(from, path, ref);
    }};
    rig.node.setChannelManager(&manager);
    for (const double time : {0.0, 0.5}) {
        SCOPED_TRACE(time);
        manager.setTimeline(30, 0, 10);
        manager.setTime(time);
        ASSERT_EQ(rig.cook(snippet), kNoFailure);
        EXPECT_FLOAT_EQ(rig.value(AttributeOwner::Point, "t", 0), time);
        // Frames count from 1 at time 0. At 30 frames per second, time 0.5 is frame 0.5 * 30 + 1 =
        // 16, and the increment is one frame, 1/30 of a second.
        EXPECT_FLOAT_EQ(rig.value(AttributeOwner::Point, "fr", 0), time * 30 + 1);
        EXPECT_FLOAT_EQ(rig.value(AttributeOwner::Point, "inc", 0), 1.0f / 30);
    }
    // The manager is local to this test while the rig belongs to the fixture and lives longer, so
    // the node must let go of the pointer before the manager is destroyed.
    rig.node.setChannelManager(nullptr);
}

// Lanes of a run group take the per-lane stores: values equal to the
// current ones leave a constant page constant and a shared page shared.
class WranglePageSharingTest : public testing::Test {
protected:
    // Enough points for the tests to examine both page 0 and page 1.
    static constexpr int64_t kCount = 2048;

    WranglePageSharingTest() {
        geo::Detail& in = rig.in();
        pointLine(in, kCount);
        const double half = 0.5;
        // "c" gets its 0.5 as the default and no element is written, so its pages stay constant.
        // "d" holds a different number at each point, so its pages need real memory that an output
        // can share.
        in.addAttribute(AttributeOwner::Point, "c", Storage::Float, 1, 0, &half);
        geo::Attribute* d = in.addAttribute(AttributeOwner::Point, "d", Storage::Float, 1, 0, nullptr);
        for (int64_t i = 0; i < kCount; ++i) {
            d->setFromDouble(i, 0, static_cast<double>(i));
        }
        // Members alternate with non-members, so neither page is written as a whole and a store
        // has to pick out single lanes.
        geo::ElementGroup* even = in.addGroup(AttributeOwner::Point, "even", false, false);
        for (int64_t i = 0; i < kCount; i += 2) {
            even->add(i);
        }
        rig.setText("group", "even");
    }

    // The attribute must exist and hold float pages, as neither is checked here. The returned
    // reference points into the detail, so it is good only while that storage stays in place.
    static const geo::PageSlot& slotOf(const geo::Detail& d, const char* name, int64_t page) {
        const geo::Attribute* a = d.findAttribute(AttributeOwner::Point, name);
        return std::get<geo::PageAttribute<float>>(a->values).slot(page);
    }

    WrangleNodeRig rig;
};

TEST_F(WranglePageSharingTest, EqualValuesKeepPagesAsTheyWere) {
    ASSERT_EQ(rig.cook("f@c = 0.5; f@d = f@d;"), kNoFailure);
    for (const int64_t page : {0, 1}) {
        SCOPED_TRACE(page);
        EXPECT_TRUE(geo::isConstantSlot(slotOf(rig.out(), "c", page)));
        // Equal addresses mean that input and output still use one and the same page, although the
        // snippet stored to "d" on half of its points.
        EXPECT_EQ(geo::slotMemory(slotOf(rig.out(), "d", page)),
                  geo::slotMemory(slotOf(rig.in(), "d", page)));
    }
}

TEST_F(WranglePageSharingTest, OtherValuesMakeThePagePrivateAndWriteOnlyMembers) {
    ASSERT_EQ(rig.cook("f@c = @ptnum; f@d = -f@d;"), kNoFailure);
    for (const int64_t page : {0, 1}) {
        SCOPED_TRACE(page);
        EXPECT_FALSE(geo::isConstantSlot(slotOf(rig.out(), "c", page)));
        EXPECT_NE(geo::slotMemory(slotOf(rig.out(), "d", page)),
                  geo::slotMemory(slotOf(rig.in(), "d", page)));
    }
    // Points 0 and 1026 are members and 1 and 2047 are not, with 1026 and 2047 taken from the
    // upper half. At 1026 "c" becomes 1026 and "d" becomes -1026, while 2047 keeps 0.5 and 2047.
    for (const int64_t point : {0, 1, 1026, 2047}) {
        const bool member = point % 2 == 0;
        EXPECT_DOUBLE_EQ(rig.value(AttributeOwner::Point, "c", point), member ? point : 0.5) << point;
        EXPECT_DOUBLE_EQ(rig.value(AttributeOwner::Point, "d", point), member ? -point : point) << point;
    }
    // The output has -1026 at this point, so an unchanged 1026 on the input shows that the page
    // was copied before it was written.
    EXPECT_DOUBLE_EQ(rig.in().findAttribute(AttributeOwner::Point, "d")->getAsDouble(1026, 0), 1026);
}

}  // namespace
}  // namespace zv
