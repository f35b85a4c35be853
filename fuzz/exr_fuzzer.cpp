// OpenEXR files: read a file; an image that reads must encode again as full
// floats, and that encoding must read back to the same bits.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fail.h"
#include "geo/io/image.h"
#include "memory_file.h"

using fuzz::fail;

// Two memory files carry the round trip: the input is read into one image, that image's samples
// are encoded into a byte buffer, and the buffer is read into a second image.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zv::image;
    const MemoryFile file(data, size);
    Image image;
    TrackedString error;
    if (!readExr(file.path(), image, &error)) {
        if (error.empty()) {
            fail("a refused file gives no reason");
        }
        return 0;
    }
    // The encoder below reads the pixel bytes as floats, four per pixel, so this size must hold
    // first. A 2 x 3 image needs 2 * 3 * 4 * 4 = 96 bytes.
    if (image.sampleFormat != 2 || image.channels != 4 ||
        image.pixels.size() != size_t(image.width) * size_t(image.height) * 4 * sizeof(float)) {
        fail("a read image is not four float channels of its own size");
    }
    Bytes encoded;
    if (!encodeExr(image.width, image.height, 4, reinterpret_cast<const float*>(image.pixels.data()), false,
                   encoded, &error)) {
        fail("a read image does not encode");
    }
    const MemoryFile again(encoded.data(), encoded.size());
    Image second;
    if (!readExr(again.path(), second, &error)) {
        fail("an encoded image does not read");
    }
    // Pixels are compared as bytes, so 0 and -0 differ while a NaN equals its own copy.
    if (second.width != image.width || second.height != image.height || second.pixels != image.pixels) {
        fail("an encoded image reads back to other samples");
    }
    return 0;
}
