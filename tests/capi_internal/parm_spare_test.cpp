// Parameter records and values of spare parameters of every kind, added
// through the session, read and written through the C API.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "capi/session_table.h"
#include "nodes/ch/key.h"
#include "nodes/node_base.h"
#include "parm_reads/parm_reads.h"
#include "session/session.h"
#include "session/spare_parm_template.h"
#include "zorvan.h"

namespace zv {
namespace {

// Builds a spare parameter template for the tests to adjust before adding it. The one value goes
// into every default slot, so all components of a vector start equal and a check may compare each
// of them with defaults[0]. A size left out means one component.
SpareParmTemplate spare(SpareParmType type, const char* name, int32_t size = 1, double value = 0.0) {
    SpareParmTemplate r{};
    r.type = type;
    r.name = name;
    r.size = size;
    for (double& d : r.defaults) {
        d = value;
    }
    return r;
}

// One session through the C API, closed after the test.
class SessionFixture : public testing::Test {
protected:
    void SetUp() override {
        int32_t id = -1;
        ASSERT_EQ(zvCreateSession(&id), ZV_RESULT_SUCCESS);
        session = static_cast<uint32_t>(id);
    }
    void TearDown() override { EXPECT_EQ(zvCloseSession(session), ZV_RESULT_SUCCESS); }

    // Resolves a string handle in two calls, first the length and then the characters. The
    // reported length counts the terminating null, so the buffer is filled at full length and then
    // cut by one; an empty string therefore has length 1. A handle without a string gives a marker
    // text, which makes the caller's comparison fail instead of ending the test.
    std::string text(int32_t handle) {
        int32_t length = 0;
        if (zvGetStringBufLength(session, handle, &length) != ZV_RESULT_SUCCESS) {
            return "<no string>";
        }
        std::string out(static_cast<size_t>(length), '\0');
        EXPECT_EQ(zvGetString(session, handle, out.data(), length), ZV_RESULT_SUCCESS);
        out.resize(static_cast<size_t>(length - 1));
        return out;
    }

    uint32_t session = 0;
};

// A box inside geo1 that takes the spare parameters.
class SpareParms : public ParmReadsOn<SessionFixture> {
protected:
    // The base SetUp has to run first because it creates the session that both node calls use. The
    // box is created under geo1, so the geo id must be known before it.
    void SetUp() override {
        ParmReadsOn<SessionFixture>::SetUp();
        ZV_NodeId geo = -1;
        ASSERT_EQ(zvCreateNode(session, 0, "geo", "geo1", 0, &geo), ZV_RESULT_SUCCESS);
        ASSERT_EQ(zvCreateNode(session, geo, "box", "box1", 0, &box), ZV_RESULT_SUCCESS);
        // Borrowed pointer: the handle returned by find is gone after this statement, so s relies
        // on the session staying open until TearDown closes it.
        s = capi::sessionTable().find(session).get();
        ASSERT_NE(s, nullptr);
    }

    // Adds straight through the session, so it takes the API mutex itself. The returned index
    // serves as the argument of at(), as the parent of a later add and as the id that records
    // report in parentId. The default parent of -1 puts the parameter at the top level. A failed
    // add is reported with the parameter's name and the test goes on.
    int32_t add(const SpareParmTemplate& r, int32_t parent = -1) {
        std::lock_guard<std::recursive_mutex> lock(s->apiMutex());
        int32_t index = -1;
        EXPECT_EQ(s->addSpareParm(box, r, parent, &index), Result::Success) << r.name;
        return index;
    }

    // Gives the live template, so a change through it shows in the next record read. Callers hold
    // the API mutex while they use the reference.
    params::Template& at(int32_t i) { return *s->getNode(box)->parms().templateAt(i); }

    bool dirty() {
        // Starts at a value that is neither 0 nor 1, so an output that was never written does not
        // read as dirty.
        uint8_t d = 9;
        EXPECT_EQ(zvIsNodeDirty(session, box, &d), ZV_RESULT_SUCCESS);
        return d == 1;
    }

    ZV_NodeId box = -1;
    Session* s = nullptr;
};

// Table-driven: every row is added first and only then are the records compared, so types, sizes
// and value positions have to hold with all the other parameters present on the same node.
TEST_F(SpareParms, RecordOfEveryKind) {
    const char* tokens[] = {"a", "b", "c"};
    struct Row {
        SpareParmTemplate record;
        ZV_ParmType type;
        ZV_PrmScriptType script;
        int32_t size;
        // Names the value array in which the record must have a start position. With '-' no values
        // are read back, though a ramp marked this way still has an int position for its instance
        // count.
        char array;  // 'i', 'f', 's' or '-'
    };
    // The default 2 is the index of the last of the three tokens, and it is read back as a plain
    // int.
    SpareParmTemplate menu = spare(kSpareInt, "menu", 1, 2.0);
    menu.menuItemCount = 3;
    menu.menuItems = tokens;
    SpareParmTemplate tabs = spare(kSpareFolder, "tabs");
    tabs.folderType = kScriptGroupTabs;
    SpareParmTemplate collapsible = spare(kSpareFolder, "collapsible");
    collapsible.folderType = kScriptGroupCollapsible;
    SpareParmTemplate simple = spare(kSpareFolder, "simple");
    simple.folderType = kScriptGroupSimple;
    SpareParmTemplate ramp = spare(kSpareMultiparmList, "framp");
    ramp.folderType = kScriptRampFlt;
    SpareParmTemplate colorRamp = spare(kSpareMultiparmList, "cramp");
    colorRamp.folderType = kScriptRampRgb;
    // Two components, but a default text for the first only; the loop below reads just that first
    // one.
    SpareParmTemplate strings = spare(kSpareString, "text", 2);
    strings.stringDefault0 = "first";
    // The script type depends on more than the spare type: an int of size 1 reports INT and one of
    // size 3 reports INTVECTOR3, while a menu keeps the INT parameter type and changes only its
    // script type. Labels, separators and folders go in with size 1 and must come out with size 0,
    // which for a folder is its number of children.
    const Row rows[] = {
        {spare(kSpareInt, "i1", 1, 11), ZV_PARMTYPE_INT, ZV_PRM_SCRIPT_TYPE_INT, 1, 'i'},
        {spare(kSpareInt, "i3", 3, 13), ZV_PARMTYPE_INT, ZV_PRM_SCRIPT_TYPE_INTVECTOR3, 3, 'i'},
        {spare(kSpareFloat, "f1", 1, 0.25), ZV_PARMTYPE_FLOAT, ZV_PRM_SCRIPT_TYPE_FLOAT, 1, 'f'},
        {spare(kSpareFloat, "f2", 2, 0.5), ZV_PARMTYPE_FLOAT, ZV_PRM_SCRIPT_TYPE_VECTOR2, 2, 'f'},
        {spare(kSpareFloat, "f4", 4, 0.75), ZV_PARMTYPE_FLOAT, ZV_PRM_SCRIPT_TYPE_VECTOR4, 4, 'f'},
        {spare(kSpareToggle, "tog", 1, 1), ZV_PARMTYPE_TOGGLE, ZV_PRM_SCRIPT_TYPE_TOGGLE, 1, 'i'},
        {menu, ZV_PARMTYPE_INT, ZV_PRM_SCRIPT_TYPE_MENU, 1, 'i'},
        {strings, ZV_PARMTYPE_STRING, ZV_PRM_SCRIPT_TYPE_STRING, 2, 's'},
        {spare(kSparePathFile, "file"), ZV_PARMTYPE_PATH_FILE, ZV_PRM_SCRIPT_TYPE_FILE, 1, 's'},
        {spare(kSparePathFileGeo, "geofile"), ZV_PARMTYPE_PATH_FILE_GEO, ZV_PRM_SCRIPT_TYPE_GEOMETRY, 1, 's'},
        {spare(kSparePathFileImage, "image"), ZV_PARMTYPE_PATH_FILE_IMAGE, ZV_PRM_SCRIPT_TYPE_IMAGE, 1, 's'},
        {spare(kSparePathFileDir, "dir"), ZV_PARMTYPE_PATH_FILE_DIR, ZV_PRM_SCRIPT_TYPE_DIRECTORY, 1, 's'},
        {spare(kSpareLabel, "lab"), ZV_PARMTYPE_LABEL, ZV_PRM_SCRIPT_TYPE_LABEL, 0, '-'},
        {spare(kSpareSeparator, "sep"), ZV_PARMTYPE_SEPARATOR, ZV_PRM_SCRIPT_TYPE_SEPARATOR, 0, '-'},
        {tabs, ZV_PARMTYPE_FOLDER, ZV_PRM_SCRIPT_TYPE_GROUPTABS, 0, '-'},
        {collapsible, ZV_PARMTYPE_FOLDER, ZV_PRM_SCRIPT_TYPE_GROUPCOLLAPSIBLE, 0, '-'},
        {simple, ZV_PARMTYPE_FOLDER, ZV_PRM_SCRIPT_TYPE_GROUPSIMPLE, 0, '-'},
        {ramp, ZV_PARMTYPE_MULTIPARMLIST, ZV_PRM_SCRIPT_TYPE_RAMP_FLT, 1, '-'},
        {colorRamp, ZV_PARMTYPE_MULTIPARMLIST, ZV_PRM_SCRIPT_TYPE_RAMP_RGB, 1, '-'},
    };
    for (const Row& row : rows) {
        add(row.record);
    }
    // Colours are floats whose template carries the colour flag.
    for (const char* name : {"c3", "c4"}) {
        // The digit in the name is the component count, so "c3" gets 3 and "c4" gets 4.
        const int32_t i = add(spare(kSpareFloat, name, name[1] - '0', 0.125));
        std::lock_guard<std::recursive_mutex> lock(s->apiMutex());
        at(i).isColor = true;
    }
    EXPECT_EQ(record(box, "c3").type, ZV_PARMTYPE_COLOR);
    EXPECT_EQ(record(box, "c3").scriptType, ZV_PRM_SCRIPT_TYPE_COLOR);
    EXPECT_EQ(record(box, "c4").scriptType, ZV_PRM_SCRIPT_TYPE_COLORALPHA);
    // c4 was added right after c3, so its floats begin just past c3's three components.
    EXPECT_EQ(record(box, "c4").floatValueStart, record(box, "c3").floatValueStart + 3);
    for (const Row& row : rows) {
        const ZV_ParmInfo r = record(box, row.record.name);
        SCOPED_TRACE(row.record.name);
        EXPECT_EQ(r.type, row.type);
        EXPECT_EQ(r.scriptType, row.script);
        EXPECT_EQ(r.size, row.size);
        EXPECT_EQ(r.spare, 1);
        // A folder is not a direct child of the top level: its parent is a folder set record that
        // repeats the script type. Each set holds one folder here, even where folders were added
        // one after another. The parent id is used as an index into the records, so it must be
        // checked as non-negative first.
        if (row.type == ZV_PARMTYPE_FOLDER) {
            ASSERT_GE(r.parentId, 0);
            const ZV_ParmInfo set = records(box)[static_cast<size_t>(r.parentId)];
            EXPECT_EQ(set.type, ZV_PARMTYPE_FOLDERSET);
            EXPECT_EQ(set.scriptType, row.script);
            EXPECT_EQ(set.size, 1);
        } else {
            EXPECT_EQ(r.parentId, -1);
        }
        // An unused array is marked by a negative start. The int start is left out of this check
        // because the ramps in the '-' rows have one.
        EXPECT_EQ(r.floatValueStart >= 0, row.array == 'f');
        EXPECT_EQ(r.stringValueStart >= 0, row.array == 's');
        switch (row.array) {
            case 'i':
                for (int32_t c = 0; c < row.size; ++c) {
                    EXPECT_EQ(intAt(box, r.intValueStart + c), static_cast<int32_t>(row.record.defaults[0]));
                }
                break;
            case 'f':
                for (int32_t c = 0; c < row.size; ++c) {
                    EXPECT_EQ(floatAt(box, r.floatValueStart + c),
                              static_cast<float>(row.record.defaults[0]));
                }
                break;
            case 's':
                // A row without a default text has a null pointer and must read back as an empty
                // string.
                EXPECT_EQ(stringAt(box, r.stringValueStart),
                          row.record.stringDefault0 ? row.record.stringDefault0 : "");
                break;
            default:
                break;
        }
    }
    const ZV_ParmInfo m = record(box, "menu");
    EXPECT_EQ(m.hasChoices, 1);
    EXPECT_EQ(m.choiceCount, 3);
    ZV_ParmChoiceInfo items[4] = {};
    // One more item is requested than the menu has. The marker replaces the zero from
    // initialisation, which could pass for a real parent id, so an entry left untouched cannot be
    // mistaken for an item of this menu.
    items[3].parentId = -9;
    ASSERT_EQ(zvGetParmChoiceLists(session, box, items, m.choiceStart, 4), ZV_RESULT_SUCCESS);
    EXPECT_EQ(std::string(text(items[2].tokenHandle)), "c");
    EXPECT_EQ(items[2].parentId, m.id);
    EXPECT_NE(items[3].parentId, m.id);  // the next parameter's item or untouched

    // Nothing has set a count on the ramps, so the two instances are what a new ramp starts with.
    const ZV_ParmInfo cr = record(box, "cramp");
    EXPECT_EQ(cr.rampKind, 1);
    EXPECT_EQ(cr.instanceParmCount, 3);
    EXPECT_EQ(cr.instanceCount, 2);
    EXPECT_EQ(record(box, "framp").rampKind, 0);
}

// The loose and the strict parameter share the same numbers, so any difference in their records
// comes from the strict flag. A strict bound is reported only where its flag is set: the minimum
// is -2 in both, yet strictMin stays 0.
TEST_F(SpareParms, RangesStrictAndLoose) {
    SpareParmTemplate loose = spare(kSpareFloat, "loose", 1, 1.0);
    loose.hasRange = 1;
    loose.min = -2.0;
    loose.max = 0.1;
    SpareParmTemplate strict = loose;
    strict.name = "strict";
    strict.maxIsStrict = 1;
    add(loose);
    add(strict);
    const ZV_ParmInfo l = record(box, "loose");
    EXPECT_EQ(l.hasRangeMin + l.hasRangeMax, 2);
    EXPECT_EQ(l.minIsStrict + l.maxIsStrict, 0);
    EXPECT_EQ(l.strictMin, 0.0f);
    EXPECT_EQ(l.strictMax, 0.0f);
    EXPECT_EQ(l.rangeMin, -2.0f);
    // Compared as float because the record narrows the double 0.1; the double itself would not be
    // equal.
    EXPECT_EQ(l.rangeMax, 0.1f);
    const ZV_ParmInfo st = record(box, "strict");
    EXPECT_EQ(st.minIsStrict, 0);
    EXPECT_EQ(st.maxIsStrict, 1);
    EXPECT_EQ(st.strictMin, 0.0f);
    EXPECT_EQ(st.strictMax, 0.1f);
}

// The conditions sit on the folder only, and the child must report their outcome. With gate at 1
// the child is hidden and enabled; with gate at 0 it is visible and disabled.
TEST_F(SpareParms, HiddenAndDisabledThroughAnEnclosingFolder) {
    add(spare(kSpareToggle, "gate", 1, 1));
    SpareParmTemplate folder = spare(kSpareFolder, "fold");
    folder.folderType = kScriptGroupCollapsible;
    folder.hideWhen = "{ gate == 1 }";
    folder.disableWhen = "{ gate == 0 }";
    const int32_t f = add(folder);
    add(spare(kSpareFloat, "inner"), f);
    const ZV_ParmInfo gate = record(box, "gate");
    EXPECT_EQ(record(box, "inner").parentId, f);
    EXPECT_EQ(record(box, "fold").size, 1);
    EXPECT_EQ(record(box, "inner").hidden, 1);
    EXPECT_EQ(record(box, "inner").disabled, 0);
    setInt(box, gate.intValueStart, 0);
    EXPECT_EQ(record(box, "inner").hidden, 0);
    EXPECT_EQ(record(box, "inner").disabled, 1);
    // The child takes over the result of the folder's condition, not its text.
    EXPECT_EQ(text(record(box, "inner").hideWhenHandle), "");
    {
        std::lock_guard<std::recursive_mutex> lock(s->apiMutex());
        // The gate is 0 by now, so the hide condition is false and only this flag can hide the
        // child.
        at(f).invisible = true;
    }
    EXPECT_EQ(record(box, "inner").hidden, 1);
}

TEST_F(SpareParms, EmptyMenuTokenReportsTheValue) {
    const char* tokens[] = {"x"};
    SpareParmTemplate menu = spare(kSpareInt, "m");
    menu.menuItemCount = 1;
    menu.menuItems = tokens;
    const int32_t i = add(menu);
    {
        std::lock_guard<std::recursive_mutex> lock(s->apiMutex());
        at(i).menu[0].token.clear();
        // The value 7 differs from the item's index 0, so the text read back shows which of the
        // two stands in for the empty token.
        at(i).menu[0].value = 7;
    }
    const ZV_ParmInfo r = record(box, "m");
    ZV_ParmChoiceInfo item{};
    ASSERT_EQ(zvGetParmChoiceLists(session, box, &item, r.choiceStart, 1), ZV_RESULT_SUCCESS);
    EXPECT_EQ(text(item.tokenHandle), "7");
}

// With the toggle at p, the menu takes p + 1 whatever its number of items, and the vector takes p
// + 2 to p + 4. One write of five values therefore spans all three parameters.
TEST_F(SpareParms, ToggleMenuAndVectorOccupyConsecutivePositions) {
    const char* tokens[] = {"a", "b", "c"};
    SpareParmTemplate menu = spare(kSpareInt, "menu");
    menu.menuItemCount = 3;
    menu.menuItems = tokens;
    add(spare(kSpareToggle, "tog"));
    add(menu);
    add(spare(kSpareInt, "v", 3));
    const int32_t p = record(box, "tog").intValueStart;
    EXPECT_EQ(record(box, "menu").intValueStart, p + 1);
    EXPECT_EQ(record(box, "v").intValueStart, p + 2);
    const int32_t values[] = {1, 2, 7, 8, 9};
    ASSERT_EQ(zvSetParmIntValues(session, box, values, p, 5), ZV_RESULT_SUCCESS);
    std::vector<int32_t> back(5, 0);
    ASSERT_EQ(zvGetParmIntValues(session, box, back.data(), p, 5), ZV_RESULT_SUCCESS);
    EXPECT_EQ(back, (std::vector<int32_t>{1, 2, 7, 8, 9}));
}

// Positions must be worked out again as each value of a call is applied. At first the count is at
// r, the two instance menus at r + 1 and r + 2, and "after" at r + 3. Writing 0 to the count
// removes the instances and moves "after" to r + 1, so the 42 that follows lands there.
TEST_F(SpareParms, MultiparmCountMovesLaterPositionsOfTheSameCall) {
    SpareParmTemplate ramp = spare(kSpareMultiparmList, "ramp1");
    ramp.folderType = kScriptRampFlt;
    add(ramp);
    add(spare(kSpareInt, "after", 1, 3));
    const int32_t r = record(box, "ramp1").intValueStart;
    ASSERT_EQ(record(box, "after").intValueStart, r + 3);  // two instances, one menu each
    const int32_t values[] = {0, 42};
    ASSERT_EQ(zvSetParmIntValues(session, box, values, r, 2), ZV_RESULT_SUCCESS);
    EXPECT_EQ(record(box, "ramp1").instanceCount, 0);
    EXPECT_EQ(record(box, "after").intValueStart, r + 1);
    EXPECT_EQ(intAt(box, r + 1), 42);

    setInt(box, r, 4);
    EXPECT_EQ(record(box, "ramp1").instanceCount, 4);
    // One above the accepted maximum: the count stays at 4 and is not clamped to 100000.
    setInt(box, r, 100001);
    EXPECT_EQ(record(box, "ramp1").instanceCount, 4);
    EXPECT_EQ(intAt(box, r), 4);
}

// Checks both sides of the limit: 100000 instances are accepted, and 100001 leaves the count as it
// was.
TEST_F(SpareParms, MultiparmBoundThroughTheIntSetter) {
    SpareParmTemplate ramp = spare(kSpareMultiparmList, "ramp1");
    ramp.folderType = kScriptRampFlt;
    add(ramp);
    const int32_t r = record(box, "ramp1").intValueStart;
    setInt(box, r, 100000);
    EXPECT_EQ(intAt(box, r), 100000);
    setInt(box, r, 100001);
    EXPECT_EQ(intAt(box, r), 100000);
}

// A plain write acts differently on the two kinds of channel: it removes an expression, but on a
// keyed channel it changes the key and keeps the animation.
TEST_F(SpareParms, WritesRemoveExpressionsAndEditKeys) {
    const int32_t e = add(spare(kSpareInt, "e", 1));
    const int32_t k = add(spare(kSpareFloat, "k", 1));
    {
        std::lock_guard<std::recursive_mutex> lock(s->apiMutex());
        ASSERT_EQ(s->setParmExpression(box, e, 0, "5", nullptr, false), Result::Success);
        ch::KeyList keys(2);
        keys[0].time = 0.0;
        keys[0].value = keys[0].inValue = 1.0;
        keys[1].time = 1.0;
        keys[1].value = keys[1].inValue = 3.0;
        ASSERT_EQ(s->setParmKeys(box, k, 0, keys, false), Result::Success);
    }
    const int32_t ep = record(box, "e").intValueStart;
    const int32_t kp = record(box, "k").floatValueStart;
    EXPECT_EQ(intAt(box, ep), 5);
    // Zero is also the default the parameter was added with, so the write has to drop the
    // expression even though the value matches that default. If the expression survived, the read
    // would still give 5.
    setInt(box, ep, 0);
    EXPECT_EQ(intAt(box, ep), 0);
    // Starts as true so that the check below fails unless the call really clears it.
    bool has = true;
    {
        std::lock_guard<std::recursive_mutex> lock(s->apiMutex());
        ASSERT_EQ(s->parmExpression(box, "e", 0, &has, nullptr), Result::Success);
    }
    EXPECT_FALSE(has);

    setFloats(box, kp, {2.5f});
    EXPECT_EQ(floatAt(box, kp), 2.5f);
    ch::KeyList after;
    {
        std::lock_guard<std::recursive_mutex> lock(s->apiMutex());
        ASSERT_EQ(s->parmKeys(box, k, 0, &after), Result::Success);
    }
    // Still two keys: the write replaced the value of the key at time 0, neither adding a key nor
    // touching the one at time 1.
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].value, 2.5);
    EXPECT_EQ(after[1].value, 3.0);
}

TEST_F(SpareParms, StrictClampAndAnUnchangedWriteDirtiesNothing) {
    SpareParmTemplate strict = spare(kSpareFloat, "s", 1);
    strict.hasRange = 1;
    strict.max = 5.0;
    strict.maxIsStrict = 1;
    add(strict);
    const int32_t p = record(box, "s").floatValueStart;
    // Above the strict maximum of 5, so 5 is what gets stored.
    setFloats(box, p, {7.9f});
    EXPECT_EQ(floatAt(box, p), 5.0f);
    // The earlier add and write may leave the node dirty, so it is cooked and waited for until it
    // is clean; otherwise the next check would prove nothing.
    ASSERT_EQ(zvCookNode(session, box, nullptr), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvWaitCook(session, box, -1), ZV_RESULT_SUCCESS);
    ASSERT_FALSE(dirty());
    // Equal to the clamped value already stored, so the node must stay clean. The write of 4 after
    // it shows that a real change is still noticed.
    setFloats(box, p, {5.0f});
    EXPECT_FALSE(dirty());
    setFloats(box, p, {4.0f});
    EXPECT_TRUE(dirty());
}

}  // namespace
}  // namespace zv
