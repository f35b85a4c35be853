// NURBS samples drawn through the curve shader: the line colour without "Cd", the sampled colours with it.
#include <QtTest/QTest>

#include "app/viewport/fetch_fixture.h"
#include "view_fixture.h"

using namespace zorvan3DView;

namespace glview {
namespace {

// Joins a session from the fetch fixture to a visible view, so that curves committed in the
// session can be checked as pixels.
class SplineDrawTest : public FetchTest {
protected:
    void SetUp() override {
        // The base goes first because the drawable is built on its session.
        FetchTest::SetUp();
        view = std::make_unique<zorvan3DView::OGLView>();
        view->resize(640, 480);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->showHideGrid(false);
        drawable = std::make_shared<GLObject>(session);
        view->m_drawable = drawable;
    }

    void TearDown() override {
        // Reverse order of SetUp: the view and the drawable are gone before the base fixture is
        // torn down.
        view.reset();
        drawable.reset();
        FetchTest::TearDown();
    }

    // A NURBS curve of order 2 through (-1, 0.5, 0), (0, 0.5, 0.5) and (1, 0.5, 0).
    int curve() {
        // Order 2 means straight pieces between the points. The five knots are three points plus
        // the order, and the doubled end knots make the curve start and end on its outer points.
        // Halfway along the first piece, at knot value 0.5, it passes (-0.5, 0.5, 0.25), where a
        // test looks for it.
        const int id = input(ZV_PARTTYPE_CURVE, 1, {-1, 0.5f, 0, 0, 0.5f, 0.5f, 1, 0.5f, 0}, 3);
        ZV_CurveInfo info{};
        info.curveType = ZV_CURVETYPE_NURBS;
        info.curveCount = 1;
        info.order = 2;
        info.hasKnots = 1;
        const int counts[] = {3};
        const float knots[] = {0, 0, 1, 2, 2};
        EXPECT_EQ(zvSetCurveInfo(session, id, 0, &info), ZV_RESULT_SUCCESS);
        EXPECT_EQ(zvSetCurveCounts(session, id, 0, counts, 0, 1), ZV_RESULT_SUCCESS);
        EXPECT_EQ(zvSetCurveKnots(session, id, 0, knots, 0, 5), ZV_RESULT_SUCCESS);
        return id;
    }

    bool lineColourNear(const zorvan3DView::Vector3<float>& p, const Rgb& colour) {
        const QImage image = view->grabFrame();
        const zorvan3DView::Vector3<float> s = view->worldToScreen(p);
        const QPoint at(static_cast<int>(s.x), static_cast<int>(s.y));
        // A square of 5 by 5 pixels absorbs the truncation to whole pixels and small shifts of the
        // thin line.
        for (int y = at.y() - 2; y <= at.y() + 2; ++y) {
            for (int x = at.x() - 2; x <= at.x() + 2; ++x) {
                const QColor c = image.pixelColor(x, y);
                if (near({c.red(), c.green(), c.blue()}, colour, 3)) {
                    return true;
                }
            }
        }
        return false;
    }

    std::unique_ptr<zorvan3DView::OGLView> view;
    std::shared_ptr<GLObject> drawable;
};

TEST_F(SplineDrawTest, SamplesInTheLineColourWithoutCd) {
    const int id = curve();
    commit(id);
    drawable->setNodes({id});
    EXPECT_TRUE(lineColourNear({-0.5f, 0.5f, 0.25f}, {197, 197, 179}));
}

TEST_F(SplineDrawTest, SamplesInTheirColoursWithCd) {
    const int id = curve();
    // All three points are the same red, so the samples between them are red however they are
    // weighted.
    setFloats(id, "Cd", ZV_ATTROWNER_POINT, 3, {1, 0, 0, 1, 0, 0, 1, 0, 0});
    commit(id);
    drawable->setNodes({id});
    EXPECT_TRUE(lineColourNear({0.5f, 0.5f, 0.25f}, {255, 0, 0}));
    // The default line colour must be gone, not just joined by red.
    EXPECT_FALSE(lineColourNear({0.5f, 0.5f, 0.25f}, {197, 197, 179}));
}

}  // namespace
}  // namespace glview
