// Camera and light icons in the frame: drawn in their colour where the object projects, and
// absent when the object is not displayed.
#include <zorvan.h>

#include "view_fixture.h"
#include "viewport/node_parms.h"
#include "viewport/scene_objects.h"

using namespace zorvan3DView;

namespace glview {
namespace {

using zorvan3DView::SceneCamera;
using zorvan3DView::SceneLight;

// Places camera and light icons in the view and judges them by counting coloured pixels around the
// projected position, since the exact shape of an icon does not matter here.
class SceneIconsDrawTest : public ViewTest {
protected:
    // Pixels within radius of p whose colour is clearly of the given primary (0 red, 1 green, 2 blue).
    static int countOf(const QImage& image, QPoint p, int radius, int primary) {
        int count = 0;
        for (int y = p.y() - radius; y <= p.y() + radius; ++y) {
            for (int x = p.x() - radius; x <= p.x() + radius; ++x) {
                // The square around p may reach over the border of the image, where there is no
                // pixel to read.
                if (!image.rect().contains(x, y)) {
                    continue;
                }
                const QColor c = image.pixelColor(x, y);
                const int v[3] = {c.red(), c.green(), c.blue()};
                // The primary has to exceed the stronger of the other two channels by more than
                // 100. For red, (200, 80, 60) leads by 120 and counts, while greys and white lead
                // by 0 and never do.
                if (v[primary] - std::max(v[(primary + 1) % 3], v[(primary + 2) % 3]) > 100) {
                    ++count;
                }
            }
        }
        return count;
    }

    static SceneLight pointLightAt(float x, float y, float z) {
        SceneLight light;
        light.nodeId = 1;
        light.color[0] = 2.0f;  // drawn scaled to pure red
        light.color[1] = 0.0f;
        light.color[2] = 0.0f;
        light.iconscale = 3.0f;
        // Elements 12 to 14 are the translation of a column-major matrix; the rest keeps its
        // default.
        light.matrix[12] = x;
        light.matrix[13] = y;
        light.matrix[14] = z;
        return light;
    }
};

TEST_F(SceneIconsDrawTest, IconsAppearInTheirColourWhereTheObjectIs) {
    view->showHideGrid(false);
    const QImage empty = frame();
    // The spot is free of red before the light exists, so red found there later comes from the
    // icon.
    ASSERT_EQ(countOf(empty, project(0, 0, 0), 30, 0), 0);
    view->sceneLights() = {pointLightAt(0.0f, 0.0f, 0.0f)};
    SceneCamera camera;
    camera.nodeId = 2;
    camera.color[0] = 0.0f;
    camera.color[1] = 1.0f;
    camera.color[2] = 0.0f;
    camera.iconscale = 2.0f;
    camera.matrix[12] = -1.0f;
    camera.matrix[13] = 0.5f;
    camera.matrix[14] = 1.0f;
    view->setSceneCameras({camera});
    const QImage shown = frame();
    EXPECT_GT(countOf(shown, project(0, 0, 0), 12, 0), 5);
    EXPECT_GT(countOf(shown, project(-1.0f, 0.5f, 1.0f), 25, 1), 5);
    // Far from both objects there is neither colour.
    EXPECT_EQ(countOf(shown, project(1.5f, 0.0f, -1.5f), 20, 0), 0);
    EXPECT_EQ(countOf(shown, project(1.5f, 0.0f, -1.5f), 20, 1), 0);

    // sceneLights() gives access to the view's own list, so the light is changed in place. The
    // camera is a local object that was copied into the list, so it has to be handed over again.
    view->sceneLights().front().display = false;
    camera.display = false;
    view->setSceneCameras({camera});
    const QImage hidden = frame();
    EXPECT_EQ(countOf(hidden, project(0, 0, 0), 12, 0), 0);
    EXPECT_EQ(countOf(hidden, project(-1.0f, 0.5f, 1.0f), 25, 1), 0);
}

// The same green camera is seen twice: from another camera behind it, where its icon must show,
// and then through itself, where it must not. The first half proves that the icon would be visible
// at all.
TEST_F(SceneIconsDrawTest, TheCameraLookedThroughDrawsNoIcon) {
    view->showHideGrid(false);
    SceneCamera camera;
    camera.nodeId = 5;
    camera.color[0] = 0.0f;
    camera.color[1] = 1.0f;
    camera.color[2] = 0.0f;
    camera.matrix[14] = 1.2f;  // in front of the other camera, facing away from it
    SceneCamera eye;
    eye.nodeId = 6;
    eye.matrix[14] = 6.0f;
    view->setSceneCameras({camera, eye});
    view->setViewCamera(eye);
    const QImage through = frame();
    // project is called after the frame, when the view already looks through eye.
    EXPECT_GT(countOf(through, project(0.0f, 0.0f, 1.2f), 60, 1), 5);
    view->setViewCamera(camera);
    const QImage own = frame();
    // Looking through the camera, its own position has no useful projection, so a wide square
    // around the window centre is searched instead.
    EXPECT_EQ(countOf(own, QPoint(kWidth / 2, kHeight / 2), 200, 1), 0);
}

// Follows a light from the node's parameters through readSceneLight to the pixels. The visible
// frame comes first, because an empty one alone would also result from a light that was never
// drawn.
TEST_F(SceneIconsDrawTest, AHiddenLightNodeDrawsNothing) {
    int32_t id = -1;
    ASSERT_EQ(zvCreateSession(&id), ZV_RESULT_SUCCESS);
    const unsigned session = static_cast<unsigned>(id);
    int node = -1;
    ASSERT_EQ(zvCreateNode(session, 0, "hlight", nullptr, 0, &node), ZV_RESULT_SUCCESS);
    // Fetched once for the start index of each parameter's values; the set calls below address
    // values by that index, not by name.
    const NodeParms parms = NodeParms::fetch(session, node);
    const float red[3] = {1.0f, 0.0f, 0.0f};
    ASSERT_EQ(zvSetParmFloatValues(session, node, red, parms.find("light_color")->floatValueStart, 3),
              ZV_RESULT_SUCCESS);
    view->showHideGrid(false);
    SceneLight light;
    ASSERT_TRUE(readSceneLight(session, node, light));
    view->sceneLights() = {light};
    const QImage shown = frame();
    EXPECT_GT(countOf(shown, project(0, 0, 0), 12, 0), 3);

    const int on = 1;
    const int off = 0;
    ASSERT_EQ(zvSetParmIntValues(session, node, &on, parms.find("tdisplay")->intValueStart, 1),
              ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvSetParmIntValues(session, node, &off, parms.find("display")->intValueStart, 1),
              ZV_RESULT_SUCCESS);
    // light is a snapshot of the node, so the new parameter values reach the view only after
    // reading it again and replacing the list.
    ASSERT_TRUE(readSceneLight(session, node, light));
    view->sceneLights() = {light};
    const QImage hidden = frame();
    EXPECT_EQ(countOf(hidden, project(0, 0, 0), 12, 0), 0);
    EXPECT_EQ(zvCloseSession(session), ZV_RESULT_SUCCESS);
}

}  // namespace
}  // namespace glview
