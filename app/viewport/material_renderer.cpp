/*
 * Loads image files into a texture cache keyed by path, judges a material's transparency from
 * their alpha and binds its maps to a GLSL program. ensureProgram must have succeeded before bind,
 * setFlag and release, which use the program unchecked. It also records the context in which the
 * textures live, and they are deleted only while that context is current. A file that cannot be
 * read is cached with the name 0 and then counts as no map. For alpha queries over a texture area,
 * the uploaded levels are read back once and kept with the entry.
 */
#include "viewport/material_renderer.h"

#include <QImage>
#include <QImageReader>
#include <QOpenGLShaderProgram>
#include <QSet>
#include <algorithm>
#include <vector>

namespace zorvan3DView {

namespace {

// Sampler and has-flag uniform of each map, indexed by MaterialMap (map m uses texture unit m).
constexpr const char* kSamplers[kMaterialMapCount] = {"baseMap", "normalMap", "roughnessMap", "metallicMap",
                                                      "aoMap",   "heightMap", "emissiveMap",  "opacityMap"};
constexpr const char* kHasFlags[kMaterialMapCount] = {"hasBase", "hasNormal", "hasRoughness", "hasMetallic",
                                                      "hasAO",   "hasHeight", "hasEmissive",  "hasOpacity"};

// Whether some alpha byte of an RGBA8888 image is below 255.
bool anyTranslucent(const QImage& rgba) {
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* row = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x) {
            // RGBA8888 stores the bytes in the order red, green, blue, alpha, so the alpha of
            // pixel x is at 4x + 3.
            if (row[4 * x + 3] != 255) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

MaterialRenderer::MaterialRenderer(int maxTextureSize) : m_maxTextureSize(maxTextureSize) {}

MaterialRenderer::~MaterialRenderer() {
    // Texture names belong to their context; in an unrelated one the same numbers could name other
    // textures.
    if (m_context != nullptr && m_context == QOpenGLContext::currentContext()) {
        for (const TextureEntry& entry : std::as_const(m_textures)) {
            if (entry.name != 0) {
                glDeleteTextures(1, &entry.name);
            }
        }
    }
}

// Needs a current context, as the function pointers are looked up in it; later calls cost only the
// flag test.
void MaterialRenderer::resolveFunctions() {
    if (!m_functionsResolved) {
        initializeOpenGLFunctions();
        m_functionsResolved = true;
    }
}

bool MaterialRenderer::ensureProgram() {
    if (m_program) {
        return true;
    }
    if (m_programFailed) {
        return false;
    }
    QOpenGLContext* current = QOpenGLContext::currentContext();
    // A missing context is not recorded as a failure, so a later call can still build the program.
    // A compile or link error is final.
    if (current == nullptr) {
        return false;
    }
    m_context = current;
    resolveFunctions();
    auto program = std::make_unique<QOpenGLShaderProgram>();
    if (!program->addShaderFromSourceCode(QOpenGLShader::Vertex, kMaterialVertexShader) ||
        !program->addShaderFromSourceCode(QOpenGLShader::Fragment, kMaterialFragmentShader) ||
        !program->link() || !program->bind()) {
        m_programFailed = true;
        return false;
    }
    for (int m = 0; m < kMaterialMapCount; ++m) {
        // Map m samples texture unit m. The value stays in the program object, so setting it once
        // is enough, but the program must be bound, hence the bind in the condition above.
        program->setUniformValue(kSamplers[m], m);
        m_hasFlags[m] = program->uniformLocation(kHasFlags[m]);
    }
    m_opacityUsesAlpha = program->uniformLocation("opacityUsesAlpha");
    m_renderPass = program->uniformLocation("renderPass");
    program->release();
    m_program = std::move(program);
    return true;
}

// Returns the cached entry and loads the file on first use. The reference points into the hash, so
// it must not be held across a call that may insert another path. Loading needs a current context
// and leaves the new texture bound on the active unit.
MaterialRenderer::TextureEntry& MaterialRenderer::texture(const QString& path) {
    auto found = m_textures.find(path);
    if (found != m_textures.end()) {
        return found.value();
    }
    resolveFunctions();
    TextureEntry entry;
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    // The smaller limit wins: 16384 from the driver and 512 from the constructor give 512. A
    // constructor value of 0 leaves only the driver's limit.
    if (m_maxTextureSize > 0) {
        limit = std::min(limit, static_cast<GLint>(m_maxTextureSize));
    }
    QImageReader reader(path);
    // Goes by the content, so an image with the wrong suffix still loads.
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    // Scaling while decoding avoids holding the full image: 2048 x 1024 with a limit of 512 is
    // read as 512 x 256. If the format does not report its size, this test is false and the check
    // after reading does the work.
    if (limit > 0 && (size.width() > limit || size.height() > limit)) {
        reader.setScaledSize(size.scaled(limit, limit, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (!image.isNull()) {
        if (limit > 0 && (image.width() > limit || image.height() > limit)) {
            image = image.scaled(limit, limit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        // Has to be asked before the conversion, because RGBA8888 always has an alpha channel.
        const bool hasAlpha = image.hasAlphaChannel();
        // The first uploaded row is the image's bottom row: (0, 0) is its lower left corner.
        image = std::move(image).convertToFormat(QImage::Format_RGBA8888).mirrored();
        entry.translucent = hasAlpha && anyTranslucent(image);
        glGenTextures(1, &entry.name);
        if (entry.name != 0) {
            glBindTexture(GL_TEXTURE_2D, entry.name);
            // This filter samples the smaller levels, so the chain below must reach 1 x 1 or the
            // texture would be incomplete.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width(), image.height(), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, image.constBits());
            // Smooth scaling works on premultiplied pixels: the chain stays premultiplied and
            // each level is converted back for its upload.
            QImage level = std::move(image).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
            // Both sides are halved, but not below 1: 4 x 1 is followed by 2 x 1 and 1 x 1.
            for (int index = 1; level.width() > 1 || level.height() > 1; ++index) {
                level = level.scaled(std::max(1, level.width() / 2), std::max(1, level.height() / 2),
                                     Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                const QImage rgba = level.convertToFormat(QImage::Format_RGBA8888);
                glTexImage2D(GL_TEXTURE_2D, index, GL_RGBA, rgba.width(), rgba.height(), 0, GL_RGBA,
                             GL_UNSIGNED_BYTE, rgba.constBits());
            }
        }
    }
    // Failures are stored as well, so a missing file is not opened again at each draw.
    return m_textures.insert(path, entry).value();
}

// A loaded opacity map makes the material transparent whatever its pixels hold; a base colour map
// does so only if some alpha is below 255. Maps that failed to load are ignored.
bool MaterialRenderer::isTransparent(const Material& material, bool texturesEnabled) {
    if (!texturesEnabled) {
        return false;
    }
    const QString& opacity = material.map(MaterialMap::Opacity);
    if (!opacity.isEmpty() && texture(opacity).name != 0) {
        return true;
    }
    const QString& base = material.map(MaterialMap::BaseColor);
    if (base.isEmpty()) {
        return false;
    }
    const TextureEntry& entry = texture(base);
    return entry.name != 0 && entry.translucent;
}

// Computes the bounds on the first request and shares them afterwards. The result is null for a
// texture that failed to load.
std::shared_ptr<const TextureBounds> MaterialRenderer::bounds(const QString& path) {
    TextureEntry& entry = texture(path);
    if (entry.name == 0 || entry.bounds) {
        return entry.bounds;
    }
    // The levels as uploaded, read back from the texture.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, entry.name);
    // Rows of four-byte pixels are multiples of 4 long, so this alignment adds no padding and the
    // buffer size below is exact.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    std::vector<TextureBounds::Level> levels;
    for (int index = 0;; ++index) {
        TextureBounds::Level level;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, index, GL_TEXTURE_WIDTH, &level.width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, index, GL_TEXTURE_HEIGHT, &level.height);
        // A level that does not exist reports the size 0, which ends the loop if no 1 x 1 level
        // was met.
        if (level.width < 1 || level.height < 1) {
            break;
        }
        level.rgba.resize(static_cast<size_t>(level.width) * level.height * 4);
        glGetTexImage(GL_TEXTURE_2D, index, GL_RGBA, GL_UNSIGNED_BYTE, level.rgba.data());
        const bool last = level.width == 1 && level.height == 1;
        levels.push_back(std::move(level));
        if (last) {
            break;
        }
    }
    // Restores the caller's binding on the active unit.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    entry.bounds = std::make_shared<const TextureBounds>(levels);
    return entry.bounds;
}

// Collects what range needs to bound a material's alpha. A map that is unset or unreadable leaves
// a null pointer, which range treats as fully opaque.
MaterialRenderer::AlphaSource MaterialRenderer::alphaSource(const Material& material, bool texturesEnabled) {
    AlphaSource source;
    if (!texturesEnabled) {
        return source;
    }
    if (const QString& base = material.map(MaterialMap::BaseColor); !base.isEmpty()) {
        source.base = bounds(base);
    }
    if (const QString& opacity = material.map(MaterialMap::Opacity); !opacity.isEmpty()) {
        source.opacity = bounds(opacity);
        // The same test as in bind, so the bounds are taken from the channel the opacityUsesAlpha
        // flag announces.
        source.opacityChannel = texture(opacity).translucent ? TextureBounds::Alpha : TextureBounds::Red;
    }
    // 0.01 / 0.45 is about 0.0222, and the reach is rounded up to 0.0225 so that the widened area
    // still covers the shift.
    if (const QString& height = material.map(MaterialMap::Height);
        !height.isEmpty() && texture(height).name != 0) {
        // The program shifts a lookup by at most 0.5 * 0.02 / 0.45 along a unit tangent direction.
        source.reach = 0.0225f;
    }
    return source;
}

// Bounds the alpha over a texture rectangle, widened by reach on all sides; expects u0 <= u1 and
// v0 <= v1.
std::pair<float, float> MaterialRenderer::AlphaSource::range(float u0, float v0, float u1, float v1) const {
    u0 -= reach;
    v0 -= reach;
    u1 += reach;
    v1 += reach;
    float least = 1.0f;
    float greatest = 1.0f;
    if (base) {
        const auto [lo, hi] = base->range(TextureBounds::Alpha, u0, v0, u1, v1);
        least = lo / 255.0f;
        greatest = hi / 255.0f;
    }
    if (opacity) {
        const auto [lo, hi] = opacity->range(opacityChannel, u0, v0, u1, v1);
        // With base alpha 128 to 255 and opacity 51 to 255, least is 0.502 * 0.2, about 0.1, and
        // greatest is 1. The two minima may lie at different points, so the real least alpha can
        // be higher, but not lower.
        least *= lo / 255.0f;
        greatest *= hi / 255.0f;
    }
    return {least, greatest};
}

void MaterialRenderer::setFlag(int location, bool on) {
    m_program->setUniformValue(location, on ? 1 : 0);
}

// Sets the maps and flags for one material; the program stays bound for the drawing until release.
void MaterialRenderer::bind(const Material& material, bool texturesEnabled, Pass pass) {
    m_program->bind();
    m_program->setUniformValue(m_renderPass, static_cast<int>(pass));
    bool opacityUsesAlpha = false;
    for (int m = 0; m < kMaterialMapCount; ++m) {
        // Units without a map are visited too: they get texture 0 and a cleared flag, so nothing
        // remains from the material bound before.
        glActiveTexture(GL_TEXTURE0 + m);
        GLuint name = 0;
        if (texturesEnabled && !material.maps[m].isEmpty()) {
            // If the file is loaded only now, that disturbs just unit m, which is bound again
            // below.
            const TextureEntry& entry = texture(material.maps[m]);
            name = entry.name;
            if (m == static_cast<int>(MaterialMap::Opacity)) {
                opacityUsesAlpha = entry.translucent;
            }
        }
        glBindTexture(GL_TEXTURE_2D, name);
        setFlag(m_hasFlags[m], name != 0);
    }
    setFlag(m_opacityUsesAlpha, opacityUsesAlpha);
    // Leaves unit 0 active, so that texture calls made elsewhere do not land on the last map's
    // unit.
    glActiveTexture(GL_TEXTURE0);
}

void MaterialRenderer::release() {
    m_program->release();
    // Counts down so that unit 0 is the active one at the end.
    for (int m = kMaterialMapCount - 1; m >= 0; --m) {
        glActiveTexture(GL_TEXTURE0 + m);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

// Drops cached entries whose path no material of the library uses. Failed entries go as well, so
// such a path is read afresh if it is set again later.
void MaterialRenderer::retainMaps(const QHash<QString, Material>& library) {
    // Without the owning context the cache is left as it is, because erasing an entry would lose
    // the name needed to delete its texture.
    if (m_context == nullptr || m_context != QOpenGLContext::currentContext()) {
        return;
    }
    QSet<QString> used;
    for (const Material& material : library) {
        for (const QString& path : material.maps) {
            used.insert(path);
        }
    }
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (used.contains(it.key())) {
            ++it;
            continue;
        }
        if (it.value().name != 0) {
            glDeleteTextures(1, &it.value().name);
        }
        // erase returns the next position, so the iterator is not advanced again.
        it = m_textures.erase(it);
    }
}

}  // namespace zorvan3DView
