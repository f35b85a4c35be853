// Graph documents and scene names through the code generator in every language. The first
// byte gives the length of the scene name (a file name: any bytes), the rest is the document.
// Generation never throws, and nothing of the document breaks a line, hides in an invisible
// control or continues a C++ comment onto the next line.

#include <cstddef>
#include <cstdint>
#include <string>

#include "codegen/scene_code.h"
#include "fail.h"

using fuzz::fail;

namespace {

void checkLines(const std::string& code, bool cpp) {
    for (unsigned char c : code) {
        if (c < 0x20 && c != '\n') {
            fail("a control byte in the code", code);
        }
    }
    for (const char* invisible : {"\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"}) {
        if (code.find(invisible) != std::string::npos) {
            fail("a line or paragraph separator in the code", code);
        }
    }
    if (!cpp) {
        return;
    }
    std::size_t start = 0;
    while (start < code.size()) {
        const std::size_t end = code.find('\n', start);
        const std::string line =
            code.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? code.size() : end + 1;
        const std::size_t last = line.find_last_not_of(' ');
        if (line.find("//") != std::string::npos && last != std::string::npos && line[last] == '\\') {
            fail("a C++ comment that continues on the next line", line);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t nameLength = data[0] % 64 < size ? data[0] % 64 : size - 1;
    const std::string sceneName(reinterpret_cast<const char*>(data + 1), nameLength);
    const std::string document(reinterpret_cast<const char*>(data + 1 + nameLength), size - 1 - nameLength);
    for (codegen::Language language :
         {codegen::Language::Cpp, codegen::Language::CSharp, codegen::Language::Swift}) {
        const codegen::SceneCodeResult result = codegen::generateSceneCode(document, language, sceneName);
        if (result.ok) {
            checkLines(result.code, language == codegen::Language::Cpp);
        } else if (result.error.empty()) {
            fail("a failed generation without a reason", document);
        }
    }
    return 0;
}
