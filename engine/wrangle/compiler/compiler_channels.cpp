// Parameter reads of the host node: channel references by name and ramps.
#include "wrangle/compiler/compiler_builtins.h"
#include "wrangle/runtime/runtime.h"

namespace zv::wrangle {

namespace {

using Value = Compiler::Value;

// A literal name becomes one channel reference per name and type, filled by
// the host before the run; any other name is looked up per lane.
Value channelRead(Compiler& c, const Expr* e, Type type) {
    if (e->args.size() != 1 || isArrayType(type)) {
        return invalidArguments(c, e);
    }
    const Expr* nameExpr = e->args[0];
    if (nameExpr->kind == ExprKind::StringLit) {
        const std::string_view text = nameExpr->name;
        // Name and type must both match: reading "a" as a float and as a vector takes two
        // references, while a repeated read shares the first one's registers.
        for (const ChannelRef& ref : c.program.channelRefs) {
            if (ref.name == text && ref.type == type) {
                return {type, ref.reg, false};
            }
        }
        // Permanent registers lie outside the range that alloc hands out, so temporaries cannot
        // overwrite the value filled in before the run.
        const int32_t reg = c.perm(registersOf(type));
        c.program.channelRefs.push_back(
            {std::string(nameExpr->name), type, reg, type == kStringType, nameExpr->loc});
        return {type, reg, false};
    }
    const Value name = c.expr(nameExpr, kVoidType);
    if (!name.usable()) {
        return {};
    }
    if (name.type != kStringType) {
        return invalidArguments(c, e);
    }
    const Value r = c.temp(type);
    c.callWith(rt::chDynamic, e->loc, &r, {name});
    return r;
}

// The type wanted by the surrounding expression selects the channel type here; the typedChCall
// variants ignore it.
Value chCall(Compiler& c, const Expr* e, Type expected) {
    return channelRead(c, e, expectedOrFloat(expected));
}

// The unnamed third parameter keeps the handler signature that the table rows share.
template <BaseType kBase>
Value typedChCall(Compiler& c, const Expr* e, Type) {
    return channelRead(c, e, typeOf(kBase));
}

// Takes the channel name first and the position second. Whenever a vector type of whatever size is
// expected the result is a Vector, otherwise a float.
Value chrampCall(Compiler& c, const Expr* e, Type expected) {
    if (e->args.size() != 2) {
        return invalidArguments(c, e);
    }
    TrackedVector<Value> values;
    if (!c.args(e, values, 0)) {
        return {};
    }
    const Value position = c.convert(values[1], kFloatType, e->loc, false);
    if (!position.usable()) {
        return {};
    }
    if (values[0].type != kStringType) {
        return invalidArguments(c, e);
    }
    const Value r = c.temp(isVectorType(expected) ? typeOf(BaseType::Vector) : kFloatType);
    c.callWith(rt::chRamp, e->loc, &r, {values[0], position});
    return r;
}

constexpr BuiltinRow kRows[] = {
    {"ch", chCall},
    {"chf", typedChCall<BaseType::Float>},
    {"chi", typedChCall<BaseType::Int>},
    {"chv", typedChCall<BaseType::Vector>},
    {"chp", typedChCall<BaseType::Vector4>},
    {"chu", typedChCall<BaseType::Vector2>},
    {"ch2", typedChCall<BaseType::Matrix2>},
    {"ch3", typedChCall<BaseType::Matrix3>},
    {"ch4", typedChCall<BaseType::Matrix>},
    {"chs", typedChCall<BaseType::String>},
    {"chramp", chrampCall},
};

}  // namespace

// The span refers to a constexpr array with static storage, so it stays valid for the life of the
// program.
std::span<const BuiltinRow> channelBuiltins() {
    return kRows;
}

}  // namespace zv::wrangle
