// Shading with a library material: one GLSL program (three studio lights, normal and parallax
// maps, opacity and emission) and a cache of the maps as textures, all in one OpenGL context.
// Every call expects that context to be current.
#pragma once

#include <QHash>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QString>
#include <array>
#include <memory>

#include "viewport/material.h"
#include "viewport/texture_bounds.h"

class QOpenGLShaderProgram;

namespace zorvan3DView {

extern const char* const kMaterialVertexShader;
extern const char* const kMaterialFragmentShader;

class MaterialRenderer : protected QOpenGLFunctions {
public:
    struct TextureEntry {
        GLuint name = 0;                              // 0 when the file could not be read
        bool translucent = false;                     // some pixel has an alpha below 255
        std::shared_ptr<const TextureBounds> bounds;  // read from the texture on first request
    };

    // The alpha that the program gives a material's fragments, bounded over boxes of texture
    // space: the base map's alpha times the opacity map's red (or alpha), each 1 without the map,
    // looked up as far as the height map's parallax shift reaches.
    struct AlphaSource {
        std::shared_ptr<const TextureBounds> base;
        std::shared_ptr<const TextureBounds> opacity;
        TextureBounds::Channel opacityChannel = TextureBounds::Red;
        float reach = 0.0f;

        // The least and greatest alpha over [u0, u1] x [v0, v1].
        std::pair<float, float> range(float u0, float v0, float u1, float v1) const;
    };

    // Which fragments a draw keeps, by the shader's alpha.
    enum class Pass : int {
        All = 0,          // alpha > 0.002
        Opaque = 1,       // alpha >= 0.999
        Translucent = 2,  // 0.002 < alpha < 0.999
    };

    // maxTextureSize bounds texture width and height; 0 leaves only the GL limit.
    explicit MaterialRenderer(int maxTextureSize = 0);
    ~MaterialRenderer();
    MaterialRenderer(const MaterialRenderer&) = delete;
    MaterialRenderer& operator=(const MaterialRenderer&) = delete;

    // Builds the program in the current context on first use; true when it exists.
    bool ensureProgram();
    // Frees the cached textures of paths that no material of the library uses.
    void retainMaps(const QHash<QString, Material>& library);
    // The cached texture of path, loaded on first request (a failure is cached too).
    TextureEntry& texture(const QString& path);
    bool isTransparent(const Material& material, bool texturesEnabled);
    // The bounds of the texture's channels over all its levels; null when it could not be read.
    std::shared_ptr<const TextureBounds> bounds(const QString& path);
    AlphaSource alphaSource(const Material& material, bool texturesEnabled);
    // Binds the program and the material's maps (map m on texture unit m); the caller then draws.
    void bind(const Material& material, bool texturesEnabled, Pass pass);
    void release();

private:
    void resolveFunctions();
    void setFlag(int location, bool on);

    QHash<QString, TextureEntry> m_textures;
    std::unique_ptr<QOpenGLShaderProgram> m_program;
    QPointer<QOpenGLContext> m_context;
    int m_maxTextureSize = 0;
    bool m_programFailed = false;
    bool m_functionsResolved = false;
    // Uniform locations: the eight has-flags, "opacityUsesAlpha" and "renderPass".
    std::array<int, kMaterialMapCount> m_hasFlags{};
    int m_opacityUsesAlpha = -1;
    int m_renderPass = -1;
};

}  // namespace zorvan3DView
