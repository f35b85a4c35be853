/*
 * Maps the type words of the language to base types by a linear, case-sensitive search of one
 * constant table. Returned entries point into that table, so they stay valid and nobody frees
 * them.
 */
#include "wrangle/compiler/ast.h"

namespace zv::wrangle {

const TypeName typeNameTable[10] = {
    {"int", BaseType::Int},         {"float", BaseType::Float},     {"vector2", BaseType::Vector2},
    {"vector", BaseType::Vector},   {"vector4", BaseType::Vector4}, {"matrix2", BaseType::Matrix2},
    {"matrix3", BaseType::Matrix3}, {"matrix", BaseType::Matrix},   {"string", BaseType::String},
    {"void", BaseType::Void},
};

const TypeName* findTypeName(std::string_view text) {
    for (const TypeName& entry : typeNameTable) {
        if (text == entry.name) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace zv::wrangle
