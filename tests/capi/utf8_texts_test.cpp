// Texts that are not UTF-8 are refused where they enter the engine, so every
// text it takes comes back from the graph documents it writes.
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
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

struct Sequence {
    const char* label;
    std::string bytes;
};

const Sequence kRefused[] = {
    {"FF", "\xff"},
    {"FF FE", "\xff\xfe"},
    {"overlong C0 80", "\xc0\x80"},
    {"surrogate ED A0 80", "\xed\xa0\x80"},
    {"above U+10FFFF F4 90 80 80", "\xf4\x90\x80\x80"},
    {"cut off E2 82 at the end", "a\xe2\x82"},
    {"stray continuation 80", "a\x80z"},
    {"missing continuation C3 41", "\xc3\x41"},
};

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
    OpenSession() {
        int32_t created = -1;
        EXPECT_EQ(zvCreateSession(&created), ZV_RESULT_SUCCESS);
        id = static_cast<uint32_t>(created);
    }
    ~OpenSession() { EXPECT_EQ(zvCloseSession(id), ZV_RESULT_SUCCESS); }
    OpenSession(const OpenSession&) = delete;
    OpenSession& operator=(const OpenSession&) = delete;

    uint32_t id = 0;
};

// The node at an absolute path, or -1.
ZV_NodeId nodeAt(uint32_t s, const std::string& path) {
    int32_t count = 0;
    EXPECT_EQ(zvComposeChildNodeList(s, 0, 0, 0, 1, &count), ZV_RESULT_SUCCESS);
    std::vector<ZV_NodeId> ids(static_cast<size_t>(count));
    if (count > 0) {
        EXPECT_EQ(zvGetComposedChildNodeList(s, 0, ids.data(), count), ZV_RESULT_SUCCESS);
    }
    for (ZV_NodeId node : ids) {
        ZV_NodeInfo info{};
        EXPECT_EQ(zvGetNodeInfo(s, node, &info), ZV_RESULT_SUCCESS);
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
    std::vector<ZV_ParmInfo> records(static_cast<size_t>(info.parmCount > 0 ? info.parmCount : 1));
    if (info.parmCount > 0) {
        EXPECT_EQ(zvGetParameters(s, node, records.data(), 0, info.parmCount), ZV_RESULT_SUCCESS);
        for (int32_t i = 0; i < info.parmCount; ++i) {
            if (handleText(s, records[static_cast<size_t>(i)].nameHandle) == name) {
                return records[static_cast<size_t>(i)];
            }
        }
    }
    ZV_ParmInfo none{};
    none.id = -1;
    return none;
}

std::string stringValue(uint32_t s, ZV_NodeId node, const ZV_ParmInfo& parm) {
    int32_t handle = -1;
    EXPECT_EQ(zvGetParmStringValues(s, node, 0, &handle, parm.stringValueStart, 1), ZV_RESULT_SUCCESS);
    return handleText(s, handle);
}

// The token and label of menu item `item` of the parameter.
ZV_ParmChoiceInfo choiceOf(uint32_t s, ZV_NodeId node, const ZV_ParmInfo& parm, int32_t item) {
    ZV_ParmChoiceInfo choice{};
    choice.labelHandle = -1;
    choice.tokenHandle = -1;
    EXPECT_EQ(zvGetParmChoiceLists(s, node, &choice, parm.choiceStart + item, 1), ZV_RESULT_SUCCESS);
    return choice;
}

ZV_AttributeInfo pointStrings() {
    ZV_AttributeInfo info{};
    info.owner = ZV_ATTROWNER_POINT;
    info.storage = ZV_STORAGETYPE_STRING;
    info.tupleSize = 1;
    return info;
}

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
    std::function<void(uint32_t)> build;
    std::function<ZV_Result(uint32_t, ZV_NodeId, const std::string&)> set;
    std::function<std::string(uint32_t, ZV_NodeId)> read;
    std::string refusal;
    // What read gives after set took the text.
    std::function<std::string(const std::string&)> stored = [](const std::string& text) {
        return text;
    };
};

ZV_NodeId createNode(uint32_t s, ZV_NodeId parent, const char* type, const char* name) {
    ZV_NodeId id = -1;
    EXPECT_EQ(zvCreateNode(s, parent, type, name, 0, &id), ZV_RESULT_SUCCESS) << type;
    return id;
}

// A null object "/obj/null1" that takes spare parameters.
void nullObject(uint32_t s) {
    createNode(s, 0, "null", "null1");
}

ZV_Result addSpare(uint32_t s, ZV_NodeId node, const ZV_SpareParmTemplate& r) {
    return zvAddSpareParm(s, node, &r, -1, nullptr);
}

// Two points with the point string attribute "label", both "kept", committed.
void inputPoints(uint32_t s) {
    ZV_NodeId node = -1;
    ASSERT_EQ(zvCreateInputNode(s, createNode(s, 0, "geo", "geo1"), &node, "pts"), ZV_RESULT_SUCCESS);
    ZV_PartInfo part{};
    part.type = ZV_PARTTYPE_MESH;
    part.pointCount = 2;
    ASSERT_EQ(zvSetPartInfo(s, node, 0, &part), ZV_RESULT_SUCCESS);
    const ZV_AttributeInfo info = pointStrings();
    ASSERT_EQ(zvAddAttribute(s, node, 0, "label", &info), ZV_RESULT_SUCCESS);
    const char* const kept[] = {"kept", "kept"};
    ASSERT_EQ(zvSetAttributeStringData(s, node, 0, "label", &info, kept, 0, 2), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvCommitGeo(s, node), ZV_RESULT_SUCCESS);
}

const std::string kExpressionHead = "ch(\"../a";
const std::string kExpressionTail = "/sizex\")";

std::vector<EntryPoint> entryPoints() {
    return {
        {"zvSetParmStringValue", "/obj/geo1/w",
         [](uint32_t s) { createNode(s, createNode(s, 0, "geo", "geo1"), "attribwrangle", "w"); },
         [](uint32_t s, ZV_NodeId node, const std::string& text) {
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
             const ZV_Result set = zvSetAttributeStringData(s, node, 0, "label", &info, values, 0, 2);
             EXPECT_EQ(zvCommitGeo(s, node), ZV_RESULT_SUCCESS);
             return set;
         },
         [](uint32_t s, ZV_NodeId node) {
             EXPECT_EQ(zvCookNode(s, node, nullptr), ZV_RESULT_SUCCESS);
             EXPECT_EQ(zvWaitCook(s, node, -1), ZV_RESULT_SUCCESS);
             ZV_AttributeInfo info = pointStrings();
             int32_t handles[2] = {-1, -1};
             EXPECT_EQ(zvGetAttributeStringData(s, node, 0, "label", &info, handles, 0, 2),
                       ZV_RESULT_SUCCESS);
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
             r.size = 2;
             r.stringDefault0 = "first";
             r.stringDefault1 = text.c_str();
             return addSpare(s, node, r);
         },
         [](uint32_t s, ZV_NodeId node) {
             ZV_ParmInfo note = parmNamed(s, node, "note");
             ++note.stringValueStart;
             return stringValue(s, node, note);
         },
         "A string default is not valid UTF-8."},
        {"zvAddSpareParm menu token", "/obj/null1", nullObject,
         [](uint32_t s, ZV_NodeId node, const std::string& text) {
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
             const std::string expression = kExpressionHead + text + kExpressionTail;
             return zvSetParmExpression(s, node, expression.c_str(), parmNamed(s, node, "size").id, 0);
         },
         [](uint32_t s, ZV_NodeId node) {
             int32_t handle = -1;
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
    zv::test::ScratchDir scratch;
};

TEST_F(Utf8Texts, IllFormedTextsAreRefusedAndChangeNothing) {
    for (const EntryPoint& entry : entryPoints()) {
        for (const Sequence& sequence : kRefused) {
            SCOPED_TRACE(std::string(entry.name) + ", " + sequence.label);
            OpenSession a;
            entry.build(a.id);
            const ZV_NodeId node = nodeAt(a.id, entry.path);
            ASSERT_GE(node, 0);
            const std::string before = graphTextOf(a.id);
            EXPECT_EQ(entry.set(a.id, node, sequence.bytes), ZV_RESULT_INVALID_ARGUMENT);
            EXPECT_EQ(callResultOf(a.id), entry.refusal);
            EXPECT_EQ(graphTextOf(a.id), before);
        }
    }
}

// Each text the engine takes reads back the same from its session, from the
// document loaded into another session and from the saved file loaded again,
// and both loads write the same document.
TEST_F(Utf8Texts, WellFormedTextsComeBackFromDocuments) {
    const fs::path file = scratch.path / "texts.zvg";
    for (const EntryPoint& entry : entryPoints()) {
        for (const Sequence& sequence : kTaken) {
            SCOPED_TRACE(std::string(entry.name) + ", " + sequence.label);
            const std::string expected = entry.stored(sequence.bytes);
            OpenSession a;
            entry.build(a.id);
            const ZV_NodeId node = nodeAt(a.id, entry.path);
            ASSERT_GE(node, 0);
            ASSERT_EQ(entry.set(a.id, node, sequence.bytes), ZV_RESULT_SUCCESS) << callResultOf(a.id);
            EXPECT_EQ(entry.read(a.id, node), expected);
            const std::string document = graphTextOf(a.id);
            ASSERT_EQ(zvSaveGraph(a.id, file.c_str()), ZV_RESULT_SUCCESS);

            OpenSession fromText;
            ASSERT_EQ(zvLoadGraphString(fromText.id, document.c_str(), 0), ZV_RESULT_SUCCESS)
                << callResultOf(fromText.id);
            EXPECT_EQ(callResultOf(fromText.id), "Graph loaded");
            EXPECT_EQ(entry.read(fromText.id, nodeAt(fromText.id, entry.path)), expected);
            EXPECT_EQ(graphTextOf(fromText.id), document);

            OpenSession fromFile;
            ASSERT_EQ(zvLoadGraph(fromFile.id, file.c_str(), 0), ZV_RESULT_SUCCESS)
                << callResultOf(fromFile.id);
            EXPECT_EQ(entry.read(fromFile.id, nodeAt(fromFile.id, entry.path)), expected);
            EXPECT_EQ(graphTextOf(fromFile.id), document);
        }
    }
}

// Names follow rules of ASCII letters and digits, so no name takes these
// bytes either.
TEST_F(Utf8Texts, NamesTakeNoIllFormedBytes) {
    for (const Sequence& sequence : kRefused) {
        SCOPED_TRACE(sequence.label);
        OpenSession a;
        const uint32_t s = a.id;
        const ZV_NodeId geo = createNode(s, 0, "geo", "geo1");
        const ZV_NodeId object = createNode(s, 0, "null", "null1");
        ASSERT_EQ(addSpare(s, object, spare(ZV_PARMTYPE_FLOAT, "amp")), ZV_RESULT_SUCCESS);
        ZV_NodeId input = -1;
        ASSERT_EQ(zvCreateInputNode(s, geo, &input, "pts"), ZV_RESULT_SUCCESS);
        ZV_PartInfo part{};
        part.type = ZV_PARTTYPE_MESH;
        part.pointCount = 1;
        ASSERT_EQ(zvSetPartInfo(s, input, 0, &part), ZV_RESULT_SUCCESS);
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

// The character classes of a Latin-1 locale, compiled with localedef into a
// temporary directory, for the lifetime of the object.
class ScopedLatin1Letters {
public:
    ScopedLatin1Letters() : dir_((fs::temp_directory_path() / "zv_latin1_XXXXXX").string()) {
        const char* locpath = std::getenv("LOCPATH");
        hadLocpath_ = locpath != nullptr;
        savedLocpath_ = locpath ? locpath : "";
        savedCtype_ = std::setlocale(LC_CTYPE, nullptr);
        if (!mkdtemp(dir_.data())) {
            dir_.clear();
            return;
        }
        const std::string command =
            "localedef -i de_DE -f ISO-8859-1 " + dir_ + "/de_DE.ISO-8859-1 >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) {
            return;
        }
        setenv("LOCPATH", dir_.c_str(), 1);
        active_ = std::setlocale(LC_CTYPE, "de_DE.ISO-8859-1") != nullptr && std::isalnum(0xE4) != 0;
    }
    ~ScopedLatin1Letters() {
        std::setlocale(LC_CTYPE, savedCtype_.c_str());
        if (hadLocpath_) {
            setenv("LOCPATH", savedLocpath_.c_str(), 1);
        } else {
            unsetenv("LOCPATH");
        }
        std::error_code ignored;
        if (!dir_.empty()) {
            fs::remove_all(dir_, ignored);
        }
    }
    ScopedLatin1Letters(const ScopedLatin1Letters&) = delete;
    ScopedLatin1Letters& operator=(const ScopedLatin1Letters&) = delete;

    // True when byte E4 counts as a letter now.
    bool active() const { return active_; }

private:
    std::string dir_;
    std::string savedCtype_;
    std::string savedLocpath_;
    bool hadLocpath_ = false;
    bool active_ = false;
};

// Node names are judged by the letters of the process locale; one where a
// single byte above 0x7F is a letter still takes no name that is not UTF-8.
TEST_F(Utf8Texts, NodeNamesStayUtf8InALocaleOfSingleByteLetters) {
    ScopedLatin1Letters latin1;
    if (!latin1.active()) {
        GTEST_SKIP() << "no Latin-1 locale could be made";
    }
    OpenSession a;
    const uint32_t s = a.id;
    const ZV_NodeId geo = createNode(s, 0, "geo", "geo1");
    const std::string before = graphTextOf(s);
    ZV_NodeId made = -1;
    EXPECT_EQ(zvCreateNode(s, geo, "box", "b\xe4", 0, &made), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvCreateInputNode(s, geo, &made, "\xe4"), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvRenameNode(s, geo, "g\xe4"), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(graphTextOf(s), before);
}

}  // namespace
