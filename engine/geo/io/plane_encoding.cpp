/*
 * Encodes a float RGB image as raw samples, PNG or EXR. encodePlane validates the packing and
 * dispatches by format; each encoder then chooses a source for every output channel and lets
 * writeSamples gather and convert the values. Only the raw path honours the packing's channel
 * order and the interleaved flag; the other two take just the channel count from the packing.
 * Integer samples are clamped and rounded by quantise, while float samples pass through unchanged.
 */
#include "geo/io/plane_encoding.h"

#include <cmath>
#include <cstring>

namespace zv::image {

namespace {

// Channel sources: 0 red, 1 green, 2 blue, 3 the constant 1.
constexpr int8_t kPackings[6][4] = {{0}, {0, 3}, {0, 1, 2}, {2, 1, 0}, {0, 1, 2, 3}, {3, 2, 1, 0}};
constexpr int32_t kPackingChannels[6] = {1, 2, 3, 3, 4, 4};
// What PNG writes for a channel count, whatever the packing's order.
constexpr int8_t kPngOrder[4] = {0, 1, 2, 3};

float channelValue(const float* rgb, int64_t pixel, int8_t source) {
    // The constant source is answered without touching rgb, which holds only three floats per
    // pixel.
    return source == 3 ? 1.0f : rgb[pixel * 3 + source];
}

template <class Sample>
Sample quantise(float v, double scale) {
    // Written as a negated comparison so that NaN becomes 0 along with negative values.
    if (!(v >= 0.0f)) {
        return 0;
    }
    // Values above 1, infinity included, are capped before scaling, and adding 0.5 before the
    // floor rounds to nearest. At scale 255, 0.5 gives floor(127.5 + 0.5) = 128.
    return static_cast<Sample>(std::floor(std::fmin(static_cast<double>(v), 1.0) * scale + 0.5));
}

// PNG channel sources: r; r, 1; r, g, b; r, g, b, 1.
int8_t pngSource(int32_t channels, int32_t c) {
    // A second channel of two is the constant 1, where the plain order would give green.
    return channels == 2 && c == 1 ? 3 : kPngOrder[c];
}

template <class Sample>
void writeSamples(const float* rgb, int64_t pixels, int32_t n, const int8_t* sources, bool interleaved,
                  double scale, Sample* out) {
    for (int64_t k = 0; k < pixels; ++k) {
        for (int32_t l = 0; l < n; ++l) {
            const float v = channelValue(rgb, k, sources[l]);
            Sample s;
            if constexpr (std::is_same_v<Sample, float>) {
                s = v;
            } else {
                s = quantise<Sample>(v, scale);
            }
            // Interleaved output keeps a pixel's channels together; planar output stores one whole
            // channel after another. With 2 pixels and 3 channels, channel 1 of pixel 1 lands at 1
            // * 3 + 1 = 4 or at 1 * 2 + 1 = 3.
            out[interleaved ? k * n + l : l * pixels + k] = s;
        }
    }
}

bool encodeRaw(const float* rgb, int64_t pixels, int32_t n, const PlaneEncoding& e, Bytes& out) {
    // The packing indexes the table directly, so it must already have passed packingChannels.
    const int8_t* sources = kPackings[e.packing];
    const bool interleaved = e.interleaved != 0;
    // Format 0 gives bytes, 1 gives 16-bit integers, and any other value is written as 32-bit
    // floats.
    const size_t elementSize = e.dataFormat == 0 ? 1 : e.dataFormat == 1 ? 2 : 4;
    out.resize(static_cast<size_t>(pixels) * static_cast<size_t>(n) * elementSize);
    if (e.dataFormat == 0) {
        writeSamples(rgb, pixels, n, sources, interleaved, 255.0, out.data());
    } else if (e.dataFormat == 1) {
        // Wider samples are built in a typed list and then copied as bytes, so they keep the
        // machine's byte order.
        TrackedVector<uint16_t> samples(static_cast<size_t>(pixels) * static_cast<size_t>(n));
        writeSamples(rgb, pixels, n, sources, interleaved, 65535.0, samples.data());
        std::memcpy(out.data(), samples.data(), out.size());
    } else {
        TrackedVector<float> samples(static_cast<size_t>(pixels) * static_cast<size_t>(n));
        writeSamples(rgb, pixels, n, sources, interleaved, 0.0, samples.data());
        std::memcpy(out.data(), samples.data(), out.size());
    }
    return true;
}

bool encodePngPlane(const float* rgb, int32_t width, int32_t height, int32_t n, const PlaneEncoding& e,
                    Bytes& out, TrackedString* error) {
    int8_t sources[4];
    for (int32_t c = 0; c < n; ++c) {
        sources[c] = pngSource(n, c);
    }
    const int64_t pixels = static_cast<int64_t>(width) * height;
    // Only format 0 gives 8-bit samples; any other value gives 16 bits, float formats included.
    if (e.dataFormat == 0) {
        Bytes samples(static_cast<size_t>(pixels) * static_cast<size_t>(n));
        writeSamples(rgb, pixels, n, sources, true, 255.0, samples.data());
        return encodePng(width, height, n, 8, samples.data(), out, error);
    }
    TrackedVector<uint16_t> samples(static_cast<size_t>(pixels) * static_cast<size_t>(n));
    writeSamples(rgb, pixels, n, sources, true, 65535.0, samples.data());
    return encodePng(width, height, n, 16, samples.data(), out, error);
}

bool encodeExrPlane(const float* rgb, int32_t width, int32_t height, int32_t n, const PlaneEncoding& e,
                    Bytes& out, TrackedString* error) {
    // Two channels are widened to three, so a red-and-constant packing is written as red, green
    // and blue.
    const int32_t c = n == 1 ? 1 : n == 4 ? 4 : 3;
    static constexpr int8_t kSources[4] = {0, 1, 2, 3};
    const int64_t pixels = static_cast<int64_t>(width) * height;
    TrackedVector<float> samples(static_cast<size_t>(pixels) * static_cast<size_t>(c));
    writeSamples(rgb, pixels, c, kSources, true, 0.0, samples.data());
    return encodeExr(width, height, c, samples.data(), e.dataFormat != 4, out, error);
}

}  // namespace

int32_t packingChannels(int32_t packing) {
    // Zero marks an unknown packing, and encodePlane turns it into an error before a table is
    // indexed.
    return packing >= 0 && packing <= 5 ? kPackingChannels[packing] : 0;
}

bool encodePlane(const float* rgb, int32_t width, int32_t height, PlaneFormat format,
                 const PlaneEncoding& encoding, Bytes& out, TrackedString* error) {
    // Cleared before the packing is checked, so a refused packing leaves no bytes of an earlier
    // image behind.
    out.clear();
    const int32_t n = packingChannels(encoding.packing);
    if (n == 0) {
        if (error) {
            *error = "Unsupported image packing.";
        }
        return false;
    }
    switch (format) {
        case PlaneFormat::Raw:
            return encodeRaw(rgb, static_cast<int64_t>(width) * height, n, encoding, out);
        case PlaneFormat::Png:
            return encodePngPlane(rgb, width, height, n, encoding, out, error);
        case PlaneFormat::Exr:
            return encodeExrPlane(rgb, width, height, n, encoding, out, error);
    }
    // Reached only when format holds a value outside the three cases; no message is set then.
    return false;
}

}  // namespace zv::image
