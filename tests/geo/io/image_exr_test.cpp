#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "geo/io/image.h"
#include "support/scratch_files.h"

namespace zv::test {
namespace {

using image::Image;

struct ExrCase {
    int channels;
    bool half;
    int width;
    int height;
};

class ExrRoundTrip : public testing::TestWithParam<ExrCase> {};

std::vector<float> rgbaOf(const Image& img) {
    std::vector<float> values(img.pixels.size() / sizeof(float));
    std::memcpy(values.data(), img.pixels.data(), img.pixels.size());
    return values;
}

// Readback gives RGBA: one channel fills red, green and blue (its alpha is
// the kit's choice); three channels read with alpha 1.
TEST_P(ExrRoundTrip, ReadsBackAsRgba) {
    const auto [channels, half, width, height] = GetParam();
    std::vector<float> data(static_cast<size_t>(width * height * channels));
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<float>(i % 17) * 0.25f - 1.0f;
    }
    ScratchDir dir;
    const std::string path = dir.file("a.exr");
    TrackedString error;
    ASSERT_TRUE(image::writeExr(path.c_str(), width, height, channels, data.data(), half, &error)) << error;
    image::Bytes encoded{7};
    ASSERT_TRUE(image::encodeExr(width, height, channels, data.data(), half, encoded, &error)) << error;
    EXPECT_EQ(readFile(path), std::string(encoded.begin(), encoded.end()));

    Image img;
    ASSERT_TRUE(image::readExr(path.c_str(), img, &error)) << error;
    EXPECT_EQ(img.width, width);
    EXPECT_EQ(img.height, height);
    EXPECT_EQ(img.channels, 4);
    EXPECT_EQ(img.sampleFormat, 2);
    ASSERT_EQ(img.pixels.size(), static_cast<size_t>(width * height * 16));
    const std::vector<float> rgba = rgbaOf(img);
    for (int k = 0; k < width * height; ++k) {
        for (int c = 0; c < (channels == 1 ? 3 : 4); ++c) {
            float expected = 1.0f;
            if (channels == 1 && c < 3) {
                expected = data[static_cast<size_t>(k)];
            } else if (c < channels) {
                expected = data[static_cast<size_t>(k * channels + c)];
            }
            ASSERT_EQ(rgba[static_cast<size_t>(k * 4 + c)], expected) << "pixel " << k << " channel " << c;
        }
    }
}

// Values are quarters, exact in half floats; 20 x 20 is compressed.
INSTANTIATE_TEST_SUITE_P(Formats, ExrRoundTrip,
                         testing::Values(ExrCase{1, true, 3, 2}, ExrCase{1, false, 3, 2},
                                         ExrCase{3, true, 3, 2}, ExrCase{3, false, 20, 20},
                                         ExrCase{4, true, 20, 20}, ExrCase{4, false, 3, 2}));

TEST(ExrWrite, BadArguments) {
    const float data[16] = {};
    ScratchDir dir;
    struct Bad {
        int width, height, channels;
        const float* data;
    } cases[] = {{2, 2, 2, data}, {0, 2, 3, data}, {2, 0, 3, data}, {2, 2, 5, data}, {2, 2, 3, nullptr}};
    for (const Bad& c : cases) {
        TrackedString error;
        EXPECT_FALSE(
            image::writeExr(dir.file("b.exr").c_str(), c.width, c.height, c.channels, c.data, true, &error));
        EXPECT_EQ(error, "Invalid EXR image arguments");
        image::Bytes out{1};
        EXPECT_FALSE(image::encodeExr(c.width, c.height, c.channels, c.data, false, out, &error));
        EXPECT_TRUE(out.empty());
    }
    EXPECT_EQ(dir.entries(), 0u);
}

TEST(ExrWrite, FailedWriteKeepsThePreviousFile) {
    ScratchDir dir;
    const std::string path = dir.file("keep.exr");
    writeFile(path, "previous");
    std::vector<float> data(64 * 64 * 3, 0.5f);
    TrackedString error;
    const bool ok = withFileSizeLimit(
        256, [&] { return image::writeExr(path.c_str(), 64, 64, 3, data.data(), false, &error); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "Cannot write file");
    EXPECT_EQ(readFile(path), "previous");
    EXPECT_EQ(dir.entries(), 1u);
}

TEST(ExrRead, FailuresLeaveAnEmptyImage) {
    ScratchDir dir;
    writeFile(dir.file("junk.exr"), "not an image at all");
    Image img;
    img.pixels.resize(32);
    img.width = 4;
    TrackedString error;
    EXPECT_FALSE(image::readExr(dir.file("junk.exr").c_str(), img, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(img.width, 0);
    EXPECT_EQ(img.pixels.capacity(), 0u);
    EXPECT_FALSE(image::readExr(dir.file("missing.exr").c_str(), img, &error));
    EXPECT_EQ(error, "Cannot open file for reading");
    EXPECT_FALSE(image::readExr(nullptr, img, &error));
    EXPECT_EQ(error, "Invalid path");
}

// Files the kit refuses half-way through the header or the channel layout, or
// with a table too large for it to hold (which it reports by throwing), or
// with an image type it does not know (anywhere in the header, since the kit
// keeps the one it read when a later attribute stops it) or a tile description of another size
// (on which it would stop the process), or with a data window whose block
// table could not be in the file (which it would try to allocate):
// the read fails with the kit's reason and, under the leak checker, keeps
// nothing.
TEST(ExrRead, AFileRefusedHalfWayFailsWithItsReason) {
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"bad_attribute_header.exr", "Failed to read attribute."},
        {"bad_channel_layout.exr", "Failed to compute channel layout."},
        {"huge_offset_table.exr", "Cannot decode EXR"},
        {"unknown_image_type.exr", "Cannot decode EXR"},
        {"type_after_unreadable_attribute.exr", "Cannot decode EXR"},
        {"short_tile_description.exr", "Cannot decode EXR"},
        {"window_past_32_bits.exr", "Cannot decode EXR"},
        {"type_after_empty_value.exr", "Cannot decode EXR"},
        {"unknown_type_before_known_type.exr", "Cannot decode EXR"},
    };
    for (const auto& c : cases) {
        const std::string path = std::string(ZV_SOURCE_ROOT) + "/fuzz/corpus/exr/" + c.file;
        Image img;
        TrackedString error;
        EXPECT_FALSE(image::readExr(path.c_str(), img, &error)) << c.file;
        EXPECT_EQ(error, c.reason) << c.file;
        EXPECT_EQ(img.width, 0) << c.file;
    }
}

// Pixel data the kit refuses after it has made the image's buffers: the read
// fails with the kit's reason, and the buffers the kit released are not
// released again. (The kit itself keeps the channel buffers it made.)
TEST(ExrRead, RefusedPixelDataFailsWithoutReleasingTheKitsImageTwice) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler kitKeepsItsBuffers;
#endif
    const std::string path = std::string(ZV_SOURCE_ROOT) + "/fuzz/corpus/exr/bad_pixel_data.exr";
    Image img;
    TrackedString error;
    EXPECT_FALSE(image::readExr(path.c_str(), img, &error));
    EXPECT_EQ(error, "Invalid data found when decoding pixels.");
    EXPECT_EQ(img.width, 0);
}

}  // namespace
}  // namespace zv::test
