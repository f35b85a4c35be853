/*
 * Checks the text that saveAsset writes for a SOP subnet. Two tests compare whole documents, so
 * key order, indentation and the final line feed count as part of the format. Another tries ids
 * that can't be saved, and the last one sets one expression at a time and searches the document
 * for its saved form, to pin down which ch() paths are rewritten.
 */
#include <gtest/gtest.h>

#include <string>

#include "session/asset_test_support.h"

namespace zv::test {
namespace {

using AssetSaveTest = AssetTest;

TEST_F(AssetSaveTest, EmptySubnetGivesOneNodeObject) {
    EXPECT_EQ(asset(subnet1),
              "{\n  \"format\": \"zorvan.asset\",\n  \"version\": 1,\n  \"nodes\": [\n"
              "    {\"path\": \"subnet1\", \"type\": \"subnet\", \"parms\": {}}\n  ]\n}\n");
}

// The link from outside into subnet1 is left out of the expected text, as its source is not part
// of the asset. Input nodes are named from 1, so index 1 of subnet1 is written as subnet1/2 and
// index 0 of inner as subnet1/inner/1. inner has no flags, being the second operator in its
// network.
TEST_F(AssetSaveTest, PathsAreRelativeToTheSubnetsNetwork) {
    const int32_t outside = create(geo1, "null", "outside");
    ASSERT_EQ(session.connectInput(subnet1, 0, outside, 0), Result::Success);
    const int32_t a = create(subnet1, "null", "a");
    ASSERT_EQ(session.connectInput(a, 0, subnetInput(subnet1, 1), 0), Result::Success);
    const int32_t inner = create(subnet1, "subnet", "inner");
    ASSERT_EQ(session.connectInput(inner, 0, a, 0), Result::Success);
    const int32_t b = create(inner, "null", "b");
    ASSERT_EQ(session.connectInput(b, 0, subnetInput(inner, 0), 0), Result::Success);
    ASSERT_EQ(session.setNodeFlag(subnet1, kFlagRender, true), Result::Success);

    // The first operator made in a network has the display and render flags;
    // the subnet's own flags are not written.
    EXPECT_EQ(
        asset(subnet1),
        "{\n  \"format\": \"zorvan.asset\",\n  \"version\": 1,\n  \"nodes\": [\n"
        "    {\"path\": \"subnet1\", \"type\": \"subnet\", \"parms\": {}},\n"
        "    {\"path\": \"subnet1/a\", \"type\": \"null\", \"parms\": {}, \"inputs\": [{\"input\": 0, "
        "\"from\": \"subnet1/2\", \"output\": 0}], \"flags\": {\"display\": true, \"render\": true}},\n"
        "    {\"path\": \"subnet1/inner\", \"type\": \"subnet\", \"parms\": {}, \"inputs\": [{\"input\": 0, "
        "\"from\": \"subnet1/a\", \"output\": 0}]},\n"
        "    {\"path\": \"subnet1/inner/b\", \"type\": \"null\", \"parms\": {}, \"inputs\": [{\"input\": "
        "0, \"from\": \"subnet1/inner/1\", \"output\": 0}], \"flags\": {\"display\": true, \"render\": "
        "true}}\n  ]\n}\n");
}

// An unknown positive id gives InvalidNode and leaves the last message alone. Zero, a negative id
// or a node of another kind gives InvalidArgument and sets a message. The output string keeps its
// content in both cases.
TEST_F(AssetSaveTest, SaveRefusesWhatIsNotASopSubnet) {
    const int32_t box = create(geo1, "box", "box1");
    session.setLastApiMessage("before");
    TrackedString out("kept");
    EXPECT_EQ(session.saveAsset(987654, out), Result::InvalidNode);
    EXPECT_EQ(message(), "before");
    for (const int32_t id : {box, geo1, 0, -3, subnetInput(subnet1, 0)}) {
        // Set again for each id, so that the message of the previous one can't satisfy the check.
        session.setLastApiMessage("before");
        EXPECT_EQ(session.saveAsset(id, out), Result::InvalidArgument) << id;
        EXPECT_EQ(message(), "Only a SOP subnet can be saved as an asset.") << id;
    }
    EXPECT_EQ(out, "kept");
}

// Expressions on "a" and "b" inside subnet1, "c" inside subnet1/inner and
// subnet1's spare "amp"; "outside" sits beside subnet1.
class AssetReferenceTest : public AssetTest {
protected:
    void SetUp() override {
        AssetTest::SetUp();
        outside = create(geo1, "xform", "outside");
        a = create(subnet1, "xform", "a");
        b = create(subnet1, "xform", "b");
        inner = create(subnet1, "subnet", "inner");
        c = create(inner, "xform", "c");
        addAmp(subnet1);
    }

    int32_t outside = -1, a = -1, b = -1, inner = -1, c = -1;
};

TEST_F(AssetReferenceTest, ChReferencesIntoTheAssetBecomeRelative) {
    struct Case {
        const char* holder;
        const char* text;
        const char* saved;
    };
    // Paths to nodes inside the asset are written relative to the holder. From c, .. is inner and
    // ../.. is subnet1, so a's tx becomes ../../a/tx, and a holder's own parameter shrinks to its
    // bare name. Paths that lead outside, or to a node that doesn't exist, stay as typed. The
    // saved column has escaped quotes because the expression sits in a JSON string.
    const Case cases[] = {
        {"a", "ch(\"/obj/geo1/subnet1/b/tx\")", "ch(\\\"../b/tx\\\")"},
        {"a", "ch(\"../b/ty\") * 2", "ch(\\\"../b/ty\\\") * 2"},
        {"a", "ch(\"/obj/geo1/subnet1/a/ty\") + ch(\"./tz\") + ch(\"tx\")",
         "ch(\\\"ty\\\") + ch(\\\"tz\\\") + ch(\\\"tx\\\")"},
        {"a", "ch(\"/obj/geo1/subnet1/amp\")", "ch(\\\"../amp\\\")"},
        {"c", "ch(\"/obj/geo1/subnet1/a/tx\")", "ch(\\\"../../a/tx\\\")"},
        {"subnet1", "ch(\"/obj/geo1/subnet1/a/tx\")", "ch(\\\"a/tx\\\")"},
        {"subnet1", "ch(\"inner/c/ty\")", "ch(\\\"inner/c/ty\\\")"},
        {"a", "ch(\"/obj/geo1/outside/tx\")", "ch(\\\"/obj/geo1/outside/tx\\\")"},
        {"a", "ch(\"../../outside/tx\")", "ch(\\\"../../outside/tx\\\")"},
        {"a", "ch(\"/obj/geo1/subnet1/missing/tx\")", "ch(\\\"/obj/geo1/subnet1/missing/tx\\\")"},
        {"a", "ch(\"/tx\")", "ch(\\\"/tx\\\")"},
    };
    for (const Case& row : cases) {
        const std::string holder = row.holder;
        const int32_t id = holder == "a" ? a : holder == "c" ? c : subnet1;
        setExpression(id, id == subnet1 ? "amp" : "scale", 0, row.text);
        const std::string saved = asset(subnet1);
        // The closing quote and brace are part of the search, so the whole expression has to match
        // and not just its start.
        EXPECT_NE(saved.find(std::string("{\"expr\": \"") + row.saved + "\"}"), std::string::npos)
            << row.holder << " " << row.text << "\n"
            << saved;
    }
}

}  // namespace
}  // namespace zv::test
