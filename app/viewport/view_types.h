// Value types shared by the viewport and the window: points, scene cameras and lights.
#pragma once

namespace zorvan3DView {

template <typename T>
struct Vector3 {
    T x = T(0);
    T y = T(0);
    T z = T(0);
};

// A camera object of the scene as the viewport sees it.
struct SceneCamera {
    int nodeId = -1;
};

// A light object of the scene as the viewport sees it.
struct SceneLight {
    int nodeId = -1;
};

// The navigation camera that the user steers.
class OrbitCamera {
public:
    void lookAt(const Vector3<float>& eye, const Vector3<float>& target);
    Vector3<float> eye() const { return eye_; }
    Vector3<float> target() const { return target_; }

private:
    Vector3<float> eye_{0.0f, 0.0f, 10.0f};
    Vector3<float> target_{};
};

}  // namespace zorvan3DView
