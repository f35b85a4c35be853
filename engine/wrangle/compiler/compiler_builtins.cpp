#include "wrangle/compiler/compiler_builtins.h"

#include <unordered_map>

namespace zv::wrangle {

namespace {

// Name to branch; the first family that lists a name keeps it.
class BuiltinIndex {
public:
    BuiltinIndex() {
        for (const auto family : {mathBuiltins, algebraBuiltins, randomBuiltins, stringBuiltins,
                                  arrayBuiltins, channelBuiltins, geoReadBuiltins, geoEditBuiltins}) {
            for (const BuiltinRow& row : family()) {
                rows_.emplace(row.name, row.fn);
            }
        }
    }

    BuiltinFn find(std::string_view name) const {
        const auto it = rows_.find(name);
        return it == rows_.end() ? nullptr : it->second;
    }

private:
    std::unordered_map<std::string_view, BuiltinFn> rows_;
};

const BuiltinIndex& builtinIndex() {
    static const BuiltinIndex index;
    return index;
}

}  // namespace

Compiler::Value Compiler::builtin(const Expr* e, Type expected, bool& handled) {
    handled = true;
    const std::string_view name = e->name;
    const size_t count = e->args.size();
    if (name == "atan" && count != 1 && count != 2) {
        handled = false;
        return {};
    }
    if (name == "sum" && count != 1) {
        return invalidArguments(*this, e);
    }
    const BuiltinFn fn = builtinIndex().find(name);
    if (!fn) {
        handled = false;
        return {};
    }
    return fn(*this, e, expected);
}

Compiler::Value invalidArguments(Compiler& c, const Expr* e) {
    c.error(e->loc, "Invalid arguments for function " + std::string(e->name) + "()");
    return {};
}

Compiler::Value convertedArg(Compiler& c, const Expr* e, size_t i, Type type) {
    return c.convert(c.expr(e->args[i], kVoidType), type, e->loc, false);
}

Compiler::Value typedArg(Compiler& c, const Expr* e, size_t i, Type type) {
    return c.convert(c.expr(e->args[i], type), type, e->loc, false);
}

Compiler::Value promote(Compiler& c, Compiler::Value v, SourceLoc loc) {
    return v.type == kIntType ? c.convert(v, kFloatType, loc, false) : v;
}

bool isFloatBased(Type type) {
    return type == kFloatType || isVectorType(type) || isMatrixType(type);
}

Type expectedOrFloat(Type expected) {
    return baseTypeOf(expected) == BaseType::Void ? kFloatType : expected;
}

}  // namespace zv::wrangle
