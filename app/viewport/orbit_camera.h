// The viewport's navigation camera: an eye orbiting a target at a distance, with
// moves and short animated transitions to preset views.
#pragma once

#include <QObject>
#include <memory>

#include "viewport/view_math.h"

// Declared only, so that users of the header do not need the animation header; this is why the
// destructor is defined in the source file.
class QPropertyAnimation;

namespace zorvan3DView {

// Componentwise and without clamping t, unlike the quaternion version.
Vector3<float> lerp(const Vector3<float>& a, const Vector3<float>& b, float t);
// Normalised linear interpolation on the shorter arc; t is clamped to [0, 1].
Quaternion<float> lerp(const Quaternion<float>& a, const Quaternion<float>& b, float t);

// Target, distance and rotation are the state to change; the eye and the view matrix follow from
// them. Code that alters one of the three must finish with computeMatrix, or go through lookAt, to
// keep all the fields in step.
class OrbitCamera : public QObject {
    Q_OBJECT
    Q_PROPERTY(float animationTime READ animationTime WRITE setAnimationTime)

public:
    explicit OrbitCamera(QObject* parent = nullptr);
    ~OrbitCamera() override;

    Vector3<float> position() const { return position_; }
    Vector3<float> target() const { return target_; }
    float distance() const { return distance_; }
    // Euler angles in degrees: R = Rx(x) Ry(-y) Rz(z).
    Vector3<float> angle() const { return angle_; }
    Matrix4<float> viewMatrix() const { return viewMatrix_; }
    Matrix4<float> rotationMatrix() const { return rotationMatrix_; }
    float fieldOfView() const { return fieldOfView_; }
    float nearPlane() const { return nearPlane_; }
    float farPlane() const { return farPlane_; }
    float animationTime() const { return animationTime_; }

    // Takes world +y as up and switches to a z direction when looking straight along y. Rotation,
    // angles and distance are all replaced.
    void lookAt(const Vector3<float>& eye, const Vector3<float>& target);
    void lookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ);
    // The up vector need not be perpendicular to the view, only clearly not parallel to it.
    void lookAt(const Vector3<float>& eye, const Vector3<float>& target, const Vector3<float>& up);
    void lookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ, float upX,
                float upY, float upZ);
    // Turns the camera to keep facing the target, so rotation and distance change too.
    void setPosition(const Vector3<float>& eye) { lookAt(eye, target_); }
    void moveTo(const Vector3<float>& eye) { lookAt(eye, target_); }
    // Carries the eye along, while setPosition leaves the target in place.
    void setTarget(const Vector3<float>& target);
    void shiftTo(const Vector3<float>& target) { setTarget(target); }
    void setDistance(float distance);
    void moveForward(float delta);
    // Pans the target in the view plane: +x towards the camera's left, +y up.
    void shift(const Vector2<float>& delta);
    void setRotation(const Vector3<float>& angles);
    void rotateTo(const Vector3<float>& angles) { setRotation(angles); }
    void rotate(const Vector3<float>& delta);
    void setRotation(const Quaternion<float>& q);
    void rotateTo(const Quaternion<float>& q) { setRotation(q); }
    // Reads the rotation matrix, not the angles, so a new angle has to go through setRotation.
    void computeMatrix();

    static Matrix4<float> angleToMatrix(const Vector3<float>& angles);
    static Vector3<float> matrixToAngle(const Matrix4<float>& m);

    Vector3<float> getLeftAxis() const;
    Vector3<float> getUpAxis() const;
    // From the eye towards the target.
    Vector3<float> getForwardAxis() const;

    void startLinearOrSphericAnimation(const Vector3<float>& startEye, const Vector3<float>& endEye,
                                       const Vector3<float>& startTarget, const Vector3<float>& endTarget,
                                       bool linear);
    // Called by the animation through the Qt property. In linear mode it moves the camera before
    // it emits animationTimeWasChanged, so listeners see the new placement.
    void setAnimationTime(float t);

signals:
    void animationTimeWasChanged();

public slots:
    void setViewPlusX();
    void setViewMinusX();
    void setViewPlusY();
    void setViewMinusY();
    void setViewPlusZ();
    void setViewMinusZ();
    void setViewIso();
    void setViewFit();

private:
    // A null up selects the default direction.
    void lookAtWithHint(const Vector3<float>& eye, const Vector3<float>& target, const Vector3<float>* up);
    void setRotationRows(const Vector3<float>& r, const Vector3<float>& u, const Vector3<float>& b);
    void animateTo(const Vector3<float>& endEye, const Vector3<float>& endTarget);

    // The two planes and the field of view have getters but no setter, so they keep these values.
    float nearPlane_ = 0.1f;
    float farPlane_ = 50.0f;
    float fieldOfView_ = 50.0f;
    Vector3<float> position_;
    Vector3<float> target_;
    // Zero until the first lookAt or setDistance; until then eye and target coincide.
    float distance_ = 0.0f;
    // Set by every rotation path together with rotationMatrix_, because rotate adds its delta to
    // this value.
    Vector3<float> angle_;
    // Rotation and translation together, where rotationMatrix_ holds the rotation alone.
    Matrix4<float> viewMatrix_;
    Matrix4<float> rotationMatrix_;
    float animationTime_ = 0.0f;
    // End points of the current transition, written before it starts and read at each linear step.
    Vector3<float> animStartPosition_;
    Vector3<float> animEndPosition_;
    Vector3<float> animStartTarget_;
    Vector3<float> animEndTarget_;
    std::unique_ptr<QPropertyAnimation> animation_;
};

}  // namespace zorvan3DView
