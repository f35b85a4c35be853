// The least and greatest red and alpha of a texture over boxes of texture space, taken from all
// of its mip levels: bounds of what any filtered lookup inside a box can return.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class TextureBounds {
public:
    enum Channel : int { Red = 0, Alpha = 1 };

    // Appends the next mip level: width x height RGBA bytes, rows in texture order (t = 0 first).
    void addLevel(int width, int height, const uint8_t* rgba);
    bool empty() const { return levels_.empty(); }

    // Bounds of the channel, as bytes, over [u0, u1] x [v0, v1] under repeat wrapping, for
    // nearest, linear and mipmapped sampling.
    std::pair<uint8_t, uint8_t> range(Channel channel, float u0, float v0, float u1, float v1) const;

private:
    static constexpr int kBlock = 8;

    struct Level {
        int width = 0;
        int height = 0;
        int blocksX = 0;
        // Per block of kBlock x kBlock texels: least red, greatest red, least alpha, greatest alpha.
        std::vector<std::array<uint8_t, 4>> blocks;
    };

    std::vector<Level> levels_;
};
