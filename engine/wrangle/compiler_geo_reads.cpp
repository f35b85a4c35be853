/*
 * Supplies the geometry read group's rows as an empty span.
 */
#include "wrangle/compiler_builtins.h"

namespace zv::wrangle {

std::span<const BuiltinRow> geoReadBuiltins() {
    return {};
}

}  // namespace zv::wrangle
