// An OpenGL 2D texture made from an image, with its mipmap chain.
#pragma once

#include <QImage>
#include <QSize>

class QOpenGLFunctions;

namespace zorvan3DView {

class Texture {
public:
    // Uploads the image at once; the image's top row lies at v = 0. Needs a current context.
    Texture(QOpenGLFunctions* gl, const QImage& image);
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    QSize size() const { return size_; }
    unsigned int id() const { return id_; }

private:
    QOpenGLFunctions* gl_;
    QSize size_{-1, -1};
    unsigned int id_ = 0;
};

}  // namespace zorvan3DView
