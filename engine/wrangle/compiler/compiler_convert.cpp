/*
 * Decides which types turn into which and emits the instructions that do it. Conversion works on
 * registers and may hand back the source's own ones, cost rating emits nothing, and the truth test
 * reduces a value to an int for conditions. Failures are reported through error and come back as
 * an unusable Value, so callers must check usable() before they touch the register.
 */
#include "wrangle/compiler/compiler.h"
#include "wrangle/compiler/compiler_types.h"
#include "wrangle/runtime/runtime.h"

namespace zv::wrangle {

namespace {

std::string cannotConvert(Type from, Type to) {
    return "Cannot convert " + std::string(typeName(from)) + " to " + std::string(typeName(to));
}

std::string implicitCast(Type from, Type to) {
    return "Implicit cast from " + std::string(typeName(from)) + " to " + std::string(typeName(to)) +
           ". Use explicit cast instead.";
}

// Bit pattern of 1.0f, because constBits takes raw bits.
constexpr uint32_t kOneBits = 0x3f800000u;

// Costs of the implicit conversions between int .. matrix (rows from, columns to).
constexpr int kCosts[8][8] = {
    {0, 1, 2, 2, 2, 2, 2, 2},      {4, 0, 2, 2, 2, 2, 2, 2},      {5, 5, 0, 3, 3, -1, -1, -1},
    {5, 5, 3, 0, 3, -1, -1, -1},   {5, 5, 3, 3, 0, -1, -1, -1},   {-1, -1, -1, -1, -1, 0, 3, 3},
    {-1, -1, -1, -1, -1, 3, 0, 3}, {-1, -1, -1, -1, -1, 3, 3, 0},
};

}  // namespace

// The result can share registers with v: the same type, vector to float and vector4 to matrix2
// emit no instruction. A caller that will overwrite the source, or write into the result, needs
// copy first.
Compiler::Value Compiler::convert(Value v, Type type, SourceLoc loc, bool explicitCast) {
    if (v.isVoid) {
        if (type == kVoidType) {
            return v;
        }
        error(loc, "Void value used in an expression");
        return {};
    }
    if (!v.usable()) {
        return v;
    }
    if (v.type == type) {
        return {v.type, v.reg, false};
    }
    // Strings and arrays convert only to their own type. This test precedes the void case, so they
    // are refused there too.
    if (isArrayType(v.type) || isArrayType(type) || v.type == kStringType || type == kStringType) {
        error(loc, cannotConvert(v.type, type));
        return {};
    }
    if (type == kVoidType) {
        return {kVoidType, -1, true};
    }
    const bool toVectorOrMatrix = isVectorType(type) || isMatrixType(type);
    if (v.type == kFloatType) {
        if (type == kIntType) {
            if (!explicitCast) {
                warning(loc, implicitCast(kFloatType, kIntType));
            }
            const Value r = temp(kIntType);
            k(Kernel::kF2I, r.reg, v.reg, 0, 0);
            return r;
        }
        if (toVectorOrMatrix) {
            // The value is already a float, so the convert call inside broadcast returns at once
            // and the two functions do not recurse further.
            return broadcast(v, type, loc);
        }
    }
    if (v.type == kIntType && (type == kFloatType || toVectorOrMatrix)) {
        const Value f = temp(kFloatType);
        k(Kernel::kI2F, f.reg, v.reg, 0, 0);
        return type == kFloatType ? f : broadcast(f, type, loc);
    }
    if (isVectorType(v.type)) {
        if (type == kFloatType || type == kIntType) {
            if (!explicitCast) {
                warning(loc, implicitCast(v.type, type));
            }
            if (type == kFloatType) {
                return {kFloatType, v.reg, false};
            }
            const Value r = temp(kIntType);
            k(Kernel::kF2I, r.reg, v.reg, 0, 0);
            return r;
        }
        if (isVectorType(type)) {
            const int n = registersOf(v.type);
            const int m = registersOf(type);
            const Value r = temp(type);
            // For example, vector2 (1, 2) becomes vector4 (1, 2, 0, 0), while vector (1, 2, 3)
            // becomes (1, 2, 3, 1).
            for (int i = 0; i < m; ++i) {
                // A vector's missing w is 1; every other missing component 0.
                const int32_t source =
                    i < n ? v.reg + i : constBits(v.type == typeOf(BaseType::Vector) ? kOneBits : 0u);
                k(Kernel::kMov, r.reg + i, source, 0, 0);
            }
            return r;
        }
        if (v.type == typeOf(BaseType::Vector4) && type == typeOf(BaseType::Matrix2)) {
            return {type, v.reg, false};
        }
    }
    if (isMatrixType(v.type) && isMatrixType(type)) {
        const int n = matrixDim(v.type);
        const int m = matrixDim(type);
        const Value r = temp(type);
        for (int i = 0; i < m; ++i) {
            for (int j = 0; j < m; ++j) {
                // Rows are stored one after another. From matrix3 to matrix, element (1, 2) is
                // read at offset 1 * 3 + 2 = 5 and written at 1 * 4 + 2 = 6; cells outside the
                // source come from the identity.
                const int32_t source = i < n && j < n ? v.reg + i * n + j : constBits(i == j ? kOneBits : 0u);
                k(Kernel::kMov, r.reg + i * m + j, source, 0, 0);
            }
        }
        return r;
    }
    error(loc, cannotConvert(v.type, type));
    return {};
}

// Lower is better and -1 means no conversion: int to float costs 1, float to int 4. The table is
// indexed by base type minus 1, so its rows and columns must follow the BaseType order from Int to
// Matrix.
int Compiler::conversionCost(Type from, Type to) {
    if (from == to) {
        return 0;
    }
    const auto plainNumeric = [](Type t) {
        return !isArrayType(t) && baseTypeOf(t) >= BaseType::Int && baseTypeOf(t) <= BaseType::Matrix;
    };
    if (!plainNumeric(from) || !plainNumeric(to)) {
        return -1;
    }
    return kCosts[static_cast<int>(baseTypeOf(from)) - 1][static_cast<int>(baseTypeOf(to)) - 1];
}

Compiler::Value Compiler::truth(Value v, SourceLoc loc) {
    if (!v.usable()) {
        return {};
    }
    if (!v.isVoid && (isArrayType(v.type) || v.type == kStringType)) {
        const Value n = temp(kIntType);
        // Arrays and strings are judged by their length, so one of length 0 is false.
        callWith(isArrayType(v.type) ? rt::arrLen : rt::strLen, loc, &n, {v});
        const Value r = temp(kIntType);
        k(Kernel::kIBool, r.reg, n.reg, 0, 0);
        return r;
    }
    if (!v.isVoid && v.type == kIntType) {
        const Value r = temp(kIntType);
        k(Kernel::kIBool, r.reg, v.reg, 0, 0);
        return r;
    }
    const bool vectorOrMatrix = isVectorType(v.type) || isMatrixType(v.type);
    if (!v.isVoid && (v.type == kFloatType || vectorOrMatrix)) {
        if (vectorOrMatrix) {
            warning(loc, implicitCast(v.type, kFloatType));
        }
        const int32_t z = constBits(0);
        const Value r = temp(kIntType);
        // Only the first register is compared with 0, which matches a conversion to float: vector
        // (0, 5, 0) is false.
        k(Kernel::kFNe, r.reg, v.reg, z, 0);
        return r;
    }
    error(loc, "Invalid condition");
    return {};
}

}  // namespace zv::wrangle
