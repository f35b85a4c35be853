/*
 * Inserts, replaces and removes single keys while keeping the neighbours' curve handles and
 * automatic slopes consistent. Both edits first rescale the manually set handles whose segment
 * changes width, then change the list or recompute the automatic keys next to the edit. The handle
 * on the outer side of an end key has no segment, so it is stored per unit of width: it is
 * multiplied by the width when a segment appears there and divided by it when the segment goes.
 * Automatic keys skip the rescaling because their handles are rebuilt from scratch.
 */
#include "nodes/ch/key_edit.h"

#include <algorithm>
#include <cmath>

namespace zv::ch {
namespace {

// Callers edit one key, so at most three slopes are unknown at once.
constexpr int kMaxUnknowns = 3;

// Run after one side's handle was scaled. A flag left set on unequal sides would make the next
// tieKey overwrite inAccel.
void retieAccel(Key& key) {
    key.accelTied = key.accel == key.inAccel ? 1 : 0;
}

// The monotonicity bound of a slope ratio r.
double slopeBound(double r) {
    // r is the neighbour's slope divided by the segment's secant slope, and the result is the
    // largest allowed slope in the same unit. For r = 0 it is 3, for r = 1 it is (5 + 3) / 2 = 4.
    // Beyond r = 4 the root would be of a negative number, and the bound may be negative, which
    // the caller clamps to 0.
    double b = std::max({3 - 2 * r, (3 - r) / 2, 2 - r});
    if (r >= 0 && r <= 4) {
        b = std::max(b, (6 - r + std::sqrt(3 * r * (4 - r))) / 2);
    }
    return b;
}

// Solves the m x m system in `a` (augmented by its right-hand side) by
// elimination without pivoting: the diagonal dominates for keys in time order.
void solve(double a[kMaxUnknowns][kMaxUnknowns + 1], int m, double* x) {
    // Forward elimination overwrites the matrix, then back substitution fills x from the last row
    // up.
    for (int p = 0; p < m; ++p) {
        for (int r = p + 1; r < m; ++r) {
            const double f = a[r][p] / a[p][p];
            for (int c = p; c <= m; ++c) {
                a[r][c] -= f * a[p][c];
            }
        }
    }
    for (int r = m - 1; r >= 0; --r) {
        double sum = a[r][m];
        for (int c = r + 1; c < m; ++c) {
            sum -= a[r][c] * x[c];
        }
        x[r] = sum / a[r][r];
    }
}

// Recomputes the automatic slopes and accelerations of the keys first..last:
// C2 cubic spline slopes with the neighbours as boundary values, limited so
// that monotone data stays monotone, and handles a third of each segment.
void updateAutoSlopes(KeyList& keys, int first, int last) {
    const int n = static_cast<int>(keys.size());
    // Callers pass index ranges that may reach one past either end of the list.
    const int lo = std::max(first, 0);
    const int hi = std::min(last, n - 1);
    if (lo > hi) {
        return;
    }
    auto t = [&](int i) {
        return keys[static_cast<size_t>(i)].time;
    };
    auto key = [&](int i) -> Key& {
        return keys[static_cast<size_t>(i)];
    };

    // End keys are flat. This comes before the system is built, because their slopes enter it as
    // known values.
    for (int i : {0, n - 1}) {
        if (i >= lo && i <= hi && key(i).autoSlope) {
            key(i).slope = key(i).inSlope = 0;
        }
    }

    int unknowns[kMaxUnknowns];
    int m = 0;
    for (int i = std::max(first, 1); i <= std::min(hi, n - 2) && m < kMaxUnknowns; ++i) {
        if (key(i).autoSlope) {
            unknowns[m++] = i;
        }
    }
    auto column = [&](int i) {
        for (int j = 0; j < m; ++j) {
            if (unknowns[j] == i) {
                return j;
            }
        }
        return -1;
    };

    if (m > 0) {
        double a[kMaxUnknowns][kMaxUnknowns + 1] = {};
        for (int j = 0; j < m; ++j) {
            const int i = unknowns[j];
            const double h0 = t(i) - t(i - 1);
            const double h1 = t(i + 1) - t(i);
            // Equal second derivatives on both sides of key i give h1*s(i-1) + 2*(h0+h1)*s(i) +
            // h0*s(i+1) = rhs. For values 0, 1, 11 one second apart with flat ends, 4*s = 3*(10 +
            // 1), so s = 8.25.
            a[j][j] = 2 * (h0 + h1);
            double rhs = 3 * ((key(i + 1).inValue - key(i).value) / h1 * h0 +
                              (key(i).inValue - key(i - 1).value) / h0 * h1);
            const int before = column(i - 1);
            if (before >= 0) {
                a[j][before] = h1;
            } else {
                // A neighbour that is not being solved for keeps its slope, so its term moves to
                // the right-hand side.
                rhs -= h1 * key(i - 1).slope;
            }
            const int after = column(i + 1);
            if (after >= 0) {
                a[j][after] = h0;
            } else {
                rhs -= h0 * key(i + 1).inSlope;
            }
            a[j][m] = rhs;
        }
        double x[kMaxUnknowns];
        solve(a, m, x);
        for (int j = 0; j < m; ++j) {
            key(unknowns[j]).slope = key(unknowns[j]).inSlope = x[j];
        }

        // Limits the solved slopes from left to right in place, so a key sees its left neighbour
        // already limited and its right one not yet.
        for (int j = 0; j < m; ++j) {
            const int i = unknowns[j];
            const double d0 = (key(i).inValue - key(i - 1).value) / (t(i) - t(i - 1));
            const double d1 = (key(i + 1).inValue - key(i).value) / (t(i + 1) - t(i));
            const double s = key(i).slope;
            double limited = 0.0;
            // A peak, a valley, a flat side or a slope against the data leaves the key flat.
            // Otherwise the smaller bound wins: in the example above, 8.25 is cut to 3 times the
            // left secant slope of 1.
            if (!(d0 * d1 <= 0) && !(d0 * s <= 0)) {
                const double r0 = key(i - 1).slope / d0;
                const double r1 = key(i + 1).inSlope / d1;
                const double bound = std::min({std::fabs(s), std::fabs(d0) * std::max(0.0, slopeBound(r0)),
                                               std::fabs(d1) * std::max(0.0, slopeBound(r1))});
                limited = std::copysign(bound, d0);
            }
            key(i).slope = key(i).inSlope = limited;
        }
    }

    for (int i = lo; i <= hi; ++i) {
        Key& k = key(i);
        if (!k.autoSlope) {
            continue;
        }
        k.slopeTied = 1;
        if (n == 1) {
            k.accel = k.inAccel = 0;
        } else {
            // bezierSegment divides by the same square root, so the handle spans exactly a third
            // of the segment in time. On the outer side of an end key the width is left out.
            const double handle = std::sqrt(k.slope * k.slope + 1) / 3;
            k.accel = i < n - 1 ? handle * (t(i + 1) - t(i)) : handle;
            k.inAccel = i > 0 ? handle * (t(i) - t(i - 1)) : handle;
        }
        retieAccel(k);
    }
}

}  // namespace

// The key is tied before it is stored, so in values that disagree with a set tie flag are
// replaced.
int setKey(KeyList& keys, const Key& key) {
    Key tied = key;
    tieKey(tied);

    int n = findKey(keys, tied.time);
    if (n >= 0) {
        keys[static_cast<size_t>(n)] = tied;
    } else {
        const size_t before = keys.size();
        const auto at = std::upper_bound(keys.begin(), keys.end(), tied.time,
                                         [](double time, const Key& k) { return time < k.time; });
        const auto inserted = keys.insert(at, tied);
        n = static_cast<int>(inserted - keys.begin());
        // An end key that gains a segment on its outer side: its handle
        // there, kept per unit of width, takes the new width.
        if (before >= 2 && static_cast<size_t>(n) == before && !keys[before - 1].autoSlope) {
            Key& previous = keys[before - 1];
            // A stored handle of 0.5 becomes 2 when the new last key lies 4 seconds later.
            previous.accel *= keys[before].time - previous.time;
            retieAccel(previous);
        } else if (before >= 2 && n == 0 && !keys[1].autoSlope) {
            keys[1].inAccel *= keys[1].time - keys[0].time;
            retieAccel(keys[1]);
        }
    }
    // A change at n alters the segments on both sides, so both neighbours are recomputed with it.
    updateAutoSlopes(keys, n - 1, n + 1);
    return n;
}

void removeKey(KeyList& keys, int index) {
    const int n = static_cast<int>(keys.size());
    if (index < 0 || index >= n) {
        return;
    }
    auto key = [&](int i) -> Key& {
        return keys[static_cast<size_t>(i)];
    };

    // Handles are rescaled before the erase, while the old times can still be read. Removing the
    // middle of keys at 0, 1 and 4 multiplies the left key's accel by 4/1 and the right key's
    // inAccel by 4/3.
    if (index > 0 && index < n - 1) {
        const double tp = key(index - 1).time;
        const double ti = key(index).time;
        const double tn = key(index + 1).time;
        if (ti - tp > 0 && !key(index - 1).autoSlope) {
            key(index - 1).accel *= (tn - tp) / (ti - tp);
            retieAccel(key(index - 1));
        }
        if (tn - ti > 0 && !key(index + 1).autoSlope) {
            key(index + 1).inAccel *= (tn - tp) / (tn - ti);
            retieAccel(key(index + 1));
        }
    } else if (n >= 3 && index == n - 1) {
        const double width = key(index).time - key(index - 1).time;
        if (width > 0 && !key(index - 1).autoSlope) {
            // This key becomes the last one, so its out handle goes back to per unit of width,
            // undoing the scaling in setKey.
            key(index - 1).accel *= 1 / width;
            retieAccel(key(index - 1));
        }
    } else if (n >= 3 && index == 0) {
        const double width = key(1).time - key(0).time;
        if (width > 0 && !key(1).autoSlope) {
            key(1).inAccel *= 1 / width;
            retieAccel(key(1));
        }
    }

    keys.erase(keys.begin() + index);
    // After the erase these two indices are the removed key's former neighbours; a missing one is
    // clipped away.
    updateAutoSlopes(keys, index - 1, index);
}

}  // namespace zv::ch
