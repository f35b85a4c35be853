// A shown viewport window of fixed size under a virtual X display, with helpers to read
// its frames and to project world points into them.
#pragma once

#include <gtest/gtest.h>
#include <zorvan.h>

#include <QColor>
#include <QImage>
#include <QtTest/QTest>
#include <memory>

#include "viewport/ogl_view.h"

namespace glview {

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

inline bool near(const Rgb& a, const Rgb& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

class ViewTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    void SetUp() override {
        view = std::make_unique<zorvan3DView::OGLView>();
        view->resize(kWidth, kHeight);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    // The frame as drawn now, in device pixels.
    QImage frame() {
        QImage image = view->grabFrame();
        EXPECT_FALSE(image.isNull());
        return image;
    }

    static Rgb pixel(const QImage& image, int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return {c.red(), c.green(), c.blue()};
    }

    // The device pixel that a world point lands on.
    QPoint project(float x, float y, float z) const {
        const zorvan3DView::Vector3<float> s = view->worldToScreen({x, y, z});
        const float dpr = view->getDevicePixelRatio();
        return {static_cast<int>(s.x * dpr), static_cast<int>(s.y * dpr)};
    }

    // Whether some pixel within `radius` of p is within `tolerance` of the colour.
    static bool foundNear(const QImage& image, QPoint p, int radius, const Rgb& colour, int tolerance) {
        for (int y = p.y() - radius; y <= p.y() + radius; ++y) {
            for (int x = p.x() - radius; x <= p.x() + radius; ++x) {
                if (image.rect().contains(x, y) && near(pixel(image, x, y), colour, tolerance)) {
                    return true;
                }
            }
        }
        return false;
    }

    std::unique_ptr<zorvan3DView::OGLView> view;
};

// A shown view and an engine session of its own, closed after the view is gone.
class SessionViewTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        int32_t id = -1;
        ASSERT_EQ(zvCreateSession(&id), ZV_RESULT_SUCCESS);
        session_ = static_cast<unsigned>(id);
    }

    void TearDown() override {
        view.reset();
        zvCloseSession(session_);
    }

    unsigned session_ = 0;
};

}  // namespace glview
