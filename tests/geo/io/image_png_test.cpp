/*
 * Checks the PNG functions of image.h against known samples and against libpng used directly.
 * Synthetic samples go out through writePng and encodePng, whose bytes must be equal, and come
 * back through readPng. Formats the round trip does not produce, such as palette, one-bit and
 * interlaced files, are made with libpng first and then read. The failure tests start from a
 * filled image, a filled output buffer or an existing file, so they can tell that a failed read
 * releases the pixels, that refused arguments empty the buffer and that a failed or stopped write
 * keeps the old file.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "geo/io/image.h"
#include "support/scratch_files.h"
#include "support/stop_requests.h"

namespace zv::test {
namespace {

using image::Image;

// The bytes run 11, 48, 85, 122 and so on. As 37 is odd, the values repeat only after 256 bytes,
// so neighbours differ and swapped channels or swapped bytes within a sample show up in a
// comparison.
std::vector<uint8_t> pattern(size_t bytes) {
    std::vector<uint8_t> data(bytes);
    for (size_t i = 0; i < bytes; ++i) {
        data[i] = static_cast<uint8_t>(i * 37 + 11);
    }
    return data;
}

struct PngCase {
    int channels;
    int bitDepth;
};

class PngRoundTrip : public testing::TestWithParam<PngCase> {};

TEST_P(PngRoundTrip, FileAndMemoryGiveBackTheSamples) {
    const auto [channels, bitDepth] = GetParam();
    const int width = 5;
    const int height = 3;
    // The whole product is formed before the division by 8: four channels at 16 bits give 5 * 3 *
    // 4 * 16 / 8 = 120 bytes.
    const std::vector<uint8_t> data = pattern(static_cast<size_t>(width * height * channels * bitDepth / 8));
    ScratchDir dir;
    const std::string path = dir.file("a.png");
    TrackedString error;
    ASSERT_TRUE(image::writePng(path.c_str(), width, height, channels, bitDepth, data.data(), &error))
        << error;

    // Starts with three bytes in it, so the comparison with the file also fails if encodePng
    // appends instead of replacing.
    image::Bytes encoded{1, 2, 3};
    ASSERT_TRUE(image::encodePng(width, height, channels, bitDepth, data.data(), encoded, &error)) << error;
    EXPECT_EQ(readFile(path), std::string(encoded.begin(), encoded.end()));

    Image img;
    ASSERT_TRUE(image::readPng(path.c_str(), img, &error)) << error;
    EXPECT_EQ(img.width, width);
    EXPECT_EQ(img.height, height);
    EXPECT_EQ(img.channels, channels);
    EXPECT_EQ(img.sampleFormat, bitDepth == 16 ? 1 : 0);
    // Compares raw memory, so 16-bit samples must return in the byte order they were passed in. A
    // swap left out in both directions would go unnoticed here, which is why the big-endian test
    // below reads with libpng alone.
    EXPECT_EQ(std::vector<uint8_t>(img.pixels.begin(), img.pixels.end()), data);
}

INSTANTIATE_TEST_SUITE_P(Formats, PngRoundTrip,
                         testing::Values(PngCase{1, 8}, PngCase{2, 8}, PngCase{3, 8}, PngCase{4, 8},
                                         PngCase{1, 16}, PngCase{2, 16}, PngCase{3, 16}, PngCase{4, 16}));

TEST(PngSamples, SixteenBitSamplesReachTheFileBigEndian) {
    const uint16_t sample = 0x1234;
    image::Bytes out;
    ASSERT_TRUE(image::encodePng(1, 1, 1, 16, &sample, out, nullptr));
    ScratchDir dir;
    writeFile(dir.file("s.png"), std::string(out.begin(), out.end()));
    png_image simple{};
    // libpng's simplified reader wants a zeroed struct with the version set before the first call.
    simple.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&simple, dir.file("s.png").c_str()));
    // Set after the begin call, which fills in the file's own format. Linear 16-bit grey is what
    // libpng assumes for a 16-bit file without gamma information, so the sample arrives unscaled;
    // without the byte swap a little-endian host would see 0x3412.
    simple.format = PNG_FORMAT_LINEAR_Y;
    uint16_t read = 0;
    ASSERT_TRUE(png_image_finish_read(&simple, nullptr, &read, 0, nullptr));
    EXPECT_EQ(read, 0x1234);
}

// A PNG written by libpng directly, of any colour type and bit depth.
struct RawPng {
    int width;
    int height;
    int colorType;
    int bitDepth;
    bool interlaced;
    // Rows hold bytes as PNG packs them: palette indices for a palette image, eight pixels to a
    // byte at one bit. They are given in plain top-to-bottom order even when interlaced is set,
    // since libpng splits them into passes.
    std::vector<std::vector<uint8_t>> rows;
    std::vector<png_color> palette;
    std::vector<uint8_t> transparency;
};

// Returns void because gtest's fatal assertions need it; a failed ASSERT_NE leaves this helper,
// not the calling test.
void writeRawPng(const std::string& path, const RawPng& p) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.height), p.bitDepth,
                 p.colorType, p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!p.palette.empty()) {
        png_set_PLTE(png, info, p.palette.data(), static_cast<int>(p.palette.size()));
    }
    if (!p.transparency.empty()) {
        // The null last argument is the single transparent colour, which applies to grey and RGB
        // images; palette images take the alpha array instead.
        png_set_tRNS(png, info, p.transparency.data(), static_cast<int>(p.transparency.size()), nullptr);
    }
    // libpng keeps these pointers rather than copying the rows, so both this vector and p.rows
    // must live until png_write_png returns.
    std::vector<png_bytep> rows;
    for (const auto& row : p.rows) {
        rows.push_back(const_cast<png_bytep>(row.data()));
    }
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

TEST(PngRead, PaletteImagesExpandToRgbOrRgba) {
    ScratchDir dir;
    // The row {1, 0} picks the second palette entry first, hence 40, 50, 60 before 10, 20, 30.
    RawPng p{2, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {{1, 0}}, {{10, 20, 30}, {40, 50, 60}}, {}};
    writeRawPng(dir.file("p.png"), p);
    Image img;
    ASSERT_TRUE(image::readPng(dir.file("p.png").c_str(), img, nullptr));
    EXPECT_EQ(img.channels, 3);
    EXPECT_EQ(img.sampleFormat, 0);
    EXPECT_EQ(std::vector<uint8_t>(img.pixels.begin(), img.pixels.end()),
              (std::vector<uint8_t>{40, 50, 60, 10, 20, 30}));

    // Alpha is listed by palette entry, not by pixel: 128 belongs to entry 0, which is the second
    // pixel, so it comes last in the expected bytes.
    p.transparency = {128, 255};
    writeRawPng(dir.file("t.png"), p);
    ASSERT_TRUE(image::readPng(dir.file("t.png").c_str(), img, nullptr));
    EXPECT_EQ(img.channels, 4);
    EXPECT_EQ(std::vector<uint8_t>(img.pixels.begin(), img.pixels.end()),
              (std::vector<uint8_t>{40, 50, 60, 255, 10, 20, 30, 128}));
}

TEST(PngRead, OneBitGreyBecomesEightBit) {
    ScratchDir dir;
    // 0xA0 is 1010 0000 in binary; the top three bits 1, 0, 1 are the pixels and the other five
    // are padding. Scaled to eight bits they become 255, 0, 255.
    writeRawPng(dir.file("g.png"), {3, 1, PNG_COLOR_TYPE_GRAY, 1, false, {{0xA0}}, {}, {}});
    Image img;
    ASSERT_TRUE(image::readPng(dir.file("g.png").c_str(), img, nullptr));
    EXPECT_EQ(img.channels, 1);
    EXPECT_EQ(img.sampleFormat, 0);
    EXPECT_EQ(std::vector<uint8_t>(img.pixels.begin(), img.pixels.end()),
              (std::vector<uint8_t>{255, 0, 255}));
}

TEST(PngRead, InterlacedReadsLikeItsTwin) {
    ScratchDir dir;
    const int w = 9;
    const int h = 7;
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < h; ++y) {
        rows.push_back(pattern(static_cast<size_t>(w * 3)));
        // The pattern starts afresh in every row, so the row number in the first byte is what
        // makes rows differ and lets a misplaced row be noticed.
        rows.back()[0] = static_cast<uint8_t>(y);
    }
    writeRawPng(dir.file("i.png"), {w, h, PNG_COLOR_TYPE_RGB, 8, true, rows, {}, {}});
    writeRawPng(dir.file("n.png"), {w, h, PNG_COLOR_TYPE_RGB, 8, false, rows, {}, {}});
    Image interlaced;
    Image plain;
    ASSERT_TRUE(image::readPng(dir.file("i.png").c_str(), interlaced, nullptr));
    ASSERT_TRUE(image::readPng(dir.file("n.png").c_str(), plain, nullptr));
    EXPECT_EQ(interlaced.pixels, plain.pixels);
    EXPECT_EQ(plain.pixels.size(), static_cast<size_t>(w * h * 3));
}

TEST(PngRead, TruncatedFileGivesLibpngsTextAndAnEmptyImage) {
    const std::vector<uint8_t> data = pattern(64 * 64 * 3);
    image::Bytes out;
    ASSERT_TRUE(image::encodePng(64, 64, 3, 8, data.data(), out, nullptr));
    ScratchDir dir;
    writeFile(dir.file("cut.png"), std::string(out.begin(), out.begin() + static_cast<long>(out.size() / 2)));
    Image img;
    img.width = 3;
    img.pixels.resize(10);
    TrackedString error;
    EXPECT_FALSE(image::readPng(dir.file("cut.png").c_str(), img, &error));
    EXPECT_FALSE(error.empty());
    // The generic text would mean that libpng's own message had been lost on the way out.
    EXPECT_NE(error, "Cannot read PNG");
    EXPECT_EQ(img.width, 0);
    EXPECT_EQ(img.channels, 0);
    EXPECT_TRUE(img.pixels.empty());
    // Capacity is checked as well as emptiness, because clearing a vector keeps its memory; a
    // failed read has to give the memory back.
    EXPECT_EQ(img.pixels.capacity(), 0u);
}

TEST(PngRead, MissingFileAndNullPath) {
    Image img;
    img.pixels.resize(100);
    TrackedString error;
    EXPECT_FALSE(image::readPng("/nonexistent/zv/x.png", img, &error));
    EXPECT_EQ(error, "Cannot open file for reading");
    EXPECT_EQ(img.pixels.capacity(), 0u);
    EXPECT_FALSE(image::readPng(nullptr, img, &error));
    EXPECT_EQ(error, "Invalid path");
}

TEST(PngWrite, BadArgumentsCreateNoFileAndEmptyOut) {
    const std::vector<uint8_t> data = pattern(64);
    struct Bad {
        int width, height, channels, bitDepth;
        const void* data;
    } cases[] = {{2, 2, 5, 8, data.data()},  {0, 2, 3, 8, data.data()}, {2, 0, 3, 8, data.data()},
                 {2, 2, 3, 12, data.data()}, {2, 2, 0, 8, data.data()}, {2, 2, 3, 8, nullptr}};
    ScratchDir dir;
    for (const Bad& c : cases) {
        TrackedString error;
        EXPECT_FALSE(image::writePng(dir.file("bad.png").c_str(), c.width, c.height, c.channels, c.bitDepth,
                                     c.data, &error));
        EXPECT_EQ(error, "Invalid PNG image arguments");
        image::Bytes out{1, 2};
        EXPECT_FALSE(image::encodePng(c.width, c.height, c.channels, c.bitDepth, c.data, out, &error));
        EXPECT_TRUE(out.empty());
    }
    EXPECT_EQ(dir.entries(), 0u);
    TrackedString error;
    EXPECT_FALSE(image::writePng(nullptr, 2, 2, 3, 8, data.data(), &error));
    EXPECT_EQ(error, "Invalid PNG image arguments");
}

TEST(PngWrite, FailedWriteKeepsThePreviousFile) {
    ScratchDir dir;
    const std::string path = dir.file("keep.png");
    writeFile(path, "previous");
    const std::vector<uint8_t> data = pattern(256 * 256 * 3);
    TrackedString error;
    // The 196608 bytes of samples must still encode to more than this limit, or the write would
    // succeed and the test would fail.
    const bool ok = withFileSizeLimit(
        1024, [&] { return image::writePng(path.c_str(), 256, 256, 3, 8, data.data(), &error); });
    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readFile(path), "previous");
    // The one entry is keep.png itself; a second would be a leftover from the failed write.
    EXPECT_EQ(dir.entries(), 1u) << "the temporary file was left behind";
}

TEST(PngWrite, AStopBetweenRowsKeepsThePreviousFile) {
    ScratchDir dir;
    const std::string path = dir.file("keep.png");
    writeFile(path, "previous");
    const std::vector<uint8_t> data = pattern(256 * 256 * 3);
    const StopAfterPolls asked(2);
    TrackedString error;
    EXPECT_TRUE(stopsInterrupted(
        [&] { image::writePng(path.c_str(), 256, 256, 3, 8, data.data(), &error, asked.stop()); }));
    EXPECT_EQ(readFile(path), "previous");
    EXPECT_EQ(dir.entries(), 1u) << "the temporary file was left behind";
    // The same kind of stop with a count too high to be reached: being polled must not by itself
    // disturb a write, and the path must still be writable after the interrupted attempt.
    const StopAfterPolls never(1 << 30);
    ASSERT_TRUE(image::writePng(path.c_str(), 256, 256, 3, 8, data.data(), &error, never.stop())) << error;
    Image back;
    ASSERT_TRUE(image::readPng(path.c_str(), back, &error)) << error;
    EXPECT_TRUE(std::equal(data.begin(), data.end(), back.pixels.begin()));
}

TEST(PngWrite, UnopenableFolder) {
    const uint8_t pixel[3] = {};
    TrackedString error;
    // The arguments are valid, so the call passes the argument check and fails only when it opens
    // a file in a folder that does not exist.
    EXPECT_FALSE(image::writePng("/nonexistent/zv/x.png", 1, 1, 3, 8, pixel, &error));
    EXPECT_EQ(error, "Cannot open file for writing");
}

}  // namespace
}  // namespace zv::test
