#pragma once

// Encoding OpenEXR into memory over tinyexr's image writer.

#include <cstddef>

namespace zv::image {

// Encodes width x height pixels of 1, 3 or 4 interleaved floats as planar
// channels "R", "G", "B", "A" (those present), half floats when `half`;
// uncompressed when both sides are below 16, ZIP otherwise. Returns the byte
// count and the kit's buffer in *buffer (freed with free), or 0 with the
// kit's message, if any, in *err (freed with FreeEXRErrorMessage).
size_t SaveEXRToMemory(const float* data, int width, int height, int channels, bool half,
                       unsigned char** buffer, const char** err);

}  // namespace zv::image
