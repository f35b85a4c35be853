/*
 * Supplies the channel group's builtin rows as an empty span.
 */
#include "wrangle/compiler_builtins.h"

namespace zv::wrangle {

std::span<const BuiltinRow> channelBuiltins() {
    return {};
}

}  // namespace zv::wrangle
