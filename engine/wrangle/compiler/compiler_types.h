// Classification of value types shared by the compiler's parts.
#pragma once

#include "wrangle/compiler/program.h"

namespace zv::wrangle {

constexpr Type typeOf(BaseType base) {
    return static_cast<Type>(base);
}

constexpr Type kVoidType = typeOf(BaseType::Void);
constexpr Type kIntType = typeOf(BaseType::Int);
constexpr Type kFloatType = typeOf(BaseType::Float);
constexpr Type kStringType = typeOf(BaseType::String);

// Plain (not array) int or float.
inline bool isScalarType(Type type) {
    return type == kIntType || type == kFloatType;
}
inline bool isVectorType(Type type) {
    return !isArrayType(type) && baseTypeOf(type) >= BaseType::Vector2 &&
           baseTypeOf(type) <= BaseType::Vector4;
}
inline bool isMatrixType(Type type) {
    return !isArrayType(type) && baseTypeOf(type) >= BaseType::Matrix2 &&
           baseTypeOf(type) <= BaseType::Matrix;
}
// Rows of a matrix type: 2, 3 or 4.
inline int matrixDim(Type type) {
    return baseTypeOf(type) == BaseType::Matrix2 ? 2 : baseTypeOf(type) == BaseType::Matrix3 ? 3 : 4;
}
// The vector type of 2 to 4 components.
inline Type vectorOf(int components) {
    return static_cast<Type>(static_cast<int>(BaseType::Vector2) + components - 2);
}

}  // namespace zv::wrangle
