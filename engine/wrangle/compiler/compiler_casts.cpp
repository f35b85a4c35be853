/*
 * Compiles calls that name a type, such as vector(1, 2, 3), into register code. A single argument
 * is converted as a whole, while several must supply one scalar for each register of the target.
 * An unusable result means that an argument failed or an error was reported.
 */
#include "wrangle/compiler/compiler.h"
#include "wrangle/compiler/compiler_types.h"
#include "wrangle/runtime/runtime.h"

namespace zv::wrangle {

Compiler::Value Compiler::castCall(const Expr* e, BaseType target) {
    const Type type = typeOf(target);
    if (e->args.size() == 1) {
        const Expr* arg = e->args[0];
        const Value v = expr(arg, type);
        if (!v.usable()) {
            return {};
        }
        if (type != kStringType) {
            // The explicit flag suppresses the implicit-cast warning for float to int and for
            // vector to scalar.
            return convert(v, type, arg->loc, true);
        }
        if (v.isVoid || isArrayType(v.type)) {
            error(arg->loc,
                  "Cannot convert " + std::string(typeName(v.isVoid ? kVoidType : v.type)) + " to string");
            return {};
        }
        if (v.type == kStringType) {
            return v;
        }
        const Value r = temp(kStringType);
        callWith(rt::strFromNumber, e->loc, &r, {v});
        return r;
    }
    TrackedVector<Value> values;
    if (!args(e, values, 0)) {
        return {};
    }
    if (static_cast<int>(values.size()) != registersOf(type)) {
        error(e->loc, "Invalid number of arguments for " + std::string(typeName(type)));
        return {};
    }
    const Value r = temp(type);
    for (size_t i = 0; i < values.size(); ++i) {
        // Each argument fills one register as a float, so vector(a, b, c) writes r.reg, r.reg + 1
        // and r.reg + 2.
        const Value f = convert(values[i], kFloatType, e->args[i]->loc, true);
        if (!f.usable()) {
            return {};
        }
        k(Kernel::kMov, r.reg + static_cast<int32_t>(i), f.reg, 0, 0);
    }
    return r;
}

}  // namespace zv::wrangle
