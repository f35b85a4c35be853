/*
 * Checks evalCondition, which decides whether a text of brace groups holds for the list's present
 * values and its connected inputs. The terms inside one group must all hold, and the text holds
 * when at least one group does. Most of the work is a table: each row gives a text, the connected
 * inputs, a change to make to the list and the expected answer, and the loop resets the shared
 * list before applying the row. Two smaller tests cover a list with no input hook and number
 * reading under a comma-decimal locale.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "geo/io/geometry_json_locale.h"
#include "nodes/params/builders.h"

namespace zv::params {
namespace {

// The setters and the data are public because the lambdas in the table are not members of the
// fixture and reach it only through a reference.
class ConditionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // In these menus each value equals its position, so set("filemode", 1) selects "read"
        // whether the number is taken as a value or as an index.
        static const MenuItem kFileModes[] = {{0, "auto", "Automatic"}, {1, "read", "Read Files"}};
        static const MenuItem kJustify[] = {
            {0, "auto", "Auto"}, {1, "origin", "Origin"}, {2, "explicit", "Exp"}};
        static const MenuItem kBoolean[] = {{0, "detect", "Detect"}, {1, "resolve", "Resolve"}};
        // The hook looks at `connected` when it is called, so a test may replace the set at any
        // time without installing the hook again.
        list.setHasInputHook([this](int32_t n) { return connected.count(n) > 0; });
        list.add(Template(kTypeString, 1, "vprims", "Prims", TrackedString()));
        list.add(Template(kTypeString, 1, "cropmask", "Mask", TrackedString()));
        addMenuParm(list, "filemode", "Mode", kFileModes, 2, 0);
        addMenuParm(list, "justifytarget", "Justify", kJustify, 3, 0);
        addMenuParm(list, "booleanop", "Operation", kBoolean, 2, 0);
        addToggleParm(list, "rotate_attribscale", "Scale", 0);
        // The two components differ on purpose: a condition reads the first one. "{ scale > 1 }"
        // is false with 0.75 and would be true if 9.0 were looked at.
        const double scale[] = {0.75, 9.0};
        addFloatParm(list, "scale", "Scale", scale, 2);
        addFolderParm(list, "folder", "Folder", kFolderTabs);
        list.endFolder();
    }

public:
    // The name must be one that SetUp declares, since the result of findParm is dereferenced at
    // once.
    void set(const char* name, double v) { list.findParm(name)->setNumeric(0, v); }
    void setText(const char* name, const char* text) {
        list.findParm(name)->setString(0, TrackedString(text));
    }

    ParmsList list;
    std::set<int32_t> connected;
};

struct Case {
    const char* condition;
    std::set<int32_t> inputs;
    // A plain function pointer, so a lambda given here cannot capture; it gets everything through
    // the fixture reference.
    void (*prepare)(ConditionTest&);
    bool holds;
};

// For rows that need no change, so that the loop can call prepare without a null check.
void nothing(ConditionTest&) {}

// A group that is empty, malformed or left unclosed does not hold, but a well-formed group after
// an empty one still counts: "{ } { scale > 0.5 }" is true. Besides "==", the rows accept "=" and
// "=~" as equality, while "=>" and "<>" make the group fail. A number must be read to its end, so
// the long one with a trailing x fails where the same digits alone succeed.
TEST_F(ConditionTest, Table) {
    // ninputs() is the highest connected input below 64 plus one, not a count: with only input 1
    // connected it is 2, so "ninputs() < 2" fails, and with 63 and 64 connected it is 64. An input
    // number too large for an int32_t is taken as INT32_MAX, and "x" as 0. An unknown word makes
    // both == and != false for a toggle, but for a menu it just differs from the current item. A
    // missing parameter equals 0 and off.
    const Case cases[] = {
        {"{ hasinput(0) == 0 }", {}, nothing, true},
        {"{ hasinput(0) == 0 }", {0}, nothing, false},
        {"{hasinput(0)==0}", {}, nothing, true},
        {"{hasinput(0)==0}", {0}, nothing, false},
        {"{ hasinput( 0 ) == 0 }", {}, nothing, false},
        {"{ hasinput(1) == 1 } { vprims != \"\" }", {}, nothing, false},
        {"{ hasinput(1) == 1 } { vprims != \"\" }", {1}, nothing, true},
        {"{ hasinput(1) == 1 } { vprims != \"\" }",
         {},
         [](ConditionTest& t) { t.setText("vprims", "3"); },
         true},
        {"{ hasinput(99999999999999999999) == 1 }", {INT32_MAX}, nothing, true},
        {"{ hasinput(-1) == 0 }", {}, nothing, true},
        {"{ hasinput(x) == 1 }", {0}, nothing, true},
        {"{ hasinput(0) == on }", {0}, nothing, false},
        {"{ filemode != read hasinput(0) == 1 }", {0}, nothing, true},
        {"{ filemode != read hasinput(0) == 1 }", {}, nothing, false},
        {"{ filemode != read hasinput(0) == 1 }", {0}, [](ConditionTest& t) { t.set("filemode", 1); }, false},
        {"{ filemode != \"Read Files\" }", {}, [](ConditionTest& t) { t.set("filemode", 1); }, false},
        {"{ filemode == 'Read Files' }", {}, [](ConditionTest& t) { t.set("filemode", 1); }, true},
        {"{ ninputs() < 2 justifytarget == auto } { justifytarget == origin }", {0}, nothing, true},
        {"{ ninputs() < 2 justifytarget == auto } { justifytarget == origin }", {}, nothing, true},
        {"{ ninputs() < 2 justifytarget == auto } { justifytarget == origin }", {1}, nothing, false},
        {"{ ninputs() < 2 justifytarget == auto } { justifytarget == origin }",
         {1},
         [](ConditionTest& t) { t.set("justifytarget", 1); },
         true},
        {"{ ninputs() == 64 }", {63, 64}, nothing, true},
        {"{ rotate_attribscale == off }", {}, nothing, true},
        {"{ rotate_attribscale == on }", {}, [](ConditionTest& t) { t.set("rotate_attribscale", 1); }, true},
        {"{ rotate_attribscale == maybe }", {}, nothing, false},
        {"{ rotate_attribscale != maybe }", {}, nothing, false},
        {"{ cropmask != \"\" }", {}, nothing, false},
        {"{ cropmask != \"\" }", {}, [](ConditionTest& t) { t.setText("cropmask", "*"); }, true},
        {"{ cropmask < b }", {}, [](ConditionTest& t) { t.setText("cropmask", "a"); }, true},
        {"{ cropmask < ab }", {}, [](ConditionTest& t) { t.setText("cropmask", "a"); }, true},
        {"{ booleanop == detect } { booleanop == resolve }", {}, nothing, true},
        {"{ booleanop == detect } { booleanop == resolve }",
         {},
         [](ConditionTest& t) { t.set("booleanop", 1); },
         true},
        {"{ booleanop == unknown }", {}, nothing, false},
        {"{ booleanop != unknown }", {}, nothing, true},
        {"{ nosuch == 0 }", {}, nothing, true},
        {"{ nosuch == off }", {}, nothing, true},
        {"{ nosuch != text }", {}, nothing, true},
        {"{ nosuch == text }", {}, nothing, false},
        {"{ folder == 0 }", {}, nothing, true},
        {"{ scale > 0.5 }", {}, nothing, true},
        {"{ scale >= 0.75 scale <= 0.75 }", {}, nothing, true},
        {"{ scale > 1 }", {}, nothing, false},
        {"{ scale < 1000000000000000000000000000000000000000000000000000000000000000000000 }",
         {},
         nothing,
         true},
        {"{ scale < 1000000000000000000000000000000000000000000000000000000000000000000000x }",
         {},
         nothing,
         false},
        {"{ scale < 0x1p1 scale > -inf }", {}, nothing, true},
        {"{ scale == 0.75 extra }", {}, nothing, false},
        {"{ scale == }", {}, nothing, false},
        {"{ }", {}, nothing, false},
        {"{ } { scale > 0.5 }", {}, nothing, true},
        {"{ scale > 9 } { scale > 0.5", {}, nothing, false},
        {"{ scale > 9 } { nosuch == 0 }", {}, nothing, true},
        {"{ scale => 0.5 }", {}, nothing, false},
        {"{ scale <> 0.5 }", {}, nothing, false},
        {"{ scale =~ 0.75 }", {}, nothing, true},
        {"{ scale = 0.75 }", {}, nothing, true},
        {"{ scale == 0.75 == }", {}, nothing, false},
        {"{ == scale 0.75 }", {}, nothing, false},
        {"outside text", {}, nothing, false},
        {"", {}, nothing, false},
        {"} { nosuch == 0", {}, nothing, false},
    };
    for (const Case& c : cases) {
        // All rows share one list, so whatever a prepare function changes has to be put back here.
        // A row that changes another parameter, such as "scale", needs a reset of its own.
        connected = c.inputs;
        set("filemode", 0);
        set("justifytarget", 0);
        set("booleanop", 0);
        set("rotate_attribscale", 0);
        setText("vprims", "");
        setText("cropmask", "");
        // This comes after the resets, which would otherwise undo the row's change.
        c.prepare(*this);
        EXPECT_EQ(list.evalCondition(c.condition), c.holds) << c.condition;
    }
}

TEST_F(ConditionTest, WithoutAHookNoInputIsConnected) {
    ParmsList bare;
    // Both terms sit in one group, so the list must treat a missing hook as no connected input for
    // each of the two functions.
    EXPECT_TRUE(bare.evalCondition("{ hasinput(0) == 0 ninputs() == 0 }"));
}

TEST_F(ConditionTest, NumbersReadWithADecimalPointUnderAnyLocale) {
    zv::locale_test::ScopedCommaLocale commas;
    if (!commas.enable()) {
        GTEST_SKIP() << "no comma-decimal locale";
    }
    EXPECT_TRUE(list.evalCondition("{ scale > 0.5 }"));
    // With a comma taken as the decimal point this would compare 0.75 with 0.5 and hold, so the
    // false answer shows that the comma is refused even in this locale.
    EXPECT_FALSE(list.evalCondition("{ scale > 0,5 }"));
}

}  // namespace
}  // namespace zv::params
