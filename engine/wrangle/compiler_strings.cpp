/*
 * Supplies the string group's builtin rows as an empty span.
 */
#include "wrangle/compiler_builtins.h"

namespace zv::wrangle {

std::span<const BuiltinRow> stringBuiltins() {
    return {};
}

}  // namespace zv::wrangle
