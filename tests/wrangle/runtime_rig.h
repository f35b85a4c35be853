// Runs one runtime call over a few lanes of a hand-built program: operands
// get registers in order, string operands become program strings.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wrangle/program_builder.h"
#include "wrangle/runtime/executor.h"

namespace zv::wrangle::testing {

constexpr Type kIntT = 1, kFloatT = 2, kVec2T = 3, kVecT = 4, kVec4T = 5, kMat2T = 6, kMat3T = 7, kMatT = 8,
               kStringT = 9;

// Words are raw register bits: ints converted to unsigned, floats bit-cast. A string's word is not
// known until the rig adds its text to the program.
struct Operand {
    Type type = kIntT;
    std::vector<uint32_t> words;  // one per component, the same in every lane
    std::string text;             // a string operand's text
    bool absent = false;

    static Operand i(int32_t v) { return {kIntT, {static_cast<uint32_t>(v)}, "", false}; }
    static Operand f(float v) { return {kFloatT, {std::bit_cast<uint32_t>(v)}, "", false}; }
    // The 0 only holds the place of one register; the rig's constructor writes the string index
    // instead.
    static Operand s(std::string v) { return {kStringT, {0}, std::move(v), false}; }
    // values must have as many entries as the type has registers: the rig writes them all, and a
    // longer list would spill into the next operand.
    static Operand v(Type type, std::vector<float> values) {
        Operand o{type, {}, "", false};
        for (const float x : values) {
            o.words.push_back(std::bit_cast<uint32_t>(x));
        }
        return o;
    }
    static Operand result(Type type) {
        Operand o{type, std::vector<uint32_t>(std::max(registersOf(type), 1), 0u), "", false};
        return o;
    }
    static Operand none() { return {kIntT, {}, "", true}; }
};

class RuntimeRig {
public:
    RuntimeRig(RuntimeFn fn, int32_t cls, std::vector<Operand> operands, GeoContext* context = nullptr)
        : builder_(1) {
        // Operands start at register 1. With registersOf giving 1, 3 and 1 for three operands,
        // they start at 1, 2 and 5, and next ends at 6, the register count.
        int32_t next = 1;
        std::vector<int32_t> regs;
        std::vector<Type> types;
        for (const Operand& o : operands) {
            if (o.absent) {
                regs.push_back(-1);
                types.push_back(o.type);
                continue;
            }
            regs.push_back(next);
            types.push_back(o.type);
            next += std::max(registersOf(o.type), 1);
        }
        builder_.program().registerCount = next;
        builder_.call(fn, regs, types, cls);
        builder_.end();
        for (const Operand& o : operands) {
            // A string result is counted too, with its empty text; the fill loop below skips the
            // same operands, so the two stay in step. Strings go in before the executor is built
            // from the program.
            if (o.type == kStringT && !o.absent) {
                builder_.string(o.text.c_str());
            }
        }
        ex_ = std::make_unique<Executor>(builder_.program(), context);
        // Relies on the builder numbering strings from 0 in the order they were added.
        int32_t stringIndex = 0;
        for (size_t k = 0; k < operands.size(); ++k) {
            const Operand& o = operands[k];
            if (o.absent) {
                continue;
            }
            for (size_t c = 0; c < o.words.size(); ++c) {
                const uint32_t word = o.type == kStringT ? static_cast<uint32_t>(stringIndex) : o.words[c];
                std::fill_n(ex_->reg(regs[k] + static_cast<int32_t>(c)), Executor::kLanes, word);
            }
            if (o.type == kStringT) {
                ++stringIndex;
            }
        }
        regs_ = regs;
    }

    // The rig does not fill the operands in again before a second run.
    Executor& run(int lanes = 1) {
        ex_->run(lanes);
        return *ex_;
    }
    Executor& ex() { return *ex_; }
    int32_t reg(size_t operand) const { return regs_[operand]; }
    uint32_t word(size_t operand, int lane = 0, int component = 0) {
        return ex_->reg(regs_[operand] + component)[lane];
    }
    // Built from data and size, so zero bytes inside the text are kept.
    std::string string(size_t operand, int lane = 0) {
        const auto& s = ex_->strings.get(static_cast<int32_t>(word(operand, lane)));
        return std::string(s.data(), s.size());
    }
    float number(size_t operand, int lane = 0, int component = 0) {
        return std::bit_cast<float>(word(operand, lane, component));
    }

private:
    // Declared before ex_, so that it outlives the executor made from its program.
    ProgramBuilder builder_;
    std::unique_ptr<Executor> ex_;
    std::vector<int32_t> regs_;
};

}  // namespace zv::wrangle::testing
