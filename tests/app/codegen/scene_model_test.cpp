// Reading a graph document into the scene model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/scene_model.h"

namespace codegen {
namespace {

// The tests turn JSON text into a SceneModel with readSceneModel and compare its nodes, links,
// warnings and timeline with what the text should give. graph wraps a comma-separated list of node
// objects in a valid header, so a test that uses it exercises the node rules and not the document
// checks. A document that is unusable as a whole makes the call return false with a message; a bad
// entry inside the node list is dropped or noted in the warnings while the call still succeeds.
std::string graph(const std::string& nodes) {
    return "{\"format\": \"zorvan.graph\", \"version\": 1, \"nodes\": [" + nodes + "]}";
}

TEST(ReadSceneModel, DocumentsThatCannotBeUsed) {
    // The offset counts from zero: the object fills 0 to 38, a space sits at 39 and the stray x at
    // 40. A field of the wrong kind gives the same message as a missing one, so a nodes object
    // reads like no nodes at all.
    const std::pair<std::string, std::string> cases[] = {
        {"{\"format\": \"zorvan.graph\", \"nodes\": []} x", "Invalid JSON at offset 40"},
        {"[]", "Not a zorvan graph."},
        {"{\"format\": \"zorvan.asset\", \"nodes\": []}", "Not a zorvan graph."},
        {"{\"format\": 1, \"nodes\": []}", "Not a zorvan graph."},
        {"{\"format\": \"zorvan.graph\", \"nodes\": {}}", "No nodes in the graph."},
        {"{\"format\": \"zorvan.graph\"}", "No nodes in the graph."},
    };
    for (const auto& [text, error] : cases) {
        SceneModel model;
        std::string message;
        EXPECT_FALSE(readSceneModel(text, model, message)) << text;
        EXPECT_EQ(message, error) << text;
    }
}

TEST(ReadSceneModel, TimelineAndEmptyNodes) {
    SceneModel model;
    std::string error;
    // An empty node array is a valid document, unlike a missing one. The start "x" is no number
    // and falls back to 0, and 30.0 needs only one digit, so it is written 3e+01.
    ASSERT_TRUE(
        readSceneModel("{\"format\": \"zorvan.graph\", \"time\": 1.50, \"timeline\": {\"fps\": 30.0, "
                       "\"start\": \"x\", \"end\": 5}, \"nodes\": []}",
                       model, error));
    EXPECT_EQ(model.time, "1.5");
    EXPECT_EQ(model.fps, "3e+01");
    EXPECT_EQ(model.start, "0");
    EXPECT_EQ(model.end, "5");
    EXPECT_TRUE(model.nodes.empty());
    EXPECT_TRUE(model.warnings.empty());
}

TEST(ReadSceneModel, NodeRules) {
    SceneModel model;
    std::string error;
    ASSERT_TRUE(readSceneModel(
        graph("{\"path\": \"/obj/geo1\", \"type\": \"geo\", \"pretransform\": null},"
              "{\"path\": \"/obj/geo1/box1\"},"
              "{\"path\": \"\", \"type\": \"box\"},"
              "{\"path\": \"/obj\", \"type\": \"obj\"},"
              "3,"
              "{\"path\": \"/obj/geo1/xf\", \"type\": \"xform\", \"parms\": {\"t\": [1, null, 2], \"e\": [], "
              "\"s\": 2.50}, \"inputs\": [{\"input\": 1.7, \"output\": 2}, {\"from\": \"/obj/geo1/a\"}, "
              "{\"input\": 1.7, \"from\": \"/obj/geo1/b\", \"output\": 2}], \"flags\": {\"display\": 1, "
              "\"render\": false}, \"input\": true},"
              "{\"path\": \"geo2\", \"type\": \"geo\"},"
              "{\"path\": \"/obj/geo1/xf\", \"type\": \"null\"}"),
        model, error));
    // Four of the eight entries survive: geo1, xf, geo2 and the second xf. The ones without a
    // type, with an empty path, for /obj itself and the bare 3 are dropped, and none of them
    // leaves a warning.
    ASSERT_EQ(model.nodes.size(), 4u);
    EXPECT_EQ(model.nodes[0].parent, "/obj");
    EXPECT_EQ(model.nodes[0].name, "geo1");
    const ModelNode& xf = model.nodes[1];
    EXPECT_EQ(xf.parent, "/obj/geo1");
    // A single null inside an array discards the whole parameter, and so does an empty array; only
    // s is left of the three.
    ASSERT_EQ(xf.parms.size(), 1u);
    EXPECT_EQ(xf.parms[0].name, "s");
    EXPECT_EQ(xf.parms[0].values[0].text, "2.5");
    EXPECT_FALSE(xf.parms[0].isArray);
    // The first input names no source and is dropped. The second leaves out both numbers and gets
    // 0 for each; the third has its 1.7 cut to 1.
    ASSERT_EQ(xf.inputs.size(), 2u);
    EXPECT_EQ(xf.inputs[0].input, 0);
    EXPECT_EQ(xf.inputs[0].output, 0);
    EXPECT_EQ(xf.inputs[1].input, 1);
    EXPECT_EQ(xf.inputs[1].output, 2);
    // -1 stands for a flag that was not set. The display value 1 is a number and not a boolean, so
    // it counts as not set, while a real false gives 0.
    EXPECT_EQ(xf.display, -1);
    EXPECT_EQ(xf.render, 0);
    EXPECT_TRUE(xf.isInput);
    EXPECT_TRUE(model.hasInputNodes);
    // A path without a slash is placed under /obj.
    EXPECT_EQ(model.nodes[2].parent, "/obj");
    // Both nodes with this path stay in the list, at 1 and 3, but the index holds the later one.
    EXPECT_EQ(model.nodeIndex.at("/obj/geo1/xf"), 3u);
    // Warnings follow the document's order. The presence of the pretransform field is enough for
    // the first one, although its value is null.
    const std::vector<std::string> warnings = {
        "/obj/geo1: the pre-transform of an object is not set through the API \u2014 skipped",
        "/obj/geo1/xf: the value of t is not understood \u2014 skipped",
        "/obj/geo1/xf: the value of e is not understood \u2014 skipped",
    };
    EXPECT_EQ(model.warnings, warnings);
}

TEST(ReadSceneModel, NetworksResolveToTheIndexedNode) {
    const auto node = [](const std::string& path) {
        return "{\"path\": \"" + path + "\", \"type\": \"t\"}";
    };
    // Each number is the position of the parent's node in the same row, or noNode. In the third
    // row /obj/g/a gets 1 although /obj/g is read after it, so looking only at the nodes read so
    // far would not be enough. In the last row /obj/g/a also gets 2, the later of the two /obj/g
    // nodes, and not the 0 that stood before it.
    const struct {
        std::vector<std::string> paths;
        std::vector<std::size_t> networks;
    } cases[] = {
        // Networks right before, further up the chain and far back.
        {{"/obj/g", "/obj/g/s", "/obj/g/s/b", "/obj/g/x", "/obj/h", "/obj/g/y"},
         {noNode, 0, 1, 0, noNode, 0}},
        {{"/obj/g", "/obj/g/a", "/obj/g/a/b", "/obj/g/a/b/c", "/obj/g/a/b/c/d", "/obj/g/a/b/c/d/e",
          "/obj/g/f"},
         {noNode, 0, 1, 2, 3, 4, 0}},
        // A network after its nodes, one not in the document, and the root.
        {{"/obj/g/a", "/obj/g", "/obj/k/b", "/obj/c", "d"}, {1, noNode, noNode, noNode, noNode}},
        // A path twice: its last node is the network of every child.
        {{"/obj/g", "/obj/g/a", "/obj/g", "/obj/g/b"}, {noNode, 2, noNode, 2}},
    };
    for (const auto& c : cases) {
        std::string nodes;
        for (const std::string& path : c.paths) {
            nodes += (nodes.empty() ? "" : ",") + node(path);
        }
        SceneModel model;
        std::string error;
        ASSERT_TRUE(readSceneModel(graph(nodes), model, error)) << nodes;
        // Has to stop on a mismatch, since the loop below indexes the nodes by the length of the
        // expected list.
        ASSERT_EQ(model.nodes.size(), c.networks.size()) << nodes;
        for (std::size_t i = 0; i < c.networks.size(); ++i) {
            EXPECT_EQ(model.nodes[i].network, c.networks[i]) << nodes << " " << c.paths[i];
        }
    }
}

TEST(ReadSceneModel, InputSourcesAndAnimationAreNoted) {
    SceneModel model;
    std::string error;
    ASSERT_TRUE(readSceneModel(
        graph("{\"path\": \"/obj/g/a\", \"type\": \"t\", \"parms\": {\"p\": [1, {\"expr\": \"$T\"}]}},"
              "{\"path\": \"/obj/g/b\", \"type\": \"t\", \"inputs\": [{\"from\": \"/obj/g/a\"}, {\"from\": "
              "\"/obj/g/d\"}, {\"from\": \"/obj/g/x\"}, {\"from\": \"/obj\"}]},"
              "{\"path\": \"/obj/g/c\", \"type\": \"t\", \"inputs\": [{\"from\": \"/obj/g/a\"}], \"parms\": "
              "{\"q\": {\"keys\": [{\"t\": 0, \"v\": 1}]}, \"r\": 2}},"
              "{\"path\": \"/obj/g/d\", \"type\": \"t\", \"parms\": {\"s\": \"x\", \"u\": {\"expr\": 3}}}"),
        model, error));
    ASSERT_EQ(model.nodes.size(), 4u);
    // Flattened in node order: four inputs of /obj/g/b come first, then the one of /obj/g/c.
    std::vector<std::size_t> sources;
    for (const ModelNode& node : model.nodes) {
        for (const ModelInput& input : node.inputs) {
            sources.push_back(input.source);
        }
    }
    // The node before, one read later, none, the root; a node further back.
    EXPECT_EQ(sources, (std::vector<std::size_t>{0, 3, noNode, noNode, 0}));
    // An expression inside an array animates the first node and keys animate the third. The last
    // one's expr is the number 3, which is not understood as a value, so that node does not count
    // as animated.
    const bool animated[] = {true, false, true, false};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(model.nodes[i].animated, animated[i]) << i;
    }
    // A source whose path comes again names the last node of that path.
    model = SceneModel();
    ASSERT_TRUE(
        readSceneModel(graph("{\"path\": \"/obj/a\", \"type\": \"t\"},"
                             "{\"path\": \"/obj/b\", \"type\": \"t\", \"inputs\": [{\"from\": \"/obj/a\"}]},"
                             "{\"path\": \"/obj/a\", \"type\": \"t\"}"),
                       model, error));
    ASSERT_EQ(model.nodes.size(), 3u);
    EXPECT_EQ(model.nodes[1].inputs[0].source, 2u);
}

TEST(ReadSceneModel, IndexHoldsAfterTheNodesGrow) {
    // Items shorter than the room reserved per node make the node list grow while it is read.
    std::string nodes = "{\"path\": \"g\", \"type\": \"t\"}";
    // The node g takes position 0, so the node g/i lands at position i and has network 0.
    // Positions are looked up after the whole list is read, when an index tied to the storage of a
    // shorter, earlier list would no longer hold.
    constexpr std::size_t count = 300;
    for (std::size_t i = 1; i < count; ++i) {
        nodes += ",{\"path\": \"g/" + std::to_string(i) + "\", \"type\": \"t\"}";
    }
    SceneModel model;
    std::string error;
    ASSERT_TRUE(readSceneModel(graph(nodes), model, error));
    ASSERT_EQ(model.nodes.size(), count);
    ASSERT_EQ(model.nodeIndex.size(), count);
    for (std::size_t i = 1; i < count; ++i) {
        EXPECT_EQ(model.nodeIndex.at("g/" + std::to_string(i)), i);
        EXPECT_EQ(model.nodes[i].network, 0u) << i;
    }
}

TEST(ReadSceneModel, RenderFlagNote) {
    // First means the first node of the network, flagged or not. In the first case a and c are
    // first in theirs, so only b is noted. In the last one b is noted although a, before it, has
    // no flag. An object such as geo1 is noted even when it comes first, because it is no SOP.
    const std::pair<std::string, std::string> cases[] = {
        {"{\"path\": \"/obj/geo1/a\", \"type\": \"box\", \"flags\": {\"render\": true}},"
         "{\"path\": \"/obj/geo1/b\", \"type\": \"box\", \"flags\": {\"render\": true}},"
         "{\"path\": \"/obj/geo2/c\", \"type\": \"box\", \"flags\": {\"render\": true}}",
         "/obj/geo1/b"},
        {"{\"path\": \"/obj/geo1\", \"type\": \"geo\", \"flags\": {\"render\": true}}", "/obj/geo1"},
        {"{\"path\": \"/obj/g\", \"type\": \"geo\", \"flags\": {\"render\": true}},"
         "{\"path\": \"/obj/g/a\", \"type\": \"box\"},"
         "{\"path\": \"/obj/g/b\", \"type\": \"box\", \"flags\": {\"render\": true}},"
         "{\"path\": \"/obj/h\", \"type\": \"geo\", \"flags\": {\"render\": true}}",
         "3 nodes, /obj/g, ..."},
    };
    for (const auto& [nodes, tail] : cases) {
        SceneModel model;
        std::string error;
        ASSERT_TRUE(readSceneModel(graph(nodes), model, error));
        // All affected nodes share one warning. A single node is named by its path; for several
        // the text gives the count and the first path, as in the case with /obj/g, /obj/g/b and
        // /obj/h.
        ASSERT_EQ(model.warnings.size(), 1u);
        const std::string prefix =
            "the Render flag has no API call: it stays on the first SOP of its network (it does not change "
            "the "
            "displayed geometry) \u2014 ";
        EXPECT_EQ(model.warnings[0], prefix + tail);
    }
}

TEST(ReadSceneModel, SpareTemplates) {
    SceneModel model;
    std::string error;
    ASSERT_TRUE(readSceneModel(
        graph(
            "{\"path\": \"/obj/geo1\", \"type\": \"geo\", \"spare\": [3, {\"name\": \"s\", \"label\": \"S\", "
            "\"type\": \"menu\", \"size\": 2.9, \"default\": [true, 1.50, \"a\", null], \"range\": {\"min\": "
            "-1, \"max\": 2.0, \"minStrict\": true, \"maxStrict\": 1}, \"menu\": [[\"a\"], [\"b\", \"B\"], "
            "[1, \"x\"], \"c\"], \"joinNext\": true, \"labelNone\": false}, {\"label\": 3}]}"),
        model, error));
    ASSERT_EQ(model.nodes.size(), 1u);
    // The bare 3 in the spare list is dropped, but the entry with neither a name nor a usable
    // label is kept.
    ASSERT_EQ(model.nodes[0].spares.size(), 2u);
    EXPECT_TRUE(model.hasSpares);
    const ModelSpare& spare = model.nodes[0].spares[0];
    EXPECT_EQ(spare.name, "s");
    EXPECT_TRUE(spare.hasLabel);
    // The fraction of 2.9 is cut off, not rounded.
    EXPECT_EQ(spare.size, 2);
    EXPECT_TRUE(spare.hasSize);
    // Defaults are sorted by kind, not by position: true becomes "1" among the numbers, "a" goes
    // to the strings and the null disappears.
    EXPECT_EQ(spare.defaultNumbers, (std::vector<std::string>{"1", "1.5"}));
    EXPECT_EQ(spare.defaultStrings, (std::vector<std::string>{"a"}));
    EXPECT_TRUE(spare.hasRange);
    EXPECT_EQ(spare.min, "-1");
    EXPECT_EQ(spare.max, "2");
    EXPECT_TRUE(spare.minStrict);
    // Only a boolean true makes a limit strict; the 1 given here does not.
    EXPECT_FALSE(spare.maxStrict);
    // A menu item with one string serves as its own label. The item that starts with a number and
    // the one that is no array are dropped.
    const std::vector<std::pair<std::string, std::string>> menu = {{"a", "a"}, {"b", "B"}};
    EXPECT_EQ(spare.menu, menu);
    EXPECT_TRUE(spare.joinNext);
    EXPECT_FALSE(spare.labelNone);
    const ModelSpare& bare = model.nodes[0].spares[1];
    EXPECT_FALSE(bare.hasLabel);
    // The size still reads 1 when none was given, so hasSize is what tells a default from a stated
    // 1.
    EXPECT_FALSE(bare.hasSize);
    EXPECT_EQ(bare.size, 1);
    EXPECT_EQ(bare.min, "0");
}

TEST(PathTail, AfterTheLastSlash) {
    EXPECT_EQ(pathTail("/obj/geo1/box1"), "box1");
    EXPECT_EQ(pathTail("geo1"), "geo1");
    // A trailing slash leaves an empty name instead of the part before it.
    EXPECT_EQ(pathTail("/obj/"), "");
    // Nothing stands before the only slash, so the parent is /obj, the same answer as for a path
    // without a slash.
    EXPECT_EQ(parentPath("/geo1"), "/obj");
    EXPECT_EQ(parentPath("geo1"), "/obj");
    EXPECT_EQ(parentPath("/obj/geo1/box1"), "/obj/geo1");
}

}  // namespace
}  // namespace codegen
