/*
 * Solves the smoothing system for all tuple components of the unknowns together, by iteration from
 * their current values. solve moves the influence of inactive unknowns to the right-hand side,
 * forms the first residual and passes both through Scratch to conjugate gradients or, for a system
 * that is not symmetric, to a stabilised biconjugate method. Components share the matrix products
 * but have their own step lengths and stop separately. Reaching the iteration limit is not an
 * error: the solution so far is kept.
 */
#include "geo/smooth/solver.h"

#include <algorithm>
#include <cstdint>

namespace zv::geo::smooth {

namespace {

using Values = TrackedVector<double>;

// Per-component progress of a solve. Both initial and norm hold squared lengths, so the residual
// itself has to shrink by the square root of kConvergence. A converged flag is never cleared, and
// the solvers also set it to halt a component that cannot go on.
struct Components {
    explicit Components(int t) : initial(t, 0.0), norm(t, 0.0), converged(t, 0) {}

    // Marks the components whose norm fell below the threshold; true when
    // all are converged.
    bool test() {
        bool all = true;
        for (size_t c = 0; c < norm.size(); ++c) {
            // With "<=" a component whose right-hand side and residual are both zero counts as
            // converged at once, before any step is divided by zero sums.
            if (!converged[c] && norm[c] <= kConvergence * initial[c]) {
                converged[c] = 1;
            }
            all = all && converged[c];
        }
        return all;
    }

    Values initial;
    Values norm;
    TrackedVector<uint8_t> converged;
};

void applyJacobi(Scratch& s, int64_t t, Values& x) {
    forBlocks(s.count, [&](int, int first, int end) {
        for (int i = first; i < end; ++i) {
            // Inactive rows become 0 instead of being divided by their diagonal, which keeps them
            // out of the search directions.
            const double f = s.active[i] ? 1.0 / s.systemDiagonal[i] : 0.0;
            for (int64_t c = 0; c < t; ++c) {
                x[i * t + c] *= f;
            }
        }
    });
}

void sumSquares(Scratch& s, int64_t t, const Values& x, double* out) {
    reduce(s, s.count, static_cast<int>(t), out, [&](int first, int end, double* sums) {
        for (int i = first; i < end; ++i) {
            for (int64_t c = 0; c < t; ++c) {
                sums[c] = sums[c] + x[i * t + c] * x[i * t + c];
            }
        }
    });
}

void sumProducts(Scratch& s, int64_t t, const Values& x, const Values& y, double* out) {
    reduce(s, s.count, static_cast<int>(t), out, [&](int first, int end, double* sums) {
        for (int i = first; i < end; ++i) {
            for (int64_t c = 0; c < t; ++c) {
                sums[c] = sums[c] + x[i * t + c] * y[i * t + c];
            }
        }
    });
}

// Conjugate gradients with the diagonal as preconditioner. The method needs an operator symmetric
// in the inner product used, so the products for rho and pAp are weighted by valence: the
// neighbour count for uniform weights, else 1. The convergence norm stays unweighted. Expects
// solution, rhs and residual as solve leaves them.
void conjugateGradients(Scratch& s, int64_t t, int q, double strength, Components& k, const CookStop& stop) {
    const int n = s.count;
    const int m = static_cast<int>(t);
    Values rho(t, 0.0), pAp(t, 0.0), alpha(t, 0.0), beta(t, 0.0), pair(2 * t, 0.0);
    sumSquares(s, t, s.rhs, k.initial.data());
    // One pass gathers two sums per component: pair[c] is the weighted residual times
    // preconditioned residual, pair[t + c] the squared residual. With t = 3, pair[4] is the
    // squared residual of component 1.
    reduce(s, n, 2 * m, pair.data(), [&](int first, int end, double* sums) {
        for (int i = first; i < end; ++i) {
            const double f = s.active[i] ? 1.0 / s.systemDiagonal[i] : 0.0;
            for (int64_t c = 0; c < t; ++c) {
                const double r = s.residual[i * t + c];
                const double z = s.active[i] ? r * f : 0.0;
                s.preconditioned[i * t + c] = z;
                s.direction[i * t + c] = z;
                sums[c] = sums[c] + (s.valence[i] * r) * z;
                sums[t + c] = sums[t + c] + r * r;
            }
        }
    });
    for (int64_t c = 0; c < t; ++c) {
        rho[c] = pair[c];
        k.norm[c] = pair[t + c];
    }
    // A start that is already good enough returns here with s.iterations still 0.
    if (k.test()) {
        return;
    }
    for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
        // A requested stop throws out of the solve, so smoothAttributes never writes the
        // half-finished solution to the attribute.
        stop.check();
        s.iterations = iteration + 1;
        applyA(s, m, q, strength, s.direction.data(), s.product.data());
        reduce(s, n, m, pAp.data(), [&](int first, int end, double* sums) {
            for (int i = first; i < end; ++i) {
                for (int64_t c = 0; c < t; ++c) {
                    sums[c] = sums[c] + (s.direction[i * t + c] * s.valence[i]) * s.product[i * t + c];
                }
            }
        });
        for (int64_t c = 0; c < t; ++c) {
            // A step of 0 freezes the solution and residual of a converged component while the
            // others continue, and also covers a pAp that cannot be divided by.
            alpha[c] = !k.converged[c] && pAp[c] > 0 ? rho[c] / pAp[c] : 0.0;
        }
        // Solution and residual must both move along the old direction, so the direction is
        // renewed only in the later loop. The new sums are taken in the same pass to go through
        // the vectors once.
        reduce(s, n, 2 * m, pair.data(), [&](int first, int end, double* sums) {
            for (int i = first; i < end; ++i) {
                const double f = s.active[i] ? 1.0 / s.systemDiagonal[i] : 0.0;
                for (int64_t c = 0; c < t; ++c) {
                    const int64_t j = i * t + c;
                    s.solution[j] = s.solution[j] + alpha[c] * s.direction[j];
                    const double r = s.residual[j] - alpha[c] * s.product[j];
                    s.residual[j] = r;
                    const double z = s.active[i] ? r * f : 0.0;
                    s.preconditioned[j] = z;
                    sums[c] = sums[c] + (s.valence[i] * r) * z;
                    sums[t + c] = sums[t + c] + r * r;
                }
            }
        });
        for (int64_t c = 0; c < t; ++c) {
            k.norm[c] = pair[t + c];
            // beta needs the previous rho, so it is computed before rho is replaced: going from 8
            // to 2 gives 0.25.
            beta[c] = !k.converged[c] && rho[c] != 0 ? pair[c] / rho[c] : 0.0;
            rho[c] = pair[c];
        }
        if (k.test()) {
            return;
        }
        forBlocks(n, [&](int, int first, int end) {
            for (int i = first; i < end; ++i) {
                for (int64_t c = 0; c < t; ++c) {
                    const int64_t j = i * t + c;
                    s.direction[j] = beta[c] * s.direction[j] + s.preconditioned[j];
                }
            }
        });
    }
}

// Stabilised biconjugate gradients, which need no symmetry. Each iteration takes a step alpha
// along the direction, then a step omega along the remaining residual, at the price of two matrix
// products. Valence plays no part here.
void biconjugateGradients(Scratch& s, int64_t t, int q, double strength, Components& k,
                          const CookStop& stop) {
    const int n = s.count;
    const int m = static_cast<int>(t);
    const size_t size = static_cast<size_t>(n) * t;
    Values rho(t, 0.0), rhoPrev(t, 1.0), alpha(t, 1.0), omega(t, 1.0), beta(t, 0.0), rv(t, 0.0),
        pair(2 * t, 0.0);
    // The whole system is scaled by the inverse diagonal, so each later applyA result is scaled
    // too. The reference norm is taken after this, or it would be compared with residuals of
    // another scale. Unlike the symmetric solver, this changes s.rhs.
    applyJacobi(s, t, s.rhs);
    applyJacobi(s, t, s.residual);
    sumSquares(s, t, s.rhs, k.initial.data());
    // This copy of the first residual stays fixed for the whole run; rho and rv are measured
    // against it.
    s.shadowResidual = s.residual;
    // These two must start at zero: the first direction is then (0 - 1 * 0) * beta + residual, the
    // residual itself, whatever beta is. The half-step buffers are written before they are read
    // and need only the size.
    s.preconditionedProduct.assign(size, 0.0);
    s.direction.assign(size, 0.0);
    s.halfResidual.resize(size);
    s.halfProduct.resize(size);
    sumSquares(s, t, s.residual, k.norm.data());
    if (k.test()) {
        return;
    }
    for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
        stop.check();
        s.iterations = iteration + 1;
        sumProducts(s, t, s.shadowResidual, s.residual, rho.data());
        for (int64_t c = 0; c < t; ++c) {
            if (k.converged[c]) {
                continue;
            }
            // Without a usable rho or omega the recurrence cannot continue, so the component stops
            // with the solution it has.
            if (rho[c] == 0 || omega[c] == 0) {
                k.converged[c] = 1;
            } else {
                beta[c] = (alpha[c] / omega[c]) * (rho[c] / rhoPrev[c]);
            }
        }
        forBlocks(n, [&](int, int first, int end) {
            for (int i = first; i < end; ++i) {
                for (int64_t c = 0; c < t; ++c) {
                    if (!k.converged[c]) {
                        const int64_t j = i * t + c;
                        s.direction[j] = (s.direction[j] - omega[c] * s.preconditionedProduct[j]) * beta[c] +
                                         s.residual[j];
                    }
                }
            }
        });
        applyA(s, m, q, strength, s.direction.data(), s.preconditionedProduct.data());
        applyJacobi(s, t, s.preconditionedProduct);
        sumProducts(s, t, s.shadowResidual, s.preconditionedProduct, rv.data());
        for (int64_t c = 0; c < t; ++c) {
            if (k.converged[c]) {
                continue;
            }
            if (rv[c] != 0) {
                alpha[c] = rho[c] / rv[c];
            } else {
                k.converged[c] = 1;
                alpha[c] = 0;
            }
        }
        reduce(s, n, m, k.norm.data(), [&](int first, int end, double* sums) {
            for (int i = first; i < end; ++i) {
                for (int64_t c = 0; c < t; ++c) {
                    const int64_t j = i * t + c;
                    // Zero for a stopped component also makes its half product zero, so it adds
                    // nothing to the sums below.
                    const double h =
                        k.converged[c] ? 0.0 : s.residual[j] - alpha[c] * s.preconditionedProduct[j];
                    s.halfResidual[j] = h;
                    sums[c] = sums[c] + h * h;
                }
            }
        });
        // Components whose residual is small enough after the alpha step alone. They are not
        // marked converged yet, because the update below skips converged components and would lose
        // that step.
        TrackedVector<uint8_t> half(t, 0);
        for (int64_t c = 0; c < t; ++c) {
            half[c] = !k.converged[c] && k.norm[c] <= kConvergence * k.initial[c];
        }
        applyA(s, m, q, strength, s.halfResidual.data(), s.halfProduct.data());
        applyJacobi(s, t, s.halfProduct);
        reduce(s, n, 2 * m, pair.data(), [&](int first, int end, double* sums) {
            for (int i = first; i < end; ++i) {
                for (int64_t c = 0; c < t; ++c) {
                    const int64_t j = i * t + c;
                    sums[c] = sums[c] + s.halfProduct[j] * s.halfResidual[j];
                    sums[t + c] = sums[t + c] + s.halfProduct[j] * s.halfProduct[j];
                }
            }
        });
        for (int64_t c = 0; c < t; ++c) {
            if (!k.converged[c]) {
                // This omega makes the remaining residual shortest: sums of 6 and 12 give 0.5. For
                // a half-step finish it is 0, so the update adds only alpha times the direction.
                omega[c] = half[c] ? 0.0 : pair[t + c] > 0 ? pair[c] / pair[t + c] : 0.0;
            }
        }
        // Replaces the half-step norms in k.norm with those of the full step, which the test at
        // the end of the iteration reads.
        reduce(s, n, m, k.norm.data(), [&](int first, int end, double* sums) {
            for (int i = first; i < end; ++i) {
                for (int64_t c = 0; c < t; ++c) {
                    if (k.converged[c]) {
                        continue;
                    }
                    const int64_t j = i * t + c;
                    s.solution[j] =
                        (omega[c] * s.halfResidual[j] + alpha[c] * s.direction[j]) + s.solution[j];
                    const double r = s.halfResidual[j] - omega[c] * s.halfProduct[j];
                    s.residual[j] = r;
                    sums[c] = sums[c] + r * r;
                }
            }
        });
        for (int64_t c = 0; c < t; ++c) {
            // The alpha step is now in the solution, so the component can be closed.
            if (half[c]) {
                k.converged[c] = 1;
            }
            rhoPrev[c] = rho[c];
        }
        if (k.test()) {
            return;
        }
    }
}

}  // namespace

void solve(Scratch& s, int tupleSize, int filterQuality, double strength, bool symmetric,
           const CookStop& stop) {
    const int n = s.count;
    const int64_t t = tupleSize;
    s.iterations = 0;
    const size_t size = static_cast<size_t>(std::max(n, 0)) * static_cast<size_t>(std::max<int64_t>(t, 0));
    // A look after each table: filling one of a large system takes long.
    s.solution.assign(size, 0.0);
    stop.check();
    s.rhs.assign(size, 0.0);
    stop.check();
    s.powerBufferA.resize(size);
    stop.check();
    s.powerBufferB.resize(size);
    stop.check();
    const int activeCount =
        n <= 0 ? 0 : static_cast<int>(std::count(s.active.begin(), s.active.begin() + n, 1));
    // With nothing to change the values pass straight through, and the solver vectors are not
    // prepared.
    if (activeCount == 0) {
        s.solution = s.pointValues;
        return;
    }
    const double* g = nullptr;
    // The residual buffer serves here as a vector holding the inactive values and zeros elsewhere,
    // so g is their effect alone on each row. When all unknowns are active there is no such effect
    // and g stays null.
    if (activeCount < n) {
        s.residual.assign(size, 0.0);
        for (int i = 0; i < n; ++i) {
            if (!s.active[i]) {
                std::copy_n(s.pointValues.begin() + i * t, t, s.residual.begin() + i * t);
            }
        }
        g = applyGPower(s, tupleSize, filterQuality, s.residual.data());
        stop.check();
    }
    forBlocks(n, [&](int, int first, int end) {
        for (int i = first; i < end; ++i) {
            if (!s.active[i]) {
                continue;
            }
            for (int64_t c = 0; c < t; ++c) {
                const int64_t j = i * t + c;
                const double v = s.pointValues[j];
                // Known values move to the right-hand side: mass 1, value 2, strength 0.5 and g =
                // -1 give 2 + 0.5 = 2.5. Inactive entries of rhs and solution stay 0, so the first
                // applyA does not count them a second time.
                s.rhs[j] = g ? s.mass[i] * v - strength * g[j] : s.mass[i] * v;
                s.solution[j] = v;
            }
        }
    });
    Components k(tupleSize);
    s.residual.resize(size);
    stop.check();
    s.direction.resize(size);
    stop.check();
    s.product.resize(size);
    stop.check();
    s.preconditioned.resize(size);
    stop.check();
    // The first residual is rhs minus the operator applied to the starting values; both solvers
    // update it from here on instead of recomputing it.
    applyA(s, tupleSize, filterQuality, strength, s.solution.data(), s.product.data());
    forBlocks(n, [&](int, int first, int end) {
        for (int64_t j = first * t; j < end * t; ++j) {
            s.residual[j] = s.rhs[j] - s.product[j];
        }
    });
    if (symmetric) {
        conjugateGradients(s, t, filterQuality, strength, k, stop);
    } else {
        biconjugateGradients(s, t, filterQuality, strength, k, stop);
    }
    // Inactive entries were kept at 0 during the iteration and get their original values back,
    // since the caller writes the solution out.
    for (int i = 0; i < n; ++i) {
        if (!s.active[i]) {
            std::copy_n(s.pointValues.begin() + i * t, t, s.solution.begin() + i * t);
        }
    }
}

}  // namespace zv::geo::smooth
