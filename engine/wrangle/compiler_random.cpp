/*
 * Supplies the random group's builtin rows as an empty span.
 */
#include "wrangle/compiler_builtins.h"

namespace zv::wrangle {

std::span<const BuiltinRow> randomBuiltins() {
    return {};
}

}  // namespace zv::wrangle
