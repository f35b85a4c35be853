/*
 * Checks a compiled program before it runs, stopping at the first failure. Size and ending come
 * first, then instructions, call descriptors, constants, bindings and channel references, each
 * held against the same register count. Too many registers gets its own message; every other
 * failure shares one general text.
 */
#include "wrangle/compiler/verify_program.h"

#include <algorithm>

#include "wrangle/kernels/kernel_ids.h"

namespace zv::wrangle {

namespace {

// Registers first .. first + count - 1 all exist.
bool inRange(int64_t first, int64_t count, int64_t registerCount) {
    // The sum is 64-bit, so a register number near the int32 limit cannot wrap around and pass.
    return first >= 0 && first + count <= registerCount;
}

// A value of the type at reg fits; an unknown base type counts one register.
bool valueInRange(int32_t reg, Type type, int64_t registerCount) {
    // Without the minimum of 1, a type of zero components would let reg equal registerCount: with
    // 8 registers, 8 + 0 <= 8 holds.
    return inRange(reg, std::max(registersOf(type), 1), registerCount);
}

bool callValid(const CallDesc& call, int64_t registerCount) {
    if (!call.fn || call.regs.size() != call.types.size()) {
        return false;
    }
    for (size_t k = 0; k < call.regs.size(); ++k) {
        // -1 marks an absent argument and passes without a look at its type.
        if (call.regs[k] != -1 && !valueInRange(call.regs[k], call.types[k], registerCount)) {
            return false;
        }
    }
    return true;
}

bool instrValid(const Instr& in, const Program& program) {
    const int64_t registers = program.registerCount;
    const int64_t instrCount = static_cast<int64_t>(program.instrs.size());
    switch (static_cast<Op>(in.kind)) {
        case Op::Kernel:
            // All four registers are checked, even those the kernel does not read, since a
            // kernel's unread operands must still point somewhere valid.
            return in.kernel < kKernelCount && inRange(in.dst, 1, registers) && inRange(in.a, 1, registers) &&
                   inRange(in.b, 1, registers) && inRange(in.c, 1, registers);
        case Op::Jump:
            return in.target >= 0 && in.target < instrCount;
        case Op::JumpIfNone:
            return in.target >= 0 && in.target < instrCount && inRange(in.a, 1, registers);
        case Op::Call:
            // Only the index is checked here; verifyProgram checks the descriptors in a separate
            // loop.
            return in.target >= 0 && static_cast<size_t>(in.target) < program.calls.size();
        case Op::End:
            return true;
    }
    // Reached when kind is none of the five ops.
    return false;
}

}  // namespace

bool verifyProgram(const Program& program, std::string& error) {
    error.clear();
    if (program.registerCount > kMaxRegisters) {
        error = "Wrangle program is too large (more than 65536 registers)";
        return false;
    }
    const int64_t registers = program.registerCount;
    // The empty test must precede back(), which is undefined on an empty vector.
    bool valid =
        registers >= 1 && !program.instrs.empty() && static_cast<Op>(program.instrs.back().kind) == Op::End;
    for (size_t i = 0; valid && i < program.instrs.size(); ++i) {
        valid = instrValid(program.instrs[i], program);
    }
    for (size_t i = 0; valid && i < program.calls.size(); ++i) {
        valid = callValid(program.calls[i], registers);
    }
    for (size_t i = 0; valid && i < program.constants.size(); ++i) {
        valid = inRange(program.constants[i].reg, 1, registers);
    }
    for (size_t i = 0; valid && i < program.bindingList.size(); ++i) {
        valid = valueInRange(program.bindingList[i].reg, program.bindingList[i].type, registers);
    }
    for (size_t i = 0; valid && i < program.channelRefs.size(); ++i) {
        valid = valueInRange(program.channelRefs[i].reg, program.channelRefs[i].type, registers);
    }
    if (!valid) {
        error = "Wrangle compile error";
    }
    return valid;
}

}  // namespace zv::wrangle
