// MaterialPreview where no OpenGL context can be made (the offscreen platform without an X
// server): every preview is a null pixmap and a failed initialization is not retried.
#include <gtest/gtest.h>

#include <QOpenGLContext>

#include "viewport/material_preview.h"

using namespace zorvan3DView;

namespace {

TEST(MaterialPreviewWithoutGL, EveryPreviewIsNullAndFailureIsKept) {
    if (QOpenGLContext probe; probe.create()) {
        GTEST_SKIP() << "this platform makes OpenGL contexts";
    }
    MaterialPreview preview;
    EXPECT_FALSE(preview.initialize());
    EXPECT_FALSE(preview.initialize());
    Material material;
    material.name = "plain";
    EXPECT_TRUE(preview.render(material, Qt::gray).isNull());
    preview.retainMaps({{"plain", material}});
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
}

}  // namespace
