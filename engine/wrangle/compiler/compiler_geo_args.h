// Argument forms shared by the geometry builtins: the input geometry, the
// element class names, plain and optional operands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "wrangle/compiler/compiler.h"
#include "wrangle/compiler/compiler_types.h"

namespace zv::wrangle {

// The geometry argument as an int: a string literal "opinput:N" gives the
// constant N, any other string literal fails with its message, any other
// expression is converted to int.
Compiler::Value geoOperand(Compiler& c, const Expr* e, size_t index);

// Argument index compiled without expected type and without conversion.
Compiler::Value plainOperand(Compiler& c, const Expr* e, size_t index);

// Class number 0 point, 1 primitive, 2 vertex, 3 detail of a string literal
// naming a class; -1 for any other expression.
int32_t classLiteral(const Expr* arg);

// Class of a text that begins with its element word: "point" 0, "prim" 1,
// "vertex" 2, anything else 3 (detail).
int32_t leadingClass(std::string_view text);

// An optional operand that is not given.
inline Compiler::Value absentOperand(Type type) {
    return {type, -1, false};
}

inline bool allUsable(std::initializer_list<Compiler::Value> values) {
    for (const Compiler::Value& v : values) {
        if (!v.usable()) {
            return false;
        }
    }
    return true;
}

// A value that an attribute can hold: not an array, int up to string.
inline bool isAttribValueType(Type type) {
    return !isArrayType(type) && baseTypeOf(type) >= BaseType::Int && baseTypeOf(type) <= BaseType::String;
}

}  // namespace zv::wrangle
