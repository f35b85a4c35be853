// Small single-precision math types of the viewport. Matrix4 holds 16 values; the
// viewport's own matrices keep OpenGL column order (translation in 12, 13, 14).
#pragma once

#include <cmath>

namespace zorvan3DView {

// Degrees to radians, the float one ulp above the nearest float to pi / 180.
inline constexpr float kDegToRad = 0.017453294f;

template <typename T>
struct Vector2 {
    T x = T(0);
    T y = T(0);
};

template <typename T>
struct Vector3 {
    T x = T(0);
    T y = T(0);
    T z = T(0);

    Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(T s) const { return {x * s, y * s, z * s}; }
    Vector3 operator/(T s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(const Vector3& o) { return *this = *this + o; }
    bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }

    T dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
    Vector3 cross(const Vector3& o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    T lengthSquared() const { return dot(*this); }
    T length() const { return std::sqrt(lengthSquared()); }
};

template <typename T>
struct Matrix4 {
    T m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    T& operator[](int i) { return m[i]; }
    const T& operator[](int i) const { return m[i]; }
    const T* data() const { return m; }
};

// A rotation quaternion, stored scalar first.
template <typename T>
struct Quaternion {
    T s = T(1);
    T x = T(0);
    T y = T(0);
    T z = T(0);
};

}  // namespace zorvan3DView
