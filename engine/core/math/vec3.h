#pragma once

#include <algorithm>
#include <cmath>

namespace zv::math {

// Three components x, y, z; instantiated with float and double.
template <class T>
struct Vec3 {
    T x = 0;
    T y = 0;
    T z = 0;

    constexpr T& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    constexpr const T& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    constexpr Vec3& operator+=(const Vec3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vec3& operator-=(const Vec3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vec3& operator*=(T s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }

    friend constexpr bool operator==(const Vec3&, const Vec3&) = default;
};

using Vec3f = Vec3<float>;
using Vec3d = Vec3<double>;

template <class T>
constexpr Vec3<T> operator+(const Vec3<T>& a, const Vec3<T>& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

template <class T>
constexpr Vec3<T> operator-(const Vec3<T>& a, const Vec3<T>& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

template <class T>
constexpr Vec3<T> operator-(const Vec3<T>& a) {
    return {-a.x, -a.y, -a.z};
}

template <class T>
constexpr Vec3<T> operator*(const Vec3<T>& a, T s) {
    return {a.x * s, a.y * s, a.z * s};
}

template <class T>
constexpr Vec3<T> operator*(T s, const Vec3<T>& a) {
    return {a.x * s, a.y * s, a.z * s};
}

template <class T>
constexpr Vec3<T> operator/(const Vec3<T>& a, T s) {
    return {a.x / s, a.y / s, a.z / s};
}

template <class T>
constexpr T dot(const Vec3<T>& a, const Vec3<T>& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

template <class T>
constexpr Vec3<T> cross(const Vec3<T>& a, const Vec3<T>& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Componentwise std::min and std::max: a component of b is taken only when
// it compares below (above) a's, so a NaN in b leaves a's component.
template <class T>
constexpr Vec3<T> minimum(const Vec3<T>& a, const Vec3<T>& b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

template <class T>
constexpr Vec3<T> maximum(const Vec3<T>& a, const Vec3<T>& b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

template <class T>
constexpr T lengthSquared(const Vec3<T>& a) {
    return dot(a, a);
}

template <class T>
T length(const Vec3<T>& a) {
    return std::sqrt(dot(a, a));
}

// The unit vector along a; a vector of squared length 0 stays as it is.
template <class T>
Vec3<T> normalized(const Vec3<T>& a) {
    const T l2 = dot(a, a);
    if (l2 == T(0)) {
        return a;
    }
    return a / std::sqrt(l2);
}

}  // namespace zv::math
