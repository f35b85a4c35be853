#include "codegen/text_layout.h"

#include "codegen/c_numbers.h"

namespace codegen {

std::string wrapArrayItems(const std::vector<std::string>& items, const std::string& indent) {
    constexpr std::size_t lineLimit = 116;
    std::string result;
    std::string line;
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::string token = items[i];
        if (i + 1 < items.size()) {
            token += ',';
        }
        if (!line.empty() && indent.size() + line.size() + 1 + token.size() > lineLimit) {
            result += indent + line + "\n";
            line.clear();
        }
        if (!line.empty()) {
            line += ' ';
        }
        line += token;
    }
    if (!line.empty()) {
        result += indent + line;
    }
    return result;
}

std::string integerText(const std::string& text) {
    if (text.find_first_of(".eE") == std::string::npos) {
        return text;
    }
    return std::to_string(roundToInt64(readDouble(text)));
}

}  // namespace codegen
