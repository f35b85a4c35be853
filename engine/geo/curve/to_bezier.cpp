/*
 * Splits a spline into Bezier segments by raising each breakpoint to a multiplicity of at least
 * order - 1, after which neighbouring segments share just their end control value. toBezier
 * collects the breakpoints in ascending order, passes them to one Refinement, finishes it and
 * copies out the control values between the range ends. Refinement keeps finished prefixes and a
 * cursor that moves forward, so raise needs ascending values and finish has to come last.
 */
#include <algorithm>

#include "core/cook_stop_work.h"
#include "geo/curve/knot_insert_kernel.h"
#include "geo/curve/spline_edit.h"

namespace zv::geo::curve {

namespace {

// The refined spline of repeated insertions, built left to right: every
// insertion at a breakpoint changes only points near its span, so the
// knots and points before it are final. The refined vectors are the
// finished prefixes followed by the untouched rest of the input.
class Refinement {
public:
    // Keeps a reference, so the spline must outlive this object. The reserve allows for p
    // insertions per input knot.
    explicit Refinement(const Spline& s) : s_(s), p_(s.order - 1), dim_(s.dimension) {
        const std::size_t extra = s.knots.size() * static_cast<std::size_t>(std::max(p_, 0));
        knots_.reserve(s.knots.size() + extra);
        points_.reserve(s.values.size() + extra * static_cast<std::size_t>(dim_));
        restCount_ = static_cast<int64_t>(s.knots.size()) - s.order;
    }

    // insertKnot(u, order - 1 - multiplicity of u) on the refined spline.
    void raise(double u);
    // Appends the untouched rest of the input.
    void finish();

    const TrackedVector<double>& knots() const { return knots_; }
    const TrackedVector<double>& points() const { return points_; }

private:
    int64_t knotCount() const { return static_cast<int64_t>(knots_.size() + s_.knots.size()) - restKnot_; }
    int64_t pointCount() const { return knotCount() - s_.order; }
    // Indices count along the refined vector: finished knots first, then the input from restKnot_
    // on. With 9 finished and restKnot_ = 6, j = 10 reads input knot 7.
    double knotAt(int64_t j) const {
        const int64_t done = static_cast<int64_t>(knots_.size());
        return j < done ? knots_[j] : s_.knots[restKnot_ + j - done];
    }
    void takeKnotsTo(int64_t count) {
        while (static_cast<int64_t>(knots_.size()) < count) {
            knots_.push_back(s_.knots[restKnot_++]);
        }
    }
    void takePointsTo(int64_t count) {
        const int64_t have = static_cast<int64_t>(points_.size()) / dim_;
        if (count > have) {
            const double* src = s_.values.data() + restPoint_ * dim_;
            points_.insert(points_.end(), src, src + (count - have) * dim_);
            restPoint_ += count - have;
        }
    }

    const Spline& s_;
    int32_t p_;
    int32_t dim_;
    int64_t restCount_ = 0;
    int64_t restKnot_ = 0;
    int64_t restPoint_ = 0;
    int64_t cursor_ = 0;
    TrackedVector<double> knots_;
    TrackedVector<double> points_;
    TrackedVector<double> work_;
};

void Refinement::raise(double u) {
    const int64_t n = pointCount();
    // Finds the last span starting at or below u, resuming from the previous breakpoint's span
    // instead of the front.
    int64_t i = std::max<int64_t>(cursor_, p_);
    while (i < n && !(u < knotAt(i + 1))) {
        ++i;
    }
    cursor_ = i;
    int64_t mult = 0;
    for (int64_t j = i; j >= 0 && knotAt(j) == u; --j) {
        ++mult;
    }
    // Copies above i occur only when the search stopped at n, as at a clamped domain end.
    for (int64_t j = i + 1, K = knotCount(); j < K && knotAt(j) == u; ++j) {
        ++mult;
    }
    const int32_t r = static_cast<int32_t>(p_ - mult);
    // A knot that already has p or more copies, such as a clamped end, needs no insertion.
    if (r < 1) {
        return;
    }
    const int32_t m = static_cast<int32_t>(mult);
    takePointsTo(i - m + 1);
    work_.assign(points_.begin() + (i - p_) * dim_, points_.begin() + (i - m + 1) * dim_);
    // The list grows by r points and the last affected old point moves to the new end, which
    // cutCorners doesn't write. With p = 3, i = 5, m = 1 and r = 2, old points 2 to 4 are the
    // working set, point 4 is copied to index 6 and cutCorners fills 3 to 5.
    points_.resize(static_cast<std::size_t>((i - m + r + 1) * dim_));
    std::copy(work_.end() - dim_, work_.end(), points_.begin() + (i - m + r) * dim_);
    detail::cutCorners([this](int64_t j) { return knotAt(j); }, i, p_, m, r, u, dim_, work_.data(),
                       points_.data());
    // Only now may the knots change, because cutCorners reads the vector as it was before the
    // insertion.
    takeKnotsTo(i + 1);
    knots_.insert(knots_.end(), static_cast<std::size_t>(r), u);
}

void Refinement::finish() {
    knots_.insert(knots_.end(), s_.knots.begin() + restKnot_, s_.knots.end());
    restKnot_ = static_cast<int64_t>(s_.knots.size());
    points_.insert(points_.end(), s_.values.begin() + restPoint_ * dim_, s_.values.end());
    restPoint_ = restCount_;
}

}  // namespace

void toBezier(const Spline& s, double a, double b, TrackedVector<double>& valuesOut,
              TrackedVector<double>& breaksOut) {
    valuesOut.clear();
    breaksOut.clear();
    if (!isEditable(s)) {
        return;
    }
    const CookStop stop = CookStop::current();
    breaksOut.push_back(a);
    const double* knots = s.knots.data();
    forEachStretchLooking(static_cast<int64_t>(s.knots.size()), stop, [&](int64_t first, int64_t last) {
        for (const double* q = knots + first; q != knots + last; ++q) {
            // Knots ascend, so comparing with the last entry is enough to drop duplicates.
            if (a < *q && *q < b && *q != breaksOut.back()) {
                breaksOut.push_back(*q);
            }
        }
    });
    breaksOut.push_back(b);

    Refinement ref(s);
    forEachStretchLooking(static_cast<int64_t>(breaksOut.size()), stop, [&](int64_t first, int64_t last) {
        for (int64_t j = first; j < last; ++j) {
            ref.raise(breaksOut[j]);
        }
    });
    ref.finish();
    const auto& U = ref.knots();
    const int64_t K = static_cast<int64_t>(U.size());
    // The last copy of a and the first copy of b bound the piece. If either is absent, ia stays -1
    // or ib stays K, and the range test below leaves valuesOut empty while breaksOut keeps its
    // entries.
    int64_t ia = -1;
    forEachStretchLooking(K, stop, [&](int64_t first, int64_t last) {
        for (int64_t j = first; j < last; ++j) {
            if (U[j] == a) {
                ia = j;
            }
        }
    });
    int64_t ib = K;
    for (int64_t first = 0; first < K && ib == K; first += kStopStretch) {
        checkStretch(stop, first);
        const int64_t last = std::min(K, first + kStopStretch);
        for (int64_t j = first; j < last; ++j) {
            if (U[j] == b) {
                ib = j;
                break;
            }
        }
    }
    // Points first to ib - 1 form the piece. For order 4, knots 0 0 0 0 1 2 2 2 2 and the range 0
    // to 2, the knot 1 is raised to three copies, so ia = 3, ib = 7 and points 0 to 6 are the 3 *
    // 2 + 1 values of two segments.
    const int64_t first = ia - s.order + 1;
    const int64_t dim = s.dimension;
    const int64_t points = static_cast<int64_t>(ref.points().size()) / dim;
    if (first < 0 || ib > points || ib <= first) {
        return;
    }
    valuesOut.reserve(static_cast<std::size_t>((ib - first) * dim));
    appendLooking(valuesOut, ref.points(), first * dim, ib * dim, stop);
}

}  // namespace zv::geo::curve
