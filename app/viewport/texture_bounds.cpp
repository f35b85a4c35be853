#include "viewport/texture_bounds.h"

#include <algorithm>
#include <cmath>

namespace {

// The texels [first, last] of a repeating axis of size n as at most two runs inside [0, n).
int wrappedRuns(int64_t first, int64_t last, int n, int runs[2][2]) {
    if (last - first + 1 >= n) {
        runs[0][0] = 0;
        runs[0][1] = n - 1;
        return 1;
    }
    const int start = static_cast<int>(((first % n) + n) % n);
    const int end = start + static_cast<int>(last - first);
    runs[0][0] = start;
    runs[0][1] = std::min(end, n - 1);
    if (end < n) {
        return 1;
    }
    runs[1][0] = 0;
    runs[1][1] = end - n;
    return 2;
}

// The texels that linear filtering at a level of size n reads for coordinates in [a, b]; every
// texel of the axis when the run covers it or the coordinates are not finite.
std::pair<int64_t, int64_t> footprint(float a, float b, int n) {
    const double lo = std::floor(static_cast<double>(a) * n - 0.5);
    const double hi = std::floor(static_cast<double>(b) * n - 0.5) + 1.0;
    if (!std::isfinite(lo) || !std::isfinite(hi) || hi - lo + 1.0 >= n || std::fabs(lo) > 1e15) {
        return {0, n - 1};
    }
    return {static_cast<int64_t>(lo), static_cast<int64_t>(hi)};
}

}  // namespace

void TextureBounds::addLevel(int width, int height, const uint8_t* rgba) {
    Level level;
    level.width = width;
    level.height = height;
    level.blocksX = (width + kBlock - 1) / kBlock;
    const int blocksY = (height + kBlock - 1) / kBlock;
    level.blocks.assign(static_cast<size_t>(level.blocksX) * blocksY, {255, 0, 255, 0});
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rgba + static_cast<size_t>(y) * width * 4;
        std::array<uint8_t, 4>* blocks = &level.blocks[static_cast<size_t>(y / kBlock) * level.blocksX];
        for (int x = 0; x < width; ++x) {
            std::array<uint8_t, 4>& b = blocks[x / kBlock];
            const uint8_t red = row[4 * x];
            const uint8_t alpha = row[4 * x + 3];
            b = {std::min(b[0], red), std::max(b[1], red), std::min(b[2], alpha), std::max(b[3], alpha)};
        }
    }
    levels_.push_back(std::move(level));
}

std::pair<uint8_t, uint8_t> TextureBounds::range(Channel channel, float u0, float v0, float u1,
                                                 float v1) const {
    uint8_t least = 255;
    uint8_t greatest = 0;
    const int c = channel == Red ? 0 : 2;
    for (const Level& level : levels_) {
        const auto [x0, x1] = footprint(u0, u1, level.width);
        const auto [y0, y1] = footprint(v0, v1, level.height);
        int xs[2][2];
        int ys[2][2];
        const int nx = wrappedRuns(x0, x1, level.width, xs);
        const int ny = wrappedRuns(y0, y1, level.height, ys);
        for (int j = 0; j < ny; ++j) {
            for (int by = ys[j][0] / kBlock; by <= ys[j][1] / kBlock; ++by) {
                for (int i = 0; i < nx; ++i) {
                    for (int bx = xs[i][0] / kBlock; bx <= xs[i][1] / kBlock; ++bx) {
                        const std::array<uint8_t, 4>& b =
                            level.blocks[static_cast<size_t>(by) * level.blocksX + bx];
                        least = std::min(least, b[c]);
                        greatest = std::max(greatest, b[c + 1]);
                    }
                }
            }
        }
    }
    return {least, greatest};
}
