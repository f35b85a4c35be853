/*
 * Runs validateGraphNodes over lists of one node to pin down which paths are accepted and how an
 * accepted path splits into parent and name at its last slash.
 */
#include <gtest/gtest.h>

#include <string>

#include <simdjson.h>

#include "session/graph_reader.h"
#include "session/session.h"

namespace zv {
namespace {

TEST(GraphNodePaths, GraphAndAssetRules) {
    struct Case {
        const char* path;
        bool asset;
        bool valid;
        const char* parent;
        const char* name;
    };
    // Graph paths start with a slash and need a parent below the root, so "/geo1" is refused while
    // "/obj/geo1" splits into "/obj" and "geo1". Asset paths are relative, so "sub" is accepted
    // with an empty parent and "/sub" is refused. A trailing slash leaves no name and is refused
    // under both rules.
    const Case cases[] = {
        {"/obj/geo1", false, true, "/obj", "geo1"},
        {"/obj/geo1/box1", false, true, "/obj/geo1", "box1"},
        {"/geo1", false, false, "", ""},
        {"geo1", false, false, "", ""},
        {"/obj/", false, false, "", ""},
        {"", false, false, "", ""},
        {"sub/box1", true, true, "sub", "box1"},
        {"sub", true, true, "", "sub"},
        {"/sub", true, false, "", ""},
        {"sub/", true, false, "", ""},
        {"", true, false, "", ""},
    };
    Session session(3);
    for (const Case& c : cases) {
        const std::string text = std::string(R"([{"path": ")") + c.path + R"(", "type": "geo"}])";
        simdjson::dom::parser parser;
        simdjson::dom::element nodes;
        ASSERT_EQ(parser.parse(text).get(nodes), simdjson::SUCCESS);
        GraphNodeRecords records;
        TrackedString error;
        EXPECT_EQ(validateGraphNodes(session, nodes, c.asset, records, error), c.valid) << c.path;
        if (!c.valid) {
            EXPECT_EQ(error, "Invalid node path.") << c.path;
            continue;
        }
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].parentPath, c.parent) << c.path;
        EXPECT_EQ(records[0].name, c.name) << c.path;
    }
}

}  // namespace
}  // namespace zv
