/*
 * Pins down how an orbit camera derives its eye position and matrices from a target, a distance
 * and a rotation. The helpers read matrices stored column by column, and expectConsistent checks
 * that all these values agree after a move. The first tests act on a fresh camera and read the
 * result at once. The transition tests start an animation that advances in the Qt event loop, so
 * they wait with qWaitFor until its time reaches 1 before they check the end state.
 */
#include "viewport/orbit_camera.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

using namespace zorvan3DView;

using zorvan3DView::Matrix4;
using zorvan3DView::OrbitCamera;
using zorvan3DView::Quaternion;
using zorvan3DView::Vector2;
using zorvan3DView::Vector3;

namespace {

void expectNear(const Vector3<float>& actual, const Vector3<float>& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Row r of a column-major matrix lies four elements apart: row 1 is m[1], m[5], m[9]. In the
// rotation matrix rows 0, 1 and 2 are the camera's right, up and back axes in world space.
Vector3<float> row(const Matrix4<float>& m, int r) {
    return {m[r], m[4 + r], m[8 + r]};
}

Vector3<float> translation(const Matrix4<float>& m) {
    return {m[12], m[13], m[14]};
}

// The invariants every move keeps: orthonormal rows, eye = target + distance * back.
void expectConsistent(const OrbitCamera& camera) {
    const Matrix4<float> rot = camera.rotationMatrix();
    const Matrix4<float> view = camera.viewMatrix();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(row(rot, i).length(), 1.0f, 1e-4f);
        // Starting at i + 1 visits each pair of rows once: 0-1, 0-2 and 1-2.
        for (int j = i + 1; j < 3; ++j) {
            EXPECT_NEAR(row(rot, i).dot(row(rot, j)), 0.0f, 1e-4f);
        }
        expectNear(row(view, i), row(rot, i));
    }
    expectNear(camera.position(), camera.target() + row(rot, 2) * camera.distance());
    const Vector3<float> p = camera.position();
    // The view first moves the eye to the origin and then rotates, so its translation is minus the
    // eye measured along each axis. An eye at (0, 0, 5) without rotation gives (0, 0, -5).
    expectNear(translation(view), {-row(rot, 0).dot(p), -row(rot, 1).dot(p), -row(rot, 2).dot(p)}, 1e-3f);
}

}  // namespace

TEST(OrbitCamera, StartsAtTheOriginWithDefaultPlanes) {
    OrbitCamera camera;
    EXPECT_EQ(camera.nearPlane(), 0.1f);
    EXPECT_EQ(camera.farPlane(), 50.0f);
    EXPECT_EQ(camera.fieldOfView(), 50.0f);
    EXPECT_EQ(camera.distance(), 0.0f);
    EXPECT_EQ(camera.position(), (Vector3<float>{}));
}

// Back is the unit vector from target to eye: (4, 0, 0) - (1, 0, 0) has length 3 and gives (1, 0,
// 0). Right is the cross product of the y axis and back, here (0, 0, -1).
TEST(OrbitCamera, LookAtCases) {
    struct Case {
        Vector3<float> eye;
        Vector3<float> target;
        Vector3<float> right;
        Vector3<float> up;
        Vector3<float> back;
        float distance;
    };
    // The second and third cases look straight down and up, where back is parallel to the y axis
    // and that cross product vanishes. Right must then be the x axis, and up becomes -z or +z.
    const Case cases[] = {
        {{0, 0, 5}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 5},
        {{0, 3, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, 3},
        {{0, -2, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}, 3},
        {{4, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}, 3},
    };
    for (const Case& c : cases) {
        OrbitCamera camera;
        camera.lookAt(c.eye, c.target);
        const Matrix4<float> rot = camera.rotationMatrix();
        expectNear(row(rot, 0), c.right);
        expectNear(row(rot, 1), c.up);
        expectNear(row(rot, 2), c.back);
        EXPECT_FLOAT_EQ(camera.distance(), c.distance);
        expectConsistent(camera);
    }
}

TEST(OrbitCamera, LookingDownTheZAxis) {
    OrbitCamera camera;
    camera.lookAt(0, 0, 5, 0, 0, 0);
    expectNear(camera.angle(), {0, 0, 0});
    expectNear(translation(camera.viewMatrix()), {0, 0, -5});
    // Forward and left are the negated back and right rows of the matrix.
    expectNear(camera.getForwardAxis(), {0, 0, -1});
    expectNear(camera.getLeftAxis(), {-1, 0, 0});
    expectNear(camera.getUpAxis(), {0, 1, 0});
}

TEST(OrbitCamera, EyeOnTheTargetKeepsTheDistance) {
    OrbitCamera camera;
    camera.lookAt({0, 0, 7}, {0, 0, 0});
    // Eye and target coincide, so there is no direction to derive: the rotation falls back to
    // identity and the old distance of 7 stays.
    camera.lookAt({1, 2, 3}, {1, 2, 3});
    EXPECT_EQ(camera.distance(), 7.0f);
    EXPECT_EQ(camera.angle(), (Vector3<float>{}));
    const Matrix4<float> rot = camera.rotationMatrix();
    const Matrix4<float> identity;
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(rot[k], identity[k]) << k;
    }
    // The view is placed at the given eye, not 7 units behind the target, so expectConsistent
    // would not hold in this state.
    expectNear(translation(camera.viewMatrix()), {-1, -2, -3});
}

TEST(OrbitCamera, LookAtWithAnUpVectorUsesItAsTheHint) {
    OrbitCamera camera;
    camera.lookAt(0, 0, 5, 0, 0, 0, 1, 0, 0);
    // The hint (1, 0, 0) crossed with back (0, 0, 1) gives right as (0, -1, 0).
    expectNear(row(camera.rotationMatrix(), 0), {0, -1, 0});
    expectNear(row(camera.rotationMatrix(), 1), {1, 0, 0});
    expectConsistent(camera);
}

TEST(OrbitCamera, AnglesRoundTrip) {
    const Vector3<float> inside[] = {{0, 0, 0}, {10, 20, 30}, {-45, 60, -80}, {89, -89, 5}};
    for (const Vector3<float>& a : inside) {
        expectNear(OrbitCamera::matrixToAngle(OrbitCamera::angleToMatrix(a)), a, 2e-3f);
    }
    // With y beyond 90 degrees only y comes back as given; x and z return 180 lower, 10 - 180 =
    // -170 and 30 - 180 = -150.
    expectNear(OrbitCamera::matrixToAngle(OrbitCamera::angleToMatrix({10, 120, 30})), {-170, 120, -150},
               2e-3f);
}

TEST(OrbitCamera, RotationFollowsTheAngleConvention) {
    OrbitCamera camera;
    camera.setTarget({1, 2, 3});
    camera.setDistance(4);
    camera.setRotation(Vector3<float>{0, 90, 0});
    expectNear(row(camera.rotationMatrix(), 0), {0, 0, -1});
    expectNear(row(camera.rotationMatrix(), 2), {1, 0, 0});
    // A turn of 90 degrees about y points back along +x, so the eye is (1, 2, 3) + 4 * (1, 0, 0).
    expectNear(camera.position(), {5, 2, 3});
    expectConsistent(camera);
    // rotate() adds to the current angles, 90 - 90 = 0, while setRotation() replaces them.
    camera.rotate({0, -90, 0});
    expectNear(camera.position(), {1, 2, 7});
    expectNear(camera.angle(), {0, 0, 0});
}

TEST(OrbitCamera, QuaternionRotation) {
    OrbitCamera camera;
    camera.setDistance(2);
    const float h = std::sqrt(0.5f);
    // The scalar part comes first, so this is a unit quaternion of 90 degrees about y. Its rows
    // have the opposite signs to those from the angles (0, 90, 0) in the test above.
    camera.setRotation(Quaternion<float>{h, 0, h, 0});
    expectNear(row(camera.rotationMatrix(), 0), {0, 0, 1});
    expectNear(row(camera.rotationMatrix(), 2), {-1, 0, 0});
    expectNear(camera.angle(), OrbitCamera::matrixToAngle(camera.rotationMatrix()));
    expectConsistent(camera);
}

TEST(OrbitCamera, MovesKeepRotation) {
    OrbitCamera camera;
    camera.lookAt({0, 0, 5}, {0, 0, 0});
    // The x component is subtracted and y added, and eye and target move together, so the distance
    // stays 5.
    camera.shift(Vector2<float>{1, 2});
    expectNear(camera.target(), {-1, 2, 0});
    expectNear(camera.position(), {-1, 2, 5});
    camera.shiftTo({0, 0, 0});
    camera.moveForward(2);
    EXPECT_FLOAT_EQ(camera.distance(), 3);
    expectNear(camera.position(), {0, 0, 3});
    camera.setDistance(0);
    expectNear(camera.position(), {0, 0, 0});
    // A negative distance puts the eye on the far side of the target without turning the camera.
    camera.setDistance(-2);
    expectNear(camera.position(), {0, 0, -2});
    expectNear(row(camera.rotationMatrix(), 2), {0, 0, 1});
    // Unlike the calls before it, moveTo keeps the target and derives a new rotation from the new
    // eye.
    camera.moveTo({3, 0, 0});
    expectNear(row(camera.rotationMatrix(), 2), {1, 0, 0});
    expectConsistent(camera);
}

TEST(OrbitCamera, Interpolation) {
    // The vector lerp does not clamp its parameter, so 1.5 runs past the end point.
    expectNear(zorvan3DView::lerp(Vector3<float>{0, 0, 0}, Vector3<float>{2, 4, 6}, 1.5f), {3, 6, 9});
    const Quaternion<float> a{1, 0, 0, 0};
    const Quaternion<float> negated{-1, 0, 0, 0};
    // Opposite quaternions stand for the same rotation, so one sign has to be flipped first; a
    // plain midpoint would be zero and could not be normalised.
    const Quaternion<float> same = zorvan3DView::lerp(a, negated, 0.5f);
    EXPECT_FLOAT_EQ(same.s, 1.0f);
    const float h = std::sqrt(0.5f);
    // The quaternion version stops at the end for a parameter of 2.
    const Quaternion<float> half = zorvan3DView::lerp(a, Quaternion<float>{0, 0, 1, 0}, 2.0f);
    EXPECT_FLOAT_EQ(half.y, 1.0f);
    const Quaternion<float> mid = zorvan3DView::lerp(a, Quaternion<float>{0, 0, 1, 0}, 0.5f);
    EXPECT_NEAR(mid.s, h, 1e-6f);
    EXPECT_NEAR(mid.y, h, 1e-6f);
}

TEST(OrbitCamera, LinearTransitionEndsAtThePresetView) {
    OrbitCamera camera;
    camera.lookAt({0, 0, 5}, {3, 0, 0});
    // Connected before the transition starts, so that no step is missed.
    QSignalSpy steps(&camera, &OrbitCamera::animationTimeWasChanged);
    camera.setViewFit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return camera.animationTime() == 1.0f; }, 5000));
    EXPECT_GE(steps.count(), 1);
    expectNear(camera.target(), {0, 0, 0});
    // The last step looks from (1, 1, 1) at the previous target on the x axis, then the eye follows the
    // target.
    EXPECT_GT(camera.position().x, 0.0f);
    EXPECT_LE(camera.position().x, 1.0f);
    EXPECT_NEAR(camera.position().y, 1.0f, 1e-4f);
    EXPECT_NEAR(camera.position().z, 1.0f, 1e-4f);
    expectConsistent(camera);
}

TEST(OrbitCamera, TransitionWithAStillTargetNeverMovesIt) {
    OrbitCamera camera;
    camera.lookAt({0, 0, 5}, {0.5f, 0, 0});
    std::vector<Vector3<float>> targets;
    QObject::connect(&camera, &OrbitCamera::animationTimeWasChanged,
                     [&] { targets.push_back(camera.target()); });
    // The targets are only 0.005 apart, which counts as standing still: the target must not move
    // even on the last step.
    camera.startLinearOrSphericAnimation({0, 0, 5}, {0, 5, 0}, {0.5f, 0, 0}, {0.505f, 0, 0}, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return camera.animationTime() == 1.0f; }, 5000));
    // Without a recorded step the loop below would pass without checking anything.
    ASSERT_FALSE(targets.empty());
    for (const Vector3<float>& t : targets) {
        EXPECT_EQ(t, (Vector3<float>{0.5f, 0, 0}));
    }
}

TEST(OrbitCamera, SphericTransitionOnlyAdvancesTime) {
    OrbitCamera camera;
    camera.lookAt({0, 0, 5}, {0, 0, 0});
    // The last argument, false, selects the spheric kind. Its time runs to 1, but neither the eye
    // nor the target follows the end points given here.
    camera.startLinearOrSphericAnimation({0, 0, 5}, {5, 0, 0}, {0, 0, 0}, {1, 0, 0}, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return camera.animationTime() == 1.0f; }, 5000));
    expectNear(camera.position(), {0, 0, 5});
    expectNear(camera.target(), {0, 0, 0});
}

TEST(OrbitCamera, ANewTransitionRestartsFromZero) {
    OrbitCamera camera;
    camera.lookAt({0, 0, 5}, {0, 0, 0});
    std::vector<float> times;
    QObject::connect(&camera, &OrbitCamera::animationTimeWasChanged,
                     [&] { times.push_back(camera.animationTime()); });
    camera.setViewPlusX();
    // The first transition must be under way, or a time of 0 after the second call would prove
    // nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return camera.animationTime() > 0.0f; }, 5000));
    const size_t before = times.size();
    camera.setViewPlusZ();
    // No events run between the two calls, so the signal carrying time 0 must come from within
    // setViewPlusZ itself.
    ASSERT_GT(times.size(), before);
    EXPECT_EQ(times.back(), 0.0f);
    EXPECT_EQ(camera.animationTime(), 0.0f);
    ASSERT_TRUE(QTest::qWaitFor([&] { return camera.animationTime() == 1.0f; }, 5000));
    expectNear(camera.position(), {0, 2, 0});
}
