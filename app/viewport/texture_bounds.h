// The least and greatest red and alpha of a texture over boxes of texture space, taken from all
// of its mip levels: bounds of what any filtered lookup inside a box can return.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace zorvan3DView {

class TextureBounds {
public:
    enum Channel : int { Red = 0, Alpha = 1 };

    // One mip level: width x height RGBA bytes, rows in texture order (t = 0 first).
    struct Level {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> rgba;
    };

    // From the levels of a texture, the full-size one first.
    explicit TextureBounds(const std::vector<Level>& levels);

    // Bounds of the channel, as bytes, over [u0, u1] x [v0, v1] under repeat wrapping, for
    // nearest, linear and mipmapped sampling; (0, 255) when the levels were not usable.
    std::pair<uint8_t, uint8_t> range(Channel channel, float u0, float v0, float u1, float v1) const;

    // Least red, greatest red, least alpha, greatest alpha.
    using Bounds = std::array<uint8_t, 4>;

    // A grid of cells, each bounding what it covers; coarser grids of 2 x 2 cells follow up to one.
    struct Grid {
        int cellsX = 0;
        int cellsY = 0;
        std::vector<Bounds> cells;
    };

private:
    static constexpr int kBlock = 8;

    int width_ = 0;  // of the full-size level
    int height_ = 0;
    // Per block of kBlock x kBlock texels of the full-size level, the bounds of every texel of
    // every level that a lookup inside the block can read; then the coarser grids.
    std::vector<Grid> grids_;
    Bounds whole_{0, 255, 0, 255};
};

}  // namespace zorvan3DView
