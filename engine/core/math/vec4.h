#pragma once

namespace zv::math {

// Four floats x, y, z, w; w is usually time.
struct Vec4f {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    constexpr const float& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    friend constexpr bool operator==(const Vec4f&, const Vec4f&) = default;
};

}  // namespace zv::math
