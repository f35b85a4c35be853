/*
 * Checks how a bake's output names are expanded, vetted and written, with tables of literal inputs
 * and expected results. A user's template first has its variables and suffix expanded, then a map
 * and a tile number turn it into a path, and a separate check returns a refusal reason for that
 * path. The last test writes small maps to a scratch directory and reads them back, comparing
 * stored samples with the floats that went in. The tests share no state beyond the two default
 * strings.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/memory_tracker.h"
#include "geo/bake/bake_map.h"
#include "geo/bake/output.h"
#include "geo/io/image.h"
#include "support/scratch_files.h"

namespace zv {
namespace {

namespace gb = geo::bake;

// The backticked part is where the suffix goes. Expansion leaves $(CHANNEL) in place, because that
// is filled in later for the individual map.
constexpr const char* kDefaultTemplate = "$HIP/render/${HIPNAME}_$(CHANNEL)`chs(\"udimsuffix\")`.png";
// With tiles on this yields ".%(UDIM)d", with tiles off an empty string.
constexpr const char* kDefaultSuffix = "`ifs(ch(\"outputudims\"), \".%(UDIM)d\", \"\")`";

TEST(BakeOutput, ReplaceAll) {
    struct Case {
        const char* text;
        const char* pattern;
        const char* replacement;
        const char* out;
    };
    // Replaced text is not scanned again, so "aaa" with a -> aa ends at six letters instead of
    // growing without end. An empty pattern matches nothing and leaves the text as it was.
    const Case cases[] = {{"aXbXc", "X", "YY", "aYYbYYc"},
                          {"aaa", "a", "aa", "aaaaaa"},
                          {"abc", "", "z", "abc"},
                          {"$HIP$HIP", "$HIP", ".", ".."}};
    for (const Case& c : cases) {
        EXPECT_EQ(gb::replaceAll(c.text, c.pattern, c.replacement), c.out) << c.text;
    }
}

TEST(BakeOutput, TemplateExpansion) {
    struct Case {
        const char* text;
        const char* suffix;
        bool udims;
        const char* out;
        bool usesUdim;
    };
    // usesUdim follows the token in the expanded text, not the udims switch: the literal suffix
    // "_t" gives false with udims on, and a token typed into the template gives true with udims
    // off. A template without the backticked part ignores the suffix.
    const Case cases[] = {
        {kDefaultTemplate, kDefaultSuffix, false, "./render/untitled_$(CHANNEL).png", false},
        {kDefaultTemplate, kDefaultSuffix, true, "./render/untitled_$(CHANNEL).%(UDIM)d.png", true},
        {kDefaultTemplate, "_t", true, "./render/untitled_$(CHANNEL)_t.png", false},
        {"${HIP}/$HIPNAME.%(UDIM)d.exr", "", false, "./untitled.%(UDIM)d.exr", true},
        {"maps/$(CHANNEL).PNG", kDefaultSuffix, true, "maps/$(CHANNEL).PNG", false},
    };
    for (const Case& c : cases) {
        const gb::OutputTemplate t = gb::expandTemplate(c.text, c.suffix, c.udims);
        EXPECT_EQ(t.text, c.out) << c.text;
        EXPECT_EQ(t.usesUdim, c.usesUdim) << c.text;
    }
}

TEST(BakeOutput, PathsAndPlaneNames) {
    gb::BakeMap normal;
    normal.name = "normal";
    gb::BakeMap height;
    height.name = "height";
    height.floatHeight = true;
    struct Case {
        const char* text;
        const gb::BakeMap* map;
        const char* path;
    };
    // A float height map is forced to .exr, whatever extension the template has. With no
    // extension, .exr is appended, and the dot in "out.dir" must not be taken for the start of
    // one. Tile 1001 is passed each time but shows up only where the template has the token.
    const Case cases[] = {
        {"./render/untitled_$(CHANNEL).%(UDIM)d.png", &normal, "./render/untitled_normal.1001.png"},
        {"out/$(CHANNEL).png", &height, "out/height.exr"},
        {"out.dir/$(CHANNEL)", &height, "out.dir/height.exr"},
        {"out\\$(CHANNEL).tif", &height, "out\\height.exr"},
    };
    for (const Case& c : cases) {
        gb::OutputTemplate t;
        t.text = c.text;
        EXPECT_EQ(gb::mapPath(t, *c.map, 1001), c.path) << c.text;
    }
    // The flag decides whether the tile number is appended to the plane name.
    EXPECT_EQ(gb::planeName(normal, true, 1001), "normal.1001");
    EXPECT_EQ(gb::planeName(normal, false, 1001), "normal");
}

TEST(BakeOutput, PathRefusals) {
    struct Case {
        const char* path;
        const char* name;
        const char* reason;
    };
    // An empty reason means the path is accepted. The names "." and ".." are refused even where
    // the finished path has no ".." component, as in "out/...png". In a path, ".." counts only as
    // a whole component between slashes of either kind, so "..n.png" passes, and so does an
    // absolute path.
    const Case cases[] = {
        {"out/a/b.png", "a/b", "invalid map name"},
        {"out/a\\b.png", "a\\b", "invalid map name"},
        {"out/...png", ".", "invalid map name"},
        {"out/.._x.png", "..", "invalid map name"},
        {"../out/n.png", "n", "the path must not contain \"..\""},
        {"out\\..\\n.png", "n", "the path must not contain \"..\""},
        {"out/..", "n", "the path must not contain \"..\""},
        {"out/..n.png", "..n", ""},
        {"/tmp/maps/n.png", "n", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gb::pathRefusal(c.path, c.name), c.reason) << c.path;
    }
}

// The caller must pass width * height * 3 values, since nothing here checks the count.
gb::BakeMap mapOf(const std::vector<float>& values, int32_t depth) {
    gb::BakeMap map;
    map.name = "m";
    map.depth = depth;
    map.pixels.assign(values.begin(), values.end());
    return map;
}

TEST(BakeOutput, WritesPngAndExr) {
    test::ScratchDir dir;
    // Two RGB pixels, with one value below 0 and one above 1 to show clamping in the integer
    // formats and its absence in the float one.
    const std::vector<float> values = {0.5f, 1.0f, -0.2f, 1.7f, 0.0f, 0.25f};
    struct Case {
        const char* file;
        int32_t depth;
        uint8_t sampleFormat;
        std::vector<uint32_t> samples;
    };
    // Values are clamped to 0..1, scaled and rounded to nearest: 0.5 * 255 = 127.5 becomes 128,
    // and 0.25 * 65535 = 16383.75 becomes 16384. The upper-case .PNG shows that the extension is
    // matched without regard to case.
    const Case cases[] = {
        {"sub/eight.png", gb::kDepth8, 0, {128, 255, 0, 255, 0, 64}},
        {"sub/sixteen.PNG", gb::kDepth16, 1, {32768, 65535, 0, 65535, 0, 16384}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const gb::BakeMap map = mapOf(values, c.depth);
        TrackedString reason;
        ASSERT_TRUE(gb::writeMapFile(map, 2, 1, TrackedString(dir.file(c.file)), reason)) << reason;
        image::Image read;
        ASSERT_TRUE(image::readPng(dir.file(c.file).c_str(), read, &reason)) << reason;
        EXPECT_EQ(read.width, 2);
        EXPECT_EQ(read.height, 1);
        EXPECT_EQ(read.channels, 3);
        // This must hold before the loop, which relies on the format to choose one or two bytes
        // per sample.
        ASSERT_EQ(read.sampleFormat, c.sampleFormat);
        std::vector<uint32_t> samples;
        for (size_t i = 0; i < 6; ++i) {
            if (c.sampleFormat == 0) {
                samples.push_back(read.pixels[i]);
            } else {
                uint16_t s = 0;
                // The pixel buffer is plain bytes, so a 16-bit sample is copied out instead of
                // being read through a cast pointer.
                std::memcpy(&s, read.pixels.data() + 2 * i, 2);
                samples.push_back(s);
            }
        }
        EXPECT_EQ(samples, c.samples);
    }
    gb::BakeMap floats = mapOf(values, gb::kDepthFloat);
    TrackedString reason;
    ASSERT_TRUE(gb::writeMapFile(floats, 2, 1, TrackedString(dir.file("f.exr")), reason)) << reason;
    image::Image read;
    ASSERT_TRUE(image::readExr(dir.file("f.exr").c_str(), read, &reason)) << reason;
    float second = 0;
    // Skips four floats of 4 bytes, the whole first pixel, because the image read back has four
    // channels although the map has three. What follows is the red of the second pixel, values[3].
    std::memcpy(&second, read.pixels.data() + 4 * 4, 4);
    EXPECT_EQ(second, 1.7f) << "32-bit floats keep values above 1";

    // Without an extension the write must fail, give its reason and leave no file behind.
    EXPECT_FALSE(gb::writeMapFile(floats, 2, 1, TrackedString(dir.file("none")), reason));
    EXPECT_EQ(reason, "unsupported image format (only .png and .exr)");
    EXPECT_FALSE(std::filesystem::exists(dir.file("none")));
}

}  // namespace
}  // namespace zv
