/*
 * Covers reading one "spare" JSON element into a parameter record, and the round trip through the
 * writer. The first tests feed small elements to the reader and look at the record, the parent
 * index and the collected warnings, mostly for members that are missing, repeated or of the wrong
 * type. The last test adds a varied set of spares to one box, writes them out, reads them into a
 * second box and compares both the rewritten text and the resulting templates.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include <simdjson.h>

#include "session/graph_spare_template.h"
#include "session/graph_spare_writer.h"
#include "session/graph_test_support.h"

namespace zv::test {
namespace {

// Makes a null string printable and distinct from an empty one, since constructing a std::string
// from null is undefined.
std::string text(const char* s) {
    return s ? std::string(s) : std::string("<null>");
}

class SpareGraphTemplateTest : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        geo1 = geo("geo1");
        box = create(geo1, "box", "box1");
    }

    // Parses `json` (one "spare" element) and reads it for the box.
    void read(const std::string& json) {
        // The element points into memory owned by the parser and is valid only until the next
        // parse, so both are members and one element is in use at a time. A failed ASSERT leaves
        // only this helper, not the calling test.
        ASSERT_EQ(parser.parse(json).get(element), simdjson::SUCCESS) << json;
        buildSpareTemplate(*session.getNode(box), "/obj/geo1/box1", element, warnings, spare);
    }

    int add(int32_t id, const GraphSpareTemplate& t) {
        // A null index pointer means the new index is not wanted. Callers compare the result with
        // 0, which is success.
        return session.addSpareParm(id, t.record, t.parentIndex, nullptr);
    }

    int32_t geo1 = -1;
    int32_t box = -1;
    simdjson::dom::parser parser;
    simdjson::dom::element element;
    // Shared by all reads of a test and appended to, so a check sees the warnings of every read so
    // far.
    TrackedString warnings;
    GraphSpareTemplate spare;
};

// "file" refines only string and path elements: an int with "image" stays an int, and a string
// with the unlisted word "movie" stays a string. An unusable type, whether a number, missing or
// "path" without "file", gives 17 in each case. For ramps the type word alone sets the folder
// type, so "folder": "simple" on a rampcolor has no effect.
TEST_F(SpareGraphTemplateTest, TypeWordsFileKindsAndFolderTypes) {
    const struct {
        const char* json;
        int32_t type;
        int32_t folderType;
    } cases[] = {
        {R"({"type": "int"})", ZV_PARMTYPE_INT, 0},
        {R"({"type": "menu"})", ZV_PARMTYPE_INT, 0},
        {R"({"type": "float"})", ZV_PARMTYPE_FLOAT, 0},
        {R"({"type": "toggle"})", ZV_PARMTYPE_TOGGLE, 0},
        {R"({"type": "label"})", ZV_PARMTYPE_LABEL, 0},
        {R"({"type": "separator"})", ZV_PARMTYPE_SEPARATOR, 0},
        {R"({"type": "string"})", ZV_PARMTYPE_STRING, 0},
        {R"({"type": "string", "file": "any"})", ZV_PARMTYPE_PATH_FILE, 0},
        {R"({"type": "string", "file": "geometry"})", ZV_PARMTYPE_PATH_FILE_GEO, 0},
        {R"({"type": "string", "file": "image"})", ZV_PARMTYPE_PATH_FILE_IMAGE, 0},
        {R"({"type": "string", "file": "directory"})", ZV_PARMTYPE_PATH_FILE_DIR, 0},
        {R"({"type": "string", "file": "movie"})", ZV_PARMTYPE_STRING, 0},
        {R"({"type": "int", "file": "image"})", ZV_PARMTYPE_INT, 0},
        {R"({"type": "path", "file": "any"})", ZV_PARMTYPE_PATH_FILE, 0},
        {R"({"type": "path"})", 17, 0},
        {R"({"type": 2})", 17, 0},
        {R"({})", 17, 0},
        {R"({"type": "folder"})", ZV_PARMTYPE_FOLDER, 0},
        {R"({"type": "folder", "folder": "tabs"})", ZV_PARMTYPE_FOLDER, ZV_PRM_SCRIPT_TYPE_GROUPTABS},
        {R"({"type": "folder", "folder": "radio"})", ZV_PARMTYPE_FOLDER, ZV_PRM_SCRIPT_TYPE_GROUPTABS},
        {R"({"type": "folder", "folder": "collapsible"})", ZV_PARMTYPE_FOLDER,
         ZV_PRM_SCRIPT_TYPE_GROUPCOLLAPSIBLE},
        {R"({"type": "folder", "folder": "simple"})", ZV_PARMTYPE_FOLDER, ZV_PRM_SCRIPT_TYPE_GROUPSIMPLE},
        {R"({"type": "folder", "folder": 1})", ZV_PARMTYPE_FOLDER, 0},
        {R"({"type": "rampfloat"})", ZV_PARMTYPE_MULTIPARMLIST, ZV_PRM_SCRIPT_TYPE_RAMP_FLT},
        {R"({"type": "rampcolor", "folder": "simple"})", ZV_PARMTYPE_MULTIPARMLIST,
         ZV_PRM_SCRIPT_TYPE_RAMP_RGB},
    };
    // The same spare object serves all cases, so a folder type left over from the previous element
    // would fail the next one that expects 0.
    for (const auto& c : cases) {
        read(c.json);
        EXPECT_EQ(spare.record.type, c.type) << c.json;
        EXPECT_EQ(spare.record.folderType, c.folderType) << c.json;
    }
}

TEST_F(SpareGraphTemplateTest, MembersAndTheirDefaults) {
    read(R"({"type": "float"})");
    // A missing name reads as an empty string, whereas a missing label or condition stays null.
    EXPECT_EQ(text(spare.record.name), "");
    EXPECT_EQ(spare.record.label, nullptr);
    EXPECT_EQ(spare.record.size, 0);
    EXPECT_EQ(spare.record.hasRange, 0);
    EXPECT_EQ(spare.record.menuItemCount, 0);
    EXPECT_EQ(spare.record.disableWhen, nullptr);
    EXPECT_EQ(spare.parentIndex, -1);

    // Each member here is odd in its own way. The first of two equal keys wins, 3.0 is not
    // accepted as an integer size, and 1 is not accepted as a boolean. A label or condition that
    // is not a string counts as absent, and an empty range object still switches the range on,
    // with both limits 0.
    read(R"({"name": "n", "name": "second", "label": 5, "size": 3.0, "joinNext": 1, "labelNone": true,
             "disableWhen": "{ a == 1 }", "hideWhen": false, "range": {}})");
    EXPECT_EQ(text(spare.record.name), "n");
    EXPECT_EQ(spare.record.label, nullptr);
    EXPECT_EQ(spare.record.size, 0);
    EXPECT_EQ(spare.record.joinNext, 0);
    EXPECT_EQ(spare.record.labelNone, 1);
    EXPECT_EQ(text(spare.record.disableWhen), "{ a == 1 }");
    EXPECT_EQ(spare.record.hideWhen, nullptr);
    EXPECT_EQ(spare.record.hasRange, 1);
    EXPECT_EQ(spare.record.min, 0);
    EXPECT_EQ(spare.record.max, 0);
    EXPECT_EQ(spare.record.minIsStrict, 0);

    read(
        R"({"label": "L", "size": 4294967299, "range": {"min": -1, "max": 2, "minStrict": true, "maxStrict": 1}})");
    EXPECT_EQ(text(spare.record.label), "L");
    // 4294967299 is 2^32 + 3, and narrowing it to 32 bits keeps 3.
    EXPECT_EQ(spare.record.size, 3);
    EXPECT_EQ(spare.record.min, -1);
    EXPECT_EQ(spare.record.max, 2);
    EXPECT_EQ(spare.record.minIsStrict, 1);
    EXPECT_EQ(spare.record.maxIsStrict, 0);

    // Only an object counts as a range, so the array form is ignored.
    read(R"({"range": [0, 1]})");
    EXPECT_EQ(spare.record.hasRange, 0);
}

TEST_F(SpareGraphTemplateTest, DefaultsFillSlotsInOrder) {
    // The position in the array picks the slot and the JSON type picks which kind of default is
    // filled. "a" at position 1 goes to stringDefault1 and leaves defaults[1] at 0, true fills
    // neither kind, and the fifth value has no slot and is dropped.
    read(R"({"type": "string", "default": [1, "a", true, 4, 5]})");
    EXPECT_EQ(spare.record.defaults[0], 1);
    EXPECT_EQ(spare.record.defaults[1], 0);
    EXPECT_EQ(spare.record.defaults[2], 0);
    EXPECT_EQ(spare.record.defaults[3], 4);
    EXPECT_EQ(spare.record.stringDefault0, nullptr);
    EXPECT_EQ(text(spare.record.stringDefault1), "a");
    EXPECT_EQ(spare.record.stringDefault2, nullptr);
    EXPECT_EQ(spare.record.stringDefault3, nullptr);
}

TEST_F(SpareGraphTemplateTest, MenuItemsNeedAStringToken) {
    // An entry needs to be an array whose first item is a string, so "x", [1, "one"] and [] are
    // skipped without leaving gaps. The label falls back to the token when it is missing, as for
    // lo, or not a string, as for mid.
    read(R"({"type": "menu", "menu": [["lo"], ["hi", "High"], "x", [1, "one"], ["mid", 2], []]})");
    // Fatal, because the loop below indexes three entries.
    ASSERT_EQ(spare.record.menuItemCount, 3);
    std::vector<std::string> tokens, labels;
    for (int i = 0; i < 3; ++i) {
        tokens.push_back(text(spare.record.menuItems[i]));
        labels.push_back(text(spare.record.menuLabels[i]));
    }
    EXPECT_EQ(tokens, (std::vector<std::string>{"lo", "hi", "mid"}));
    EXPECT_EQ(labels, (std::vector<std::string>{"lo", "High", "mid"}));

    // Reading the next element into the same object starts afresh.
    read(R"({"type": "int", "default": [2]})");
    EXPECT_EQ(spare.record.menuItemCount, 0);
    EXPECT_EQ(spare.record.menuItems, nullptr);
}

TEST_F(SpareGraphTemplateTest, ParentFolderByNameOrTheRootWithAWarning) {
    read(R"({"name": "outer", "type": "folder", "folder": "collapsible"})");
    ASSERT_EQ(add(box, spare), 0) << message();
    // The folder was added last and has no content yet, so it is the final entry even though its
    // folder set came with it.
    const int32_t outer = session.getNode(box)->parms().count() - 1;

    read(R"({"name": "a", "type": "toggle", "parent": "outer"})");
    EXPECT_EQ(spare.parentIndex, outer);
    // An empty parent and one that is not a string both mean the root and are no cause for a
    // warning.
    read(R"({"name": "b", "type": "toggle", "parent": ""})");
    EXPECT_EQ(spare.parentIndex, -1);
    read(R"({"name": "c", "type": "toggle", "parent": 3})");
    EXPECT_EQ(spare.parentIndex, -1);
    EXPECT_EQ(std::string(warnings), "");

    // Neither scale nor later names a folder on the box at this point, so both fall back to the
    // root. Parents are looked up among what the node already holds, which is why a folder has to
    // be added before its contents.
    read(R"({"name": "d", "type": "toggle", "parent": "scale"})");
    EXPECT_EQ(spare.parentIndex, -1);
    read(R"({"name": "e", "type": "toggle", "parent": "later"})");
    EXPECT_EQ(spare.parentIndex, -1);
    EXPECT_EQ(std::string(warnings),
              "Missing folder scale for spare parameter d of /obj/geo1/box1, added to the root. "
              "Missing folder later for spare parameter e of /obj/geo1/box1, added to the root. ");
}

// What the writer puts into "spare" reads back into the same parameters.
TEST_F(SpareGraphTemplateTest, WrittenSparesReadBackUnchanged) {
    // The quotes in the first label test escaping, and the null second label tests a menu item
    // that has only a token.
    const char* const tokens[] = {"lo", "hi"};
    const char* const labels[] = {"Low \"quoted\"", nullptr};
    // Each record with the name of its parent folder (null: the root); a deque
    // keeps the references push returns.
    std::deque<std::pair<ZV_SpareParmTemplate, const char*>> records;
    // Appends a zeroed record and returns a reference into the deque, so the caller can fill in
    // further fields after the push. The order of the pushes is the order of adding, so a folder
    // is pushed before anything that names it as parent.
    const auto push = [&](ZV_ParmType type, const char* name,
                          const char* parent = nullptr) -> ZV_SpareParmTemplate& {
        ZV_SpareParmTemplate r{};
        r.type = type;
        r.name = name;
        records.emplace_back(r, parent);
        return records.back().first;
    };
    ZV_SpareParmTemplate& outer = push(ZV_PARMTYPE_FOLDER, "outer");
    outer.label = "Outer";
    outer.folderType = ZV_PRM_SCRIPT_TYPE_GROUPCOLLAPSIBLE;
    ZV_SpareParmTemplate& amount = push(ZV_PARMTYPE_FLOAT, "amount", "outer");
    amount.size = 3;
    // 0.1 has no exact binary form, so it comes back equal only if enough digits are written. Slot
    // 1 is left at 0 between two set values to check that positions survive.
    amount.defaults[0] = 0.1;
    amount.defaults[2] = -2;
    amount.hasRange = 1;
    amount.min = -5;
    amount.max = 5;
    amount.minIsStrict = 1;
    amount.joinNext = 1;
    amount.disableWhen = "{ mode == lo }";
    ZV_SpareParmTemplate& mode = push(ZV_PARMTYPE_INT, "mode", "outer");
    mode.label = "Mode";
    mode.menuItemCount = 2;
    mode.menuItems = tokens;
    mode.menuLabels = labels;
    mode.defaults[0] = 1;
    mode.hasRange = 1;
    mode.max = 3;
    ZV_SpareParmTemplate& tex = push(ZV_PARMTYPE_PATH_FILE_IMAGE, "tex");
    tex.size = 2;
    // The tab character has to be escaped in JSON and restored on reading.
    tex.stringDefault0 = "a\tb.png";
    tex.labelNone = 1;
    tex.hideWhen = "{ amount > 1 }";
    ZV_SpareParmTemplate& count = push(ZV_PARMTYPE_INT, "count");
    count.defaults[0] = 4;
    count.hasRange = 1;
    count.min = 1;
    count.max = 9;
    count.minIsStrict = 1;
    count.maxIsStrict = 1;
    push(ZV_PARMTYPE_TOGGLE, "flag").defaults[0] = 1;
    push(ZV_PARMTYPE_FOLDER, "one");
    push(ZV_PARMTYPE_FOLDER, "two").folderType = ZV_PRM_SCRIPT_TYPE_GROUPTABS;
    // Goes into "one" after its sibling "two" exists, so it is inserted in the middle of the list
    // and not at its end.
    push(ZV_PARMTYPE_FOLDER, "deep", "one").folderType = ZV_PRM_SCRIPT_TYPE_GROUPSIMPLE;
    push(ZV_PARMTYPE_LABEL, "note", "deep").label = "Read me";
    push(ZV_PARMTYPE_SEPARATOR, "sep");
    ZV_SpareParmTemplate& fall = push(ZV_PARMTYPE_MULTIPARMLIST, "fall");
    fall.label = "Falloff";
    fall.folderType = ZV_PRM_SCRIPT_TYPE_RAMP_FLT;
    push(ZV_PARMTYPE_MULTIPARMLIST, "grad").folderType = ZV_PRM_SCRIPT_TYPE_RAMP_RGB;

    params::ParmsList& parms = session.getNode(box)->parms();
    // Searched again for each record, because adding into an earlier folder shifts the indices
    // behind it.
    const auto folderNamed = [&](const char* name) {
        for (int32_t i = 0; i < parms.count(); ++i) {
            if (parms.templateAt(i)->type == params::kTypeFolder && parms.parmAt(i)->name == name) {
                return i;
            }
        }
        return -1;
    };
    for (const auto& [record, parent] : records) {
        ASSERT_EQ(session.addSpareParm(box, record, parent ? folderNamed(parent) : -1, nullptr), 0)
            << record.name << ": " << message();
    }
    TrackedString written;
    writeGraphSpares(written, parms);
    // The writer yields a fragment meant to follow other members of an object. Dropping the
    // leading comma and space and adding braces, as done below, turns it into a document of its
    // own.
    ASSERT_EQ(written.rfind(", \"spare\": [", 0), 0u) << written;

    const int32_t copy = create(geo1, "box", "box2");
    const std::string json = "{" + std::string(written.substr(2)) + "}";
    simdjson::dom::element root;
    ASSERT_EQ(parser.parse(json).get(root), simdjson::SUCCESS) << json;
    simdjson::dom::array spares;
    ASSERT_EQ(root["spare"].get_array().get(spares), simdjson::SUCCESS);
    for (const simdjson::dom::element e : spares) {
        GraphSpareTemplate t;
        // A fresh object per element that lives until the parameter is added. The parser must not
        // be used again inside the loop, since the elements still point into it.
        buildSpareTemplate(*session.getNode(copy), "/obj/geo1/box2", e, warnings, t);
        ASSERT_EQ(add(copy, t), 0) << std::string(t.name) << ": " << message();
    }
    // An empty text shows that each parent was found when needed, so folders were written ahead of
    // their contents.
    EXPECT_EQ(std::string(warnings), "");
    TrackedString rewritten;
    const params::ParmsList& copied = session.getNode(copy)->parms();
    writeGraphSpares(rewritten, copied);
    EXPECT_EQ(std::string(rewritten), std::string(written));
    ASSERT_EQ(copied.count(), parms.count());
    // Equal text alone could hide a field that the writer leaves out both times, so the templates
    // are compared as well. The count check above keeps the indexing in range.
    for (int32_t i = 0; i < parms.count(); ++i) {
        const params::Template& a = *parms.templateAt(i);
        const params::Template& b = *copied.templateAt(i);
        EXPECT_EQ(b.name, a.name) << i;
        EXPECT_EQ(b.type, a.type) << i;
        EXPECT_EQ(b.parent, a.parent) << a.name;
        EXPECT_EQ(b.childIndex, a.childIndex) << a.name;
        EXPECT_EQ(b.childCount, a.childCount) << a.name;
        EXPECT_EQ(b.spare, a.spare) << a.name;
        EXPECT_EQ(b.folderKind, a.folderKind) << a.name;
        EXPECT_EQ(std::vector<double>(b.defaults.begin(), b.defaults.end()),
                  std::vector<double>(a.defaults.begin(), a.defaults.end()))
            << a.name;
    }
}

}  // namespace
}  // namespace zv::test
