/*
 * Saves a copy after an expression: when the last instructions emitted are the kernels that fill a
 * temporary value, they are retargeted to write the destination registers directly. writeInPlace
 * first checks that the change can't alter a result and edits the program only after that, so
 * false means the instructions are untouched and the value is still in its temporary.
 */
#include "wrangle/compiler/compiler.h"

namespace zv::wrangle {

namespace {

bool within(int32_t reg, int32_t first, int n) {
    return reg >= first && reg < first + n;
}

}  // namespace

bool Compiler::writeInPlace(int32_t dst, Value v, const Computed& computed) {
    if (!options.writeInPlace || v.isVoid || isArrayType(v.type)) {
        return false;
    }
    const int n = registersOf(v.type);
    const size_t end = program.instrs.size();
    if (n <= 0 || n > 16 || v.reg < computed.firstReg || v.reg + n > regTop ||
        end - computed.firstInstr < static_cast<size_t>(n) || within(dst, v.reg, n) ||
        within(v.reg, dst, n)) {
        return false;
    }
    const size_t first = end - static_cast<size_t>(n);
    for (size_t i = computed.firstInstr; i < end; ++i) {
        const Instr& in = program.instrs[i];
        const bool jumps =
            in.kind == static_cast<uint16_t>(Op::Jump) || in.kind == static_cast<uint16_t>(Op::JumpIfNone);
        // A jump into the run, or to its end, would skip some of the writes dst now depends on; a
        // jump to first still executes the whole run.
        if (jumps && in.target > static_cast<int32_t>(first) && in.target <= static_cast<int32_t>(end)) {
            return false;
        }
    }
    // Components of dst that a kernel of the run has written so far.
    uint32_t written = 0;
    for (size_t i = first; i < end; ++i) {
        const Instr& in = program.instrs[i];
        if (in.kind != static_cast<uint16_t>(Op::Kernel)) {
            return false;
        }
        const auto kernel = static_cast<Kernel>(in.kernel);
        const int component = in.dst - v.reg;
        if (!within(in.dst, v.reg, n) || (written & (1u << component)) != 0) {
            return false;
        }
        for (const int32_t operand : {in.a, in.b, in.c}) {
            if (within(operand, v.reg, n)) {
                return false;
            }
            if (!within(operand, dst, n)) {
                continue;
            }
            const int read = operand - dst;
            // Reading a component already written would see the new value: for dst = (dst.y,
            // dst.x), the second kernel reads component 0 after the first has replaced it.
            if ((written & (1u << read)) != 0 || (read == component && !writesOverOperands(kernel))) {
                return false;
            }
        }
        written |= 1u << component;
    }
    for (size_t i = first; i < end; ++i) {
        program.instrs[i].dst += dst - v.reg;
    }
    return true;
}

}  // namespace zv::wrangle
