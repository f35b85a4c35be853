// The cooked geometry drawn through GLObject under the display modes, read back from the frame.
#include <zorvan.h>

#include <QSignalSpy>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "view_fixture.h"
#include "viewport/gl_object.h"

using namespace zorvan3DView;

namespace glview {
namespace {

// A box of size 1 at the origin, and a quad at height 0.3 with texture coordinates.
const char* const kBox = R"({"path": "/obj/geo1", "type": "geo", "parms": {}},
    {"path": "/obj/geo1/box1", "type": "box", "parms": {}, "flags": {"display": true}})";
// The record is of type box but brings its own geometry: one face of four points, with "uv" stored
// per vertex and running from (0, 0) to (1, 1).
const char* const kUvQuad = R"({"path": "/obj/geo1", "type": "geo", "parms": {}},
    {"path": "/obj/geo1/quad", "type": "box", "flags": {"display": true}, "geometry": {
      "points": 4,
      "attributes": {
        "point": [{"name": "P", "size": 3, "values": [-1,0.3,-1, 1,0.3,-1, 1,0.3,1, -1,0.3,1]}],
        "vertex": [{"name": "uv", "size": 2, "values": [0,0, 1,0, 1,1, 0,1]}]},
      "primitives": [{"counts": [4], "vertices": [0, 1, 2, 3]}]}})";

// The spread between the strongest and weakest channel: 0 for pure grey, and 191 for {64, 115,
// 255}.
int saturation(const Rgb& c) {
    return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
}

// The channel mean, rounded down: {197, 197, 179} gives 573 / 3 = 191.
int brightness(const Rgb& c) {
    return (c.r + c.g + c.b) / 3;
}

class DrawableTest : public SessionViewTest {
protected:
    void SetUp() override {
        SessionViewTest::SetUp();
        // Needs the session that the base SetUp opens. The view gets a shared reference to the
        // same object, so nodes set through drawable_ later appear in its frames.
        drawable_ = std::make_shared<GLObject>(session_);
        view->m_drawable = drawable_;
    }

    void TearDown() override {
        // The view shares ownership of the drawable, so it lets go first; the reset below then
        // drops the fixture's own reference before the session is torn down.
        view.reset();
        drawable_.reset();
        SessionViewTest::TearDown();
    }

    // Loads the node records, cooks the displayed geometry node and shows it.
    void show(const std::string& nodes) {
        const std::string document = R"({"format": "zorvan.graph", "version": 1, "nodes": [)" + nodes + "]}";
        ASSERT_EQ(zvLoadGraphString(session_, document.c_str(), 1), ZV_RESULT_SUCCESS);
        ZV_GeoInfo geo{};
        int32_t count = 0;
        // The first call composes the list and gives its length, the second copies it into a
        // buffer of that size.
        ASSERT_EQ(zvComposeChildNodeList(session_, 0, 0, 0, 1, &count), ZV_RESULT_SUCCESS);
        std::vector<int> ids(static_cast<size_t>(count));
        ASSERT_EQ(zvGetComposedChildNodeList(session_, 0, ids.data(), count), ZV_RESULT_SUCCESS);
        for (int node : ids) {
            ASSERT_EQ(zvCookNode(session_, node, nullptr), ZV_RESULT_SUCCESS);
            ASSERT_EQ(zvWaitCook(session_, node, 20000), ZV_RESULT_SUCCESS);
            // Stops at the first node whose geometry has at least one part. The loop cooks each
            // node before asking, because the info describes cooked geometry.
            if (zvGetGeoInfo(session_, node, &geo) == ZV_RESULT_SUCCESS && geo.partCount > 0) {
                drawable_->setNodes({node});
                return;
            }
        }
        FAIL() << "no geometry in " << nodes;
    }

    QImage frameIn(int mode) {
        view->setDisplayMode(mode);
        return frame();
    }

    std::shared_ptr<GLObject> drawable_;
};

// The grey that light 0 gives a white face of world normal n: OpenGL's scene ambient 0.2 and the
// light's ambient 0.2, plus its diffuse 0.8 along the eye-space direction (1, 1, 1), clipped at white.
int litGrey(const zorvan3DView::Matrix4<float>& view, float nx, float ny, float nz) {
    // The matrix is stored by columns, so a row is read in steps of four. The translation in
    // elements 12 to 14 is left out, since a normal is a direction.
    const float ex = view[0] * nx + view[4] * ny + view[8] * nz;
    const float ey = view[1] * nx + view[5] * ny + view[9] * nz;
    const float ez = view[2] * nx + view[6] * ny + view[10] * nz;
    // Dividing by the square root of 3 gives the light direction unit length, and a face turned
    // away counts as 0, not as negative light.
    const float facing = std::max(0.0f, (ex + ey + ez) / std::sqrt(3.0f));
    // A face turned away gets 0.4, or 102. At facing 0.5 the sum is 0.8, or 204. From 0.75 up it
    // reaches 1 and stays at 255.
    return static_cast<int>(std::lround(255.0f * std::min(1.0f, 0.4f + 0.8f * facing)));
}

TEST_F(DrawableTest, ShadedBoxGradesItsFacesByTheLight) {
    show(kBox);
    const QImage image = frameIn(0);
    const zorvan3DView::Matrix4<float> viewMatrix = view->currentViewMatrix();
    struct Face {
        const char* name;
        float at[3];  // a point on the face, off the ground plane where the grid's axis lines meet it
        float normal[3];
    };
    const Face faces[] = {{"top", {0.0f, 0.5f, 0.0f}, {0, 1, 0}},
                          {"+x", {0.5f, 0.2f, 0.1f}, {1, 0, 0}},
                          {"+z", {0.1f, 0.2f, 0.5f}, {0, 0, 1}}};
    std::vector<Rgb> colours;
    for (const Face& face : faces) {
        const QPoint p = project(face.at[0], face.at[1], face.at[2]);
        const Rgb c = pixel(image, p.x(), p.y());
        // The material is white, so a lit face must come out grey; a difference of 2 between
        // channels allows for rounding.
        EXPECT_LE(saturation(c), 2) << face.name << ": " << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(brightness(c), litGrey(viewMatrix, face.normal[0], face.normal[1], face.normal[2]), 2)
            << face.name;
        colours.push_back(c);
    }
    // Three distinct greys, the top brightest.
    EXPECT_GT(brightness(colours[0]), brightness(colours[1]) + 10);
    // The gap of 10 is well above the tolerance of 2 used for each face, so the order can't come
    // from rounding.
    EXPECT_GT(brightness(colours[1]), brightness(colours[2]) + 10);
    // Each face is flat: a point nearer its corner has its colour.
    const QPoint offCentre = project(0.3f, 0.5f, 0.2f);
    EXPECT_TRUE(near(pixel(image, offCentre.x(), offCentre.y()), colours[0], 1));
    // The view reports device pixels, so the logical width is scaled by the pixel ratio.
    EXPECT_EQ(view->getSizes().x, static_cast<float>(kWidth * view->devicePixelRatio()));
}

TEST_F(DrawableTest, WireframeDrawsEdgesWithoutFill) {
    show(kBox);
    const QImage image = frameIn(0x1);
    // Both points are midpoints of top edges. The search radius of 2 pixels allows for where the
    // line lands after projection.
    EXPECT_TRUE(foundNear(image, project(0.5f, 0.5f, 0.0f), 2, {197, 197, 179}, 3));
    EXPECT_TRUE(foundNear(image, project(0.0f, 0.5f, 0.5f), 2, {197, 197, 179}, 3));
    // With three quads a side, lines on the top run at about 0.167 and 0.5, so (0.2, 0.3) lies
    // within a cell. Unfilled, it stays darker than 100, while the line colour has a brightness of
    // 191.
    const QPoint inside = project(0.2f, 0.5f, 0.3f);
    EXPECT_LT(brightness(pixel(image, inside.x(), inside.y())), 100);
}

TEST_F(DrawableTest, PointsModeShowsTheCornersInTheirFixedColour) {
    show(kBox);
    const QPoint corner = project(0.5f, 0.5f, 0.5f);
    // The shaded frame is the counter-check: the same spot must not show the point colour without
    // the points flag.
    EXPECT_FALSE(foundNear(frameIn(0), corner, 1, {121, 251, 253}, 3));
    EXPECT_TRUE(foundNear(frameIn(0x2), corner, 1, {121, 251, 253}, 3));
}

TEST_F(DrawableTest, PointNumbersBesideVisibleCornersOnly) {
    show(kBox);
    const QImage image = frameIn(0x4);
    // Counts label-coloured pixels in a window 25 wide and 19 high, to the lower right of a
    // corner. It starts 2 pixels down and 1 to the right, off the corner itself.
    auto digitsBeside = [&](QPoint p) {
        int found = 0;
        for (int y = p.y() + 2; y <= p.y() + 20; ++y) {
            for (int x = p.x() + 1; x <= p.x() + 25; ++x) {
                found += near(pixel(image, x, y), {121, 251, 253}, 12) ? 1 : 0;
            }
        }
        return found;
    };
    EXPECT_GT(digitsBeside(project(0.5f, 0.5f, 0.5f)), 5);
    EXPECT_GT(digitsBeside(project(-0.5f, 0.5f, 0.5f)), 5);
    // The opposite bottom corner lies behind the box, so its number must not be drawn at all.
    EXPECT_EQ(digitsBeside(project(-0.5f, -0.5f, -0.5f)), 0);
}

TEST_F(DrawableTest, UvTextureOnlyWithUvAndNeverUnderWireframe) {
    show(kUvQuad);
    const QPoint inside = project(0.4f, 0.3f, 0.45f);
    EXPECT_LE(saturation(pixel(frameIn(0), inside.x(), inside.y())), 2);
    EXPECT_GT(saturation(pixel(frameIn(0x10), inside.x(), inside.y())), 60);
    // The plain wireframe pixel is the reference. Mode 0x11 joins the wireframe and texture flags,
    // and a tolerance of 0 demands that the texture flag changes nothing there.
    const Rgb wire = pixel(frameIn(0x1), inside.x(), inside.y());
    EXPECT_TRUE(near(pixel(frameIn(0x11), inside.x(), inside.y()), wire, 0));
}

TEST_F(DrawableTest, UvModeLeavesAPartWithoutUvGrey) {
    show(kBox);
    const QPoint top = project(0.0f, 0.5f, 0.0f);
    // The box has no "uv" attribute, so the texture flag must leave it in its lit grey.
    EXPECT_LE(saturation(pixel(frameIn(0x10), top.x(), top.y())), 2);
}

TEST_F(DrawableTest, NormalsOnlyInTheirMode) {
    show(kBox);
    auto normalPixels = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // The whole frame is counted, so the zero results below also show that neither the
                // grid nor the gizmo uses this colour.
                count += near(pixel(image, x, y), {64, 115, 255}, 2) ? 1 : 0;
            }
        }
        return count;
    };
    EXPECT_EQ(normalPixels(frameIn(0)), 0);
    EXPECT_EQ(normalPixels(frameIn(0x1)), 0);
    EXPECT_GT(normalPixels(frameIn(0x20)), 200);
}

TEST_F(DrawableTest, StatisticsCountTheDrawnTriangles) {
    show(kBox);
    // The report is sent while a frame is drawn, so the spy has to be in place before frameIn.
    QSignalSpy reports(view.get(), &zorvan3DView::OGLView::statisticsReportWasChanged);
    frameIn(0);
    ASSERT_FALSE(reports.isEmpty());
    // 108 triangles of the box (3 x 3 quads a side) and 954 of the gizmo.
    EXPECT_TRUE(reports.last().at(0).toString().endsWith(QStringLiteral("Triangles Count: 1062")))
        << reports.last().at(0).toString().toStdString();
}

}  // namespace
}  // namespace glview
