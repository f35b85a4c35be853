/*
 * Uploads an image as a mipmapped OpenGL texture and deletes it on destruction. The function table
 * is kept as a bare pointer, so it must outlive the texture, and deletion needs a current context
 * too.
 */
#include "viewport/texture.h"

#include <QOpenGLFunctions>

namespace zorvan3DView {

Texture::Texture(QOpenGLFunctions* gl, const QImage& image) : gl_(gl) {
    // Gives the byte order R, G, B, A that the upload below declares.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    gl_->glGenTextures(1, &id_);
    gl_->glBindTexture(GL_TEXTURE_2D, id_);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, rgba.width(), rgba.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                      rgba.constBits());
    gl_->glGenerateMipmap(GL_TEXTURE_2D);
    gl_->glBindTexture(GL_TEXTURE_2D, 0);
    size_ = rgba.size();
}

Texture::~Texture() {
    if (id_ != 0) {
        gl_->glDeleteTextures(1, &id_);
    }
}

}  // namespace zorvan3DView
