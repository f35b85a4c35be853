// Kernels that may store over an operand give the same words in place as
// into a separate register, on every target.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "wrangle/kernels/kernel_test_support.h"

namespace zv::wrangle {
namespace {

using testing::bitsOf;
using testing::wordOf;

constexpr size_t kLanes = 1024;

// Words that reach the kernels' special paths: NaN, infinities, zeros of
// both signs, values past the int range, negative bases, int edges.
const std::vector<uint32_t>& edgeWords() {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    static const std::vector<uint32_t> words = {
        bitsOf(std::numeric_limits<float>::quiet_NaN()),
        bitsOf(kInf),
        bitsOf(-kInf),
        bitsOf(0.0f),
        bitsOf(-0.0f),
        bitsOf(1.0f),
        bitsOf(-2.5f),
        bitsOf(0.3f),
        bitsOf(7.75f),
        bitsOf(3e38f),
        bitsOf(-1e20f),
        bitsOf(2147483648.0f),
        bitsOf(1e-40f),
        wordOf(std::numeric_limits<int32_t>::min()),
        wordOf(-1),
        wordOf(3),
        wordOf(-7),
        wordOf(40),
        0xFFFFFFFFu,
    };
    return words;
}

// Operand i's words: the edge words in an order of its own, so that lanes
// pair them in many ways.
std::vector<uint32_t> operandWords(int operand) {
    const std::vector<uint32_t>& edges = edgeWords();
    std::vector<uint32_t> words(kLanes);
    const size_t stride = 1 + 2 * static_cast<size_t>(operand);
    for (size_t i = 0; i < kLanes; ++i) {
        words[i] = edges[(i * stride + i / edges.size()) % edges.size()];
    }
    return words;
}

TEST(WrangleKernelsInPlace, StoringOverAnOperandGivesTheSeparateResult) {
    const std::vector<uint32_t> inputs[3] = {operandWords(0), operandWords(1), operandWords(2)};
    // Which operands share the result's register: each one alone, then all three.
    const std::vector<std::vector<int>> sharings = {{0}, {1}, {2}, {0, 1, 2}};
    for (const testing::TargetTable& table : testing::targetTables()) {
        for (int id = 0; id < kKernelCount; ++id) {
            const auto kernel = static_cast<Kernel>(id);
            if (!writesOverOperands(kernel)) {
                continue;
            }
            for (const std::vector<int>& shared : sharings) {
                std::vector<uint32_t> operands[3] = {inputs[0], inputs[1], inputs[2]};
                for (const int s : shared) {
                    operands[s] = inputs[shared.front()];
                }
                std::vector<uint32_t> expected(kLanes);
                testing::onTarget(table.target, [&] {
                    table.entries[id](expected.data(), operands[0].data(), operands[1].data(),
                                      operands[2].data(), kLanes);
                });
                std::vector<uint32_t> inPlace = operands[shared.front()];
                const uint32_t* reads[3] = {operands[0].data(), operands[1].data(), operands[2].data()};
                for (const int s : shared) {
                    reads[s] = inPlace.data();
                }
                testing::onTarget(table.target, [&] {
                    table.entries[id](inPlace.data(), reads[0], reads[1], reads[2], kLanes);
                });
                for (size_t lane = 0; lane < kLanes; ++lane) {
                    ASSERT_EQ(inPlace[lane], expected[lane])
                        << table.name << " kernel " << id << " sharing operand " << shared.front()
                        << (shared.size() > 1 ? " (all three)" : "") << " lane " << lane;
                }
            }
        }
    }
}

}  // namespace
}  // namespace zv::wrangle
