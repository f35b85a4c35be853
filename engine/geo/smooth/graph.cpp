/*
 * Builds the sparse graph and diagonal terms of a smoothing system whose unknowns are points or
 * clusters of vertices. Everything is kept in the shared Scratch: rowStart delimits each unknown's
 * row, and neighbours, edgeWeights and edgeUse run parallel to one another along the rows. The
 * calls have an order: the graph comes first, the flags then read its edge uses, and setupSystem
 * needs both the weights and the flags. Long stages look at the stop object so that a cook can be
 * interrupted.
 */
#include "geo/smooth/graph.h"

#include <cmath>
#include <cstdint>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "core/cook_stop_work.h"

namespace zv::geo::smooth {

namespace {

// The vertices of a primitive are the consecutive numbers from start up to start + size.
struct Primitive {
    int64_t start;
    int64_t size;
    bool closed;
};

Primitive primitive(const Detail& d, int64_t p) {
    return {d.primStart.get(p, 0), d.primVertexCount.get(p, 0), d.primClosed.get(p, 0) != 0};
}

// The unknown of vertex v: its cluster in a cluster graph, else its point.
int unknownOf(const Scratch& s, const Detail& d, int64_t v, bool clusters) {
    return clusters ? s.vertexCluster[v] : static_cast<int>(d.vertexPoint.get(v, 0));
}

// The entry of b in row a, appended when absent.
int entryOf(Scratch& s, int a, int b) {
    // A linear search over the filled part of the row. There is no capacity test: buildGraph
    // reserves two places per vertex, and a vertex touches at most two edges of its primitive.
    const int first = s.rowStart[a];
    for (int e = first; e < first + s.rowFill[a]; ++e) {
        if (s.neighbours[e] == b) {
            return e;
        }
    }
    const int e = first + s.rowFill[a]++;
    s.neighbours[e] = b;
    return e;
}

// Counts 0, 1, 2 and stays there, so the byte cannot wrap; later code only asks whether the use is
// exactly 1.
void raiseUse(uint8_t& use) {
    use = use < 2 ? use + 1 : 2;
}

// Open-addressing sparse vector keyed by unknown, kept in insertion order.
class SparseVector {
public:
    // The capacity starts at a power of two and doubles, which the mask in find depends on.
    SparseVector() { rehash(64); }

    // Returns the value of key, 0 when new. The reference holds until the next call, which may
    // rehash. Keys must not be negative, as that marks a free slot.
    double& at(int key) {
        // Keeps the table at most half full: once 32 keys sit in 64 slots, the next call doubles
        // it.
        if (2 * static_cast<int64_t>(order_.size()) + 2 > static_cast<int64_t>(keys_.size())) {
            rehash(keys_.size() * 2);
        }
        const size_t slot = find(key);
        if (keys_[slot] < 0) {
            keys_[slot] = key;
            // clear leaves old values behind, so a reused slot has to be zeroed here.
            values_[slot] = 0;
            order_.push_back(slot);
        }
        return values_[slot];
    }

    // Frees only the slots in use, so the cost follows the number of entries and not the capacity,
    // and the storage is kept.
    void clear() {
        for (const size_t slot : order_) {
            keys_[slot] = -1;
        }
        order_.clear();
    }

    template <class F>
    void forEach(F&& f) const {
        // Visits keys in insertion order, which keeps floating-point sums repeatable. The callback
        // must not add keys to this same vector.
        for (const size_t slot : order_) {
            f(keys_[slot], values_[slot]);
        }
    }

private:
    size_t find(int key) const {
        const size_t mask = keys_.size() - 1;
        size_t slot = (static_cast<uint32_t>(key) * 2654435761u) & mask;
        // Linear probing. It ends because at least half the slots are free, and single keys are
        // never removed, so no probe chain is broken.
        while (keys_[slot] >= 0 && keys_[slot] != key) {
            slot = (slot + 1) & mask;
        }
        return slot;
    }

    void rehash(size_t capacity) {
        TrackedVector<int> keys = std::move(keys_);
        TrackedVector<double> values = std::move(values_);
        TrackedVector<size_t> order = std::move(order_);
        keys_.assign(capacity, -1);
        values_.assign(capacity, 0.0);
        order_.clear();
        // Slots depend on the capacity, so each key is placed anew; going through the old order
        // preserves the insertion order.
        for (const size_t slot : order) {
            const size_t to = find(keys[slot]);
            keys_[to] = keys[slot];
            values_[to] = values[slot];
            order_.push_back(to);
        }
    }

    TrackedVector<int> keys_;
    TrackedVector<double> values_;
    TrackedVector<size_t> order_;
};

bool held(const Scratch& s, int i) {
    return (s.flags[i] & kHeld) != 0;
}

// Entry (k, i) of L; 0 for a held row.
double laplacianEntry(const Scratch& s, int k, int i) {
    if (held(s, k)) {
        return 0;
    }
    // The diagonal is kept apart from the rows, which hold no entry for the unknown itself.
    if (k == i) {
        return s.diagonal[k];
    }
    for (int e = s.rowStart[k]; e < s.rowStart[k + 1]; ++e) {
        if (s.neighbours[e] == i) {
            return -s.edgeWeights[e];
        }
    }
    return 0;
}

// Entry (i, i) of the q-th power of L, without forming the power. v starts as unit row i and is
// multiplied by L from the right q - 1 times; the last product is taken for column i alone. For
// two unknowns joined by weights of 1 and q = 2, v becomes (1, -1) and the sum is 1 + 1 = 2.
double powerDiagonal(const Scratch& s, int i, int q, SparseVector& v, SparseVector& next) {
    v.clear();
    v.at(i) = 1;
    for (int step = 0; step < q - 1; ++step) {
        next.clear();
        v.forEach([&](int k, double g) {
            // Rows of held unknowns are zero in L, so nothing spreads from them.
            if (g == 0 || held(s, k)) {
                return;
            }
            next.at(k) += s.diagonal[k] * g;
            for (int e = s.rowStart[k]; e < s.rowStart[k + 1]; ++e) {
                next.at(s.neighbours[e]) += -s.edgeWeights[e] * g;
            }
        });
        std::swap(v, next);
    }
    double sum = 0;
    v.forEach([&](int k, double g) { sum += laplacianEntry(s, k, i) * g; });
    return sum;
}

// Builds the rows of s.count unknowns from the primitives of d.
int findEntry(const Scratch& s, int a, int b) {
    // Has no end test, so b must be in row a. That holds for two different unknowns joined by an
    // edge of a primitive, since buildGraph entered both directions.
    int e = s.rowStart[a];
    while (s.neighbours[e] != b) {
        ++e;
    }
    return e;
}

// |cot| of the angle at a in the triangle (a, b, c); 0 when it is degenerate.
double absCotangent(const double* a, const double* b, const double* c) {
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double x = u[1] * v[2] - u[2] * v[1];
    const double y = u[2] * v[0] - u[0] * v[2];
    const double z = u[0] * v[1] - u[1] * v[0];
    // The cotangent is the dot product over the length of the cross product: edges (1, 0, 0) and
    // (1, 1, 0) give 1 / 1 = 1, a right angle gives 0. The comparison also turns a NaN into 0.
    const double cross2 = x * x + y * y + z * z;
    return cross2 > 0 ? std::abs((u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / std::sqrt(cross2)) : 0.0;
}

// Each corner (previous A, corner B, next C) adds |cot A| to the entry of C
// in the row of B and |cot C| to the entry of A; open primitives skip their
// end corners.
void addCurvatureWeights(Scratch& s, const Detail& d, bool clusters, const CookStop& stop) {
    const auto position = [&](int u) {
        return &s.positions[3 * static_cast<int64_t>(s.elementPoint[u])];
    };
    // The row entries read are counted: the row of a point on many
    // primitives is read again for each of its corners.
    StopCounter entries(stop, kStepsPerLook);
    for (int64_t p = 0; p < d.primitiveCount(); ++p) {
        const Primitive pr = primitive(d, p);
        const int64_t m = pr.size;
        if (m < 3) {
            continue;
        }
        // An open primitive of 4 vertices visits corners 1 and 2; a closed one visits all four and
        // wraps through the modulo.
        for (int64_t c = pr.closed ? 0 : 1; c < (pr.closed ? m : m - 1); ++c) {
            const int u = unknownOf(s, d, pr.start + c, clusters);
            const int up = unknownOf(s, d, pr.start + (c + m - 1) % m, clusters);
            const int un = unknownOf(s, d, pr.start + (c + 1) % m, clusters);
            // A corner merged with a neighbour has no edge to it, and findEntry would run past the
            // row.
            if (u == up || u == un) {
                continue;
            }
            entries.add(1 + 2 * static_cast<int64_t>(s.rowStart[u + 1] - s.rowStart[u]));
            const double* a = position(up);
            const double* b = position(u);
            const double* cn = position(un);
            // Only the row of the corner's own unknown is written. In a triangle both directions
            // of an edge get the same angle; in larger polygons they are measured at different
            // vertices and may differ.
            s.edgeWeights[findEntry(s, u, un)] += absCotangent(a, b, cn);
            s.edgeWeights[findEntry(s, u, up)] += absCotangent(cn, a, b);
        }
    }
}

// Works in three passes: count an upper bound per row, enter the edges without duplicates, then
// close the gaps. Two closed triangles sharing an edge reserve 2 + 4 + 4 + 2 = 12 places and use 2
// + 3 + 3 + 2 = 10. Weights are computed on the compact rows.
void buildGraph(Scratch& s, const Detail& d, int method, bool clusters, const CookStop& stop) {
    const int n = s.count;
    const int64_t prims = d.primitiveCount();
    s.rowStart.assign(n + 1, 0);
    for (int64_t p = 0; p < prims; ++p) {
        const Primitive pr = primitive(d, p);
        if (pr.size >= 2) {
            for (int64_t v = pr.start; v < pr.start + pr.size; ++v) {
                // Counts go one place further on, so that the running sum turns them into row
                // starts.
                s.rowStart[unknownOf(s, d, v, clusters) + 1] += 2;
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        s.rowStart[i + 1] += s.rowStart[i];
    }
    stop.check();
    s.neighbours.assign(s.rowStart[n], 0);
    s.edgeUse.assign(s.rowStart[n], 0);
    s.rowFill.assign(n, 0);
    stop.check();
    // The row entries read are counted: the row of a point on many
    // primitives is read again for each of its edges.
    StopCounter entries(stop, kStepsPerLook);
    for (int64_t p = 0; p < prims; ++p) {
        const Primitive pr = primitive(d, p);
        if (pr.size < 2) {
            continue;
        }
        // An open primitive has no edge from its last vertex back to its first.
        const int64_t edges = pr.closed ? pr.size : pr.size - 1;
        for (int64_t j = 0; j < edges; ++j) {
            const int a = unknownOf(s, d, pr.start + j, clusters);
            const int b = unknownOf(s, d, pr.start + (j + 1) % pr.size, clusters);
            // Vertices that share an unknown would make it its own neighbour.
            if (a == b) {
                continue;
            }
            entries.add(1 + static_cast<int64_t>(s.rowFill[a]) + s.rowFill[b]);
            const int ab = entryOf(s, a, b);
            const int ba = entryOf(s, b, a);
            // Only closed primitives count as uses, so 1 marks the border of a surface. Edges of
            // open primitives alone stay at 0; setFlags handles their ends separately.
            if (pr.closed) {
                raiseUse(s.edgeUse[ab]);
                raiseUse(s.edgeUse[ba]);
            }
        }
    }
    stop.check();
    int total = 0;
    // Compacts in place. A row fills no more than its reserved places, so total never passes first
    // and unread entries are not overwritten. rowStart[i + 1] still holds its old value when its
    // turn comes.
    for (int i = 0; i < n; ++i) {
        const int first = s.rowStart[i];
        s.rowStart[i] = total;
        for (int e = first; e < first + s.rowFill[i]; ++e, ++total) {
            s.neighbours[total] = s.neighbours[e];
            s.edgeUse[total] = s.edgeUse[e];
        }
    }
    s.rowStart[n] = total;
    s.neighbours.resize(total);
    s.edgeUse.resize(total);
    s.rowFill = {};
    // Zeroed because the curvature weights are sums over corners.
    s.edgeWeights.assign(total, 0.0);
    stop.check();
    // This stays on one thread, since several primitives add to the same row. The other methods
    // write each row from one iteration and can run in parallel.
    if (method == 2) {
        addCurvatureWeights(s, d, clusters, stop);
        return;
    }
    tbb::parallel_for(tbb::blocked_range<int>(0, n, 1024), [&](const tbb::blocked_range<int>& r) {
        for (int i = r.begin(); i != r.end(); ++i) {
            const int first = s.rowStart[i];
            const int end = s.rowStart[i + 1];
            for (int e = first; e < end; ++e) {
                if (method == 0) {
                    // An even share among the neighbours: four give 0.25 each. The two directions
                    // of an edge differ when their ends have different neighbour counts.
                    s.edgeWeights[e] = 1.0 / (end - first);
                    continue;
                }
                // Positions are reached through elementPoint, so a cluster is measured at its
                // representative point.
                const double* a = &s.positions[3 * static_cast<int64_t>(s.elementPoint[i])];
                const double* b = &s.positions[3 * static_cast<int64_t>(s.elementPoint[s.neighbours[e]])];
                const double length =
                    std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                              (a[2] - b[2]) * (a[2] - b[2]));
                // Points 4 apart get 0.25; coincident ones get 0 instead of an infinite weight.
                s.edgeWeights[e] = length == 0 ? 0.0 : 1.0 / length;
            }
        }
    });
}

// Needs the finished graph for its rows and edge uses. Mode 0 holds no boundary, other modes hold
// surface borders and the ends of open primitives, and mode 2 also holds whatever touches an
// unselected primitive. Constrained points are held in each mode.
void setFlags(Scratch& s, const Detail& d, bool allPrimitives, int boundaryMode, bool clusters) {
    const int n = s.count;
    s.flags.assign(n, 0);
    for (int64_t p = 0; p < d.primitiveCount(); ++p) {
        const Primitive pr = primitive(d, p);
        const uint8_t tag = allPrimitives || s.primitiveGroup.contains(p) ? kOnSelected : kOnUnselected;
        for (int64_t v = pr.start; v < pr.start + pr.size; ++v) {
            // Tags accumulate, so an unknown shared by selected and unselected primitives carries
            // both, which is what mode 2 looks for.
            s.flags[unknownOf(s, d, v, clusters)] |= tag;
        }
        if (pr.size >= 2 && !pr.closed && boundaryMode != 0) {
            s.flags[unknownOf(s, d, pr.start, clusters)] |= kHeld;
            s.flags[unknownOf(s, d, pr.start + pr.size - 1, clusters)] |= kHeld;
        }
    }
    const bool constrained = s.constrainedGroup.bits.size() > 0;
    for (int i = 0; i < n; ++i) {
        if (boundaryMode != 0) {
            for (int e = s.rowStart[i]; e < s.rowStart[i + 1]; ++e) {
                if (s.edgeUse[e] == 1) {
                    s.flags[i] |= kHeld;
                    break;
                }
            }
        }
        if (boundaryMode == 2 && (s.flags[i] & kOnUnselected)) {
            s.flags[i] |= kHeld;
        }
        // The group holds point numbers, so a cluster is tested by its representative point.
        if (constrained && s.constrainedGroup.contains(s.elementPoint[i])) {
            s.flags[i] |= kHeld;
        }
    }
}

}  // namespace

// Each point is its own unknown here, so the count and the identity map can be set up from the
// detail.
void buildPointGraph(Scratch& s, const Detail& d, int method, const CookStop& stop) {
    s.count = static_cast<int>(d.pointCount());
    s.elementPoint.resize(s.count);
    for (int i = 0; i < s.count; ++i) {
        s.elementPoint[i] = i;
    }
    buildGraph(s, d, method, false, stop);
}

// The count, vertexCluster and elementPoint must already describe the clusters; unlike the point
// graph, this does not set them.
void buildClusterGraph(Scratch& s, const Detail& d, int method, const CookStop& stop) {
    buildGraph(s, d, method, true, stop);
}

void setPointFlags(Scratch& s, const Detail& d, bool allPrimitives, int boundaryMode) {
    setFlags(s, d, allPrimitives, boundaryMode, false);
}

void setClusterFlags(Scratch& s, const Detail& d, bool allPrimitives, int boundaryMode) {
    setFlags(s, d, allPrimitives, boundaryMode, true);
}

// Fills the diagonals in three passes. The first also completes the held flags, which has to be
// over before the second, where the power of one unknown reads the flags of others.
void setupSystem(Scratch& s, int method, int filterQuality, double strength, bool useWeights,
                 const CookStop& stop) {
    const int n = s.count;
    s.diagonal.assign(n, 0.0);
    s.valence.assign(n, 1.0);
    for (int i = 0; i < n; ++i) {
        const int k = s.rowStart[i + 1] - s.rowStart[i];
        if (method == 0 && k > 0) {
            // Undoes the even shares of method 0: 4 times 0.25 is 1, the same in both directions
            // of an edge.
            s.valence[i] = k;
        }
        if ((s.flags[i] & (kOnSelected | kHeld)) == kOnSelected) {
            double sum = 0;
            for (int e = s.rowStart[i]; e < s.rowStart[i + 1]; ++e) {
                sum += s.edgeWeights[e];
            }
            // The diagonal is the sum of the row's weights, so a free row of L adds up to zero.
            s.diagonal[i] = sum;
        } else {
            // Unknowns on no selected primitive, including loose points, are held like the
            // constrained ones.
            s.flags[i] |= kHeld;
        }
    }
    stop.check();
    s.filterDiagonal.assign(n, 0.0);
    // The power of one unknown next to a point on many primitives reads that
    // point's whole row.
    tbb::parallel_for(tbb::blocked_range<int>(0, n, 512), [&](const tbb::blocked_range<int>& r) {
        // One pair of vectors per task, reused for its unknowns so that their storage is not
        // allocated again each time.
        SparseVector v;
        SparseVector next;
        StopCounter unknowns(stop, kQueriesPerLook);
        for (int i = r.begin(); i != r.end(); ++i) {
            unknowns.add(1);
            // A zero diagonal means no neighbour pulls on the unknown; its filter diagonal stays 0
            // and the last pass leaves it inactive.
            if (held(s, i) || s.diagonal[i] == 0) {
                continue;
            }
            s.filterDiagonal[i] =
                filterQuality <= 1 ? s.diagonal[i] : powerDiagonal(s, i, filterQuality, v, next);
        }
    });
    stop.check();
    s.active.assign(n, 0);
    s.mass.assign(n, 0.0);
    // These defaults describe an inactive unknown: no mass, and a diagonal of 1 that can be
    // divided by.
    s.systemDiagonal.assign(n, 1.0);
    for (int i = 0; i < n; ++i) {
        const double f = s.filterDiagonal[i];
        // Written as a negated comparison so that a NaN is left inactive too.
        if (held(s, i) || !(f > 0)) {
            continue;
        }
        if (!useWeights) {
            s.active[i] = 1;
            s.mass[i] = f;
            // With f = 2 and strength 10 this gives 2 + 20 = 22.
            s.systemDiagonal[i] = strength * f + f;
        } else if (const double c = s.weights[i]; c > 0) {
            // A weight divides the mass term alone: f = 2, c = 0.5 and strength 10 give a mass of
            // 4 and a diagonal of 4 + 20 = 24. A weight of 1 equals the unweighted case, and one
            // of zero or less leaves the unknown inactive.
            s.active[i] = 1;
            s.mass[i] = f / c;
            s.systemDiagonal[i] = f / c + strength * f;
        }
    }
}

}  // namespace zv::geo::smooth
