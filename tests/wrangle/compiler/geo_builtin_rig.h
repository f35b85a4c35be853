// Checks of the geometry builtins: the runtime calls of a compiled snippet
// as text ("geoAttrib cls=0 name=\"P\" r:vector 0:int 3:int -1:int -:int",
// operands as constant values, "r" for a computed register, "-" when
// absent) and tables of records and of compile errors.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "wrangle/compiler/compile_rig.h"

#include "wrangle/compiler/compiler.h"
#include "wrangle/compiler/program.h"
#include "wrangle/runtime/runtime.h"

namespace zv::wrangle::testing {

inline std::string geoRuntimeName(RuntimeFn fn) {
    struct Entry {
        RuntimeFn fn;
        const char* name;
    };
    static const Entry kEntries[] = {
        {rt::geoCount, "geoCount"},
        {rt::geoAttrib, "geoAttrib"},
        {rt::geoHasAttrib, "geoHasAttrib"},
        {rt::geoInGroup, "geoInGroup"},
        {rt::geoGroupCount, "geoGroupCount"},
        {rt::geoTopology, "geoTopology"},
        {rt::geoTopoArray, "geoTopoArray"},
        {rt::geoBBox, "geoBBox"},
        {rt::geoNearPoint, "geoNearPoint"},
        {rt::geoNearPoints, "geoNearPoints"},
        {rt::geoExpandGroup, "geoExpandGroup"},
        {rt::geoNeighbours, "geoNeighbours"},
        {rt::geoPcFind, "geoPcFind"},
        {rt::geoAddAttrib, "geoAddAttrib"},
        {rt::geoSetAttrib, "geoSetAttrib"},
        {rt::geoSetGroup, "geoSetGroup"},
        {rt::geoAddPoint, "geoAddPoint"},
        {rt::geoAddPrim, "geoAddPrim"},
        {rt::geoAddVertex, "geoAddVertex"},
        {rt::geoRemove, "geoRemove"},
        {rt::arrCopy, "arrCopy"},
    };
    for (const Entry& e : kEntries) {
        if (e.fn == fn) {
            return e.name;
        }
    }
    return "?";
}

// A constant register shows its value, read as the operand's type.
inline std::string operandText(const Program& program, int32_t reg, Type type) {
    if (reg < 0) {
        return "-";
    }
    for (const ConstReg& k : program.constants) {
        if (k.reg != reg) {
            continue;
        }
        std::ostringstream text;
        if (type == static_cast<Type>(BaseType::Int)) {
            text << static_cast<int32_t>(k.bits);
        } else if (type == static_cast<Type>(BaseType::Float)) {
            text << std::bit_cast<float>(k.bits);
        } else if (type == static_cast<Type>(BaseType::String) && k.bits < program.strings.size()) {
            text << '"' << program.strings[k.bits] << '"';
        } else {
            text << "?";
        }
        return text.str();
    }
    return "r";
}

inline std::string callText(const Program& program, const CallDesc& call) {
    std::string text = geoRuntimeName(call.fn) + " cls=" + std::to_string(call.cls);
    if (call.nameIsOperand != 0) {
        text += " name=operand";
    } else if (!call.name.empty()) {
        text += " name=\"" + call.name + "\"";
    }
    for (size_t i = 0; i < call.regs.size(); ++i) {
        const Type type = i < call.types.size() ? call.types[i] : 0;
        text += " " + operandText(program, call.regs[i], type) + ":" + std::string(typeName(type));
    }
    return text;
}

// Every call of the program, separated by "; ".
inline std::string callsText(const Program& program) {
    std::string text;
    for (const CallDesc& call : program.calls) {
        text += (text.empty() ? "" : "; ") + callText(program, call);
    }
    return text;
}

// One snippet and its calls as text (builtin_cases.h's RecordCase holds them
// as records).
struct CallsTextCase {
    std::string source;
    std::string calls;
};

// Each source compiles to the calls given; editsGeometry is set as edits says.
inline void expectRecords(const std::vector<CallsTextCase>& cases, bool edits) {
    for (const CallsTextCase& c : cases) {
        SCOPED_TRACE(c.source);
        SnippetRun run(c.source);
        ASSERT_TRUE(run.ok()) << run.error();
        EXPECT_EQ(callsText(run.program()), c.calls);
        EXPECT_EQ(run.program().editsGeometry, edits);
    }
}

struct ErrorCase {
    std::string source;
    std::string message;
};

inline void expectErrors(const std::vector<ErrorCase>& cases) {
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.source);
        SnippetRun run(c.source);
        EXPECT_FALSE(run.ok());
        EXPECT_EQ(run.error(), c.message);
    }
}

inline std::string invalidArgs(const std::string& name) {
    return "Invalid arguments for function " + name + "()";
}

}  // namespace zv::wrangle::testing
