/*
 * Checks the sparse matrix built from weighted edges and masses, and the preconditioned conjugate
 * gradient solver that runs on it. A test fills the edges and masses, builds the matrix from them,
 * then multiplies or solves. Expected products are worked out separately, and solutions are
 * checked by multiplying them back. The remaining tests cover zero right-hand sides, zero
 * diagonals, fixed unknowns and the iteration cap.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "geo/attributes/distance_solver.h"

namespace zv::geo::attributes {
namespace {

// Holds a matrix with its input and the four work vectors the solver needs. The edges and masses
// must be filled before buildSparseMatrix; changing them later does not by itself change `a`.
struct System {
    TrackedVector<WeightedEdge> edges;
    TrackedVector<double> mass;
    SparseMatrix a;
    TrackedVector<double> r, z, p, ap;

    // Without a mask every unknown is free. In a mask, 1 means free and 0 means fixed. Returns the
    // number of iterations, and x serves as both starting guess and result.
    int64_t solve(const TrackedVector<double>& b, TrackedVector<double>& x,
                  const TrackedVector<uint8_t>* mask = nullptr) {
        return solvePreconditionedCG(a, b, x, mask, r, z, p, ap);
    }
    TrackedVector<double> times(const TrackedVector<double>& x) const {
        TrackedVector<double> y(x.size());
        a.multiply(x, y, nullptr);
        return y;
    }
};

// A chain 0 - 1 - ... - (n - 1) with weights 1 + i and masses 0.25.
System chain(int32_t n, bool addMass, double t) {
    System s;
    for (int32_t i = 0; i + 1 < n; ++i) {
        // The smaller index goes first in the key: it takes the upper 32 bits and the larger one
        // the lower 32. n points give n - 1 edges.
        s.edges.push_back({edgeKey(i, i + 1), 1.0 + i});
    }
    s.mass.assign(n, 0.25);
    buildSparseMatrix(n, s.edges, s.a, addMass, t, s.mass);
    return s;
}

TEST(SparseMatrix, AssemblesMassPlusScaledLaplacian) {
    System s;
    s.edges = {{edgeKey(0, 1), 2.0}, {edgeKey(1, 2), 3.0}};
    s.mass = {1, 2, 3};
    buildSparseMatrix(3, s.edges, s.a, true, 0.5, s.mass);
    // Each diagonal entry is the mass plus 0.5 times the weights meeting there: 1 + 0.5 * 2 = 2, 2
    // + 0.5 * 5 = 4.5 and 3 + 0.5 * 3 = 4.5. Off the diagonal stand -0.5 * 2 = -1 and -0.5 * 3 =
    // -1.5. These numbers are exact in binary, so the test can ask for equality.
    const double expected[3][3] = {{2, -1, 0}, {-1, 4.5, -1.5}, {0, -1.5, 4.5}};
    for (int col = 0; col < 3; ++col) {
        TrackedVector<double> unit(3, 0.0);
        // Multiplying by a unit vector reads out one column of the matrix.
        unit[col] = 1;
        const TrackedVector<double> y = s.times(unit);
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(y[row], expected[row][col]) << row << " " << col;
        }
    }
    // Without mass every row sums to zero.
    buildSparseMatrix(3, s.edges, s.a, false, 0.5, s.mass);
    const TrackedVector<double> ones = s.times(TrackedVector<double>(3, 1.0));
    for (const double v : ones) {
        EXPECT_EQ(v, 0.0);
    }
}

TEST(SparseMatrix, ParallelProductEqualsTheSerialSumsExactly) {
    const int32_t n = 4096;
    std::mt19937 random(3);
    std::uniform_real_distribution<double> value(0.1, 2.0);
    std::uniform_int_distribution<int32_t> vertex(0, n - 1);
    System s;
    for (int32_t i = 0; i + 1 < n; ++i) {
        s.edges.push_back({edgeKey(i, i + 1), value(random)});
        const int32_t j = vertex(random);
        // Keeps the smaller index first in the key and leaves out the chain edge i, i + 1 just
        // added, so no pair occurs twice.
        if (j > i + 1) {
            s.edges.push_back({edgeKey(i, j), value(random)});
        }
    }
    for (int32_t i = 0; i < n; ++i) {
        s.mass.push_back(value(random));
    }
    const double t = 0.37;
    buildSparseMatrix(n, s.edges, s.a, true, t, s.mass);
    TrackedVector<double> x(n);
    for (double& v : x) {
        // Shifts the values to between -0.9 and 1, so terms of both signs meet in a row and a
        // change in the order of adding would show in the last bits.
        v = value(random) - 1;
    }
    // Row i: the diagonal term, then its pairs in list order.
    std::vector<double> expected(n);
    for (int32_t i = 0; i < n; ++i) {
        // Floating-point sums depend on their order, so the comparison below can be exact only if
        // these sums start with the diagonal and follow the edge list just as the matrix rows do.
        // The factor t * weight is also formed first in both.
        expected[i] = s.a.diagonal()[i] * x[i];
    }
    for (const WeightedEdge& e : s.edges) {
        const auto i = static_cast<int32_t>(e.key >> 32);
        const auto j = static_cast<int32_t>(e.key & 0xffffffffu);
        expected[i] += -(t * e.weight) * x[j];
        expected[j] += -(t * e.weight) * x[i];
    }
    const TrackedVector<double> y = s.times(x);
    for (int32_t i = 0; i < n; ++i) {
        ASSERT_EQ(y[i], expected[i]) << "row " << i;
    }
    // A mask zeroes its fixed rows only.
    TrackedVector<uint8_t> mask(n, 1);
    mask[17] = 0;
    TrackedVector<double> masked(n);
    s.a.multiply(x, masked, &mask);
    EXPECT_EQ(masked[17], 0.0);
    EXPECT_EQ(masked[18], expected[18]);
}

TEST(ConjugateGradient, SolvesAndStopsWithoutWorkOnAZeroRightHandSide) {
    // The positive masses make the matrix positive definite; a Laplacian alone would be singular.
    System s = chain(50, true, 2.0);
    TrackedVector<double> b(50);
    for (int i = 0; i < 50; ++i) {
        b[i] = std::sin(i);
    }
    TrackedVector<double> x(50, 0.0);
    const int64_t iterations = s.solve(b, x);
    EXPECT_GT(iterations, 0);
    EXPECT_LE(iterations, 200);
    const TrackedVector<double> ax = s.times(x);
    for (int i = 0; i < 50; ++i) {
        EXPECT_NEAR(ax[i], b[i], 1e-11) << i;
    }
    TrackedVector<double> kept(50, 3.0);
    // A zero right-hand side ends the solve before x is touched: the starting guess of 3 stays,
    // although the solution of the system would be 0.
    EXPECT_EQ(s.solve(TrackedVector<double>(50, 0.0), kept), 0);
    EXPECT_EQ(kept, TrackedVector<double>(50, 3.0));
}

TEST(ConjugateGradient, ZeroDiagonalIsNotDividedBy) {
    System s;
    s.mass = {2, 0};
    // With no edges the matrix is just diag(2, 0). The second row is empty, so scaling by the
    // inverse diagonal must pass over it. The first unknown is then solved in a single step, 2 / 2
    // = 1.
    buildSparseMatrix(2, s.edges, s.a, true, 1.0, s.mass);
    TrackedVector<double> x(2, 0.0);
    EXPECT_EQ(s.solve({2, 0}, x), 1);
    EXPECT_EQ(x[0], 1.0);
    EXPECT_EQ(x[1], 0.0);
}

TEST(ConjugateGradient, MaskHoldsFixedUnknowns) {
    System s = chain(5, true, 1.0);
    TrackedVector<uint8_t> mask = {1, 1, 1, 1, 0};
    TrackedVector<double> x = {0, 0, 0, 0, 5};
    // The fixed entry of b must not count: a huge value there changes nothing.
    TrackedVector<double> b = {1, 0, 0, 2, 1e30};
    s.solve(b, x, &mask);
    EXPECT_EQ(x[4], 5.0);
    // The product is taken without the mask, so row 3 includes the fixed neighbour: its edge has
    // weight 4 and adds -4 * 5 = -20. The free rows therefore hold only if the solver took the
    // fixed value into account.
    const TrackedVector<double> ax = s.times(x);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(ax[i], b[i], 1e-12) << i;
    }
    // Only the fixed entry of b non-zero: nothing to solve.
    TrackedVector<double> same = {0, 0, 0, 0, 5};
    EXPECT_EQ(s.solve({0, 0, 0, 0, 1}, same, &mask), 0);
    EXPECT_EQ(same, (TrackedVector<double>{0, 0, 0, 0, 5}));
}

TEST(ConjugateGradient, HopelessSystemsRunToTheCap) {
    // The Laplacian of a chain whose weights alternate between 1e8 and 1e-8:
    // singular and so badly scaled that the residual never reaches the
    // tolerance.
    for (const auto& [n, cap] : {std::pair{20, 200}, std::pair{1000, 10000}}) {
        SCOPED_TRACE(n);
        System s;
        for (int32_t i = 0; i + 1 < n; ++i) {
            s.edges.push_back({edgeKey(i, i + 1), i % 2 ? 1e-8 : 1e8});
        }
        s.mass.assign(n, 0.0);
        buildSparseMatrix(n, s.edges, s.a, false, 1.0, s.mass);
        TrackedVector<double> b(n);
        for (int32_t i = 0; i < n; ++i) {
            // These values do not sum to zero, while the product of a Laplacian with any vector
            // does. No exact solution exists, and the residual cannot vanish.
            b[i] = std::sin(i + 1.0);
        }
        TrackedVector<double> x(n, 0.0);
        // Both caps come to ten iterations per unknown: 20 unknowns give 200, 1000 give 10000.
        // Running into the cap is no error, and x must still be finite.
        EXPECT_EQ(s.solve(b, x), cap);
        for (const double v : x) {
            ASSERT_TRUE(std::isfinite(v));
        }
    }
}

}  // namespace
}  // namespace zv::geo::attributes
