/*
 * Compiles calls to the builtins that read geometry: element counts, attributes, groups, topology,
 * bounding boxes and point searches. Handlers check the argument count, compile the operands and
 * emit a runtime call whose cls carries an element class or a query number, which they derive from
 * the called name. attribRead, pcfind and getbbox can also write to variables given as arguments;
 * they resolve the target before emitting the call and store into it afterwards. relbbox adds
 * arithmetic of its own to the values it reads. The table at the end connects the builtin names
 * with their handlers.
 */
#include <array>
#include <string_view>

#include "wrangle/compiler/compiler_builtins.h"
#include "wrangle/compiler/compiler_geo_args.h"
#include "wrangle/runtime/runtime.h"

namespace zv::wrangle {

namespace {

using Value = Compiler::Value;

constexpr Type kReadVectorType = typeOf(BaseType::Vector);
constexpr Type kReadIntArrayType = kIntType | kArrayFlag;
constexpr Type kFloatArrayType = kFloatType | kArrayFlag;

// The index of name in names; names list the forms of one branch in class
// or query order.
template <size_t N>
int32_t indexOf(std::string_view name, const std::array<std::string_view, N>& names) {
    for (size_t i = 0; i < N; ++i) {
        if (names[i] == name) {
            return static_cast<int32_t>(i);
        }
    }
    // An unlisted name gives the same 0 as the first entry. Each builtin name registered for a
    // handler that uses this lookup must therefore be in its list, at the position that equals its
    // class or query number.
    return 0;
}

// result = fn(operands) with the result's type; the call's op is cls.
Value readCall(Compiler& c, const Expr* e, RuntimeFn fn, Type type, int32_t cls,
               std::initializer_list<Value> operands) {
    // Operands are not checked here; callers test them with usable() or allUsable first.
    const Value r = c.temp(type);
    c.callWith(fn, e->loc, &r, operands).cls = cls;
    return r;
}

// (geo, name string) forms.
Value geoAndString(Compiler& c, const Expr* e, RuntimeFn fn, Type type, int32_t cls) {
    if (e->args.size() != 2) {
        return invalidArguments(c, e);
    }
    const Value geo = geoOperand(c, e, 0);
    const Value text = plainOperand(c, e, 1);
    if (!allUsable({geo, text})) {
        return {};
    }
    // Only the type is checked, so the string can be a literal or computed while the program runs.
    if (text.type != kStringType) {
        return invalidArguments(c, e);
    }
    return readCall(c, e, fn, type, cls, {geo, text});
}

// (geo, number) forms with the number converted to int.
Value geoAndInt(Compiler& c, const Expr* e, RuntimeFn fn, Type type, int32_t cls) {
    if (e->args.size() != 2) {
        return invalidArguments(c, e);
    }
    const Value geo = geoOperand(c, e, 0);
    const Value number = convertedArg(c, e, 1, kIntType);
    if (!allUsable({geo, number})) {
        return {};
    }
    return readCall(c, e, fn, type, cls, {geo, number});
}

Value counts(Compiler& c, const Expr* e, Type) {
    if (e->args.size() != 1) {
        return invalidArguments(c, e);
    }
    static constexpr std::array<std::string_view, 4> kNames = {"npoints", "nprims", "nvertices",
                                                               "nprimitives"};
    // Translates the position in kNames into a class, because "nprimitives" is a second name for
    // class 1: its index 3 maps to 1, not to detail.
    static constexpr int32_t kClasses[] = {0, 1, 2, 1};
    const Value geo = geoOperand(c, e, 0);
    if (!geo.usable()) {
        return {};
    }
    return readCall(c, e, rt::geoCount, kIntType, kClasses[indexOf(e->name, kNames)], {geo});
}

// Tells whether count arguments fit, where n is the index of the attribute name. For example
// point(geo, name, element) has n 1 and needs 3, detail(geo, name) needs 2, and vertex takes 3 or
// 4. For attrib n is 2, which raises each of these by one.
bool acceptsCount(size_t count, size_t n, int32_t cls, bool successForm) {
    if (successForm) {
        // The last, optional argument is the variable that receives the success value.
        // detailattrib follows this rule too, so it takes an element argument like the others.
        return count == n + 2 || count == n + 3;
    }
    if (cls == 3) {
        return count == n + 1;
    }
    return count == n + 2 || (cls == 2 && count == n + 3);
}

// Serves three families of names: attrib with the class as an argument, the short forms such as
// point and detail, and the forms ending in "attrib", which can also report success. All end in
// one geoAttrib call whose result type follows the type expected by the surrounding expression.
Value attribRead(Compiler& c, const Expr* e, Type expected) {
    const std::string_view name = e->name;
    const size_t count = e->args.size();
    const bool isAttrib = name == "attrib";
    int32_t cls = 0;
    if (isAttrib) {
        // The count test guards args[1] and args[2]; the exact count depends on the class and is
        // checked below.
        cls = count > 2 ? classLiteral(e->args[1]) : -1;
        if (cls < 0) {
            c.error(e->loc, "attrib(): the attribute class must be a constant string");
            return {};
        }
    } else {
        cls = leadingClass(name);
    }
    const size_t n = isAttrib ? 2 : 1;
    // "attrib" itself also ends with "attrib", so it has to be excluded by name.
    const bool successForm = !isAttrib && name.ends_with("attrib");
    if (!acceptsCount(count, n, cls, successForm)) {
        return invalidArguments(c, e);
    }
    const Value geo = geoOperand(c, e, 0);
    // A literal name is not compiled to an operand at all; it travels in the call record. Other
    // name expressions need a register and a type check.
    const bool literalName = e->args[n]->kind == ExprKind::StringLit;
    const Value attribName = literalName ? Value{} : plainOperand(c, e, n);
    // For class 3 the element is a constant 0, and the element argument of detailattrib is counted
    // but not compiled.
    const Value element = cls == 3 ? c.cInt(0) : convertedArg(c, e, n + 1, kIntType);
    // vertex(geo, name, prim, vertex) and vertexattrib(geo, name, element, success) both have four
    // arguments. Without the successForm test the success variable would be read as a vertex
    // number.
    const bool vertexForm = !successForm && cls == 2 && count == n + 3;
    const Value vertex = vertexForm ? convertedArg(c, e, n + 2, kIntType) : c.cInt(-1);
    Compiler::LValue place;
    const bool withSuccess = successForm && count == n + 3;
    // The target is resolved before the call is emitted, so an argument that cannot be assigned to
    // ends the compilation of this builtin without leaving a call behind.
    if (withSuccess && !c.lvalue(e->args[n + 2], place)) {
        return {};
    }
    // attribName is an empty Value when the name is a literal, so it is tested only in the other
    // case.
    if (!allUsable({geo, element, vertex}) || (!literalName && !attribName.usable())) {
        return {};
    }
    if (!literalName && attribName.type != kStringType) {
        return invalidArguments(c, e);
    }
    // The absent operand keeps the fourth place occupied with register -1, so a name operand is
    // always the fifth.
    const Value success = withSuccess ? c.temp(kIntType) : absentOperand(kIntType);
    // No attribute holds an array: an array expected reads the plain float.
    const Value r = c.temp(isArrayType(expected) ? kFloatType : expectedOrFloat(expected));
    CallDesc& desc = literalName
                         ? c.callWith(rt::geoAttrib, e->loc, &r, {geo, element, vertex, success})
                         : c.callWith(rt::geoAttrib, e->loc, &r, {geo, element, vertex, success, attribName});
    desc.cls = cls;
    // Tells the two forms apart: 0 means the name is in the record, 1 means it is the last
    // operand.
    desc.nameIsOperand = literalName ? 0 : 1;
    if (literalName) {
        desc.name = e->args[n]->name;
    }
    // Has to follow the call, which is what produces the success value in the temporary.
    if (withSuccess) {
        c.store(place, success, e->loc);
    }
    return r;
}

Value hasAttrib(Compiler& c, const Expr* e, Type) {
    static constexpr std::array<std::string_view, 4> kNames = {"haspointattrib", "hasprimattrib",
                                                               "hasvertexattrib", "hasdetailattrib"};
    return geoAndString(c, e, rt::geoHasAttrib, kIntType, indexOf(e->name, kNames));
}

// Checks one element number against a named group; the order of kNames gives class 0, 1 or 2. The
// group name must be a string, while the element is converted to int.
Value inGroup(Compiler& c, const Expr* e, Type) {
    if (e->args.size() != 3) {
        return invalidArguments(c, e);
    }
    static constexpr std::array<std::string_view, 3> kNames = {"inpointgroup", "inprimgroup",
                                                               "invertexgroup"};
    const Value geo = geoOperand(c, e, 0);
    const Value group = plainOperand(c, e, 1);
    const Value element = convertedArg(c, e, 2, kIntType);
    if (!allUsable({geo, group, element})) {
        return {};
    }
    if (group.type != kStringType) {
        return invalidArguments(c, e);
    }
    return readCall(c, e, rt::geoInGroup, kIntType, indexOf(e->name, kNames), {geo, group, element});
}

Value groupCount(Compiler& c, const Expr* e, Type) {
    static constexpr std::array<std::string_view, 3> kNames = {"npointsgroup", "nprimsgroup",
                                                               "nverticesgroup"};
    return geoAndString(c, e, rt::geoGroupCount, kIntType, indexOf(e->name, kNames));
}

// One topology builtin: count is the full number of arguments including the geometry, and query is
// the number handed to the runtime as cls.
struct TopologyRow {
    std::string_view name;
    size_t count;
    int32_t query;
};

// "primvertex" and "vertexindex" are two names for query 1.
constexpr TopologyRow kTopology[] = {
    {"primpoint", 3, 0},   {"primvertex", 3, 1}, {"vertexindex", 3, 1},     {"primvertexcount", 2, 2},
    {"vertexpoint", 2, 3}, {"vertexprim", 2, 4}, {"vertexprimindex", 2, 5}, {"pointvertex", 2, 6},
};

Value topology(Compiler& c, const Expr* e, Type) {
    const TopologyRow* row = kTopology;
    // The search has no end test. It stops only because each name registered for this handler has
    // a row in kTopology, so a new name must be added to both tables.
    while (row->name != std::string_view(e->name)) {
        ++row;
    }
    if (e->args.size() != row->count) {
        return invalidArguments(c, e);
    }
    const Value geo = geoOperand(c, e, 0);
    const Value a = convertedArg(c, e, 1, kIntType);
    // Queries with one number get a constant 0 as the second, so pointvertex(geo, 5) passes geo, 5
    // and 0, and the runtime function sees three operands for each query.
    const Value b = row->count == 3 ? convertedArg(c, e, 2, kIntType) : c.cInt(0);
    if (!allUsable({geo, a, b})) {
        return {};
    }
    return readCall(c, e, rt::geoTopology, kIntType, row->query, {geo, a, b});
}

// Returns an int array; the position in kNames is the query number, so the order of the names
// matters.
Value topoArray(Compiler& c, const Expr* e, Type) {
    static constexpr std::array<std::string_view, 4> kNames = {"primpoints", "primvertices", "pointprims",
                                                               "pointvertices"};
    return geoAndInt(c, e, rt::geoTopoArray, kReadIntArrayType, indexOf(e->name, kNames));
}

// Query of geoBBox by the name's ending: minimum, maximum, centre, size.
int32_t boxQuery(std::string_view name) {
    // Only the ending counts, so "getbbox_max" and "getpointbbox_max" both give 1.
    if (name.ends_with("_min")) {
        return 0;
    }
    if (name.ends_with("_max")) {
        return 1;
    }
    // "_size" has no test of its own and is what remains as 3.
    return name.ends_with("_center") ? 2 : 3;
}

Value bboxPart(Compiler& c, const Expr* e, Type) {
    if (e->args.size() != 1) {
        return invalidArguments(c, e);
    }
    const Value geo = geoOperand(c, e, 0);
    if (!geo.usable()) {
        return {};
    }
    return readCall(c, e, rt::geoBBox, kReadVectorType, boxQuery(e->name), {geo});
}

// Gives the constant 0, the same geometry operand that the literal "opinput:0" produces.
Value geoself(Compiler& c, const Expr* e, Type) {
    return e->args.empty() ? c.cInt(0) : invalidArguments(c, e);
}

Value expandGroup(Compiler& c, const Expr* e, Type) {
    static constexpr std::array<std::string_view, 3> kNames = {"expandpointgroup", "expandprimgroup",
                                                               "expandvertexgroup"};
    return geoAndString(c, e, rt::geoExpandGroup, kReadIntArrayType, indexOf(e->name, kNames));
}

Value neighbours(Compiler& c, const Expr* e, Type) {
    // The ending decides both the result type and the query: neighbourcount gives an int with
    // query 1, neighbours an int array with query 0. Both spellings match because only "count" is
    // compared.
    const bool counting = std::string_view(e->name).ends_with("count");
    return geoAndInt(c, e, rt::geoNeighbours, counting ? kIntType : kReadIntArrayType, counting ? 1 : 0);
}

// The last argument is a distances output when it names a float[] variable.
bool isDistancesOutput(Compiler& c, const Expr* arg) {
    if (arg->kind != ExprKind::Ident) {
        return false;
    }
    const Compiler::Var* var = c.lookup(arg->name);
    // The lookup gives null for an unknown name. That case, like a variable of any other type,
    // means the argument is an ordinary input.
    return var && var->type == kFloatArrayType;
}

// Arguments in order: geometry, optional group, channel, then radius channel and scale for
// pcfind_radius only, position, radius, maximum count and an optional float[] variable for the
// distances.
Value pcfind(Compiler& c, const Expr* e, Type) {
    const bool withRadius = std::string_view(e->name) == "pcfind_radius";
    // Number of required arguments; the group and the distances variable can each add one.
    const size_t base = withRadius ? 7 : 5;
    const size_t count = e->args.size();
    if (count < base || count > base + 2) {
        return invalidArguments(c, e);
    }
    // With one argument more than base, the count alone cannot tell a leading group from a
    // trailing distances variable, so the type of the last argument decides.
    const bool withDistances = isDistancesOutput(c, e->args.back());
    const size_t given = withDistances ? count - 1 : count;
    // Rejects what the first count test lets through: base arguments of which the last is a
    // distances variable, leaving one too few, and base + 2 arguments without such a variable,
    // leaving one too many.
    if (given != base && given != base + 1) {
        return invalidArguments(c, e);
    }
    const Value geo = geoOperand(c, e, 0);
    // i walks through the arguments, so the statements below must stay in argument order. For
    // pcfind with six arguments and no distances, group is 1, channel 2, position 3, radius 4 and
    // maxCount 5.
    size_t i = 1;
    const Value group = given == base + 1 ? plainOperand(c, e, i++) : c.cString("");
    const Value channel = plainOperand(c, e, i++);
    // Parts that this form lacks are replaced by constants, so the runtime call keeps nine
    // operands in one fixed order.
    const Value radiusChannel = withRadius ? plainOperand(c, e, i++) : c.cString("");
    const Value scale = withRadius ? convertedArg(c, e, i++, kFloatType) : c.cFloat(0.0f);
    const Value position = typedArg(c, e, i++, kReadVectorType);
    const Value radius = convertedArg(c, e, i++, kFloatType);
    const Value maxCount = convertedArg(c, e, i, kIntType);
    if (!allUsable({geo, group, channel, radiusChannel, scale, position, radius, maxCount})) {
        return {};
    }
    if (group.type != kStringType || channel.type != kStringType || radiusChannel.type != kStringType) {
        return invalidArguments(c, e);
    }
    Compiler::LValue place;
    if (withDistances && !c.lvalue(e->args.back(), place)) {
        return {};
    }
    // Without a distances variable, this operand goes to the call with register -1.
    Value distances = absentOperand(kFloatArrayType);
    if (withDistances) {
        distances.reg = c.alloc(1);
        // Clears the fresh register before the call, so that no leftover value of an earlier use
        // is passed in.
        c.k(Kernel::kMov, distances.reg, c.cInt(0).reg, 0, 0);
    }
    const Value r = c.temp(kReadIntArrayType);
    c.callWith(rt::geoPcFind, e->loc, &r,
               {geo, group, channel, radiusChannel, scale, position, radius, maxCount, distances});
    // The array goes into the caller's variable only after the call has been emitted.
    if (withDistances) {
        c.store(place, distances, e->loc);
    }
    return r;
}

Value getbbox(Compiler& c, const Expr* e, Type) {
    if (e->args.size() != 3) {
        return invalidArguments(c, e);
    }
    const Value geo = geoOperand(c, e, 0);
    Compiler::LValue lo;
    Compiler::LValue hi;
    // The operands are tested from left to right, and both targets must be assignable before
    // anything is read.
    if (!geo.usable() || !c.lvalue(e->args[1], lo) || !c.lvalue(e->args[2], hi)) {
        return {};
    }
    // Both corners are read before either is stored, so a store cannot disturb the second read. If
    // the same variable is given twice, it ends up with the maximum, which is stored last. 0 and 1
    // are the query numbers that boxQuery uses for minimum and maximum.
    const Value minimum = readCall(c, e, rt::geoBBox, kReadVectorType, 0, {geo});
    const Value maximum = readCall(c, e, rt::geoBBox, kReadVectorType, 1, {geo});
    c.store(lo, minimum, e->loc);
    c.store(hi, maximum, e->loc);
    return kVoidValue;
}

// (position - minimum) / size per component; 0.5 on a flat axis.
Value relbbox(Compiler& c, const Expr* e, Type) {
    if (e->args.size() != 2) {
        return invalidArguments(c, e);
    }
    const Value geo = geoOperand(c, e, 0);
    const Value position = typedArg(c, e, 1, kReadVectorType);
    if (!allUsable({geo, position})) {
        return {};
    }
    const Value lo = readCall(c, e, rt::geoBBox, kReadVectorType, 0, {geo});
    // Query 3 is the box size, numbered as in boxQuery.
    const Value size = readCall(c, e, rt::geoBBox, kReadVectorType, 3, {geo});
    const Value r = c.temp(kReadVectorType);
    // One scratch register serves all three axes, as each pass sets it before using it.
    const int32_t flat = c.alloc(1);
    const int32_t zero = c.cFloat(0.0f).reg;
    const int32_t half = c.cFloat(0.5f).reg;
    // A vector occupies three consecutive registers, so reg + i is one component. With position 3,
    // minimum 1 and size 4 the result is (3 - 1) / 4 = 0.5.
    for (int i = 0; i < 3; ++i) {
        c.k(Kernel::kFSub, r.reg + i, position.reg + i, lo.reg + i, 0);
        // The division is emitted for a flat axis as well, since there is no branch; the select
        // below then replaces its result.
        c.k(Kernel::kFDiv, r.reg + i, r.reg + i, size.reg + i, 0);
        c.k(Kernel::kFEq, flat, size.reg + i, zero, 0);
        // Must come last: it keeps the quotient where size is not 0 and takes 0.5 where it is.
        c.k(Kernel::kSel, r.reg + i, flat, half, r.reg + i);
    }
    return r;
}

// nearpoint returns a single int and nearpoints an int array, each from its own runtime function.
Value nearpoint(Compiler& c, const Expr* e, Type) {
    const bool single = std::string_view(e->name) == "nearpoint";
    const size_t count = e->args.size();
    // nearpoint can leave out the maximum distance, nearpoints cannot; both accept at most four
    // arguments.
    if (count < (single ? 2u : 3u) || count > 4) {
        return invalidArguments(c, e);
    }
    const Value geo = geoOperand(c, e, 0);
    const Value position = typedArg(c, e, 1, kReadVectorType);
    // The default of 1e30 can apply only to nearpoint, because nearpoints has at least three
    // arguments by now.
    const Value maxDist = count > 2 ? convertedArg(c, e, 2, kFloatType) : c.cFloat(1e30f);
    // Without a count, nearpoints gets 0x40000000, about 1.07 billion, which in practice sets no
    // limit.
    const Value maxCount = count > 3 ? convertedArg(c, e, 3, kIntType) : c.cInt(single ? 1 : 0x40000000);
    if (!allUsable({geo, position, maxDist, maxCount})) {
        return {};
    }
    if (single) {
        return readCall(c, e, rt::geoNearPoint, kIntType, 0, {geo, position, maxDist});
    }
    return readCall(c, e, rt::geoNearPoints, kReadIntArrayType, 0, {geo, position, maxDist, maxCount});
}

// Several handlers look the called name up again in a list or table of their own, so a row added
// here usually needs a matching entry there. Names handled by their beginning or ending, as in
// attribRead, bboxPart and neighbours, must follow the same pattern instead.
constexpr BuiltinRow kGeoReadRows[] = {
    {"npoints", counts},
    {"nprims", counts},
    {"nvertices", counts},
    {"nprimitives", counts},
    {"point", attribRead},
    {"prim", attribRead},
    {"vertex", attribRead},
    {"detail", attribRead},
    {"attrib", attribRead},
    {"primattrib", attribRead},
    {"pointattrib", attribRead},
    {"vertexattrib", attribRead},
    {"detailattrib", attribRead},
    {"haspointattrib", hasAttrib},
    {"hasprimattrib", hasAttrib},
    {"hasvertexattrib", hasAttrib},
    {"hasdetailattrib", hasAttrib},
    {"inpointgroup", inGroup},
    {"inprimgroup", inGroup},
    {"invertexgroup", inGroup},
    {"npointsgroup", groupCount},
    {"nprimsgroup", groupCount},
    {"nverticesgroup", groupCount},
    {"primpoint", topology},
    {"primvertex", topology},
    {"vertexindex", topology},
    {"primvertexcount", topology},
    {"vertexpoint", topology},
    {"vertexprim", topology},
    {"vertexprimindex", topology},
    {"pointvertex", topology},
    {"primpoints", topoArray},
    {"primvertices", topoArray},
    {"pointprims", topoArray},
    {"pointvertices", topoArray},
    {"getbbox_min", bboxPart},
    {"getbbox_max", bboxPart},
    {"getbbox_center", bboxPart},
    {"getbbox_size", bboxPart},
    {"getpointbbox_min", bboxPart},
    {"getpointbbox_max", bboxPart},
    {"getpointbbox_center", bboxPart},
    {"getpointbbox_size", bboxPart},
    {"geoself", geoself},
    {"expandpointgroup", expandGroup},
    {"expandprimgroup", expandGroup},
    {"expandvertexgroup", expandGroup},
    {"neighbours", neighbours},
    {"neighbourcount", neighbours},
    {"neighbors", neighbours},
    {"neighborcount", neighbours},
    {"pcfind", pcfind},
    {"pcfind_radius", pcfind},
    {"getbbox", getbbox},
    {"getpointbbox", getbbox},
    {"relbbox", relbbox},
    {"nearpoint", nearpoint},
    {"nearpoints", nearpoint},
};

}  // namespace

// Gives a view of the constant table without copying it; the rows live as long as the program.
std::span<const BuiltinRow> geoReadBuiltins() {
    return kGeoReadRows;
}

}  // namespace zv::wrangle
