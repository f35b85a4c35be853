// Documents that hold text that is not UTF-8 are refused whole, and texts
// that cooks produce never make a saved document unreadable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capi/parm_test_support.h"
#include "support/scratch_files.h"

namespace {

const char* const kPlaceholder = "PLACEHOLDER";

struct Replacement {
    const char* label;
    std::string text;  // as it stands inside the document's string
};

// Raw bytes that are not UTF-8, and escapes of surrogates that stand alone.
const Replacement kUnreadable[] = {
    {"FF", "\xff"},
    {"FF FE", "\xff\xfe"},
    {"overlong C0 80", "\xc0\x80"},
    {"surrogate ED A0 80", "\xed\xa0\x80"},
    {"above U+10FFFF F4 90 80 80", "\xf4\x90\x80\x80"},
    {"cut off E2 82", "\xe2\x82"},
    {"stray continuation 80", "\x80"},
    {"escaped high surrogate alone", "\\ud800"},
    {"escaped low surrogate alone", "\\udc00x"},
    {"escaped high surrogate before a letter", "\\ud83dx"},
};

std::string replaced(std::string document, const std::string& text) {
    const size_t at = document.find(kPlaceholder);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) {
        document.replace(at, std::string(kPlaceholder).size(), text);
    }
    return document;
}

class Utf8Documents : public ParmSession {
protected:
    std::string assetText(ZV_NodeId subnet) {
        int32_t length = 0;
        EXPECT_EQ(zvGetAssetStringBufLength(session, subnet, &length), ZV_RESULT_SUCCESS);
        std::string out(static_cast<size_t>(length > 0 ? length : 1), '\0');
        EXPECT_EQ(zvGetAssetString(session, out.data(), length), ZV_RESULT_SUCCESS);
        out.resize(static_cast<size_t>(length > 0 ? length - 1 : 0));
        return out;
    }

    void setString(ZV_NodeId node, const std::string& name, const std::string& value) {
        ASSERT_EQ(zvSetParmStringValue(session, node, value.c_str(), record(node, name).id, 0),
                  ZV_RESULT_SUCCESS)
            << callResult();
    }

    std::string stringValue(ZV_NodeId node, const std::string& name) {
        return stringAt(node, record(node, name).stringValueStart);
    }

    // The id of the only node of that name below "/obj", or -1.
    ZV_NodeId nodeNamed(const std::string& name) {
        int32_t count = 0;
        EXPECT_EQ(zvComposeChildNodeList(session, 0, 0, 0, 1, &count), ZV_RESULT_SUCCESS);
        std::vector<ZV_NodeId> ids(static_cast<size_t>(count));
        if (count > 0) {
            EXPECT_EQ(zvGetComposedChildNodeList(session, 0, ids.data(), count), ZV_RESULT_SUCCESS);
        }
        for (ZV_NodeId node : ids) {
            if (text(info(node).nameHandle) == name) {
                return node;
            }
        }
        return -1;
    }

    zv::test::ScratchDir scratch;
};

// A graph or asset document with such text, given as text or as a file,
// fails as a whole with "Invalid JSON." and leaves the network as it was.
TEST_F(Utf8Documents, DocumentsWithTextThatIsNotUtf8AreRefusedWhole) {
    const ZV_NodeId geo = create(0, "geo", "geo1");
    const ZV_NodeId subnet = create(geo, "subnet", "sub");
    const ZV_NodeId wrangle = create(subnet, "attribwrangle", "w");
    setString(wrangle, "snippet", kPlaceholder);
    const std::string graph = graphText();
    const std::string asset = assetText(subnet);
    const std::string before = graphText();
    const std::string file = scratch.file("document");

    for (const Replacement& r : kUnreadable) {
        SCOPED_TRACE(r.label);
        const std::string graphDocument = replaced(graph, r.text);
        EXPECT_EQ(zvLoadGraphString(session, graphDocument.c_str(), 0), ZV_RESULT_FAILURE);
        EXPECT_EQ(callResult(), "Invalid JSON.");
        zv::test::writeFile(file, graphDocument);
        EXPECT_EQ(zvLoadGraph(session, file.c_str(), 0), ZV_RESULT_FAILURE);
        EXPECT_EQ(callResult(), "Invalid JSON.");

        const std::string assetDocument = replaced(asset, r.text);
        ZV_NodeId made = -1;
        EXPECT_EQ(zvLoadAssetString(session, geo, assetDocument.c_str(), 0, &made), ZV_RESULT_FAILURE);
        EXPECT_EQ(callResult(), "Invalid JSON.");
        zv::test::writeFile(file, assetDocument);
        EXPECT_EQ(zvLoadAsset(session, geo, file.c_str(), 0, &made), ZV_RESULT_FAILURE);
        EXPECT_EQ(callResult(), "Invalid JSON.");
        EXPECT_EQ(made, -1);
        EXPECT_EQ(graphText(), before);
    }

    // A surrogate pair, escaped, is the one four-byte character.
    ASSERT_EQ(zvLoadGraphString(session, replaced(graph, "\\ud83d\\ude00").c_str(), 0), ZV_RESULT_SUCCESS);
    EXPECT_EQ(stringValue(nodeNamed("w"), "snippet"), "\xf0\x9f\x98\x80");
}

// A button copies the piece names of its cooked input into parameters; a
// name that a wrangle cut out of a character is saved as U+FFFD in its place,
// so the document still loads.
TEST_F(Utf8Documents, TextsThatCooksMadeStayReadable) {
    const ZV_NodeId geo = create(0, "geo", "geo1");
    const ZV_NodeId box = create(geo, "box", "b");
    const ZV_NodeId wrangle = create(geo, "attribwrangle", "w");
    const ZV_NodeId chain = create(geo, "chain", "c");
    ASSERT_EQ(zvConnectNodeInput(session, wrangle, 0, box, 0), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvConnectNodeInput(session, chain, 0, wrangle, 0), ZV_RESULT_SUCCESS);
    setString(wrangle, "snippet", "s@class = reverse(\"\xc3\xa4\");");
    setInt(chain, record(chain, "geoclassmethod").intValueStart, 1);
    setInt(chain, record(chain, "initpieceweights").intValueStart, 1);
    ASSERT_EQ(stringValue(chain, "piece1"), "\xa4\xc3");

    const std::string document = graphText();
    int32_t other = -1;
    ASSERT_EQ(zvCreateSession(&other), ZV_RESULT_SUCCESS);
    const uint32_t first = session;
    session = static_cast<uint32_t>(other);
    EXPECT_EQ(zvLoadGraphString(session, document.c_str(), 0), ZV_RESULT_SUCCESS) << callResult();
    EXPECT_EQ(stringValue(nodeNamed("c"), "piece1"), "\xef\xbf\xbd\xef\xbf\xbd");
    EXPECT_EQ(graphText(), document);
    EXPECT_EQ(zvCloseSession(session), ZV_RESULT_SUCCESS);
    session = first;
}

}  // namespace
