// String builtins, the formatted-text family and the messages.
#include "wrangle/compiler/compiler_builtins.h"
#include "wrangle/runtime/runtime.h"

namespace zv::wrangle {

namespace {

using Value = Compiler::Value;

// The result (when there is one) and every value, in order, as the call's operands.
CallDesc& callOf(Compiler& c, RuntimeFn fn, const Expr* e, const Value* result,
                 const TrackedVector<Value>& values) {
    // The call starts without operands because their number is known only at compile time of the
    // script. Registers and types are appended in step, so both lists stay in the same order.
    CallDesc& desc = c.callWith(fn, e->loc, result, {});
    for (const Value& v : values) {
        desc.regs.push_back(v.reg);
        desc.types.push_back(v.type);
    }
    return desc;
}

// The one argument of e compiled without expected type.
bool single(Compiler& c, const Expr* e, Value& v) {
    if (e->args.size() != 1) {
        invalidArguments(c, e);
        return false;
    }
    // False covers both a wrong argument count and an expression that did not compile, and callers
    // then return an empty value without a further error.
    v = c.expr(e->args[0], kVoidType);
    return v.usable();
}

// True for an empty list, so callers that take a variable number of arguments check for that case
// separately.
bool allStrings(const TrackedVector<Value>& values) {
    for (const Value& v : values) {
        if (v.type != kStringType) {
            return false;
        }
    }
    return true;
}

Value strlenCall(Compiler& c, const Expr* e, Type) {
    Value s;
    if (!single(c, e, s)) {
        return {};
    }
    if (s.type != kStringType) {
        return invalidArguments(c, e);
    }
    const Value r = c.temp(kIntType);
    c.callWith(rt::strLen, e->loc, &r, {s});
    return r;
}

Value lenCall(Compiler& c, const Expr* e, Type) {
    Value x;
    if (!single(c, e, x)) {
        return {};
    }
    // Arrays and strings are measured at run time. For ints and float-based types the answer is
    // the register count, known now, so a three-register vector gives the constant 3 and no call.
    if (isArrayType(x.type) || x.type == kStringType) {
        const Value r = c.temp(kIntType);
        c.callWith(isArrayType(x.type) ? rt::arrLen : rt::strLen, e->loc, &r, {x});
        return r;
    }
    if (x.type == kIntType || isFloatBased(x.type)) {
        return c.cInt(registersOf(x.type));
    }
    return invalidArguments(c, e);
}

Value concatCall(Compiler& c, const Expr* e, Type) {
    TrackedVector<Value> values;
    if (!c.args(e, values, 0)) {
        return {};
    }
    if (values.empty() || !allStrings(values)) {
        return invalidArguments(c, e);
    }
    // Folds from the left: concat(a, b, c) joins a and b into one temporary, then that and c into
    // a second. Each step has its own temporary, so no argument register is overwritten, and a
    // single argument is returned as it is without a call.
    Value acc = values[0];
    for (size_t i = 1; i < values.size(); ++i) {
        const Value t = c.temp(kStringType);
        c.callWith(rt::strConcat, e->loc, &t, {acc, values[i]});
        acc = t;
    }
    return acc;
}

// The format and its arguments; false after the failure.
bool formatArgs(Compiler& c, const Expr* e, TrackedVector<Value>& values) {
    if (!c.args(e, values, 0)) {
        return false;
    }
    // Only the format's type is checked here. The remaining arguments may have any type and travel
    // with it in the descriptor.
    if (values.empty() || values[0].type != kStringType) {
        invalidArguments(c, e);
        return false;
    }
    return true;
}

Value sprintfCall(Compiler& c, const Expr* e, Type) {
    TrackedVector<Value> values;
    if (!formatArgs(c, e, values)) {
        return {};
    }
    const Value r = c.temp(kStringType);
    callOf(c, rt::strSprintf, e, &r, values);
    return r;
}

// "error" 0, "warning" 1, "printf" 2.
template <int kKind>
Value messageCall(Compiler& c, const Expr* e, Type) {
    TrackedVector<Value> values;
    if (!formatArgs(c, e, values)) {
        return {};
    }
    // There is no result register. kVoidValue marks a call that succeeded without a value, in
    // contrast to the empty value returned on failure.
    callOf(c, rt::message, e, nullptr, values).cls = kKind;
    return kVoidValue;
}

// One row describes a builtin with a fixed number of arguments. cls tells apart names that share a
// runtime function: tolower and toupper both use strCase, with 0 and 1.
struct StringRow {
    std::string_view name;
    RuntimeFn fn;
    size_t count;
    Type result;
    int32_t cls;
};

constexpr StringRow kStringTable[] = {
    {"itoa", rt::strItoa, 1, kStringType, 0},        {"atoi", rt::strAtoi, 1, kIntType, 0},
    {"atof", rt::strAtof, 1, kFloatType, 0},         {"tolower", rt::strCase, 1, kStringType, 0},
    {"toupper", rt::strCase, 1, kStringType, 1},     {"startswith", rt::strStartsEnds, 2, kIntType, 0},
    {"endswith", rt::strStartsEnds, 2, kIntType, 1}, {"replace", rt::strReplace, 3, kStringType, 0},
    {"strip", rt::strStrip, 1, kStringType, 0},      {"trim", rt::strStrip, 1, kStringType, 0},
};

Value tableCall(Compiler& c, const Expr* e, Type) {
    const StringRow* row = kStringTable;
    // The search has no end test, so the name must be present in kStringTable. Each entry of kRows
    // that points to tableCall needs a row there, or the loop runs past the array.
    while (row->name != e->name) {
        ++row;
    }
    if (e->args.size() != row->count) {
        return invalidArguments(c, e);
    }
    TrackedVector<Value> values;
    if (!c.args(e, values, 0)) {
        return {};
    }
    // Of the names in the table, itoa alone takes a number, which is converted to int first. The
    // others demand strings and convert nothing.
    if (row->fn == rt::strItoa) {
        values[0] = c.convert(values[0], kIntType, e->loc, false);
        if (!values[0].usable()) {
            return {};
        }
    } else if (!allStrings(values)) {
        return invalidArguments(c, e);
    }
    const Value r = c.temp(row->result);
    callOf(c, row->fn, e, &r, values).cls = row->cls;
    return r;
}

Value splitCall(Compiler& c, const Expr* e, Type) {
    TrackedVector<Value> values;
    if (!c.args(e, values, 0)) {
        return {};
    }
    if (values.empty() || values.size() > 2 || !allStrings(values)) {
        return invalidArguments(c, e);
    }
    // An array result is one handle register, whatever it holds.
    const Value r{kStringType | kArrayFlag, c.alloc(1), false};
    // Register -1 marks an omitted separator argument. The operand is passed all the same, so the
    // call has two operands in either form.
    const Value separators = values.size() == 2 ? values[1] : Value{kStringType, -1, false};
    c.callWith(rt::strSplit, e->loc, &r, {values[0], separators});
    return r;
}

Value joinCall(Compiler& c, const Expr* e, Type) {
    TrackedVector<Value> values;
    if (e->args.size() != 2) {
        return invalidArguments(c, e);
    }
    if (!c.args(e, values, 0)) {
        return {};
    }
    // The array comes first and the separator second, and the element type must be exactly string:
    // an array of numbers is refused, not converted.
    if (values[0].type != (kStringType | kArrayFlag) || values[1].type != kStringType) {
        return invalidArguments(c, e);
    }
    const Value r = c.temp(kStringType);
    c.callWith(rt::strJoin, e->loc, &r, {values[0], values[1]});
    return r;
}

// Names handled by tableCall are listed here and in kStringTable, and the two must be changed
// together.
constexpr BuiltinRow kRows[] = {
    {"strlen", strlenCall},     {"len", lenCall},          {"concat", concatCall},
    {"sprintf", sprintfCall},   {"error", messageCall<0>}, {"warning", messageCall<1>},
    {"printf", messageCall<2>}, {"itoa", tableCall},       {"atoi", tableCall},
    {"atof", tableCall},        {"tolower", tableCall},    {"toupper", tableCall},
    {"startswith", tableCall},  {"endswith", tableCall},   {"replace", tableCall},
    {"strip", tableCall},       {"trim", tableCall},       {"split", splitCall},
    {"join", joinCall},
};

}  // namespace

// The span points at a constant array with static lifetime, so callers may keep it.
std::span<const BuiltinRow> stringBuiltins() {
    return kRows;
}

}  // namespace zv::wrangle
