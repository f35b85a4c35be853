// The wrangle kernels over 1024 lanes on the widest target against the
// scalar fallback, a kernel-bound program through the executor and straight
// through the tables, lane-parallel Perlin noise against the scalar noise,
// array pushes at two scales, and single runtime calls over large arrays and
// texts.
#include <benchmark/benchmark.h>

#include <hwy/targets.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/math/vec4.h"
#include "geo/noise/noise.h"
#include "wrangle/kernels/kernels.h"
#include "wrangle/runtime/executor.h"
#include "wrangle/runtime/runtime.h"

namespace {

using namespace zv::wrangle;

// Also the distance in words between neighbouring registers in Registers and in
// BM_ProgramStraight, so register r starts at word r * kLanes. The 1024 given to ex.run is the
// same number and has to change with it.
constexpr size_t kLanes = 1024;

// Turns each entry of the kernel list into its text. kRegistered pairs name k with table entry k,
// so the list has to keep the order in which fillKernelTable numbers the kernels.
#define ZV_KERNEL_NAME(name) #name,
const char* const kKernelNames[] = {ZV_WRANGLE_KERNELS(ZV_KERNEL_NAME)};
#undef ZV_KERNEL_NAME

struct Table {
    std::string name;
    KernelFn entries[kKernelCount] = {};
};

// The widest target this processor runs and the scalar fallback.
const std::vector<Table>& tables() {
    // Built once, on the first call, and not changed after that, so the addresses of its elements
    // stay valid for the benchmarks that keep a pointer to a Table.
    static const std::vector<Table> out = [] {
        std::vector<Table> result;
        const std::vector<int64_t> targets = hwy::SupportedAndGeneratedTargets();
        // The targets come best first, so front is the widest and back the fallback. With a single
        // target both are the same and the two tables carry the same name.
        for (const int64_t target : {targets.front(), targets.back()}) {
            // Pins the dispatch before the name and the entries are read, since both follow the
            // target in force at that moment.
            hwy::SetSupportedTargetsForTest(target);
            Table table;
            table.name = simdTargetName();
            fillKernelTable(table.entries);
            result.push_back(table);
        }
        // Zero lifts the pin; without it later dispatch in this process would stay on the fallback
        // target, the last one pinned.
        hwy::SetSupportedTargetsForTest(0);
        return result;
    }();
    return out;
}

// Four registers on 64-byte boundaries: moderate floats in a and c, positive
// floats in b (also valid divisors and exponents as ints).
struct Registers {
    uint32_t* words;
    // aligned_alloc wants a size that is a multiple of the alignment: 4 * 1024 * 4 = 16384 bytes
    // is 256 * 64. One register takes 4096 bytes, so each of the four starts on a 64-byte boundary
    // too.
    Registers() : words(static_cast<uint32_t*>(std::aligned_alloc(64, 4 * kLanes * sizeof(uint32_t)))) {
        for (size_t i = 0; i < kLanes; ++i) {
            words[i] = 0;
            // Runs from -15 at i % 97 = 0 to 20.52 at 96, so kernels see both signs.
            words[kLanes + i] = std::bit_cast<uint32_t>(0.37f * static_cast<float>(i % 97) - 15.0f);
            // Each fifth lane holds the integer 3, the others floats from 0.5 to 3.49. Read as an
            // int, 0.5f is 1056964608, so a lane is above zero in either reading and can serve as
            // a divisor.
            words[2 * kLanes + i] =
                i % 5 == 0 ? 3u : std::bit_cast<uint32_t>(0.5f + 0.01f * static_cast<float>(i % 300));
            words[3 * kLanes + i] = std::bit_cast<uint32_t>(0.001f * static_cast<float>(i));
        }
    }
    ~Registers() { std::free(words); }
    uint32_t* reg(int r) { return words + static_cast<size_t>(r) * kLanes; }
};

// Register 0 takes the result and 1 to 3 are the operands. The result is not fed back as an
// operand, so each iteration works on the same inputs.
void BM_Kernel(benchmark::State& state, KernelFn kernel) {
    Registers r;
    for (auto _ : state) {
        kernel(r.reg(0), r.reg(1), r.reg(2), r.reg(3), kLanes);
        benchmark::DoNotOptimize(r.words);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kLanes));
}

// About thirty kernels: arithmetic, comparisons, selects, masked moves, sin,
// sqrt, pow and atan2.
std::vector<Instr> programCode() {
    using K = Kernel;
    // Operands a kernel does not take stay 0 and so name register 0, which still gives the call a
    // valid address.
    const auto k = [](K kernel, int32_t d, int32_t a, int32_t b = 0, int32_t c = 0) {
        return Instr{static_cast<uint16_t>(Op::Kernel), static_cast<uint16_t>(kernel), d, a, b, c, 0};
    };
    // Registers 1 to 3 are inputs and are not written, so they hold through all batches. The
    // highest register is 31, which sets the 32 registers both program benchmarks provide. The
    // closing End is what stops the loop in BM_ProgramStraight.
    return {k(K::kFMul, 4, 1, 2),
            k(K::kFAdd, 5, 4, 3),
            k(K::kFSin, 6, 5),
            k(K::kFAbs, 7, 1),
            k(K::kFSqrt, 8, 7),
            k(K::kFPow, 9, 8, 2),
            k(K::kFAtan2, 10, 1, 2),
            k(K::kFLt, 11, 6, 10),
            k(K::kIMask, 12, 11),
            k(K::kSel, 13, 11, 9, 6),
            k(K::kMovM, 14, 13, 12),
            k(K::kFMadd, 15, 13, 2, 3),
            k(K::kFSub, 16, 15, 8),
            k(K::kFMin, 17, 16, 9),
            k(K::kFMax, 18, 17, 10),
            k(K::kFGt, 19, 18, 3),
            k(K::kIAnd, 20, 19, 11),
            k(K::kFDiv, 21, 18, 2),
            k(K::kFFloor, 22, 21),
            k(K::kFFrac, 23, 21),
            k(K::kFLerp, 24, 22, 23, 3),
            k(K::kF2I, 25, 24),
            k(K::kIAdd, 26, 25, 20),
            k(K::kI2F, 27, 26),
            k(K::kFMul, 28, 27, 6),
            k(K::kFClamp, 29, 28, 3, 2),
            k(K::kFNe, 30, 29, 3),
            k(K::kSel, 31, 30, 29, 24),
            k(K::kFAdd, 14, 31, 14),
            k(K::kMovM, 5, 14, 0),
            Instr{static_cast<uint16_t>(Op::End), 0, 0, 0, 0, 0, 0}};
}

// Both program benchmarks run this many batches per iteration, 1000 * 1024 = 1,024,000 lanes, so
// their times can be compared directly.
constexpr int kBatches = 1000;

void fillInputs(Executor& ex) {
    Registers r;
    for (int reg = 1; reg <= 3; ++reg) {
        std::copy_n(r.reg(reg), kLanes, ex.reg(reg));
    }
}

void BM_ProgramThroughTheExecutor(benchmark::State& state) {
    Program program;
    program.registerCount = 32;
    program.instrs = programCode();
    Executor ex(program, nullptr);
    fillInputs(ex);
    for (auto _ : state) {
        for (int batch = 0; batch < kBatches; ++batch) {
            ex.beginBatch();
            ex.run(1024);
        }
        benchmark::DoNotOptimize(ex.reg(31));
    }
    state.SetLabel(simdTargetName());
}

// The same instructions called straight from a target's table: no executor,
// no step or budget counting.
void BM_ProgramStraight(benchmark::State& state, const Table* table) {
    std::vector<uint32_t> storage(32 * kLanes + 16);
    // Skips to the next 64-byte boundary, counted in 4-byte words. Storage starting 16 bytes past
    // a boundary is at word 4 and skips 12; aligned storage gives 16, which the outer remainder
    // turns into 0. At most 15 words are skipped, so the 16 spare ones suffice.
    uint32_t* base = storage.data() + (16 - reinterpret_cast<uintptr_t>(storage.data()) / 4 % 16) % 16;
    Registers r;
    // The three inputs lie back to back in both layouts, so one copy moves them; the other
    // registers keep the vector's zeros.
    std::copy_n(r.words + kLanes, 3 * kLanes, base + kLanes);
    const std::vector<Instr> code = programCode();
    for (auto _ : state) {
        for (int batch = 0; batch < kBatches; ++batch) {
            for (const Instr& in : code) {
                // End is no kernel, so the loop has to leave before its kernel field is used as an
                // index.
                if (in.kind == static_cast<uint16_t>(Op::End)) {
                    break;
                }
                table->entries[in.kernel](base + in.dst * kLanes, base + in.a * kLanes, base + in.b * kLanes,
                                          base + in.c * kLanes, kLanes);
            }
        }
        benchmark::DoNotOptimize(base);
    }
}

void BM_PerlinLanes(benchmark::State& state) {
    std::vector<float> x(kLanes), y(kLanes), z(kLanes), w(kLanes), out(kLanes);
    // The same coordinate formulas as in BM_PerlinScalar, so both evaluate the same 1024 points;
    // here they are worked out before the timing.
    for (size_t i = 0; i < kLanes; ++i) {
        x[i] = 0.13f * static_cast<float>(i);
        y[i] = 0.07f * static_cast<float>(i) - 3.0f;
        z[i] = 1.5f;
        w[i] = 0.01f * static_cast<float>(i);
    }
    const float* planes[4] = {x.data(), y.data(), z.data(), w.data()};
    for (auto _ : state) {
        perlinNoise(planes, out.data(), kLanes);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kLanes));
    state.SetLabel(simdTargetName());
}

void BM_PerlinScalar(benchmark::State& state) {
    std::vector<float> out(kLanes);
    for (auto _ : state) {
        for (size_t i = 0; i < kLanes; ++i) {
            const float f = static_cast<float>(i);
            out[i] = zv::noise::perlin({0.13f * f, 0.07f * f - 3.0f, 1.5f, 0.01f * f});
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kLanes));
}

// n pushes onto one array in a one-lane run: a loop of push, add, compare.
void BM_ArrayPushes(benchmark::State& state) {
    const int64_t pushes = state.range(0);
    Program program;
    program.registerCount = 6;
    // Register 3 holds the step of the counter and register 4 its limit.
    program.constants = {{3, 1}, {4, static_cast<uint32_t>(pushes)}};
    CallDesc push;
    push.fn = rt::arrPush;
    // Register 1 holds the array's handle and register 2 the counter, which is also the value
    // pushed.
    push.regs = {1, 2};
    push.types = {static_cast<Type>(1 | kArrayFlag), 1};
    program.calls = {push};
    const auto k = [](Kernel kernel, int32_t d, int32_t a, int32_t b) {
        return Instr{static_cast<uint16_t>(Op::Kernel), static_cast<uint16_t>(kernel), d, a, b, 0, 0};
    };
    // Jump targets are instruction indexes: 5 is End and 0 the push. With n = 2 the loop pushes 0,
    // counts to 1, finds 1 < 2 and jumps back, pushes 1, counts to 2 and leaves. The test follows
    // the push, so one push happens even for n = 0.
    program.instrs = {Instr{static_cast<uint16_t>(Op::Call), 0, 0, 0, 0, 0, 0},
                      k(Kernel::kIAdd, 2, 2, 3),
                      k(Kernel::kILt, 5, 2, 4),
                      Instr{static_cast<uint16_t>(Op::JumpIfNone), 0, 0, 5, 0, 0, 5},
                      Instr{static_cast<uint16_t>(Op::Jump), 0, 0, 0, 0, 0, 0},
                      Instr{static_cast<uint16_t>(Op::End), 0, 0, 0, 0, 0, 0}};
    Executor ex(program, nullptr);
    for (auto _ : state) {
        ex.beginBatch();
        std::fill_n(ex.reg(1), kLanes, 0u);
        // The counter ends a run at n; left there, the next run would push once and stop.
        std::fill_n(ex.reg(2), kLanes, 0u);
        ex.run(1);
        benchmark::DoNotOptimize(ex.reg(1));
    }
}

// One runtime call on one lane over a large array or text, its operands made
// outside the timing: stable sorts of 1M random floats and of 1M ints of 100
// values, a search through and a sum over 16M numbers, a reversal of 4M;
// a comparison of two equal 16 MB texts, upper case and a strip of 16 MB,
// a split and a replacement in 4 MB, a join of 1M strings.
enum LongCall : int64_t {
    // These values index the shapes array in BM_WrangleLongCall, so both need the same order, and
    // the registration runs from kSortFloats to kJoin, which have to stay first and last.
    kSortFloats,
    kArgsortInts,
    kFind,
    kSum,
    kReverse,
    kCompare,
    kUpper,
    kStrip,
    kSplit,
    kReplace,
    kJoin
};

void BM_WrangleLongCall(benchmark::State& state) {
    constexpr Type kIntT = 1, kFloatT = 2, kStringT = 9;
    const auto which = static_cast<LongCall>(state.range(0));
    // One call: regs and types run side by side, with the result in register 1 and the operands
    // from register 2 on. The -1 of the split names no register.
    struct Shape {
        RuntimeFn fn;
        std::vector<int32_t> regs;
        std::vector<Type> types;
        int32_t cls;
    };
    const Shape shapes[] = {
        {rt::arrSort, {1, 2}, {kFloatT | kArrayFlag, kFloatT | kArrayFlag}, 0},
        {rt::arrArgsort, {1, 2}, {kIntT | kArrayFlag, kIntT | kArrayFlag}, 0},
        {rt::arrFind, {1, 2, 3}, {kIntT, kIntT | kArrayFlag, kIntT}, 0},
        {rt::arrReduce, {1, 2}, {kFloatT, kFloatT | kArrayFlag}, 0},
        {rt::arrReverse, {1, 2}, {kIntT | kArrayFlag, kIntT | kArrayFlag}, 0},
        {rt::strCompare, {1, 2, 3}, {kIntT, kStringT, kStringT}, 0},
        {rt::strCase, {1, 2}, {kStringT, kStringT}, 1},
        {rt::strStrip, {1, 2}, {kStringT, kStringT}, 0},
        {rt::strSplit, {1, 2, -1}, {kStringT | kArrayFlag, kStringT, kStringT}, 0},
        {rt::strReplace, {1, 2, 3, 4}, {kStringT, kStringT, kStringT, kStringT}, 0},
        {rt::strJoin, {1, 2, 3}, {kStringT, kStringT | kArrayFlag, kStringT}, 0},
    };
    const Shape& shape = shapes[which];
    Program program;
    program.registerCount = 5;
    CallDesc call;
    call.fn = shape.fn;
    call.regs = shape.regs;
    call.types = shape.types;
    call.cls = shape.cls;
    program.calls = {call};
    program.instrs = {Instr{static_cast<uint16_t>(Op::Call), 0, 0, 0, 0, 0, 0},
                      Instr{static_cast<uint16_t>(Op::End), 0, 0, 0, 0, 0, 0}};
    Executor ex(program, nullptr);

    // A fixed seed, so that each run sorts the same data.
    std::mt19937 random(3);
    // The elements of the array operand. It stays empty for calls that take only texts, which the
    // timed loop uses to tell them apart.
    std::vector<uint32_t> words;
    const auto count = [&](size_t n) {
        words.resize(n);
    };
    switch (which) {
        case kSortFloats:
            count(1000000);
            for (uint32_t& w : words) {
                w = std::bit_cast<uint32_t>(static_cast<float>(random() % 1000000) * 0.001f);
            }
            break;
        case kArgsortInts:
            count(1000000);
            for (uint32_t& w : words) {
                // About 10,000 elements share each value, so the sort has long runs of ties to
                // keep in order.
                w = random() % 100;
            }
            break;
        case kFind:
        case kSum:
            count(16000000);
            for (size_t i = 0; i < words.size(); ++i) {
                // The find elements stay below 1000, so the 5000 looked for makes it pass all 16M.
                // The halves add up to 8,000,000, under 2^23, so even a float total holds each
                // partial sum exactly.
                words[i] = which == kFind ? static_cast<uint32_t>(i % 1000) : std::bit_cast<uint32_t>(0.5f);
            }
            break;
        case kReverse:
            count(4000000);
            for (size_t i = 0; i < words.size(); ++i) {
                words[i] = static_cast<uint32_t>(i);
            }
            break;
        case kJoin:
            count(1000000);
            for (size_t i = 0; i < words.size(); ++i) {
                // Only 977 different texts, "0" to "976", are spread over the million elements.
                words[i] = static_cast<uint32_t>(ex.addBaseString(std::to_string(i % 977)));
            }
            break;
        default:
            break;
    }
    // Repeats whole pieces until the size is reached, so it can overshoot: 7-byte pieces for
    // 4,000,000 bytes give 4,000,003. An empty piece would never end the loop.
    const auto text = [](const std::string& piece, size_t bytes) {
        std::string out;
        while (out.size() < bytes) {
            out += piece;
        }
        return out;
    };
    // The texts of the operand registers.
    std::vector<std::pair<int32_t, std::string>> texts;
    switch (which) {
        case kFind:
            ex.reg(3)[0] = 5000;  // no element holds it
            break;
        case kCompare:
            // Equal to the last byte, so no difference ends the comparison early.
            texts = {{2, text("abcdefgh", 16000000)}, {3, text("abcdefgh", 16000000)}};
            break;
        case kUpper:
            texts = {{2, text("abcdefgh", 16000000)}};
            break;
        case kStrip:
            texts = {{2, std::string(8000000, ' ') + "x" + std::string(8000000, '\t')}};
            break;
        case kSplit:
            texts = {{2, text("ab  cd ", 4000000)}};
            break;
        case kReplace:
            // A million pieces with two hits each make 2M replacements, and every "abcb" grows
            // from 4 bytes to the 8 of "axyzcxyz".
            texts = {{2, text("abcb", 4000000)}, {3, "b"}, {4, "xyz"}};
            break;
        case kJoin:
            texts = {{3, ", "}};
            break;
        default:
            break;
    }
    for (const auto& [reg, content] : texts) {
        // Set once in lane 0, the only lane run, and kept for all iterations, as the result goes
        // to register 1.
        ex.reg(reg)[0] = static_cast<uint32_t>(ex.addBaseString(content));
    }
    for (auto _ : state) {
        state.PauseTiming();
        ex.beginBatch();
        if (!words.empty()) {
            const int32_t handle = ex.newArray();
            // A fresh copy for each iteration, made while the clock is paused, so the call meets
            // the words in their first order and the copying is not measured.
            ex.arrays[static_cast<size_t>(handle)].assign(words.begin(), words.end());
            ex.reg(2)[0] = static_cast<uint32_t>(handle);
        }
        state.ResumeTiming();
        ex.run(1);
        benchmark::DoNotOptimize(ex.reg(1)[0]);
    }
}

// Which targets exist is known only at run time, so these benchmarks are registered by code during
// static initialization, which also fills the tables outside any timing.
const bool kRegistered = [] {
    for (int k = 0; k < kKernelCount; ++k) {
        for (const Table& table : tables()) {
            benchmark::RegisterBenchmark(
                (std::string("BM_Kernel/") + kKernelNames[k] + "/" + table.name).c_str(), BM_Kernel,
                table.entries[k]);
        }
    }
    for (const Table& table : tables()) {
        benchmark::RegisterBenchmark(("BM_WrangleProgramStraight/" + table.name).c_str(), BM_ProgramStraight,
                                     &table);
    }
    return true;
}();

}  // namespace

BENCHMARK(BM_ProgramThroughTheExecutor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerlinLanes);
BENCHMARK(BM_PerlinScalar);
// Ten times the pushes should take about ten times as long if the cost of one push does not depend
// on the array's length.
BENCHMARK(BM_ArrayPushes)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WrangleLongCall)->DenseRange(kSortFloats, kJoin)->Unit(benchmark::kMillisecond);
