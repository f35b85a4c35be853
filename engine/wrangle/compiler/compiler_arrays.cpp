// Array builtins: building, the builtins that change an array variable in
// place, searching, reordering and index tests.
#include "wrangle/compiler/compiler_builtins.h"
#include "wrangle/runtime/runtime.h"

namespace zv::wrangle {

namespace {

using Value = Compiler::Value;

constexpr Type kIntArray = kIntType | kArrayFlag;

Type elementOf(Type arrayType) {
    return arrayType & ~kArrayFlag;
}

Value arrayCall(Compiler& c, const Expr* e, Type expected) {
    TrackedVector<Value> values;
    if (!c.args(e, values, 0)) {
        return {};
    }
    const bool expectsArray = isArrayType(expected);
    Type element = expectsArray ? elementOf(expected) : values.empty() ? kFloatType : values[0].type;
    if (isArrayType(element)) {
        return invalidArguments(c, e);
    }
    if (!expectsArray && element == kIntType) {
        for (const Value& v : values) {
            if (v.type == kFloatType) {
                element = kFloatType;
            }
        }
    }
    for (Value& v : values) {
        v = c.convert(v, element, e->loc, false);
        if (!v.usable()) {
            return {};
        }
    }
    const Value r{static_cast<Type>(element | kArrayFlag), c.alloc(1), false};
    CallDesc& desc = c.callWith(rt::arrBuild, e->loc, &r, {});
    for (const Value& v : values) {
        desc.regs.push_back(v.reg);
        desc.types.push_back(v.type);
    }
    return r;
}

// The whole variable that the first argument names (array attributes are
// refused where they are bound); false after the failure.
bool variableArg(Compiler& c, const Expr* e, Compiler::LValue& place, Value& variable) {
    if (e->args.empty()) {
        invalidArguments(c, e);
        return false;
    }
    if (!c.lvalue(e->args[0], place) || place.kind != Compiler::PlaceKind::Whole) {
        if (!c.hasError) {
            invalidArguments(c, e);
        }
        return false;
    }
    variable = {place.type, place.var->reg, false};
    return true;
}

// An array variable and exactly count arguments; false after the failure.
bool arrayVariableArg(Compiler& c, const Expr* e, size_t count, Value& variable) {
    Compiler::LValue place;
    if (!variableArg(c, e, place, variable)) {
        return false;
    }
    if (!isArrayType(variable.type) || e->args.size() != count) {
        invalidArguments(c, e);
        return false;
    }
    return true;
}

// "append" of text to a string variable.
Value appendText(Compiler& c, const Expr* e, const Compiler::LValue& place) {
    if (e->args.size() != 2) {
        return invalidArguments(c, e);
    }
    const Value s = c.expr(e->args[1], kVoidType);
    if (!s.usable()) {
        return {};
    }
    if (s.type != kStringType) {
        return invalidArguments(c, e);
    }
    const Value current = c.load(place);
    const Value t = c.temp(kStringType);
    c.callWith(rt::strConcat, e->loc, &t, {current, s});
    c.store(place, t, e->loc);
    return kVoidValue;
}

Value pushCall(Compiler& c, const Expr* e, Type) {
    Compiler::LValue place;
    Value variable;
    if (!variableArg(c, e, place, variable)) {
        return {};
    }
    if (e->name == "append" && variable.type == kStringType) {
        return appendText(c, e, place);
    }
    if (!isArrayType(variable.type) || e->args.size() != 2) {
        return invalidArguments(c, e);
    }
    const Type element = elementOf(variable.type);
    Value value = c.expr(e->args[1], element);
    if (!value.usable()) {
        return {};
    }
    int32_t cls = 1;
    if (!isArrayType(value.type)) {
        value = c.convert(value, element, e->loc, false);
        if (!value.usable()) {
            return {};
        }
        cls = 0;
    } else if (value.type != variable.type) {
        return invalidArguments(c, e);
    }
    c.callWith(rt::arrPush, e->loc, nullptr, {variable, value}).cls = cls;
    return kVoidValue;
}

Value insertCall(Compiler& c, const Expr* e, Type) {
    Value variable;
    if (!arrayVariableArg(c, e, 3, variable)) {
        return {};
    }
    const Value index = typedArg(c, e, 1, kIntType);
    if (!index.usable()) {
        return {};
    }
    const Value value = typedArg(c, e, 2, elementOf(variable.type));
    if (!value.usable()) {
        return {};
    }
    c.callWith(rt::arrInsert, e->loc, nullptr, {variable, index, value});
    return kVoidValue;
}

Value resizeCall(Compiler& c, const Expr* e, Type) {
    Value variable;
    if (!arrayVariableArg(c, e, 2, variable)) {
        return {};
    }
    const Value n = typedArg(c, e, 1, kIntType);
    if (!n.usable()) {
        return {};
    }
    c.callWith(rt::arrResize, e->loc, nullptr, {variable, n});
    return kVoidValue;
}

// "pop" with or without an index and "removeindex": the removed element.
Value popCall(Compiler& c, const Expr* e, Type) {
    const bool optionalIndex = e->name == "pop" && e->args.size() == 1;
    Value variable;
    if (!arrayVariableArg(c, e, optionalIndex ? 1 : 2, variable)) {
        return {};
    }
    Value index{kIntType, -1, false};
    if (!optionalIndex) {
        index = typedArg(c, e, 1, kIntType);
        if (!index.usable()) {
            return {};
        }
    }
    const Value r = c.temp(elementOf(variable.type));
    c.callWith(rt::arrPop, e->loc, &r, {variable, index});
    return r;
}

Value removeValueCall(Compiler& c, const Expr* e, Type) {
    Value variable;
    if (!arrayVariableArg(c, e, 2, variable)) {
        return {};
    }
    const Value value = typedArg(c, e, 1, elementOf(variable.type));
    if (!value.usable()) {
        return {};
    }
    const Value r = c.temp(kIntType);
    c.callWith(rt::arrRemoveValue, e->loc, &r, {variable, value});
    return r;
}

Value findCall(Compiler& c, const Expr* e, Type) {
    if (e->args.size() != 2) {
        return invalidArguments(c, e);
    }
    const Value haystack = c.expr(e->args[0], kVoidType);
    if (!haystack.usable()) {
        return {};
    }
    Value needle;
    RuntimeFn fn = rt::arrFind;
    if (isArrayType(haystack.type)) {
        needle = typedArg(c, e, 1, elementOf(haystack.type));
        if (!needle.usable()) {
            return {};
        }
    } else if (haystack.type == kStringType) {
        needle = c.expr(e->args[1], kVoidType);
        if (!needle.usable()) {
            return {};
        }
        if (needle.type != kStringType) {
            return invalidArguments(c, e);
        }
        fn = rt::strFind;
    } else {
        return invalidArguments(c, e);
    }
    const Value r = c.temp(kIntType);
    c.callWith(fn, e->loc, &r, {haystack, needle});
    return r;
}

// "reverse", "sort" and "argsort" make a new array; "reverse" also reverses text.
Value reorderCall(Compiler& c, const Expr* e, Type) {
    if (e->args.size() != 1) {
        return invalidArguments(c, e);
    }
    const Value x = c.expr(e->args[0], kVoidType);
    if (!x.usable()) {
        return {};
    }
    const bool reverse = e->name == "reverse";
    if (reverse && x.type == kStringType) {
        const Value r = c.temp(kStringType);
        c.callWith(rt::strCase, e->loc, &r, {x}).cls = 2;
        return r;
    }
    if (!isArrayType(x.type)) {
        return invalidArguments(c, e);
    }
    const bool argsort = e->name == "argsort";
    const Value r{argsort ? kIntArray : x.type, c.alloc(1), false};
    c.callWith(reverse ? rt::arrReverse : argsort ? rt::arrArgsort : rt::arrSort, e->loc, &r, {x});
    return r;
}

Value validIndexCall(Compiler& c, const Expr* e, Type) {
    TrackedVector<Value> values;
    if (e->args.size() != 2) {
        return invalidArguments(c, e);
    }
    if (!c.args(e, values, 0)) {
        return {};
    }
    const Value index = c.convert(values[1], kIntType, e->loc, false);
    if (!index.usable()) {
        return {};
    }
    if (!isArrayType(values[0].type)) {
        return invalidArguments(c, e);
    }
    const Value r = c.temp(kIntType);
    c.callWith(rt::arrValidIndex, e->loc, &r, {values[0], index});
    return r;
}

constexpr BuiltinRow kRows[] = {
    {"array", arrayCall},
    {"push", pushCall},
    {"append", pushCall},
    {"insert", insertCall},
    {"resize", resizeCall},
    {"pop", popCall},
    {"removeindex", popCall},
    {"removevalue", removeValueCall},
    {"find", findCall},
    {"reverse", reorderCall},
    {"sort", reorderCall},
    {"argsort", reorderCall},
    {"isvalidindex", validIndexCall},
};

}  // namespace

std::span<const BuiltinRow> arrayBuiltins() {
    return kRows;
}

}  // namespace zv::wrangle
