#include "codegen/spare_kinds.h"

namespace codegen {

const char* spareTypeName(const ModelSpare& spare) {
    const std::string& type = spare.type;
    if (type == "int" || type == "menu") {
        return "INT";
    }
    if (type == "float") {
        return "FLOAT";
    }
    if (type == "toggle") {
        return "TOGGLE";
    }
    if (type == "folder") {
        return "FOLDER";
    }
    if (type == "label") {
        return "LABEL";
    }
    if (type == "separator") {
        return "SEPARATOR";
    }
    if (isRampSpare(spare)) {
        return "MULTIPARMLIST";
    }
    if (spare.file == "any") {
        return "PATH_FILE";
    }
    if (spare.file == "geometry") {
        return "PATH_FILE_GEO";
    }
    if (spare.file == "image") {
        return "PATH_FILE_IMAGE";
    }
    return spare.file == "directory" ? "PATH_FILE_DIR" : "STRING";
}

bool menuLabelsEqualTokens(const std::vector<std::pair<std::string, std::string>>& items) {
    for (const auto& [token, label] : items) {
        if (token != label) {
            return false;
        }
    }
    return true;
}

bool isRampSpare(const ModelSpare& spare) {
    return spare.type == "rampfloat" || spare.type == "rampcolor";
}

}  // namespace codegen
