/*
 * Turns the arguments of a geometry builtin call into operands or class numbers while the call is
 * being compiled. geoOperand and plainOperand go through the compiler and give back a Value, while
 * classLiteral and leadingClass only look at text and emit nothing. A rejected geometry string is
 * reported at the call's location and gives an empty Value.
 */
#include "wrangle/compiler/compiler_geo_args.h"

#include <algorithm>
#include <string_view>

#include "wrangle/compiler/compiler_builtins.h"

namespace zv::wrangle {

namespace {

constexpr std::string_view kInputPrefix = "opinput:";

// Leading decimal digits, saturating at the int range; 0 without digits.
int32_t inputNumber(std::string_view digits) {
    int64_t n = 0;
    for (const char ch : digits) {
        if (ch < '0' || ch > '9') {
            break;
        }
        // The clamp at each step keeps n * 10 inside int64_t however many digits follow:
        // "99999999999" ends at 2147483647, "2x" gives 2 and "-1" gives 0.
        n = std::min<int64_t>(n * 10 + (ch - '0'), INT32_MAX);
    }
    return static_cast<int32_t>(n);
}

struct ClassName {
    std::string_view name;
    int32_t cls;
};

constexpr ClassName kClassNames[] = {{"point", 0},  {"prim", 1},   {"primitive", 1},
                                     {"vertex", 2}, {"detail", 3}, {"global", 3}};

}  // namespace

Compiler::Value geoOperand(Compiler& c, const Expr* e, size_t index) {
    const Expr* arg = e->args[index];
    if (arg->kind == ExprKind::StringLit) {
        const std::string_view text = arg->name;
        if (!text.starts_with(kInputPrefix)) {
            c.error(e->loc, "Only input numbers and \"opinput:N\" are supported as geometry");
            return {};
        }
        return c.cInt(inputNumber(text.substr(kInputPrefix.size())));
    }
    return typedArg(c, e, index, kIntType);
}

Compiler::Value plainOperand(Compiler& c, const Expr* e, size_t index) {
    return c.expr(e->args[index], kVoidType);
}

int32_t leadingClass(std::string_view text) {
    if (text.starts_with("point")) {
        return 0;
    }
    // Also covers "primitive" and names such as "primattrib", since only the beginning of the text
    // is compared.
    if (text.starts_with("prim")) {
        return 1;
    }
    return text.starts_with("vertex") ? 2 : 3;
}

int32_t classLiteral(const Expr* arg) {
    if (arg->kind != ExprKind::StringLit) {
        return -1;
    }
    // The whole word must match, so "points" gives -1 here although leadingClass would take it as
    // 0.
    for (const ClassName& row : kClassNames) {
        if (std::string_view(arg->name) == row.name) {
            return row.cls;
        }
    }
    return -1;
}

}  // namespace zv::wrangle
