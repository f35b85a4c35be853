/*
 * Supplies the geometry edit group's rows as an empty span.
 */
#include "wrangle/compiler_builtins.h"

namespace zv::wrangle {

std::span<const BuiltinRow> geoEditBuiltins() {
    return {};
}

}  // namespace zv::wrangle
