// A small assembler for hand-written programs.
#pragma once

#include <cstdint>
#include <vector>

#include "wrangle/compiler/program.h"
#include "wrangle/kernels/kernel_ids.h"

namespace zv::wrangle::testing {

// Each instruction method appends one instruction and returns its index, which is also the unit
// jump targets count in. A forward jump is first written with target 0 and patched with setTarget
// once the index it must reach is known.
class ProgramBuilder {
public:
    explicit ProgramBuilder(int32_t registerCount) { program_.registerCount = registerCount; }

    int kernel(Kernel k, int32_t dst, int32_t a, int32_t b = 0, int32_t c = 0) {
        return add({static_cast<uint16_t>(Op::Kernel), static_cast<uint16_t>(k), dst, a, b, c, 0});
    }
    int jump(int32_t target) { return add({static_cast<uint16_t>(Op::Jump), 0, 0, 0, 0, 0, target}); }
    int jumpIfNone(int32_t reg, int32_t target) {
        return add({static_cast<uint16_t>(Op::JumpIfNone), 0, 0, reg, 0, 0, target});
    }
    // The operands go into a descriptor in the program's call list, and the instruction's target
    // field holds the index of that descriptor, not a place to jump to: the first call has target
    // 0, the second 1.
    int call(RuntimeFn fn, std::vector<int32_t> regs, std::vector<Type> types, int32_t cls = 0) {
        CallDesc d;
        d.fn = fn;
        d.regs = std::move(regs);
        d.types = std::move(types);
        d.cls = cls;
        program_.calls.push_back(std::move(d));
        return add({static_cast<uint16_t>(Op::Call), 0, 0, 0, 0, 0,
                    static_cast<int32_t>(program_.calls.size() - 1)});
    }
    // Because the index comes back, setTarget(skip, end()) can append the end and aim an earlier
    // jump at it in one line.
    int end() { return add({static_cast<uint16_t>(Op::End), 0, 0, 0, 0, 0, 0}); }
    void constant(int32_t reg, uint32_t bits) { program_.constants.push_back({reg, bits}); }
    int32_t string(const char* text) {
        program_.strings.emplace_back(text);
        return static_cast<int32_t>(program_.strings.size() - 1);
    }
    void setTarget(int instr, int32_t target) { program_.instrs[instr].target = target; }
    int next() const { return static_cast<int>(program_.instrs.size()); }

    Program& program() { return program_; }

private:
    int add(const Instr& in) {
        program_.instrs.push_back(in);
        return static_cast<int>(program_.instrs.size() - 1);
    }

    Program program_;
};

}  // namespace zv::wrangle::testing
