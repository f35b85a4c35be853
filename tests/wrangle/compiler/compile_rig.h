// Compiles a snippet and runs it on the executor for the tests: binding
// registers are loaded per lane before the run and read back after it.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "wrangle/compiler/compile.h"
#include "wrangle/compiler/verify_program.h"
#include "wrangle/runtime/executor.h"

namespace zv::wrangle::testing {

class SnippetRun {
public:
    explicit SnippetRun(std::string_view source, const CompileOptions& options = {}) {
        compiled_ = compile(source, options, program_, diagnostics_);
        std::string error;
        if (compiled_ && verifyProgram(program_, error)) {
            ex_ = std::make_unique<Executor>(program_, nullptr);
        }
    }

    // True when the snippet compiled into a program that passes verification.
    bool ok() const { return ex_ != nullptr; }
    std::string error() const { return diagnostics_.empty() ? "" : diagnostics_.front().message; }
    const Program& program() const { return program_; }

    // The first binding named name (any kind); null when there is none.
    const Binding* binding(std::string_view name) const {
        for (const Binding& b : program_.bindingList) {
            if (b.name == name) {
                return &b;
            }
        }
        return nullptr;
    }

    // One lane's word of a register.
    uint32_t& laneWord(int32_t reg, int lane) { return ex_->reg(reg)[lane]; }

    void setInt(std::string_view name, int lane, int32_t v, int component = 0) {
        word(name, lane, component) = static_cast<uint32_t>(v);
    }
    void setFloat(std::string_view name, int lane, float v, int component = 0) {
        word(name, lane, component) = std::bit_cast<uint32_t>(v);
    }
    // Sets the components of a binding in one lane.
    void setFloats(std::string_view name, int lane, const std::vector<float>& values) {
        for (size_t c = 0; c < values.size(); ++c) {
            setFloat(name, lane, values[c], static_cast<int>(c));
        }
    }

    void run(int lanes) {
        ex_->beginBatch();
        ex_->run(lanes);
    }

    int32_t getInt(std::string_view name, int lane, int component = 0) {
        return static_cast<int32_t>(word(name, lane, component));
    }
    float getFloat(std::string_view name, int lane, int component = 0) {
        return std::bit_cast<float>(word(name, lane, component));
    }
    std::vector<float> getFloats(std::string_view name, int lane) {
        std::vector<float> values;
        for (int c = 0; c < registersOf(binding(name)->type); ++c) {
            values.push_back(getFloat(name, lane, c));
        }
        return values;
    }

private:
    uint32_t& word(std::string_view name, int lane, int component) {
        const Binding* b = binding(name);
        static uint32_t missing = 0;
        if (!b || !ex_) {
            ADD_FAILURE() << "no binding " << name;
            return missing;
        }
        return ex_->reg(b->reg + component)[lane];
    }

    Program program_;
    std::vector<Diagnostic> diagnostics_;
    bool compiled_ = false;
    std::unique_ptr<Executor> ex_;
};

}  // namespace zv::wrangle::testing
