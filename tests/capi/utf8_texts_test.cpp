// Texts that are not UTF-8 are refused where they enter the engine, so every
// text it takes comes back from the graph documents it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "capi/capi_test_support.h"
#include "support/scratch_files.h"

namespace {

namespace fs = std::filesystem;

// Well-formed bytes with a label for the failure trace. The tests pass the bytes on with c_str(),
// so a sequence must not contain a zero byte, which would cut it short.
struct Sequence {
    const char* label;
    std::string bytes;
};

// Bytes that are not UTF-8, and how a message that quotes them shows them:
// each ill-formed run as U+FFFD.
struct IllFormed {
    const char* label;
    std::string bytes;
    // The expected text in a message, which can be longer than the bytes: one bad byte becomes the
    // three bytes of U+FFFD.
    std::string shown;
};

// Must stay defined above kRefused, whose initialiser copies it: objects of one source file are
// initialised in the order of their definitions.
const std::string kReplacement = "\xef\xbf\xbd";

// The number of replacements follows how far a sequence could still have become a character. E2 82
// is a proper beginning, so its two bytes give one U+FFFD. After ED the byte A0 is not allowed, so
// ED, A0 and 80 each give their own, three in all. In C3 41 just the C3 is replaced and the letter
// A survives.
const IllFormed kRefused[] = {
    {"FF", "\xff", kReplacement},
    {"FF FE", "\xff\xfe", kReplacement + kReplacement},
    {"overlong C0 80", "\xc0\x80", kReplacement + kReplacement},
    {"surrogate ED A0 80", "\xed\xa0\x80", kReplacement + kReplacement + kReplacement},
    {"above U+10FFFF F4 90 80 80", "\xf4\x90\x80\x80",
     kReplacement + kReplacement + kReplacement + kReplacement},
    {"cut off E2 82 at the end", "a\xe2\x82", "a" + kReplacement},
    {"stray continuation 80", "a\x80z", "a" + kReplacement + "z"},
    {"missing continuation C3 41", "\xc3\x41", kReplacement + "A"},
};

// Control characters are valid UTF-8 too. Those below 0x20 have to be escaped in JSON, so 01 and
// the newline also test the writing and reading of escapes.
const Sequence kTaken[] = {
    {"C3 A4", "\xc3\xa4"},
    {"01", "\x01"},
    {"7F", "\x7f"},
    {"0A", "a\nb"},
    {"F0 9F 98 80", "\xf0\x9f\x98\x80"},
};

// A session for the length of a scope.
class OpenSession {
public:
    // The checks are EXPECT and not ASSERT, because a fatal gtest assertion returns from its
    // function in a way a constructor does not allow.
    OpenSession() {
        int32_t created = -1;
        EXPECT_EQ(zvCreateSession(&created), ZV_RESULT_SUCCESS);
        // The session is created through a signed integer, while the other calls take it unsigned.
        id = static_cast<uint32_t>(created);
    }
    // Runs on every way out of the scope, so a test that an ASSERT ends early still closes its
    // session.
    ~OpenSession() { EXPECT_EQ(zvCloseSession(id), ZV_RESULT_SUCCESS); }
    // A copy would hold the same id and close the session a second time.
    OpenSession(const OpenSession&) = delete;
    OpenSession& operator=(const OpenSession&) = delete;

    uint32_t id = 0;
};

// The node at an absolute path, or -1.
ZV_NodeId nodeAt(uint32_t s, const std::string& path) {
    // Two steps that belong together: the first call composes the list and gives its size, the
    // second fetches it into a buffer of that size.
    int32_t count = 0;
    EXPECT_EQ(zvComposeChildNodeList(s, 0, 0, 0, 1, &count), ZV_RESULT_SUCCESS);
    std::vector<ZV_NodeId> ids(static_cast<size_t>(count));
    if (count > 0) {
        EXPECT_EQ(zvGetComposedChildNodeList(s, 0, ids.data(), count), ZV_RESULT_SUCCESS);
    }
    for (ZV_NodeId node : ids) {
        ZV_NodeInfo info{};
        EXPECT_EQ(zvGetNodeInfo(s, node, &info), ZV_RESULT_SUCCESS);
        // Nodes are compared by full path, so equal names under different parents are not mixed
        // up.
        if (handleText(s, info.pathHandle) == path) {
            return node;
        }
    }
    return -1;
}

// The record of the node's parameter of that name; id -1 when it has none.
ZV_ParmInfo parmNamed(uint32_t s, ZV_NodeId node, const std::string& name) {
    ZV_NodeInfo info{};
    EXPECT_EQ(zvGetNodeInfo(s, node, &info), ZV_RESULT_SUCCESS);
    // Room for at least one record, so that data() points at storage even for a node without
    // parameters.
    std::vector<ZV_ParmInfo> records(static_cast<size_t>(info.parmCount > 0 ? info.parmCount : 1));
    if (info.parmCount > 0) {
        EXPECT_EQ(zvGetParameters(s, node, records.data(), 0, info.parmCount), ZV_RESULT_SUCCESS);
        for (int32_t i = 0; i < info.parmCount; ++i) {
            if (handleText(s, records[static_cast<size_t>(i)].nameHandle) == name) {
                return records[static_cast<size_t>(i)];
            }
        }
    }
    // The id is set to -1 explicitly, because the zero from the braces could pass for the first
    // parameter.
    ZV_ParmInfo none{};
    none.id = -1;
    return none;
}

// Goes from the parameter to its first string value, then from the returned handle to the text.
// The index is stringValueStart and not the parameter's id, since values are numbered apart from
// parameters.
std::string stringValue(uint32_t s, ZV_NodeId node, const ZV_ParmInfo& parm) {
    int32_t handle = -1;
    EXPECT_EQ(zvGetParmStringValues(s, node, 0, &handle, parm.stringValueStart, 1), ZV_RESULT_SUCCESS);
    return handleText(s, handle);
}

// The token and label of menu item `item` of the parameter.
ZV_ParmChoiceInfo choiceOf(uint32_t s, ZV_NodeId node, const ZV_ParmInfo& parm, int32_t item) {
    // The handles start at -1, so a call that fills nothing in does not leave 0 behind as if it
    // were a handle.
    ZV_ParmChoiceInfo choice{};
    choice.labelHandle = -1;
    choice.tokenHandle = -1;
    // The choices of a node lie in one sequence; choiceStart is where this parameter's items
    // begin, so item 1 is the second entry of its menu.
    EXPECT_EQ(zvGetParmChoiceLists(s, node, &choice, parm.choiceStart + item, 1), ZV_RESULT_SUCCESS);
    return choice;
}

// Describes one string per point. The same description has to go with adding, writing and reading
// the attribute, so it is built in one place.
ZV_AttributeInfo pointStrings() {
    ZV_AttributeInfo info{};
    info.owner = ZV_ATTROWNER_POINT;
    info.storage = ZV_STORAGETYPE_STRING;
    info.tupleSize = 1;
    return info;
}

// Fields that the caller does not set stay zero or null. The name is kept as a pointer, so it must
// live until the record has been used.
ZV_SpareParmTemplate spare(ZV_ParmType type, const char* name) {
    ZV_SpareParmTemplate r{};
    r.type = type;
    r.name = name;
    return r;
}

// A place where a text enters: what holds it, the call that stores it, and
// how a session shows it again.
struct EntryPoint {
    const char* name;
    const char* path;  // of the node that takes the text
    // Prepares a new session up to the state just before the call under test.
    std::function<void(uint32_t)> build;
    // Returns the result of the call under test unchecked, since one test expects it to succeed
    // and another to be refused.
    std::function<ZV_Result(uint32_t, ZV_NodeId, const std::string&)> set;
    // Has to work in any session that holds the node, including one that has only loaded the
    // document.
    std::function<std::string(uint32_t, ZV_NodeId)> read;
    // The exact call result expected when the text is refused.
    std::string refusal;
    // What read gives after set took the text.
    std::function<std::string(const std::string&)> stored = [](const std::string& text) {
        // By default the text is read back as it was given; entries that put it inside a longer
        // text replace this function.
        return text;
    };
};

// A failure is recorded without stopping the caller, which then gets an id of -1.
ZV_NodeId createNode(uint32_t s, ZV_NodeId parent, const char* type, const char* name) {
    ZV_NodeId id = -1;
    EXPECT_EQ(zvCreateNode(s, parent, type, name, 0, &id), ZV_RESULT_SUCCESS) << type;
    return id;
}

// A null object "/obj/null1" that takes spare parameters.
void nullObject(uint32_t s) {
    createNode(s, 0, "null", "null1");
}

// The record and the strings it points to belong to the caller and stay alive until the call
// returns.
ZV_Result addSpare(uint32_t s, ZV_NodeId node, const ZV_SpareParmTemplate& r) {
    return zvAddSpareParm(s, node, &r, -1, nullptr);
}

// Two points with the point string attribute "label", both "kept", committed.
void inputPoints(uint32_t s) {
    ZV_NodeId node = -1;
    // These assertions end just this helper when they fail; the test that called it goes on.
    ASSERT_EQ(zvCreateInputNode(s, createNode(s, 0, "geo", "geo1"), &node, "pts"), ZV_RESULT_SUCCESS);
    ZV_PartInfo part{};
    part.type = ZV_PARTTYPE_MESH;
    part.pointCount = 2;
    // The point count comes first, then the attribute, then its values, which are written for
    // exactly those two points.
    ASSERT_EQ(zvSetPartInfo(s, node, 0, &part), ZV_RESULT_SUCCESS);
    const ZV_AttributeInfo info = pointStrings();
    ASSERT_EQ(zvAddAttribute(s, node, 0, "label", &info), ZV_RESULT_SUCCESS);
    const char* const kept[] = {"kept", "kept"};
    ASSERT_EQ(zvSetAttributeStringData(s, node, 0, "label", &info, kept, 0, 2), ZV_RESULT_SUCCESS);
    // After this commit the geometry holds "kept" twice, the state that a refused write must leave
    // in place.
    ASSERT_EQ(zvCommitGeo(s, node), ZV_RESULT_SUCCESS);
}

// The tested text goes between head and tail, inside the quoted path of a ch() call. With C3 A4
// the whole expression is ch("../aä/sizex"); no node of that name is built.
const std::string kExpressionHead = "ch(\"../a";
const std::string kExpressionTail = "/sizex\")";

// Each entry puts the tested text behind a valid one wherever the call takes several, so a check
// of just the first text would not be enough to pass.
std::vector<EntryPoint> entryPoints() {
    return {
        {"zvSetParmStringValue", "/obj/geo1/w",
         [](uint32_t s) { createNode(s, createNode(s, 0, "geo", "geo1"), "attribwrangle", "w"); },
         [](uint32_t s, ZV_NodeId node, const std::string& text) {
             // The parameter id is looked up by name at each call, so the test does not depend on
             // the position of "snippet" in the node.
             return zvSetParmStringValue(s, node, text.c_str(), parmNamed(s, node, "snippet").id, 0);
         },
         [](uint32_t s, ZV_NodeId node) { return stringValue(s, node, parmNamed(s, node, "snippet")); },
         "The parameter value is not valid UTF-8."},
        // Element 0 changes too, so a refusal that wrote part of the values
        // shows in the committed geometry.
        {"zvSetAttributeStringData and zvCommitGeo", "/obj/geo1/input_pts", inputPoints,
         [](uint32_t s, ZV_NodeId node, const std::string& text) {
             const ZV_AttributeInfo info = pointStrings();
             const char* const values[] = {"fresh", text.c_str()};
             // The result is kept while the commit runs, and the commit runs even after a refusal.
             // The test then still expects the call result to hold the refusal of this call.
             const ZV_Result set = zvSetAttributeStringData(s, node, 0, "label", &info, values, 0, 2);
             EXPECT_EQ(zvCommitGeo(s, node), ZV_RESULT_SUCCESS);
             return set;
         },
         [](uint32_t s, ZV_NodeId node) {
             // The attribute is read from cooked geometry. A session that has just loaded the
             // document has not cooked the node yet, so the read does it itself.
             EXPECT_EQ(zvCookNode(s, node, nullptr), ZV_RESULT_SUCCESS);
             EXPECT_EQ(zvWaitCook(s, node, -1), ZV_RESULT_SUCCESS);
             ZV_AttributeInfo info = pointStrings();
             int32_t handles[2] = {-1, -1};
             EXPECT_EQ(zvGetAttributeStringData(s, node, 0, "label", &info, handles, 0, 2),
                       ZV_RESULT_SUCCESS);
             // Both elements go into one string, so a change to either shows: C3 A4 reads back as
             // "fresh|ä".
             return handleText(s, handles[0]) + "|" + handleText(s, handles[1]);
         },
         "The text of element 1 of \"label\" is not valid UTF-8.",
         [](const std::string& text) {
             return "fresh|" + text;
         }},
        {"zvAddSpareParm label", "/obj/null1", nullObject,
         [](uint32_t s, ZV_NodeId node, const std::string& text) {
             ZV_SpareParmTemplate r = spare(ZV_PARMTYPE_FLOAT, "amp");
             r.label = text.c_str();
             return addSpare(s, node, r);
         },
         [](uint32_t s, ZV_NodeId node) { return handleText(s, parmNamed(s, node, "amp").labelHandle); },
         "The parameter label is not valid UTF-8."},
        {"zvAddSpareParm string default", "/obj/null1", nullObject,
         [](uint32_t s, ZV_NodeId node, const std::string& text) {
             ZV_SpareParmTemplate r = spare(ZV_PARMTYPE_STRING, "note");
             // Two components, with the tested text as the second default and a valid one before
             // it.
             r.size = 2;
             r.stringDefault0 = "first";
             r.stringDefault1 = text.c_str();
             return addSpare(s, node, r);
         },
         [](uint32_t s, ZV_NodeId node) {
             ZV_ParmInfo note = parmNamed(s, node, "note");
             // Moves this local copy on to the second component, as stringValue reads the one
             // value at stringValueStart.
             ++note.stringValueStart;
             return stringValue(s, node, note);
         },
         "A string default is not valid UTF-8."},
        {"zvAddSpareParm menu token", "/obj/null1", nullObject,
         [](uint32_t s, ZV_NodeId node, const std::string& text) {
             // The valid first token leaves the second as the one reason for a refusal; the reader
             // below asks for item 1 to match.
             const char* const tokens[] = {"first", text.c_str()};
             ZV_SpareParmTemplate r = spare(ZV_PARMTYPE_INT, "mode");
             r.menuItemCount = 2;
             r.menuItems = tokens;
             return addSpare(s, node, r);
         },
         [](uint32_t s, ZV_NodeId node) {
             return handleText(s, choiceOf(s, node, parmNamed(s, node, "mode"), 1).tokenHandle);
         },
         "A menu item token is not valid UTF-8."},
        {"zvAddSpareParm menu label", "/obj/null1", nullObject,
         [](uint32_t s, ZV_NodeId node, const std::string& text) {
             // Both tokens are valid, so the refusal must come from the label.
             const char* const tokens[] = {"first", "second"};
             const char* const labels[] = {"First", text.c_str()};
             ZV_SpareParmTemplate r = spare(ZV_PARMTYPE_INT, "mode");
             r.menuItemCount = 2;
             r.menuItems = tokens;
             r.menuLabels = labels;
             return addSpare(s, node, r);
         },
         [](uint32_t s, ZV_NodeId node) {
             return handleText(s, choiceOf(s, node, parmNamed(s, node, "mode"), 1).labelHandle);
         },
         "A menu item label is not valid UTF-8."},
        {"zvAddSpareParm disable condition", "/obj/null1", nullObject,
         [](uint32_t s, ZV_NodeId node, const std::string& text) {
             ZV_SpareParmTemplate r = spare(ZV_PARMTYPE_TOGGLE, "gate");
             // The condition is treated as plain text here: even byte 01, which is no condition,
             // is expected to be taken and read back unchanged.
             r.disableWhen = text.c_str();
             return addSpare(s, node, r);
         },
         [](uint32_t s, ZV_NodeId node) {
             return handleText(s, parmNamed(s, node, "gate").disableWhenHandle);
         },
         "The disable condition is not valid UTF-8."},
        {"zvAddSpareParm hide condition", "/obj/null1", nullObject,
         [](uint32_t s, ZV_NodeId node, const std::string& text) {
             ZV_SpareParmTemplate r = spare(ZV_PARMTYPE_TOGGLE, "gate");
             r.hideWhen = text.c_str();
             return addSpare(s, node, r);
         },
         [](uint32_t s, ZV_NodeId node) { return handleText(s, parmNamed(s, node, "gate").hideWhenHandle); },
         "The hide condition is not valid UTF-8."},
        {"zvSetParmExpression", "/obj/geo1/b",
         [](uint32_t s) { createNode(s, createNode(s, 0, "geo", "geo1"), "box", "b"); },
         [](uint32_t s, ZV_NodeId node, const std::string& text) {
             // The expression as a whole is well-formed only if the text is, since head and tail
             // are ASCII.
             const std::string expression = kExpressionHead + text + kExpressionTail;
             return zvSetParmExpression(s, node, expression.c_str(), parmNamed(s, node, "size").id, 0);
         },
         [](uint32_t s, ZV_NodeId node) {
             int32_t handle = -1;
             // Gives back the expression's source text and not its value, which is why the stored
             // function below wraps the text again.
             EXPECT_EQ(zvGetParmExpression(s, node, "size", 0, &handle), ZV_RESULT_SUCCESS);
             return handleText(s, handle);
         },
         "The expression is not valid UTF-8.",
         [](const std::string& text) {
             return kExpressionHead + text + kExpressionTail;
         }},
    };
}

class Utf8Texts : public ::testing::Test {
protected:
    // Belongs to the fixture, which gtest builds anew for each test, so tests share no files.
    zv::test::ScratchDir scratch;
};

// Each pair of entry point and byte sequence gets its own session, so an earlier refusal cannot
// influence a later one.
TEST_F(Utf8Texts, IllFormedTextsAreRefusedAndChangeNothing) {
    for (const EntryPoint& entry : entryPoints()) {
        for (const IllFormed& sequence : kRefused) {
            SCOPED_TRACE(std::string(entry.name) + ", " + sequence.label);
            OpenSession a;
            entry.build(a.id);
            const ZV_NodeId node = nodeAt(a.id, entry.path);
            // Stops here if the node is not found, since the calls below would otherwise be tested
            // against the id -1.
            ASSERT_GE(node, 0);
            // Taken after build, so the comparison at the end concerns nothing but the refused
            // call.
            const std::string before = graphTextOf(a.id);
            EXPECT_EQ(entry.set(a.id, node, sequence.bytes), ZV_RESULT_INVALID_ARGUMENT);
            // Read directly after the call under test, before the graph is written out again.
            EXPECT_EQ(callResultOf(a.id), entry.refusal);
            EXPECT_EQ(graphTextOf(a.id), before);
        }
    }
}

// Each text the engine takes reads back the same from its session, from the
// document loaded into another session and from the saved file loaded again,
// and both loads write the same document.
TEST_F(Utf8Texts, WellFormedTextsComeBackFromDocuments) {
    // One file name serves all rounds: each save replaces the previous document before it is
    // loaded.
    const fs::path file = scratch.path / "texts.zvg";
    for (const EntryPoint& entry : entryPoints()) {
        for (const Sequence& sequence : kTaken) {
            SCOPED_TRACE(std::string(entry.name) + ", " + sequence.label);
            // The expectation comes from the entry, because some entry points store more than the
            // bare text.
            const std::string expected = entry.stored(sequence.bytes);
            OpenSession a;
            entry.build(a.id);
            const ZV_NodeId node = nodeAt(a.id, entry.path);
            ASSERT_GE(node, 0);
            ASSERT_EQ(entry.set(a.id, node, sequence.bytes), ZV_RESULT_SUCCESS) << callResultOf(a.id);
            EXPECT_EQ(entry.read(a.id, node), expected);
            // This text is the reference for both loads below: each must hold the same value and
            // write the same document again.
            const std::string document = graphTextOf(a.id);
            ASSERT_EQ(zvSaveGraph(a.id, file.c_str()), ZV_RESULT_SUCCESS);

            OpenSession fromText;
            ASSERT_EQ(zvLoadGraphString(fromText.id, document.c_str(), 0), ZV_RESULT_SUCCESS)
                << callResultOf(fromText.id);
            EXPECT_EQ(callResultOf(fromText.id), "Graph loaded");
            // The node is looked up by path in each session, because an id from the first session
            // need not name the same node here.
            EXPECT_EQ(entry.read(fromText.id, nodeAt(fromText.id, entry.path)), expected);
            EXPECT_EQ(graphTextOf(fromText.id), document);

            OpenSession fromFile;
            ASSERT_EQ(zvLoadGraph(fromFile.id, file.c_str(), 0), ZV_RESULT_SUCCESS)
                << callResultOf(fromFile.id);
            // The file was written by zvSaveGraph and not from the string above, so saving to disk
            // is tested separately from graphTextOf.
            EXPECT_EQ(entry.read(fromFile.id, nodeAt(fromFile.id, entry.path)), expected);
            EXPECT_EQ(graphTextOf(fromFile.id), document);
        }
    }
}

// Names follow rules of ASCII letters and digits, so no name takes these
// bytes either.
TEST_F(Utf8Texts, NamesTakeNoIllFormedBytes) {
    for (const IllFormed& sequence : kRefused) {
        SCOPED_TRACE(sequence.label);
        OpenSession a;
        const uint32_t s = a.id;
        const ZV_NodeId geo = createNode(s, 0, "geo", "geo1");
        const ZV_NodeId object = createNode(s, 0, "null", "null1");
        // A validly named parameter must exist, so that the rename below can fail on nothing but
        // the new name.
        ASSERT_EQ(addSpare(s, object, spare(ZV_PARMTYPE_FLOAT, "amp")), ZV_RESULT_SUCCESS);
        ZV_NodeId input = -1;
        ASSERT_EQ(zvCreateInputNode(s, geo, &input, "pts"), ZV_RESULT_SUCCESS);
        ZV_PartInfo part{};
        part.type = ZV_PARTTYPE_MESH;
        part.pointCount = 1;
        // The input node gets a real part for the same reason: the attribute and the groups have
        // somewhere to go, and just their names are wrong.
        ASSERT_EQ(zvSetPartInfo(s, input, 0, &part), ZV_RESULT_SUCCESS);
        // One snapshot covers all the refusals below: if any of them changed the graph, the final
        // comparison fails.
        const std::string before = graphTextOf(s);

        const char* name = sequence.bytes.c_str();
        ZV_NodeId made = -1;
        const ZV_AttributeInfo info = pointStrings();
        EXPECT_EQ(zvCreateNode(s, geo, "box", name, 0, &made), ZV_RESULT_INVALID_ARGUMENT);
        EXPECT_EQ(zvCreateInputNode(s, geo, &made, name), ZV_RESULT_INVALID_ARGUMENT);
        EXPECT_EQ(zvRenameNode(s, geo, name), ZV_RESULT_INVALID_ARGUMENT);
        EXPECT_EQ(addSpare(s, object, spare(ZV_PARMTYPE_FLOAT, name)), ZV_RESULT_INVALID_ARGUMENT);
        EXPECT_EQ(zvRenameSpareParm(s, object, parmNamed(s, object, "amp").id, name),
                  ZV_RESULT_INVALID_ARGUMENT);
        EXPECT_EQ(zvAddAttribute(s, input, 0, name, &info), ZV_RESULT_INVALID_ARGUMENT);
        EXPECT_EQ(zvAddGroup(s, input, 0, ZV_GROUPTYPE_POINT, name), ZV_RESULT_INVALID_ARGUMENT);
        EXPECT_EQ(graphTextOf(s), before);
    }
}

// An input node of geometry object "geo1" with a mesh part of one point.
ZV_NodeId inputPart(uint32_t s) {
    // A part of one point is enough, since the calls that use it write at most one entry. Nothing
    // is committed here.
    ZV_NodeId node = -1;
    EXPECT_EQ(zvCreateInputNode(s, createNode(s, 0, "geo", "geo1"), &node, "pts"), ZV_RESULT_SUCCESS);
    ZV_PartInfo part{};
    part.type = ZV_PARTTYPE_MESH;
    part.pointCount = 1;
    EXPECT_EQ(zvSetPartInfo(s, node, 0, &part), ZV_RESULT_SUCCESS);
    return node;
}

// Differs from pointStrings just in its storage type, so owner and tuple size stay in step.
ZV_AttributeInfo pointFloats() {
    ZV_AttributeInfo info = pointStrings();
    info.storage = ZV_STORAGETYPE_FLOAT;
    return info;
}

// A maps baker "/obj/g/baker1" over a textured grid, its 8 x 8 maps rendered.
ZV_NodeId renderedBaker(uint32_t s) {
    const char* document =
        R"({"format": "zorvan.graph", "version": 1, "nodes": [{"path": "/obj/g", "type": "geo"}, )"
        R"({"path": "/obj/g/grid1", "type": "grid"}, )"
        R"({"path": "/obj/g/texture1", "type": "texture", "inputs": [{"input": 0, "from": "/obj/g/grid1"}]}, )"
        R"({"path": "/obj/g/baker1", "type": "maps_baker", "parms": {"i2Resolution": [8, 8]}, )"
        R"("inputs": [{"input": 0, "from": "/obj/g/texture1"}]}]})";
    // The whole chain of grid, texture and baker comes from one document, which also makes the
    // connections.
    EXPECT_EQ(zvLoadGraphString(s, document, 0), ZV_RESULT_SUCCESS) << callResultOf(s);
    const ZV_NodeId baker = nodeAt(s, "/obj/g/baker1");
    // Images can be extracted only once the maps exist, so the rendering belongs to the
    // preparation.
    EXPECT_EQ(zvRenderTextureToImage(s, baker, -1), ZV_RESULT_SUCCESS) << callResultOf(s);
    return baker;
}

// A call whose refusal quotes a text of its caller: the call with that text
// in a new session, its result, and its message around the text as shown.
struct QuotingCall {
    const char* name;
    // Builds whatever scene the call needs by itself, so the test just supplies a new session.
    std::function<ZV_Result(uint32_t, const std::string&)> call;
    ZV_Result result;
    // Takes the text as shown, with its replacements, and not the bytes that were passed to the
    // call.
    std::function<std::string(const std::string&)> message;
};

std::vector<QuotingCall> quotingCalls(const fs::path& scratch) {
    // Makes one call function per group type; the type is captured by value because the function
    // outlives this scope.
    const auto groupAdded = [](ZV_GroupType type) {
        return [type](uint32_t s, const std::string& text) {
            return zvAddGroup(s, inputPart(s), 0, type, text.c_str());
        };
    };
    const auto invalidGroupName = [](const std::string& shown) {
        return "Invalid group name \"" + shown + "\".";
    };
    const auto noAttribute = [](const std::string& shown) {
        return "No attribute \"" + shown + "\": add it with zvAddAttribute.";
    };
    // A folder named after the text holds what the loads are given.
    const auto inFolder = [scratch](const std::string& text, const char* name) {
        // The folder's name carries the tested bytes, so they reach the message as part of the
        // path. The prefix "in" keeps the name from consisting of those bytes alone. The folder is
        // created before the path is handed out.
        fs::create_directories(scratch / ("in" + text));
        return (scratch / ("in" + text) / name).string();
    };
    // Puts the expected path together as plain text, since the replaced form names no folder that
    // exists on disk.
    const auto shownIn = [scratch](const std::string& shown, const char* name) {
        return scratch.string() + "/in" + shown + "/" + name;
    };
    return {
        {"zvAddAttribute",
         [](uint32_t s, const std::string& text) {
             // The description is valid, so the name is all that can be refused.
             const ZV_AttributeInfo info = pointFloats();
             return zvAddAttribute(s, inputPart(s), 0, text.c_str(), &info);
         },
         ZV_RESULT_INVALID_ARGUMENT,
         [](const std::string& shown) {
             return "Invalid attribute name \"" + shown + "\".";
         }},
        {"zvAddGroup point", groupAdded(ZV_GROUPTYPE_POINT), ZV_RESULT_INVALID_ARGUMENT, invalidGroupName},
        {"zvAddGroup primitive", groupAdded(ZV_GROUPTYPE_PRIM), ZV_RESULT_INVALID_ARGUMENT, invalidGroupName},
        {"zvAddGroup edge", groupAdded(ZV_GROUPTYPE_EDGE), ZV_RESULT_INVALID_ARGUMENT, invalidGroupName},
        {"zvSetAttributeFloatData",
         [](uint32_t s, const std::string& text) {
             const ZV_AttributeInfo info = pointFloats();
             // One value for the part's one point: range and type fit, and the call fails because
             // the attribute was never added.
             const float values[] = {1.0f};
             return zvSetAttributeFloatData(s, inputPart(s), 0, text.c_str(), &info, values, 0, 1);
         },
         ZV_RESULT_INVALID_ARGUMENT, noAttribute},
        {"zvSetAttributeStringData",
         [](uint32_t s, const std::string& text) {
             // The value itself is valid UTF-8, so the message has to be about the name and not
             // about an element's text.
             const ZV_AttributeInfo info = pointStrings();
             const char* const values[] = {"kept"};
             return zvSetAttributeStringData(s, inputPart(s), 0, text.c_str(), &info, values, 0, 1);
         },
         ZV_RESULT_INVALID_ARGUMENT, noAttribute},
        {"zvDeleteAttribute",
         [](uint32_t s, const std::string& text) {
             const ZV_AttributeInfo info = pointFloats();
             return zvDeleteAttribute(s, inputPart(s), 0, text.c_str(), &info);
         },
         ZV_RESULT_INVALID_ARGUMENT,
         [](const std::string& shown) {
             return "No attribute \"" + shown + "\" of this owner.";
         }},
        {"zvDeleteGroup",
         [](uint32_t s, const std::string& text) {
             // The group was never added, so the deletion fails and quotes the name.
             return zvDeleteGroup(s, inputPart(s), 0, ZV_GROUPTYPE_POINT, text.c_str());
         },
         ZV_RESULT_INVALID_ARGUMENT,
         [](const std::string& shown) {
             return "No group \"" + shown + "\" of this type.";
         }},
        {"zvSetGroupMembership point",
         [](uint32_t s, const std::string& text) {
             // No group was added to the part, which is why this message speaks of a missing group
             // and not of an invalid name.
             const int32_t values[] = {1};
             return zvSetGroupMembership(s, inputPart(s), 0, ZV_GROUPTYPE_POINT, text.c_str(), values, 0, 1);
         },
         ZV_RESULT_INVALID_ARGUMENT,
         [](const std::string& shown) {
             return "No group \"" + shown + "\": add it with zvAddGroup.";
         }},
        {"zvSetGroupMembership edge",
         [](uint32_t s, const std::string& text) {
             // Two numbers for a count of one: an edge entry takes two, where a point entry takes
             // one.
             const int32_t values[] = {0, 0};
             return zvSetGroupMembership(s, inputPart(s), 0, ZV_GROUPTYPE_EDGE, text.c_str(), values, 0, 1);
         },
         ZV_RESULT_INVALID_ARGUMENT,
         [](const std::string& shown) {
             return "No edge group \"" + shown + "\": add it with zvAddGroup.";
         }},
        {"zvLoadGraph of a folder",
         [inFolder](uint32_t s, const std::string& text) {
             const std::string path = inFolder(text, "graph");
             // A folder stands where the graph file is expected, so the load fails on the kind of
             // entry and quotes its path.
             fs::create_directories(path);
             return zvLoadGraph(s, path.c_str(), 0);
         },
         ZV_RESULT_FAILURE,
         [shownIn](const std::string& shown) {
             return "Cannot load " + shownIn(shown, "graph") + ": not a regular file.";
         }},
        {"zvLoadGraph of a file above the document limit",
         [inFolder](uint32_t s, const std::string& text) {
             const std::string path = inFolder(text, "huge.zvg");
             // The file has to exist before resize_file can grow it.
             zv::test::writeFile(path, "");
             // Grows the file to 4294967296 bytes without writing them; where the file system
             // supports sparse files this takes hardly any space. The cast makes the shift 64 bits
             // wide, since shifting an int by 32 is undefined.
             fs::resize_file(path, uintmax_t{1} << 32);
             return zvLoadGraph(s, path.c_str(), 0);
         },
         ZV_RESULT_FAILURE,
         [shownIn](const std::string& shown) {
             return "Cannot load " + shownIn(shown, "huge.zvg") + ": the file is too large.";
         }},
        {"zvLoadAsset of a folder",
         [inFolder](uint32_t s, const std::string& text) {
             const std::string path = inFolder(text, "asset");
             fs::create_directories(path);
             ZV_NodeId made = -1;
             // The asset gets a valid parent, so the path is the only cause of the failure.
             return zvLoadAsset(s, createNode(s, 0, "geo", "geo1"), path.c_str(), 0, &made);
         },
         ZV_RESULT_FAILURE,
         [shownIn](const std::string& shown) {
             return "Cannot load " + shownIn(shown, "asset") + ": not a regular file.";
         }},
        {"zvExtractImageToFile into a missing folder",
         [scratch](uint32_t s, const std::string& text) {
             // The folder "missing" is not created by any entry, while its parent may exist from
             // the loads above.
             const std::string folder = (scratch / ("in" + text) / "missing").string();
             int32_t handle = -1;
             // The baker is rendered first, so the call has an image to write and fails at the
             // folder. The message adds the file name "ao.png", made of the map name and the
             // format.
             return zvExtractImageToFile(s, renderedBaker(s), "png", "ao", folder.c_str(), nullptr, &handle);
         },
         ZV_RESULT_FAILURE,
         [shownIn](const std::string& shown) {
             return "Cannot write " + shownIn(shown, "missing") + "/ao.png";
         }},
    };
}

// Every call result that quotes a caller's text is UTF-8: the text's
// ill-formed runs of bytes are shown as U+FFFD.
TEST_F(Utf8Texts, CallResultsShowIllFormedBytesAsReplacementCharacters) {
    for (const QuotingCall& entry : quotingCalls(scratch.path)) {
        for (const IllFormed& sequence : kRefused) {
            SCOPED_TRACE(std::string(entry.name) + ", " + sequence.label);
            OpenSession a;
            // The result is compared per entry, because bad arguments and failed file access give
            // different codes.
            EXPECT_EQ(entry.call(a.id, sequence.bytes), entry.result);
            // For the sequence a 80 z, a message that quotes the text must show a, one U+FFFD and
            // z, so the valid letters around a bad byte are kept.
            EXPECT_EQ(callResultOf(a.id), entry.message(sequence.shown));
        }
    }
}

// The warnings and errors of a node as zvComposeNodeCookResult composes them.
std::string cookResultOf(uint32_t s, ZV_NodeId node) {
    // The first call composes the text and gives its length with the terminating zero, the second
    // copies it out. The buffer keeps one byte for an empty result, and the resize never goes
    // below zero.
    int32_t length = 0;
    EXPECT_EQ(zvComposeNodeCookResult(s, node, ZV_STATUSVERBOSITY_WARNINGS, &length), ZV_RESULT_SUCCESS);
    std::string out(static_cast<size_t>(std::max(length, 1)), '\0');
    EXPECT_EQ(zvGetComposedNodeCookResult(s, out.data(), length), ZV_RESULT_SUCCESS);
    out.resize(static_cast<size_t>(std::max(length - 1, 0)));
    return out;
}

// The texts of the console messages of a node, one line each.
std::string consoleTextsOf(uint32_t s, ZV_NodeId node) {
    // The count covers the session's messages and not just this node's, so the loop below has to
    // filter them.
    int32_t count = 0;
    EXPECT_EQ(zvGetConsoleMessageCount(s, 0, &count), ZV_RESULT_SUCCESS);
    std::vector<ZV_ConsoleMessage> messages(static_cast<size_t>(std::max(count, 1)));
    if (count > 0) {
        EXPECT_EQ(zvGetConsoleMessages(s, 0, messages.data(), 0, count), ZV_RESULT_SUCCESS);
    }
    std::string texts;
    for (int32_t i = 0; i < count; ++i) {
        const ZV_ConsoleMessage& m = messages[static_cast<size_t>(i)];
        // Messages of other nodes are passed over, so their output cannot upset the comparison.
        if (m.nodeId != node) {
            continue;
        }
        // Each message states its own length, again with the terminating zero, so every text gets
        // a buffer of its own size.
        std::string text(static_cast<size_t>(std::max(m.textLength, 1)), '\0');
        EXPECT_EQ(zvGetConsoleMessageText(s, m.id, text.data(), m.textLength), ZV_RESULT_SUCCESS);
        text.resize(static_cast<size_t>(std::max(m.textLength - 1, 0)));
        texts += text + "\n";
    }
    return texts;
}

// A program's messages may quote bytes it cut out of characters; the node's
// messages show them as U+FFFD, in the composed cook result and the console.
TEST_F(Utf8Texts, NodeMessagesShowIllFormedBytesAsReplacementCharacters) {
    OpenSession a;
    const uint32_t s = a.id;
    // Split at the bytes of a separator, "\xc3\xa9" gives "\xc3" and "\xa9",
    // and "\xe2\x82\xac" gives "\xe2\x82".
    const char* document =
        R"({"format": "zorvan.graph", "version": 1, "nodes": [{"path": "/obj/g", "type": "geo"}, )"
        R"({"path": "/obj/g/grid1", "type": "grid"}, )"
        R"({"path": "/obj/g/w", "type": "attribwrangle", "parms": {"snippet": )"
        R"("string a[] = split(\"\u00e9\", \"\u00a9\"); string b[] = split(\"\u00e9\", \"\u00c3\"); )"
        R"(string c[] = split(\"\u20ac\", \"\u00ac\"); warning(\"Cut %s %s.\", b[0], c[0]); )"
        R"(error(\"Bad %s.\", a[0]);"}, "inputs": [{"input": 0, "from": "/obj/g/grid1"}]}]})";
    ASSERT_EQ(zvLoadGraphString(s, document, 0), ZV_RESULT_SUCCESS) << callResultOf(s);
    const ZV_NodeId node = nodeAt(s, "/obj/g/w");
    // The results are not checked, because the program calls error() and the cook is meant to end
    // with messages.
    zvCookNode(s, node, nullptr);
    zvWaitCook(s, node, -1);
    // The warning quotes b[0], the single byte A9, and c[0], the bytes E2 82; the error quotes
    // a[0], the byte C3. Each is one ill-formed run and so shows as one U+FFFD. The composed text
    // names the severity and puts a newline between the messages.
    EXPECT_EQ(cookResultOf(s, node),
              "Warning: Cut " + kReplacement + " " + kReplacement + ".\nError: Bad " + kReplacement + ".");
    // The console gives the same texts without the severity; the newline after each comes from
    // consoleTextsOf.
    EXPECT_EQ(consoleTextsOf(s, node),
              "Cut " + kReplacement + " " + kReplacement + ".\nBad " + kReplacement + ".\n");
}

// The character classes of a Latin-1 locale, compiled with localedef into a
// temporary directory, for the lifetime of the object.
class ScopedLatin1Letters {
public:
    // The name ends in the six X that mkdtemp requires and overwrites in place with a unique
    // ending.
    ScopedLatin1Letters() : dir_((fs::temp_directory_path() / "zv_latin1_XXXXXX").string()) {
        // The value is copied into a string at once, because the setenv below may invalidate the
        // pointer from getenv.
        const char* locpath = std::getenv("LOCPATH");
        // Kept apart from the value, so the destructor can tell an unset variable from one set to
        // an empty text.
        hadLocpath_ = locpath != nullptr;
        savedLocpath_ = locpath ? locpath : "";
        // A null name asks for the current setting without changing it. The answer is copied,
        // since a later setlocale may overwrite it.
        savedCtype_ = std::setlocale(LC_CTYPE, nullptr);
        if (!mkdtemp(dir_.data())) {
            // Without a directory there is nothing to delete; the empty name tells the destructor
            // so.
            dir_.clear();
            return;
        }
        const std::string command =
            "localedef -i de_DE -f ISO-8859-1 " + dir_ + "/de_DE.ISO-8859-1 >/dev/null 2>&1";
        // A missing localedef or missing locale sources end up here as well; active_ stays false
        // and the test is skipped.
        if (std::system(command.c_str()) != 0) {
            return;
        }
        // LOCPATH tells the C library where to look for compiled locales, so it must be set before
        // setlocale is called.
        setenv("LOCPATH", dir_.c_str(), 1);
        // Choosing the locale is not enough: E4, which is ä in Latin-1, must really be classed as
        // a letter, or the test would prove nothing.
        active_ = std::setlocale(LC_CTYPE, "de_DE.ISO-8859-1") != nullptr && std::isalnum(0xE4) != 0;
    }
    // Runs after the early returns too, since the constructor still completes. The process-wide
    // locale and environment are put back for the tests that follow, and the directory is deleted
    // after the locale is no longer in use.
    ~ScopedLatin1Letters() {
        std::setlocale(LC_CTYPE, savedCtype_.c_str());
        if (hadLocpath_) {
            setenv("LOCPATH", savedLocpath_.c_str(), 1);
        } else {
            unsetenv("LOCPATH");
        }
        std::error_code ignored;
        if (!dir_.empty()) {
            // The overload with an error code reports failure without throwing, as an exception
            // leaving a destructor would end the program.
            fs::remove_all(dir_, ignored);
        }
    }
    // A copy would restore the settings and delete the directory twice.
    ScopedLatin1Letters(const ScopedLatin1Letters&) = delete;
    ScopedLatin1Letters& operator=(const ScopedLatin1Letters&) = delete;

    // True when byte E4 counts as a letter now.
    bool active() const { return active_; }

private:
    std::string dir_;
    std::string savedCtype_;
    // Has a meaning only when hadLocpath_ is true; otherwise it is empty and the variable is
    // removed again.
    std::string savedLocpath_;
    bool hadLocpath_ = false;
    bool active_ = false;
};

// Node names are judged by the letters of the process locale; one where a
// single byte above 0x7F is a letter still takes no name that is not UTF-8.
TEST_F(Utf8Texts, NodeNamesStayUtf8InALocaleOfSingleByteLetters) {
    // Declared before the session and so destroyed after it: the session lives and closes under
    // the Latin-1 classes.
    ScopedLatin1Letters latin1;
    if (!latin1.active()) {
        GTEST_SKIP() << "no Latin-1 locale could be made";
    }
    OpenSession a;
    const uint32_t s = a.id;
    const ZV_NodeId geo = createNode(s, 0, "geo", "geo1");
    const std::string before = graphTextOf(s);
    ZV_NodeId made = -1;
    // Both characters are letters in this locale, so a check by letters alone would accept the
    // name. The byte E4 at the end begins a three-byte sequence that never follows, so the name is
    // not UTF-8.
    EXPECT_EQ(zvCreateNode(s, geo, "box", "b\xe4", 0, &made), ZV_RESULT_INVALID_ARGUMENT);
    // Here the name is nothing but the single high byte.
    EXPECT_EQ(zvCreateInputNode(s, geo, &made, "\xe4"), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvRenameNode(s, geo, "g\xe4"), ZV_RESULT_INVALID_ARGUMENT);
    // The refused creations and the refused rename must leave the written graph exactly as it was.
    EXPECT_EQ(graphTextOf(s), before);
}

}  // namespace
