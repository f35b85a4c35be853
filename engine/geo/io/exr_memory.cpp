/*
 * Splits interleaved pixels into one float plane per channel and describes these planes to
 * tinyexr, which encodes them into a buffer it allocates. The planes and descriptor arrays are
 * locals that need to last only until the encoder returns.
 */
#include "geo/io/exr_memory.h"

#include <tinyexr.h>

#include <cstring>

#include "core/memory_tracker.h"

namespace zv::image {

size_t SaveEXRToMemory(const float* data, int width, int height, int channels, bool half,
                       unsigned char** buffer, const char** err) {
    *buffer = nullptr;
    if (!data || width <= 0 || height <= 0 || (channels != 1 && channels != 3 && channels != 4)) {
        return 0;
    }
    const auto pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Planes in the file's order A, B, G, R of the channels present.
    static constexpr const char* kNames[] = {"R", "G", "B", "A"};
    TrackedVector<float> planes[4];
    unsigned char* planePointers[4] = {};
    EXRChannelInfo infos[4] = {};
    int pixelTypes[4] = {};
    int requestedTypes[4] = {};
    for (int slot = 0; slot < channels; ++slot) {
        // Runs the channels backwards: with 4 channels slot 0 takes c = 3 (A), with 3 it takes B,
        // and with 1 it takes R.
        const int c = channels - 1 - slot;
        TrackedVector<float>& plane = planes[slot];
        plane.resize(pixels);
        for (size_t i = 0; i < pixels; ++i) {
            plane[i] = data[i * static_cast<size_t>(channels) + static_cast<size_t>(c)];
        }
        planePointers[slot] = reinterpret_cast<unsigned char*>(plane.data());
        std::strcpy(infos[slot].name, kNames[c]);
        // This is the type of the planes in memory; the requested type is the one stored, so
        // tinyexr does the conversion to half.
        pixelTypes[slot] = TINYEXR_PIXELTYPE_FLOAT;
        requestedTypes[slot] = half ? TINYEXR_PIXELTYPE_HALF : TINYEXR_PIXELTYPE_FLOAT;
    }

    EXRHeader header;
    InitEXRHeader(&header);
    header.compression_type =
        width < 16 && height < 16 ? TINYEXR_COMPRESSIONTYPE_NONE : TINYEXR_COMPRESSIONTYPE_ZIP;
    header.num_channels = channels;
    // The header only borrows these stack arrays, so it must not go to FreeEXRHeader, which would
    // free them.
    header.channels = infos;
    header.pixel_types = pixelTypes;
    header.requested_pixel_types = requestedTypes;

    EXRImage image;
    InitEXRImage(&image);
    image.num_channels = channels;
    image.images = planePointers;
    image.width = width;
    image.height = height;
    return SaveEXRImageToMemory(&image, &header, buffer, err);
}

}  // namespace zv::image
