/*
 * Pins what addSpareParm() accepts, refuses and builds when parameters are added to an existing
 * box node. A test fills a record and either passes it to the fixture's add(), which expects
 * success and returns the new index, or calls the session itself to check the error and its
 * message. Indices point into the node's flat parameter list, where a folder set or the keys of a
 * ramp are entries of their own, so one add may insert several and push later ones along. The
 * closing tests check that expressions written before an add follow the new names.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "session/graph_test_support.h"
#include "sops/network/subnet_input.h"

namespace zv::test {
namespace {

// Sets an enum field to any bits, as a C caller may.
template <class Enum>
void setRaw(Enum& field, int32_t value) {
    // Copies the bytes because casting a number outside an enum's range can be undefined
    // behaviour. The enum must not be wider than the four bytes of `value`.
    std::memcpy(&field, &value, sizeof field);
}

// The record starts zeroed: size 0, null strings, no menu, no range, and both range ends at 0. It
// keeps the `name` pointer without copying the text, so the caller's string must live as long as
// the record is used.
SpareParmTemplate spareRecord(SpareParmType type, const char* name) {
    SpareParmTemplate r{};
    r.type = type;
    r.name = name;
    return r;
}

// A box inside geo1 that takes the spare parameters.
class SpareAddTest : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        geo1 = geo("geo1");
        box = create(geo1, "box", "box1");
        // Taken before any spare is added, so it is both the number of the box's own parameters
        // and the index where names() starts.
        declared = parms().count();
    }

    params::ParmsList& parms() { return session.getNode(box)->parms(); }
    const params::Template& at(int32_t i) { return *parms().templateAt(i); }
    params::Parm& parmAt(int32_t i) { return *parms().parmAt(i); }

    // Adds and expects success; the new index.
    int32_t add(const SpareParmTemplate& r, int32_t parent = -1) {
        // A value no add returns, so an index left unwritten is easy to tell from a real one. The
        // refusal tests use it to show that a failed call does not touch the output.
        int32_t index = -7;
        EXPECT_EQ(session.addSpareParm(box, r, parent, &index), Result::Success) << message();
        EXPECT_EQ(message(), "Spare parameter added");
        return index;
    }

    // Lists the entries after the box's own, including those an add creates by itself, such as
    // folder sets and ramp keys.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (int32_t i = declared; i < parms().count(); ++i) {
            out.emplace_back(parmAt(i).name);
        }
        return out;
    }

    int32_t geo1 = -1;
    int32_t box = -1;
    int32_t declared = 0;
};

TEST_F(SpareAddTest, NodesThatCannotHoldSpares) {
    const int32_t subnet = create(geo1, "subnet", "subnet1");
    // This node is made by the subnet itself, not by a create call, so the test has no id for it
    // and must look it up by pointer.
    const SubnetInput* inner = node<SopSubnet>(subnet).innerInput(0);
    int32_t input = -1;
    {
        // The id lookup runs with the node table locked. The braces release the mutex before the
        // add calls below, which would otherwise run while this thread still holds it.
        std::lock_guard lock(session.nodeTableMutex());
        input = session.nodeIdLocked(inner);
    }
    const SpareParmTemplate amp = spareRecord(kSpareFloat, "amp");
    // Both 0 and -1 reach the root, which is a network and not an operator with spares.
    for (const int32_t id : {0, -1, input}) {
        int32_t index = -7;
        EXPECT_EQ(session.addSpareParm(id, amp, -1, &index), Result::InvalidArgument) << id;
        EXPECT_EQ(message(), "This node cannot have spare parameters.");
        EXPECT_EQ(index, -7);
    }
    // No node: 210, and the last message stays.
    EXPECT_EQ(session.addSpareParm(9999, amp, -1, nullptr), Result::InvalidNode);
    EXPECT_EQ(message(), "This node cannot have spare parameters.");
}

TEST_F(SpareAddTest, RefusedRecordsChangeNothing) {
    // Kept outside the table because the records only point at these arrays; they must outlive the
    // calls in the loop.
    const char* const twoTokens[] = {"a", "b"};
    const char* const emptyToken[] = {"a", ""};
    const char* const nullToken[] = {"a", nullptr};
    const char* const repeated[] = {"a", "b", "a"};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each row spoils a valid float record named "amp", so the edit is the sole cause of the
    // refusal. Rows that spoil two things pin which check comes first.
    const struct {
        const char* what;
        std::function<void(SpareParmTemplate&)> edit;
        const char* message;
    } cases[] = {
        {"empty name", [](auto& r) { r.name = ""; }, "Invalid parameter name."},
        {"null name", [](auto& r) { r.name = nullptr; }, "Invalid parameter name."},
        {"leading digit", [](auto& r) { r.name = "1amp"; }, "Invalid parameter name."},
        {"dash", [](auto& r) { r.name = "a-b"; }, "Invalid parameter name."},
        {"space", [](auto& r) { r.name = "a b"; }, "Invalid parameter name."},
        {"bad name before bad size",
         [](auto& r) {
             r.name = "a.b";
             // Also wrong, yet the message is about the name, so the name is checked before the
             // size.
             r.size = 9;
         },
         "Invalid parameter name."},
        {"size 5", [](auto& r) { r.size = 5; }, "Parameter size must be 1..4."},
        {"negative size", [](auto& r) { r.size = -1; }, "Parameter size must be 1..4."},
        {"string size 5",
         [](auto& r) {
             // The limit of four components holds for string kinds as well as numbers.
             r.type = kSparePathFileDir;
             r.size = 5;
         },
         "Parameter size must be 1..4."},
        {"float menu",
         [&](auto& r) {
             // A single item is enough to make this a menu, and a float may not have one.
             r.menuItemCount = 1;
             r.menuItems = twoTokens;
         },
         "Only an integer parameter can have a menu."},
        {"toggle menu",
         [&](auto& r) {
             r.type = kSpareToggle;
             r.menuItemCount = 2;
             r.menuItems = twoTokens;
         },
         "Only an integer parameter can have a menu."},
        {"negative item count",
         [](auto& r) {
             r.type = kSpareInt;
             // The type is right here; a negative count is refused with the same message as a menu
             // on the wrong type.
             r.menuItemCount = -1;
         },
         "Only an integer parameter can have a menu."},
        {"menu of two components",
         [&](auto& r) {
             r.type = kSpareInt;
             r.size = 2;
             r.menuItemCount = 2;
             r.menuItems = twoTokens;
         },
         "A menu parameter has one component."},
        {"reversed range",
         [](auto& r) {
             r.hasRange = 1;
             r.min = 1;
             r.max = 0;
         },
         "Invalid parameter range."},
        {"NaN range end",
         [&](auto& r) {
             r.hasRange = 1;
             // Comparisons with NaN are false, so a check for min > max alone would let this range
             // through.
             r.max = nan;
         },
         "Invalid parameter range."},
        {"reversed menu range",
         [&](auto& r) {
             r.type = kSpareInt;
             r.menuItemCount = 2;
             r.menuItems = twoTokens;
             r.hasRange = 1;
             // The maximum stays 0, which makes the range 2..0. A menu's range is still checked,
             // although the finished template does not keep it.
             r.min = 2;
         },
         "Invalid parameter range."},
        {"no tokens",
         [](auto& r) {
             r.type = kSpareInt;
             // One item is promised but the array is null; this is reported as an empty token and
             // the array is not read.
             r.menuItemCount = 1;
         },
         "Empty menu item token."},
        {"empty token",
         [&](auto& r) {
             r.type = kSpareInt;
             r.menuItemCount = 2;
             // The bad token comes second, so looking at the first one would not be enough.
             r.menuItems = emptyToken;
         },
         "Empty menu item token."},
        {"null token",
         [&](auto& r) {
             r.type = kSpareInt;
             r.menuItemCount = 2;
             r.menuItems = nullToken;
         },
         "Empty menu item token."},
        {"repeated token",
         [&](auto& r) {
             r.type = kSpareInt;
             r.menuItemCount = 3;
             // The equal tokens are not neighbours, so each token has to be compared with more
             // than the one before it.
             r.menuItems = repeated;
         },
         "Duplicate menu item token."},
        {"switcher folder",
         [](auto& r) {
             r.type = kSpareFolder;
             r.folderType = kScriptGroupSwitcher;
         },
         "Unsupported folder type."},
        {"folder type of no kind",
         [](auto& r) {
             r.type = kSpareFolder;
             setRaw(r.folderType, -5);
         },
         "Unsupported folder type."},
        {"ramp kind on a folder",
         [](auto& r) {
             r.type = kSpareFolder;
             // Ramp kinds belong to multiparm lists; on a folder they are as wrong as a number of
             // no kind.
             r.folderType = kScriptRampFlt;
         },
         "Unsupported folder type."},
        {"multiparm without ramp kind", [](auto& r) { r.type = kSpareMultiparmList; },
         "A spare multiparm must be a ramp: folderType RAMP_FLT or RAMP_RGB."},
        {"button", [](auto& r) { r.type = kSpareButton; }, "Unsupported spare parameter type."},
        {"colour", [](auto& r) { r.type = kSpareColor; }, "Unsupported spare parameter type."},
        {"folder set", [](auto& r) { r.type = kSpareFolderSet; }, "Unsupported spare parameter type."},
        {"switcher", [](auto& r) { r.type = kSpareSwitcher; }, "Unsupported spare parameter type."},
        {"unused 10", [](auto& r) { setRaw(r.type, 10); }, "Unsupported spare parameter type."},
        {"17", [](auto& r) { setRaw(r.type, 17); }, "Unsupported spare parameter type."},
        {"negative", [](auto& r) { setRaw(r.type, -1); }, "Unsupported spare parameter type."},
        {"box component name", [](auto& r) { r.name = "sizez"; },
         "Parameter name \"sizez\" is already used by the node."},
        {"box vector", [](auto& r) { r.name = "r"; }, "Parameter name \"r\" is already used by the node."},
    };
    for (const auto& c : cases) {
        // Built anew for each row, so an edit does not leak into the next one.
        SpareParmTemplate r = spareRecord(kSpareFloat, "amp");
        c.edit(r);
        int32_t index = -7;
        EXPECT_EQ(session.addSpareParm(box, r, -1, &index), Result::InvalidArgument) << c.what;
        EXPECT_EQ(message(), c.message) << c.what;
        EXPECT_EQ(index, -7) << c.what;
    }
    // Checked once after the whole table: no refusal may leave a parameter behind, not even part
    // of a folder or ramp.
    EXPECT_EQ(parms().count(), declared);
}

TEST_F(SpareAddTest, ParentMustBeTheRootOrAFolderOutsideInstances) {
    SpareParmTemplate f = spareRecord(kSpareFolder, "tab");
    const int32_t tab = add(f);
    // The first folder brings a folder set with it, placed just before it in the list. The index
    // returned is that of the folder, so the set is one lower.
    const int32_t set = tab - 1;
    SpareParmTemplate ramp = spareRecord(kSpareMultiparmList, "ramp");
    ramp.folderType = kScriptRampFlt;
    const int32_t rampIndex = add(ramp);
    const int32_t count = parms().count();

    const char* kParent =
        "Spare parameters can be added only to the root or to a folder outside multiparm instances.";
    // In order: one of the box's own parameters, a folder set, a ramp, the first entry inside the
    // ramp's keys, an index one past the end, and a negative other than -1. Only -1 stands for the
    // root here, unlike node ids, where any negative does.
    for (const int32_t parent : {0, set, rampIndex, rampIndex + 1, count, -2}) {
        EXPECT_EQ(session.addSpareParm(box, spareRecord(kSpareToggle, "flag"), parent, nullptr),
                  Result::InvalidArgument)
            << parent;
        EXPECT_EQ(message(), kParent) << parent;
    }
    // The parent is checked before the names.
    EXPECT_EQ(session.addSpareParm(box, spareRecord(kSpareToggle, "tab"), 0, nullptr),
              Result::InvalidArgument);
    EXPECT_EQ(message(), kParent);
    EXPECT_EQ(parms().count(), count);
    // The same name goes in once the parent is a real folder, so the refusals above did not
    // reserve it.
    EXPECT_EQ(parmAt(add(spareRecord(kSpareToggle, "flag"), tab)).name, "flag");
}

TEST_F(SpareAddTest, NamesTheNewParameterWouldTake) {
    // These four names are picked to collide later: a component of "pos", "pos" itself, the folder
    // set that "shape" would bring, and a field of the second key of ramp "g".
    add(spareRecord(kSpareFloat, "posy"));
    add(spareRecord(kSpareFloat, "pos"));
    add(spareRecord(kSpareToggle, "shape_folders"));
    add(spareRecord(kSpareFloat, "g2interp"));
    const int32_t count = parms().count();

    SpareParmTemplate vector = spareRecord(kSpareFloat, "po");
    vector.size = 3;
    EXPECT_EQ(session.addSpareParm(box, vector, -1, nullptr), Result::Success);  // pox, poy, poz are free
    vector.name = "pos";
    // Two clashes at once, the name itself and its component "posy"; the message gives the name of
    // the parameter, not of the component.
    EXPECT_EQ(session.addSpareParm(box, vector, -1, nullptr), Result::InvalidArgument);
    EXPECT_EQ(message(), "Parameter name \"pos\" is already used by the node.");
    SpareParmTemplate shape = spareRecord(kSpareFolder, "shape");
    // Nothing is called "shape" yet. The clash is with "shape_folders", the set that would come
    // with the folder, but the message names the folder.
    EXPECT_EQ(session.addSpareParm(box, shape, -1, nullptr), Result::InvalidArgument);
    EXPECT_EQ(message(), "Parameter name \"shape\" is already used by the node.");
    SpareParmTemplate ramp = spareRecord(kSpareMultiparmList, "g");
    ramp.folderType = kScriptRampRgb;
    // The name "g" is free, but the ramp starts with two keys and the second would need
    // "g2interp". This clash has its own message.
    EXPECT_EQ(session.addSpareParm(box, ramp, -1, nullptr), Result::InvalidArgument);
    EXPECT_EQ(message(), "Names of the keys of ramp \"g\" are already used by the node.");
    // Of the four tries only the vector "po" went in, and a vector is one entry whatever its size.
    EXPECT_EQ(parms().count(), count + 1);
}

TEST_F(SpareAddTest, NumbersTogglesAndMenus) {
    const char* const tokens[] = {"lo", "mid", "hi"};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each row edits a float record and gives the type and the defaults that the built template
    // must have; the number of defaults is also the expected size.
    const struct {
        const char* what;
        std::function<void(SpareParmTemplate&)> edit;
        int32_t type;
        std::vector<double> defaults;
    } cases[] = {
        {"float of size 0", [](auto& r) { r.defaults[0] = 0.25; }, params::kTypeFloat, {0.25}},
        {"float vector",
         [](auto& r) {
             r.size = 4;
             r.defaults[3] = -1.5;
         },
         params::kTypeFloat,
         {0, 0, 0, -1.5}},
        {"float clamped below",
         [](auto& r) {
             r.hasRange = 1;
             r.min = 1;
             r.max = 2;
             // 3 counts as strict while the 2 of the next row does not, which fits a flag read
             // from its lowest bit.
             r.minIsStrict = 3;
             r.defaults[0] = -4;
         },
         params::kTypeFloat,
         {1}},
        {"float range without strict ends",
         [](auto& r) {
             r.hasRange = 1;
             r.min = 1;
             r.max = 2;
             r.minIsStrict = 2;
             // With a loose end the range does not limit the default, so -4 stays below the
             // minimum of 1.
             r.defaults[0] = -4;
         },
         params::kTypeFloat,
         {-4}},
        {"int clamped to a strict max",
         [](auto& r) {
             r.type = kSpareInt;
             r.hasRange = 1;
             r.max = 5;
             r.maxIsStrict = 1;
             // 7.6 would become 7 as an integer; the strict maximum brings it down to 5.
             r.defaults[0] = 7.6;
         },
         params::kTypeInt,
         {5}},
        {"int with a loose max",
         [](auto& r) {
             r.type = kSpareInt;
             r.hasRange = 1;
             r.max = 5;
             // No strict end, so the fraction is dropped and 7 stays above the maximum.
             r.defaults[0] = 7.6;
         },
         params::kTypeInt,
         {7}},
        {"int truncated toward zero",
         [&](auto& r) {
             r.type = kSpareInt;
             r.size = 2;
             // Truncation gives -2 where rounding down would give -3.
             r.defaults[0] = -2.9;
             // Converting NaN to an integer is undefined in C++, so it needs a case of its own,
             // and the result is 0.
             r.defaults[1] = nan;
         },
         params::kTypeInt,
         {-2, 0}},
        {"range of one value",
         [](auto& r) {
             r.hasRange = 1;
             r.min = 3;
             // Equal ends are a valid range. The strict minimum lifts the zero default to 3.
             r.max = 3;
             r.minIsStrict = 1;
         },
         params::kTypeFloat,
         {3}},
        {"toggle ignores size",
         [](auto& r) {
             r.type = kSpareToggle;
             // Would be refused for a float, but a toggle has one component whatever the record
             // says.
             r.size = 7;
             // Any value other than zero is on; truncating to an integer first would turn 0.5 off.
             r.defaults[0] = 0.5;
         },
         params::kTypeToggle,
         {1}},
        {"toggle of NaN",
         [&](auto& r) {
             r.type = kSpareToggle;
             // NaN is not equal to zero, so it counts as on.
             r.defaults[0] = nan;
         },
         params::kTypeToggle,
         {1}},
        {"toggle off", [](auto& r) { r.type = kSpareToggle; }, params::kTypeToggle, {0}},
        {"menu above its items",
         [&](auto& r) {
             r.type = kSpareInt;
             r.menuItemCount = 3;
             r.menuItems = tokens;
             // Three items have indices 0 to 2, so 7.9 ends at the last one.
             r.defaults[0] = 7.9;
         },
         params::kTypeMenu,
         {2}},
        {"menu below its items",
         [&](auto& r) {
             r.type = kSpareInt;
             r.menuItemCount = 3;
             r.menuItems = tokens;
             r.defaults[0] = -3;
         },
         params::kTypeMenu,
         {0}},
        {"menu clamped by its range",
         [&](auto& r) {
             r.type = kSpareInt;
             r.menuItemCount = 3;
             r.menuItems = tokens;
             r.hasRange = 1;
             r.max = 1;
             r.maxIsStrict = 1;
             // Index 2 exists in the menu, but the strict maximum of 1 is applied as well.
             r.defaults[0] = 2;
         },
         params::kTypeMenu,
         {1}},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The rows share one box, so each needs its own name. The string stays alive until the end
        // of the loop body because the record points into it.
        const std::string name = "p" + std::to_string(n++);
        SpareParmTemplate r = spareRecord(kSpareFloat, name.c_str());
        c.edit(r);
        const int32_t i = add(r);
        ASSERT_GE(i, 0) << c.what;
        const params::Template& t = at(i);
        EXPECT_TRUE(t.spare) << c.what;
        EXPECT_EQ(t.type, c.type) << c.what;
        EXPECT_EQ(t.size, static_cast<int32_t>(c.defaults.size())) << c.what;
        EXPECT_EQ(std::vector<double>(t.defaults.begin(), t.defaults.end()), c.defaults) << c.what;
        // The live parameter must start at the same values as its template's defaults.
        for (int32_t k = 0; k < t.size; ++k) {
            EXPECT_EQ(parmAt(i).evalNumeric(k), c.defaults[k]) << c.what;
        }
        // A menu's range shapes the default and is then dropped, so the template does not report
        // one.
        EXPECT_EQ(t.hasRange, r.hasRange == 1 && c.type != params::kTypeMenu) << c.what;
    }
}

TEST_F(SpareAddTest, RangesMenusAndPresentation) {
    SpareParmTemplate gain = spareRecord(kSpareFloat, "gain");
    // A null label falls back to the parameter's name.
    gain.label = nullptr;
    gain.hasRange = 1;
    gain.min = -1;
    gain.max = 4;
    gain.maxIsStrict = 1;
    gain.joinNext = 1;
    gain.labelNone = 1;
    gain.disableWhen = "{ mode == lo }";
    const int32_t g = add(gain);
    EXPECT_EQ(at(g).label, "gain");
    EXPECT_EQ(at(g).min, -1);
    EXPECT_EQ(at(g).max, 4);
    EXPECT_EQ(at(g).minStrict, 0);
    EXPECT_EQ(at(g).maxStrict, 1);
    EXPECT_TRUE(at(g).joinNext);
    EXPECT_TRUE(at(g).labelNone);
    EXPECT_EQ(at(g).disableWhen, "{ mode == lo }");
    EXPECT_EQ(at(g).hideWhen, "");
    // The strict maximum limits later values as well as the default: 9 reads back as 4.
    parmAt(g).setNumeric(0, 9);
    EXPECT_EQ(parmAt(g).evalNumeric(0), 4);

    const char* const tokens[] = {"lo", "mid", "hi"};
    // The gap in the middle makes that one item show its token, "mid", while its neighbours keep
    // their labels.
    const char* const labels[] = {"Low", nullptr, "High"};
    SpareParmTemplate mode = spareRecord(kSpareInt, "mode");
    mode.label = "Mode";
    mode.menuItemCount = 3;
    mode.menuItems = tokens;
    mode.menuLabels = labels;
    mode.hideWhen = "{ gain > 1 }";
    // Refers into the node's parameter list, and is last used before the next add changes that
    // list.
    const params::Template& m = at(add(mode));
    ASSERT_EQ(m.menu.size(), 3u);
    EXPECT_TRUE(m.hasMenu);
    EXPECT_EQ(m.label, "Mode");
    const std::vector<std::string> itemLabels{std::string(m.menu[0].label), std::string(m.menu[1].label),
                                              std::string(m.menu[2].label)};
    EXPECT_EQ(itemLabels, (std::vector<std::string>{"Low", "mid", "High"}));
    // An item's value is its position in the menu, not something the record supplies.
    EXPECT_EQ(m.menu[2].value, 2);
    EXPECT_EQ(m.menu[2].token, "hi");
    EXPECT_EQ(m.hideWhen, "{ gain > 1 }");
    mode.name = "plain";
    // Without a label array each item is labelled with its token.
    mode.menuLabels = nullptr;
    EXPECT_EQ(at(add(mode)).menu[0].label, "lo");
}

TEST_F(SpareAddTest, StringsLabelsSeparatorsAndFolders) {
    SpareParmTemplate tex = spareRecord(kSparePathFileImage, "tex");
    tex.size = 2;
    tex.stringDefault0 = "a.png";
    // The record has size 2, so this fourth default is beyond its components and is ignored. The
    // second one was left null and reads as an empty string.
    tex.stringDefault3 = "unused";
    const int32_t t = add(tex);
    EXPECT_EQ(at(t).type, params::kTypeString);
    EXPECT_EQ(at(t).fileKind, 3);
    ASSERT_EQ(parmAt(t).size, 2);
    EXPECT_EQ(parmAt(t).getString(0), "a.png");
    EXPECT_EQ(parmAt(t).getString(1), "");

    // The string kinds differ in the built template by this number alone; 0 marks a plain string.
    const struct {
        SpareParmType type;
        int32_t fileKind;
    } kinds[] = {{kSpareString, 0}, {kSparePathFile, 1}, {kSparePathFileGeo, 2}, {kSparePathFileDir, 4}};
    // Runs on through the folder table below, so the names stay distinct across both loops.
    int n = 0;
    for (const auto& k : kinds) {
        const std::string name = "s" + std::to_string(n++);
        EXPECT_EQ(at(add(spareRecord(k.type, name.c_str()))).fileKind, k.fileKind) << name;
    }

    SpareParmTemplate note = spareRecord(kSpareLabel, "note");
    note.label = "Read me";
    // A label holds no value, so the size is dropped and the live parameter has 0 components.
    note.size = 3;
    const int32_t l = add(note);
    EXPECT_EQ(at(l).type, params::kTypeLabel);
    EXPECT_EQ(at(l).label, "Read me");
    EXPECT_EQ(parmAt(l).size, 0);
    SpareParmTemplate sep = spareRecord(kSpareSeparator, "sep");
    // A separator's label is dropped, not shown.
    sep.label = "ignored";
    const int32_t s = add(sep);
    EXPECT_EQ(at(s).type, params::kTypeSeparator);
    EXPECT_EQ(at(s).label, "");

    // A folder whose script type is kScriptInt, which is not a group type, becomes tabs, just like
    // kScriptGroupTabs.
    const struct {
        SpareScriptType folderType;
        int32_t kind;
    } folders[] = {{kScriptInt, params::kFolderTabs},
                   {kScriptGroupTabs, params::kFolderTabs},
                   {kScriptGroupCollapsible, params::kFolderCollapsible},
                   {kScriptGroupSimple, params::kFolderSimple}};
    for (const auto& f : folders) {
        const std::string name = "f" + std::to_string(n++);
        SpareParmTemplate r = spareRecord(kSpareFolder, name.c_str());
        r.folderType = f.folderType;
        // Above the limit for numbers, but folders hold no value, so it is ignored.
        r.size = 7;
        const int32_t i = add(r);
        EXPECT_EQ(at(i).type, params::kTypeFolder) << name;
        EXPECT_EQ(at(i).folderKind, f.kind) << name;
        EXPECT_EQ(parmAt(i).size, 0) << name;
    }
}

TEST_F(SpareAddTest, RampsStartWithTwoKeys) {
    SpareParmTemplate grad = spareRecord(kSpareMultiparmList, "grad");
    grad.label = "Gradient";
    grad.folderType = kScriptRampRgb;
    // The index is that of the ramp itself. Its first key follows at g + 1 to g + 3 as position,
    // value and interpolation, the second at g + 4 to g + 6.
    const int32_t g = add(grad);
    SpareParmTemplate fall = spareRecord(kSpareMultiparmList, "fall");
    fall.folderType = kScriptRampFlt;
    const int32_t f = add(fall);
    EXPECT_EQ(names(), (std::vector<std::string>{"grad", "grad1pos", "grad1c", "grad1interp", "grad2pos",
                                                 "grad2c", "grad2interp", "fall", "fall1pos", "fall1value",
                                                 "fall1interp", "fall2pos", "fall2value", "fall2interp"}));
    EXPECT_EQ(at(g).type, params::kTypeMultiparm);
    EXPECT_EQ(at(g).rampKind, 1);
    EXPECT_EQ(at(g).label, "Gradient");
    // Two keys with three entries each. The ramp's own value, checked next, is the number of keys.
    EXPECT_EQ(at(g).childCount, 6);
    EXPECT_EQ(parmAt(g).evalNumeric(0), 2);
    EXPECT_EQ(at(f).rampKind, 0);
    // Only the ramp is marked as spare; the entries of its keys are not.
    EXPECT_FALSE(at(g + 1).spare);

    // Reads all components, so a colour gives three numbers and a position one.
    const auto values = [&](int32_t i) {
        std::vector<double> out;
        for (int32_t c = 0; c < parmAt(i).size; ++c) {
            out.push_back(parmAt(i).evalNumeric(c));
        }
        return out;
    };
    // The first key sits at 0 with black, the second at 1 with white; the float ramp below runs
    // from 0 to 1 in the same way.
    EXPECT_EQ(values(g + 1), std::vector<double>{0});
    EXPECT_EQ(values(g + 2), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(values(g + 3), std::vector<double>{1});
    EXPECT_EQ(values(g + 4), std::vector<double>{1});
    EXPECT_EQ(values(g + 5), (std::vector<double>{1, 1, 1}));
    EXPECT_TRUE(at(g + 2).isColor);
    EXPECT_EQ(values(f + 2), std::vector<double>{0});
    EXPECT_EQ(values(f + 5), std::vector<double>{1});

    // Positions clamp to 0..1; values only show that range.
    parmAt(f + 4).setNumeric(0, 3);
    // Unlike the position, a value may leave its range, so 3 is kept.
    parmAt(f + 5).setNumeric(0, 3);
    EXPECT_EQ(parmAt(f + 4).evalNumeric(0), 1);
    EXPECT_EQ(parmAt(f + 5).evalNumeric(0), 3);
    ASSERT_EQ(at(f + 3).menu.size(), 7u);
    EXPECT_EQ(at(f + 3).menu[3].token, "monotonecubic");
}

TEST_F(SpareAddTest, IndexFollowsPlacementInTheParentFolder) {
    SpareParmTemplate group = spareRecord(kSpareFolder, "group");
    group.folderType = kScriptGroupCollapsible;
    const int32_t folder = add(group);
    const int32_t first = add(spareRecord(kSpareToggle, "first"));
    // The set, the folder and "first" took offsets 0, 1 and 2 after the box's own entries. This
    // one goes in at offset 2, as the folder's child, and moves "first" to 3, so an index kept
    // from an earlier add may be out of date.
    const int32_t inside = add(spareRecord(kSpareToggle, "inside"), folder);
    // The new parameter takes the place of the one added before it.
    EXPECT_EQ(inside, folder + 1);
    EXPECT_EQ(inside, first);
    EXPECT_EQ(names(), (std::vector<std::string>{"group_folders", "group", "inside", "first"}));
    EXPECT_EQ(at(inside).parent, folder);
}

TEST_F(SpareAddTest, ReferencesWrittenBeforeTheParameterResolve) {
    params::Parm* t = session.getNode(geo1)->findParm("t");
    // The expression is accepted although box1 has no "amp" yet.
    ASSERT_TRUE(
        session.channels().setExpression(session.getNode(geo1), t, 0, "ch(\"box1/amp\") + 1", nullptr));
    double value = -1;
    ASSERT_TRUE(session.channels().evaluate(t, 0, value));
    // A reference that finds nothing reads 0, so the sum is 1.
    EXPECT_EQ(value, 1);
    SpareParmTemplate amp = spareRecord(kSpareFloat, "amp");
    amp.defaults[0] = 3;
    add(amp);
    // Nothing rewrites the expression; the add alone must make it look up its reference again. A
    // result kept from before would still be 1 instead of 3 + 1.
    ASSERT_TRUE(session.channels().evaluate(t, 0, value));
    EXPECT_EQ(value, 4);
}

TEST_F(SpareAddTest, ANewNameTakesOverAReferenceThatReadAComponent) {
    SpareParmTemplate pos = spareRecord(kSpareFloat, "pos");
    pos.defaults[0] = 2;
    // "pos" has one component, and that component also answers to "posx" in the expression below:
    // 2 + 1 = 3.
    add(pos);
    params::Parm* t = session.getNode(geo1)->findParm("t");
    ASSERT_TRUE(
        session.channels().setExpression(session.getNode(geo1), t, 0, "ch(\"box1/posx\") + 1", nullptr));
    double value = -1;
    ASSERT_TRUE(session.channels().evaluate(t, 0, value));
    EXPECT_EQ(value, 3);
    SpareParmTemplate posx = spareRecord(kSpareFloat, "posx");
    posx.defaults[0] = 5;
    // Accepted although "posx" already reads a component of "pos". From here on the parameter with
    // that exact name wins, giving 5 + 1 = 6.
    add(posx);
    ASSERT_TRUE(session.channels().evaluate(t, 0, value));
    EXPECT_EQ(value, 6);
}

}  // namespace
}  // namespace zv::test
