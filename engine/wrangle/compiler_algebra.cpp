/*
 * Supplies the algebra group's builtin rows as an empty span.
 */
#include "wrangle/compiler_builtins.h"

namespace zv::wrangle {

std::span<const BuiltinRow> algebraBuiltins() {
    return {};
}

}  // namespace zv::wrangle
