// MaterialRenderer in a context of its own: transparency rules, texture sizes and mip levels,
// the cache of failed paths and the binding of the eight texture units.
#include <gtest/gtest.h>

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTemporaryDir>
#include <utility>
#include <vector>

#include "viewport/material_renderer.h"

using namespace zorvan3DView;

namespace {

// Gives each test its own offscreen context, current from SetUp to TearDown, and a temporary
// directory for its images. The renderers are local to the test bodies, so they are destroyed
// while the context is still current. The helpers write image files and read back GL state, which
// lets the tests check what the renderer really set.
class MaterialRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(context.create());
        // The format is known only after the context has been created, so this order matters.
        surface.setFormat(context.format());
        surface.create();
        ASSERT_TRUE(context.makeCurrent(&surface));
        gl = context.functions();
    }

    void TearDown() override { context.doneCurrent(); }

    // Writes a PNG of the given size filled with colour; returns its path.
    QString image(const QString& name, int width, int height, QColor colour,
                  QImage::Format format = QImage::Format_ARGB32) {
        // The format decides whether the picture has an alpha channel: RGB32 has none, the default
        // ARGB32 has one even if every pixel is opaque.
        QImage picture(width, height, format);
        picture.fill(colour);
        return save(name, picture);
    }

    QString save(const QString& name, const QImage& picture) {
        const QString path = dir.filePath(name + ".png");
        // A failed save is reported without stopping the test, as gtest's ASSERT macros cannot be
        // used in a function that returns a value.
        EXPECT_TRUE(picture.save(path, "PNG")) << path.toStdString();
        return path;
    }

    // The width and height of a level of the texture.
    std::pair<int, int> levelSize(GLuint texture, int level) {
        GLint width = 0;
        GLint height = 0;
        // Replaces the 2D binding of the active unit and leaves it at 0. A level that was never
        // defined reads as 0 by 0, which the mip tests use to find the end of the chain.
        gl->glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
        gl->glBindTexture(GL_TEXTURE_2D, 0);
        return {width, height};
    }

    // An int or bool uniform of the program bound now.
    int uniform(const char* name) {
        // Works only between bind() and release(), since release() leaves no program current.
        GLint program = 0;
        gl->glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        EXPECT_NE(program, 0);
        const GLint location = gl->glGetUniformLocation(static_cast<GLuint>(program), name);
        EXPECT_GE(location, 0) << name;
        // Starting at -1 keeps a failed query from passing for a flag of 0 or 1.
        GLint value = -1;
        gl->glGetUniformiv(static_cast<GLuint>(program), location, &value);
        return value;
    }

    GLint boundTexture(int unit) {
        // The binding query answers for the active unit only, so the unit is selected first; unit
        // 0 is active afterwards, whatever was active before.
        gl->glActiveTexture(GL_TEXTURE0 + unit);
        GLint name = -1;
        gl->glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        gl->glActiveTexture(GL_TEXTURE0);
        return name;
    }

    QTemporaryDir dir;
    QOpenGLContext context;
    QOffscreenSurface surface;
    QOpenGLFunctions* gl = nullptr;
};

TEST_F(MaterialRendererTest, TransparencyFollowsTheBaseAndOpacityMaps) {
    MaterialRenderer renderer;
    ASSERT_TRUE(renderer.ensureProgram());
    QImage holed(4, 4, QImage::Format_ARGB32);
    holed.fill(QColor(200, 10, 10, 255));
    // A single pixel one step below full alpha, the smallest departure from an opaque image.
    holed.setPixelColor(2, 1, QColor(200, 10, 10, 254));
    const QString opaque = image("opaque", 4, 4, QColor(10, 200, 10, 255));
    const QString onePixel = save("onepixel", holed);
    const QString rgb = image("rgb", 4, 4, QColor(128, 128, 128), QImage::Format_RGB32);
    const QString missing = dir.filePath("missing.png");
    struct Case {
        const char* what;
        QString base;
        QString opacity;
        bool textures;
        bool transparent;
    };
    // A base map counts as transparent once any pixel has alpha below 255, while a readable
    // opacity map does so even without alpha. Maps that cannot be read count as absent: an opaque
    // base with a missing opacity file stays opaque. With textures disabled neither map matters.
    const std::vector<Case> cases = {
        {"no maps", {}, {}, true, false},
        {"opaque base", opaque, {}, true, false},
        {"base without alpha", rgb, {}, true, false},
        {"one pixel of alpha 254", onePixel, {}, true, true},
        {"opacity map without alpha", {}, rgb, true, true},
        {"opacity map with alpha", opaque, onePixel, true, true},
        {"unreadable opacity map", opaque, missing, true, false},
        {"unreadable base", missing, {}, true, false},
        {"textures disabled, opacity map", onePixel, rgb, false, false},
    };
    for (const Case& c : cases) {
        Material material;
        material.map(MaterialMap::BaseColor) = c.base;
        material.map(MaterialMap::Opacity) = c.opacity;
        EXPECT_EQ(renderer.isTransparent(material, c.textures), c.transparent) << c.what;
    }
    EXPECT_FALSE(renderer.texture(opaque).translucent);
    EXPECT_TRUE(renderer.texture(onePixel).translucent);
    // Name 0 stands for a map that could not be loaded.
    EXPECT_EQ(renderer.texture(missing).name, 0u);
}

TEST_F(MaterialRendererTest, OpacityReadsRedWithoutAlphaAndAlphaWithIt) {
    MaterialRenderer renderer;
    ASSERT_TRUE(renderer.ensureProgram());
    QImage holed(2, 2, QImage::Format_ARGB32);
    holed.fill(Qt::white);
    // One pixel with alpha below 255 is enough to make the opacity come from alpha; the red image
    // has no alpha channel, so its red is used.
    holed.setPixelColor(0, 0, QColor(255, 255, 255, 100));
    for (const auto& [path, usesAlpha] :
         {std::pair{image("red", 2, 2, QColor(90, 0, 0), QImage::Format_RGB32), 0},
          std::pair{save("alpha", holed), 1}}) {
        Material material;
        material.map(MaterialMap::Opacity) = path;
        renderer.bind(material, true, MaterialRenderer::Pass::Translucent);
        EXPECT_EQ(uniform("opacityUsesAlpha"), usesAlpha);
        EXPECT_EQ(uniform("hasOpacity"), 1);
        EXPECT_EQ(uniform("hasBase"), 0);
        // The pass reaches the shader as a number: 0 for All, 1 for Opaque and 2 for Translucent,
        // as the bind test below confirms for the other two.
        EXPECT_EQ(uniform("renderPass"), 2);
        renderer.release();
    }
}

TEST_F(MaterialRendererTest, AlphaSourcesFollowTheProgramsAlphaRule) {
    MaterialRenderer renderer;
    ASSERT_TRUE(renderer.ensureProgram());
    const QString red = image("red128", 16, 16, QColor(128, 0, 0), QImage::Format_RGB32);
    // Red is 255 here and alpha 100, so reading the wrong channel would give 1 instead of about
    // 0.392.
    const QString alpha = image("alpha100", 16, 16, QColor(255, 0, 0, 100));
    const QString base = image("base200", 16, 16, QColor(0, 0, 255, 200));
    const QString height = image("height", 16, 16, QColor(128, 128, 128), QImage::Format_RGB32);
    const QString missing = dir.filePath("missing.png");
    // An empty path means that the material has no such map.
    auto material = [](const QString& basePath, const QString& opacityPath, const QString& heightPath) {
        Material m;
        m.map(MaterialMap::BaseColor) = basePath;
        m.map(MaterialMap::Opacity) = opacityPath;
        m.map(MaterialMap::Height) = heightPath;
        return m;
    };
    struct Case {
        const char* name;
        Material material;
        bool textures;
        float alpha;
        bool shifted;
    };
    // Base alpha and opacity multiply: 200/255 times 128/255 is about 0.784 * 0.502 = 0.394.
    // Without readable maps, or with textures off, the alpha is 1.
    const Case cases[] = {
        {"red of an opaque opacity map", material({}, red, {}), true, 128.0f / 255, false},
        {"alpha of a translucent one", material({}, alpha, {}), true, 100.0f / 255, false},
        {"times the base alpha", material(base, red, {}), true, 200.0f / 255 * 128.0f / 255, false},
        {"unreadable maps count as none", material(missing, missing, missing), true, 1.0f, false},
        {"textures off", material(base, red, height), false, 1.0f, false},
        {"a height map shifts the lookups", material({}, red, height), true, 128.0f / 255, true},
    };
    for (const Case& c : cases) {
        const MaterialRenderer::AlphaSource source = renderer.alphaSource(c.material, c.textures);
        // Each map has one colour throughout, so the least and greatest alpha over this region
        // must both equal the expected value.
        const auto [least, greatest] = source.range(0.3f, 0.3f, 0.4f, 0.4f);
        EXPECT_FLOAT_EQ(least, c.alpha) << c.name;
        EXPECT_FLOAT_EQ(greatest, c.alpha) << c.name;
        // At most 0.5 * 0.02 / 0.45 along a unit direction.
        if (c.shifted) {
            // The bound is about 0.0222 in texture coordinates. The reach may be larger but not
            // smaller, or a lookup shifted by the height map could land outside the region
            // considered.
            EXPECT_GE(source.reach, 0.5f * 0.02f / 0.45f) << c.name;
        } else {
            EXPECT_EQ(source.reach, 0.0f) << c.name;
        }
    }
}

TEST_F(MaterialRendererTest, LargeImagesShrinkToTheLimitWithAFullMipChain) {
    // The limit of 512 applies to the longer side: 4096 shrinks by 8, and 1024 by the same factor
    // to 128, which keeps the proportions.
    MaterialRenderer renderer(512);
    ASSERT_TRUE(renderer.ensureProgram());
    const GLuint wide = renderer.texture(image("wide", 4096, 1024, Qt::blue)).name;
    ASSERT_NE(wide, 0u);
    // Each level halves both sides, and a side that has reached 1 stays there: 4 by 1 is followed
    // by 2 by 1 and then 1 by 1.
    const std::vector<std::pair<int, int>> levels = {{512, 128}, {256, 64}, {128, 32}, {64, 16}, {32, 8},
                                                     {16, 4},    {8, 2},    {4, 1},    {2, 1},   {1, 1}};
    for (size_t level = 0; level < levels.size(); ++level) {
        EXPECT_EQ(levelSize(wide, static_cast<int>(level)), levels[level]) << level;
    }
    // The chain has levels 0 to 9, so level 10 must not exist.
    EXPECT_EQ(levelSize(wide, 10), (std::pair{0, 0}));

    const GLuint odd = renderer.texture(image("odd", 3, 5, Qt::green)).name;
    ASSERT_NE(odd, 0u);
    EXPECT_EQ(levelSize(odd, 0), (std::pair{3, 5}));
    // Odd sizes round down: 3 by 5 becomes 1 by 2, then 1 by 1. The image is below the limit, so
    // level 0 keeps its size.
    EXPECT_EQ(levelSize(odd, 1), (std::pair{1, 2}));
    EXPECT_EQ(levelSize(odd, 2), (std::pair{1, 1}));
    EXPECT_EQ(levelSize(odd, 3), (std::pair{0, 0}));
}

TEST_F(MaterialRendererTest, AFailedPathStaysFailedWhileUsedAndLoadsAfterItLeft) {
    MaterialRenderer renderer;
    ASSERT_TRUE(renderer.ensureProgram());
    const QString path = dir.filePath("late.png");
    // The file does not exist yet, so this lookup fails and the failure is remembered; the image
    // is written only afterwards.
    ASSERT_EQ(renderer.texture(path).name, 0u);
    image("late", 8, 8, Qt::red);

    Material user;
    user.name = "user";
    user.map(MaterialMap::Roughness) = path;
    // A material still uses the path, so the remembered failure stays and the file is not tried
    // again, although it could be read by now.
    renderer.retainMaps({{"user", user}});
    EXPECT_EQ(renderer.texture(path).name, 0u);

    Material other;
    other.name = "other";
    // No material in the table names the path any more, so its failure is forgotten and the next
    // lookup loads the file.
    renderer.retainMaps({{"other", other}});
    EXPECT_NE(renderer.texture(path).name, 0u);
}

TEST_F(MaterialRendererTest, RetainMapsDeletesTheTexturesOfDroppedPaths) {
    MaterialRenderer renderer;
    ASSERT_TRUE(renderer.ensureProgram());
    const QString kept = image("kept", 2, 2, Qt::red);
    const QString dropped = image("dropped", 2, 2, Qt::blue);
    // The names are taken before retainMaps, because asking for the dropped path afterwards would
    // load it again.
    const GLuint keptName = renderer.texture(kept).name;
    const GLuint droppedName = renderer.texture(dropped).name;
    Material material;
    material.name = "m";
    material.map(MaterialMap::Emissive) = kept;
    renderer.retainMaps({{"m", material}});
    EXPECT_TRUE(gl->glIsTexture(keptName));
    EXPECT_FALSE(gl->glIsTexture(droppedName));
    // The same name shows that the kept texture still comes from the cache.
    EXPECT_EQ(renderer.texture(kept).name, keptName);
}

TEST_F(MaterialRendererTest, BindFillsMapUnitsAndDisabledTexturesLeaveThemEmpty) {
    MaterialRenderer renderer;
    ASSERT_TRUE(renderer.ensureProgram());
    Material full;
    for (int m = 0; m < kMaterialMapCount; ++m) {
        // The index is at once the map's place in the material and its texture unit; each map gets
        // its own file and so its own texture name.
        full.maps[m] = image(QString("map%1").arg(m), 2, 2, QColor(30 * m, 100, 100));
    }
    renderer.bind(full, true, MaterialRenderer::Pass::All);
    // The flags stand in the order of the maps, as the loops use one index for both. A new kind of
    // map needs its flag added here at the same place.
    const char* flags[] = {"hasBase", "hasNormal", "hasRoughness", "hasMetallic",
                           "hasAO",   "hasHeight", "hasEmissive",  "hasOpacity"};
    for (int m = 0; m < kMaterialMapCount; ++m) {
        EXPECT_EQ(boundTexture(m), static_cast<GLint>(renderer.texture(full.maps[m]).name)) << m;
        EXPECT_EQ(uniform(flags[m]), 1) << flags[m];
    }
    EXPECT_EQ(uniform("renderPass"), 0);

    // Binds over the filled units without a release between, so the zeros below show that bind()
    // itself clears what the last material left.
    renderer.bind(full, false, MaterialRenderer::Pass::Opaque);
    for (int m = 0; m < kMaterialMapCount; ++m) {
        EXPECT_EQ(boundTexture(m), 0) << m;
        EXPECT_EQ(uniform(flags[m]), 0) << flags[m];
    }
    EXPECT_EQ(uniform("opacityUsesAlpha"), 0);
    EXPECT_EQ(uniform("renderPass"), 1);
    GLint active = 0;
    gl->glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);

    // The units are empty after the bind without textures, so they are filled again to give
    // release() something to clear.
    renderer.bind(full, true, MaterialRenderer::Pass::All);
    renderer.release();
    GLint program = -1;
    gl->glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
    for (int m = 0; m < kMaterialMapCount; ++m) {
        EXPECT_EQ(boundTexture(m), 0) << m;
    }
}

TEST_F(MaterialRendererTest, WithoutAContextNoProgramIsBuiltAndTheNextContextWorks) {
    MaterialRenderer renderer;
    context.doneCurrent();
    // Without a current context the call must return false, and the failure must not stick: the
    // same renderer builds its program once a context is current.
    EXPECT_FALSE(renderer.ensureProgram());
    // The context also has to be current again by the end of the test, when the renderer is
    // destroyed.
    ASSERT_TRUE(context.makeCurrent(&surface));
    EXPECT_TRUE(renderer.ensureProgram());
}

}  // namespace
