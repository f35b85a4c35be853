/*
 * Collects the extension names of the OpenGL context that is current at the time of reading and
 * looks them up regardless of case. The shared instance reads them when constructed, and
 * getExtensions tries again while the list is empty; isSupported searches only what is already
 * loaded.
 */
#include "viewport/gl_extension.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <algorithm>
#include <cctype>
#include <cstring>

namespace zorvan3DView {

glExtension& glExtension::getInstance() {
    static glExtension instance;
    return instance;
}

glExtension::glExtension() {
    getExtensionStrings();
}

void glExtension::getExtensionStrings() {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (context == nullptr) {
        return;
    }
    const auto* text = reinterpret_cast<const char*>(context->functions()->glGetString(GL_EXTENSIONS));
    if (text != nullptr) {
        addExtensions(text);
    }
}

void glExtension::addExtensions(const char* text) {
    const char* end = text + std::strlen(text);
    const char* start = text;
    while (start < end) {
        const char* space = std::find(start, end, ' ');
        // Consecutive spaces give an empty piece, which is skipped.
        if (space > start) {
            extensions_.emplace_back(start, space);
        }
        start = space + 1;
    }
    std::sort(extensions_.begin(), extensions_.end());
}

bool glExtension::isSupported(const std::string& name) const {
    const std::string wanted = toLower(name);
    // The list is sorted with case, so a lookup without case scans it all.
    for (const std::string& extension : extensions_) {
        if (toLower(extension) == wanted) {
            return true;
        }
    }
    return false;
}

std::string glExtension::toLower(const std::string& text) {
    std::string result = text;
    for (char& c : result) {
        // The cast to unsigned char matters because std::tolower is undefined for negative char
        // values.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return result;
}

const std::vector<std::string>& glExtension::getExtensions() {
    if (extensions_.empty()) {
        getExtensionStrings();
    }
    return extensions_;
}

}  // namespace zorvan3DView
