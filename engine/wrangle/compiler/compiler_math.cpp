/*
 * Compiles calls of the math builtins into kernel instructions on registers. A row of
 * kMathBuiltins pairs a script name with a handler, which takes the call and the type expected of
 * it, checks the arguments and emits the code for the result; mathBuiltins hands out the table.
 * The helpers near the top compile and promote arguments, and Operand lets one loop serve scalars
 * and wide values alike. A handler that can't go on returns an empty Value or what
 * invalidArguments returns. Handlers that accumulate do so in a register of their own, not in the
 * argument's.
 */
#include <array>

#include "wrangle/compiler/compiler_builtins.h"
#include "wrangle/compiler/compiler_types.h"
#include "wrangle/runtime/runtime.h"

namespace zv::wrangle {

namespace {

using Value = Compiler::Value;
using Values = TrackedVector<Value>;

// An operand read component by component; a scalar's one register serves
// every component (of a matrix too, not only its diagonal).
struct Operand {
    // A negative reg marks an operand that could not be converted, so usable must be checked
    // before at. With reg 20, step 1 yields 20, 21, 22 for a vector and step 0 yields 20 three
    // times.
    int32_t reg = -1;
    int32_t step = 1;

    bool usable() const { return reg >= 0; }
    int32_t at(int i) const { return reg + step * i; }
};

Operand whole(Value v) {
    return {v.reg, 1};
}

// v as an operand of a computation in type: the same type as it is, a
// scalar as a float in every component, anything else converted.
Operand operandOf(Compiler& c, Value v, Type type, SourceLoc loc) {
    if (v.type == type) {
        return whole(v);
    }
    if (isScalarType(v.type)) {
        // Step 0 means a scalar needs one register whatever the size of type, where expanding it
        // would take a register per component.
        return {c.convert(v, kFloatType, loc, false).reg, 0};
    }
    return whole(c.convert(v, type, loc, false));
}

// r_i = kernel(a_i, b_i) over the components of type.
Value perComponent(Compiler& c, Kernel kernel, Operand a, Operand b, Type type) {
    // r is a new temporary, so writing r_i can't overwrite a component of a or b that a later
    // round reads.
    const Value r = c.temp(type);
    for (int i = 0; i < registersOf(type); ++i) {
        c.k(kernel, r.reg + i, a.at(i), b.at(i), 0);
    }
    return r;
}

bool countIs(Compiler& c, const Expr* e, size_t count) {
    if (e->args.size() == count) {
        return true;
    }
    invalidArguments(c, e);
    return false;
}

// All arguments when there are count of them; false after the message or
// on an unusable argument.
bool argsOf(Compiler& c, const Expr* e, size_t count, Values& values) {
    // The count is tested first, so a call with the wrong number of arguments emits no argument
    // code.
    return countIs(c, e, count) && c.args(e, values, 0);
}

// The one argument, compiled with the call's expected type.
bool argExpected(Compiler& c, const Expr* e, Type expected, Value& x) {
    if (!countIs(c, e, 1)) {
        return false;
    }
    // The argument takes over the call's expected type because these functions return the type
    // they are given. argPromoted is for handlers where the two may differ, such as length, which
    // turns a vector into a float.
    x = c.expr(e->args[0], expected);
    return x.usable();
}

// The one argument, compiled without expected type and promoted.
bool argPromoted(Compiler& c, const Expr* e, Value& x) {
    Values values;
    if (!argsOf(c, e, 1, values)) {
        return false;
    }
    x = promote(c, values[0], e->loc);
    return x.usable();
}

// r = x * factor per component.
Value scaled(Compiler& c, Value x, int32_t factor) {
    return perComponent(c, Kernel::kFMul, whole(x), {factor, 0}, x.type);
}

// The array reductions of "min", "max", "sum" and "avg": op 0 sum, 1 min,
// 2 max, 3 mean. String arrays have no such reduction.
Value reduceArray(Compiler& c, const Expr* e, Value array, int32_t op) {
    Type element = typeOf(baseTypeOf(array.type));
    if (element == kStringType) {
        return invalidArguments(c, e);
    }
    // The mean of ints needn't be an int: that of 1 and 2 is 1.5. The result is therefore typed
    // float, while sum, min and max keep the element type.
    if (op == 3 && element == kIntType) {
        element = kFloatType;
    }
    const Value r = c.temp(element);
    // op travels in the cls field of the emitted call, so one runtime function serves the four
    // reductions.
    c.callWith(rt::arrReduce, e->loc, &r, {array}).cls = op;
    return r;
}

// Shared by the functions of one float-based argument, with K applied per component. Promotion
// comes before the type check, so the argument is judged by its promoted type, which is also the
// result's type.
template <Kernel K>
Value unaryMath(Compiler& c, const Expr* e, Type expected) {
    Value x;
    if (!argExpected(c, e, expected, x)) {
        return {};
    }
    x = promote(c, x, e->loc);
    if (!isFloatBased(x.type)) {
        return invalidArguments(c, e);
    }
    return c.componentwise(K, x, x.type);
}

Value absBuiltin(Compiler& c, const Expr* e, Type expected) {
    Value x;
    if (!argExpected(c, e, expected, x)) {
        return {};
    }
    // Ints are handled without promotion, so abs of an int stays an int, unlike the results of
    // unaryMath.
    if (x.type == kIntType) {
        return c.componentwise(Kernel::kIAbs, x, kIntType);
    }
    if (isFloatBased(x.type)) {
        return c.componentwise(Kernel::kFAbs, x, x.type);
    }
    return invalidArguments(c, e);
}

Value signBuiltin(Compiler& c, const Expr* e, Type expected) {
    Value x;
    if (!argExpected(c, e, expected, x)) {
        return {};
    }
    if (x.type == kIntType) {
        // An int sign is built from two comparisons as (x > 0) - (x < 0): -7 gives 0 - 1 = -1, 0
        // gives 0 - 0 = 0 and 7 gives 1 - 0 = 1.
        const int32_t zero = c.cInt(0).reg;
        const Value r = c.temp(kIntType);
        const int32_t t = c.alloc(1);
        c.k(Kernel::kIGt, r.reg, x.reg, zero, 0);
        c.k(Kernel::kILt, t, x.reg, zero, 0);
        c.k(Kernel::kISub, r.reg, r.reg, t, 0);
        return r;
    }
    if (isFloatBased(x.type)) {
        return c.componentwise(Kernel::kFSign, x, x.type);
    }
    return invalidArguments(c, e);
}

// "radians" and "degrees": x times the factor with these bits.
template <uint32_t FactorBits>
Value angleBuiltin(Compiler& c, const Expr* e, Type) {
    Value x;
    if (!argPromoted(c, e, x)) {
        return {};
    }
    if (!isFloatBased(x.type)) {
        return invalidArguments(c, e);
    }
    return scaled(c, x, c.constBits(FactorBits));
}

// The argument is converted to a float rather than promoted, so K tests a single value and the int
// answer fills one register.
template <Kernel K>
Value floatTest(Compiler& c, const Expr* e, Type) {
    Values values;
    if (!argsOf(c, e, 1, values)) {
        return {};
    }
    const Value x = c.convert(values[0], kFloatType, e->loc, false);
    if (!x.usable()) {
        return {};
    }
    return c.componentwise(K, x, kIntType);
}

// (y, x) or (x, y) of equal types, or one of them a float.
Value twoOperand(Compiler& c, const Expr* e, Kernel kernel) {
    Values values;
    if (!argsOf(c, e, 2, values)) {
        return {};
    }
    const Value a = promote(c, values[0], e->loc);
    const Value b = promote(c, values[1], e->loc);
    if (!isFloatBased(a.type) || !isFloatBased(b.type)) {
        return invalidArguments(c, e);
    }
    if (a.type != b.type && a.type != kFloatType && b.type != kFloatType) {
        return invalidArguments(c, e);
    }
    // Past the checks the types are equal or one of them is float, so this picks the wider: pow of
    // a vector and a float gives a vector, with the float read again for each component.
    const Type type = b.type == kFloatType ? a.type : b.type;
    return perComponent(c, kernel, operandOf(c, a, type, e->loc), operandOf(c, b, type, e->loc), type);
}

template <Kernel K>
Value twoOperandBuiltin(Compiler& c, const Expr* e, Type) {
    return twoOperand(c, e, K);
}

// One argument: componentwise arctangent; two: atan2.
Value atanBuiltin(Compiler& c, const Expr* e, Type) {
    // Any count but two goes on to argPromoted, which reports it unless it is one.
    if (e->args.size() == 2) {
        return twoOperand(c, e, Kernel::kFAtan2);
    }
    Value x;
    if (!argPromoted(c, e, x)) {
        return {};
    }
    if (!isFloatBased(x.type)) {
        return invalidArguments(c, e);
    }
    return c.componentwise(Kernel::kFAtan, x, x.type);
}

// A lone argument must be an array, reduced by the runtime; several are folded from left to right
// into r. max(2, 9, 4) moves 2 into r, which then becomes 9 and stays 9. If all are ints the
// result is an int, while one float among them makes it a float.
template <bool IsMax>
Value minMaxBuiltin(Compiler& c, const Expr* e, Type) {
    Values values;
    if (e->args.empty()) {
        return invalidArguments(c, e);
    }
    if (!c.args(e, values, 0)) {
        return {};
    }
    if (values.size() == 1) {
        if (!isArrayType(values[0].type)) {
            return invalidArguments(c, e);
        }
        return reduceArray(c, e, values[0], IsMax ? 2 : 1);
    }
    bool allInt = true;
    Type type = kFloatType;
    for (const Value& v : values) {
        if (isArrayType(v.type) || v.type == kStringType) {
            return invalidArguments(c, e);
        }
        allInt = allInt && v.type == kIntType;
        // The last vector or matrix among the arguments sets the type and the others are read in
        // it. Scalars don't change it, so max(1, v) compares each component of v with 1.
        if (isVectorType(v.type) || isMatrixType(v.type)) {
            type = v.type;
        }
    }
    if (allInt) {
        type = kIntType;
    }
    const Kernel kernel =
        allInt ? (IsMax ? Kernel::kIMax : Kernel::kIMin) : (IsMax ? Kernel::kFMax : Kernel::kFMin);
    const Operand first = operandOf(c, values[0], type, e->loc);
    if (!first.usable()) {
        return {};
    }
    const Value r = c.temp(type);
    for (int i = 0; i < registersOf(type); ++i) {
        // r starts as a copy because the fold writes to it, which must not change the first
        // argument.
        c.k(Kernel::kMov, r.reg + i, first.at(i), 0, 0);
    }
    for (size_t n = 1; n < values.size(); ++n) {
        const Operand v = operandOf(c, values[n], type, e->loc);
        if (!v.usable()) {
            return {};
        }
        for (int i = 0; i < registersOf(type); ++i) {
            c.k(kernel, r.reg + i, r.reg + i, v.at(i), 0);
        }
    }
    return r;
}

Value clampBuiltin(Compiler& c, const Expr* e, Type) {
    Values v;
    if (!argsOf(c, e, 3, v)) {
        return {};
    }
    // Only three ints stay in int. One float bound is enough for the float path, so clamp(5, 0,
    // 2.5) gives 2.5.
    if (v[0].type == kIntType && v[1].type == kIntType && v[2].type == kIntType) {
        const Value r = c.temp(kIntType);
        c.k(Kernel::kIClamp, r.reg, v[0].reg, v[1].reg, v[2].reg);
        return r;
    }
    const Value x = promote(c, v[0], e->loc);
    if (!isFloatBased(x.type)) {
        return invalidArguments(c, e);
    }
    // The bounds follow x and not the reverse: a float bound is spread over a vector x, but x is
    // never widened to match a vector bound.
    const Operand lo = operandOf(c, v[1], x.type, e->loc);
    const Operand hi = operandOf(c, v[2], x.type, e->loc);
    if (!lo.usable() || !hi.usable()) {
        return {};
    }
    const Value r = c.temp(x.type);
    for (int i = 0; i < registersOf(x.type); ++i) {
        c.k(Kernel::kFClamp, r.reg + i, x.reg + i, lo.at(i), hi.at(i));
    }
    return r;
}

Value lerpBuiltin(Compiler& c, const Expr* e, Type) {
    Values v;
    if (!argsOf(c, e, 3, v)) {
        return {};
    }
    for (Value& x : v) {
        x = promote(c, x, e->loc);
    }
    // The first argument sets the type unless it is a float, then the second does; the third has
    // no say. lerp(0.0, v, 0.5) is therefore of v's type.
    const Type type = v[0].type == kFloatType ? v[1].type : v[0].type;
    if (!isFloatBased(type)) {
        return invalidArguments(c, e);
    }
    const Operand a = operandOf(c, v[0], type, e->loc);
    const Operand b = operandOf(c, v[1], type, e->loc);
    const Operand t = operandOf(c, v[2], type, e->loc);
    if (!a.usable() || !b.usable() || !t.usable()) {
        return {};
    }
    const Value r = c.temp(type);
    for (int i = 0; i < registersOf(type); ++i) {
        c.k(Kernel::kFLerp, r.reg + i, a.at(i), b.at(i), t.at(i));
    }
    return r;
}

// The variants share one formula: t = (x - omin) / (omax - omin), then nmin + t * (nmax - nmin).
// fit(15, 10, 20, 0, 100) gives t = 5 / 10 = 0.5 and so 50. For x = 25, t = 1.5 is clamped to 1
// and gives 100, while efit gives 150.
enum class Fit { Fit, Efit, Fit01, Fit10, Fit11, Smooth };

// x mapped from [omin, omax] onto [nmin, nmax] per component, clamped
// except for efit; smooth eases the mapped value first.
template <Fit F>
Value fitBuiltin(Compiler& c, const Expr* e, Type) {
    const size_t count = e->args.size();
    const bool countOk = F == Fit::Fit || F == Fit::Efit ? count == 5
                         : F == Fit::Smooth              ? count == 3 || count == 4
                                                         : count == 3;
    if (!countOk) {
        return invalidArguments(c, e);
    }
    Values v;
    if (!c.args(e, v, 0)) {
        return {};
    }
    // x, omin, omax, nmin, nmax.
    std::array<Value, 5> in;
    // Brings the arguments into one order. smooth has its range first and x third and maps onto 0
    // to 1; the last branch supplies the old range as constants.
    if (F == Fit::Fit || F == Fit::Efit) {
        in = {v[0], v[1], v[2], v[3], v[4]};
    } else if (F == Fit::Smooth) {
        in = {v[2], v[0], v[1], c.cFloat(0), c.cFloat(1)};
    } else {
        // fit10 runs the old range from 1 down to 0, which reverses the mapping: x = 0.25 gives t
        // = (0.25 - 1) / (0 - 1) = 0.75.
        const float from = F == Fit::Fit01 ? 0.0f : F == Fit::Fit10 ? 1.0f : -1.0f;
        const float to = F == Fit::Fit10 ? 0.0f : 1.0f;
        in = {v[0], c.cFloat(from), c.cFloat(to), v[1], v[2]};
    }
    in[0] = promote(c, in[0], e->loc);
    // A vector in the new range wins over x, so fit01(0.5, v, w) blends two vectors by one float.
    // Otherwise x's type counts, which is why x is promoted first.
    const Type type = isVectorType(in[4].type)   ? in[4].type
                      : isVectorType(in[3].type) ? in[3].type
                                                 : in[0].type;
    if (!isFloatBased(type)) {
        return invalidArguments(c, e);
    }
    std::array<Operand, 5> ops;
    for (size_t i = 0; i < ops.size(); ++i) {
        ops[i] = operandOf(c, in[i], type, e->loc);
        if (!ops[i].usable()) {
            return {};
        }
    }
    const Operand &ox = ops[0], &o0 = ops[1], &o1 = ops[2], &n0 = ops[3], &n1 = ops[4];
    const int32_t zero = c.cFloat(0).reg, one = c.cFloat(1).reg;
    // t and w are used up within a round, so one pair serves the components in turn.
    const int32_t t = c.alloc(1), w = c.alloc(1);
    const Value r = c.temp(type);
    for (int i = 0; i < registersOf(type); ++i) {
        c.k(Kernel::kFSub, w, o1.at(i), o0.at(i), 0);
        c.k(Kernel::kFSub, t, ox.at(i), o0.at(i), 0);
        c.k(Kernel::kFDiv, t, t, w, 0);
        if (F != Fit::Efit) {
            c.k(Kernel::kFClamp, t, t, zero, one);
        }
        if (F == Fit::Smooth) {
            // t becomes t * t * (3 - 2t), built as ((-2t + 3) * t) * t: 0.25 gives 2.5 * 0.25 *
            // 0.25 = 0.15625. w can be reused because the division has already consumed it.
            c.k(Kernel::kFMul, w, t, c.cFloat(-2).reg, 0);
            c.k(Kernel::kFAdd, w, w, c.cFloat(3).reg, 0);
            c.k(Kernel::kFMul, w, w, t, 0);
            c.k(Kernel::kFMul, t, w, t, 0);
        }
        c.k(Kernel::kFLerp, r.reg + i, n0.at(i), n1.at(i), t);
    }
    return r;
}

Value dotBuiltin(Compiler& c, const Expr* e, Type) {
    Values v;
    if (!argsOf(c, e, 2, v)) {
        return {};
    }
    // Equal types are required, not converted, because c.dot takes the component count from its
    // first operand alone.
    if (!isVectorType(v[0].type) || v[0].type != v[1].type) {
        return invalidArguments(c, e);
    }
    return c.dot(v[0], v[1]);
}

enum class Measure { Length, Length2, Normalize };

template <Measure M>
Value measureBuiltin(Compiler& c, const Expr* e, Type) {
    Value x;
    if (!argPromoted(c, e, x)) {
        return {};
    }
    // A float acts as a vector of one component but needs no square root: for -3, length gives 3,
    // length2 gives 9 and normalize gives the sign, -1.
    if (x.type == kFloatType) {
        if (M == Measure::Length2) {
            return c.componentwise(Kernel::kFMul, x, x, kFloatType);
        }
        return c.componentwise(M == Measure::Length ? Kernel::kFAbs : Kernel::kFSign, x, kFloatType);
    }
    if (!isVectorType(x.type)) {
        return invalidArguments(c, e);
    }
    // Each variant stops at the step it needs. For (3, 0, 4), d is 25, s is 5 and normalize gives
    // (0.6, 0, 0.8).
    const Value d = c.dot(x, x);
    if (M == Measure::Length2) {
        return d;
    }
    const Value s = c.componentwise(Kernel::kFSqrt, d, kFloatType);
    if (M == Measure::Length) {
        return s;
    }
    return perComponent(c, Kernel::kFDiv, whole(x), {s.reg, 0}, x.type);
}

template <bool Squared>
Value distanceBuiltin(Compiler& c, const Expr* e, Type) {
    Values v;
    if (!argsOf(c, e, 2, v)) {
        return {};
    }
    const Value a = promote(c, v[0], e->loc);
    const Value b = promote(c, v[1], e->loc);
    // A float is spread over the components of a vector; otherwise the types must match. 1.0 and
    // (1, 4, 5) differ by (0, -3, -4), so distance2 is 25 and distance is 5.
    const bool spreadA = a.type == kFloatType && isVectorType(b.type);
    const bool spreadB = b.type == kFloatType && isVectorType(a.type);
    if (!spreadA && !spreadB && (a.type != b.type || !isFloatBased(a.type))) {
        return invalidArguments(c, e);
    }
    const Type type = spreadA ? b.type : a.type;
    const Value diff =
        perComponent(c, Kernel::kFSub, operandOf(c, a, type, e->loc), operandOf(c, b, type, e->loc), type);
    if (type == kFloatType) {
        return Squared ? c.componentwise(Kernel::kFMul, diff, diff, kFloatType)
                       : c.componentwise(Kernel::kFAbs, diff, kFloatType);
    }
    const Value d = c.dot(diff, diff);
    return Squared ? d : c.componentwise(Kernel::kFSqrt, d, kFloatType);
}

// Both arguments compiled as vectors and converted to vector.
bool vectorPair(Compiler& c, const Expr* e, Value& a, Value& b) {
    if (!countIs(c, e, 2)) {
        return false;
    }
    // The expected type doesn't settle what expr returns, so convert follows. cross and reflect
    // address exactly three components and rely on getting this type.
    const Type vector = typeOf(BaseType::Vector);
    const Value x = c.expr(e->args[0], vector);
    const Value y = c.expr(e->args[1], vector);
    if (!x.usable() || !y.usable()) {
        return false;
    }
    a = c.convert(x, vector, e->loc, false);
    b = c.convert(y, vector, e->loc, false);
    return a.usable() && b.usable();
}

Value crossBuiltin(Compiler& c, const Expr* e, Type) {
    Value a, b;
    if (!vectorPair(c, e, a, b)) {
        return {};
    }
    return crossProduct(c, a, b);
}

// r = i - 2 (i . n) n.
Value reflectBuiltin(Compiler& c, const Expr* e, Type) {
    Value i, n;
    if (!vectorPair(c, e, i, n)) {
        return {};
    }
    const Value d = c.dot(i, n);
    // d can be doubled in place because c.dot returned a register of its own. With i = (1, -1, 0)
    // and n = (0, 1, 0), d goes from -1 to -2 and r is (1, 1, 0). n is used as given, without
    // being normalized.
    c.k(Kernel::kFMul, d.reg, d.reg, c.cFloat(2).reg, 0);
    const Value r = c.temp(typeOf(BaseType::Vector));
    const int32_t u = c.alloc(1);
    for (int k = 0; k < 3; ++k) {
        c.k(Kernel::kFMul, u, d.reg, n.reg + k, 0);
        c.k(Kernel::kFSub, r.reg + k, i.reg + k, u, 0);
    }
    return r;
}

// "sum" or "avg" of one argument: an array's elements or a vector's
// components; a float is its own sum.
Value reduceOne(Compiler& c, const Expr* e, bool mean) {
    Values v;
    if (!c.args(e, v, 0)) {
        return {};
    }
    if (isArrayType(v[0].type)) {
        return reduceArray(c, e, v[0], mean ? 3 : 0);
    }
    const Value x = promote(c, v[0], e->loc);
    if (x.type == kFloatType) {
        return x;
    }
    if (!isVectorType(x.type)) {
        return invalidArguments(c, e);
    }
    const int n = registersOf(x.type);
    // The running sum starts from a copy, as adding into x.reg would change the argument. (1, 2,
    // 3, 6) sums to 12, and the mean scales that by 0.25 to 3.
    const Value r = c.copy(Compiler::component(x, 0));
    for (int i = 1; i < n; ++i) {
        c.k(Kernel::kFAdd, r.reg, r.reg, x.reg + i, 0);
    }
    return mean ? scaled(c, r, c.cFloat(1.0f / static_cast<float>(n)).reg) : r;
}

Value sumBuiltin(Compiler& c, const Expr* e, Type) {
    return reduceOne(c, e, false);
}

// The mean of the arguments, in the first one's type.
Value avgBuiltin(Compiler& c, const Expr* e, Type) {
    if (e->args.size() == 1) {
        return reduceOne(c, e, true);
    }
    Values v;
    if (e->args.empty()) {
        return invalidArguments(c, e);
    }
    if (!c.args(e, v, 0)) {
        return {};
    }
    for (const Value& x : v) {
        if (x.type != kIntType && !isFloatBased(x.type)) {
            return invalidArguments(c, e);
        }
    }
    const Value first = promote(c, v[0], e->loc);
    // The first argument alone sets the type: avg(v, 1.0) adds 1.0 to each component of v, while a
    // vector that follows a float is converted to float.
    const Type type = first.type;
    const Value r = c.copy(first);
    for (size_t n = 1; n < v.size(); ++n) {
        const Operand x = operandOf(c, v[n], type, e->loc);
        if (!x.usable()) {
            return {};
        }
        for (int i = 0; i < registersOf(type); ++i) {
            c.k(Kernel::kFAdd, r.reg + i, r.reg + i, x.at(i), 0);
        }
    }
    // The count is known while compiling, so its reciprocal becomes a constant: four arguments
    // multiply the sum by 0.25.
    const int32_t factor = c.cFloat(1.0f / static_cast<float>(v.size())).reg;
    for (int i = 0; i < registersOf(type); ++i) {
        c.k(Kernel::kFMul, r.reg + i, r.reg + i, factor, 0);
    }
    return r;
}

// A function that fits an existing shape needs only a row here: unaryMath for one float-based
// argument, twoOperandBuiltin for two.
constexpr BuiltinRow kMathBuiltins[] = {
    {"floor", unaryMath<Kernel::kFFloor>},
    {"ceil", unaryMath<Kernel::kFCeil>},
    {"frac", unaryMath<Kernel::kFFrac>},
    {"rint", unaryMath<Kernel::kFRint>},
    {"trunc", unaryMath<Kernel::kFTrunc>},
    {"sqrt", unaryMath<Kernel::kFSqrt>},
    {"exp", unaryMath<Kernel::kFExp>},
    {"log", unaryMath<Kernel::kFLog>},
    {"log10", unaryMath<Kernel::kFLog10>},
    {"sin", unaryMath<Kernel::kFSin>},
    {"cos", unaryMath<Kernel::kFCos>},
    {"tan", unaryMath<Kernel::kFTan>},
    {"asin", unaryMath<Kernel::kFAsin>},
    {"acos", unaryMath<Kernel::kFAcos>},
    {"sinh", unaryMath<Kernel::kFSinh>},
    {"cosh", unaryMath<Kernel::kFCosh>},
    {"tanh", unaryMath<Kernel::kFTanh>},
    {"abs", absBuiltin},
    {"sign", signBuiltin},
    {"radians", angleBuiltin<0x3C8EFA35u>},
    {"degrees", angleBuiltin<0x42652EE1u>},
    {"isnan", floatTest<Kernel::kFIsNan>},
    {"isfinite", floatTest<Kernel::kFIsFinite>},
    {"atan", atanBuiltin},
    {"atan2", twoOperandBuiltin<Kernel::kFAtan2>},
    {"pow", twoOperandBuiltin<Kernel::kFPow>},
    {"min", minMaxBuiltin<false>},
    {"max", minMaxBuiltin<true>},
    {"clamp", clampBuiltin},
    {"lerp", lerpBuiltin},
    {"fit", fitBuiltin<Fit::Fit>},
    {"efit", fitBuiltin<Fit::Efit>},
    {"fit01", fitBuiltin<Fit::Fit01>},
    {"fit10", fitBuiltin<Fit::Fit10>},
    {"fit11", fitBuiltin<Fit::Fit11>},
    {"smooth", fitBuiltin<Fit::Smooth>},
    {"dot", dotBuiltin},
    {"length", measureBuiltin<Measure::Length>},
    {"length2", measureBuiltin<Measure::Length2>},
    {"normalize", measureBuiltin<Measure::Normalize>},
    {"distance", distanceBuiltin<false>},
    {"distance2", distanceBuiltin<true>},
    {"cross", crossBuiltin},
    {"reflect", reflectBuiltin},
    {"avg", avgBuiltin},
    {"sum", sumBuiltin},
};

}  // namespace

// a and b must have three registers each, and r must not share them, since they are still read
// after r's first write. A row of kTerms holds the offsets of a[t0] * b[t1] - a[t2] * b[t3]. For
// (1, 0, 0) and (0, 1, 0) the last row gives 1 * 1 - 0 * 0 = 1, so r is (0, 0, 1).
Compiler::Value crossProduct(Compiler& c, Compiler::Value a, Compiler::Value b) {
    const Compiler::Value r = c.temp(typeOf(BaseType::Vector));
    const int32_t u = c.alloc(1);
    static constexpr int kTerms[3][4] = {{1, 2, 2, 1}, {2, 0, 0, 2}, {0, 1, 1, 0}};
    for (int i = 0; i < 3; ++i) {
        const auto& t = kTerms[i];
        c.k(Kernel::kFMul, r.reg + i, a.reg + t[0], b.reg + t[1], 0);
        c.k(Kernel::kFMul, u, a.reg + t[2], b.reg + t[3], 0);
        c.k(Kernel::kFSub, r.reg + i, r.reg + i, u, 0);
    }
    return r;
}

// The table has static storage, so the span stays valid for the life of the program.
std::span<const BuiltinRow> mathBuiltins() {
    return kMathBuiltins;
}

}  // namespace zv::wrangle
