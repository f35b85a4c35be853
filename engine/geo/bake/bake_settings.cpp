/*
 * Checks a bake's image size and total number of pixel values against fixed limits.
 */
#include "geo/bake/bake_settings.h"

#include <algorithm>

namespace zv::geo::bake {

bool supersample(int64_t width, int64_t height, int64_t samples, Resolution& out) {
    const int64_t w = std::max<int64_t>(width, 1);
    const int64_t h = std::max<int64_t>(height, 1);
    const int64_t s = std::clamp<int64_t>(samples, 1, 10);
    // Bounding each side first keeps sw * sh within 64 bits, even at 10 samples per axis.
    if (w > kMaxSamples || h > kMaxSamples) {
        return false;
    }
    const int64_t sw = s * w;
    const int64_t sh = s * h;
    if (sw * sh > kMaxSamples) {
        return false;
    }
    out.width = static_cast<int32_t>(w);
    out.height = static_cast<int32_t>(h);
    out.samples = static_cast<int32_t>(s);
    out.sampledWidth = static_cast<int32_t>(sw);
    out.sampledHeight = static_cast<int32_t>(sh);
    return true;
}

bool bakeFits(int64_t maps, int64_t tiles, const Resolution& r, bool keepPlanes) {
    const int64_t sampled = 3 * int64_t{r.sampledWidth} * r.sampledHeight;
    const int64_t plane = 3 * int64_t{r.width} * r.height;
    if (maps <= 0) {
        return true;
    }
    // Dividing the limit avoids overflow: at 1024 x 1024 with one sample, sampled is 3145728 and
    // up to 682 maps fit.
    return maps <= kMaxBakeValues / sampled && (!keepPlanes || tiles <= kMaxBakeValues / (maps * plane));
}

}  // namespace zv::geo::bake
