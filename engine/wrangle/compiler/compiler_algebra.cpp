// Component access, matrix and quaternion builtins: all compile to kernels.
#include <array>
#include <span>

#include "wrangle/compiler/compiler_builtins.h"

namespace zv::wrangle {

namespace {

using Value = Compiler::Value;

constexpr Type kVector2Type = typeOf(BaseType::Vector2);
constexpr Type kVectorType = typeOf(BaseType::Vector);
constexpr Type kVector4Type = typeOf(BaseType::Vector4);
constexpr Type kMatrix3Type = typeOf(BaseType::Matrix3);
constexpr Type kMatrixType = typeOf(BaseType::Matrix);

// The writers' first argument: a whole variable; false after the failure.
bool wholeVariable(Compiler& c, const Expr* e, Compiler::LValue& place) {
    if (c.lvalue(e->args[0], place) && place.kind == Compiler::PlaceKind::Whole) {
        return true;
    }
    // lvalue may already have reported its own error. The general message is added only when
    // nothing has been, as a compile ends with a single diagnostic.
    if (!c.hasError) {
        invalidArguments(c, e);
    }
    return false;
}

// Element row * n + column from the int arguments first and first + 1.
Value flatIndex(Compiler& c, const Expr* e, size_t first, int n) {
    const Value row = convertedArg(c, e, first, kIntType);
    const Value column = convertedArg(c, e, first + 1, kIntType);
    if (!row.usable() || !column.usable()) {
        // An empty Value has reg -1 and isVoid false, so usable() is false; this is how a failure
        // travels up through the callers.
        return {};
    }
    // The sum goes to a fresh register, so the registers of row and column keep their values. With
    // n 4, row 2 and column 1 give 2 * 4 + 1 = 9.
    const Value idx = c.temp(kIntType);
    c.k(Kernel::kIMul, idx.reg, row.reg, c.cInt(n).reg, 0);
    c.k(Kernel::kIAdd, idx.reg, idx.reg, column.reg, 0);
    return idx;
}

// Component index of v's count components, component 0 for any other index.
Value pick(Compiler& c, Value v, int count, Value index) {
    // The index is known only at run time, so each candidate is compared and selected in turn.
    // With count 3 and index 2, r starts as component 0, w = 1 keeps it and w = 2 replaces it;
    // index 7 or -1 matches nothing and leaves component 0. The selects write to r, hence the
    // start from a copy instead of v's own register.
    const Value r = c.copy(Compiler::component(v, 0));
    const int32_t hit = c.alloc(1);
    for (int w = 1; w < count; ++w) {
        c.k(Kernel::kIEq, hit, index.reg, c.cInt(w).reg, 0);
        c.k(Kernel::kSel, r.reg, hit, v.reg + w, r.reg);
    }
    return r;
}

// An expected vector or matrix type wins over the number of components given. Otherwise the total
// decides: 3 gives a vector, 4 a vector4 and not a matrix2. Void means that no type fits, as with
// 5 components, and setFn turns it into an error.
Type setResultType(Type expected, int total) {
    if (isVectorType(expected) || isMatrixType(expected)) {
        return expected;
    }
    switch (total) {
        case 1:
            return kFloatType;
        case 2:
            return kVector2Type;
        case 3:
            return kVectorType;
        case 4:
            return kVector4Type;
        case 9:
            return kMatrix3Type;
        case 16:
            return kMatrixType;
        default:
            return kVoidType;
    }
}

Value setFn(Compiler& c, const Expr* e, Type expected) {
    TrackedVector<Value> values;
    if (!c.args(e, values, 0)) {
        return {};
    }
    int total = 0;
    for (const Value& v : values) {
        const BaseType base = baseTypeOf(v.type);
        // The range test relies on the order of BaseType: the numeric bases lie between Int and
        // Matrix.
        if (isArrayType(v.type) || base < BaseType::Int || base > BaseType::Matrix) {
            return invalidArguments(c, e);
        }
        total += registersOf(v.type);
    }
    const Type type = setResultType(expected, total);
    if (type == kVoidType) {
        return invalidArguments(c, e);
    }
    const int count = registersOf(type);
    // One lone component is not padded with zeros like a longer list but broadcast. For a matrix
    // that means the diagonal, the same way identFn makes its identity from a 1.
    if (total == 1 && count > 1) {
        return c.broadcast(values[0], type, e->loc);
    }
    const Value r = c.temp(type);
    // Components are laid end to end in argument order, and next runs on across the arguments. A
    // vector followed by 1 fills a vector4 as x, y, z, 1; where a vector2 is expected, the copying
    // stops after x and y.
    int next = 0;
    for (size_t a = 0; a < values.size() && next < count; ++a) {
        const Value v = promote(c, values[a], e->loc);
        for (int i = 0; i < registersOf(v.type) && next < count; ++i) {
            c.k(Kernel::kMov, r.reg + next++, v.reg + i, 0, 0);
        }
    }
    // Components that the arguments did not reach become 0: three floats where a vector4 is
    // expected leave the fourth at 0.
    for (; next < count; ++next) {
        c.k(Kernel::kMov, r.reg + next, c.cFloat(0).reg, 0, 0);
    }
    return r;
}

// A literal index costs no instruction: the result names v's own register, so index 2 is simply
// v.reg + 2. It is also checked at compile time, whereas a computed index outside the range falls
// back to component 0 in pick.
Value vectorComponent(Compiler& c, const Expr* e, Value v) {
    const int count = registersOf(v.type);
    const Expr* index = e->args[1];
    if (index->kind == ExprKind::IntLit) {
        if (index->intValue < 0 || index->intValue >= count) {
            c.error(e->loc, "Component index out of range");
            return {};
        }
        return {kFloatType, v.reg + static_cast<int32_t>(index->intValue), false};
    }
    const Value i = convertedArg(c, e, 1, kIntType);
    return i.usable() ? pick(c, v, count, i) : Value{};
}

Value matrixElement(Compiler& c, const Expr* e, Value m) {
    const int n = matrixDim(m.type);
    const Expr* row = e->args[1];
    const Expr* column = e->args[2];
    if (row->kind == ExprKind::IntLit && column->kind == ExprKind::IntLit) {
        // The unsigned cast turns a negative index into a huge one, so one comparison covers both
        // ends of the range. Row 1, column 2 of a matrix3 is then register 1 * 3 + 2 = 5. When
        // either index is not a literal, both take the run-time path below.
        const auto i = static_cast<uint64_t>(row->intValue);
        const auto j = static_cast<uint64_t>(column->intValue);
        if (i >= static_cast<uint64_t>(n) || j >= static_cast<uint64_t>(n)) {
            c.error(e->loc, "Matrix index out of range");
            return {};
        }
        return {kFloatType, m.reg + static_cast<int32_t>(i * n + j), false};
    }
    const Value idx = flatIndex(c, e, 1, n);
    return idx.usable() ? pick(c, m, n * n, idx) : Value{};
}

Value getcompFn(Compiler& c, const Expr* e, Type) {
    const size_t count = e->args.size();
    if (count != 2 && count != 3) {
        return invalidArguments(c, e);
    }
    const Value v = c.expr(e->args[0], kVoidType);
    if (!v.usable()) {
        return {};
    }
    if (count == 3 && isMatrixType(v.type)) {
        return matrixElement(c, e, v);
    }
    if (!isVectorType(v.type)) {
        return invalidArguments(c, e);
    }
    return vectorComponent(c, e, v);
}

Value setcompFn(Compiler& c, const Expr* e, Type) {
    const size_t count = e->args.size();
    if (count != 3 && count != 4) {
        return invalidArguments(c, e);
    }
    Compiler::LValue place;
    if (!wholeVariable(c, e, place)) {
        return {};
    }
    const Value value = convertedArg(c, e, 1, kFloatType);
    if (!value.usable()) {
        return {};
    }
    // Literal indices take the run-time path here too, without the compile-time range check of
    // getcomp. A matrix's row and column become one flat index over its registers.
    Value index;
    if (isVectorType(place.type) && count == 3) {
        index = convertedArg(c, e, 2, kIntType);
    } else if (isMatrixType(place.type) && count == 4) {
        index = flatIndex(c, e, 2, matrixDim(place.type));
    } else {
        return invalidArguments(c, e);
    }
    if (!index.usable()) {
        return {};
    }
    // A run-time component store: active lanes only, a binding read and written.
    place.kind = Compiler::PlaceKind::DynComponent;
    // The place narrows to a single float only now, because flatIndex above needed the dimension
    // of the whole matrix type.
    place.type = kFloatType;
    place.index = index;
    c.store(place, value, e->loc);
    // A void value is usable while an empty one is not, which lets callers tell a call without a
    // result from a failed one.
    return kVoidValue;
}

Value identFn(Compiler& c, const Expr* e, Type expected) {
    if (!e->args.empty()) {
        return invalidArguments(c, e);
    }
    // Broadcasting a scalar to a matrix type sets its diagonal, so a 1 gives the identity. Without
    // an expected matrix type the result is the 4x4 one.
    return c.broadcast(c.cFloat(1), isMatrixType(expected) ? expected : kMatrixType, e->loc);
}

Value transposeFn(Compiler& c, const Expr* e, Type) {
    if (e->args.size() != 1) {
        return invalidArguments(c, e);
    }
    const Value m = c.expr(e->args[0], kVoidType);
    if (!m.usable()) {
        return {};
    }
    if (!isMatrixType(m.type)) {
        return invalidArguments(c, e);
    }
    const int n = matrixDim(m.type);
    // The result needs registers of its own: moving within m would overwrite elements still to be
    // read. For n 3, register 1 takes m's register 3.
    const Value r = c.temp(m.type);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            c.k(Kernel::kMov, r.reg + i * n + j, m.reg + j * n + i, 0, 0);
        }
    }
    return r;
}

// Row or column numbers of a sub-matrix.
struct Indices {
    // The entries are row or column numbers of the full matrix, and only the first size of them
    // count. The array bounds upTo to n of at most 4.
    std::array<int, 4> at{};
    int size = 0;

    static Indices upTo(int n) {
        Indices r;
        for (int i = 0; i < n; ++i) {
            r.at[r.size++] = i;
        }
        return r;
    }
    // p is a position in the list, not a row or column number: 0, 2, 3 without position 1 leaves
    // 0, 3.
    Indices without(int p) const {
        Indices r;
        for (int i = 0; i < size; ++i) {
            if (i != p) {
                r.at[r.size++] = at[i];
            }
        }
        return r;
    }
};

// Register of the determinant of m's elements on rows x columns, expanded
// along the first row.
int32_t subDeterminant(Compiler& c, Value m, const Indices& rows, const Indices& columns) {
    const int n = matrixDim(m.type);
    // A 1x1 determinant is the element itself, so the returned register belongs to m. Callers may
    // read it but must not write to it.
    if (rows.size == 1) {
        return m.reg + rows.at[0] * n + columns.at[0];
    }
    const int32_t r = c.alloc(1);
    c.k(Kernel::kMov, r, c.cFloat(0).reg, 0, 0);
    const Indices rest = rows.without(0);
    // The sign follows the position p within the remaining columns, not the column number. A 2x2
    // matrix a, b, c, d gives 0 + a * d - b * c. The recursion is unrolled into instructions: a
    // 2x2 allocates 3 registers, a 3x3 3 * (3 + 1) + 1 = 13 and a 4x4 4 * (13 + 1) + 1 = 57.
    for (int p = 0; p < columns.size; ++p) {
        const int32_t sub = subDeterminant(c, m, rest, columns.without(p));
        const int32_t u = c.alloc(1);
        c.k(Kernel::kFMul, u, m.reg + rows.at[0] * n + columns.at[p], sub, 0);
        c.k(p % 2 == 0 ? Kernel::kFAdd : Kernel::kFSub, r, r, u, 0);
    }
    return r;
}

// Serves both "determinant" and "invert" and tells them apart by the name in the call. Only invert
// also takes a scalar, for which it returns the reciprocal.
Value determinantFn(Compiler& c, const Expr* e, Type) {
    if (e->args.size() != 1) {
        return invalidArguments(c, e);
    }
    const Value x = c.expr(e->args[0], kVoidType);
    if (!x.usable()) {
        return {};
    }
    const bool isInvert = e->name == "invert";
    if (!isMatrixType(x.type)) {
        if (!isInvert || !isScalarType(x.type)) {
            return invalidArguments(c, e);
        }
        const Value r = c.temp(kFloatType);
        c.k(Kernel::kFDiv, r.reg, c.cFloat(1).reg, promote(c, x, e->loc).reg, 0);
        return r;
    }
    const int n = matrixDim(x.type);
    const Indices all = Indices::upTo(n);
    const int32_t det = subDeterminant(c, x, all, all);
    if (!isInvert) {
        return {kFloatType, det, false};
    }
    const Value r = c.temp(x.type);
    // Each element of the inverse is a signed minor divided by the determinant, which is computed
    // once above. Row j and column i are removed for element (i, j), and this swap supplies the
    // transpose. In a 2x2 matrix a, b, c, d, element (0, 1) drops row 1 and column 0, keeps b and
    // becomes -b / det.
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const int32_t d = r.reg + i * n + j;
            c.k(Kernel::kFDiv, d, subDeterminant(c, x, all.without(j), all.without(i)), det, 0);
            if ((i + j) % 2 == 1) {
                c.k(Kernel::kFNeg, d, d, 0, 0);
            }
        }
    }
    return r;
}

// A writer's matrix variable with its current value and the transform T
// (an identity of its type) that the writer fills.
struct Transform {
    Compiler::LValue place;
    Value current;
    Value t;
    int n = 0;

    // Matrices are stored row by row, so (3, 0) of a 4x4 is register 12 of t.
    int32_t at(int i, int j) const { return t.reg + i * n + j; }
};

// The prelude of translate, scale and rotate; false after the failure.
bool beginTransform(Compiler& c, const Expr* e, size_t count, bool allowMatrix3, Transform& tr) {
    if (e->args.size() != count) {
        invalidArguments(c, e);
        return false;
    }
    if (!wholeVariable(c, e, tr.place)) {
        return false;
    }
    const Type type = tr.place.type;
    // translate writes row 3, which a matrix3 does not have, so it passes allowMatrix3 as false;
    // scale and rotate touch just the upper 3x3 and accept both sizes.
    if (type != kMatrixType && (type != kMatrix3Type || !allowMatrix3)) {
        invalidArguments(c, e);
        return false;
    }
    tr.current = c.load(tr.place);
    tr.t = c.broadcast(c.cFloat(1), type, e->loc);
    tr.n = matrixDim(type);
    return tr.t.usable();
}

// variable = variable * T.
Value endTransform(Compiler& c, const Expr* e, const Transform& tr) {
    c.store(tr.place, c.matMul(tr.current, tr.t, e->loc), e->loc);
    return kVoidValue;
}

Value translateFn(Compiler& c, const Expr* e, Type) {
    Transform tr;
    if (!beginTransform(c, e, 2, false, tr)) {
        return {};
    }
    const Value v = typedArg(c, e, 1, kVectorType);
    if (!v.usable()) {
        return {};
    }
    // The offset sits in row 3, so points multiply as row vectors from the left. Together with
    // variable * T in endTransform, the new translation acts after what the matrix already does.
    for (int j = 0; j < 3; ++j) {
        c.k(Kernel::kMov, tr.at(3, j), v.reg + j, 0, 0);
    }
    return endTransform(c, e, tr);
}

Value scaleFn(Compiler& c, const Expr* e, Type) {
    Transform tr;
    if (!beginTransform(c, e, 2, true, tr)) {
        return {};
    }
    const Value v = typedArg(c, e, 1, kVectorType);
    if (!v.usable()) {
        return {};
    }
    // Only the first three diagonal elements change; in a 4x4 the last one keeps the identity's 1.
    for (int i = 0; i < 3; ++i) {
        c.k(Kernel::kMov, tr.at(i, i), v.reg + i, 0, 0);
    }
    return endTransform(c, e, tr);
}

// sqrt(axis . axis) as a fresh float.
Value axisLength(Compiler& c, Value axis) {
    return c.componentwise(Kernel::kFSqrt, c.dot(axis, axis), kFloatType);
}

Value rotateFn(Compiler& c, const Expr* e, Type) {
    Transform tr;
    if (!beginTransform(c, e, 3, true, tr)) {
        return {};
    }
    const Value angle = convertedArg(c, e, 1, kFloatType);
    const Value axis = typedArg(c, e, 2, kVectorType);
    if (!angle.usable() || !axis.usable()) {
        return {};
    }
    // The axis need not have unit length, as it is divided by its length here: (0, 0, 2) becomes
    // (0, 0, 1).
    const Value len = axisLength(c, axis);
    const Value u = c.temp(kVectorType);
    for (int i = 0; i < 3; ++i) {
        c.k(Kernel::kFDiv, u.reg + i, axis.reg + i, len.reg, 0);
    }
    const Value s = c.componentwise(Kernel::kFSin, angle, kFloatType);
    const Value cosine = c.componentwise(Kernel::kFCos, angle, kFloatType);
    const int32_t t = c.alloc(1);
    c.k(Kernel::kFSub, t, c.cFloat(1).reg, cosine.reg, 0);
    const int32_t q = c.alloc(1);
    // Fills the upper 3x3 with the axis-angle rotation for row vectors, where t is 1 - cosine; a
    // 4x4 keeps the identity in its last row and column. For axis (0, 0, 1), sine 1 and cosine 0,
    // element (0, 1) is 1 and (1, 0) is -1, so the x axis turns to y.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const int32_t d = tr.at(i, j);
            c.k(Kernel::kFMul, d, u.reg + i, u.reg + j, 0);
            c.k(Kernel::kFMul, d, d, t, 0);
            // The diagonal has no sine term and must leave before the third-axis lookup: 3 - i - j
            // names the remaining axis only when i and j differ, and for i = j = 0 it would be 3,
            // past the end of u.
            if (i == j) {
                c.k(Kernel::kFAdd, d, d, cosine.reg, 0);
                continue;
            }
            // t*a*b +/- s times the third axis component, + when j follows i.
            c.k(Kernel::kFMul, q, s.reg, u.reg + (3 - i - j), 0);
            c.k(j == (i + 1) % 3 ? Kernel::kFAdd : Kernel::kFSub, d, d, q, 0);
        }
    }
    return endTransform(c, e, tr);
}

Value quaternionFn(Compiler& c, const Expr* e, Type) {
    if (e->args.size() != 2) {
        return invalidArguments(c, e);
    }
    const Value angle = convertedArg(c, e, 0, kFloatType);
    const Value axis = typedArg(c, e, 1, kVectorType);
    if (!angle.usable() || !axis.usable()) {
        return {};
    }
    // A quaternion holds the sine and cosine of half the angle. The first three components are the
    // normalized axis times the sine, and the cosine goes last, at offset 3, where the other
    // quaternion builtins read it.
    const Value half = c.temp(kFloatType);
    c.k(Kernel::kFMul, half.reg, angle.reg, c.cFloat(0.5f).reg, 0);
    const Value s = c.componentwise(Kernel::kFSin, half, kFloatType);
    const Value cosine = c.componentwise(Kernel::kFCos, half, kFloatType);
    const Value len = axisLength(c, axis);
    const Value r = c.temp(kVector4Type);
    for (int i = 0; i < 3; ++i) {
        c.k(Kernel::kFDiv, r.reg + i, axis.reg + i, len.reg, 0);
        c.k(Kernel::kFMul, r.reg + i, r.reg + i, s.reg, 0);
    }
    c.k(Kernel::kMov, r.reg + 3, cosine.reg, 0, 0);
    return r;
}

Value qmultiplyFn(Compiler& c, const Expr* e, Type) {
    if (e->args.size() != 2) {
        return invalidArguments(c, e);
    }
    const Value a = typedArg(c, e, 0, kVector4Type);
    const Value b = typedArg(c, e, 1, kVector4Type);
    if (!a.usable() || !b.usable()) {
        return {};
    }
    const Value r = c.temp(kVector4Type);
    const int32_t u = c.alloc(1);
    const int32_t aw = a.reg + 3;
    const int32_t bw = b.reg + 3;
    // The vector part is aw * b + bw * a + a x b, with j and k the two axes that follow i in
    // cyclic order: i = 2 uses 0 and 1. As r is separate from a and b, no input is overwritten
    // midway. For unit quaternions the product rotates by b first and then by a.
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const int k = (i + 2) % 3;
        const int32_t d = r.reg + i;
        c.k(Kernel::kFMul, d, aw, b.reg + i, 0);
        c.k(Kernel::kFMadd, d, bw, a.reg + i, d);
        c.k(Kernel::kFMadd, d, a.reg + j, b.reg + k, d);
        c.k(Kernel::kFMul, u, a.reg + k, b.reg + j, 0);
        c.k(Kernel::kFSub, d, d, u, 0);
    }
    c.k(Kernel::kFMul, r.reg + 3, aw, bw, 0);
    for (int i = 0; i < 3; ++i) {
        c.k(Kernel::kFMul, u, a.reg + i, b.reg + i, 0);
        c.k(Kernel::kFSub, r.reg + 3, r.reg + 3, u, 0);
    }
    return r;
}

Value qrotateFn(Compiler& c, const Expr* e, Type) {
    if (e->args.size() != 2) {
        return invalidArguments(c, e);
    }
    const Value q = typedArg(c, e, 0, kVector4Type);
    const Value v = typedArg(c, e, 1, kVectorType);
    if (!q.usable() || !v.usable()) {
        return {};
    }
    // The vector part of q is its first three registers, so this view needs no copy.
    const Value axis{kVectorType, q.reg, false};
    const Value c1 = crossProduct(c, axis, v);
    const Value c2 = crossProduct(c, axis, c1);
    const Value r = c.temp(kVectorType);
    const int32_t u = c.alloc(1);
    // Computes v + 2 * (w * c1 + c2), which is a pure rotation for a unit q; q is not normalized
    // here. For q = (0, 0, 1, 0) and v = (1, 0, 0), c1 is (0, 1, 0) and c2 is (-1, 0, 0), so the
    // result is (-1, 0, 0).
    for (int i = 0; i < 3; ++i) {
        c.k(Kernel::kFMul, u, c1.reg + i, q.reg + 3, 0);
        c.k(Kernel::kFAdd, u, u, c2.reg + i, 0);
        c.k(Kernel::kFMul, u, u, c.cFloat(2).reg, 0);
        c.k(Kernel::kFAdd, r.reg + i, v.reg + i, u, 0);
    }
    return r;
}

// One element of the rotation of q = (x, y, z, w): diagonal 1 - 2 (qa^2 + qb^2),
// otherwise 2 (qa qb + sign qc qd).
struct RotationTerm {
    // Offsets from q's first register, 3 being w; c and d are not read on the diagonal.
    int a, b, c, d;
    int sign;  // 0 on the diagonal
};

// Row by row, matching the register order of a matrix3. Entry 1 is element (0, 1), 2 * (x * y + z
// * w), and entry 3 is its mirror (1, 0) with the opposite sign. These signs give the same
// row-vector rotation as rotateFn, so flipping them would reverse the turn.
constexpr RotationTerm kRotationTerms[9] = {
    {1, 2, 0, 0, 0}, {0, 1, 2, 3, 1}, {0, 2, 1, 3, -1}, {0, 1, 2, 3, -1}, {0, 2, 0, 0, 0},
    {1, 2, 0, 3, 1}, {0, 2, 1, 3, 1}, {1, 2, 0, 3, -1}, {0, 1, 0, 0, 0},
};

Value qconvertFn(Compiler& c, const Expr* e, Type) {
    if (e->args.size() != 1) {
        return invalidArguments(c, e);
    }
    const Value q = typedArg(c, e, 0, kVector4Type);
    if (!q.usable()) {
        return {};
    }
    const Value r = c.temp(kMatrix3Type);
    const int32_t t1 = c.alloc(1);
    const int32_t t2 = c.alloc(1);
    for (int i = 0; i < 9; ++i) {
        const RotationTerm& term = kRotationTerms[i];
        const int32_t a = q.reg + term.a;
        const int32_t b = q.reg + term.b;
        // The diagonal is built as -2 * (a * a + b * b) + 1. For q = (0, 0, 1, 0), element 0
        // squares y = 0 and z = 1 and gives -1, which agrees with qrotateFn turning x to -x.
        if (term.sign == 0) {
            c.k(Kernel::kFMul, t1, a, a, 0);
            c.k(Kernel::kFMadd, t1, b, b, t1);
            c.k(Kernel::kFMul, t1, t1, c.cFloat(-2).reg, 0);
            c.k(Kernel::kFAdd, r.reg + i, t1, c.cFloat(1).reg, 0);
            continue;
        }
        c.k(Kernel::kFMul, t1, a, b, 0);
        c.k(Kernel::kFMul, t2, q.reg + term.c, q.reg + term.d, 0);
        c.k(term.sign > 0 ? Kernel::kFAdd : Kernel::kFSub, t1, t1, t2, 0);
        c.k(Kernel::kFMul, r.reg + i, t1, c.cFloat(2).reg, 0);
    }
    return r;
}

// "determinant" and "invert" share one function that compares the call's name with "invert", so
// renaming that row means changing the comparison too.
constexpr BuiltinRow kAlgebraBuiltins[] = {
    {"set", setFn},
    {"getcomp", getcompFn},
    {"setcomp", setcompFn},
    {"ident", identFn},
    {"transpose", transposeFn},
    {"determinant", determinantFn},
    {"invert", determinantFn},
    {"translate", translateFn},
    {"scale", scaleFn},
    {"rotate", rotateFn},
    {"quaternion", quaternionFn},
    {"qmultiply", qmultiplyFn},
    {"qrotate", qrotateFn},
    {"qconvert", qconvertFn},
};

}  // namespace

// The span refers to a constant table of static lifetime, so callers may keep it.
std::span<const BuiltinRow> algebraBuiltins() {
    return kAlgebraBuiltins;
}

}  // namespace zv::wrangle
