/*
 * Checks the dense, band and cyclic linear solvers on small systems with known answers, on systems
 * they have to refuse, and on large ones. The dense and band solvers overwrite the right-hand side
 * with the solution, so each run starts from a fresh copy; the cyclic one writes to a separate
 * vector and is checked by its residual and against the dense solver.
 */
#include "geo/fit/solvers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/cook_stop_work.h"
#include "geo/fit/fit_test_support.h"
#include "support/stop_requests.h"

namespace zv::geo::fit {
namespace {

using fit_test::vec;

TEST(SolveDense, WorkedCases) {
    struct Case {
        int64_t n;
        int32_t m;
        std::vector<double> a;
        std::vector<double> b;
        bool ok;
        std::vector<double> x;
    };
    // In turn: an empty system succeeds; a zero in the first pivot place needs a row swap and
    // gives (3, 2); dependent rows are refused; so is a pivot of 1e-15, though it is not zero. The
    // last has two right-hand sides stored row by row: 2x = (2, 4) and 4y = (4, 8) both give (1,
    // 2).
    const std::vector<Case> cases = {
        {0, 1, {}, {}, true, {}},
        {2, 1, {0, 1, 1, 0}, {2, 3}, true, {3, 2}},
        {2, 1, {1, 2, 2, 4}, {1, 1}, false, {}},
        {1, 1, {1e-15}, {1}, false, {}},
        {2, 2, {2, 0, 0, 4}, {2, 4, 4, 8}, true, {1, 2, 1, 2}},
    };
    for (const Case& c : cases) {
        TrackedVector<double> a(c.a.begin(), c.a.end());
        TrackedVector<double> b(c.b.begin(), c.b.end());
        EXPECT_EQ(solveDense(c.n, c.m, a, b), c.ok) << c.n;
        if (c.ok) {
            EXPECT_EQ(vec(b), c.x);
        }
    }
}

TEST(BandSystem, SolvesAndRefuses) {
    BandSystem s;
    s.reset(3, 1, 1, 1);
    s.at(0, 0) = 2;
    s.at(0, 1) = 1;
    s.at(1, 0) = 1;
    s.at(1, 1) = 3;
    s.at(1, 2) = 1;
    s.at(2, 1) = 1;
    s.at(2, 2) = 2;
    // Each entry is the sum of its row, 2 + 1, 1 + 3 + 1 and 1 + 2, so the solution is all ones.
    s.rhs = {3, 5, 3};
    ASSERT_TRUE(s.solve());
    for (double v : s.rhs) {
        EXPECT_NEAR(v, 1.0, 1e-14);
    }

    BandSystem zero;
    zero.reset(2, 1, 1, 1);
    // Both entries are in column 1, which leaves column 0 without a pivot.
    zero.at(0, 1) = 1;
    zero.at(1, 1) = 1;
    zero.rhs = {1, 1};
    EXPECT_FALSE(zero.solve());

    BandSystem huge;
    huge.reset(1, 0, 0, 1);
    // The quotient would be 1e599, far above the largest double of about 1.8e308; solve has to
    // report failure, not return an infinity.
    huge.at(0, 0) = 1e-299;
    huge.rhs = {1e300};
    EXPECT_FALSE(huge.solve());
}

// A tridiagonal system of three stretches of rows: the elimination and the
// substitution look between stretches; a stop never requested changes
// nothing.
TEST(BandSystem, StopsBetweenStretchesOfRows) {
    const int64_t n = 3 * kStopStretch;
    const auto system = [&] {
        BandSystem s;
        s.reset(n, 1, 1, 2);
        for (int64_t i = 0; i < n; ++i) {
            // The diagonal is at least 4 against neighbours that add up to 2 in size, so the
            // system is well away from singular and only a stop can end a solve early.
            s.at(i, i) = 4.0 + 0.001 * static_cast<double>(i % 7);
            if (i > 0) {
                s.at(i, i - 1) = 1.0;
            }
            if (i + 1 < n) {
                s.at(i, i + 1) = -1.0;
            }
            s.rhs[2 * i] = std::sin(0.01 * static_cast<double>(i));
            s.rhs[2 * i + 1] = 1.0;
        }
        return s;
    };
    BandSystem plain = system();
    ASSERT_TRUE(plain.solve());
    for (const int64_t polls : {0, 1, 3}) {
        const test::StopAfterPolls asked(polls);
        BandSystem s = system();
        EXPECT_TRUE(test::stopsInterrupted([&] { s.solve(asked.stop()); })) << polls;
    }
    const test::StopAfterPolls never(1 << 30);
    BandSystem s = system();
    ASSERT_TRUE(s.solve(never.stop()));
    // Exact equality: polling for a stop must not alter the arithmetic or its order.
    EXPECT_EQ(vec(s.rhs), vec(plain.rhs));
}

// A periodic system: diagonal, neighbours and wrapping corners, with
// columns shifted so that the strongest entries sit off the diagonal.
TrackedVector<SparseRow> periodicRows(int64_t n, int64_t offset, std::mt19937& rng) {
    std::uniform_real_distribution<double> jitter(-0.2, 0.2);
    TrackedVector<SparseRow> rows(static_cast<std::size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        // The large entry is at least 3.8 and the others add up to at most 1.2 + 1.2 + 0.3 = 2.7,
        // so no draw gives a singular system. With n = 200 and offset 3, row 199 has its large
        // entry in column 202 % 200 = 2.
        rows[i].add((i + offset) % n, 4.0 + jitter(rng));
        rows[i].add((i + offset + 1) % n, 1.0 + jitter(rng));
        // Adding n keeps the left side of the modulo from going negative when i and offset are
        // both 0.
        rows[i].add((i + offset + n - 1) % n, 1.0 + jitter(rng));
        rows[i].add((i + offset + 2) % n, 0.3);
    }
    return rows;
}

TEST(SolveCyclic, AgreesWithADenseSolve) {
    std::mt19937 rng(7);
    for (int64_t n : {200, 300, 5000}) {
        for (int64_t offset : {0, 3}) {
            const int32_t m = 3;
            const TrackedVector<SparseRow> rows = periodicRows(n, offset, rng);
            TrackedVector<double> rhs(static_cast<std::size_t>(n * m));
            std::uniform_real_distribution<double> value(-5, 5);
            for (double& v : rhs) {
                v = value(rng);
            }
            TrackedVector<double> x;
            ASSERT_TRUE(solveCyclic(n, m, rows, rhs.data(), x)) << n;
            ASSERT_EQ(static_cast<int64_t>(x.size()), n * m);
            // The residual of the sparse rows is what a dense solve gives
            // exactly; checking it avoids an n^3 reference at n = 5000.
            double worst = 0.0;
            for (int64_t i = 0; i < n; ++i) {
                for (int32_t j = 0; j < m; ++j) {
                    // rhs is read again after the solve, so solveCyclic has to leave it unchanged.
                    double r = -rhs[i * m + j];
                    for (int32_t e = 0; e < rows[i].count; ++e) {
                        r += rows[i].values[e] * x[rows[i].columns[e] * m + j];
                    }
                    worst = std::max(worst, std::fabs(r));
                }
            }
            EXPECT_LT(worst, 1e-10) << n << " " << offset;
            // The dense matrix holds n * n values, 90000 at n = 300 but 25 million at n = 5000.
            if (n <= 300) {
                TrackedVector<double> a(static_cast<std::size_t>(n * n), 0.0);
                for (int64_t i = 0; i < n; ++i) {
                    for (int32_t e = 0; e < rows[i].count; ++e) {
                        a[i * n + rows[i].columns[e]] += rows[i].values[e];
                    }
                }
                TrackedVector<double> dense = rhs;
                ASSERT_TRUE(solveDense(n, m, a, dense));
                for (std::size_t q = 0; q < x.size(); ++q) {
                    EXPECT_NEAR(x[q], dense[q], 1e-12);
                }
            }
        }
    }
}

TEST(SolveCyclic, RefusesSingularSystems) {
    for (int64_t n : {10, 300}) {
        TrackedVector<SparseRow> rows(static_cast<std::size_t>(n));
        // Each row says x[i] - x[i + 1] = 1 around the ring. The left sides add up to 0 and the
        // right sides to n, so there is no solution. Elimination meets this only at the last
        // pivot, where the wrapped entry cancels the diagonal: 1 - 1 = 0.
        for (int64_t i = 0; i < n; ++i) {
            rows[i].add(i, 1.0);
            rows[i].add((i + 1) % n, -1.0);
        }
        TrackedVector<double> rhs(static_cast<std::size_t>(n), 1.0);
        TrackedVector<double> x;
        EXPECT_FALSE(solveCyclic(n, 1, rows, rhs.data(), x)) << n;
    }
}

}  // namespace
}  // namespace zv::geo::fit
