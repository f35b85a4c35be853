// The OpenGL extension names of the current context, read once, with a
// case-insensitive lookup.
#pragma once

#include <string>
#include <vector>

namespace zorvan3DView {

class glExtension {
public:
    // The process-wide list; the first call needs a current context.
    static glExtension& getInstance();

    // Reads the names of the current context; with no context or no string the list stays as it is.
    glExtension();

    void getExtensionStrings();
    // Appends the space-separated names of text and sorts the list.
    void addExtensions(const char* text);
    bool isSupported(const std::string& name) const;
    static std::string toLower(const std::string& text);
    const std::vector<std::string>& getExtensions();

private:
    std::vector<std::string> extensions_;
};

}  // namespace zorvan3DView
