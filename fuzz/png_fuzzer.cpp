// PNG files: read a file; an image that reads must encode again at its own
// channel count and sample size, and that encoding must read back to the
// same samples.

#include <cstddef>
#include <cstdint>

#include "fail.h"
#include "geo/io/image.h"
#include "memory_file.h"

using fuzz::fail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zv::image;
    const MemoryFile file(data, size);
    Image image;
    TrackedString error;
    if (!readPng(file.path(), image, &error)) {
        if (error.empty()) {
            fail("a refused file gives no reason");
        }
        return 0;
    }
    const size_t sampleBytes = image.sampleFormat == 0 ? 1 : 2;
    if (image.sampleFormat > 1 || image.channels < 1 || image.channels > 4 ||
        image.pixels.size() !=
            size_t(image.width) * size_t(image.height) * size_t(image.channels) * sampleBytes) {
        fail("a read image does not hold its own size of samples");
    }
    Bytes encoded;
    if (!encodePng(image.width, image.height, image.channels, image.sampleFormat == 0 ? 8 : 16,
                   image.pixels.data(), encoded, &error)) {
        fail("a read image does not encode");
    }
    const MemoryFile again(encoded.data(), encoded.size());
    Image second;
    if (!readPng(again.path(), second, &error)) {
        fail("an encoded image does not read");
    }
    if (second.width != image.width || second.height != image.height || second.channels != image.channels ||
        second.sampleFormat != image.sampleFormat || second.pixels != image.pixels) {
        fail("an encoded image reads back to other samples");
    }
    return 0;
}
