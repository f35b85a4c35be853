#include "wrangle/runtime/executor.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include <tbb/task_group.h>

#include "core/cook_error.h"
#include "wrangle/kernels/kernels.h"

namespace zv::wrangle {

namespace {

constexpr size_t kAlignWords = 16;  // 64 bytes
// The pool's own record per string, counted with its characters.
constexpr uint64_t kStringRecordBytes = sizeof(TrackedString);
// Steps between two looks at whether the batches' task group is cancelled.
constexpr uint64_t kCancelCheckSteps = 1ull << 20;

}  // namespace

Executor::Executor(const Program& program, GeoContext* context, MemoryBudget* budget)
    : program(&program), context(context), budget_(budget ? budget : &ownBudget_) {
    const size_t words = static_cast<size_t>(std::max(program.registerCount, 1)) * kLanes;
    registers.assign(words + kAlignWords, 0u);
    const auto address = reinterpret_cast<uintptr_t>(registers.data());
    base_ = registers.data() + ((64 - address % 64) % 64) / sizeof(uint32_t);
    edits.clear();
    for (const ConstReg& constant : program.constants) {
        std::fill_n(reg(constant.reg), kLanes, constant.bits);
    }
    uint64_t stringBytes = 0;
    for (const std::string& s : program.strings) {
        stringBytes += s.size() + kStringRecordBytes;
    }
    charge(stringBytes);
    strings.items.reserve(program.strings.size());
    for (const std::string& s : program.strings) {
        strings.items.emplace_back(s);
    }
    baseStringCount = static_cast<int32_t>(strings.items.size());
    for (int i = 0; i < kLanes; ++i) {
        laneElements[i] = i;
    }
}

Executor::~Executor() {
    budget_->release(charged_);
}

void Executor::charge(uint64_t bytes) {
    budget_->charge(bytes);
    charged_ += bytes;
}

void Executor::ensureFits(uint64_t bytes) {
    budget_->charge(bytes);
    budget_->release(bytes);
}

void Executor::beginBatch() {
    if (strings.items.size() > static_cast<size_t>(baseStringCount)) {
        strings.items.resize(static_cast<size_t>(baseStringCount));
    }
    budget_->release(batchStringBytes_);
    charged_ -= batchStringBytes_;
    batchStringBytes_ = 0;
    arrayCount = 1;
}

int32_t Executor::addString(std::string_view text) {
    const uint64_t bytes = text.size() + kStringRecordBytes;
    charge(bytes);
    batchStringBytes_ += bytes;
    TrackedString copy(text);  // text may lie in the pool, which may move
    strings.items.push_back(std::move(copy));
    return static_cast<int32_t>(strings.items.size() - 1);
}

int32_t Executor::newArray() {
    if (arrays.empty()) {
        charge(sizeof(ArraySlot));
        arrays.emplace_back();
    }
    const int32_t handle = arrayCount;
    if (static_cast<size_t>(handle) < arrays.size()) {
        arrays[handle].clear();
    } else {
        charge(sizeof(ArraySlot));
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
    const uint64_t capacity = slot.capacity();
    if (words <= capacity) {
        return;
    }
    const uint64_t grown = std::max(words, capacity * 2);
    charge((grown - capacity) * sizeof(uint32_t));
    slot.reserve(grown);
}

void Executor::addPrintLine(std::string_view line) {
    charge(line.size() + kStringRecordBytes);
    TrackedString copy(line);
    printLines.push_back(std::move(copy));
}

void Executor::run(int n) {
    laneCount = std::clamp(n, 0, kLanes);
    kernelLanes = (laneCount + 63) / 64 * 64;
    steps_ = 0;
    if (n <= 0) {
        return;
    }
    std::fill_n(base_, laneCount, 0xFFFFFFFFu);
    std::fill(base_ + laneCount, base_ + kLanes, 0u);
    const KernelFn* table = kernels();
    const Instr* code = program->instrs.data();
    const size_t lanes = static_cast<size_t>(kernelLanes);
    uint64_t steps = 0;
    uint64_t nextCancelCheck = kCancelCheckSteps;
    int32_t pc = 0;
    for (;;) {
        const Instr& in = code[pc];
        switch (static_cast<Op>(in.kind)) {
            case Op::Kernel:
                table[in.kernel](reg(in.dst), reg(in.a), reg(in.b), reg(in.c), lanes);
                steps += lanes;
                ++pc;
                break;
            case Op::Jump:
                pc = in.target;
                steps += 1;
                break;
            case Op::JumpIfNone:
                pc = anyLane(reg(in.a), static_cast<size_t>(laneCount)) ? pc + 1 : in.target;
                steps += 1;
                break;
            case Op::Call: {
                const CallDesc& call = program->calls[in.target];
                call.fn(*this, call);
                steps += static_cast<uint64_t>(laneCount);
                ++pc;
                break;
            }
            case Op::End:
                steps_ = steps;
                return;
        }
        if (steps > kMaxSteps) {
            steps_ = steps;
            throw CookError{"Wrangle program stopped: too many steps in one batch (endless loop?)"};
        }
        // Another batch of the same parallel run stopped: this one ends too.
        if (steps >= nextCancelCheck) {
            nextCancelCheck = steps + kCancelCheckSteps;
            if (tbb::is_current_task_group_canceling()) {
                steps_ = steps;
                throw CookError{"Wrangle program stopped: another batch of the run stopped"};
            }
        }
    }
}

}  // namespace zv::wrangle
