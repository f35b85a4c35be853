/*
 * Bakes images from a unit quad through MapsBaker and checks the planes kept in memory, the files
 * written to disk and the failure messages. The fixture feeds the quad to input 0, asks for 4 x 4
 * pixels and points the output path into a scratch directory. Tests then change parameters or
 * geometry and call bake(), whose files flag picks disk or planes. Three channels per pixel make 4
 * * 4 * 3 = 48 samples per map.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/io/image.h"
#include "sops/bake/maps_baker.h"
#include "sops/sop_test_support.h"
#include "support/scratch_files.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using sop_test::setParm;
using sop_test::setText;

// d becomes a quad over the uv square in the z = 0 plane facing +z, with
// the point uv (x, y).
void setFlatQuad(geo::Detail& d, double z = 0) {
    sop_test::setPolylines(d, {{0, 0, z}, {0, 1, z}, {1, 1, z}, {1, 0, z}}, {{0, 1, 2, 3}}, true);
    geo::Attribute* uv = d.addAttribute(AttributeOwner::Point, "uv", geo::Storage::Float, 2, 0, nullptr);
    for (int64_t p = 0; p < 4; ++p) {
        uv->setFromDouble(p, 0, d.P()->getAsDouble(p, 0));
        uv->setFromDouble(p, 1, d.P()->getAsDouble(p, 1));
    }
}

class BakerBake : public testing::Test {
public:
    BakerBake() : low(&strings, 9), high(&strings, 8), node(11, TrackedString("maps_baker1"), &strings, 0) {}

    void SetUp() override {
        ASSERT_TRUE(node.connect(0, &low, 0));
        setFlatQuad(*low.output());
        setParm(node, "i2Resolution", 0, 4);
        setParm(node, "i2Resolution", 1, 4);
        // $(CHANNEL) becomes each map's name, so the two maps that are on by default end up as
        // color.png and ao.png.
        setText(node, "sOutputFile", dir.file("$(CHANNEL).png").c_str());
    }

    // bake(): "" on success, else the message.
    std::string bake(bool files, int32_t index = -1) {
        // An index of -1 bakes the maps whose toggles are on; the index of a map's name parameter
        // bakes that map alone, whatever the toggles say.
        TrackedString message;
        warnings.clear();
        return node.bake(index, files, message, warnings) ? "" : std::string(message);
    }
    // parmAt() may give null, so it is tested before the name is read. The -1 for an unknown name
    // is also the index that bakes every enabled map, so pass only names that exist.
    int32_t indexOf(const char* name) const {
        for (int32_t i = 0; i < node.parms().count(); ++i) {
            if (node.parms().parmAt(i) && node.parms().parmAt(i)->name == name) {
                return i;
            }
        }
        return -1;
    }
    std::vector<std::string> planeNames() {
        std::vector<std::string> names;
        for (const ImagePlane& plane : node.planes()) {
            names.emplace_back(plane.name);
        }
        return names;
    }

    test::ScratchDir dir;
    StringsTable strings;
    sop_test::SourceSop low;
    sop_test::SourceSop high;
    MapsBaker node;
    TrackedVector<TrackedString> warnings;
};

TEST_F(BakerBake, WritesOneFilePerMap) {
    ASSERT_EQ(bake(true), "");
    EXPECT_TRUE(std::filesystem::exists(dir.file("color.png")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("ao.png")));
    EXPECT_EQ(dir.entries(), 2u);
    EXPECT_TRUE(node.planes().empty()) << "files leave the planes alone";
    EXPECT_EQ(node.bakedWidth(), 0);
}

TEST_F(BakerBake, PlanesOfASelfBake) {
    setParm(node, "bNormal", 0, 1);
    setParm(node, "samplesscalar", 0, 2);
    ASSERT_EQ(bake(false), "");
    EXPECT_EQ(planeNames(), (std::vector<std::string>{"normal", "color", "ao"}));
    EXPECT_EQ(node.bakedWidth(), 4);
    EXPECT_EQ(node.bakedHeight(), 4);
    const ImagePlane& normal = node.planes()[0];
    ASSERT_EQ(normal.pixels.size(), 48u);
    // Each step is one pixel. A unit normal is stored as n * 0.5 + 0.5, so (0, 0, 1) becomes (0.5,
    // 0.5, 1).
    for (size_t i = 0; i < normal.pixels.size(); i += 3) {
        EXPECT_NEAR(normal.pixels[i], 0.5f, 1e-4) << i;
        EXPECT_NEAR(normal.pixels[i + 1], 0.5f, 1e-4) << i;
        EXPECT_NEAR(normal.pixels[i + 2], 1.0f, 1e-4) << "a flat quad baked from itself faces straight out";
    }
    for (float v : node.planes()[2].pixels) {
        EXPECT_EQ(v, 1.0f) << "nothing occludes a lone quad";
    }
    EXPECT_EQ(dir.entries(), 0u);
}

TEST_F(BakerBake, UdimTilesNameThePlanes) {
    setParm(node, "outputudims", 0, 1);
    setParm(node, "bAO", 0, 0);
    setText(node, "sOutputFile", (dir.path.string() + "/$(CHANNEL)`chs(\"udimsuffix\")`.png").c_str());
    // Moving u to 1.2..1.9 while v stays in 0..1 puts the quad in tile 1001 + 1 + 10 * 0 = 1002.
    // The corners that touch v = 1 add no tile from the next row.
    geo::Attribute* uv = low.output()->findAttribute(AttributeOwner::Point, "uv");
    uv->setFromDouble(0, 0, 1.2);
    uv->setFromDouble(1, 0, 1.2);
    uv->setFromDouble(2, 0, 1.9);
    uv->setFromDouble(3, 0, 1.9);
    ASSERT_EQ(bake(false), "");
    EXPECT_EQ(planeNames(), std::vector<std::string>{"color.1002"});
    ASSERT_EQ(bake(true), "");
    EXPECT_TRUE(std::filesystem::exists(dir.file("color.1002.png")));
}

TEST_F(BakerBake, Failures) {
    struct Case {
        const char* name;
        int32_t index;
        const char* message;
    };
    const Case cases[] = {
        {"index past the list", node.parms().count(), "Invalid parameter."},
        {"not a map", indexOf("i2Resolution"), "The parameter is not a map of this node."},
        {"material", indexOf("sDiffuse"), "Material maps are not supported."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bake(false, c.index), c.message) << c.name;
    }
    // 429496730 * 10 is 4294967300, which is 4 more than 2^32. A 32-bit product would wrap to a
    // width of 4 and pass for a tiny image, so the size has to be checked in wider arithmetic.
    setParm(node, "i2Resolution", 0, 429496730);
    setParm(node, "i2Resolution", 1, 1);
    setParm(node, "samplesscalar", 0, 10);
    EXPECT_EQ(bake(false), "The resolution is too large.");
    // With the width back at 4 the size is accepted even with samplesscalar at 10, so the missing
    // uv is what gets reported next.
    setParm(node, "i2Resolution", 0, 4);
    low.output()->attributes(AttributeOwner::Point).remove("uv");
    EXPECT_EQ(bake(false), "The LOW geometry has no uv attribute.");
    EXPECT_TRUE(node.planes().empty());
    MapsBaker lone(12, TrackedString("maps_baker2"), &strings, 0);
    TrackedString message;
    EXPECT_FALSE(lone.bake(-1, false, message, warnings));
    EXPECT_EQ(message, "Not enough sources specified.");
}

TEST_F(BakerBake, ASelectedMapAlone) {
    setParm(node, "bVertexCd", 0, 0);
    ASSERT_EQ(bake(false, indexOf("sNormal")), "");
    EXPECT_EQ(planeNames(), std::vector<std::string>{"normal"});
}

TEST_F(BakerBake, EveryMapOffStillSucceeds) {
    setParm(node, "bVertexCd", 0, 0);
    setParm(node, "bAO", 0, 0);
    ASSERT_EQ(bake(true), "");
    EXPECT_EQ(dir.entries(), 0u);
    ASSERT_EQ(bake(false), "");
    EXPECT_TRUE(node.planes().empty());
    EXPECT_EQ(node.bakedWidth(), 4);
}

// planes()[1] is the height map, after colour. The default maxheightdistance of -1 to 1 maps a
// distance d to (d + 1) / 2: LOW against itself gives 0.5, and HIGH lifted by 0.5 gives 0.75.
TEST_F(BakerBake, HighIsLowUnlessGiven) {
    setParm(node, "bAO", 0, 0);
    setParm(node, "bHeight", 0, 1);
    ASSERT_TRUE(node.connect(1, &high, 0));
    high.setHasGeometry(false);
    ASSERT_EQ(bake(false), "");
    EXPECT_NEAR(node.planes()[1].pixels[0], 0.5f, 1e-4) << "no HIGH geometry: LOW against itself";
    high.setHasGeometry(true);
    setFlatQuad(*high.output(), 0.5);
    ASSERT_EQ(bake(false), "");
    const float above = node.planes()[1].pixels[0];
    EXPECT_NEAR(above, 0.75f, 1e-4);
    setParm(node, "mBakeMode", 0, 3);
    ASSERT_EQ(bake(false), "");
    EXPECT_NEAR(node.planes()[1].pixels[0], 0.5f, 1e-4) << "Copy Lowpoly ignores HIGH";
}

TEST_F(BakerBake, AFileThatFailsDoesNotStopTheOthers) {
    setParm(node, "bNormal", 0, 1);
    setText(node, "sNormal", "../escape");
    setText(node, "sVertexColor", "sub/dir");
    const std::string message = bake(true);
    // Normal and colour both have refused names, yet only colour is reported: the maps run normal,
    // colour, ao, and the message keeps the last failure. Further down all three paths fail, so ao
    // is the one named.
    EXPECT_EQ(message, "Cannot write " + dir.file("sub/dir.png") + ": invalid map name");
    EXPECT_TRUE(std::filesystem::exists(dir.file("ao.png")));
    EXPECT_FALSE(std::filesystem::exists(dir.path.parent_path() / "escape.png"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("sub")));

    setText(node, "sNormal", "normal");
    setText(node, "sVertexColor", "color");
    setText(node, "sOutputFile", (dir.path.string() + "/a/../$(CHANNEL).png").c_str());
    EXPECT_EQ(bake(true),
              "Cannot write " + dir.path.string() + "/a/../ao.png: the path must not contain \"..\"");
    EXPECT_FALSE(std::filesystem::exists(dir.file("a")));
}

// The 16-bit samples of a PNG file; empty when it cannot be read.
std::vector<uint16_t> pngSamples(const std::string& path) {
    image::Image read;
    if (!image::readPng(path.c_str(), read, nullptr) || read.sampleFormat != 1) {
        return {};
    }
    // The pixels are bytes, two to a sample. The tests expect just 0 and 65535, which read the
    // same in either byte order. A file that cannot be read gives an empty list, which cannot
    // equal 48 samples and so fails the comparison.
    std::vector<uint16_t> samples(read.pixels.size() / 2);
    std::memcpy(samples.data(), read.pixels.data(), 2 * samples.size());
    return samples;
}

TEST_F(BakerBake, EachFileHoldsItsMapAndASharedFileTheLast) {
    // Vertex colour (black without Cd) comes before occlusion (white here).
    const std::vector<uint16_t> black(48, 0);
    const std::vector<uint16_t> white(48, 65535);
    ASSERT_EQ(bake(true), "");
    EXPECT_EQ(pngSamples(dir.file("color.png")), black);
    EXPECT_EQ(pngSamples(dir.file("ao.png")), white);
    setText(node, "sOutputFile", dir.file("one.png").c_str());
    // Both maps now write to one path, and ao comes later. The bake is repeated because a write
    // order that varied between runs could still give the right winner once.
    for (int run = 0; run < 8; ++run) {
        ASSERT_EQ(bake(true), "");
        ASSERT_EQ(pngSamples(dir.file("one.png")), white) << run;
    }
    EXPECT_EQ(dir.entries(), 3u);
}

TEST_F(BakerBake, AFileNamedThroughALinkStillHoldsTheLastMap) {
    const std::vector<uint16_t> white(48, 65535);
    std::filesystem::create_directory(dir.file("color"));
    // The link target is relative to the link's own directory. color/one.png and ao/one.png differ
    // as text but are one file, so comparing path strings would not reveal that the two maps share
    // it.
    std::filesystem::create_directory_symlink("color", dir.file("ao"));
    setText(node, "sOutputFile", dir.file("$(CHANNEL)/one.png").c_str());
    for (int run = 0; run < 8; ++run) {
        ASSERT_EQ(bake(true), "");
        ASSERT_EQ(pngSamples(dir.file("color/one.png")), white) << run;
    }
}

}  // namespace
}  // namespace zv
