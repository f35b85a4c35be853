// A compiled wrangle program and its records: instructions over numbered
// registers of 1024 lanes, the runtime call table, constants, strings and the
// bindings that the host fills before a run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/cook_stop.h"

namespace zv::wrangle {

class Executor;
struct CallDesc;

// Type code: low byte a BaseType, bit 8 an array of it.
using Type = uint16_t;

enum class BaseType : uint8_t {
    Void = 0,
    Int = 1,
    Float = 2,
    Vector2 = 3,
    Vector = 4,
    Vector4 = 5,
    Matrix2 = 6,
    Matrix3 = 7,
    Matrix = 8,
    String = 9,
};

constexpr Type kArrayFlag = 0x100;

inline BaseType baseTypeOf(Type type) {
    return static_cast<BaseType>(type & 0xFF);
}
inline bool isArrayType(Type type) {
    return (type & kArrayFlag) != 0;
}
// Components (registers) of one value of a base type; 0 outside 1 to 9.
inline int componentCount(BaseType base) {
    static constexpr int kCounts[] = {0, 1, 1, 2, 3, 4, 4, 9, 16, 1};
    const auto index = static_cast<uint8_t>(base);
    return index < 10 ? kCounts[index] : 0;
}
// Registers a value of the type occupies: one handle register for an array.
inline int registersOf(Type type) {
    return isArrayType(type) ? 1 : componentCount(baseTypeOf(type));
}

enum class Op : uint16_t { Kernel = 0, Jump = 1, JumpIfNone = 2, Call = 3, End = 4 };

struct SourceLoc {
    int32_t line = 1;
    int32_t column = 1;
};

struct Diagnostic {
    std::string message;
    SourceLoc loc;
};

struct CompileOptions {
    uint8_t runOver = 0;
    // Whole-variable stores: the value's last kernels write the variable's
    // registers where that cannot change a result, instead of a temporary
    // and a copy. Off keeps the copy (the tests compare the two).
    bool writeInPlace = true;
    // Looked at while the code grows; a compile that finds it requested
    // throws CookError kCookInterrupted.
    CookStop stop = {};
};

struct Instr {
    uint16_t kind = 0;  // an Op
    uint16_t kernel = 0;
    int32_t dst = 0;
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
    int32_t target = 0;
};

using RuntimeFn = void (*)(Executor&, const CallDesc&);

struct CallDesc {
    RuntimeFn fn = nullptr;
    // The result's first register first (when there is a result), then the
    // arguments; -1 for an absent optional argument.
    std::vector<int32_t> regs;
    std::vector<Type> types;
    int32_t cls = 0;
    int32_t nameIsOperand = 0;
    // geoAttrib: the attribute name when it is no operand; the calls that
    // add or write attributes and groups: the builtin's name.
    std::string name;
    SourceLoc loc;
};

struct ConstReg {
    int32_t reg = 0;
    uint32_t bits = 0;
};

// What a binding names: an attribute, a group or an input's attribute, an
// element number, a count or a time value.
enum class BindingKind : uint8_t {
    Attrib = 0,
    Group = 1,
    InputAttrib = 2,
    PtNum = 3,
    PrimNum = 4,
    VtxNum = 5,
    ElemNum = 6,
    NumElem = 7,
    NumPt = 8,
    NumPrim = 9,
    NumVtx = 10,
    Time = 11,
    Frame = 12,
    TimeInc = 13,
};

// The kind as Binding::kind stores it.
constexpr uint8_t kindCode(BindingKind kind) {
    return static_cast<uint8_t>(kind);
}

struct Binding {
    uint8_t kind = 0;
    std::string name;
    Type type = 0;
    int32_t reg = 0;
    int32_t input = 0;
    bool read = false;
    bool written = false;
    bool typed = false;
    SourceLoc loc;
};

struct ChannelRef {
    std::string name;
    Type type = 0;
    int32_t reg = 0;
    bool isString = false;
    SourceLoc loc;
};

struct Program {
    int32_t registerCount = 1;
    std::vector<Instr> instrs;
    std::vector<CallDesc> calls;
    std::vector<ConstReg> constants;
    std::vector<std::string> strings;
    std::vector<Binding> bindingList;
    std::vector<ChannelRef> channelRefs;
    std::vector<Diagnostic> warnings;
    bool editsGeometry = false;
    bool usesTime = false;
};

}  // namespace zv::wrangle
