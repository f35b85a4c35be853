/*
 * Gives each vertex a normal by sorting the corners around its point into smooth groups and
 * summing the weighted normals of a group. The two entry points differ in their target, a list or
 * paged storage; both zero it first and then run the same templated loop over the points. Without
 * hard edges, points of few corners are worked out on the stack, and the others go through a
 * VertexChunk belonging to the running task. Both ways must keep pair order, cusp test and
 * summation alike, or normals would depend on the way taken. A vertex that gets no direction stays
 * zero.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <new>
#include <numbers>

#include "core/cook_stop_work.h"
#include "geo/normals/normals_corner.h"
#include "geo/normals/normals_topology.h"

namespace zv::geo::normals {

namespace {

using math::Vec3;

// cos(cusp angle) less a margin, the angle limited to 0 .. 180 degrees
// (NaN counts as 0).
double cuspThreshold(double degrees) {
    // NaN is tested apart because std::clamp would hand it back unchanged. The margin lets corners
    // exactly at the angle pass despite rounding: 0 degrees gives 0.999999, and 180 gives just
    // under -1, so unit normals that face opposite ways still agree.
    const double angle = std::isnan(degrees) ? 0.0 : std::clamp(degrees, 0.0, 180.0);
    return std::cos(angle * std::numbers::pi / 180.0) - 1e-6;
}

// Tasks of at least 256 points, enough of them to keep every thread busy to
// the end.
int64_t taskCount(int64_t points) {
    // 1000 points give 3 tasks; 1000000 would give 3906 and are held at 512. Fewer than 256
    // points, or none, still give one task, so the later division by the task count is defined.
    return std::clamp<int64_t>(points / 256, 1, 512);
}

void clearChunk(VertexChunk& c) {
    c.incident.clear();
    c.edges.clear();
    c.pairs.clear();
    c.groupOf.clear();
    c.sums.clear();
    c.cornerNormals.clear();
    c.cornerAngles.clear();
}

// Every pair of corners joined by an edge outside the hard-edge group, from
// different primitives, ascending and without repeats.
void edgePairs(const Topology& topo, int64_t point, const geo::EdgeGroup& hardEdges, VertexChunk& c) {
    const auto n = static_cast<int64_t>(c.incident.size());
    for (int64_t i = 0; i < n; ++i) {
        const CornerNeighbours ends = cornerNeighbours(topo, c.incident[i]);
        if (ends.prevPoint != point) {
            c.edges.emplace_back(ends.prevPoint, i);
        }
        if (ends.nextPoint != point && ends.nextPoint != ends.prevPoint) {
            c.edges.emplace_back(ends.nextPoint, i);
        }
    }
    // Sorting by neighbour point puts the corners that share an edge side by side, so each run of
    // equal first values is one edge.
    std::sort(c.edges.begin(), c.edges.end());
    const auto records = static_cast<int64_t>(c.edges.size());
    for (int64_t s = 0; s < records; ++s) {
        for (int64_t o = s + 1; o < records && c.edges[o].first == c.edges[s].first; ++o) {
            if (hardEdges.contains(point, c.edges[s].first)) {
                break;
            }
            const int64_t a = c.edges[s].second;
            const int64_t b = c.edges[o].second;
            if (a != b && c.incident[a].prim != c.incident[b].prim) {
                c.pairs.emplace_back(std::min(a, b), std::max(a, b));
            }
        }
    }
    // Two primitives that share both edges at the point yield their pair twice. The order matters
    // beyond removing repeats: mergeGroups is greedy and takes the pairs as they come.
    std::sort(c.pairs.begin(), c.pairs.end());
    c.pairs.erase(std::unique(c.pairs.begin(), c.pairs.end()), c.pairs.end());
}

// Compares all members of both groups, so corners cannot chain into one group through small steps.
// The negated >= makes a NaN dot product count as disagreement.
bool groupsAgree(const VertexChunk& c, int64_t g, int64_t h, double threshold) {
    for (const int64_t u : c.members[g]) {
        for (const int64_t v : c.members[h]) {
            if (!(math::dot(c.cornerNormals[u], c.cornerNormals[v]) >= threshold)) {
                return false;
            }
        }
    }
    return true;
}

// Counts the corner pairs merged or compared: a point on many primitives
// pairs every corner with every other.
void mergeGroups(VertexChunk& c, double threshold, StopCounter& pairs) {
    // Corners start alone and groups merge greedily in pair order. With normals at 0, 40 and 80
    // degrees and a cusp of 50, (0,1) merges, (0,2) fails on the 80 degrees, and (1,2) fails too
    // because corner 1 now brings corner 0 along: the groups are {0,1} and {2}.
    const std::size_t n = c.incident.size();
    if (c.members.size() < n) {
        c.members.resize(n);
    }
    for (std::size_t i = 0; i < n; ++i) {
        c.groupOf.push_back(static_cast<int64_t>(i));
        c.members[i].assign(1, static_cast<int64_t>(i));
    }
    for (const auto& [i, j] : c.pairs) {
        const int64_t g = c.groupOf[i];
        const int64_t h = c.groupOf[j];
        pairs.add(1 + (g == h ? 0 : static_cast<int64_t>(c.members[g].size() * c.members[h].size())));
        if (g == h || !groupsAgree(c, g, h, threshold)) {
            continue;
        }
        // Group h takes over label g, so a label stays the index of a corner inside its own group.
        // The relabelling reads members[h] and has to come before the clear.
        for (const int64_t m : c.members[h]) {
            c.groupOf[m] = g;
        }
        c.members[g].insert(c.members[g].end(), c.members[h].begin(), c.members[h].end());
        c.members[h].clear();
    }
}

// Without a mask all corners pass. A primitive past the end of the mask counts as masked out, and
// a negative index becomes a huge unsigned value and fails the same test.
bool passesMask(const TrackedVector<uint8_t>* primMask, const PointCorner& corner) {
    return !primMask ||
           (static_cast<std::size_t>(corner.prim) < primMask->size() && (*primMask)[corner.prim] != 0);
}

// False, leaving unit alone, for a sum too short to have a direction.
bool unitOf(const Vec3<double>& sum, Vec3<float>& unit) {
    // The negated comparison also turns away a NaN length, which would otherwise be written as a
    // normal.
    const double length = math::length(sum);
    if (!(length > 1e-30)) {
        return false;
    }
    const Vec3<double> u = sum / length;
    unit = {static_cast<float>(u.x), static_cast<float>(u.y), static_cast<float>(u.z)};
    return true;
}

// Vertex normals in a list.
class ListNormals {
public:
    explicit ListNormals(geo::UnfilledVector<Vec3<float>>& list) : list_(list) {}
    std::size_t size() const { return list_.size(); }
    void set(int64_t v, const Vec3<float>& n) { list_[v] = n; }

private:
    geo::UnfilledVector<Vec3<float>>& list_;
};

// Vertex normals in the data pages of a three-component store, elements
// 0 .. count - 1 zeroed first, page by page in parallel.
class PageNormals {
public:
    PageNormals(geo::PageAttribute<float>& store, int64_t count)
        : count_(std::clamp<int64_t>(count, 0, store.size())) {
        pages_.resize(static_cast<std::size_t>((count_ + geo::kPageMask) >> geo::kPageShift));
        geo::parallelForPages(count_, [&](int64_t first, int64_t last) {
            store.writePageRange(first, last, [&](int64_t b, int64_t e, float* values) {
                // The end is found from e - 1 because e itself may be the start of the next page,
                // where the mask gives 0. With pages of 4 elements, the range 4 .. 8 ends at place
                // 3, that is after 12 floats.
                std::fill(values + (b & geo::kPageMask) * 3, values + ((e - 1) & geo::kPageMask) * 3 + 3,
                          0.0f);
                pages_[b >> geo::kPageShift] = values;
            });
        });
    }
    std::size_t size() const { return static_cast<std::size_t>(count_); }
    void set(int64_t v, const Vec3<float>& n) {
        float* at = pages_[v >> geo::kPageShift] + (v & geo::kPageMask) * 3;
        at[0] = n.x;
        at[1] = n.y;
        at[2] = n.z;
    }

private:
    int64_t count_;
    TrackedVector<float*> pages_;
};

template <class Out>
void writeUnit(const Vec3<double>& sum, int32_t vertex, Out& out) {
    Vec3<float> unit;
    if (static_cast<std::size_t>(vertex) < out.size() && unitOf(sum, unit)) {
        out.set(vertex, unit);
    }
}

// Groups are kept as bits of a uint32_t, so this must not go past 32.
constexpr int kSmallPoint = 16;

// Stack room for the values of up to kSmallPoint corners, each set before it
// is read: an array of vectors would be cleared in full for every point.
template <class T>
class CornerSlots {
public:
    // Builds the value in raw bytes. No destructor runs for it, so T has to be a type that needs
    // none; i must lie below kSmallPoint, which is not checked.
    void set(int i, const T& value) { new (bytes_ + static_cast<std::size_t>(i) * sizeof(T)) T(value); }
    T& operator[](int i) {
        return *std::launder(reinterpret_cast<T*>(bytes_ + static_cast<std::size_t>(i) * sizeof(T)));
    }

private:
    alignas(T) unsigned char bytes_[kSmallPoint * sizeof(T)];
};

// Whether every two of the n corner normals lie within the threshold.
[[gnu::always_inline]] inline bool allAgree(CornerSlots<Vec3<double>>& normals, int n, double threshold) {
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (!(math::dot(normals[i], normals[j]) >= threshold)) {
                return false;
            }
        }
    }
    return true;
}

// pointVertexNormals without hard edges for a point of at most kSmallPoint
// corners, on the stack: the same pairs in the same order, groups as member
// bits, and the same sums in corner order.
template <class Out>
bool smallPointVertexNormals(const Topology& topo, int64_t point, int weighting, double threshold,
                             const TrackedVector<uint8_t>* primMask, Out& out) {
    const int32_t first = topo.pointStart[point];
    const int32_t last = topo.pointStart[point + 1];
    // The count is taken before the mask, so a point of 20 corners goes the long way even if the
    // mask leaves 3. Nothing has been written when false is returned.
    if (last - first > kSmallPoint) {
        return false;
    }
    const PointCorner* incident[kSmallPoint];
    int n = 0;
    for (int32_t k = first; k < last; ++k) {
        if (passesMask(primMask, topo.corners[k])) {
            incident[n++] = &topo.corners[k];
        }
    }
    CornerSlots<Vec3<double>> normals;
    double angles[kSmallPoint];
    int group[kSmallPoint];
    uint32_t members[kSmallPoint];
    for (int i = 0; i < n; ++i) {
        const CornerFrame frame = cornerFrame(topo, *incident[i]);
        normals.set(i, frame.normal);
        angles[i] = frame.angle;
        group[i] = i;
        members[i] = uint32_t{1} << i;
    }
    const auto add = [&](Vec3<double>& sum, int i) {
        if (weighting == kWeightAngle) {
            sum += normals[i] * angles[i];
        } else if (weighting == kWeightAngleFace) {
            sum += topo.primNormals[incident[i]->prim] * angles[i];
        } else {
            sum += contribution(topo, *incident[i], weighting);
        }
    };
    if (allAgree(normals, n, threshold)) {
        // The merges below would join every corner into group 0.
        Vec3<double> sum;
        for (int i = 0; i < n; ++i) {
            add(sum, i);
        }
        Vec3<float> unit;
        if (unitOf(sum, unit)) {
            for (int i = 0; i < n; ++i) {
                if (static_cast<std::size_t>(incident[i]->vertex) < out.size()) {
                    out.set(incident[i]->vertex, unit);
                }
            }
        }
        return true;
    }
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            const int g = group[i];
            const int h = group[j];
            if (g == h) {
                continue;
            }
            bool agree = true;
            // u &= u - 1 drops the lowest set bit and countr_zero reads its index: 0b1010 visits
            // corner 1, then corner 3.
            for (uint32_t u = members[g]; agree && u != 0; u &= u - 1) {
                for (uint32_t v = members[h]; v != 0; v &= v - 1) {
                    if (!(math::dot(normals[std::countr_zero(u)], normals[std::countr_zero(v)]) >=
                          threshold)) {
                        agree = false;
                        break;
                    }
                }
            }
            if (!agree) {
                continue;
            }
            for (uint32_t m = members[h]; m != 0; m &= m - 1) {
                group[std::countr_zero(m)] = g;
            }
            members[g] |= members[h];
            members[h] = 0;
        }
    }
    CornerSlots<Vec3<double>> sums;
    for (int i = 0; i < n; ++i) {
        sums.set(i, Vec3<double>{});
    }
    for (int i = 0; i < n; ++i) {
        add(sums[group[i]], i);
    }
    // Each group's unit normal once, shared by its corners.
    CornerSlots<Vec3<float>> units;
    bool valid[kSmallPoint];
    for (int i = 0; i < n; ++i) {
        // A merge keeps the label of the group that takes the other in, so each group has exactly
        // one corner with group[i] == i. For groups {0,2} and {1} the labels are 0, 1, 0, and
        // corners 0 and 1 work out the units. The other slots of valid and units stay unset.
        if (group[i] != i) {
            continue;
        }
        Vec3<float> unit;
        valid[i] = unitOf(sums[i], unit);
        if (valid[i]) {
            units.set(i, unit);
        }
    }
    for (int i = 0; i < n; ++i) {
        const int g = group[i];
        if (valid[g] && static_cast<std::size_t>(incident[i]->vertex) < out.size()) {
            out.set(incident[i]->vertex, units[g]);
        }
    }
    return true;
}

template <class Out>
void pointVertexNormals(const Topology& topo, int64_t point, int weighting, double threshold,
                        const TrackedVector<uint8_t>* primMask, const geo::EdgeGroup* hardEdges,
                        VertexChunk& c, Out& out, StopCounter& pairs) {
    // Hard edges rule the stack way out, as it pairs all corners whether or not they share an
    // edge.
    if (!hardEdges && smallPointVertexNormals(topo, point, weighting, threshold, primMask, out)) {
        return;
    }
    clearChunk(c);
    for (int32_t k = topo.pointStart[point]; k < topo.pointStart[point + 1]; ++k) {
        if (passesMask(primMask, topo.corners[k])) {
            c.incident.push_back(topo.corners[k]);
        }
    }
    const auto n = static_cast<int64_t>(c.incident.size());
    if (n == 0) {
        return;
    }
    for (const PointCorner& corner : c.incident) {
        // With hard edges the cusp test compares whole primitive normals, and cornerAngles stays
        // empty.
        if (hardEdges) {
            c.cornerNormals.push_back(topo.primNormals[corner.prim]);
        } else {
            const CornerFrame frame = cornerFrame(topo, corner);
            c.cornerNormals.push_back(frame.normal);
            c.cornerAngles.push_back(frame.angle);
        }
    }
    if (hardEdges) {
        edgePairs(topo, point, *hardEdges, c);
    } else {
        for (int64_t i = 0; i < n; ++i) {
            pairs.add(n - i);
            for (int64_t j = i + 1; j < n; ++j) {
                c.pairs.emplace_back(i, j);
            }
        }
    }
    mergeGroups(c, threshold, pairs);
    // sums is indexed by group label, which can be any corner index, hence n slots even for a
    // single group.
    c.sums.resize(static_cast<std::size_t>(n));
    // The angle-weighted contributions reuse the frames measured above.
    const bool framed = !hardEdges && (weighting == kWeightAngle || weighting == kWeightAngleFace);
    for (int64_t i = 0; i < n; ++i) {
        if (!framed) {
            c.sums[c.groupOf[i]] += contribution(topo, c.incident[i], weighting);
        } else if (weighting == kWeightAngle) {
            c.sums[c.groupOf[i]] += c.cornerNormals[i] * c.cornerAngles[i];
        } else {
            c.sums[c.groupOf[i]] += topo.primNormals[c.incident[i].prim] * c.cornerAngles[i];
        }
    }
    for (int64_t i = 0; i < n; ++i) {
        writeUnit(c.sums[c.groupOf[i]], c.incident[i].vertex, out);
    }
}

// As out.assign(n, {}), the pages first touched by the threads.
void zeroInParallel(geo::UnfilledVector<Vec3<float>>& out, std::size_t n) {
    // Later steps write just the vertices that get a direction, so the fill is what gives the
    // others a defined value.
    out.resize(n);
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n, 16384),
                      [&](const tbb::blocked_range<std::size_t>& r) {
                          std::fill(out.begin() + static_cast<std::ptrdiff_t>(r.begin()),
                                    out.begin() + static_cast<std::ptrdiff_t>(r.end()), Vec3<float>{});
                      });
}

// Every point's vertex normals into out, the points in parallel.
template <class Out>
void eachPointVertexNormals(const Topology& topo, int weighting, double cuspAngle,
                            const TrackedVector<uint8_t>* primMask, Out& out,
                            TrackedVector<VertexChunk>& chunks, const geo::EdgeGroup* hardEdges,
                            const CookStop& stop) {
    const double threshold = cuspThreshold(cuspAngle);
    const int64_t points = topo.pointCount;
    const int64_t tasks = taskCount(points);
    // One chunk per task and not per thread: a chunk is touched by the task of the same index
    // alone, so no locks are needed. The vector must not be resized while the loop runs.
    chunks.resize(static_cast<std::size_t>(tasks));
    tbb::parallel_for(
        tbb::blocked_range<int64_t>(0, tasks, 1),
        [&](const tbb::blocked_range<int64_t>& r) {
            for (int64_t k = r.begin(); k < r.end(); ++k) {
                stop.check();
                // Rounding down at both ends leaves no gap or overlap: 1000 points in 3 tasks give
                // 0 .. 333, 333 .. 666 and 666 .. 1000, ends excluded.
                const int64_t first = k * points / tasks;
                const int64_t last = (k + 1) * points / tasks;
                StopCounter pairs(stop, kStepsPerLook);
                for (int64_t p = first; p < last; ++p) {
                    // Tasks write to out at the same time without locks, which relies on a vertex
                    // being a corner of one point.
                    pointVertexNormals(topo, p, weighting, threshold, primMask, hardEdges, chunks[k], out,
                                       pairs);
                }
            }
        },
        tbb::auto_partitioner());
}

}  // namespace

void vertexNormals(const Topology& topo, int64_t vertexCount, int weighting, double cuspAngle,
                   const TrackedVector<uint8_t>* primMask, geo::UnfilledVector<Vec3<float>>& out,
                   TrackedVector<VertexChunk>& chunks, const geo::EdgeGroup* hardEdges,
                   const CookStop& stop) {
    zeroInParallel(out, static_cast<std::size_t>(std::max<int64_t>(vertexCount, 0)));
    ListNormals list(out);
    eachPointVertexNormals(topo, weighting, cuspAngle, primMask, list, chunks, hardEdges, stop);
}

void vertexNormals(const Topology& topo, int64_t vertexCount, int weighting, double cuspAngle,
                   geo::PageAttribute<float>& out, TrackedVector<VertexChunk>& chunks,
                   const geo::EdgeGroup* hardEdges, const CookStop& stop) {
    // The page writes assume three floats per element, so another tuple size leaves out as it is.
    if (out.tupleSize() != 3) {
        return;
    }
    PageNormals pages(out, vertexCount);
    eachPointVertexNormals(topo, weighting, cuspAngle, nullptr, pages, chunks, hardEdges, stop);
}

}  // namespace zv::geo::normals
