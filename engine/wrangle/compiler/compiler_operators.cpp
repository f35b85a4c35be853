/*
 * Turns the operators of the language into kernel instructions and runtime calls. unary and binary
 * get operands that are already in registers, with the operator's token number, and choose the
 * code by operand type: strings go to the runtime, two ints to int kernels, matrix products to
 * matMul, and other arithmetic to float kernels after any conversion. componentwise and dot are
 * building blocks that the builtins use too. An error is reported at the operator's location and
 * gives an empty Value; unary, binary and matMul pass such a Value on without a second message.
 */
#include "wrangle/compiler/compiler.h"
#include "wrangle/compiler/compiler_types.h"
#include "wrangle/compiler/lexer.h"
#include "wrangle/runtime/runtime.h"

namespace zv::wrangle {

namespace {

std::string opText(int op) {
    return tokenName(static_cast<Tok>(op));
}

std::string operandsOf(const char* prefix, Type a, Type b) {
    return prefix + std::string(typeName(a)) + " and " + std::string(typeName(b));
}

std::string invalidOperands(int op, Type a, Type b) {
    return operandsOf(("Invalid operands of " + opText(op) + ": ").c_str(), a, b);
}

bool isPlainVoid(const Compiler::Value& v) {
    return v.isVoid || v.type == kVoidType;
}

}  // namespace

// The loop length comes from the result type, so a and b must hold at least that many registers;
// nothing is checked or converted here.
Compiler::Value Compiler::componentwise(Kernel kernel, Value a, Value b, Type type) {
    const Value r = temp(type);
    for (int i = 0; i < registersOf(type); ++i) {
        k(kernel, r.reg + i, a.reg + i, b.reg + i, 0);
    }
    return r;
}

Compiler::Value Compiler::componentwise(Kernel kernel, Value a, Type type) {
    const Value r = temp(type);
    for (int i = 0; i < registersOf(type); ++i) {
        k(kernel, r.reg + i, a.reg + i, 0, 0);
    }
    return r;
}

// The first product starts the sum and kFMadd adds the others, so r needs no zeroing: (1, 2, 3)
// and (4, 5, 6) give 4, then 14, then 32. The count comes from a alone, so b must be as wide.
Compiler::Value Compiler::dot(Value a, Value b) {
    const int n = isArrayType(a.type) ? 1 : std::max(componentCount(baseTypeOf(a.type)), 1);
    const int32_t r = alloc(1);
    k(Kernel::kFMul, r, a.reg, b.reg, 0);
    for (int i = 1; i < n; ++i) {
        k(Kernel::kFMadd, r, a.reg + i, b.reg + i, r);
    }
    return {kFloatType, r, false};
}

Compiler::Value Compiler::matMul(Value a, Value b, SourceLoc loc) {
    if (!a.usable() || !b.usable()) {
        return {};
    }
    if (isMatrixType(a.type)) {
        if (isVectorType(b.type)) {
            // Matrix times vector is compiled as vector times matrix, so a vector acts as a row on
            // whichever side it stands.
            return matMul(b, a, loc);
        }
        if (isMatrixType(b.type)) {
            if (a.type != b.type) {
                error(loc, "Matrix sizes differ");
                return {};
            }
            const int n = matrixDim(a.type);
            const Value r = temp(a.type);
            for (int u = 0; u < n; ++u) {
                for (int w = 0; w < n; ++w) {
                    // Matrices lie row by row in registers, so element (u, w) is at u * n + w. For
                    // n = 3, u = 1 and w = 2, the sum goes to r + 5 and pairs a + 3, 4, 5 with b +
                    // 2, 5, 8. r must be separate from a and b, whose elements are read again for
                    // later sums.
                    const int32_t d = r.reg + u * n + w;
                    k(Kernel::kFMul, d, a.reg + u * n, b.reg + w, 0);
                    for (int i = 1; i < n; ++i) {
                        k(Kernel::kFMadd, d, a.reg + u * n + i, b.reg + i * n + w, d);
                    }
                }
            }
            return r;
        }
        error(loc, "Invalid matrix multiplication");
        return {};
    }
    if (isVectorType(a.type) && isMatrixType(b.type)) {
        const int n = registersOf(a.type);
        const int dim = matrixDim(b.type);
        if (n == dim) {
            const Value r = temp(a.type);
            for (int j = 0; j < n; ++j) {
                k(Kernel::kFMul, r.reg + j, a.reg, b.reg + j, 0);
                for (int i = 1; i < n; ++i) {
                    k(Kernel::kFMadd, r.reg + j, a.reg + i, b.reg + i * n + j, r.reg + j);
                }
            }
            return r;
        }
        if (n == 3 && dim == 4) {
            // A point: w is taken as 1, so row 3 is the translation.
            const Value r = temp(a.type);
            // Rows start at offsets 0, 4, 8 and 12. Column 3 isn't read, so nothing is divided by
            // w. With an identity upper part and translation (10, 0, 0), the point (1, 2, 3)
            // becomes (11, 2, 3).
            for (int j = 0; j < 3; ++j) {
                k(Kernel::kFMul, r.reg + j, a.reg, b.reg + j, 0);
                k(Kernel::kFMadd, r.reg + j, a.reg + 1, b.reg + 4 + j, r.reg + j);
                k(Kernel::kFMadd, r.reg + j, a.reg + 2, b.reg + 8 + j, r.reg + j);
                k(Kernel::kFAdd, r.reg + j, r.reg + j, b.reg + 12 + j, 0);
            }
            return r;
        }
        error(loc, "Vector size does not match the matrix size");
        return {};
    }
    error(loc, "Invalid matrix multiplication");
    return {};
}

Compiler::Value Compiler::unary(int op, Value v, SourceLoc loc) {
    if (!v.usable()) {
        return {};
    }
    switch (static_cast<Tok>(op)) {
        case Tok::Plus:
            // Emits nothing: the result is the operand itself, in the same register.
            return v;
        case Tok::Minus:
            if (!v.isVoid && v.type == kIntType) {
                return componentwise(Kernel::kINeg, v, v.type);
            }
            if (!v.isVoid && (v.type == kFloatType || isVectorType(v.type) || isMatrixType(v.type))) {
                return componentwise(Kernel::kFNeg, v, v.type);
            }
            error(loc, "Invalid operand of unary '-'");
            return {};
        case Tok::Not: {
            const Value t = truth(v, loc);
            if (!t.usable()) {
                return {};
            }
            const int32_t r = alloc(1);
            k(Kernel::kINot, r, t.reg, 0, 0);
            return {kIntType, r, false};
        }
        case Tok::Tilde:
            if (!v.isVoid && v.type == kIntType) {
                return componentwise(Kernel::kIBNot, v, kIntType);
            }
            error(loc, "Operator '~' requires an int");
            return {};
        default:
            error(loc, "Invalid unary operator");
            return {};
    }
}

Compiler::Value Compiler::binary(int op, Value a, Value b, SourceLoc loc) {
    if (!a.usable() || !b.usable()) {
        return {};
    }
    const Tok tok = static_cast<Tok>(op);
    // Both sides have been evaluated by now, so nothing is short-circuited here. truth must come
    // first because kIAnd also serves as the bitwise '&': 2 & 1 is 0, though both count as true.
    if (tok == Tok::AndAnd || tok == Tok::OrOr) {
        const Value ta = truth(a, loc);
        const Value tb = truth(b, loc);
        if (!ta.usable() || !tb.usable()) {
            return {};
        }
        const int32_t r = alloc(1);
        k(tok == Tok::AndAnd ? Kernel::kIAnd : Kernel::kIOr, r, ta.reg, tb.reg, 0);
        return {kIntType, r, false};
    }
    const bool aString = !a.isVoid && a.type == kStringType;
    const bool bString = !b.isVoid && b.type == kStringType;
    // Strings are settled before the numeric code and combine only with strings; a number beside
    // one is reported, not converted.
    if (aString) {
        if (!bString) {
            error(loc, operandsOf("Invalid operands for a string operation: ", a.type, b.type));
            return {};
        }
        if (tok == Tok::Plus) {
            const Value r = temp(kStringType);
            callWith(rt::strConcat, loc, &r, {a, b});
            return r;
        }
        // mode tells the one runtime comparison which relation to test and travels in the call's
        // cls field, so these numbers must agree with strCompare.
        int mode = -1;
        switch (tok) {
            case Tok::EqEq:
                mode = 0;
                break;
            case Tok::NotEq:
                mode = 1;
                break;
            case Tok::Less:
                mode = 2;
                break;
            case Tok::LessEq:
                mode = 3;
                break;
            case Tok::Greater:
                mode = 4;
                break;
            case Tok::GreaterEq:
                mode = 5;
                break;
            default:
                error(loc, "Invalid string operator " + opText(op));
                return {};
        }
        const Value r = temp(kIntType);
        callWith(rt::strCompare, loc, &r, {a, b}).cls = mode;
        return r;
    }
    if (isArrayType(b.type)) {
        error(loc, invalidOperands(op, a.type, b.type));
        return {};
    }
    if (bString) {
        error(loc, operandsOf("Invalid operands for a string operation: ", a.type, b.type));
        return {};
    }
    if (isArrayType(a.type)) {
        error(loc, invalidOperands(op, a.type, b.type));
        return {};
    }
    // Separates int from float arithmetic below: 7 / 2 uses kIDiv, but 7 / 2.0 is converted and
    // uses kFDiv.
    const bool bothInt = a.type == kIntType && b.type == kIntType && !a.isVoid && !b.isVoid;
    switch (tok) {
        case Tok::Amp:
        case Tok::Pipe:
        case Tok::Caret:
        case Tok::ShiftLeft:
        case Tok::ShiftRight: {
            const Value ia = convert(a, kIntType, loc, false);
            const Value ib = convert(b, kIntType, loc, false);
            if (!ia.usable() || !ib.usable()) {
                return {};
            }
            const Kernel kernel = tok == Tok::Amp         ? Kernel::kIAnd
                                  : tok == Tok::Pipe      ? Kernel::kIOr
                                  : tok == Tok::Caret     ? Kernel::kIXor
                                  : tok == Tok::ShiftLeft ? Kernel::kIShl
                                                          : Kernel::kIShr;
            const int32_t r = alloc(1);
            k(kernel, r, ia.reg, ib.reg, 0);
            return {kIntType, r, false};
        }
        case Tok::EqEq:
        case Tok::NotEq: {
            if (bothInt) {
                const int32_t r = alloc(1);
                k(tok == Tok::EqEq ? Kernel::kIEq : Kernel::kINe, r, a.reg, b.reg, 0);
                return {kIntType, r, false};
            }
            const bool aWide = isVectorType(a.type) || isMatrixType(a.type);
            const bool bWide = isVectorType(b.type) || isMatrixType(b.type);
            // The wide side sets the type of the comparison, a's if both are wide, so a scalar is
            // converted to match a vector.
            const Type common = aWide ? a.type : bWide ? b.type : kFloatType;
            const Value ca = convert(a, common, loc, false);
            const Value cb = convert(b, common, loc, false);
            if (!ca.usable() || !cb.usable()) {
                return {};
            }
            // r collects the AND of the component tests and is inverted for '!=' only at the end,
            // so one differing component is enough: (1, 2, 3) and (1, 2, 4) give 1 & 1 & 0 = 0,
            // and '!=' turns that into 1.
            const int32_t r = alloc(1);
            k(Kernel::kFEq, r, ca.reg, cb.reg, 0);
            const int count = registersOf(common);
            if (count >= 2) {
                const int32_t t = alloc(1);
                for (int i = 1; i < count; ++i) {
                    k(Kernel::kFEq, t, ca.reg + i, cb.reg + i, 0);
                    k(Kernel::kIAnd, r, r, t, 0);
                }
            }
            if (tok == Tok::NotEq) {
                k(Kernel::kINot, r, r, 0, 0);
            }
            return {kIntType, r, false};
        }
        case Tok::Less:
        case Tok::Greater:
        case Tok::LessEq:
        case Tok::GreaterEq: {
            static constexpr Kernel kInt[] = {Kernel::kILt, Kernel::kIGt, Kernel::kILe, Kernel::kIGe};
            static constexpr Kernel kFloat[] = {Kernel::kFLt, Kernel::kFGt, Kernel::kFLe, Kernel::kFGe};
            // Relies on Less, Greater, LessEq and GreaterEq following one another in Tok in the
            // order of these tables. GreaterEq gives 3, hence kIGe or kFGe; reordering Tok would
            // silently select wrong kernels.
            const int index = static_cast<int>(tok) - static_cast<int>(Tok::Less);
            if (bothInt) {
                const int32_t r = alloc(1);
                k(kInt[index], r, a.reg, b.reg, 0);
                return {kIntType, r, false};
            }
            const Value fa = convert(a, kFloatType, loc, false);
            const Value fb = convert(b, kFloatType, loc, false);
            if (!fa.usable() || !fb.usable()) {
                return {};
            }
            const int32_t r = alloc(1);
            k(kFloat[index], r, fa.reg, fb.reg, 0);
            return {kIntType, r, false};
        }
        case Tok::Plus:
        case Tok::Minus:
        case Tok::Star:
        case Tok::Slash:
        case Tok::Percent:
            break;
        default:
            error(loc, "Invalid binary operator " + opText(op));
            return {};
    }
    // Only the five arithmetic tokens get here. They must be consecutive in Tok from Plus to
    // Percent, as Slash has to give 3 for kIDiv and kFDiv.
    const int index = static_cast<int>(tok) - static_cast<int>(Tok::Plus);
    if (bothInt) {
        static constexpr Kernel kInt[] = {Kernel::kIAdd, Kernel::kISub, Kernel::kIMul, Kernel::kIDiv,
                                          Kernel::kIMod};
        const int32_t r = alloc(1);
        k(kInt[index], r, a.reg, b.reg, 0);
        return {kIntType, r, false};
    }
    // Must precede the componentwise cases, which would multiply two equal matrices element by
    // element.
    if (tok == Tok::Star && ((isMatrixType(a.type) && (isVectorType(b.type) || isMatrixType(b.type))) ||
                             (isVectorType(a.type) && isMatrixType(b.type)))) {
        return matMul(a, b, loc);
    }
    static constexpr Kernel kFloat[] = {Kernel::kFAdd, Kernel::kFSub, Kernel::kFMul, Kernel::kFDiv,
                                        Kernel::kFMod};
    const Kernel kernel = kFloat[index];
    const bool aScalar = !a.isVoid && isScalarType(a.type);
    const bool bScalar = !b.isVoid && isScalarType(b.type);
    // Tested before the conversions below, so that a missing value gets its own message.
    if ((isPlainVoid(a) && (bScalar || isPlainVoid(b))) || (isPlainVoid(b) && aScalar)) {
        error(loc, "Void value used in an expression");
        return {};
    }
    if (aScalar && bScalar) {
        const Value fa = convert(a, kFloatType, loc, false);
        const Value fb = convert(b, kFloatType, loc, false);
        const int32_t r = alloc(1);
        k(kernel, r, fa.reg, fb.reg, 0);
        return {kFloatType, r, false};
    }
    // The scalar is converted once and reused for each component. The sides keep their order
    // because minus, slash and percent don't commute: 1 - v is not v - 1.
    if (aScalar || bScalar) {
        const Value s = convert(aScalar ? a : b, kFloatType, loc, false);
        const Value other = aScalar ? b : a;
        const Value r = temp(other.type);
        for (int i = 0; i < registersOf(other.type); ++i) {
            if (aScalar) {
                k(kernel, r.reg + i, s.reg, other.reg + i, 0);
            } else {
                k(kernel, r.reg + i, other.reg + i, s.reg, 0);
            }
        }
        return r;
    }
    const bool aWide = isVectorType(a.type) || isMatrixType(a.type);
    if (aWide && a.type == b.type) {
        // For two equal matrices only plus and minus are left, since star went to matMul. Dividing
        // a matrix by a scalar was handled above.
        if (isMatrixType(a.type) && (tok == Tok::Slash || tok == Tok::Percent)) {
            error(loc, "Invalid matrix operation");
            return {};
        }
        return componentwise(kernel, a, b, a.type);
    }
    if (isVectorType(a.type) && isVectorType(b.type)) {
        // The shorter vector is converted to the longer one's type, so three components plus four
        // give four.
        const Type wide = registersOf(a.type) >= registersOf(b.type) ? a.type : b.type;
        const Value ca = convert(a, wide, loc, false);
        const Value cb = convert(b, wide, loc, false);
        return componentwise(kernel, ca, cb, wide);
    }
    // Reached, for example, by a matrix plus a vector or by the sum of matrices of different
    // sizes.
    error(loc, invalidOperands(op, a.type, b.type));
    return {};
}

}  // namespace zv::wrangle
