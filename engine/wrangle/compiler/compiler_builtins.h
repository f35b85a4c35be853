// The builtin functions of the wrangle language: one table of named
// branches per family, and the argument rules every branch shares.
#pragma once

#include <span>
#include <string_view>

#include "wrangle/compiler/compiler.h"
#include "wrangle/compiler/compiler_types.h"

namespace zv::wrangle {

// Compiles one call of a builtin; e->name selects the form within a branch.
using BuiltinFn = Compiler::Value (*)(Compiler& c, const Expr* e, Type expected);

struct BuiltinRow {
    std::string_view name;
    BuiltinFn fn;
};

// The families in dispatch order; a name appears in one family only. The
// dispatch itself sends "atan" with other than one or two arguments nowhere
// and "sum" with other than one argument to the invalid-arguments failure.
std::span<const BuiltinRow> mathBuiltins();     // compiler_math.cpp
std::span<const BuiltinRow> algebraBuiltins();  // compiler_algebra.cpp
std::span<const BuiltinRow> randomBuiltins();   // compiler_random.cpp
std::span<const BuiltinRow> stringBuiltins();   // compiler_strings.cpp
std::span<const BuiltinRow> arrayBuiltins();    // compiler_arrays.cpp
std::span<const BuiltinRow> channelBuiltins();  // compiler_channels.cpp
std::span<const BuiltinRow> geoReadBuiltins();  // compiler_geo_reads.cpp
std::span<const BuiltinRow> geoEditBuiltins();  // compiler_geo_edits.cpp

// "Invalid arguments for function name()" at the call; the invalid value.
Compiler::Value invalidArguments(Compiler& c, const Expr* e);

// The result of a builtin that gives none.
inline constexpr Compiler::Value kVoidValue{kVoidType, -1, true};

// Argument i compiled without an expected type and converted to type.
Compiler::Value convertedArg(Compiler& c, const Expr* e, size_t i, Type type);

// Argument i compiled with type expected and converted to it.
Compiler::Value typedArg(Compiler& c, const Expr* e, size_t i, Type type);

// A plain int becomes float; every other value stays as it is.
Compiler::Value promote(Compiler& c, Compiler::Value v, SourceLoc loc);

// r = a x b of two vectors, with one float temporary.
Compiler::Value crossProduct(Compiler& c, Compiler::Value a, Compiler::Value b);

// Plain float, vector2, vector, vector4 or a matrix type.
bool isFloatBased(Type type);

// The expected type when its base is not void, else float.
Type expectedOrFloat(Type expected);

}  // namespace zv::wrangle
