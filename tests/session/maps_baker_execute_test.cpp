/*
 * Tests what pressing "execute" on a maps baker writes to disk and which messages it leaves. SetUp
 * wires a grid through a texture into the baker's first input, picks a small 8 by 8 resolution and
 * points the output at a scratch directory. Each test then changes parameters, presses the button
 * and reads the messages as text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "nodes/params/parm.h"
#include "session/session_test_support.h"
#include "support/scratch_files.h"

namespace zv::test {
namespace {

// Pressing "execute" on a maps baker fed by a textured grid.
class MapsBakerExecute : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        const int32_t parent = geo("geo1");
        const int32_t grid = create(parent, "grid", "grid1");
        texture = create(parent, "texture", "texture1");
        baker = create(parent, "maps_baker", "baker1");
        ASSERT_EQ(session.connectInput(texture, 0, grid, 0), Result::Success);
        ASSERT_EQ(session.connectInput(baker, 0, texture, 0), Result::Success);
        set("i2Resolution", 0, 8);
        set("i2Resolution", 1, 8);
        params::Parm* output = session.getNode(baker)->findParm("sOutputFile");
        ASSERT_NE(output, nullptr);
        // $(CHANNEL) is replaced per baked map, which is how one setting leads to both color.png
        // and ao.png.
        output->setString(0, TrackedString(dir.file("$(CHANNEL).png")));
    }
    void set(const char* name, int component, double value) {
        params::Parm* parm = session.getNode(baker)->findParm(name);
        // A failed ASSERT leaves just this helper; the calling test carries on.
        ASSERT_NE(parm, nullptr) << name;
        parm->setNumeric(component, value);
    }
    std::string messages() {
        std::string out;
        for (const NodeMessage& m : session.getNode(baker)->messages()) {
            out += (m.kind == kMessageError ? "E " : "W ") + std::string(m.text) + "\n";
        }
        return out;
    }

    ScratchDir dir;
    int32_t texture = -1;
    int32_t baker = -1;
};

TEST_F(MapsBakerExecute, BakesFilesAfterCookingTheInputs) {
    session.pressButton(baker, "execute");
    EXPECT_EQ(messages(), "");
    EXPECT_TRUE(std::filesystem::exists(dir.file("color.png")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("ao.png")));
    EXPECT_EQ(session.getNode(baker)->cookCount(), 0) << "a bake is no cook";
}

TEST_F(MapsBakerExecute, WarningsInRowOrderThenTheError) {
    set("usematerialid", 0, 1);
    set("bRoughness", 0, 1);
    set("opacitytracing", 0, 1);
    set("i2Resolution", 0, 16384);
    set("i2Resolution", 1, 16385);
    session.pressButton(baker, "execute");
    // The second press must not double the messages: each press starts a new list. Roughness comes
    // before materialid although it was set later, so the order does not follow the calls.
    session.pressButton(baker, "execute");
    EXPECT_EQ(messages(),
              "W Material maps are not supported: roughness\n"
              "W Material maps are not supported: materialid\n"
              "W Opacity Maps Affect Tracing is not supported.\n"
              "E The resolution is too large.\n");
    set("i2Resolution", 0, 8);
    set("mBakeMode", 0, 2);
    session.pressButton(baker, "execute");
    EXPECT_EQ(messages(), "E Cage Input needs a CAGE geometry with the same topology as the LOW geometry.\n")
        << "the cage is checked before the map list";
    // The texture node already feeds input 0, so the cage trivially has the same topology.
    ASSERT_EQ(session.connectInput(baker, 2, texture, 0), Result::Success);
    session.pressButton(baker, "execute");
    EXPECT_EQ(messages().find("E "), std::string::npos) << messages();
    // Just the two default maps exist; the unsupported ones left no files.
    EXPECT_EQ(dir.entries(), 2u);
}

}  // namespace
}  // namespace zv::test
