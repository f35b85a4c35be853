// Whole-variable stores written in place give the same words as stores
// through a temporary and a copy, on the same inputs.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "wrangle/compiler/compile_rig.h"

namespace zv::wrangle {
namespace {

using testing::SnippetRun;

// What the in-place program must look like beside the copying one.
enum class Shape { Shorter, Same, Either };

struct InPlaceCase {
    const char* source;
    Shape shape;
};

constexpr int kRunLanes = 1000;

int kernelCount(const Program& program) {
    int count = 0;
    for (const Instr& in : program.instrs) {
        count += in.kind == static_cast<uint16_t>(Op::Kernel) ? 1 : 0;
    }
    return count;
}

// Inputs of lane and component: floats of both signs and a few zeros, or
// small ints, the same for both programs.
uint32_t inputWord(const Binding& b, int lane, int component) {
    const int32_t mixed = (lane * 37 + component * 11 + static_cast<int32_t>(b.name.size()) * 5) % 23 - 11;
    if (baseTypeOf(b.type) == BaseType::Int) {
        return static_cast<uint32_t>(mixed);
    }
    return std::bit_cast<uint32_t>(static_cast<float>(mixed) * 0.37f);
}

void fillInputs(SnippetRun& run) {
    for (const Binding& b : run.program().bindingList) {
        for (int c = 0; c < registersOf(b.type); ++c) {
            for (int lane = 0; lane < kRunLanes; ++lane) {
                run.laneWord(b.reg + c, lane) = inputWord(b, lane, c);
            }
        }
    }
}

const std::vector<InPlaceCase>& cases() {
    static const std::vector<InPlaceCase> table = {
        // Plain and compound assignments of whole attributes and variables.
        {"@P += @N * 0.1;", Shape::Shorter},
        {"@P = @P * 2 + @N;", Shape::Shorter},
        {"@P = -@P;", Shape::Shorter},
        {"@P += @P;", Shape::Shorter},
        {"i@a += i@b * 3; i@b = i@b ^ i@a;", Shape::Shorter},
        {"vector v = @N * 2 + @P; v -= @P * 0.5; @P = v;", Shape::Shorter},
        {"3@m = 3@m * 3@m;", Shape::Either},
        {"4@q = 4@q * 0.5 + 1;", Shape::Shorter},
        // The value reads the variable's components in another order.
        {"@P = @P.zyx;", Shape::Same},
        {"@P = @P.yzx;", Shape::Same},
        {"@P = {@P.z, @P.y, @P.x};", Shape::Same},
        {"@P = set(@P.y, @P.z, @P.x);", Shape::Same},
        {"@P = @P.zyx * 2;", Shape::Shorter},
        {"@P += @P.yzx;", Shape::Shorter},
        {"@P = @P.yzx + @P.zxy;", Shape::Shorter},
        // A component read after the kernel of its own component wrote it.
        {"vector v = @N; v = v * v.x; @P = v;", Shape::Same},
        {"vector v = @N; v = v.y * v; @P = v;", Shape::Same},
        {"vector v = @N; v = v.z * v; @P = v;", Shape::Shorter},
        {"vector v = @N; v.y = 3; v = v * v.y + v.zxy; @P = v;", Shape::Shorter},
        // Kernels that read their operands again after storing keep the copy.
        {"@P = pow(@P, @N);", Shape::Same},
        {"@P = pow(@N, @P);", Shape::Same},
        // Selections.
        {"@P = @N.x > 0 ? @P.zyx : @P * 2;", Shape::Shorter},
        {"@P = @N.x > 0 ? @P.zyx : @P;", Shape::Either},
        // Masked lanes keep their old values.
        {"if (@N.x > 0) @P += @N; else @P = @P.zyx * 2;", Shape::Same},
        {"vector v = @P; if (@N.y > 0) { v += @N; } @P = v;", Shape::Same},
        {"if (@N.x > 0) { vector w = @N * 2; w += @P; @P = w; }", Shape::Shorter},
        {"if (@N.x > 0) return; @P += @N;", Shape::Same},
        // Loops with lanes leaving at different counts.
        {"for (int i = 0; i < 3; i += 1) { @P += @N * 0.5; }", Shape::Same},
        {"vector acc = 0; for (int i = 0; i < i@a % 4; i++) { vector t = @N * i; t += acc; acc = t * 0.5; } "
         "@P = acc;",
         Shape::Shorter},
        {"int k = 0; while (1) { vector d = @N * k; d += @P; if (k >= abs(i@b) % 3) break; k += 1; @P = d; }",
         Shape::Shorter},
        {"vector u = @P; int n = 0; do { u = u * 0.5 + @N; n++; } while (n < 6 && length(u) > 1); @P = u;",
         Shape::Either},
        // Component writes.
        {"@P.x += @N.y; @P.yz = @P.zy * 2;", Shape::Same},
        {"vector v = @P; v.zx = v.xz; v[1] = v[0] + 1; @P = v;", Shape::Same},
        // Functions that take the variable by reference.
        {"void twist(vector v) { v = v.zyx; } twist(@P); @N = @P * 2;", Shape::Shorter},
        {"vector f(vector v) { v *= 2; return v; } @P += f(@P);", Shape::Shorter},
        {"void scale(vector v; float s) { v = v * s + v.zxy; } vector w = @N + 1; scale(w, 3); @P = w;",
         Shape::Either},
        {"vector g(vector a) { vector b = a * 2; b += a.zyx; return b; } @P = g(@P) + @N;", Shape::Either},
        // An assignment whose value is read stays a copy.
        {"float x = 0; @P.x = (x = @N.y * 2) + x; f@s = (f@s += 1.5) * 2;", Shape::Either},
    };
    return table;
}

TEST(WrangleInPlaceStores, MatchTheCopyingProgramBitForBit) {
    CompileOptions copying;
    copying.writeInPlace = false;
    for (const InPlaceCase& c : cases()) {
        SCOPED_TRACE(c.source);
        SnippetRun inPlace(c.source);
        SnippetRun copied(c.source, copying);
        ASSERT_TRUE(inPlace.ok()) << inPlace.error();
        ASSERT_TRUE(copied.ok()) << copied.error();
        const int shorter = kernelCount(copied.program()) - kernelCount(inPlace.program());
        if (c.shape == Shape::Shorter) {
            EXPECT_GT(shorter, 0);
        } else if (c.shape == Shape::Same) {
            EXPECT_EQ(shorter, 0);
        }
        ASSERT_EQ(inPlace.program().bindingList.size(), copied.program().bindingList.size());
        fillInputs(inPlace);
        fillInputs(copied);
        inPlace.run(kRunLanes);
        copied.run(kRunLanes);
        const std::vector<Binding>& bindings = copied.program().bindingList;
        for (size_t i = 0; i < bindings.size(); ++i) {
            const Binding& b = bindings[i];
            const int32_t inPlaceReg = inPlace.program().bindingList[i].reg;
            for (int comp = 0; comp < registersOf(b.type); ++comp) {
                for (int lane = 0; lane < kRunLanes; ++lane) {
                    ASSERT_EQ(inPlace.laneWord(inPlaceReg + comp, lane), copied.laneWord(b.reg + comp, lane))
                        << "@" << b.name << " component " << comp << " lane " << lane;
                }
            }
        }
    }
}

}  // namespace
}  // namespace zv::wrangle
