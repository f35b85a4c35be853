// Instruction listings of compiled code for the tests: one line per
// instruction, registers as m (the lane mask), tN (temporary) and pK
// (permanent K, before relocation), calls by runtime function name.
#pragma once

#include <string>
#include <vector>

#include "wrangle/compiler/compiler.h"
#include "wrangle/compiler/program.h"
#include "wrangle/kernels/kernel_ids.h"
#include "wrangle/runtime/runtime.h"

namespace zv::wrangle::testing {

// Each entry of the kernel list macro is turned into its own name as a string, so the table
// follows the order of the list and the kernel id is the index. An id at or past kKernelCount
// gives ? instead of a read past the end.
inline const char* kernelName(uint16_t kernel) {
#define ZV_WRANGLE_KERNEL_NAME(name) #name,
    static const char* const kNames[] = {ZV_WRANGLE_KERNELS(ZV_WRANGLE_KERNEL_NAME)};
#undef ZV_WRANGLE_KERNEL_NAME
    return kernel < kKernelCount ? kNames[kernel] : "?";
}

// Finds the function by its address. A function outside the table prints as ?, so two different
// unlisted calls look alike in a listing.
inline std::string runtimeName(RuntimeFn fn) {
    struct Entry {
        RuntimeFn fn;
        const char* name;
    };
    static const Entry kEntries[] = {
        {rt::arrCopy, "arrCopy"},     {rt::arrLen, "arrLen"},         {rt::arrGet, "arrGet"},
        {rt::arrSet, "arrSet"},       {rt::arrBuild, "arrBuild"},     {rt::strLen, "strLen"},
        {rt::strConcat, "strConcat"}, {rt::strCompare, "strCompare"}, {rt::strIndex, "strIndex"},
    };
    for (const Entry& e : kEntries) {
        if (e.fn == fn) {
            return e.name;
        }
    }
    return "?";
}

// Register 0 is the mask, so temporaries start at t1, and kPermanentBase + 2 gives p2. An operand
// without a register, number -1, comes out as t-1.
inline std::string regText(int32_t reg) {
    if (reg == 0) {
        return "m";
    }
    if (reg >= kPermanentBase) {
        return "p" + std::to_string(reg - kPermanentBase);
    }
    return "t" + std::to_string(reg);
}

// target has two meanings: for the jumps it is an instruction index, printed after @, and for Call
// it is an index into program.calls. Kernel lines print all four register fields, whatever the
// kernel uses.
inline std::string instrText(const Program& program, const Instr& in) {
    switch (static_cast<Op>(in.kind)) {
        case Op::Kernel:
            return std::string(kernelName(in.kernel)) + " " + regText(in.dst) + " " + regText(in.a) + " " +
                   regText(in.b) + " " + regText(in.c);
        case Op::Jump:
            return "Jump @" + std::to_string(in.target);
        case Op::JumpIfNone:
            return "JumpIfNone " + regText(in.a) + " @" + std::to_string(in.target);
        case Op::Call: {
            const CallDesc& call = program.calls[in.target];
            std::string text = "Call " + runtimeName(call.fn);
            for (const int32_t reg : call.regs) {
                text += " " + regText(reg);
            }
            return text;
        }
        case Op::End:
            return "End";
    }
    return "?";
}

// The instructions from index first on, one per line.
inline std::vector<std::string> listing(const Program& program, size_t first = 0) {
    std::vector<std::string> lines;
    // Starting at first skips code emitted earlier; jump targets in the text still count from the
    // start of the program.
    for (size_t i = first; i < program.instrs.size(); ++i) {
        lines.push_back(instrText(program, program.instrs[i]));
    }
    return lines;
}

// How many kernel instructions of one kind the program holds from index first on.
inline int countKernel(const Program& program, Kernel kernel, size_t first = 0) {
    int count = 0;
    for (size_t i = first; i < program.instrs.size(); ++i) {
        const Instr& in = program.instrs[i];
        count += in.kind == static_cast<uint16_t>(Op::Kernel) && in.kernel == static_cast<uint16_t>(kernel);
    }
    return count;
}

// A compiler over its own program, for tests of single emitters.
struct CompilerRig {
    Program program;
    CompileOptions options;
    std::vector<Diagnostic> diagnostics;
    // Members are initialised in declaration order, so the compiler must stay below the three
    // members it is built from.
    Compiler compiler{program, options, diagnostics};

    std::vector<std::string> code(size_t first = 0) const { return listing(program, first); }
    // Warnings are kept in the program and errors in diagnostics, so a test asks for them
    // separately.
    std::vector<std::string> warnings() const {
        std::vector<std::string> texts;
        for (const Diagnostic& d : program.warnings) {
            texts.push_back(d.message);
        }
        return texts;
    }
    // Gives the first diagnostic, or an empty string when there is none.
    std::string error() const { return diagnostics.empty() ? "" : diagnostics.front().message; }
};

}  // namespace zv::wrangle::testing
