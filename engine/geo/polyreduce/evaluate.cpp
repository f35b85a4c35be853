/*
 * Prices the merging of a point into a neighbour by quadric error, so that cheap collapses can be
 * picked. For one candidate, evaluateCandidate builds the ring of neighbours, has an Evaluation
 * price the permitted targets, and stores up to two offers in cost and choices. evaluateDirty does
 * this in parallel for flagged candidates after unlinking dead corners. sampleCandidates does it
 * for an even subset, whose pure costs updateEqualizeScale turns into the weight of the
 * edge-length term; that weight then feeds back into later evaluations.
 */
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "geo/polyreduce/reducer_impl.h"

namespace zv::geo::polyreduce {
namespace {

using Vec3d = math::Vec3d;
using Q = std::array<double, 10>;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Sums and determinants below are taken in double, since they subtract nearly equal products;
// results go back to float only when stored.
Q widenEvaluated(const Quadric& q) {
    Q out;
    for (size_t k = 0; k < 10; ++k) {
        out[k] = q[k];
    }
    return out;
}

Vec3d widenEvaluated(const math::Vec3f& v) {
    return {v.x, v.y, v.z};
}

math::Vec3f narrow(const Vec3d& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

// The ten numbers hold a symmetric matrix A as its upper triangle by rows (0 to 5), then the
// vector b (6 to 8) and the constant c (9).
Vec3d timesA(const Q& q, const Vec3d& v) {
    return {q[0] * v.x + q[1] * v.y + q[2] * v.z, q[1] * v.x + q[3] * v.y + q[4] * v.z,
            q[2] * v.x + q[4] * v.y + q[5] * v.z};
}

// Evaluates v·Av + 2 b·v + c. For the plane x = 1, entries 0, 6 and 9 are 1, -1 and 1, so x = 3
// gives 9 - 6 + 1 = 4, the squared distance.
double errorAt(const Q& q, const Vec3d& v) {
    return math::dot(v, timesA(q, v)) + 2 * (q[6] * v.x + q[7] * v.y + q[8] * v.z) + q[9];
}

double trace(const Q& q) {
    return q[0] + q[3] + q[5];
}

// Sets the derivative of the error along p0 + r * sigma to zero and clamps sigma so the point
// stays between the ends. With the error (x - 1)² from x = 0 to x = 4, k is 16 and r·g is -4, so
// sigma is 0.25 and the result is x = 1.
Vec3d bestOnSegment(const Q& q, const Vec3d& p0, const Vec3d& p1) {
    const Vec3d r = p1 - p0;
    const double k = math::dot(r, timesA(q, r));
    double sigma = 0;
    if (k > 0) {
        const Vec3d g = timesA(q, p0) + Vec3d{q[6], q[7], q[8]};
        sigma = std::clamp(-math::dot(r, g) / k, 0.0, 1.0);
    } else {
        // Without positive curvature there is no inner minimum to find, so the cheaper end wins,
        // and p0 on a tie.
        sigma = errorAt(q, p0) <= errorAt(q, p1) ? 0 : 1;
    }
    return p0 + r * sigma;
}

bool finite(const Vec3d& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The infinite cost lets the first finite offer win, and target -1 means that no offer was taken.
struct Offer {
    double cost = kInfinity;
    double pure = kInfinity;
    Vec3d position;
    int32_t target = -1;
    bool viaDiagonal = false;
};

// total ranks the collapse; pure is the error from the stored quadrics alone, without the length
// term.
struct Measure {
    double total;
    double pure;
    Vec3d position;
};

// The cost of merging one candidate into each of its neighbours.
class Evaluation {
public:
    Evaluation(const Reducer::Impl& r, int p, const Ring& ring)
        : r_(r),
          p_(p),
          ring_(ring),
          qp_(widenEvaluated(r.pointData[static_cast<size_t>(p)].quadric)),
          pp_(widenEvaluated(r.pointData[static_cast<size_t>(p)].position)) {
        // The ring's sums are gathered once here, so that collapseCost only has to correct them
        // for each target. The ring is held by reference and must stay unchanged while this object
        // is in use.
        if (r.equalizeActive) {
            s_ = r.equalizeScale;
            ringForm_ = s_ > 0;
            for (const RingEntry& e : ring) {
                const Vec3d q = position(e.point);
                sum_ += q;
                sumSquares_ += math::dot(q, q);
            }
        }
    }

    // Without the ring form, the length term is just the scaled squared distance from the point to
    // the target, added to total after the position is chosen. With it, the squared distances to
    // all gathered neighbours join the quadric, so they also pull on the position.
    Measure collapseCost(int32_t t) const {
        if (!ringForm_) {
            Measure m = measureCollapse(t, qp_, true);
            if (r_.equalizeScale > 0 && std::isfinite(m.total)) {
                const Vec3d d = position(t) - pp_;
                m.total += r_.equalizeScale * math::dot(d, d);
            }
            return m;
        }
        int64_t count = static_cast<int64_t>(ring_.size());
        Vec3d sum = sum_;
        double squares = sumSquares_;
        // A target in the ring would be its own neighbour after the merge, so its share is taken
        // out. A target across a quad's diagonal is not in the ring and has nothing to remove.
        if (inRing(t)) {
            const Vec3d q = position(t);
            --count;
            sum -= q;
            squares -= math::dot(q, q);
        }
        // Adds the target's own neighbours, read from its live triangles. The merged point itself
        // and points already counted through the ring are left out, so shared neighbours do not
        // weigh twice.
        for (int32_t c = r_.pointData[static_cast<size_t>(t)].cornerHead; c >= 0;
             c = r_.cornerData[static_cast<size_t>(c)].next) {
            if (!r_.triangleAlive[static_cast<size_t>(c / 3)]) {
                continue;
            }
            const int32_t x = r_.cornerData[static_cast<size_t>(nextCorner(c))].point;
            if (x == p_ || (!ring_.empty() && inRing(x))) {
                continue;
            }
            const Vec3d q = position(x);
            ++count;
            sum += q;
            squares += math::dot(q, q);
        }
        // Adds s times the sum of |v - x|² over the neighbours x, expanded into A, b and c.
        // Neighbours at 0 and 4 on one axis with s = 1 add 2, -4 and 16; at v = 2 that is 8 - 16 +
        // 16 = 8, which is 4 + 4.
        Q q = qp_;
        const double m = static_cast<double>(count);
        q[0] += s_ * m;
        q[3] += s_ * m;
        q[5] += s_ * m;
        q[6] -= s_ * sum.x;
        q[7] -= s_ * sum.y;
        q[8] -= s_ * sum.z;
        q[9] += s_ * squares;
        return measureCollapse(t, q, false);
    }

private:
    Vec3d position(int32_t point) const {
        return widenEvaluated(r_.pointData[static_cast<size_t>(point)].position);
    }

    bool inRing(int32_t point) const { return ring_.contains(point); }

    // With plain, own is the point's stored quadric and the pure error is the total.
    Measure measureCollapse(int32_t t, const Q& own, bool plain) const {
        const Q qt = widenEvaluated(r_.pointData[static_cast<size_t>(t)].quadric);
        Q q = own;
        for (size_t k = 0; k < 10; ++k) {
            q[k] += qt[k];
        }
        const Vec3d pt = position(t);
        const PointClass from = r_.classOf(p_);
        const PointClass to = r_.classOf(t);
        Vec3d v = pt;
        // The order of these cases matters: a fixed target wins over everything, then an interior
        // point may not drag a boundary or seam point along. A boundary or seam point stays on the
        // segment to its target, and only a merge of two interior points may leave the edge.
        if (to == PointClass::Locked || r_.options.originalPoints) {
            v = pt;
        } else if (from == PointClass::Interior && to != PointClass::Interior) {
            v = pt;
        } else if (from != PointClass::Interior) {
            v = bestOnSegment(q, pp_, pt);
        } else {
            v = solve(q, pt);
        }
        // Rounding can push a tiny error below zero, which would rank it ahead of a perfect
        // collapse.
        Measure m{std::max(0.0, errorAt(q, v)), 0, v};
        Q q0 = q;
        if (plain) {
            m.pure = m.total;
        } else {
            // The pure error is taken at the same position but without the length term. Capping it
            // at total keeps rounding from making the part larger than the whole.
            q0 = qp_;
            for (size_t k = 0; k < 10; ++k) {
                q0[k] += qt[k];
            }
            const double e = errorAt(q0, v);
            m.pure = e < 0 ? 0 : std::min(m.total, e);
        }
        // Once the target is passed, a collapse must also meet the quality limit, which grows with
        // the trace so that heavier quadrics are not judged more harshly. The negated comparison
        // rejects NaN too.
        if (r_.passedTarget && !(m.pure <= trace(q0) * r_.options.qualityTolerance * 0.012 * r_.totalArea)) {
            m.total = kInfinity;
            m.pure = kInfinity;
        }
        return m;
    }

    // The quadric's minimum when it is well defined and near the edge.
    Vec3d solve(const Q& q, const Vec3d& pt) const {
        const double tr = trace(q);
        const double c00 = q[3] * q[5] - q[4] * q[4];
        const double c01 = q[2] * q[4] - q[1] * q[5];
        const double c02 = q[1] * q[4] - q[2] * q[3];
        const double det = q[0] * c00 + q[1] * c01 + q[2] * c02;
        // The determinant grows with the cube of the quadric's weight, so it is compared with the
        // cube of the trace; scaling all entries by 10 scales both sides by 1000. Nearly flat or
        // straight surroundings fail here and use the segment instead.
        if (tr > 0 && std::abs(det) > 1e-7 * tr * tr * tr) {
            const double c11 = q[0] * q[5] - q[2] * q[2];
            const double c12 = q[1] * q[2] - q[0] * q[4];
            const double c22 = q[0] * q[3] - q[1] * q[1];
            const Vec3d b{q[6], q[7], q[8]};
            // This is -A⁻¹b by cofactors; A is symmetric, so six of them are enough.
            const Vec3d v = Vec3d{c00 * b.x + c01 * b.y + c02 * b.z, c01 * b.x + c11 * b.y + c12 * b.z,
                                  c02 * b.x + c12 * b.y + c22 * b.z} *
                            (-1 / det);
            const Vec3d d = v - (pp_ + pt) * 0.5;
            const Vec3d edge = pt - pp_;
            // The minimum may lie at most two edge lengths from the edge's midpoint: for an edge
            // of length 3, at most 6 away. This stops a weakly determined solution from throwing
            // the point far off.
            if (finite(v) && math::dot(d, d) <= 4 * math::dot(edge, edge)) {
                return v;
            }
        }
        return bestOnSegment(q, pp_, pt);
    }

    const Reducer::Impl& r_;
    int p_;
    const Ring& ring_;
    Q qp_;
    Vec3d pp_;
    double s_ = 0;
    bool ringForm_ = false;
    Vec3d sum_;
    double sumSquares_ = 0;
};

}  // namespace

// Writes only the entries of p, which lets different points be evaluated at once, and uses ring as
// scratch space. Costs are set to infinity first, so each early return leaves p without a usable
// collapse; the other fields of its choice then keep their old values and must not be read.
void Reducer::Impl::evaluateCandidate(int p, Ring& ring) {
    const size_t ps = static_cast<size_t>(p);
    cost[ps] = std::numeric_limits<float>::infinity();
    choices[ps].pureCost = std::numeric_limits<float>::infinity();
    const PointClass kind = classOf(p);
    if (!isAlive(p) || kind == PointClass::Locked) {
        return;
    }
    ring.build(pointData[ps].cornerHead, cornerData, triangleAlive);
    const Evaluation evaluation(*this, p, ring);
    Offer best;
    Offer second;
    // Strict comparisons keep the earlier of two equal offers. A repeated target that does not
    // beat the best is dropped, so it cannot take the second place from a real alternative.
    auto offer = [&](double c, double pure, int32_t target, const Vec3d& v, bool diagonal) {
        if (c < best.cost) {
            second = best;
            best = {c, pure, v, target, diagonal};
        } else if (c < second.cost && target != best.target) {
            second = {c, pure, v, target, diagonal};
        }
    };
    for (const RingEntry& e : ring) {
        if (e.count > 2) {
            continue;
        }
        int32_t d = -1;
        // A boundary point moves only along edges with one triangle, which keeps it on the
        // outline. Other kinds need an edge with two.
        if (kind == PointClass::Boundary) {
            if (e.count != 1) {
                continue;
            }
        } else {
            if (e.count != 2) {
                continue;
            }
            // Equal values on both sides mean the edge does not run along the seam, and following
            // it would pull the seam point off its line.
            if (kind == PointClass::Seam &&
                cornerSeams[static_cast<size_t>(e.first)] == cornerSeams[static_cast<size_t>(e.second)]) {
                continue;
            }
            d = e.second / 3;
        }
        const int32_t t1 = e.first / 3;
        const int32_t q1 = quadPartner(t1);
        // Counts the quads that have this edge as a side. If triangles 4 and 5 are mates and share
        // the edge, it is their inner diagonal and counts 0; if both are paired with triangles
        // elsewhere, it counts 2.
        int broken = q1 >= 0 && q1 != d ? 1 : 0;
        if (d >= 0) {
            const int32_t q2 = quadPartner(d);
            broken += q2 >= 0 && q2 != t1 ? 1 : 0;
        }
        if (options.preserveQuads && broken > 0) {
            continue;
        }
        const Measure m = evaluation.collapseCost(e.point);
        // Each broken quad adds 15% of the pure error, so two of them turn a pure and total cost
        // of 1 into 1.3. A rejected collapse arrives as infinity or, when multiplied by zero, as
        // NaN, and both fail the comparisons in offer.
        offer(broken * (0.15 * m.pure) + m.total, m.pure, e.point, m.position, false);
    }
    // An interior point may also merge with the opposite corner of a quad, though no edge joins
    // them. Such a merge carries no penalty for broken quads.
    if (kind == PointClass::Interior) {
        for (int32_t c = pointData[ps].cornerHead; c >= 0; c = cornerData[static_cast<size_t>(c)].next) {
            const int32_t t = c / 3;
            if (!triangleAlive[static_cast<size_t>(t)]) {
                continue;
            }
            const int32_t u = quadPartner(t);
            if (u < 0) {
                continue;
            }
            const Corner* tp = &cornerData[3 * static_cast<size_t>(t)];
            const Corner* up = &cornerData[3 * static_cast<size_t>(u)];
            int32_t far = -1;
            for (int k = 0; k < 3; ++k) {
                if (up[k].point != tp[0].point && up[k].point != tp[1].point && up[k].point != tp[2].point) {
                    far = up[k].point;
                }
            }
            // If p is in both halves, it lies on the splitting diagonal, whose other end is
            // already a ring neighbour. A far point in the ring is likewise left to the loop
            // above.
            const bool pInU = up[0].point == p || up[1].point == p || up[2].point == p;
            if (far < 0 || pInU || ring.contains(far) || !isAlive(far)) {
                continue;
            }
            const Measure m = evaluation.collapseCost(far);
            offer(m.total, m.pure, far, m.position, true);
        }
    }
    if (best.target < 0 || !std::isfinite(best.cost)) {
        return;
    }
    // The cap lies below the largest float, so a huge but finite cost does not turn into infinity,
    // which stands for no collapse.
    cost[ps] = static_cast<float>(std::min(3e38, best.cost));
    choices[ps].pureCost = static_cast<float>(std::min(3e38, best.pure));
    choices[ps].firstTarget = best.target;
    choices[ps].firstViaDiagonal = best.viaDiagonal ? 1 : 0;
    choices[ps].firstPosition = narrow(best.position);
    choices[ps].secondTarget = second.target >= 0 && std::isfinite(second.cost) ? second.target : -1;
    choices[ps].secondViaDiagonal = second.viaDiagonal ? 1 : 0;
    choices[ps].secondPosition = narrow(second.position);
}

void Reducer::Impl::evaluateDirty() {
    const int n = static_cast<int>(candidates.size());
    // Pruning first, in a pass of its own: an evaluation may walk the list
    // of another point as its collapse target.
    tbb::parallel_for(tbb::blocked_range<int>(0, n, 1024), [&](const tbb::blocked_range<int>& range) {
        for (int i = range.begin(); i != range.end(); ++i) {
            const size_t p = static_cast<size_t>(candidates[static_cast<size_t>(i)]);
            if (!dirty[p]) {
                continue;
            }
            // link points at the index that leads to the current corner, so the head needs no
            // special case. With triangle 1 dead, the list 9, 4, 12 becomes 9, 12. It advances
            // only past live corners, because after an unlink it already holds the next one.
            int32_t* link = &pointData[p].cornerHead;
            while (*link >= 0) {
                if (triangleAlive[static_cast<size_t>(*link / 3)]) {
                    link = &cornerData[static_cast<size_t>(*link)].next;
                } else {
                    *link = cornerData[static_cast<size_t>(*link)].next;
                }
            }
        }
    });
    tbb::parallel_for(tbb::blocked_range<int>(0, n, 1024), [&](const tbb::blocked_range<int>& range) {
        Ring ring;
        for (int i = range.begin(); i != range.end(); ++i) {
            const int32_t p = candidates[static_cast<size_t>(i)];
            if (!dirty[static_cast<size_t>(p)]) {
                continue;
            }
            checkStretch(options.stop, i);
            dirty[static_cast<size_t>(p)] = 0;
            evaluateCandidate(p, ring);
        }
    });
}

// The stride keeps the sample at 4096 points or fewer: 10000 candidates give stride 3 and 3334
// samples. updateEqualizeScale steps through candidates the same way, so it finds fresh values as
// long as the list has not changed. Dirty flags are neither read nor cleared.
void Reducer::Impl::sampleCandidates() {
    const int n = static_cast<int>(candidates.size());
    const int stride = n / 4096 + 1;
    const int samples = (n + stride - 1) / stride;
    tbb::parallel_for(tbb::blocked_range<int>(0, samples, 64), [&](const tbb::blocked_range<int>& range) {
        Ring ring;
        for (int i = range.begin(); i != range.end(); ++i) {
            evaluateCandidate(candidates[static_cast<size_t>(i) * static_cast<size_t>(stride)], ring);
        }
    });
}

void Reducer::Impl::updateEqualizeScale() {
    const double e = std::max(0.0, options.equalizeLengths);
    if (e <= 0 || pointCount <= 0) {
        equalizeScale = 0;
        return;
    }
    TrackedVector<float> sample;
    const size_t stride = candidates.size() / 4096 + 1;
    for (size_t i = 0; i < candidates.size(); i += stride) {
        const float v = choices[static_cast<size_t>(candidates[i])].pureCost;
        if (std::isfinite(v)) {
            sample.push_back(v);
        }
    }
    double m = 0;
    if (!sample.empty()) {
        auto middle = sample.begin() + static_cast<std::ptrdiff_t>(sample.size() / 2);
        std::nth_element(sample.begin(), middle, sample.end());
        m = *middle;
        // When at least half the sample costs nothing, as on mostly flat meshes, the median is
        // zero and the mean stands in for it.
        if (m <= 0) {
            double sum = 0;
            for (float v : sample) {
                sum += v;
            }
            m = sum / static_cast<double>(sample.size());
        }
    }
    const double f = totalArea * 1.1547 / static_cast<double>(pointCount);
    // Dividing a typical error by an area per point gives a weight that turns squared lengths into
    // comparable costs. The factor 25e / (8e + 1) levels off: e = 1 gives about 2.78, and it stays
    // below 3.125. The floors avoid a division by zero and keep the weight positive.
    equalizeScale = std::max(m, 1e-30) * 25 * e / (8 * e + 1) / std::max(f, 1e-30);
}

}  // namespace zv::geo::polyreduce
