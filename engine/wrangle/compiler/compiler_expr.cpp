/*
 * Turns expression trees into instructions, with expr as the dispatcher that recurses through the
 * other methods. Reads and writes of variables go through an LValue: lvalue resolves the target,
 * load fetches it and store writes it, so compound assignment and ++ resolve the target only once.
 * Both sides of a conditional are computed and then selected per lane, without jumps. A failure
 * yields an unusable Value, and hasError makes each later expr call return at once. Many results
 * are views of existing registers, so a value that must survive a write has to be copied first.
 */
#include "core/math/single.h"
#include "wrangle/compiler/compiler.h"
#include "wrangle/compiler/compiler_types.h"
#include "wrangle/compiler/lexer.h"
#include "wrangle/runtime/runtime.h"

namespace zv::wrangle {

namespace {

struct NamedConstant {
    const char* name;
    bool isInt;
    double value;
};

// Searched only when no variable of that name exists. Integer entries are stored as doubles, which
// hold these small values exactly.
constexpr NamedConstant kNamedConstants[] = {
    {"M_PI", false, 3.141592653589793},
    {"PI", false, 3.141592653589793},
    {"M_PI_2", false, 1.5707963267948966},
    {"M_PI_4", false, 0.7853981633974483},
    {"M_TWO_PI", false, 6.283185307179586},
    {"M_E", false, 2.718281828459045},
    {"M_LN2", false, 0.6931471805599453},
    {"M_LN10", false, 2.302585092994046},
    {"M_LOG2E", false, 1.4426950408889634},
    {"M_LOG10E", false, 0.4342944819032518},
    {"M_SQRT2", false, 1.4142135623730951},
    {"M_SQRT1_2", false, 0.7071067811865476},
    {"M_TOLERANCE", false, 0.0001},
    {"XFORM_SRT", true, 0},
    {"XFORM_STR", true, 1},
    {"XFORM_RST", true, 2},
    {"XFORM_RTS", true, 3},
    {"XFORM_TSR", true, 4},
    {"XFORM_TRS", true, 5},
    {"XFORM_XYZ", true, 0},
    {"XFORM_XZY", true, 1},
    {"XFORM_YXZ", true, 2},
    {"XFORM_YZX", true, 3},
    {"XFORM_ZXY", true, 4},
    {"XFORM_ZYX", true, 5},
};

// Component of a letter: x/r 0, y/g 1, z/b 2, w/a 3; -1 for any other.
int componentLetter(char c) {
    switch (c) {
        case 'x':
        case 'r':
            return 0;
        case 'y':
        case 'g':
            return 1;
        case 'z':
        case 'b':
            return 2;
        case 'w':
        case 'a':
            return 3;
        default:
            return -1;
    }
}

// The matrix element register offset named by two letters, or -1.
int matrixElement(std::string_view name, int dim) {
    if (name.size() != 2) {
        return -1;
    }
    const int row = componentLetter(name[0]);
    const int column = componentLetter(name[1]);
    return row >= 0 && row < dim && column >= 0 && column < dim ? row * dim + column : -1;
}

std::string notAccessible(Type type) {
    return "Components of " + std::string(typeName(type)) + " are not accessible";
}

std::string invalidComponent(std::string_view name, Type type) {
    return "Invalid component ." + std::string(name) + " of " + std::string(typeName(type));
}

// Call this only for compound assignment tokens, since every token not listed maps to Caret.
Tok plainOperator(Tok compound) {
    switch (compound) {
        case Tok::PlusAssign:
            return Tok::Plus;
        case Tok::MinusAssign:
            return Tok::Minus;
        case Tok::StarAssign:
            return Tok::Star;
        case Tok::SlashAssign:
            return Tok::Slash;
        case Tok::PercentAssign:
            return Tok::Percent;
        case Tok::AmpAssign:
            return Tok::Amp;
        case Tok::PipeAssign:
            return Tok::Pipe;
        default:
            return Tok::Caret;
    }
}

bool isPlainFloat(const Compiler::Value& v) {
    return !v.isVoid && v.type == kFloatType;
}

}  // namespace

// The expected type is a hint for calls, initializer lists and the like, not a promise: the result
// can have another type, and callers convert it themselves.
Compiler::Value Compiler::expr(const Expr* e, Type expected) {
    // The comparison relies on the order of ExprKind: kinds after PostDec are not expressions and
    // are refused without a message, as is a null node.
    if (hasError || !e || static_cast<int32_t>(e->kind) > static_cast<int32_t>(ExprKind::PostDec)) {
        return {};
    }
    const Level level(*this, e->loc);
    if (!level.ok()) {
        return {};
    }
    switch (e->kind) {
        case ExprKind::IntLit:
            // Keeps the low 32 bits, so the literal 4294967295 becomes -1.
            return cInt(static_cast<int32_t>(static_cast<uint32_t>(e->intValue)));
        case ExprKind::FloatLit:
            return cFloat(math::nearestFloat(e->floatValue));
        case ExprKind::StringLit:
            return cString(e->name);
        case ExprKind::Ident: {
            // A variable hides a named constant of the same name. When neither exists, lvalue
            // below reports the undefined name.
            if (!lookup(e->name)) {
                for (const NamedConstant& c : kNamedConstants) {
                    if (e->name == c.name) {
                        return c.isInt ? cInt(static_cast<int32_t>(c.value))
                                       : cFloat(math::nearestFloat(c.value));
                    }
                }
            }
            LValue place;
            return lvalue(e, place) ? load(place) : Value{};
        }
        case ExprKind::Attrib: {
            LValue place;
            return lvalue(e, place) ? load(place) : Value{};
        }
        case ExprKind::Unary:
            return unary(e->op, expr(e->args[0], expected), e->loc);
        case ExprKind::Binary:
            return binaryChain(e);
        case ExprKind::Assign:
            return assign(e, false);
        case ExprKind::Cond:
            return conditional(e, expected);
        case ExprKind::Call:
            return callExpr(e, expected);
        case ExprKind::Member:
            return member(e);
        case ExprKind::Index:
            return subscript(e);
        case ExprKind::InitList:
            return initList(e, expected);
        default:
            return incDec(e);
    }
}

// Evaluates a + b + c left to right: the spine collects the outer node, then a + b, and stops at
// a; the loop then walks it backwards. Long chains therefore do not use up the nesting limit or
// the C++ stack.
Compiler::Value Compiler::binaryChain(const Expr* e) {
    // The left spine of a chain is walked without recursion.
    const size_t base = spine_.size();
    const Expr* node = e;
    while (node->kind == ExprKind::Binary) {
        spine_.push_back(node);
        node = node->args[0];
    }
    const int32_t chainTop = regTop;
    Value left = expr(node, kVoidType);
    for (size_t i = spine_.size(); i-- > base;) {
        const Expr* step = spine_[i];
        // The whole chain passes the Level check only once, so size has to be checked again at
        // each step.
        if (hasError || !withinSize(step->loc)) {
            left = {};
            break;
        }
        const Value right = expr(step->args[1], kVoidType);
        left = binary(step->op, left, right, step->loc);
        // Each step can leave temporaries behind. Once the chain holds more than kChainRegisters,
        // only the running result is still needed and the rest can be released.
        if (regTop - chainTop > kChainRegisters && left.usable() && !left.isVoid) {
            left = compactChain(left, chainTop);
        }
    }
    spine_.resize(base);
    return left;
}

// Releases everything from first upward except v, so no other value in that range may still be in
// use.
Compiler::Value Compiler::compactChain(Value v, int32_t first) {
    // The value lies outside the released range, as a variable or a pooled constant does, and can
    // stay where it is.
    if (v.reg < first || v.reg >= regTop) {
        regTop = first;
        return v;
    }
    const int n = registersOf(v.type);
    // Upward copies: the target lies below the value, so no component is
    // overwritten before it is read.
    for (int c = 0; c < n && v.reg != first; ++c) {
        k(Kernel::kMov, first + c, v.reg + c, 0, 0);
    }
    regTop = first + n;
    return {v.type, first, false};
}

// Compiles an expression whose result nobody reads. An assignment bypasses expr so that it can be
// marked as discarded, which is why the nesting check is repeated here.
void Compiler::effect(const Expr* e) {
    if (!e || e->kind != ExprKind::Assign || hasError) {
        expr(e, kVoidType);
        return;
    }
    const Level level(*this, e->loc);
    if (level.ok()) {
        assign(e, true);
    }
}

// The target is resolved before the right side, so an index in the target is computed first.
Compiler::Value Compiler::assign(const Expr* e, bool discarded) {
    LValue place;
    if (!lvalue(e->args[0], place)) {
        return {};
    }
    // Records where the code and temporaries of the right side begin, which writeInPlace needs to
    // judge whether the value can be produced directly in the variable.
    const Computed computed{program.instrs.size(), regTop};
    Value value = expr(e->args[1], place.type);
    const Tok op = static_cast<Tok>(e->op);
    if (op != Tok::Assign) {
        // The old value is loaded after the right side has been compiled, so a compound assignment
        // sees changes which that side made to the target.
        value = binary(static_cast<int>(plainOperator(op)), load(place), value, e->loc);
    }
    const Value converted = convert(value, place.type, e->loc, false);
    if (!converted.usable()) {
        return {};
    }
    // The in-place route is offered only when the result is discarded, because otherwise the
    // caller goes on using the registers of converted.
    store(place, converted, e->loc, discarded ? &computed : nullptr);
    return converted;
}

// The instructions of both arms run whatever the condition is, so side effects in either arm take
// place.
Compiler::Value Compiler::conditional(const Expr* e, Type expected) {
    const Value t = truth(expr(e->args[0], kVoidType), e->loc);
    const Value a = expr(e->args[1], expected);
    const Value b = expr(e->args[2], expected);
    if (!t.usable() || !a.usable() || !b.usable()) {
        return {};
    }
    Type result = a.type;
    if (a.type != b.type) {
        // The first arm's type wins unless the second converts to it badly. For 1 : 2.5, float to
        // int costs 4, above 2, and int to float is possible, so the result is float. For vector2
        // : vector4 the cost is 3, so vector4 is chosen.
        const int cost = conversionCost(b.type, a.type);
        if ((cost < 0 || cost > 2) && conversionCost(a.type, b.type) >= 0) {
            result = b.type;
        }
    }
    const Value ca = convert(a, result, e->loc, false);
    const Value cb = convert(b, result, e->loc, false);
    if (!ca.usable() || !cb.usable()) {
        return {};
    }
    // Two void arms have no registers to select from.
    if (ca.isVoid) {
        return ca;
    }
    const Value r = temp(result);
    for (int i = 0; i < registersOf(result); ++i) {
        k(Kernel::kSel, r.reg + i, t.reg, ca.reg + i, cb.reg + i);
    }
    return r;
}

// Reads components without going through an LValue, so it also works on temporaries such as call
// results.
Compiler::Value Compiler::member(const Expr* e) {
    const Value v = expr(e->args[0], kVoidType);
    if (!v.usable()) {
        return {};
    }
    const std::string_view name(e->name);
    if (isVectorType(v.type)) {
        const int count = registersOf(v.type);
        for (const char c : name) {
            const int index = componentLetter(c);
            if (index < 0 || index >= count) {
                error(e->loc, invalidComponent(name, v.type));
                return {};
            }
        }
        if (name.size() > 4) {
            error(e->loc, "Too many components");
            return {};
        }
        if (name.size() == 1) {
            // One letter is a view of the vector's own register and emits nothing, whereas several
            // letters are gathered into a new temporary.
            return {kFloatType, v.reg + componentLetter(name[0]), false};
        }
        const Value r = temp(vectorOf(static_cast<int>(name.size())));
        for (size_t j = 0; j < name.size(); ++j) {
            // Letters may repeat or change order: .zyx of a vector at register 20 reads 22, 21 and
            // 20.
            k(Kernel::kMov, r.reg + static_cast<int32_t>(j), v.reg + componentLetter(name[j]), 0, 0);
        }
        return r;
    }
    if (isMatrixType(v.type)) {
        const int element = matrixElement(name, matrixDim(v.type));
        if (element < 0) {
            error(e->loc, "Invalid matrix component ." + std::string(name));
            return {};
        }
        return {kFloatType, v.reg + element, false};
    }
    error(e->loc, notAccessible(v.type));
    return {};
}

// Picks a component by an index known only at run time. It starts with component 0 and replaces it
// wherever the index equals i, so an index outside the vector, such as -1 or 5, yields component
// 0.
Compiler::Value Compiler::selectComponent(Value vector, int count, Value index) {
    const int32_t r = alloc(1);
    k(Kernel::kMov, r, vector.reg, 0, 0);
    const int32_t hit = alloc(1);
    for (int i = 1; i < count; ++i) {
        k(Kernel::kIEq, hit, index.reg, constBits(static_cast<uint32_t>(i)), 0);
        k(Kernel::kSel, r, hit, vector.reg + i, r);
    }
    return {kFloatType, r, false};
}

Compiler::Value Compiler::subscript(const Expr* e) {
    const Value base = expr(e->args[0], kVoidType);
    // A float index is accepted but draws the implicit-cast warning, since the conversion is not
    // explicit.
    const Value index = convert(expr(e->args[1], kIntType), kIntType, e->args[1]->loc, false);
    if (!base.usable() || !index.usable()) {
        return {};
    }
    if (!base.isVoid && isArrayType(base.type)) {
        // The low byte of an array type is its element type.
        const Value r = temp(base.type & 0xFF);
        callWith(rt::arrGet, e->loc, &r, {base, index});
        return r;
    }
    if (!base.isVoid && base.type == kStringType) {
        const Value r = temp(kStringType);
        callWith(rt::strIndex, e->loc, &r, {base, index});
        return r;
    }
    if (isVectorType(base.type)) {
        return selectComponent(base, registersOf(base.type), index);
    }
    error(e->loc, "Invalid subscript for type " + std::string(typeName(base.type)));
    return {};
}

// Elements must be plain values, so nested arrays and void are refused. An empty list is valid and
// makes a call with only the result operand.
Compiler::Value Compiler::buildArray(const TrackedVector<Value>& elements, Type element, SourceLoc loc) {
    const Type arrayType = element | kArrayFlag;
    if (isArrayType(element) || element == kVoidType) {
        error(loc, "Invalid initializer for " + std::string(typeName(arrayType)));
        return {};
    }
    TrackedVector<Value> converted;
    converted.reserve(elements.size());
    for (const Value& v : elements) {
        // All conversions are emitted before the arrBuild call is appended; otherwise the call
        // would run before its operands were ready.
        converted.push_back(convert(v, element, loc, false));
        if (!converted.back().usable()) {
            return {};
        }
    }
    const Value r = temp(arrayType);
    CallDesc& desc = call(rt::arrBuild, loc);
    desc.regs.reserve(converted.size() + 1);
    desc.types.reserve(converted.size() + 1);
    desc.regs.push_back(r.reg);
    desc.types.push_back(r.type);
    for (const Value& v : converted) {
        desc.regs.push_back(v.reg);
        desc.types.push_back(v.type);
    }
    return r;
}

// Chooses between array, vector and matrix. An expected array, vector or matrix type decides;
// without one, 2 to 4 scalars make a vector, 9 a matrix3, 16 a matrix, and other lists an array.
Compiler::Value Compiler::initList(const Expr* e, Type expected) {
    const Type element = isArrayType(expected) ? static_cast<Type>(expected & 0xFF) : kVoidType;
    TrackedVector<Value> values;
    values.reserve(e->args.size());
    bool allScalars = true;
    for (const Expr* arg : e->args) {
        values.push_back(expr(arg, element));
        if (!values.back().usable()) {
            return {};
        }
        allScalars = allScalars && !values.back().isVoid && isScalarType(values.back().type);
    }
    if (isArrayType(expected)) {
        return buildArray(values, element, e->loc);
    }
    const size_t n = values.size();
    Type target = kVoidType;
    if (isVectorType(expected) || isMatrixType(expected)) {
        target = expected;
    } else if (allScalars && n >= 2 && n <= 4) {
        target = vectorOf(static_cast<int>(n));
    } else if (allScalars && n == 9) {
        target = typeOf(BaseType::Matrix3);
    } else if (allScalars && n == 16) {
        target = typeOf(BaseType::Matrix);
    } else {
        Type inferred = kFloatType;
        if (n > 0) {
            inferred = values[0].type;
            // A leading int does not fix the element type if the list has non-scalars or a float:
            // {1, 2, 3, 4, 5.5} becomes a float array, not an int array.
            if (inferred == kIntType && !allScalars) {
                inferred = kFloatType;
            }
            for (size_t i = 1; i < n && !isArrayType(values[0].type) && inferred == kIntType; ++i) {
                if (isPlainFloat(values[i])) {
                    inferred = kFloatType;
                }
            }
        }
        return buildArray(values, inferred, e->loc);
    }
    // A single scalar is spread by convert, so {2} fills every component of a vector but only the
    // diagonal of a matrix.
    if (n == 1 && allScalars) {
        return convert(values[0], target, e->loc, false);
    }
    // The number of scalars must match exactly; a shorter or longer list, or an empty one, ends in
    // the error below.
    if (allScalars && static_cast<int>(n) == registersOf(target)) {
        const Value r = temp(target);
        for (size_t j = 0; j < n; ++j) {
            const Value f = convert(values[j], kFloatType, e->loc, false);
            k(Kernel::kMov, r.reg + static_cast<int32_t>(j), f.reg, 0, 0);
        }
        return r;
    }
    error(e->loc, "Invalid initializer for " + std::string(typeName(target)));
    return {};
}

Compiler::Value Compiler::incDec(const Expr* e) {
    LValue place;
    if (!lvalue(e->args[0], place)) {
        return {};
    }
    const BaseType base = baseTypeOf(place.type);
    // The range test relies on the BaseType order and excludes void and string.
    if (isArrayType(place.type) || base < BaseType::Int || base > BaseType::Matrix) {
        error(e->loc, "Invalid operand of ++/--");
        return {};
    }
    const bool post = e->kind == ExprKind::PostInc || e->kind == ExprKind::PostDec;
    const bool increment = e->kind == ExprKind::PreInc || e->kind == ExprKind::PostInc;
    const Value old = load(place);
    // Loading a whole variable returns its own register, which store is about to overwrite. The
    // postfix forms therefore copy the old value first.
    const Value kept = post ? copy(old) : Value{};
    const Value one = base == BaseType::Int ? cInt(1) : cFloat(1.0f);
    const Value sum = binary(static_cast<int>(increment ? Tok::Plus : Tok::Minus), old, one, e->loc);
    const Value converted = convert(sum, place.type, e->loc, false);
    if (!converted.usable()) {
        return {};
    }
    store(place, converted, e->loc);
    return post ? kept : converted;
}

// Fills place with a description of the target and emits no write. Returns false on failure; place
// must not be used then, since its var may be null.
bool Compiler::lvalue(const Expr* e, LValue& place) {
    place = LValue{};
    place.loc = e->loc;
    switch (e->kind) {
        case ExprKind::Ident: {
            Var* var = lookup(e->name);
            if (!var) {
                error(e->loc, "Undefined variable '" + std::string(e->name) + "'");
                return false;
            }
            place.type = var->type;
            place.var = var;
            return true;
        }
        case ExprKind::Attrib: {
            Var* var = binding(*e);
            if (!var) {
                return false;
            }
            place.type = var->type;
            place.var = var;
            return true;
        }
        case ExprKind::Member:
            return memberPlace(e, place);
        case ExprKind::Index:
            return subscriptPlace(e, place);
        default:
            error(e->loc, "Invalid assignment target");
            return false;
    }
}

// Builds a component list relative to the variable itself, so nested selections collapse into one
// place.
bool Compiler::memberPlace(const Expr* e, LValue& place) {
    LValue inner;
    if (!lvalue(e->args[0], inner)) {
        return false;
    }
    // A component of an array element or of a run-time index cannot be described by fixed offsets,
    // so it is refused.
    if (inner.kind == PlaceKind::DynComponent || inner.kind == PlaceKind::ArrayElement) {
        error(e->loc, "Invalid component assignment");
        return false;
    }
    const std::string_view name(e->name);
    place.kind = PlaceKind::Components;
    place.var = inner.var;
    if (isVectorType(inner.type)) {
        const int count = registersOf(inner.type);
        for (const char c : name) {
            const int index = componentLetter(c);
            if (index < 0 || index >= count) {
                error(e->loc, invalidComponent(name, inner.type));
                return false;
            }
        }
        if (name.size() > 4) {
            error(e->loc, "Too many components");
            return false;
        }
        for (size_t j = 0; j < name.size(); ++j) {
            const int index = componentLetter(name[j]);
            // For v.zyx.x the inner list is 2, 1, 0, so x selects entry 0 and the target is offset
            // 2 of v.
            place.comps[j] = inner.kind == PlaceKind::Components ? inner.comps[index] : index;
        }
        place.count = static_cast<int32_t>(name.size());
        place.type = place.count == 1 ? kFloatType : vectorOf(place.count);
        return true;
    }
    if (isMatrixType(inner.type)) {
        const int element = matrixElement(name, matrixDim(inner.type));
        if (element < 0) {
            error(e->loc, "Invalid matrix component ." + std::string(name));
            return false;
        }
        // No remapping is needed, because only a whole variable can still have a matrix type at
        // this point.
        place.comps[0] = element;
        place.count = 1;
        place.type = kFloatType;
        return true;
    }
    error(e->loc, notAccessible(inner.type));
    return false;
}

// Accepts only whole variables as the base, so v.xy[i] is not a valid target.
bool Compiler::subscriptPlace(const Expr* e, LValue& place) {
    LValue inner;
    if (!lvalue(e->args[0], inner)) {
        return false;
    }
    if (inner.kind != PlaceKind::Whole) {
        error(e->loc, "Invalid indexed assignment");
        return false;
    }
    // The index is computed once and kept in the place. In v[i++] += 1 both the load and the store
    // use this value, so i advances only once.
    const Value index = convert(expr(e->args[1], kIntType), kIntType, e->args[1]->loc, false);
    if (!index.usable()) {
        return false;
    }
    place.var = inner.var;
    place.index = index;
    if (isArrayType(inner.type)) {
        place.kind = PlaceKind::ArrayElement;
        place.type = inner.type & 0xFF;
        return true;
    }
    if (isVectorType(inner.type)) {
        place.kind = PlaceKind::DynComponent;
        place.type = kFloatType;
        return true;
    }
    error(e->loc, "Invalid subscript of " + std::string(typeName(inner.type)));
    return false;
}

// Whole variables and single components come back as views of the variable's registers; a later
// store changes them too.
Compiler::Value Compiler::load(const LValue& place) {
    const Var& var = *place.var;
    if (var.isBinding) {
        // Set even for a partial read, and by compound assignments and ++, which load before they
        // store.
        program.bindingList[var.bindingIndex].read = true;
    }
    const Value whole{var.type, var.reg, false};
    switch (place.kind) {
        case PlaceKind::Whole:
            return whole;
        case PlaceKind::Components: {
            if (place.count == 1) {
                return {kFloatType, var.reg + place.comps[0], false};
            }
            const Value r = temp(place.type);
            for (int j = 0; j < place.count; ++j) {
                k(Kernel::kMov, r.reg + j, var.reg + place.comps[j], 0, 0);
            }
            return r;
        }
        case PlaceKind::DynComponent:
            return selectComponent(whole, registersOf(var.type), place.index);
        case PlaceKind::ArrayElement: {
            const Value r = temp(place.type);
            callWith(rt::arrGet, place.loc, &r, {whole, place.index});
            return r;
        }
    }
    return {};
}

// Converts and writes a value to a resolved place. Pass computed only if the value was just
// compiled and its registers are not needed afterwards.
void Compiler::store(const LValue& place, Value v, SourceLoc loc, const Computed* computed) {
    const Var& var = *place.var;
    if (var.readOnly) {
        error(loc, "Assignment to the read-only variable '" + std::string(var.name) + "'");
        return;
    }
    Value value = convert(v, place.type, loc, false);
    if (!value.usable()) {
        return;
    }
    const bool isMasked = masked(var);
    if (var.isBinding) {
        Binding& b = program.bindingList[var.bindingIndex];
        b.written = true;
        // A masked or partial write leaves old content in some lanes or components, so the
        // binding's earlier value is needed as well.
        b.read = b.read || isMasked || place.kind != PlaceKind::Whole;
    }
    const Value whole{var.type, var.reg, false};
    switch (place.kind) {
        case PlaceKind::Whole:
            // A masked write cannot use this route, because the lanes that are switched off must
            // keep their old value.
            if (!isMasked && computed && writeInPlace(var.reg, value, *computed)) {
                return;
            }
            move(var.reg, value, isMasked);
            return;
        case PlaceKind::Components:
            // Without the copy, v.zyx = v would read registers it had already overwritten: (1, 2,
            // 3) would end as (1, 2, 1) instead of (3, 2, 1). A single component needs no copy, as
            // it is read before its only write.
            if (place.count >= 2 && value.reg >= var.reg && value.reg < var.reg + registersOf(var.type)) {
                value = copy(value);
            }
            for (int j = 0; j < place.count; ++j) {
                // Components are written in list order, so if a letter is repeated the last value
                // stays.
                k(isMasked ? Kernel::kMovM : Kernel::kMov, var.reg + place.comps[j], value.reg + j, 0, 0);
            }
            return;
        case PlaceKind::DynComponent: {
            const int32_t hit = alloc(1);
            // Each component is compared with the index and written under its own mask, so an
            // index outside the vector writes nothing, unlike a load, which yields component 0.
            for (int i = 0; i < registersOf(var.type); ++i) {
                k(Kernel::kIEq, hit, place.index.reg, constBits(static_cast<uint32_t>(i)), 0);
                k(Kernel::kIMask, hit, hit, 0, 0);
                k(Kernel::kIAnd, hit, hit, 0, 0);
                k(Kernel::kMovM, var.reg + i, value.reg, hit, 0);
            }
            return;
        }
        case PlaceKind::ArrayElement:
            // The array is passed as an ordinary operand with no result, because arrSet changes
            // the array that the variable's register refers to.
            callWith(rt::arrSet, loc, nullptr, {whole, place.index, value});
            return;
    }
}

}  // namespace zv::wrangle
