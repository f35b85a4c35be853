#include "codegen/spare_kinds.h"

#include "params/parm_kind.h"

namespace codegen {

using ParamsPanel::fileWords;
using ParamsPanel::kindOfWord;
using ParamsPanel::ParmKind;
using ParamsPanel::typeWords;

const char* spareTypeName(const ModelSpare& spare) {
    // A "string", and any type the words do not name, is a text parameter of the file kind.
    ParmKind kind = kindOfWord(typeWords, spare.type).value_or(ParmKind::String);
    if (kind == ParmKind::String) {
        kind = kindOfWord(fileWords, spare.file).value_or(ParmKind::String);
    }
    return typeNameOf(kind);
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
    const std::optional<ParmKind> kind = kindOfWord(typeWords, spare.type);
    return kind && isRampKind(*kind);
}

}  // namespace codegen
