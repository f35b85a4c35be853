/*
 * Interprets a compiled program one batch at a time: the constructor lays out registers, constants
 * and base strings, beginBatch drops the previous batch's texts and arrays, and run steps through
 * the instructions until Op::End. Kernels work straight on register words, while runtime calls
 * receive the executor itself and come back to it for strings, arrays, print lines and step
 * counts. Memory is counted in the budget before it is taken; charged_ holds this executor's
 * share, which the destructor gives back. The steps gathered in steps_ decide when checkSteps next
 * looks for a reason to end the run.
 */
#include "wrangle/runtime/executor.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include <tbb/task_group.h>

#include "core/cook_error.h"
#include "core/cook_stop_work.h"
#include "wrangle/kernels/kernels.h"
#include "wrangle/runtime/geo_context.h"
#include "wrangle/runtime/rt_lanes.h"
#include "wrangle/runtime/scratch_text.h"

namespace zv::wrangle {

namespace {

constexpr size_t kAlignWords = 16;  // 64 bytes

// Steps between two looks: a step costs about a kernel's lane, under a nanosecond.
constexpr uint64_t lookSteps() {
    return static_cast<uint64_t>(kSkipsPerLook);
}

// At least one register, for the lane mask, plus 16 words of slack, because the aligned start lies
// up to 15 words into the block.
size_t registerWords(const Program& program) {
    return static_cast<size_t>(std::max(program.registerCount, 1)) * Executor::kLanes + kAlignWords;
}

}  // namespace

uint64_t Executor::footprint(const Program& program) {
    return blockBytes(registerWords(program), sizeof(uint32_t)) + blockBytes(1, sizeof(Executor));
}

Executor::Executor(const Program& program, GeoContext* context, MemoryBudget* budget)
    : program(&program),
      context(context),
      budget_(budget ? budget : &ownBudget_),
      stop_(context ? context->stop() : CookStop()) {
    charge(footprint(program));
    try {
        registers.assign(registerWords(program), 0u);
        const auto address = reinterpret_cast<uintptr_t>(registers.data());
        // Moves up to the next 64-byte boundary: an address with remainder 16 needs 48 bytes, so
        // base_ starts 12 words in; remainder 0 moves nothing.
        base_ = registers.data() + ((64 - address % 64) % 64) / sizeof(uint32_t);
        edits.clear();
        // Constants fill all 1024 lanes once, here; run itself resets only the mask register
        // between batches.
        for (const ConstReg& constant : program.constants) {
            std::fill_n(reg(constant.reg), kLanes, constant.bits);
        }
        for (const std::string& s : program.strings) {
            addBaseString(s);
        }
    } catch (...) {
        // The destructor does not run when a constructor throws, so the count is given back here.
        budget_->release(charged_);
        throw;
    }
    for (int i = 0; i < kLanes; ++i) {
        laneElements[i] = i;
    }
}

Executor::~Executor() {
    budget_->release(charged_);
}

void Executor::charge(uint64_t bytes) {
    // The budget may throw; charged_ grows only afterwards, so it never includes bytes that were
    // refused.
    budget_->charge(bytes);
    charged_ += bytes;
}

void Executor::release(uint64_t bytes) {
    budget_->release(bytes);
    charged_ -= bytes;
}

void Executor::beginBatch() {
    dropBatchStrings();
    // Slots stay in place with their capacity and are cleared when newArray hands them out again.
    // Handle 0 remains the mark for no array.
    arrayCount = 1;
}

void Executor::dropBatchStrings() {
    if (strings.items.size() > static_cast<size_t>(baseStringCount)) {
        strings.items.resize(static_cast<size_t>(baseStringCount));
    }
    // The budget is shared by the threads of a run: untouched when nothing was counted.
    if (batchStringBytes_ > 0) {
        release(batchStringBytes_);
        batchStringBytes_ = 0;
    }
}

// Takes over bytes the caller has already counted: on failure they are released here, on success
// they join batchStringBytes_. Room is reserved first so that push_back cannot grow the list
// uncounted.
int32_t Executor::pushString(TrackedString&& text, uint64_t bytes) {
    try {
        work(rt::kStringSteps + text.size());
        reserveList(strings.items, strings.items.size() + 1);
    } catch (...) {
        release(bytes);
        throw;
    }
    batchStringBytes_ += bytes;
    strings.items.push_back(std::move(text));
    return static_cast<int32_t>(strings.items.size() - 1);
}

int32_t Executor::addString(std::string_view text) {
    const uint64_t bytes = copyBytes(text.size());
    charge(bytes);
    TrackedString copy;
    try {
        copy = TrackedString(text);  // text may lie in the pool, which may move
    } catch (...) {
        release(bytes);
        throw;
    }
    return pushString(std::move(copy), bytes);
}

int32_t Executor::addString(ScratchText&& text) {
    uint64_t bytes = 0;
    TrackedString taken = text.take(bytes);
    return pushString(std::move(taken), bytes);
}

int32_t Executor::addBaseString(std::string_view text) {
    // Base strings must stay contiguous at the front. With 3 base and 2 batch strings, the 2 go
    // and the new one gets index 3.
    dropBatchStrings();
    const int32_t index = addString(text);
    // Counted until the executor dies.
    batchStringBytes_ = 0;
    baseStringCount = index + 1;
    return index;
}

int32_t Executor::newArray() {
    // Slot 0 is a placeholder, so the first real handle is 1. Growing the list may move the slots,
    // so pointers and references to them do not outlast a call of newArray.
    if (arrays.empty()) {
        reserveList(arrays, 1);
        arrays.emplace_back();
    }
    const int32_t handle = arrayCount;
    if (static_cast<size_t>(handle) < arrays.size()) {
        arrays[handle].clear();
    } else {
        reserveList(arrays, arrays.size() + 1);
        arrays.emplace_back();
    }
    arrayCount = handle + 1;
    return handle;
}

ArraySlot* Executor::array(int32_t handle) {
    return handle > 0 && handle < arrayCount ? &arrays[handle] : nullptr;
}

ArraySlot& Executor::writableArray(int32_t r, int lane) {
    uint32_t& word = reg(r)[lane];
    if (ArraySlot* slot = array(static_cast<int32_t>(word))) {
        return *slot;
    }
    const int32_t handle = newArray();
    word = static_cast<uint32_t>(handle);
    return arrays[handle];
}

void Executor::reserveWords(ArraySlot& slot, uint64_t words) {
    reserveList(slot, words);
}

void Executor::addPrintLine(std::string_view line) {
    reserveList(printLines, printLines.size() + 1);
    charge(copyBytes(line.size()));
    printLines.emplace_back(line);
}

void Executor::work(uint64_t units) {
    // An oversized count becomes one past the limit instead of being added, so the sum cannot wrap
    // around and checkSteps is certain to stop the run.
    steps_ = units > kMaxSteps ? kMaxSteps + 1 : steps_ + units;
    if (steps_ >= checkAt_) {
        checkSteps();
    }
}

void Executor::checkSteps() {
    if (steps_ > kMaxSteps) {
        throw CookError{"Wrangle program stopped: too many steps in one batch (endless loop?)"};
    }
    // Below the limit checkSteps runs only when the steps reach the next look.
    // Another batch of the same parallel run stopped: this one ends too.
    if (tbb::is_current_task_group_canceling()) {
        throw CookError{"Wrangle program stopped: another batch of the run stopped"};
    }
    stop_.check();
    // The cap makes the next look fall no later than the first step past the limit.
    checkAt_ = std::min(steps_ + lookSteps(), kMaxSteps + 1);
}

void Executor::run(int n) {
    laneCount = std::clamp(n, 0, kLanes);
    // Kernels get whole blocks of 64 lanes: 100 lanes become 128, and 1024 stay 1024.
    kernelLanes = (laneCount + 63) / 64 * 64;
    steps_ = 0;
    checkAt_ = lookSteps();
    if (n <= 0) {
        return;
    }
    // Active lanes hold all ones. The rest, including the lanes that only round up a kernel block,
    // are zero and count as inactive.
    std::fill_n(base_, laneCount, 0xFFFFFFFFu);
    std::fill(base_ + laneCount, base_ + kLanes, 0u);
    const KernelFn* table = kernels();
    const Instr* code = program->instrs.data();
    const size_t lanes = static_cast<size_t>(kernelLanes);
    const uint64_t callSteps = static_cast<uint64_t>(laneCount) * kCallLaneSteps;
    int32_t pc = 0;
    for (;;) {
        const Instr& in = code[pc];
        switch (static_cast<Op>(in.kind)) {
            case Op::Kernel:
                table[in.kernel](reg(in.dst), reg(in.a), reg(in.b), reg(in.c), lanes);
                steps_ += lanes;
                ++pc;
                break;
            case Op::Jump:
                pc = in.target;
                steps_ += 1;
                break;
            case Op::JumpIfNone:
                // Tests only the batch's real lanes, so words left in the rounding lanes cannot
                // keep a branch alive.
                pc = anyLane(reg(in.a), static_cast<size_t>(laneCount)) ? pc + 1 : in.target;
                steps_ += 1;
                break;
            case Op::Call: {
                const CallDesc& call = program->calls[in.target];
                // Counted before the call, so a run past its limit stops without entering the
                // function. A full batch costs 1024 * 32 = 32768 steps.
                work(callSteps);
                call.fn(*this, call);
                ++pc;
                break;
            }
            case Op::End:
                return;
        }
        if (steps_ >= checkAt_) {
            checkSteps();
        }
    }
}

}  // namespace zv::wrangle
