/*
 * Compares the run iterator over a packed bit array with a plain scan of a bool vector holding the
 * same bits. Sizes around 64 and densities from empty to full cover runs that start, end or
 * continue at word borders.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "core/bit_array.h"
#include "geo/attributes/selection_runs.h"

namespace zv::geo::attributes {
namespace {

using Runs = std::vector<std::pair<int64_t, int64_t>>;

Runs naiveRuns(const std::vector<bool>& bits, int64_t n) {
    Runs runs;
    for (int64_t i = 0; i < n; ++i) {
        // A set bit opens a new run unless the last run ends exactly here, so neighbouring runs
        // never touch.
        if (bits[i] && (runs.empty() || runs.back().second != i)) {
            runs.push_back({i, i + 1});
        } else if (bits[i]) {
            runs.back().second = i + 1;
        }
    }
    return runs;
}

TEST(SelectionRuns, MatchesABitByBitScan) {
    std::mt19937 random(7);
    for (const int64_t size : {1, 63, 64, 65, 1000, 3000}) {
        for (const int density : {0, 5, 50, 95, 100}) {
            BitArray array;
            array.reset(size);
            std::vector<bool> bits(size);
            for (int64_t i = 0; i < size; ++i) {
                bits[i] = static_cast<int>(random() % 100) < density;
                array.set(i, bits[i]);
            }
            // The range may pass the end: for size 64 it is 21 to 221, and the model sets bits 21
            // to 63.
            array.setRange(size / 3, size / 3 + 200, true);
            for (int64_t i = size / 3; i < std::min<int64_t>(size, size / 3 + 200); ++i) {
                bits[i] = true;
            }
            // A limit past the array must yield nothing beyond its last bit; for size 1, the limit
            // size - 1 is 0 and gives no runs.
            for (const int64_t n : {size, size - 1, size + 10}) {
                Runs runs;
                forEachSelectedRun(array, n, [&](int64_t b, int64_t e) { runs.push_back({b, e}); });
                EXPECT_EQ(runs, naiveRuns(bits, std::min(n, size))) << size << " " << density << " " << n;
            }
        }
    }
}

}  // namespace
}  // namespace zv::geo::attributes
