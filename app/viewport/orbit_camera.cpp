/*
 * Keeps a camera as target, distance and rotation, and turns these into a view matrix. The lookAt
 * family works from eye and target to rotation and distance, while the setters change one of the
 * three and let computeMatrix derive the eye and the view matrix again. The matrices are
 * column-major, and their first three rows hold the camera's right, up and backward axes. Animated
 * moves run through Qt: the animation writes the animationTime property, and setAnimationTime
 * places the camera for that moment.
 */
#include "viewport/orbit_camera.h"

#include <QPropertyAnimation>
#include <cmath>

namespace zorvan3DView {

namespace {

float degrees(double radians) {
    return static_cast<float>(radians / kDegToRad);
}

// True as soon as one component differs by the tolerance or more; this is not a distance test.
bool differsBy(const Vector3<float>& a, const Vector3<float>& b, float tolerance) {
    return std::fabs(a.x - b.x) >= tolerance || std::fabs(a.y - b.y) >= tolerance ||
           std::fabs(a.z - b.z) >= tolerance;
}

}  // namespace

// t is not clamped, so values outside 0 to 1 extrapolate beyond a or b.
Vector3<float> lerp(const Vector3<float>& a, const Vector3<float>& b, float t) {
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}

Quaternion<float> lerp(const Quaternion<float>& a, const Quaternion<float>& b, float t) {
    t = std::fmin(std::fmax(t, 0.0f), 1.0f);
    Quaternion<float> end = b;
    // q and -q describe the same rotation. A negative dot product means b lies on the far side, so
    // its negative is used and the turn takes the shorter way.
    if (a.s * b.s + a.x * b.x + a.y * b.y + a.z * b.z < 0.0f) {
        end = {-b.s, -b.x, -b.y, -b.z};
    }
    Quaternion<float> q{a.s + t * (end.s - a.s), a.x + t * (end.x - a.x), a.y + t * (end.y - a.y),
                        a.z + t * (end.z - a.z)};
    const float lengthSquared = q.s * q.s + q.x * q.x + q.y * q.y + q.z * q.z;
    // Avoids dividing by zero. Unit inputs do not get here: after the sign choice above, their
    // blend has a squared length of at least about 0.5.
    if (lengthSquared < 1e-5f) {
        return q;
    }
    const float length = std::sqrt(lengthSquared);
    return {q.s / length, q.x / length, q.y / length, q.z / length};
}

OrbitCamera::OrbitCamera(QObject* parent)
    : QObject(parent), animation_(std::make_unique<QPropertyAnimation>(this, "animationTime")) {
    animation_->setDuration(100);
}

// The animation targets this object, so it is removed first. The destructor lives here because
// unique_ptr needs the full QPropertyAnimation type to delete it.
OrbitCamera::~OrbitCamera() {
    animation_.reset();
}

void OrbitCamera::lookAt(const Vector3<float>& eye, const Vector3<float>& target) {
    lookAtWithHint(eye, target, nullptr);
}

void OrbitCamera::lookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ) {
    lookAt(Vector3<float>{eyeX, eyeY, eyeZ}, Vector3<float>{targetX, targetY, targetZ});
}

void OrbitCamera::lookAt(const Vector3<float>& eye, const Vector3<float>& target, const Vector3<float>& up) {
    lookAtWithHint(eye, target, &up);
}

void OrbitCamera::lookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                         float upX, float upY, float upZ) {
    lookAt(Vector3<float>{eyeX, eyeY, eyeZ}, Vector3<float>{targetX, targetY, targetZ},
           Vector3<float>{upX, upY, upZ});
}

void OrbitCamera::lookAtWithHint(const Vector3<float>& eye, const Vector3<float>& target,
                                 const Vector3<float>* up) {
    position_ = eye;
    target_ = target;
    // Without a viewing direction the camera falls back to no rotation and a plain translation.
    // distance_ keeps its former value, and the next computeMatrix uses it again.
    if (eye == target) {
        rotationMatrix_ = Matrix4<float>{};
        viewMatrix_ = Matrix4<float>{};
        viewMatrix_[12] = -eye.x;
        viewMatrix_[13] = -eye.y;
        viewMatrix_[14] = -eye.z;
        angle_ = {};
        return;
    }
    const Vector3<float> d = eye - target;
    distance_ = d.length();
    const Vector3<float> b = d / distance_;
    Vector3<float> hint{0.0f, 1.0f, 0.0f};
    if (up != nullptr) {
        hint = *up;
    } else if (std::fabs(b.x) < 1e-5f && std::fabs(b.z) < 1e-5f) {
        // Looking straight down or up, the default hint (0, 1, 0) would be parallel to b and give
        // no right axis. With b = (0, 1, 0) the hint (0, 0, -1) gives r = (1, 0, 0), and the view
        // from below also gets +x as its right.
        hint = {0.0f, 0.0f, b.y > 0.0f ? -1.0f : 1.0f};
    }
    Vector3<float> r = hint.cross(b);
    // A hint parallel to b gives a cross product near zero, which is not divided by its length.
    // Callers passing an up vector must keep it off the viewing direction.
    if (r.lengthSquared() >= 1e-5f) {
        r = r / r.length();
    }
    const Vector3<float> u = b.cross(r);
    setRotationRows(r, u, b);
    viewMatrix_ = rotationMatrix_;
    // Each element is minus the eye's coordinate along one camera axis, which brings the eye to
    // the origin of view space.
    viewMatrix_[12] = -r.dot(eye);
    viewMatrix_[13] = -u.dot(eye);
    viewMatrix_[14] = -b.dot(eye);
    angle_ = matrixToAngle(rotationMatrix_);
}

void OrbitCamera::setRotationRows(const Vector3<float>& r, const Vector3<float>& u, const Vector3<float>& b) {
    rotationMatrix_ = Matrix4<float>{};
    rotationMatrix_[0] = r.x;
    rotationMatrix_[4] = r.y;
    rotationMatrix_[8] = r.z;
    rotationMatrix_[1] = u.x;
    rotationMatrix_[5] = u.y;
    rotationMatrix_[9] = u.z;
    rotationMatrix_[2] = b.x;
    rotationMatrix_[6] = b.y;
    rotationMatrix_[10] = b.z;
}

// Rebuilds the view matrix and the eye from target, distance and rotation, so it must run after a
// change to any of them. Since the eye is target + b * distance, only the third translation
// element contains the distance: target (0, 0, 0), distance 5 and no rotation give -5 there and an
// eye at (0, 0, 5).
void OrbitCamera::computeMatrix() {
    const Matrix4<float>& m = rotationMatrix_;
    const Vector3<float> r{m[0], m[4], m[8]};
    const Vector3<float> u{m[1], m[5], m[9]};
    const Vector3<float> b{m[2], m[6], m[10]};
    viewMatrix_ = Matrix4<float>{};
    for (int k : {0, 1, 2, 4, 5, 6, 8, 9, 10}) {
        viewMatrix_[k] = m[k];
    }
    viewMatrix_[12] = -r.dot(target_);
    viewMatrix_[13] = -u.dot(target_);
    viewMatrix_[14] = -b.dot(target_) - distance_;
    position_ = target_ + b * distance_;
}

// Rotation and distance stay as they are, so the eye travels along with the target.
void OrbitCamera::setTarget(const Vector3<float>& target) {
    target_ = target;
    computeMatrix();
}

void OrbitCamera::setDistance(float distance) {
    distance_ = distance;
    computeMatrix();
}

// The target stays put and the distance is not clamped, so a caller that wants to stay on the near
// side must keep delta below the distance.
void OrbitCamera::moveForward(float delta) {
    distance_ -= delta;
    computeMatrix();
}

void OrbitCamera::shift(const Vector2<float>& delta) {
    const Vector3<float> r{viewMatrix_[0], viewMatrix_[4], viewMatrix_[8]};
    const Vector3<float> u{viewMatrix_[1], viewMatrix_[5], viewMatrix_[9]};
    // With an unturned view, a delta of (1, 2) moves the target by (-1, 2, 0).
    target_ += (-r) * delta.x + u * delta.y;
    computeMatrix();
}

void OrbitCamera::setRotation(const Vector3<float>& angles) {
    // The angles are stored as given, not read back from the matrix, so repeated rotate calls add
    // up without wrapping.
    angle_ = angles;
    rotationMatrix_ = angleToMatrix(angles);
    computeMatrix();
}

void OrbitCamera::rotate(const Vector3<float>& delta) {
    setRotation(angle_ + delta);
}

// Needs a unit quaternion, as no normalising is done here. A quarter turn about z, s = z = 0.7071,
// gives m[1] = 1 and m[4] = -1. The angles are then read back so that a later rotate continues
// from here.
void OrbitCamera::setRotation(const Quaternion<float>& q) {
    Matrix4<float>& m = rotationMatrix_;
    m = Matrix4<float>{};
    m[0] = 1 - 2 * (q.y * q.y + q.z * q.z);
    m[1] = 2 * (q.x * q.y + q.s * q.z);
    m[2] = 2 * (q.x * q.z - q.s * q.y);
    m[4] = 2 * (q.x * q.y - q.s * q.z);
    m[5] = 1 - 2 * (q.x * q.x + q.z * q.z);
    m[6] = 2 * (q.y * q.z + q.s * q.x);
    m[8] = 2 * (q.x * q.z + q.s * q.y);
    m[9] = 2 * (q.y * q.z - q.s * q.x);
    m[10] = 1 - 2 * (q.x * q.x + q.y * q.y);
    computeMatrix();
    angle_ = matrixToAngle(rotationMatrix_);
}

Matrix4<float> OrbitCamera::angleToMatrix(const Vector3<float>& angles) {
    const float sx = std::sin(angles.x * kDegToRad);
    const float cx = std::cos(angles.x * kDegToRad);
    // The y angle enters negated. Angles (0, 90, 0) give sy = -1 and m[2] = 1, so the backward
    // axis is +x and the eye sits on the +x side of the target.
    const float sy = std::sin(-angles.y * kDegToRad);
    const float cy = std::cos(-angles.y * kDegToRad);
    const float sz = std::sin(angles.z * kDegToRad);
    const float cz = std::cos(angles.z * kDegToRad);
    Matrix4<float> m;
    m[0] = cy * cz;
    m[1] = sx * sy * cz + cx * sz;
    m[2] = -cx * sy * cz + sx * sz;
    m[4] = -cy * sz;
    m[5] = -sx * sy * sz + cx * cz;
    m[6] = cx * sy * sz + sx * cz;
    m[8] = sy;
    m[9] = -sx * cy;
    m[10] = cx * cy;
    return m;
}

// Undoes the layout of angleToMatrix: m[8] is the sine of -y, and the elements in the usual atan2
// pairs share the cosine of y, which cancels while it is positive. A pure x turn of 30 gives m[9]
// = -0.5 and m[10] = 0.866, hence 30 again.
Vector3<float> OrbitCamera::matrixToAngle(const Matrix4<float>& m) {
    float yaw = degrees(std::asin(m[8]));
    if (m[10] < 0.0f) {
        yaw = yaw >= 0.0f ? 180.0f - yaw : -180.0f - yaw;
    }
    float pitch = 0.0f;
    float roll = 0.0f;
    if (std::fabs(m[0]) < 1e-5f) {
        pitch = degrees(std::atan2(m[1], m[5]));
    } else {
        roll = degrees(std::atan2(-m[4], m[0]));
        pitch = degrees(std::atan2(-m[9], m[10]));
    }
    return {pitch, -yaw, roll};
}

Vector3<float> OrbitCamera::getLeftAxis() const {
    return {-viewMatrix_[0], -viewMatrix_[4], -viewMatrix_[8]};
}

Vector3<float> OrbitCamera::getUpAxis() const {
    return {viewMatrix_[1], viewMatrix_[5], viewMatrix_[9]};
}

Vector3<float> OrbitCamera::getForwardAxis() const {
    // The third row points from the target to the eye, so it is negated.
    return {-viewMatrix_[2], -viewMatrix_[6], -viewMatrix_[10]};
}

void OrbitCamera::startLinearOrSphericAnimation(const Vector3<float>& startEye, const Vector3<float>& endEye,
                                                const Vector3<float>& startTarget,
                                                const Vector3<float>& endTarget, bool linear) {
    // start() does nothing on an animation that is already running, so one still in progress is
    // stopped first.
    if (animation_->state() != QAbstractAnimation::Stopped) {
        animation_->stop();
    }
    animation_->setStartValue(0);
    animation_->setEndValue(1);
    // The object name carries the mode to setAnimationTime, so the string compared there must
    // match this one.
    animation_->setObjectName(linear ? "linear" : "spheric");
    animStartPosition_ = startEye;
    animEndPosition_ = endEye;
    animStartTarget_ = startTarget;
    animEndTarget_ = endTarget;
    // Comes last because the animation steps read the end points stored above.
    animation_->start();
}

void OrbitCamera::setAnimationTime(float t) {
    animationTime_ = t;
    if (animation_->objectName() == "linear") {
        lookAt(lerp(animStartPosition_, animEndPosition_, t), target_);
        if (differsBy(animStartTarget_, animEndTarget_, 0.01f)) {
            // Moves eye and target together, keeping the direction and distance that lookAt has
            // just set. Skipped when the two targets agree to within 0.01 in each component.
            setTarget(lerp(animStartTarget_, animEndTarget_, t));
        }
    }
    emit animationTimeWasChanged();
}

void OrbitCamera::animateTo(const Vector3<float>& endEye, const Vector3<float>& endTarget) {
    startLinearOrSphericAnimation(position_, endEye, target_, endTarget, true);
}

void OrbitCamera::setViewPlusX() {
    // The preset eye positions are absolute world points, not offsets from the target, so a preset
    // also changes the distance whenever the target is elsewhere than at the origin.
    animateTo({2.0f, 0.0f, 0.0f}, target_);
}

void OrbitCamera::setViewMinusX() {
    animateTo({-2.0f, 0.0f, 0.0f}, target_);
}

void OrbitCamera::setViewPlusY() {
    // Goes to world +z; it is setViewPlusZ that goes to world +y.
    animateTo({0.0f, 0.0f, 2.0f}, target_);
}

void OrbitCamera::setViewMinusY() {
    animateTo({0.0f, 0.0f, -2.0f}, target_);
}

void OrbitCamera::setViewPlusZ() {
    animateTo({0.0f, 2.0f, 0.0f}, target_);
}

void OrbitCamera::setViewMinusZ() {
    animateTo({0.0f, -2.0f, 0.0f}, target_);
}

void OrbitCamera::setViewIso() {
    animateTo({1.0f, 1.0f, 1.0f}, target_);
}

void OrbitCamera::setViewFit() {
    // Unlike the other presets, this one also brings the target back to the origin.
    animateTo({1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f});
}

}  // namespace zorvan3DView
