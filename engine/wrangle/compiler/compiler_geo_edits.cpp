/*
 * Compiles calls to the builtins that change geometry: adding attributes, points, primitives and
 * vertices, writing attribute and group values, and removing elements. A handler checks the
 * argument count, compiles the operands, stops with an empty Value if one is unusable, and then
 * records a runtime call whose cls tells the runtime function which variant is meant. Handlers
 * that serve several builtins work out the class from the called name. The calls are recorded
 * through namedEdit or editCall, which also mark the program as one that edits geometry.
 */
#include <string_view>

#include "core/valid_name.h"
#include "wrangle/compiler/compiler_builtins.h"
#include "wrangle/compiler/compiler_geo_args.h"
#include "wrangle/runtime/runtime.h"

namespace zv::wrangle {

namespace {

using Value = Compiler::Value;

constexpr Type kVectorType = typeOf(BaseType::Vector);
constexpr Type kIntArrayType = kIntType | kArrayFlag;

// A name given as a string literal that attributes and groups cannot take;
// other names are checked as the program runs.
bool refusedName(const Expr* arg) {
    return arg->kind == ExprKind::StringLit && !isValidName(arg->name);
}

// The call that records the edit; it carries the builtin's name for the
// message about a name refused at run time.
CallDesc& namedEdit(Compiler& c, const Expr* e, RuntimeFn fn, const Value* result,
                    std::initializer_list<Value> operands) {
    // Callers set cls on the returned record in the same statement, before another call can be
    // recorded.
    CallDesc& desc = c.callWith(fn, e->loc, result, operands);
    desc.name = e->name;
    c.program.editsGeometry = true;
    return desc;
}

// result = fn(operands) into a fresh int; the call edits the geometry.
Value editCall(Compiler& c, const Expr* e, RuntimeFn fn, int32_t cls, std::initializer_list<Value> operands) {
    const Value r = c.temp(kIntType);
    c.callWith(fn, e->loc, &r, operands).cls = cls;
    c.program.editsGeometry = true;
    return r;
}

// addattrib(geo, class, name, value) takes its class from a string literal, while
// addpointattrib(geo, name, value) and its siblings carry the class in their own name. Both forms
// end in the same runtime call and return its int result.
Value addAttrib(Compiler& c, const Expr* e, Type) {
    const std::string_view name = e->name;
    const bool general = name == "addattrib";
    int32_t cls = 0;
    if (general) {
        // The count is tested first, so args[1] is read only when there are four arguments.
        // Checking for four here also covers the name and value indices used below.
        cls = e->args.size() == 4 ? classLiteral(e->args[1]) : -1;
        if (cls < 0) {
            c.error(e->loc, "addattrib(): the attribute class must be a constant string");
            return {};
        }
    } else {
        if (e->args.size() != 3) {
            return invalidArguments(c, e);
        }
        // Without the leading "add", "addprimattrib" becomes "primattrib" and gives 1, and
        // "adddetailattrib" falls through to 3.
        cls = leadingClass(name.substr(3));
    }
    // Index of the attribute name; the value follows it. The class argument of addattrib moves the
    // name from 1 to 2.
    const size_t n = general ? 2 : 1;
    const Value geo = geoOperand(c, e, 0);
    const Value attribName = plainOperand(c, e, n);
    const Value value = plainOperand(c, e, n + 1);
    // Comes before the type tests, so that an operand that failed to compile is not judged by its
    // type.
    if (!allUsable({geo, attribName, value})) {
        return {};
    }
    if (attribName.type != kStringType || !isAttribValueType(value.type) || refusedName(e->args[n])) {
        return invalidArguments(c, e);
    }
    const Value r = c.temp(kIntType);
    namedEdit(c, e, rt::geoAddAttrib, &r, {geo, attribName, value}).cls = cls;
    return r;
}

// The optional write mode at index; register -1 when absent.
Value modeOperand(Compiler& c, const Expr* e, size_t index) {
    return index < e->args.size() ? plainOperand(c, e, index) : absentOperand(kStringType);
}

// setpointattrib, setprimattrib (geo, name, element, value [, mode]),
// setvertexattrib (geo, name, prim, vertex, value [, mode]) and
// setdetailattrib (geo, name, value [, mode]).
Value setAttrib(Compiler& c, const Expr* e, Type) {
    const int32_t cls = leadingClass(std::string_view(e->name).substr(3));
    // Index of the value argument: 2 for detail, 4 for vertex, 3 for point and primitive. With the
    // optional mode, setdetailattrib therefore takes 3 or 4 arguments, setpointattrib 4 or 5 and
    // setvertexattrib 5 or 6.
    const size_t v = cls == 3 ? 2 : cls == 2 ? 4 : 3;
    const size_t count = e->args.size();
    if (count != v + 1 && count != v + 2) {
        return invalidArguments(c, e);
    }
    const Value geo = geoOperand(c, e, 0);
    const Value attribName = plainOperand(c, e, 1);
    // A detail attribute has no element argument, so a constant 0 fills the place, just as -1
    // fills the vertex place for the other classes. The runtime call thus gets six operands in the
    // same order for each class.
    const Value element = cls == 3 ? c.cInt(0) : convertedArg(c, e, 2, kIntType);
    const Value vertex = cls == 2 ? convertedArg(c, e, 3, kIntType) : c.cInt(-1);
    const Value value = plainOperand(c, e, v);
    const Value mode = modeOperand(c, e, v + 1);
    const bool withMode = count == v + 2;
    // The mode is tested apart from the others because an omitted one carries register -1 and is
    // still a valid case.
    if (!allUsable({geo, attribName, element, vertex, value}) || (withMode && !mode.usable())) {
        return {};
    }
    if (attribName.type != kStringType || !isAttribValueType(value.type) ||
        (withMode && mode.type != kStringType) || refusedName(e->args[1])) {
        return invalidArguments(c, e);
    }
    // No result register is passed; the builtin yields no value, so the call returns kVoidValue.
    namedEdit(c, e, rt::geoSetAttrib, nullptr, {geo, attribName, element, vertex, value, mode}).cls = cls;
    return kVoidValue;
}

// setpointgroup, setprimgroup (geo, group, element, value [, mode]) and
// setvertexgroup (geo, group, prim, vertex, value [, mode]).
Value setGroup(Compiler& c, const Expr* e, Type) {
    const int32_t cls = leadingClass(std::string_view(e->name).substr(3));
    // No detail form is registered for groups, so only the vertex form, with its extra argument,
    // moves the value from index 3 to 4.
    const size_t v = cls == 2 ? 4 : 3;
    const size_t count = e->args.size();
    if (count != v + 1 && count != v + 2) {
        return invalidArguments(c, e);
    }
    const Value geo = geoOperand(c, e, 0);
    const Value group = plainOperand(c, e, 1);
    const Value element = convertedArg(c, e, 2, kIntType);
    const Value vertex = cls == 2 ? convertedArg(c, e, 3, kIntType) : c.cInt(-1);
    // Membership is converted to int, unlike an attribute value, which keeps the type it was
    // compiled with.
    const Value value = convertedArg(c, e, v, kIntType);
    const Value mode = modeOperand(c, e, v + 1);
    const bool withMode = count == v + 2;
    if (!allUsable({geo, group, element, vertex, value}) || (withMode && !mode.usable())) {
        return {};
    }
    if (group.type != kStringType || (withMode && mode.type != kStringType) || refusedName(e->args[1])) {
        return invalidArguments(c, e);
    }
    namedEdit(c, e, rt::geoSetGroup, nullptr, {geo, group, element, vertex, value, mode}).cls = cls;
    return kVoidValue;
}

Value addPoint(Compiler& c, const Expr* e, Type) {
    if (e->args.size() != 2) {
        return invalidArguments(c, e);
    }
    const Value geo = geoOperand(c, e, 0);
    const Value given = c.expr(e->args[1], kVectorType);
    // An int argument stays an int and reaches the runtime function as one; anything else is
    // converted to a vector position. The vector type passed to c.expr above is only an
    // expectation, so the resulting type has to be looked at here.
    const Value source = given.type == kIntType ? given : c.convert(given, kVectorType, e->loc, false);
    if (!allUsable({geo, source})) {
        return {};
    }
    return editCall(c, e, rt::geoAddPoint, 0, {geo, source});
}

// Takes the geometry, a type string and any number of points, including none. A point argument can
// be a single int or an int array, and both kinds can be mixed in one call.
Value addPrim(Compiler& c, const Expr* e, Type) {
    if (e->args.size() < 2) {
        return invalidArguments(c, e);
    }
    const Value geo = geoOperand(c, e, 0);
    const Value type = plainOperand(c, e, 1);
    TrackedVector<Value> points;
    for (size_t i = 2; i < e->args.size(); ++i) {
        const Value p = plainOperand(c, e, i);
        const bool direct = p.type == kIntType || p.type == kIntArrayType;
        points.push_back(direct ? p : c.convert(p, kIntType, e->loc, false));
        // Tests the value after conversion and leaves before any call is recorded, so a bad point
        // does not leave a partial edit behind.
        if (!points.back().usable()) {
            return {};
        }
    }
    if (!allUsable({geo, type})) {
        return {};
    }
    if (type.type != kStringType) {
        return invalidArguments(c, e);
    }
    const Value r = editCall(c, e, rt::geoAddPrim, 0, {geo, type});
    // The operand list of editCall is fixed where it is written, so the points are appended to the
    // record afterwards. This must follow editCall directly: another call recorded in between
    // would become the last one and receive the points.
    CallDesc& desc = c.program.calls.back();
    for (const Value& p : points) {
        // Registers and types are pushed in pairs, so that the same index in both lists describes
        // the same operand.
        desc.regs.push_back(p.reg);
        desc.types.push_back(p.type);
    }
    return r;
}

Value addVertex(Compiler& c, const Expr* e, Type) {
    if (e->args.size() != 3) {
        return invalidArguments(c, e);
    }
    const Value geo = geoOperand(c, e, 0);
    const Value prim = convertedArg(c, e, 1, kIntType);
    const Value point = convertedArg(c, e, 2, kIntType);
    if (!allUsable({geo, prim, point})) {
        return {};
    }
    return editCall(c, e, rt::geoAddVertex, 0, {geo, prim, point});
}

// removepoint (geo, point [, flag]) and removeprim (geo, prim, flag).
Value removeElement(Compiler& c, const Expr* e, Type) {
    const bool points = std::string_view(e->name) == "removepoint";
    const size_t count = e->args.size();
    // removepoint takes two or three arguments, removeprim exactly three.
    if (count != 3 && !(points && count == 2)) {
        return invalidArguments(c, e);
    }
    const Value geo = geoOperand(c, e, 0);
    const Value element = convertedArg(c, e, 1, kIntType);
    // removepoint without its flag behaves as if 1 had been given.
    const Value flag = count == 3 ? convertedArg(c, e, 2, kIntType) : c.cInt(1);
    if (!allUsable({geo, element, flag})) {
        return {};
    }
    return editCall(c, e, rt::geoRemove, points ? 0 : 1, {geo, element, flag});
}

// A row that uses addAttrib, setAttrib or setGroup needs a name with a three-letter verb followed
// by the class word, because the handler cuts off three characters to find the class. Only
// "addattrib" is treated separately.
constexpr BuiltinRow kGeoEditRows[] = {
    {"addpointattrib", addAttrib},  {"addprimattrib", addAttrib},   {"addvertexattrib", addAttrib},
    {"adddetailattrib", addAttrib}, {"addattrib", addAttrib},       {"setpointattrib", setAttrib},
    {"setprimattrib", setAttrib},   {"setvertexattrib", setAttrib}, {"setdetailattrib", setAttrib},
    {"setpointgroup", setGroup},    {"setprimgroup", setGroup},     {"setvertexgroup", setGroup},
    {"addpoint", addPoint},         {"addprim", addPrim},           {"addvertex", addVertex},
    {"removepoint", removeElement}, {"removeprim", removeElement},
};

}  // namespace

// The span refers to a constant array with static storage, so it stays valid for the whole run.
std::span<const BuiltinRow> geoEditBuiltins() {
    return kGeoEditRows;
}

}  // namespace zv::wrangle
