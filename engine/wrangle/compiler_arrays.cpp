/*
 * Supplies the array group's builtin rows as an empty span.
 */
#include "wrangle/compiler_builtins.h"

namespace zv::wrangle {

std::span<const BuiltinRow> arrayBuiltins() {
    return {};
}

}  // namespace zv::wrangle
