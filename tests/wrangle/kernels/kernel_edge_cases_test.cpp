// The kernels' defined results at their edges, on every target.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "wrangle/kernels/kernel_test_support.h"

namespace zv::wrangle {
namespace {

using testing::bitsOf;
using testing::floatOf;
using testing::wordOf;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kPi = 3.14159265358979f;
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();

// One call of a kernel with its operands and result as raw 32-bit words. A tolerance of 0 compares
// bits, which tells -0.0 from 0.0; results that may differ slightly between targets carry a
// tolerance instead.
struct Case {
    Kernel kernel;
    uint32_t a, b, c;
    uint32_t expected;
    float tolerance;  // > 0: compare as floats within it
};

// A row with one float operand; the unused words are 0. Some expected values follow from float
// rounding: the fraction of -1e-10 is -1e-10 - (-1), which is nearest to 1.0, so kFFrac can return
// 1 itself.
Case f1(Kernel k, float a, float expected, float tol = 0.0f) {
    return {k, bitsOf(a), 0, 0, bitsOf(expected), tol};
}
// A row with two float operands. The kFMod results match a truncated remainder with the divisor
// added when the signs differ: -5.5 by 2 leaves -1.5, then 0.5, and -1 by infinity becomes
// infinity. kFRint behaves as floor(x + 0.5), so -2.5 gives -2, and 0.49999997 gives 1 because the
// sum already rounds to 1.0. kFMin and kFMax return the second operand for equal zeros or a NaN in
// the first.
Case f2(Kernel k, float a, float b, float expected, float tol = 0.0f) {
    return {k, bitsOf(a), bitsOf(b), 0, bitsOf(expected), tol};
}
// A row with three float operands. For kFClamp the upper bound is applied last, so 5 between 3 and
// 1 gives 1, and a NaN value ends at the lower bound.
Case f3(Kernel k, float a, float b, float c, float expected) {
    return {k, bitsOf(a), bitsOf(b), bitsOf(c), bitsOf(expected), 0.0f};
}
// A row with float operands and an integer result, used for comparisons and tests. A NaN operand
// makes the comparisons give 0, except kFNe, which gives 1.
Case fi(Kernel k, float a, float b, int32_t expected) {
    return {k, bitsOf(a), bitsOf(b), 0, wordOf(expected), 0.0f};
}
// A row with two integer operands. Shift counts use their low five bits: 33 shifts by 1, and -1
// shifts by 31. kIDiv truncates, so -7 / 2 is -3, while kIMod takes the divisor's sign, so -7 by 3
// is 2; quotient and remainder therefore do not always rebuild the dividend. Overflow wraps, as in
// kIntMin / -1, which stays kIntMin.
Case i2(Kernel k, int32_t a, int32_t b, int32_t expected) {
    return {k, wordOf(a), wordOf(b), 0, wordOf(expected), 0.0f};
}
// A row of plain words, for kernels with three integer operands or ones that only move bits. kSel
// takes b for a nonzero a, not just for an all-ones mask, and kMov must keep even the payload of a
// NaN.
Case w3(Kernel k, uint32_t a, uint32_t b, uint32_t c, uint32_t expected) {
    return {k, a, b, c, expected, 0.0f};
}

// Built on the first call and shared by every target, so all of them are held to the same results.
const std::vector<Case>& cases() {
    using K = Kernel;
    // Division by zero gives 0, for floats and integers alike. For a negative base kFPow rounds
    // the exponent to the nearest integer, halves away from zero: -8 to the 1/3 is -8 to the 0, so
    // 1, and -2 to the 2.5 is -2 cubed, so -8. kFAsin and kFAcos clamp their operand to -1..1.
    // kF2I truncates and then keeps the low 32 bits, so 3e9 becomes 3e9 - 4294967296 =
    // -1294967296; NaN, infinity and 1e19, which is beyond 64-bit integers, give 0.
    static const std::vector<Case> table = {
        f2(K::kFDiv, 1.0f, 0.0f, 0.0f),
        f2(K::kFDiv, 1.0f, -0.0f, 0.0f),
        f2(K::kFDiv, 0.0f, 0.0f, 0.0f),
        f2(K::kFDiv, -3.0f, -0.0f, 0.0f),
        f2(K::kFMod, 5.5f, 2.0f, 1.5f),
        f2(K::kFMod, -5.5f, 2.0f, 0.5f),
        f2(K::kFMod, 5.5f, -2.0f, -0.5f),
        f2(K::kFMod, -4.0f, 2.0f, -0.0f),
        f2(K::kFMod, -1.0f, kInf, kInf),
        f2(K::kFMod, 7.0f, 0.0f, 0.0f),
        f2(K::kFMod, 7.0f, -0.0f, 0.0f),
        f2(K::kFMin, kNaN, 1.0f, 1.0f),
        f2(K::kFMin, -0.0f, 0.0f, 0.0f),
        f2(K::kFMax, 0.0f, -0.0f, -0.0f),
        f2(K::kFMax, kNaN, 2.0f, 2.0f),
        f3(K::kFClamp, kNaN, 0.0f, 1.0f, 0.0f),
        f3(K::kFClamp, 5.0f, 3.0f, 1.0f, 1.0f),
        f3(K::kFClamp, 0.5f, 0.0f, 1.0f, 0.5f),
        f3(K::kFMadd, 2.0f, 3.0f, 1.0f, 7.0f),
        f3(K::kFLerp, 1.0f, 3.0f, 0.5f, 2.0f),
        f1(K::kFNeg, 0.0f, -0.0f),
        f1(K::kFAbs, -0.0f, 0.0f),
        f2(K::kFRint, 2.5f, 0.0f, 3.0f),
        f2(K::kFRint, -2.5f, 0.0f, -2.0f),
        f2(K::kFRint, 0.49999997f, 0.0f, 1.0f),
        f1(K::kFFrac, -0.25f, 0.75f),
        f1(K::kFFrac, -1e-10f, 1.0f),
        f1(K::kFFrac, -0.0f, 0.0f),
        f1(K::kFFloor, -0.0f, -0.0f),
        f1(K::kFFloor, -0.5f, -1.0f),
        f1(K::kFFloor, 0.5f, 0.0f),
        f1(K::kFCeil, -0.5f, -0.0f),
        f1(K::kFCeil, -0.0f, -0.0f),
        f1(K::kFCeil, 0.5f, 1.0f),
        f1(K::kFTrunc, -0.5f, -0.0f),
        f1(K::kFTrunc, -2.7f, -2.0f),
        f1(K::kFSign, -0.0f, 0.0f),
        f1(K::kFSign, kNaN, 0.0f),
        f1(K::kFSign, -3.0f, -1.0f),
        f1(K::kFSqrt, -1.0f, 0.0f),
        f1(K::kFSqrt, -0.0f, -0.0f),
        f1(K::kFSqrt, 4.0f, 2.0f),
        f1(K::kFLog, 0.0f, 0.0f),
        f1(K::kFLog, -1.0f, 0.0f),
        f1(K::kFLog10, 1000.0f, 3.0f, 1e-6f),
        f1(K::kFExp, -105.0f, 0.0f),
        f1(K::kFExp, kNaN, 0.0f),
        f1(K::kFAsin, 2.0f, kPi / 2, 1e-6f),
        f1(K::kFAcos, -3.0f, kPi, 1e-6f),
        f1(K::kFAcos, 3.0f, 0.0f, 1e-6f),
        f1(K::kFAsin, kNaN, kPi / 2, 1e-6f),
        f2(K::kFAtan2, 0.0f, -1.0f, kPi, 1e-6f),
        f2(K::kFAtan2, -0.0f, -1.0f, -kPi, 1e-6f),
        f2(K::kFAtan2, 0.0f, -0.0f, 0.0f),
        f2(K::kFAtan2, 1.0f, 0.0f, kPi / 2, 1e-6f),
        f2(K::kFAtan2, kInf, kInf, kPi / 4, 1e-6f),
        f2(K::kFAtan2, -kInf, kInf, -kPi / 4, 1e-6f),
        f2(K::kFPow, -8.0f, 1.0f / 3.0f, 1.0f),
        f2(K::kFPow, -2.0f, 2.5f, -8.0f),
        f2(K::kFPow, -2.0f, -2.5f, -0.125f),
        f2(K::kFPow, 0.0f, 0.0f, 1.0f),
        f2(K::kFPow, 0.0f, -1.0f, kInf),
        f2(K::kFPow, 2.0f, kNaN, 0.0f),
        f2(K::kFPow, 2.0f, 10.0f, 1024.0f, 1e-3f),
        f1(K::kFTanh, 20.0f, 1.0f),
        f1(K::kFTanh, -20.0f, -1.0f),
        f1(K::kFCosh, 0.0f, 1.0f, 1e-7f),
        f1(K::kFCosh, kNaN, 0.0f),
        f1(K::kFTan, 0.7853982f, 1.0f, 1e-6f),
        fi(K::kFEq, -0.0f, 0.0f, 1),
        fi(K::kFEq, kNaN, kNaN, 0),
        fi(K::kFNe, kNaN, 0.0f, 1),
        fi(K::kFLt, kNaN, 1.0f, 0),
        fi(K::kFGe, kNaN, 1.0f, 0),
        fi(K::kFLe, 1.0f, 1.0f, 1),
        fi(K::kFIsFinite, kInf, 0.0f, 0),
        fi(K::kFIsFinite, 3.0f, 0.0f, 1),
        fi(K::kFIsNan, kNaN, 0.0f, 1),
        i2(K::kIDiv, 7, 0, 0),
        i2(K::kIDiv, -7, 2, -3),
        i2(K::kIDiv, kIntMin, -1, kIntMin),
        i2(K::kIMod, -7, 3, 2),
        i2(K::kIMod, 7, -3, -2),
        i2(K::kIMod, 7, 0, 0),
        i2(K::kIMod, kIntMin, -1, 0),
        i2(K::kIShl, 1, 33, 2),
        i2(K::kIShl, 1, -1, kIntMin),
        i2(K::kIShr, -8, 1, -4),
        i2(K::kIShrU, -8, 1, 0x7FFFFFFC),
        i2(K::kINeg, kIntMin, 0, kIntMin),
        i2(K::kIAbs, kIntMin, 0, kIntMin),
        i2(K::kIAbs, -5, 0, 5),
        i2(K::kINot, 5, 0, 0),
        i2(K::kINot, 0, 0, 1),
        i2(K::kIBool, -3, 0, 1),
        i2(K::kIMask, 2, 0, -1),
        i2(K::kIBNot, 0, 0, -1),
        i2(K::kIAdd, std::numeric_limits<int32_t>::max(), 1, kIntMin),
        i2(K::kIMul, 65536, 65536, 0),
        i2(K::kIAndNot, 0xFF, 0x0F, 0xF0),
        w3(K::kIClamp, wordOf(9), wordOf(3), wordOf(1), wordOf(1)),
        w3(K::kIClamp, wordOf(-9), wordOf(-3), wordOf(1), wordOf(-3)),
        i2(K::kILe, 2, 2, 1),
        i2(K::kIGe, 1, 2, 0),
        {K::kF2I, bitsOf(2.9f), 0, 0, wordOf(2), 0.0f},
        {K::kF2I, bitsOf(-2.9f), 0, 0, wordOf(-2), 0.0f},
        {K::kF2I, bitsOf(3e9f), 0, 0, wordOf(-1294967296), 0.0f},
        {K::kF2I, bitsOf(-3e9f), 0, 0, wordOf(1294967296), 0.0f},
        {K::kF2I, bitsOf(kNaN), 0, 0, 0, 0.0f},
        {K::kF2I, bitsOf(kInf), 0, 0, 0, 0.0f},
        {K::kF2I, bitsOf(1e19f), 0, 0, 0, 0.0f},
        {K::kF2I, bitsOf(2147483520.0f), 0, 0, wordOf(2147483520), 0.0f},
        {K::kI2F, wordOf(16777217), 0, 0, bitsOf(16777216.0f), 0.0f},
        w3(K::kSel, 0, 11, 22, 22),
        w3(K::kSel, 1, 11, 22, 11),
        w3(K::kSel, 0xFFFFFFFFu, 11, 22, 11),
        w3(K::kMov, 0x7FC00001u, 0, 0, 0x7FC00001u),
    };
    return table;
}

// Every case in its own lane of one 64-lane run per kernel.
TEST(KernelEdgeCases, EveryTargetGivesTheDefinedResults) {
    for (const auto& table : testing::targetTables()) {
        SCOPED_TRACE(table.name);
        for (const Case& row : cases()) {
            // The row's operands fill all 64 lanes, so each lane must give the same result. The
            // starting pattern in dst makes a lane that was not written show up.
            std::vector<uint32_t> a(64, row.a), b(64, row.b), c(64, row.c), dst(64, 0xDEADBEEFu);
            table.entries[static_cast<int>(row.kernel)](dst.data(), a.data(), b.data(), c.data(), 64);
            SCOPED_TRACE(::testing::Message() << "kernel " << static_cast<int>(row.kernel) << " a 0x"
                                              << std::hex << row.a << " b 0x" << row.b << " c 0x" << row.c);
            // Looks at lanes 0, 21, 42 and 63: both ends of the run and two places between them.
            for (int lane = 0; lane < 64; lane += 21) {
                if (row.tolerance > 0.0f) {
                    EXPECT_NEAR(floatOf(dst[lane]), floatOf(row.expected), row.tolerance);
                } else {
                    EXPECT_EQ(dst[lane], row.expected);
                }
            }
        }
    }
}

// Kernels that convert to integers on the way: a NaN lane (either sign) gives
// NaN, or 0 where the kernel defines it so, and its neighbours keep the
// results they have without it.
TEST(KernelEdgeCases, NaNLanesOfConvertingKernelsStayInTheirLane) {
    // A kernel and what a NaN lane becomes: NaN when the flag is true, otherwise a word of zero
    // bits.
    struct Row {
        Kernel kernel;
        bool nanGivesNaN;
    };
    const std::vector<Row> rows = {{Kernel::kFSin, true},   {Kernel::kFCos, true},  {Kernel::kFTan, true},
                                   {Kernel::kFSinh, true},  {Kernel::kFTanh, true}, {Kernel::kFExp, false},
                                   {Kernel::kFCosh, false}, {Kernel::kF2I, false}};
    std::vector<uint32_t> plain(64), mixed(64);
    for (uint32_t i = 0; i < 64; ++i) {
        // Ordinary operands from -24 to 23.25 in steps of 0.75.
        plain[i] = bitsOf(0.75f * (static_cast<float>(i) - 32.0f));
        // Every third lane becomes a NaN, with a clear sign bit for even lanes and a set one for
        // odd lanes: lane 0 is positive, lane 3 negative. Lanes 1 and 2 keep their plain values,
        // so NaN lanes always have ordinary neighbours.
        mixed[i] = i % 3 ? plain[i] : (i % 2 ? 0xFFC00001u : 0x7FC00000u);
    }
    for (const auto& table : testing::targetTables()) {
        SCOPED_TRACE(table.name);
        for (const Row& row : rows) {
            SCOPED_TRACE(::testing::Message() << "kernel " << static_cast<int>(row.kernel));
            const KernelFn kernel = table.entries[static_cast<int>(row.kernel)];
            std::vector<uint32_t> expected(64), got(64);
            // The reference comes from the same kernel of the same target, so the comparison below
            // can be exact even where targets round differently.
            kernel(expected.data(), plain.data(), plain.data(), plain.data(), 64);
            kernel(got.data(), mixed.data(), mixed.data(), mixed.data(), 64);
            for (uint32_t i = 0; i < 64; ++i) {
                if (i % 3) {
                    EXPECT_EQ(got[i], expected[i]) << "lane " << i;
                } else if (row.nanGivesNaN) {
                    // Only being a NaN is checked, since its sign and payload may differ between
                    // targets.
                    EXPECT_TRUE(std::isnan(floatOf(got[i]))) << "lane " << i;
                } else {
                    EXPECT_EQ(got[i], 0u) << "lane " << i;
                }
            }
        }
    }
}

TEST(KernelEdgeCases, MovMKeepsUnmaskedLanesAndMovToItselfChangesNothing) {
    for (const auto& table : testing::targetTables()) {
        SCOPED_TRACE(table.name);
        std::vector<uint32_t> value(64), mask(64), dst(64);
        for (uint32_t i = 0; i < 64; ++i) {
            value[i] = 100 + i;
            // Cycles through 0, 1 and all ones, because a mask word counts as set when it is
            // nonzero, not only when all its bits are.
            mask[i] = i % 3 == 0 ? 0u : (i % 3 == 1 ? 1u : 0xFFFFFFFFu);
            dst[i] = 7;
        }
        // Lanes with a zero mask must keep their old 7: lane 3 stays 7, while lanes 4 and 5 become
        // 104 and 105.
        table.entries[static_cast<int>(Kernel::kMovM)](dst.data(), value.data(), mask.data(), dst.data(), 64);
        for (uint32_t i = 0; i < 64; ++i) {
            EXPECT_EQ(dst[i], i % 3 == 0 ? 7u : 100 + i);
        }
        const std::vector<uint32_t> before = dst;
        // Source and destination are the same array here, so the kernel must cope with full
        // overlap.
        table.entries[static_cast<int>(Kernel::kMov)](dst.data(), dst.data(), dst.data(), dst.data(), 64);
        EXPECT_EQ(dst, before);
    }
}

}  // namespace
}  // namespace zv::wrangle
