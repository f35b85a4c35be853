/*
 * Checks that executors sharing one MemoryBudget stop together. Each test builds two endless
 * programs, lets one hit a limit and expects the other to end with the same text, first one after
 * the other and then on two threads. The budget carries the stop text between them.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "core/cook_error.h"
#include "wrangle/executor.h"
#include "wrangle/program_builder.h"

namespace zv::wrangle {
namespace {

using testing::ProgramBuilder;

constexpr const char* kEndless = "Wrangle program stopped: too many steps in one batch (endless loop?)";
constexpr const char* kMemory =
    "Wrangle program stopped: it needs more than 2048 MB for strings, arrays and edits";

void doNothing(Executor&, const CallDesc&) {}
void chargeTooMuch(Executor& ex, const CallDesc&) {
    // One more than the whole limit, so a single call is enough to stop the run.
    ex.charge(MemoryBudget::kDefaultLimit + 1);
}

// A call and a jump back to it, for ever.
ProgramBuilder endlessLoop(RuntimeFn fn) {
    ProgramBuilder b(1);
    b.call(fn, {}, {});
    // Jumps to instruction 0, the call, so the end below is never reached.
    b.jump(0);
    b.end();
    return b;
}

std::string stopOf(Executor& ex, int lanes) {
    try {
        ex.run(lanes);
    } catch (const CookError& e) {
        return e.message;
    }
    // Returned only when the run finishes without a CookError, so it can never match an expected
    // stop text.
    return "ended";
}

// The runs of one budget: after the first stop the others end at their next
// step check with its text.
TEST(ExecutorStop, AStopEndsTheOtherRunsOfItsBudget) {
    const struct {
        const char* label;
        RuntimeFn first;
        const char* text;
    } rows[] = {{"step limit", doNothing, kEndless}, {"memory limit", chargeTooMuch, kMemory}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        ProgramBuilder stopping = endlessLoop(row.first);
        ProgramBuilder waiting = endlessLoop(doNothing);
        MemoryBudget budget;
        Executor first(stopping.program(), nullptr, &budget);
        Executor second(waiting.program(), nullptr, &budget);
        EXPECT_EQ(stopOf(first, 1024), row.text);
        EXPECT_EQ(stopOf(second, 1), row.text);
        // The second run has to notice the stop at its first check; the 64 leaves room for the
        // steps around it.
        EXPECT_LE(second.steps(), Executor::kStopCheckSteps + 64);
        EXPECT_EQ(budget.stopText(), row.text);
    }
}

TEST(ExecutorStop, ARunStoppingOnAnotherThreadEndsTheWaitingOne) {
    ProgramBuilder stopping = endlessLoop(chargeTooMuch);
    ProgramBuilder waiting = endlessLoop(doNothing);
    MemoryBudget budget;
    Executor first(stopping.program(), nullptr, &budget);
    Executor second(waiting.program(), nullptr, &budget);
    std::string waited;
    std::thread runner([&] { waited = stopOf(second, 1); });
    EXPECT_EQ(stopOf(first, 1024), kMemory);
    // The join must come before waited and the step count are read, since the other thread writes
    // both.
    runner.join();
    EXPECT_EQ(waited, kMemory);
    // Fewer steps than the limit show that the shared stop ended this run, not its own step count.
    EXPECT_LT(second.steps(), Executor::kMaxSteps);
}

}  // namespace
}  // namespace zv::wrangle
