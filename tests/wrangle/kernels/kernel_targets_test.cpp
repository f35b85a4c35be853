// The kernel family across targets: exact kernels give the same bits on
// every target, the maths kernels agree within their fused and unfused
// groups and stay within Highway's documented error of a double reference.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "wrangle/kernels/kernel_test_support.h"

namespace zv::wrangle {
namespace {

using testing::bitsOf;
using testing::floatOf;

// Runs each kernel table from targetTables() over one shared operand set and compares the
// resulting words with another target's or with the C library. kTranscendental steers the two
// cross-target tests: a kernel listed here is skipped by the bit-exact comparison and taken up by
// the group comparison, so a kernel belongs to just one of them. operands() builds the inputs
// once, and runAll() feeds them through a kernel in blocks of 1024 lanes. Table entries are called
// directly, while anyLane and allLanes are called with the dispatch pinned through onTarget. The
// last tests cover the table that kernels() returns, including concurrent first calls.
const std::set<int> kTranscendental = {
    static_cast<int>(Kernel::kFPow),  static_cast<int>(Kernel::kFAtan2), static_cast<int>(Kernel::kFSin),
    static_cast<int>(Kernel::kFCos),  static_cast<int>(Kernel::kFTan),   static_cast<int>(Kernel::kFAsin),
    static_cast<int>(Kernel::kFAcos), static_cast<int>(Kernel::kFAtan),  static_cast<int>(Kernel::kFExp),
    static_cast<int>(Kernel::kFLog),  static_cast<int>(Kernel::kFLog10), static_cast<int>(Kernel::kFSinh),
    static_cast<int>(Kernel::kFCosh), static_cast<int>(Kernel::kFTanh),
};

// Operand triples: all pairs of the special words (c cycling through them),
// then random words.
struct Operands {
    // Parallel arrays: index i of each forms one triple. They must stay equally long, and runAll()
    // also needs that length to be a multiple of 1024.
    std::vector<uint32_t> a, b, c;
};

// Returns the same set on each call, so index i names the same triple in a kernel's output and in
// a failure message.
const Operands& operands() {
    static const Operands ops = [] {
        const std::vector<uint32_t> special = {0x00000000u,
                                               0x80000000u,
                                               0x7F800000u,
                                               0xFF800000u,
                                               0x7FC00000u,
                                               0xFFC00000u,
                                               0x7FC00001u,
                                               0x7F800001u,
                                               0xFFBFFFFFu,
                                               0x00000001u,
                                               0x807FFFFFu,
                                               0x007FFFFFu,
                                               bitsOf(2147483520.0f),
                                               bitsOf(2147483648.0f),
                                               bitsOf(-2147483648.0f),
                                               bitsOf(9.2e18f),
                                               bitsOf(-9.2e18f),
                                               bitsOf(3e9f),
                                               bitsOf(-3e9f),
                                               0x7FFFFFFFu,
                                               bitsOf(1.0f),
                                               bitsOf(-1.0f),
                                               bitsOf(0.5f),
                                               bitsOf(-0.5f),
                                               bitsOf(2.5f),
                                               bitsOf(-2.5f),
                                               bitsOf(1e-10f),
                                               bitsOf(-1e-10f),
                                               1u,
                                               0xFFFFFFFFu,
                                               2u,
                                               31u,
                                               32u,
                                               33u,
                                               7u,
                                               0xFFFFFFF9u,
                                               3u,
                                               bitsOf(16777217.0f),
                                               bitsOf(1e30f),
                                               bitsOf(-1e30f)};
        Operands out;
        size_t k = 0;
        for (const uint32_t x : special) {
            for (const uint32_t y : special) {
                out.a.push_back(x);
                out.b.push_back(y);
                out.c.push_back(special[k++ % special.size()]);
            }
        }
        // The fixed seed makes a failing triple come back on the next run with the same standard
        // library.
        std::mt19937 random(12345);
        std::uniform_real_distribution<float> moderate(-100.0f, 100.0f);
        for (int i = 0; i < 100000; ++i) {
            for (auto* v : {&out.a, &out.b, &out.c}) {
                // Even rounds give three floats between -100 and 100, where ordinary arithmetic
                // happens; odd rounds give three raw 32-bit words, which may be NaNs, infinities,
                // subnormals or plain integers.
                v->push_back(i % 2 ? random() : bitsOf(moderate(random)));
            }
        }
        // Zero triples fill the last block, because runAll() has no path for a partial one: 40 *
        // 40 special pairs and 100000 random triples make 101600, and 800 more reach 102400, or
        // 100 blocks.
        while (out.a.size() % 1024) {
            out.a.push_back(0);
            out.b.push_back(0);
            out.c.push_back(0);
        }
        return out;
    }();
    return ops;
}

// Gives one output word per operand triple, in the same order, so the results of two targets can
// be compared index by index.
std::vector<uint32_t> runAll(KernelFn kernel) {
    const Operands& ops = operands();
    std::vector<uint32_t> out(ops.a.size());
    for (size_t i = 0; i < out.size(); i += 1024) {
        // Seeding dst with c gives a kernel that reads it the same varied input on each target;
        // the vector's own zeros would exercise far less.
        std::copy_n(ops.c.data() + i, 1024, out.data() + i);  // kMovM reads dst
        kernel(out.data() + i, ops.a.data() + i, ops.b.data() + i, ops.c.data() + i, 1024);
    }
    return out;
}

TEST(KernelTargets, BuildHasTheScalarFallbackAndTheProcessorsTargets) {
    std::set<std::string> names;
    for (const auto& table : testing::targetTables()) {
        names.insert(table.name);
    }
    EXPECT_TRUE(names.count("SCALAR") || names.count("EMU128"));
    // With a single table the cross-target loops below would have no pair to compare and would
    // pass without testing anything.
    EXPECT_GE(names.size(), 2u);
    const std::set<std::string> known = {"SCALAR", "EMU128", "SSSE3", "SSE4", "AVX2", "AVX3", "AVX3_DL"};
    // No target is pinned here, so this is the name of the one that normal dispatch picks on this
    // processor. A name outside the list fails the test.
    EXPECT_TRUE(known.count(simdTargetName())) << simdTargetName();
}

TEST(KernelTargets, ExactKernelsGiveTheSameBitsOnEveryTarget) {
    const auto& tables = testing::targetTables();
    for (int k = 0; k < kKernelCount; ++k) {
        if (kTranscendental.count(k)) {
            continue;
        }
        // The first table serves as reference for all the others. Words are compared as integers,
        // so NaN payloads and the sign of zero count too.
        const std::vector<uint32_t> reference = runAll(tables.front().entries[k]);
        for (size_t t = 1; t < tables.size(); ++t) {
            const std::vector<uint32_t> got = runAll(tables[t].entries[k]);
            size_t mismatches = 0;
            size_t first = 0;
            for (size_t i = 0; i < got.size(); ++i) {
                // The count goes up only when the words differ, and only the first difference sets
                // the index. If lanes 5 and 9 differ, mismatches ends at 2 and first stays 5.
                if (got[i] != reference[i] && mismatches++ == 0) {
                    first = i;
                }
            }
            EXPECT_EQ(mismatches, 0u)
                << "kernel " << k << " on " << tables[t].name << " against " << tables.front().name
                << ", first at a 0x" << std::hex << operands().a[first] << " b 0x" << operands().b[first]
                << ": 0x" << got[first] << " instead of 0x" << reference[first];
        }
    }
}

// The floored modulo as the C library's remainder gives it.
uint32_t libraryModulo(uint32_t a, uint32_t b) {
    const float x = floatOf(a);
    const float y = floatOf(b);
    float r = 0.0f;
    // A divisor of either zero skips fmod, which would return NaN, and leaves the result at +0. A
    // NaN divisor compares unequal to zero and so still goes through fmod.
    if (y != 0.0f) {
        r = std::fmod(x, y);
        // fmod takes the sign of x, a floored modulo that of y, so a nonzero remainder of the
        // wrong sign moves by one divisor: -7 mod 3 gives -1, then 2, and 7 mod -3 gives 1, then
        // -2. A zero remainder is left alone, since adding y would turn it into y itself.
        if (r != 0.0f && (r < 0.0f) != (y < 0.0f)) {
            r += y;
        }
    }
    return bitsOf(r);
}

// The modulo kernel takes small quotients in doubles and the others in
// integers: both against the library on the operand set, on pairs whose
// quotient sits just beside an integer, and on quotients around 2^24.
TEST(KernelTargets, FModEqualsTheLibraryRemainderOnEveryTarget) {
    // A copy, because the pairs added below must not reach the shared set that the other tests
    // use.
    Operands ops = operands();
    std::mt19937 random(99);
    std::uniform_real_distribution<float> divisor(0.001f, 1000.0f);
    std::uniform_int_distribution<int32_t> quotient(-20000000, 20000000);
    std::uniform_int_distribution<int> nudge(-2, 2);
    for (int i = 0; i < 65536; ++i) {
        const float y = i % 2 ? divisor(random) : -divisor(random);
        // Two rounds in three keep the quotient within -4095 to 4095; the third uses the whole
        // range, which passes 2^24 = 16777216 on both sides.
        const float q = static_cast<float>(i % 3 ? quotient(random) % 4096 : quotient(random));
        // Adding to the bit pattern moves x by up to two neighbouring floats. A negative nudge
        // wraps as unsigned and so subtracts: 0x3F800000 with -1 becomes 0x3F7FFFFF, the float
        // just below 1. A zero product nudged down turns into a NaN word.
        const uint32_t x = bitsOf(q * y) + static_cast<uint32_t>(nudge(random));
        ops.a.push_back(x);
        ops.b.push_back(bitsOf(y));
        ops.c.push_back(0);
    }
    for (const auto& table : testing::targetTables()) {
        SCOPED_TRACE(table.name);
        const KernelFn kernel = table.entries[static_cast<int>(Kernel::kFMod)];
        std::vector<uint32_t> out(1024);
        size_t mismatches = 0;
        // The 65536 added pairs are 64 whole blocks on top of the 100 from operands(), so this
        // bound leaves no pair out.
        for (size_t i = 0; i + 1024 <= ops.a.size(); i += 1024) {
            kernel(out.data(), ops.a.data() + i, ops.b.data() + i, ops.c.data() + i, 1024);
            for (size_t k = 0; k < 1024; ++k) {
                const uint32_t expected = libraryModulo(ops.a[i + k], ops.b[i + k]);
                // Each mismatch is counted but only the first five are printed, which keeps a
                // broken kernel from flooding the log; the check after the loop still sees the
                // total.
                if (out[k] != expected && mismatches++ < 5) {
                    ADD_FAILURE() << std::hex << "a 0x" << ops.a[i + k] << " b 0x" << ops.b[i + k] << ": 0x"
                                  << out[k] << " instead of 0x" << expected;
                }
            }
        }
        EXPECT_EQ(mismatches, 0u);
    }
}

// Searching backwards from position 0 can match only at the start, so this is a prefix test: AVX2,
// AVX3 and AVX3_DL are true, while SSE4, SSSE3, SCALAR and EMU128 are false.
bool fused(const std::string& name) {
    return name.rfind("AVX", 0) == 0;
}

TEST(KernelTargets, MathKernelsAgreeWithinTheirGroup) {
    const auto& tables = testing::targetTables();
    for (const int k : kTranscendental) {
        for (size_t t = 0; t < tables.size(); ++t) {
            for (size_t u = t + 1; u < tables.size(); ++u) {
                // A fused multiply-add rounds once where a separate multiply and add round twice,
                // so last bits may differ between the groups. Only pairs within one group are held
                // to equal bits.
                if (fused(tables[t].name) != fused(tables[u].name)) {
                    continue;
                }
                const auto x = runAll(tables[t].entries[k]);
                const auto y = runAll(tables[u].entries[k]);
                size_t bad = 0, first = 0;
                for (size_t i = 0; i < x.size(); ++i) {
                    // Two NaNs agree here whatever their payloads, unlike in the exact test. A NaN
                    // on one side only is still a mismatch.
                    const bool bothNaN = std::isnan(floatOf(x[i])) && std::isnan(floatOf(y[i]));
                    if (x[i] != y[i] && !bothNaN && bad++ == 0) {
                        first = i;
                    }
                }
                EXPECT_EQ(bad, 0u) << "kernel " << k << " on " << tables[t].name << " and " << tables[u].name
                                   << std::hex << " a 0x" << operands().a[first] << " b 0x"
                                   << operands().b[first] << ": 0x" << x[first] << " 0x" << y[first];
            }
        }
    }
}

// One row of the accuracy test: the first operand is drawn between lo and hi, the second between
// loB and hiB. Equal loB and hiB mark a kernel of one argument. The bound ulps is counted in float
// steps at the reference value.
struct Accuracy {
    Kernel kernel;
    std::function<double(double, double)> reference;
    float lo, hi, loB, hiB;
    double ulps;
};

// The gap from |v|, rounded to float, up to the next float: about 1.19e-7 at 1.0. The floor of
// 1e-38 matters for references at or near zero, where the gap shrinks to about 1.4e-45 and would
// blow up a negligible error.
double ulpOf(double v) {
    const float f = static_cast<float>(std::fabs(v));
    return std::max(static_cast<double>(std::nextafter(f, INFINITY) - f), 1e-38);
}

TEST(KernelTargets, MathKernelsStayWithinTheirErrorOfADoubleReference) {
    const std::vector<Accuracy> rows = {
        {Kernel::kFSin, [](double x, double) { return std::sin(x); }, -100.0f, 100.0f, 0, 0, 3},
        {Kernel::kFCos, [](double x, double) { return std::cos(x); }, -100.0f, 100.0f, 0, 0, 3},
        {Kernel::kFTan, [](double x, double) { return std::tan(x); }, -1.4f, 1.4f, 0, 0, 8},
        {Kernel::kFAsin, [](double x, double) { return std::asin(x); }, -1.0f, 1.0f, 0, 0, 2},
        {Kernel::kFAcos, [](double x, double) { return std::acos(x); }, -1.0f, 1.0f, 0, 0, 2},
        {Kernel::kFAtan, [](double x, double) { return std::atan(x); }, -50.0f, 50.0f, 0, 0, 3},
        {Kernel::kFExp, [](double x, double) { return std::exp(x); }, -80.0f, 80.0f, 0, 0, 1},
        {Kernel::kFLog, [](double x, double) { return std::log(x); }, 1e-6f, 1e6f, 0, 0, 4},
        {Kernel::kFLog10, [](double x, double) { return std::log10(x); }, 1e-6f, 1e6f, 0, 0, 2},
        {Kernel::kFSinh, [](double x, double) { return std::sinh(x); }, -80.0f, 80.0f, 0, 0, 4},
        {Kernel::kFCosh, [](double x, double) { return std::cosh(x); }, -80.0f, 80.0f, 0, 0, 3},
        {Kernel::kFTanh, [](double x, double) { return std::tanh(x); }, -10.0f, 10.0f, 0, 0, 4},
        {Kernel::kFAtan2, [](double y, double x) { return std::atan2(y, x); }, -10.0f, 10.0f, -10.0f, 10.0f,
         4},
        {Kernel::kFPow, [](double a, double b) { return std::pow(a, b); }, 0.01f, 10.0f, -4.0f, 4.0f, 40},
    };
    // One generator runs on through all tables and rows, so each target is measured on different
    // samples. Adding or reordering rows changes the samples of those that follow.
    std::mt19937 random(7);
    for (const auto& table : testing::targetTables()) {
        SCOPED_TRACE(table.name);
        for (const Accuracy& row : rows) {
            std::uniform_real_distribution<float> da(row.lo, row.hi), db(row.loB, row.hiB);
            std::vector<uint32_t> a(4096), b(4096), dst(4096);
            for (size_t i = 0; i < a.size(); ++i) {
                a[i] = bitsOf(da(random));
                b[i] = bitsOf(row.loB < row.hiB ? db(random) : 0.0f);
            }
            // The kernel signature takes three operands, so b is passed again to fill the third.
            table.entries[static_cast<int>(row.kernel)](dst.data(), a.data(), b.data(), b.data(), a.size());
            double worst = 0;
            size_t at = 0;
            for (size_t i = 0; i < a.size(); ++i) {
                const double ref = row.reference(floatOf(a[i]), floatOf(b[i]));
                const double error = std::fabs(floatOf(dst[i]) - ref) / ulpOf(ref);
                if (error > worst) {
                    worst = error;
                    at = i;
                }
            }
            // The reference is an unrounded double, and even a correctly rounded float can lie
            // half a step away from it. A row with bound 3 therefore passes up to 3.5.
            EXPECT_LE(worst, row.ulps + 0.5) << "kernel " << static_cast<int>(row.kernel) << " at "
                                             << floatOf(a[at]) << ", " << floatOf(b[at]);
        }
    }
}

// x = -0 counts as not negative; NaN gives the word 0x7FFFFFFF.
TEST(KernelTargets, Atan2CoversEverySignZeroInfinityAndNaNPair) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> values = {0.0f, -0.0f, 1.0f, -1.0f, inf, -inf, nan};
    for (const auto& table : testing::targetTables()) {
        SCOPED_TRACE(table.name);
        for (const float y : values) {
            for (const float x : values) {
                // All 16 lanes hold the same pair, enough to fill a 512-bit vector, so checking
                // lane 0 is enough for the value.
                std::vector<uint32_t> a(16, bitsOf(y)), b(16, bitsOf(x)), dst(16);
                table.entries[static_cast<int>(Kernel::kFAtan2)](dst.data(), a.data(), b.data(), b.data(),
                                                                 16);
                SCOPED_TRACE(::testing::Message() << "atan2(" << y << ", " << x << ")");
                if (std::isnan(x) || std::isnan(y)) {
                    EXPECT_EQ(dst[0], 0x7FFFFFFFu);
                    continue;
                }
                // The library tells the zeros apart: atan2(0, -0) is pi but atan2(0, 0) is 0.
                // Replacing -0 by +0 gives the result expected of the kernel.
                const float expected = std::atan2(y, x == 0.0f ? 0.0f : x);
                // The sign needs its own check, because EXPECT_NEAR treats -0 and +0 as equal, as
                // for atan2(-0, 1).
                EXPECT_EQ(std::signbit(floatOf(dst[0])), std::signbit(expected));
                // Floats between 2 and 4 lie about 2.4e-7 apart, so a result such as pi must match
                // exactly, while pi/2 may be one step off.
                EXPECT_NEAR(floatOf(dst[0]), expected, 2e-7f);
            }
        }
    }
}

// Five words at the very end of a readable page: a sixth read would fault.
TEST(KernelTargets, LaneTestsReadExactlyTheirWords) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* block = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    ASSERT_EQ(mprotect(static_cast<char*>(block) + page, page, PROT_NONE), 0);
    // The pointer starts five words before the protected second page, so words[4] is the last
    // readable word.
    auto* words = reinterpret_cast<uint32_t*>(static_cast<char*>(block) + page) - 5;
    for (const auto& table : testing::targetTables()) {
        SCOPED_TRACE(table.name);
        testing::onTarget(table.target, [&] {
            std::fill_n(words, 5, 0u);
            words[4] = 9;
            EXPECT_TRUE(anyLane(words, 5));
            // The only nonzero word lies just past this count, so a true result would mean that it
            // had been looked at.
            EXPECT_FALSE(anyLane(words, 4));
            // With no lanes, anyLane is false and allLanes is true, the usual results for an empty
            // set.
            EXPECT_FALSE(anyLane(words, 0));
            EXPECT_FALSE(allLanes(words, 5));
            std::fill_n(words, 5, 1u);
            EXPECT_TRUE(allLanes(words, 5));
            EXPECT_TRUE(allLanes(words, 0));
            words[4] = 0;
            EXPECT_FALSE(allLanes(words, 5));
            EXPECT_TRUE(allLanes(words, 4));
        });
    }
    munmap(block, 2 * page);
}

TEST(KernelTargets, KernelTableIsTheSameForEveryCaller) {
    EXPECT_EQ(kernels(), kernels());
}

// In a fresh process, so that these threads make the first calls.
TEST(KernelTargetsDeathTest, ConcurrentFirstCallsAllGetTheCompleteTable) {
    // This style starts the test program anew for the child. A plain fork would inherit a process
    // in which earlier tests may already have called kernels().
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::vector<const KernelFn*> seen(8);
            std::vector<std::thread> threads;
            for (size_t i = 0; i < seen.size(); ++i) {
                // Each thread writes only its own element of a vector that never grows, so no lock
                // is needed; the joins come before the first read.
                threads.emplace_back([&seen, i] { seen[i] = kernels(); });
            }
            for (auto& t : threads) {
                t.join();
            }
            bool complete = true;
            for (const KernelFn* table : seen) {
                // Every thread must have got the same address and a table with no null entry. The
                // exit code carries the verdict to the parent process.
                complete = complete && table == seen[0] &&
                           std::all_of(table, table + kKernelCount, [](KernelFn f) { return f != nullptr; });
            }
            std::exit(complete ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zv::wrangle
