#pragma once

// Encoding one baked image plane (width x height pixels of red, green, blue
// floats) as RAW samples, a PNG or an OpenEXR image, with the channels of a
// packing:
//   0 r; 1 r, 1; 2 r, g, b; 3 b, g, r; 4 r, g, b, 1; 5 1, b, g, r
// where 1 is a constant opaque channel. Integer samples are quantised:
// 0 below 0, else floor(min(v, 1) * (2^n - 1) + 0.5).

#include <cstdint>

#include "core/memory_tracker.h"
#include "geo/io/image.h"

namespace zv::image {

enum class PlaneFormat { Raw, Png, Exr };

struct PlaneEncoding {
    // 0 8-bit, 1 16-bit, 4 float (any value but 0 and 1 is float in RAW).
    int32_t dataFormat = 1;
    // RAW: pixel after pixel when non-zero, else channel after channel.
    int32_t interleaved = 1;
    // 0 to 5.
    int32_t packing = 2;
};

// Channels of a packing; 0 for one outside 0 to 5.
int32_t packingChannels(int32_t packing);

// out becomes the encoded plane. PNG keeps the channel count of the packing
// in the order r, g, b, 1, 8-bit for data format 0 and 16-bit otherwise; EXR
// writes r (packing 0), r, g, b (1 to 3) or r, g, b, 1 (4, 5), half floats
// unless the data format is 4. False with the encoder's message.
bool encodePlane(const float* rgb, int32_t width, int32_t height, PlaneFormat format,
                 const PlaneEncoding& encoding, Bytes& out, TrackedString* error);

}  // namespace zv::image
