/*
 * Runs small hand-assembled programs on an Executor and checks the registers, step counts and
 * strings they leave, then feeds damaged programs to verifyProgram. A typical test builds its
 * program with ProgramBuilder, constructs an Executor from it and calls run with a lane count.
 * Call instructions reach back into the test through functions such as countLanes and countPass,
 * which work on the registers directly. Register 0 holds the mask of active lanes. Later tests end
 * a run by its step limit, a host's stop or a memory budget.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/cook_error.h"
#include "core/cook_stop_work.h"
#include "core/memory_tracker.h"
#include "support/stop_requests.h"
#include "wrangle/base_context.h"
#include "wrangle/compiler/verify_program.h"
#include "wrangle/program_builder.h"
#include "wrangle/runtime/executor.h"

namespace zv::wrangle {
namespace {

using testing::ProgramBuilder;

constexpr Type kInt = 1;

// Counts the active lanes it is called for into lane 0 of its first register.
void countLanes(Executor& ex, const CallDesc& call) {
    for (int lane = 0; lane < ex.laneCount; ++lane) {
        if (ex.active(lane)) {
            ++ex.reg(call.regs[0])[0];
        }
    }
}

void doNothing(Executor&, const CallDesc&) {}

TEST(Executor, ConstantsFillEveryLaneAndStringsAreCopied) {
    ProgramBuilder b(4);
    b.constant(2, 0x3F800000u);
    b.string("hello");
    b.end();
    Executor ex(b.program(), nullptr);
    for (int lane = 0; lane < 1024; ++lane) {
        ASSERT_EQ(ex.reg(2)[lane], 0x3F800000u);
        ASSERT_EQ(ex.reg(3)[lane], 0u);
        ASSERT_EQ(ex.laneElements[lane], lane);
    }
    EXPECT_EQ(ex.strings.get(0), "hello");
    EXPECT_EQ(ex.baseStringCount, 1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ex.reg(0)) % 64, 0u);
}

TEST(Executor, NoLanesRunsNothing) {
    ProgramBuilder b(3);
    b.constant(1, 5);
    b.kernel(Kernel::kMov, 2, 1);
    b.end();
    Executor ex(b.program(), nullptr);
    // A marker in the mask register: a run of no lanes must leave even the mask as it was, and the
    // move into register 2 must not happen.
    ex.reg(0)[3] = 77;
    for (const int n : {0, -5}) {
        ex.run(n);
        EXPECT_EQ(ex.laneCount, 0);
        EXPECT_EQ(ex.kernelLanes, 0);
        EXPECT_EQ(ex.reg(0)[3], 77u);
        EXPECT_EQ(ex.reg(2)[0], 0u);
    }
}

TEST(Executor, LaneCountsGiveTheirKernelLanesAndMask) {
    ProgramBuilder b(1);
    b.end();
    Executor ex(b.program(), nullptr);
    // kernelLanes is the lane count rounded up to a multiple of 64: 65 lanes give 128 and 961 give
    // 1024. Counts above 1024 are cut to 1024, as 5000 shows. The mask still ends at the exact
    // lane count.
    const struct {
        int n, lanes, kernelLanes;
    } rows[] = {{1, 1, 64},      {64, 64, 64},     {65, 65, 128},
                {960, 960, 960}, {961, 961, 1024}, {5000, 1024, 1024}};
    for (const auto& row : rows) {
        ex.run(row.n);
        EXPECT_EQ(ex.laneCount, row.lanes) << row.n;
        EXPECT_EQ(ex.kernelLanes, row.kernelLanes) << row.n;
        for (int lane = 0; lane < 1024; ++lane) {
            ASSERT_EQ(ex.reg(0)[lane], lane < row.lanes ? 0xFFFFFFFFu : 0u) << row.n;
        }
    }
}

TEST(Executor, JumpIfNoneLooksOnlyAtActiveLanes) {
    ProgramBuilder b(4);
    b.constant(2, 1);
    const int test = b.jumpIfNone(1, 0);
    b.kernel(Kernel::kMov, 3, 2);
    b.setTarget(test, b.end());
    Executor ex(b.program(), nullptr);
    ex.reg(1)[10] = 1;  // beyond the 10 lanes of the run
    // Lanes 0 to 9 are zero in register 1, so the jump is taken and register 3 stays 0. With 11
    // lanes, lane 10 counts too, the jump is not taken and the move runs.
    ex.run(10);
    EXPECT_EQ(ex.reg(3)[0], 0u);
    ex.run(11);
    EXPECT_EQ(ex.reg(3)[0], 1u);
}

TEST(Executor, CallsSeeTheirDescriptorAndTheMask) {
    ProgramBuilder b(2);
    b.call(countLanes, {1}, {kInt});
    b.end();
    Executor ex(b.program(), nullptr);
    ex.run(37);
    EXPECT_EQ(ex.reg(1)[0], 37u);
}

TEST(Executor, BatchStringsAndArraysDieAtTheNextBatch) {
    ProgramBuilder b(1);
    b.string("kept");
    b.end();
    Executor ex(b.program(), nullptr);
    // Added after construction, so it belongs to the batch, unlike "kept", which comes from the
    // program and survives beginBatch.
    const int32_t made = ex.addString("made");
    EXPECT_EQ(ex.strings.get(made), "made");
    const int32_t first = ex.newArray();
    // Array handles start at 1, and 0 names no array. After beginBatch the numbering starts again,
    // so an old handle may name a new array.
    EXPECT_EQ(first, 1);
    ex.array(first)->push_back(5);
    EXPECT_EQ(ex.newArray(), 2);
    ex.beginBatch();
    EXPECT_EQ(ex.strings.get(made), "");
    EXPECT_EQ(ex.strings.get(0), "kept");
    EXPECT_EQ(ex.array(first), nullptr);
    EXPECT_EQ(ex.newArray(), 1);
    EXPECT_TRUE(ex.array(1)->empty());
    for (const int32_t bad : {-1, 1}) {
        EXPECT_EQ(ex.strings.get(bad), "");
    }
    for (const int32_t bad : {0, -3, 2}) {
        EXPECT_EQ(ex.array(bad), nullptr);
    }
}

TEST(Executor, WritableArrayMakesAnArrayForALaneWithout) {
    ProgramBuilder b(2);
    b.end();
    Executor ex(b.program(), nullptr);
    // The lane's register holds 0, so the call makes an array and writes its handle, 1, into that
    // lane. The second call follows the handle to the same slot.
    ArraySlot& made = ex.writableArray(1, 7);
    EXPECT_EQ(ex.reg(1)[7], 1u);
    EXPECT_EQ(&ex.writableArray(1, 7), &made);
}

// A loop of calls: every pass costs the active lanes.
TEST(Executor, EndlessLoopStopsAtTheSameStepEachTime) {
    ProgramBuilder b(1);
    b.call(doNothing, {}, {});
    b.jump(0);
    b.end();
    Executor ex(b.program(), nullptr);
    std::vector<uint64_t> stops;
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            ex.run(1024);
            FAIL() << "the loop ended";
        } catch (const CookError& e) {
            EXPECT_STREQ(e.message, "Wrangle program stopped: too many steps in one batch (endless loop?)");
        }
        stops.push_back(ex.steps());
    }
    EXPECT_EQ(stops[0], stops[1]);
    EXPECT_GT(stops[0], Executor::kMaxSteps);
    // A call is charged for its 1024 lanes at once, so the count can pass the limit by at most one
    // such charge.
    EXPECT_LE(stops[0], Executor::kMaxSteps + 1024 * Executor::kCallLaneSteps);
}

// A host whose stop is requested from its n-th poll on.
class StoppingContext : public testing::BaseContext {
public:
    explicit StoppingContext(int64_t polls) : BaseContext(0, 0, 0), polls_(polls) {}
    CookStop stop() const override { return polls_.stop(); }

private:
    test::StopAfterPolls polls_;
};

// An endless loop of calls on 1024 lanes: a pass charges 1024 lanes of a
// call and a jump. The stop is looked at once per kSkipsPerLook steps.
TEST(Executor, AStopEndsTheRunAtTheLookThatFindsIt) {
    ProgramBuilder b(1);
    b.call(doNothing, {}, {});
    b.jump(0);
    b.end();
    constexpr uint64_t kPass = 1024 * Executor::kCallLaneSteps + 1;
    constexpr auto kLook = static_cast<uint64_t>(kSkipsPerLook);
    for (const int64_t polls : {0, 1, 5}) {
        SCOPED_TRACE(polls);
        StoppingContext context(polls);
        Executor ex(b.program(), &context);
        EXPECT_TRUE(test::stopsInterrupted([&] { ex.run(1024); }));
        // With polls 5, five looks find nothing and the sixth ends the run, hence the one added.
        const auto looks = static_cast<uint64_t>(polls) + 1;
        EXPECT_GE(ex.steps(), looks * kLook);
        // Each look may come late, by less than one pass, because a call adds its whole charge in
        // one go; the delays add up over the looks.
        EXPECT_LT(ex.steps(), looks * (kLook + kPass));
    }
}

// Passes of a loop, counted in lane 0 of register 1; register 2 keeps the
// lanes below the pass count active.
void countPass(Executor& ex, const CallDesc&) {
    // Lane L stays at 1 while L + 1 >= pass, so every pass after the first switches off one more
    // lane from the bottom. With 1000 lanes, pass 1000 leaves only lane 999 and pass 1001 leaves
    // none, which ends the loop in the test below.
    const uint32_t pass = ++ex.reg(1)[0];
    for (int lane = 0; lane < ex.laneCount; ++lane) {
        ex.reg(2)[lane] = static_cast<uint32_t>(lane) + 1 >= pass ? 1u : 0u;
    }
}

// Thousands of passes, over several looks: the same steps and registers
// with a stop that never comes as without a host.
TEST(Executor, AStopNeverRequestedChangesNothing) {
    ProgramBuilder b(3);
    b.call(countPass, {}, {});
    const int exit = b.jumpIfNone(2, 0);
    b.jump(0);
    b.setTarget(exit, b.end());
    const auto runOnce = [&](GeoContext* context) {
        Executor ex(b.program(), context);
        ex.run(1000);
        // reg(1) to reg(3) spans registers 1 and 2 whole, as registers lie one after another. In a
        // program of three registers, reg(3) is only an end pointer and must not be read.
        return std::pair(ex.steps(), std::vector<uint32_t>(ex.reg(1), ex.reg(3)));
    };
    StoppingContext never(std::numeric_limits<int64_t>::max());
    const auto alone = runOnce(nullptr);
    EXPECT_GT(alone.first, 8 * static_cast<uint64_t>(kSkipsPerLook));
    EXPECT_EQ(alone.second[0], 1001u);
    EXPECT_EQ(runOnce(&never), alone);
}

TEST(Executor, GrowingPastTheBudgetStopsBeforeAllocating) {
    ProgramBuilder b(2);
    b.end();
    MemoryBudget budget;
    Executor ex(b.program(), nullptr, &budget);
    ArraySlot& slot = ex.writableArray(1, 0);
    const uint64_t live = MemoryTracker::liveBytes();
    const uint64_t counted = budget.live();
    try {
        ex.reserveWords(slot, (2147483647ull) * 16);
        FAIL() << "no stop";
    } catch (const CookError& e) {
        EXPECT_STREQ(e.message,
                     "Wrangle program stopped: it needs more than 2048 MB for strings, arrays and edits");
    }
    EXPECT_EQ(MemoryTracker::liveBytes(), live);
    EXPECT_EQ(budget.live(), counted);
}

TEST(Executor, BudgetIsSharedAndReleased) {
    ProgramBuilder b(1);
    b.end();
    // Room for two executors and 1000 bytes more.
    MemoryBudget budget(2 * Executor::footprint(b.program()) + 1000);
    {
        Executor one(b.program(), nullptr, &budget);
        Executor two(b.program(), nullptr, &budget);
        one.addString(std::string(400, 'x'));
        // The 400 and 600 characters alone fill the 1000 spare bytes, so the second string is
        // refused while the first is held. A new batch gives the first one's bytes back, and the
        // retry fits only if the refused attempt left no charge behind.
        EXPECT_THROW(two.addString(std::string(600, 'y')), CookError);
        one.beginBatch();
        two.addString(std::string(600, 'y'));
    }
    EXPECT_EQ(budget.live(), 0u);
}

// One way to damage a valid program, with the whole message expected. The lambdas capture nothing,
// so they convert to a plain function pointer.
struct Broken {
    const char* what;
    void (*breakIt)(Program&);
    const char* message;
};

TEST(VerifyProgram, RefusesBrokenPrograms) {
    // Returns a copy, since the deduced return type drops the reference, so each row damages its
    // own program. The instructions are 0 the kernel, 1 the jump, 2 the call and 3 the end.
    // Registers run from 0 to 3, so 4 is the first bad one. A call may hold register -1, a kernel
    // may not.
    const auto valid = [] {
        ProgramBuilder b(4);
        b.constant(1, 0);
        b.kernel(Kernel::kFAdd, 3, 1, 2);
        const int skip = b.jumpIfNone(0, 0);
        b.call(doNothing, {3, -1}, {kInt, kInt});
        b.setTarget(skip, b.end());
        return b.program();
    };
    std::string error;
    EXPECT_TRUE(verifyProgram(valid(), error)) << error;
    EXPECT_EQ(error, "");
    const char* compile = "Wrangle compile error";
    // In the vector row, type 4 takes more than one register, so a value starting at register 3
    // runs past the last one.
    const Broken rows[] = {
        {"too many registers", [](Program& p) { p.registerCount = 65537; },
         "Wrangle program is too large (more than 65536 registers)"},
        {"no registers", [](Program& p) { p.registerCount = 0; }, compile},
        {"kernel register", [](Program& p) { p.instrs[0].dst = 4; }, compile},
        {"negative register", [](Program& p) { p.instrs[0].b = -1; }, compile},
        {"kernel id", [](Program& p) { p.instrs[0].kernel = 73; }, compile},
        {"jump target", [](Program& p) { p.instrs[1].target = 9; }, compile},
        {"tested register", [](Program& p) { p.instrs[1].a = 5; }, compile},
        {"call index", [](Program& p) { p.instrs[2].target = 1; }, compile},
        {"instruction kind", [](Program& p) { p.instrs[0].kind = 5; }, compile},
        {"no function", [](Program& p) { p.calls[0].fn = nullptr; }, compile},
        {"types and registers", [](Program& p) { p.calls[0].types.pop_back(); }, compile},
        {"vector past the end", [](Program& p) { p.calls[0].types[0] = 4; }, compile},
        {"call register", [](Program& p) { p.calls[0].regs[1] = 4; }, compile},
        {"constant register", [](Program& p) { p.constants[0].reg = 4; }, compile},
        {"binding register",
         [](Program& p) {
             p.bindingList.push_back({0, "P", 4, 2, 0, true, false, false, {}});
         },
         compile},
        {"channel register",
         [](Program& p) {
             p.channelRefs.push_back({"../x", 5, 1, false, {}});
         },
         compile},
        {"no end", [](Program& p) { p.instrs.pop_back(); }, compile},
        {"empty", [](Program& p) { p.instrs.clear(); }, compile},
    };
    for (const Broken& row : rows) {
        Program p = valid();
        row.breakIt(p);
        EXPECT_FALSE(verifyProgram(p, error)) << row.what;
        EXPECT_EQ(error, row.message) << row.what;
    }
}

}  // namespace
}  // namespace zv::wrangle
