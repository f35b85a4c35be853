// Table checks for the builtin tests: the runtime calls of a compiled
// snippet as text, each operand as its type and register (the register named
// "-" when absent, @name for a binding, ch:name for a channel reference, by
// value for a constant and tN for the N-th distinct temporary), and int
// results per lane on the executor.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "wrangle/compiler/compile_rig.h"
#include "wrangle/compiler/compiler.h"
#include "wrangle/compiler/compiler_types.h"
#include "wrangle/compiler/program.h"

namespace zv::wrangle::testing {

// One runtime call in comparable form. Tests fill the same struct by hand as the expected value,
// so operands has to match the text CallRecordReader builds, including the ", " between operands.
struct CallRecord {
    RuntimeFn fn = nullptr;
    std::string operands;
    int32_t cls = 0;
};

// Keeps a reference to the program, which must therefore outlive the reader. The numbering of
// temporaries is kept across calls, so a register passed to two calls shows the same tN in both
// records.
class CallRecordReader {
public:
    explicit CallRecordReader(const Program& program) : program_(program) {}

    std::vector<CallRecord> records() {
        std::vector<CallRecord> out;
        for (const CallDesc& call : program_.calls) {
            std::string operands;
            for (size_t i = 0; i < call.regs.size(); ++i) {
                // regs and types are parallel: entry i of types describes the register at entry i
                // of regs.
                operands += (i ? ", " : "") + std::string(typeName(call.types[i])) + " " +
                            regText(call.regs[i], call.types[i]);
            }
            out.push_back({call.fn, operands, call.cls});
        }
        return out;
    }

private:
    std::string regText(int32_t reg, Type type) {
        if (reg < 0) {
            return "-";
        }
        // The lookups match the first register of a binding, channel or constant. A register
        // further inside a vector binding is not recognised as @name and falls through to the
        // later cases.
        for (const Binding& b : program_.bindingList) {
            if (b.reg == reg) {
                return "@" + b.name;
            }
        }
        for (const ChannelRef& ref : program_.channelRefs) {
            if (ref.reg == reg) {
                return "ch:" + ref.name;
            }
        }
        for (const ConstReg& c : program_.constants) {
            if (c.reg == reg) {
                return constText(c.bits, type);
            }
        }
        // The size is read before the insertion, so numbers start at 1 and follow first
        // appearance: registers 9, 5, 9 become t1, t2, t1. Expected texts thus do not depend on
        // the real register numbers.
        const auto [it, inserted] = temps_.try_emplace(reg, static_cast<int>(temps_.size()) + 1);
        return "t" + std::to_string(it->second);
    }

    std::string constText(uint32_t bits, Type type) const {
        // The word of a string constant is an index into the program's strings; an index past the
        // end prints as "?" instead of reading out of range.
        if (type == kStringType) {
            return bits < program_.strings.size() ? "'" + program_.strings[bits] + "'" : "?";
        }
        if (baseTypeOf(type) == BaseType::Float) {
            // to_string writes six decimals, and the trailing zeros are cut: 2.500000 gives 2.5,
            // while 2.000000 is cut to "2." and gets one zero back as 2.0.
            std::string text = std::to_string(std::bit_cast<float>(bits));
            text.erase(text.find_last_not_of('0') + 1);
            return text.back() == '.' ? text + "0" : text;
        }
        return std::to_string(static_cast<int32_t>(bits));
    }

    const Program& program_;
    std::map<int32_t, int> temps_;
};

inline std::vector<CallRecord> callRecords(const Program& program) {
    return CallRecordReader(program).records();
}

struct RecordCase {
    std::string source;
    std::vector<CallRecord> calls;  // every call of the snippet, in order
};

// An ASSERT returns from this function, so a snippet that fails to compile or has the wrong number
// of calls also ends the cases after it. The size check is what makes indexing both lists by i
// valid.
inline void expectRecords(const std::vector<RecordCase>& cases) {
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.source);
        SnippetRun run(c.source);
        ASSERT_TRUE(run.ok()) << run.error();
        const std::vector<CallRecord> calls = callRecords(run.program());
        ASSERT_EQ(calls.size(), c.calls.size());
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].fn, c.calls[i].fn) << "call " << i;
            EXPECT_EQ(calls[i].operands, c.calls[i].operands) << "call " << i;
            EXPECT_EQ(calls[i].cls, c.calls[i].cls) << "call " << i;
        }
    }
}

struct FailureCase {
    std::string source;
    std::string message;
};

inline void expectFailures(const std::vector<FailureCase>& cases) {
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.source);
        SnippetRun run(c.source);
        EXPECT_FALSE(run.ok());
        // ok() is also false when a compiled program fails verification, but then there is no
        // diagnostic and error() is empty. Comparing the message tells the two apart.
        EXPECT_EQ(run.error(), c.message);
    }
}

inline std::string invalidArguments(const std::string& name) {
    return "Invalid arguments for function " + name + "()";
}

struct LaneCase {
    std::string source;
    std::vector<int32_t> values;  // i@a per lane; lane l has f@c = l
};

inline void expectLanes(const std::vector<LaneCase>& cases) {
    for (const LaneCase& c : cases) {
        SCOPED_TRACE(c.source);
        SnippetRun run(c.source);
        ASSERT_TRUE(run.ok()) << run.error();
        const int lanes = static_cast<int>(c.values.size());
        // A snippet that does not use c skips the loop, since setting a missing binding would
        // itself report a failure. The binding a has no such guard: each source with expected
        // values must bind it.
        for (int lane = 0; lane < lanes && run.binding("c"); ++lane) {
            run.setFloat("c", lane, static_cast<float>(lane));
        }
        run.run(lanes);
        for (int lane = 0; lane < lanes; ++lane) {
            EXPECT_EQ(run.getInt("a", lane), c.values[lane]) << "lane " << lane;
        }
    }
}

}  // namespace zv::wrangle::testing
