// Camera and light objects of a real session read into the viewport's records, and a navigated
// camera written back into its node.
#include <gtest/gtest.h>
#include <zorvan.h>

#include <cmath>
#include <string>
#include <vector>

#include "fetch_fixture.h"
#include "viewport/node_parms.h"
#include "viewport/scene_icons.h"
#include "viewport/scene_objects.h"

using namespace zorvan3DView;

using zorvan3DView::SceneCamera;
using zorvan3DView::SceneLight;

namespace {

// The helpers write and read node parameters in the session, so that each test can compare the
// viewport's records with values it put there itself.
class SceneObjectsTest : public FetchTest {
protected:
    // Creates the node under parent 0 without a name of its own. A failure is recorded but does
    // not stop the test, so later calls then run with id, which starts at -1.
    int make(const char* type) {
        int id = -1;
        EXPECT_EQ(zvCreateNode(session, 0, type, nullptr, 0, &id), ZV_RESULT_SUCCESS) << type;
        return id;
    }

    // Fetches the node's parameters again on each call and keeps them in the member, so use the
    // returned reference before the next call replaces them. An unknown name fails the test and
    // yields a value-initialised record, which spares the callers a null check.
    const ZV_ParmInfo& parm(int node, const std::string& name) {
        parms = NodeParms::fetch(session, node);
        const ZV_ParmInfo* found = parms.find(name);
        EXPECT_NE(found, nullptr) << name;
        static const ZV_ParmInfo none{};
        return found != nullptr ? *found : none;
    }

    // Writes as many components as values holds, counted from the parameter's first one. ASSERT_EQ
    // leaves only this helper when it fails; the calling test goes on.
    void setFloats(int node, const std::string& name, const std::vector<float>& values) {
        ASSERT_EQ(zvSetParmFloatValues(session, node, values.data(), parm(node, name).floatValueStart,
                                       static_cast<int>(values.size())),
                  ZV_RESULT_SUCCESS)
            << name;
    }

    void setInts(int node, const std::string& name, const std::vector<int>& values) {
        ASSERT_EQ(zvSetParmIntValues(session, node, values.data(), parm(node, name).intValueStart,
                                     static_cast<int>(values.size())),
                  ZV_RESULT_SUCCESS)
            << name;
    }

    // Uses EXPECT_EQ because the fatal ASSERT macros can't be used in a function that returns a
    // value. The vector starts as zeros.
    std::vector<float> floats(int node, const std::string& name, int count) {
        std::vector<float> values(static_cast<size_t>(count));
        EXPECT_EQ(zvGetParmFloatValues(session, node, values.data(), parm(node, name).floatValueStart, count),
                  ZV_RESULT_SUCCESS);
        return values;
    }

    // Belongs to the fixture, not to parm(), so that the fetched data outlives the call that
    // returns a reference.
    NodeParms parms;
};

// Covers a negative id as well as a positive one that the test never created.
TEST_F(SceneObjectsTest, MissingObjectsAreNotRead) {
    SceneCamera camera;
    SceneLight light;
    EXPECT_FALSE(readSceneCamera(session, -1, camera));
    EXPECT_FALSE(readSceneCamera(session, 12345, camera));
    EXPECT_FALSE(readSceneLight(session, -1, light));
    EXPECT_FALSE(readSceneLight(session, 12345, light));
}

TEST_F(SceneObjectsTest, AGeometryObjectReadAsCameraKeepsTheDefaults) {
    const int geo = make("geo");
    SceneCamera camera;
    // A value left from earlier use: the 50 expected below shows that reading resets fields for
    // which the node has no parameter, so a record can be reused.
    camera.focal = 3.0f;
    ASSERT_TRUE(readSceneCamera(session, geo, camera));
    EXPECT_EQ(camera.nodeId, geo);
    EXPECT_FALSE(camera.ortho);
    EXPECT_FLOAT_EQ(camera.focal, 50.0f);
    EXPECT_FLOAT_EQ(camera.aperture, 41.4214f);
    EXPECT_FLOAT_EQ(camera.aspect, 1.7777778f);
    EXPECT_FLOAT_EQ(camera.nearClip, 0.001f);
    EXPECT_FLOAT_EQ(camera.farClip, 10000.0f);
    EXPECT_FLOAT_EQ(camera.color[0], 0.72f);
    EXPECT_TRUE(camera.display);
    // Elements 0 and 12 are the first diagonal entry and the x translation: an object that was not
    // moved reads as unrotated at the origin.
    EXPECT_FLOAT_EQ(camera.matrix[0], 1.0f);
    EXPECT_FLOAT_EQ(camera.matrix[12], 0.0f);

    SceneLight light;
    ASSERT_TRUE(readSceneLight(session, geo, light));
    EXPECT_EQ(light.type, 0);
    EXPECT_TRUE(light.enabled);
    EXPECT_FLOAT_EQ(light.color[1], 1.0f);
    EXPECT_FLOAT_EQ(light.areaSize[1], 1.0f);
    EXPECT_FALSE(light.coneEnabled);
    EXPECT_TRUE(light.display);
}

TEST_F(SceneObjectsTest, CameraParameters) {
    const int cam = make("cam");
    setFloats(cam, "t", {1.0f, 2.0f, 3.0f});
    // The record's aspect combines two parameters: 1000 / 500 from the resolution times the pixel
    // aspect 1.5 gives the 3.0 expected below.
    setInts(cam, "res", {1000, 500});
    setFloats(cam, "aspect", {1.5f});
    setFloats(cam, "focal", {35.0f});
    setFloats(cam, "orthowidth", {4.0f});
    setInts(cam, "projection", {1});
    setFloats(cam, "dcolor", {0.1f, 0.2f, 0.3f});
    SceneCamera camera;
    ASSERT_TRUE(readSceneCamera(session, cam, camera));
    // The matrix is stored by columns, so the translation is in elements 12 to 14.
    EXPECT_FLOAT_EQ(camera.matrix[12], 1.0f);
    EXPECT_FLOAT_EQ(camera.matrix[13], 2.0f);
    EXPECT_FLOAT_EQ(camera.matrix[14], 3.0f);
    EXPECT_FLOAT_EQ(camera.aspect, 3.0f);
    EXPECT_FLOAT_EQ(camera.focal, 35.0f);
    EXPECT_FLOAT_EQ(camera.orthowidth, 4.0f);
    EXPECT_TRUE(camera.ortho);
    // The wire colour needs "use_dcolor".
    EXPECT_FLOAT_EQ(camera.color[0], 0.72f);
    EXPECT_FLOAT_EQ(camera.color[2], 0.72f);
    // "dcolor" already holds its values, so this toggle alone must change the result of the next
    // read.
    setInts(cam, "use_dcolor", {1});
    ASSERT_TRUE(readSceneCamera(session, cam, camera));
    EXPECT_FLOAT_EQ(camera.color[0], 0.1f);
    EXPECT_FLOAT_EQ(camera.color[2], 0.3f);
}

TEST_F(SceneObjectsTest, DisplayNeedsTheDisplayToggle) {
    const int cam = make("cam");
    const int light = make("hlight");
    struct Case {
        int tdisplay;
        int display;
        bool shown;
    };
    // With the toggle off, "display" is ignored: 0 and 0 still shows the object. Only toggle 1
    // with display 0 hides it.
    for (const Case& c : {Case{0, 0, true}, Case{1, 1, true}, Case{1, 0, false}}) {
        // Both parameters are written in each round, so no case depends on what the one before it
        // left in the nodes.
        for (int node : {cam, light}) {
            setInts(node, "tdisplay", {c.tdisplay});
            setInts(node, "display", {c.display});
        }
        SceneCamera camera;
        SceneLight lamp;
        ASSERT_TRUE(readSceneCamera(session, cam, camera));
        ASSERT_TRUE(readSceneLight(session, light, lamp));
        EXPECT_EQ(camera.display, c.shown) << c.tdisplay << c.display;
        EXPECT_EQ(lamp.display, c.shown) << c.tdisplay << c.display;
    }
}

TEST_F(SceneObjectsTest, LightParameters) {
    const int node = make("hlight");
    // The menu value 7 has to arrive as SceneLight::Distant.
    setInts(node, "light_type", {7});
    setInts(node, "light_enable", {0});
    setFloats(node, "light_color", {0.5f, 0.25f, 0.0f});
    setFloats(node, "areasize", {2.0f, 3.0f});
    setInts(node, "coneenable", {1});
    setFloats(node, "coneangle", {60.0f});
    setFloats(node, "conedelta", {5.0f});
    setFloats(node, "iconscale", {2.0f});
    setFloats(node, "t", {0.0f, 4.0f, 0.0f});
    SceneLight light;
    ASSERT_TRUE(readSceneLight(session, node, light));
    EXPECT_EQ(light.type, SceneLight::Distant);
    EXPECT_FALSE(light.enabled);
    EXPECT_FLOAT_EQ(light.color[0], 0.5f);
    EXPECT_FLOAT_EQ(light.color[1], 0.25f);
    EXPECT_FLOAT_EQ(light.areaSize[1], 3.0f);
    EXPECT_TRUE(light.coneEnabled);
    EXPECT_FLOAT_EQ(light.coneAngle, 60.0f);
    EXPECT_FLOAT_EQ(light.coneDelta, 5.0f);
    EXPECT_FLOAT_EQ(light.iconscale, 2.0f);
    EXPECT_FLOAT_EQ(light.matrix[13], 4.0f);
}

// Column-order rotation Rz(c) Ry(b) Rx(a), degrees, with a translation.
SceneCamera rotated(float a, float b, float c, float tx, float ty, float tz) {
    // Degrees to radians, since the callers give their angles in degrees.
    const float k = 3.14159265f / 180.0f;
    const float ca = std::cos(a * k), sa = std::sin(a * k);
    const float cb = std::cos(b * k), sb = std::sin(b * k);
    const float cc = std::cos(c * k), sc = std::sin(c * k);
    // Rows of R.
    const float r[3][3] = {{cc * cb, cc * sb * sa - sc * ca, cc * sb * ca + sc * sa},
                           {sc * cb, sc * sb * sa + cc * ca, sc * sb * ca - cc * sa},
                           {-sb, cb * sa, cb * ca}};
    SceneCamera camera;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Turns the row and column of R into column order: row 2 of column 0, which is -sb,
            // goes to element 2. Elements not set here keep what SceneCamera starts with.
            camera.matrix[4 * col + row] = r[row][col];
        }
    }
    camera.matrix[12] = tx;
    camera.matrix[13] = ty;
    camera.matrix[14] = tz;
    return camera;
}

TEST_F(SceneObjectsTest, WritingTheViewSetsTranslateRotateAndOrthoWidth) {
    const int cam = make("cam");
    struct Case {
        float a, b, c;     // rotation written
        float rx, ry, rz;  // angles expected
    };
    // At ry = -90 (sy = 1) and ry = 90 the x angle is folded into z.
    const Case cases[] = {{10, 20, 30, 10, 20, 30}, {0, -90, 30, 0, -90, 30}, {0, 90, -40, 0, 90, -40}};
    // At b = 90 the matrix holds only sines and cosines of a - c, so many pairs of x and z angles
    // give the same rotation. With x fixed at 0, z is unique again and (0, 90, -40) can be
    // expected back unchanged.
    for (const Case& c : cases) {
        SceneCamera camera = rotated(c.a, c.b, c.c, 1, -2, 3);
        camera.nodeId = cam;
        // A perspective camera's ortho width must not reach the node: it reads 2 after each case,
        // and 7 only once the orthographic camera below is written.
        camera.orthowidth = 7.0f;
        writeSceneCameraView(session, camera);
        const std::vector<float> t = floats(cam, "t", 3);
        const std::vector<float> r = floats(cam, "r", 3);
        EXPECT_FLOAT_EQ(t[0], 1.0f);
        EXPECT_FLOAT_EQ(t[1], -2.0f);
        EXPECT_FLOAT_EQ(t[2], 3.0f);
        EXPECT_NEAR(r[0], c.rx, 1e-3f) << c.b;
        // The tolerance is wider here because an angle near 90 degrees is poorly determined by its
        // sine: a float error of 6e-8 in the sine moves it by sqrt(2 * 6e-8) = 3.5e-4 radians,
        // about 0.02 degrees.
        EXPECT_NEAR(r[1], c.ry, 2e-2f) << c.b;
        EXPECT_NEAR(r[2], c.rz, 1e-3f) << c.b;
        EXPECT_FLOAT_EQ(floats(cam, "orthowidth", 1)[0], 2.0f);
    }
    SceneCamera ortho = rotated(0, 0, 0, 0, 0, 0);
    ortho.nodeId = cam;
    ortho.ortho = true;
    ortho.orthowidth = 7.0f;
    writeSceneCameraView(session, ortho);
    EXPECT_FLOAT_EQ(floats(cam, "orthowidth", 1)[0], 7.0f);

    // What was written reads back as the same world matrix.
    SceneCamera written = rotated(10, 20, 30, 1, -2, 3);
    written.nodeId = cam;
    writeSceneCameraView(session, written);
    SceneCamera back;
    ASSERT_TRUE(readSceneCamera(session, cam, back));
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(back.matrix[i], written.matrix[i], 1e-5f) << i;
    }
}

TEST(SceneIconsTest, LightColours) {
    struct Case {
        float color[3];
        bool enabled;
        float expected[3];
    };
    // Colours are divided by their largest channel, so {2, 1, 0} becomes {1, 0.5, 0} and a dim
    // light shows its hue at full strength. Black has no channel to divide by and gets a light
    // grey; a disabled light gets a darker grey whatever its colour.
    const Case cases[] = {{{0, 0, 0}, true, {0.85f, 0.85f, 0.85f}},
                          {{2, 1, 0}, true, {1, 0.5f, 0}},
                          {{0.2f, 0.1f, 0.1f}, true, {1, 0.5f, 0.5f}},
                          {{1, 0, 0}, false, {0.45f, 0.45f, 0.45f}}};
    for (const Case& c : cases) {
        SceneLight light;
        std::copy(c.color, c.color + 3, light.color);
        light.enabled = c.enabled;
        const std::array<float, 3> color = zorvan3DView::lightIconColor(light);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(color[i], c.expected[i]) << c.color[0] << " " << i;
        }
    }
}

// The largest distance from the z axis of the icon's points in the plane z.
float radiusAt(const zorvan3DView::IconLines& lines, float z) {
    // Stays 0 if no point lies in the plane, so a missing part of the icon fails the comparisons
    // below instead of going unnoticed.
    float radius = 0.0f;
    for (const auto& p : lines) {
        if (std::fabs(p.z - z) < 1e-5f) {
            radius = std::max(radius, std::hypot(p.x, p.y));
        }
    }
    return radius;
}

TEST(SceneIconsTest, SpotConesOpenAtMostEightyFiveDegrees) {
    SceneLight light;
    light.iconscale = 2.0f;
    light.coneEnabled = true;
    // Half of 200 is 100 degrees, where the tangent is negative. The limit of 85 gives a radius of
    // tan(85) * 2, about 22.9, at z = -2.
    light.coneAngle = 200.0f;
    zorvan3DView::IconLines lines;
    zorvan3DView::appendLightIcon(light, lines);
    EXPECT_NEAR(radiusAt(lines, -2.0f), std::tan(85.0f * 3.14159265f / 180.0f) * 2.0f, 1e-3f);

    light.coneAngle = 40.0f;
    light.coneDelta = 5.0f;
    // The icon functions append, so without clearing, the wide cone's points would still set the
    // maximum.
    lines.clear();
    zorvan3DView::appendLightIcon(light, lines);
    // The half angle is 40 / 2 plus the delta of 5, so 25 degrees.
    EXPECT_NEAR(radiusAt(lines, -2.0f), std::tan(25.0f * 3.14159265f / 180.0f) * 2.0f, 1e-4f);

    // Distant lights draw no cone: their arrows end at z = -s.
    light.type = SceneLight::Distant;
    lines.clear();
    zorvan3DView::appendLightIcon(light, lines);
    // The cone is still enabled from above, so this also shows that the light type takes
    // precedence over it.
    EXPECT_NEAR(radiusAt(lines, -2.0f), 0.25f * 2.0f, 1e-5f);
    // Two points make one line, so the count has to be even.
    EXPECT_EQ(lines.size() % 2, 0u);
}

TEST(SceneIconsTest, CameraFrustumFollowsTheLens) {
    SceneCamera camera;
    camera.iconscale = 2.0f;  // s = 3
    camera.aperture = 40.0f;
    camera.focal = 20.0f;
    camera.aspect = 2.0f;
    zorvan3DView::IconLines lines;
    zorvan3DView::appendCameraIcon(camera, lines);
    // fw = (40 / 2) / 20 * 0.6 * 3 = 1.8, fh = 0.9; the up marker rises 0.35 fw above it.
    const float zf = -0.7f * 3.0f;
    EXPECT_NEAR(radiusAt(lines, zf), std::hypot(1.8f, 0.9f), 1e-4f);
    float top = 0.0f;
    for (const auto& p : lines) {
        top = std::max(top, p.y);
    }
    // The highest point of the whole icon is the marker's tip: 0.9 + 0.63 = 1.53.
    EXPECT_NEAR(top, 0.9f + 0.35f * 1.8f, 1e-4f);

    camera.ortho = true;
    // Half the width is 4 / 2 = 2 and half the height 2 / 2 = 1 by the aspect. Both rectangles
    // have this size, as orthographic sides run parallel; only their depths -0.1 s and -0.7 s
    // follow the icon size.
    camera.orthowidth = 4.0f;
    lines.clear();
    zorvan3DView::appendCameraIcon(camera, lines);
    // Orthographic rectangles are in world units, not scaled by the icon size.
    EXPECT_NEAR(radiusAt(lines, zf), std::hypot(2.0f, 1.0f), 1e-4f);
    EXPECT_NEAR(radiusAt(lines, -0.1f * 3.0f), std::hypot(2.0f, 1.0f), 1e-4f);
}

}  // namespace
