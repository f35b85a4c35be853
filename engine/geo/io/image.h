#pragma once

// PNG and OpenEXR images: writing files, encoding into memory and reading
// files back. Every routine answers success; on failure it puts a short
// message into `error` when that is not null and leaves it alone otherwise.
// Files are replaced whole: a write goes to a temporary file beside the
// target, renamed over it only when every byte is written.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/memory_tracker.h"

namespace zv::image {

using Bytes = TrackedVector<uint8_t>;

struct Image {
    int32_t width = 0;
    int32_t height = 0;
    int32_t channels = 0;
    // 0: 8-bit unsigned, 1: 16-bit unsigned in host byte order, 2: 32-bit float.
    uint8_t sampleFormat = 0;
    // Rows top to bottom, samples interleaved per pixel, tightly packed.
    Bytes pixels;
};

// PNG of 1 (grey), 2 (grey, alpha), 3 (RGB) or 4 (RGBA) channels of 8 or 16
// bits; 16-bit samples in host byte order. Looks at the stop between rows
// (kCookInterrupted, the target left as it was).
bool writePng(const char* path, int width, int height, int channels, int bitDepth, const void* data,
              TrackedString* error, const CookStop& stop = {});
// `out` is replaced by the encoded file, or emptied on failure.
bool encodePng(int width, int height, int channels, int bitDepth, const void* data, Bytes& out,
               TrackedString* error);
// Palette, low-bit grey and transparency are expanded to 8-bit channels.
bool readPng(const char* path, Image& image, TrackedString* error);

// OpenEXR of 1, 3 or 4 float channels, stored as half floats when `half`.
bool writeExr(const char* path, int width, int height, int channels, const float* data, bool half,
              TrackedString* error);
bool encodeExr(int width, int height, int channels, const float* data, bool half, Bytes& out,
               TrackedString* error);
// Always 4 float channels (RGBA).
bool readExr(const char* path, Image& image, TrackedString* error);

}  // namespace zv::image
