/*
 * Builds a cross product from float multiplies and subtractions, and supplies an empty span of
 * math rows.
 */
#include "wrangle/compiler_builtins.h"

namespace zv::wrangle {

Compiler::Value crossProduct(Compiler& c, Compiler::Value a, Compiler::Value b) {
    const Compiler::Value r = c.temp(typeOf(BaseType::Vector));
    const int32_t u = c.alloc(1);
    // Component offsets per result: row 0 gives a[1] * b[2] - a[2] * b[1].
    static constexpr int kTerms[3][4] = {{1, 2, 2, 1}, {2, 0, 0, 2}, {0, 1, 1, 0}};
    for (int i = 0; i < 3; ++i) {
        const auto& t = kTerms[i];
        c.k(Kernel::kFMul, r.reg + i, a.reg + t[0], b.reg + t[1], 0);
        c.k(Kernel::kFMul, u, a.reg + t[2], b.reg + t[3], 0);
        c.k(Kernel::kFSub, r.reg + i, r.reg + i, u, 0);
    }
    return r;
}

std::span<const BuiltinRow> mathBuiltins() {
    return {};
}

}  // namespace zv::wrangle
