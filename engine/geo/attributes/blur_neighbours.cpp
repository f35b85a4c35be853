/*
 * Builds a neighbour list for each point, with a mask and optional weights, in a BlurScratch.
 * buildNeighbourhoods flags border points if asked, sets the mask, fills offsets and neighbours
 * from polygon connections or a kd-tree search, weights the entries by distance if wanted, and
 * tiles the result when the output has a different point count. The lists are flat: point p owns
 * the entries from offsets[p] up to offsets[p + 1], so the offsets must be final before weighting
 * or tiling. A total too large for 32-bit offsets makes the build return false.
 */
#include "geo/attributes/blur_neighbours.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include "core/cook_stop_work.h"
#include "core/page_attribute.h"
#include "core/unfilled_vector.h"
#include "geo/attributes/median_order.h"
#include "geo/spatial/point_tree.h"
#include "geo/topology/corner_groups.h"
#include "geo/topology/page_reads.h"

namespace zv::geo::attributes {

namespace {

// The offsets are int32_t, so this is the largest entry total they can express.
constexpr int64_t kMaxEntries = 2147483647;

// Swapping with an empty temporary gives the storage back, which clear() would not do.
template <class T>
void release(TrackedVector<T>& v) {
    TrackedVector<T>().swap(v);
}

int64_t vertexPointOf(const Detail& d, int64_t v) {
    return d.vertexPoint.get(v, 0);
}

// Both directions of an edge get one key: (5, 2) and (2, 5) both give 2 * 2^32 + 5. Point numbers
// must be non-negative and fit 32 bits, or the halves would mix.
int64_t edgeKey(int64_t p, int64_t q) {
    return (std::min(p, q) << 32) | std::max(p, q);
}

// Calls edge(p, q) for every polygon edge of d whose ends differ, in
// primitive and vertex order; open polygons have no closing edge. Each
// primitive counts as one unit of work and each edge as one more, added
// after every stretch of a primitive's edges.
template <class Edge>
void forEachPolygonEdge(const Detail& d, StopCounter& counter, Edge&& edge) {
    for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
        counter.add(1);
        if (d.primitiveKind(prim) != 0) {
            continue;
        }
        const PrimitiveInfo info = d.primitiveInfo(prim);
        const int32_t c = info.vertexCount;
        // An empty primitive gives 0 or -1 here and the loop does not run; a closed one with a
        // single vertex gives an edge to itself, which the p != q test drops.
        const int32_t edges = info.closed ? c : c - 1;
        for (int32_t first = 0; first < edges; first += kStopStretch) {
            const int32_t last = static_cast<int32_t>(std::min<int64_t>(edges, first + kStopStretch));
            for (int32_t j = first; j < last; ++j) {
                const int64_t p = vertexPointOf(d, info.start + j);
                const int64_t q = vertexPointOf(d, info.start + (j + 1) % c);
                if (p != q) {
                    edge(p, q);
                }
            }
            counter.add(last - first);
        }
    }
}

// Sets border to 1 at the point from which a polygon edge leaves when that edge is not used
// exactly twice. The uses must all be counted before one can be judged, hence two passes. An edge
// shared by two polygons counts 2 and flags nothing; one used once or three times does.
void markBorders(const Detail& rest, BlurScratch& s, const CookStop& stop) {
    s.edgeIndex.clear();
    s.edgeUses.clear();
    // The edge number of every polygon edge in visiting order, so that the
    // flagging pass needs no lookups.
    TrackedVector<int32_t> visited;
    StopCounter searches(stop, kRecordsPerLook);
    forEachPolygonEdge(rest, searches, [&](int64_t p, int64_t q) {
        const int64_t key = edgeKey(p, q);
        // Edges are numbered in order of first sight, so the next free number is the current size
        // of edgeUses.
        const auto edges = static_cast<int64_t>(s.edgeUses.size());
        if (s.edgeIndex.insert(key, edges, stop)) {
            pushBackLooking(s.edgeUses, 1, stop);
            pushBackLooking(visited, static_cast<int32_t>(edges), stop);
        } else {
            const int64_t edge = *s.edgeIndex.find(key);
            ++s.edgeUses[edge];
            pushBackLooking(visited, static_cast<int32_t>(edge), stop);
        }
    });
    // Follows the order of the first pass. Both passes skip the same edges, so the k-th call here
    // belongs to visited[k]; a filter added to only one of them would shift all later flags.
    size_t k = 0;
    StopCounter flags(stop, kStopStretch);
    forEachPolygonEdge(rest, flags, [&](int64_t p, int64_t) {
        if (s.edgeUses[visited[k++]] != 2) {
            s.border[p] = 1;
        }
    });
}

// The vertex links and primitive records of the rest geometry as flat
// arrays, and the corners of every primitive of two or more vertices
// grouped by point, each point's corners in primitive, then vertex order.
struct RestCorners {
    UnfilledVector<int64_t> links;
    UnfilledVector<PrimitiveInfo> prims;
    TrackedVector<int32_t> start;
    // The points before and after each grouped corner in its polygon, -1
    // where an open polygon ends.
    UnfilledVector<int32_t> previous;
    UnfilledVector<int32_t> next;
};

// Passes groupCornersByPoint a sink that stores, for each corner, its two polygon neighbours
// instead of the corner itself. The primitives and links must already be read, since place() looks
// the neighbours up in them.
void groupCorners(int64_t nR, RestCorners& rc) {
    struct Sink {
        RestCorners& rc;
        bool keep(int64_t, const PrimitiveInfo& info) const { return info.vertexCount >= 2; }
        void resize(int64_t total) {
            rc.previous.resize(static_cast<size_t>(total));
            rc.next.resize(static_cast<size_t>(total));
        }
        void place(int64_t slot, const topology::PointCorner& c) {
            const PrimitiveInfo& info = rc.prims[c.prim];
            const int32_t n = info.vertexCount;
            const int32_t j = static_cast<int32_t>(c.vertex - info.start);
            // In a polygon over points 4, 7, 9, the corner at 4 gets previous 9 and next 7 when
            // closed, and previous -1 and next 7 when open.
            rc.previous[slot] = j > 0 || info.closed
                                    ? static_cast<int32_t>(rc.links[info.start + (j > 0 ? j - 1 : n - 1)])
                                    : -1;
            rc.next[slot] = j < n - 1 || info.closed
                                ? static_cast<int32_t>(rc.links[info.start + (j < n - 1 ? j + 1 : 0)])
                                : -1;
        }
    } sink{rc};
    topology::CornerGroupScratch scratch;
    rc.start.resize(static_cast<size_t>(nR) + 1);
    topology::groupCornersByPoint(nR, rc.prims.data(), static_cast<int64_t>(rc.prims.size()), rc.links.data(),
                                  scratch, rc.start.data(), sink);
}

// Returns the number of vertex references of all primitives; the corners
// are read only when twice that stays within kMaxEntries.
int64_t readCorners(const Detail& rest, int64_t nR, RestCorners& rc) {
    const int64_t prims = rest.primitiveCount();
    rc.prims.resize(static_cast<size_t>(prims));
    // Each task sums its own range and adds to the shared total once. The total is 64-bit, so it
    // can pass kMaxEntries without wrapping.
    std::atomic<int64_t> references{0};
    parallelForPages(prims, [&](int64_t first, int64_t last) {
        int64_t sum = 0;
        topology::forPageValues(rest.primStart, first, last,
                                [&](int64_t prim, long long start) { rc.prims[prim].start = start; });
        topology::forPageValues(rest.primVertexCount, first, last, [&](int64_t prim, long long count) {
            rc.prims[prim].vertexCount = static_cast<int32_t>(count);
        });
        topology::forPageValues(rest.primClosed, first, last,
                                [&](int64_t prim, long long closed) { rc.prims[prim].closed = closed != 0; });
        for (int64_t prim = first; prim < last; ++prim) {
            sum += rc.prims[prim].vertexCount;
        }
        references.fetch_add(sum, std::memory_order_relaxed);
    });
    // Each corner can offer two neighbours, hence the factor of two. On this return the links and
    // rc.start have not been filled.
    if (2 * references.load() > kMaxEntries) {
        return references.load();
    }
    const int64_t vertices = rest.vertexCount();
    rc.links.resize(static_cast<size_t>(vertices));
    parallelForPages(vertices, [&](int64_t first, int64_t last) {
        topology::forPageValues(rest.vertexPoint, first, last,
                                [&](int64_t v, long long point) { rc.links[v] = point; });
    });
    groupCorners(nR, rc);
    return references.load();
}

// Each point's neighbours in the order in which the polygons offer them: by
// primitive, then vertex, the previous neighbour before the next, without
// repeats and without the point itself. Points are handled in parallel.
bool buildConnectivity(const Detail& rest, int64_t nR, BlurScratch& s, const CookStop& stop) {
    RestCorners rc;
    // The same limit as in readCorners, tested before rc.start is used, because past it there are
    // no grouped corners to read.
    if (2 * readCorners(rest, nR, rc) > kMaxEntries) {
        return false;
    }
    const int32_t* starts = rc.start.data();
    // The runs of each page of 1024 points, one after the other, from twice
    // the page's first corner on: there is room for two entries per corner.
    // offsets[p + 1] takes the run length of p and ends[page + 1] the
    // entries of the page until the sums.
    const int64_t pages = (nR + kPageMask) >> kPageShift;
    // Sized for the worst case, so that pages can write side by side without knowing each other's
    // counts. The copy below closes the gaps.
    UnfilledVector<int32_t> runs(2 * static_cast<size_t>(starts[nR]));
    TrackedVector<int32_t> ends(static_cast<size_t>(pages) + 1, 0);
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, pages, 1), [&](const tbb::blocked_range<int64_t>& r) {
        for (int64_t page = r.begin(); page < r.end(); ++page) {
            const int64_t first = page << kPageShift;
            const int64_t last = std::min(nR, first + kPageSize);
            // If the corners of page 1 start at 3000, its runs are written from entry 6000 on,
            // past whatever page 0 can fill.
            int32_t* const pageRuns = runs.data() + 2 * int64_t{starts[first]};
            int32_t* run = pageRuns;
            // The run of a point on many polygons is searched again for
            // each neighbour offered: the searches count their entries.
            StopCounter comparisons(stop, kStepsPerLook);
            for (int64_t p = first; p < last; ++p) {
                int32_t count = 0;
                // Runs are short: a plain scan beats a general search.
                auto offer = [&](int32_t q) {
                    // A -1 comes from the end of an open polygon; q == p comes from a polygon that
                    // names the same point twice in a row.
                    if (q < 0 || q == p) {
                        return;
                    }
                    comparisons.add(count);
                    for (int32_t e = 0; e < count; ++e) {
                        if (run[e] == q) {
                            return;
                        }
                    }
                    run[count++] = q;
                };
                for (int32_t k = starts[p]; k < starts[p + 1]; ++k) {
                    offer(rc.previous[k]);
                    offer(rc.next[k]);
                }
                s.offsets[p + 1] = count;
                // The next run begins right behind this one, so a page's runs are contiguous and
                // can be copied as one block.
                run += count;
            }
            ends[page + 1] = static_cast<int32_t>(run - pageRuns);
        }
    });
    // Turns entry counts per page into start positions: pages with 5 and 3 entries change ends
    // from 0, 5, 3 to 0, 5, 8.
    for (int64_t page = 0; page < pages; ++page) {
        ends[page + 1] += ends[page];
    }
    s.neighbours.resize(static_cast<size_t>(ends[pages]));
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, pages, 1), [&](const tbb::blocked_range<int64_t>& r) {
        for (int64_t page = r.begin(); page < r.end(); ++page) {
            const int64_t first = page << kPageShift;
            const int64_t last = std::min(nR, first + kPageSize);
            // Each page sums its own lengths from its known start, so no serial pass over the
            // points is needed. With start 5 and lengths 2 and 3, the offsets become 7 and 10. A
            // task writes only offsets[p + 1] for its own points, so tasks do not collide.
            int32_t end = ends[page];
            for (int64_t p = first; p < last; ++p) {
                end += s.offsets[p + 1];
                s.offsets[p + 1] = end;
            }
            std::copy_n(runs.data() + 2 * int64_t{starts[first]}, ends[page + 1] - ends[page],
                        s.neighbours.data() + ends[page]);
        }
    });
    return true;
}

using HeapEntry = std::pair<float, int32_t>;

// The state of one search, reused from query to query within a thread. r2 is the squared radius,
// and the heap keeps at most k entries of squared distance and point number with the worst in
// front.
struct KdQuery {
    float x, y, z;
    float r2;
    int64_t k;
    TrackedVector<HeapEntry> heap;
};

// A balanced kd-tree held implicitly in the slot order: the median of a
// range of 9 or more slots sits at its middle slot with its split axis.
class KdTree {
public:
    // The arrays are borrowed and must outlive the tree. build() permutes order, and axes needs
    // one entry per slot.
    KdTree(const float* positions, int32_t* order, uint8_t* axes)
        : positions_(positions), order_(order), axes_(axes) {}

    void build(int32_t lo, int32_t hi) {
        Splitter splitter{*this};
        spatial::buildPointTree(splitter, lo, hi);
    }

    // Copies the positions into slot order for the searches: the slots of a
    // subtree then lie together in memory.
    void arrange(float* slotPositions, int32_t count) {
        tbb::parallel_for(
            tbb::blocked_range<int32_t>(0, count, 4096), [&](const tbb::blocked_range<int32_t>& r) {
                for (int32_t i = r.begin(); i < r.end(); ++i) {
                    std::copy_n(positions_ + 3 * int64_t{order_[i]}, 3, slotPositions + 3 * int64_t{i});
                }
            });
        // Only the pointer is kept, so the caller's buffer must live until the last search.
        slotPositions_ = slotPositions;
    }

    // After arrange().
    void search(KdQuery& q, int32_t lo, int32_t hi) const {
        // The position is passed as an array as well, so that delta() can pick a coordinate by
        // axis number.
        Search search{*this, q, {q.x, q.y, q.z}, axes_, slotPositions_};
        spatial::searchPointTree(search, lo, hi);
    }

private:
    // The squared distance up to which a point can still matter: the radius until k points are
    // held, then the worst of them. With k = 2, r2 = 9 and distances 1 and 4 held, it is 4. Needs
    // k of at least 1, or front() would be called on an empty heap.
    static float bound(const KdQuery& q) {
        return static_cast<int64_t>(q.heap.size()) < q.k ? q.r2 : q.heap.front().first;
    }

    // Offers the point of slot `slot`.
    void offer(KdQuery& q, int32_t slot) const {
        const float* p = slotPositions_ + 3 * int64_t{slot};
        const int32_t point = order_[slot];
        const float dx = p[0] - q.x;
        const float dy = p[1] - q.y;
        const float dz = p[2] - q.z;
        const float s = (dx * dx + dy * dy) + dz * dz;
        if (s > q.r2) {
            return;
        }
        // Pairs compare by distance and then by point number, so among equally distant points the
        // lower numbers win, whatever order the slots are visited in.
        const HeapEntry entry{s, point};
        if (static_cast<int64_t>(q.heap.size()) < q.k) {
            q.heap.push_back(entry);
            std::push_heap(q.heap.begin(), q.heap.end());
        } else if (entry < q.heap.front()) {
            // pop_heap moves the worst entry to the back, where the new one overwrites it;
            // push_heap then restores the heap at size k.
            std::pop_heap(q.heap.begin(), q.heap.end());
            q.heap.back() = entry;
            std::push_heap(q.heap.begin(), q.heap.end());
        }
    }

    // The hooks through which buildPointTree splits a range of slots.
    struct Splitter {
        static constexpr int32_t kLeafSlots = 8;
        static constexpr int32_t kSerialSlots = 16384;

        KdTree& tree;

        // Splits along the axis on which the points of the range spread widest, which takes a scan
        // of the whole range. Equal spreads go to the lower axis: extents 2, 5, 5 choose axis 1.
        void split(int32_t lo, int32_t mid, int32_t hi) {
            float lower[3] = {INFINITY, INFINITY, INFINITY};
            float upper[3] = {-INFINITY, -INFINITY, -INFINITY};
            for (int32_t i = lo; i < hi; ++i) {
                const float* p = tree.positions_ + 3 * int64_t{tree.order_[i]};
                for (int a = 0; a < 3; ++a) {
                    lower[a] = std::min(lower[a], p[a]);
                    upper[a] = std::max(upper[a], p[a]);
                }
            }
            int axis = upper[1] - lower[1] > upper[0] - lower[0] ? 1 : 0;
            if (upper[2] - lower[2] > upper[axis] - lower[axis]) {
                axis = 2;
            }
            orderAroundMedian(tree.order_ + lo, tree.order_ + mid, tree.order_ + hi,
                              [&](int32_t i) { return tree.positions_[3 * int64_t{i} + axis]; });
            // Searches read the axis back from this slot, so it has to stay with the median placed
            // there.
            tree.axes_[mid] = static_cast<uint8_t>(axis);
        }
    };

    // The hooks through which searchPointTree walks the slots for one query. The leaf size must
    // equal the Splitter's: with a smaller one, ranges that were never split would be read as if
    // they had a median and an axis.
    struct Search {
        static constexpr int32_t kLeafSlots = 8;

        const KdTree& tree;
        KdQuery& q;
        const float query[3];
        const uint8_t* axes;
        const float* slotPositions;

        // No range is turned away on entry; pruning is left to reachesFar().
        static bool enter(int32_t) { return true; }
        float delta(int32_t mid) const {
            const int a = axes[mid];
            // Signed distance from the splitting plane; a negative value means the query lies on
            // the left side, which is then the near one.
            return query[a] - slotPositions[3 * int64_t{mid} + a];
        }
        static bool nearLeft(float delta) { return delta < 0; }
        // Equality has to pass: a point exactly at the bound is within the radius, or can replace
        // the worst entry by its lower number. A delta of 3 with a bound of 9 still enters the far
        // side.
        bool reachesFar(float delta) const { return delta * delta <= bound(q); }
        void offer(int32_t slot) const { tree.offer(q, slot); }
    };

    const float* positions_;
    int32_t* order_;
    uint8_t* axes_;
    const float* slotPositions_ = nullptr;
};

// Entries are added to the shared total at least this often per task.
constexpr int64_t kTotalStep = 65536;

// Gives each point its nearest points within the radius, at most maxNeighbours of them, nearest
// first. Returns false when the total exceeds kMaxEntries; the offsets then still hold partial run
// lengths.
bool buildProximity(int64_t nR, const NeighbourSettings& settings, BlurScratch& s) {
    s.neighbours.clear();
    if (settings.maxNeighbours <= 0) {
        // Equal offsets make every run empty.
        std::fill(s.offsets.begin(), s.offsets.end(), 0);
        return true;
    }
    // No search can find more than nR points, so a huge setting does not inflate the heap reserved
    // per thread.
    const int64_t k = std::min(settings.maxNeighbours, nR);
    const auto count = static_cast<int32_t>(nR);
    s.treeOrder.resize(static_cast<size_t>(nR));
    for (int32_t i = 0; i < count; ++i) {
        s.treeOrder[i] = i;
    }
    s.treeAxes.assign(static_cast<size_t>(nR), 0);
    KdTree tree(s.positions.data(), s.treeOrder.data(), s.treeAxes.data());
    tree.build(0, count);
    TrackedVector<float> slotPositions(s.positions.size());
    // Has to follow build(), which settles the slot order being copied.
    tree.arrange(slotPositions.data(), count);

    // The queries run in slot order, so that neighbouring queries visit the
    // same parts of the tree; each page of 1024 slots keeps its results in
    // one list, which is spread into the point runs at the end.
    const int64_t pages = (nR + kPageMask) >> kPageShift;
    TrackedVector<TrackedVector<int32_t>> lists(static_cast<size_t>(pages));
    std::atomic<int64_t> total{0};
    std::atomic<bool> tooMany{false};
    const float r2 = settings.radius * settings.radius;
    tbb::enumerable_thread_specific<KdQuery> queries([&] {
        KdQuery q{0, 0, 0, r2, k, {}};
        q.heap.reserve(static_cast<size_t>(k));
        return q;
    });
    tbb::parallel_for(
        tbb::blocked_range<int64_t>(0, pages, 1),
        [&](const tbb::blocked_range<int64_t>& r) {
            KdQuery& q = queries.local();
            // A query can visit every point of a dense cluster.
            StopCounter searches(settings.stop, kQueriesPerLook);
            int64_t pending = 0;
            // Once one task has passed the limit, the others stop before their next page, as the
            // lists will not be used.
            for (int64_t page = r.begin(); page < r.end() && !tooMany.load(std::memory_order_relaxed);
                 ++page) {
                TrackedVector<int32_t>& list = lists[page];
                const int64_t end = std::min(nR, (page + 1) << kPageShift);
                for (int64_t slot = page << kPageShift; slot < end; ++slot) {
                    searches.add(1);
                    const float* p = slotPositions.data() + 3 * slot;
                    q.x = p[0];
                    q.y = p[1];
                    q.z = p[2];
                    q.heap.clear();
                    // The tree holds the query point too, so it is offered to itself at distance 0
                    // and can take one of the k places, unlike in buildConnectivity.
                    tree.search(q, 0, count);
                    // Turns the heap into ascending order, by distance and then point number. The
                    // heap property is lost, which is fine because the next query clears it.
                    std::sort_heap(q.heap.begin(), q.heap.end());
                    for (const HeapEntry& e : q.heap) {
                        list.push_back(e.second);
                    }
                    // Indexed by point, not slot: if slot 3 holds point 10, the length goes to
                    // offsets[11]. The slot order is a permutation, so no two tasks write the same
                    // element.
                    s.offsets[s.treeOrder[slot] + 1] = static_cast<int32_t>(q.heap.size());
                    pending += static_cast<int64_t>(q.heap.size());
                    // Adding in batches keeps tasks from contending for the shared total, while
                    // the flush at the end of a page leaves nothing uncounted.
                    if (pending >= kTotalStep || slot + 1 == end) {
                        if (total.fetch_add(pending, std::memory_order_relaxed) + pending > kMaxEntries) {
                            tooMany.store(true, std::memory_order_relaxed);
                            return;
                        }
                        pending = 0;
                    }
                }
            }
        },
        tbb::auto_partitioner());
    release(slotPositions);
    if (!tooMany.load()) {
        // Lengths become end positions: 2, 0, 3 turn into offsets 0, 2, 2, 5. The sums fit int32_t
        // because the total was held to kMaxEntries.
        for (int64_t i = 0; i < nR; ++i) {
            s.offsets[i + 1] += s.offsets[i];
        }
        s.neighbours.resize(static_cast<size_t>(s.offsets[nR]));
        tbb::parallel_for(tbb::blocked_range<int64_t>(0, pages, 1),
                          [&](const tbb::blocked_range<int64_t>& r) {
                              for (int64_t page = r.begin(); page < r.end(); ++page) {
                                  const int32_t* from = lists[page].data();
                                  const int64_t end = std::min(nR, (page + 1) << kPageShift);
                                  for (int64_t slot = page << kPageShift; slot < end; ++slot) {
                                      const int32_t point = s.treeOrder[slot];
                                      // The list holds the runs in slot order without separators,
                                      // so the length from the offsets is what moves from to the
                                      // next run.
                                      const int32_t size = s.offsets[point + 1] - s.offsets[point];
                                      std::copy_n(from, size, s.neighbours.data() + s.offsets[point]);
                                      from += size;
                                  }
                                  // Frees each list as soon as it is spread, so that the memory in
                                  // use falls while the loop runs.
                                  release(lists[page]);
                              }
                          });
    }
    release(s.treeOrder);
    release(s.treeAxes);
    return !tooMany.load();
}

// Weights each neighbour by the inverse of its distance, scaled so that a point's weights sum to
// 1: distances 1 and 3 give 0.75 and 0.25. Needs the positions and final offsets, and may clear
// mask entries, so tiling has to come after it.
void buildEdgeWeights(int64_t nR, BlurScratch& s) {
    s.weights.assign(s.neighbours.size(), 0.0f);
    tbb::parallel_for(
        tbb::blocked_range<int64_t>(0, nR, 1024),
        [&](const tbb::blocked_range<int64_t>& r) {
            for (int64_t i = r.begin(); i < r.end(); ++i) {
                const int32_t begin = s.offsets[i];
                const int32_t end = s.offsets[i + 1];
                // Masked-out points keep the zero weights assigned above.
                if (s.mask[i] == 0.0f || begin == end) {
                    continue;
                }
                const float* pi = s.positions.data() + 3 * i;
                float lengths = 0;
                for (int32_t e = begin; e < end; ++e) {
                    const float* pj = s.positions.data() + 3 * int64_t{s.neighbours[e]};
                    const float dx = pi[0] - pj[0];
                    const float dy = pi[1] - pj[1];
                    const float dz = pi[2] - pj[2];
                    s.weights[e] = std::sqrt((dx * dx + dy * dy) + dz * dz);
                    lengths += s.weights[e];
                }
                // Lengths up to a thousandth of the mean are not inverted, which avoids dividing
                // by zero. They stay as tiny weights: distances 0 and 2 give eps 0.001 and final
                // weights 0 and 1.
                const float eps = (lengths / static_cast<float>(end - begin)) * 0.001f;
                float sum = 0;
                for (int32_t e = begin; e < end; ++e) {
                    if (s.weights[e] > eps) {
                        s.weights[e] = 1.0f / s.weights[e];
                    }
                    sum += s.weights[e];
                }
                if (sum > 0) {
                    for (int32_t e = begin; e < end; ++e) {
                        s.weights[e] /= sum;
                    }
                } else {
                    // Every neighbour coincides with the point: it stays.
                    s.mask[i] = 0.0f;
                }
            }
        },
        tbb::auto_partitioner());
}

// Gives output point i the list, mask and weights of rest point i % nR. With nR = 4 and n = 10,
// points 8 and 9 repeat points 0 and 1. Neighbour numbers are copied unchanged, so they keep
// naming rest points in every repeat.
bool tile(int64_t n, int64_t nR, bool edgeLength, BlurScratch& s, const CookStop& stop) {
    int64_t total = 0;
    for (int64_t i = 0; i < n; ++i) {
        const int64_t r = i % nR;
        total += s.offsets[r + 1] - s.offsets[r];
    }
    // Checked before anything is allocated or the 32-bit offsets are summed.
    if (total > kMaxEntries) {
        return false;
    }
    UnfilledVector<int32_t> offsets(static_cast<size_t>(n) + 1);
    offsets[0] = 0;
    UnfilledVector<int32_t> neighbours(static_cast<size_t>(total));
    TrackedVector<float> mask(static_cast<size_t>(n));
    TrackedVector<float> weights(edgeLength ? static_cast<size_t>(total) : 0);
    for (int64_t i = 0; i < n; ++i) {
        checkStretch(stop, i);
        const int64_t r = i % nR;
        const int32_t begin = s.offsets[r];
        const int32_t end = s.offsets[r + 1];
        std::copy(s.neighbours.begin() + begin, s.neighbours.begin() + end, neighbours.begin() + offsets[i]);
        if (edgeLength) {
            std::copy(s.weights.begin() + begin, s.weights.begin() + end, weights.begin() + offsets[i]);
        }
        mask[i] = s.mask[r];
        offsets[i + 1] = offsets[i] + (end - begin);
    }
    // Swapped in only now, since the loop reads the old arrays up to its last step. Without
    // edgeLength, the weights become empty.
    s.offsets.swap(offsets);
    s.neighbours.swap(neighbours);
    s.mask.swap(mask);
    s.weights.swap(weights);
    return true;
}

}  // namespace

// Runs the steps in the order their data requires: border flags before the mask, positions before
// the proximity search or the weights, and tiling last. On false, the scratch is only partly
// filled and must not be used as a result.
bool buildNeighbourhoods(const Detail& rest, int64_t n, const NeighbourSettings& settings, BlurScratch& s) {
    const int64_t nR = rest.pointCount();
    // Assigned even when borders are not pinned, because the mask reads it for every selected
    // point.
    s.border.assign(static_cast<size_t>(nR), 0);
    if (settings.pinBorder) {
        markBorders(rest, s, settings.stop);
    }
    s.mask.resize(static_cast<size_t>(nR));
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, nR, 4096), [&](const tbb::blocked_range<int64_t>& r) {
        for (int64_t i = r.begin(); i < r.end(); ++i) {
            // The selection may cover fewer points than the rest geometry; those beyond its end
            // count as unselected.
            s.mask[i] =
                i < s.selection.bits.size() && s.selection.contains(i) && s.border[i] == 0 ? 1.0f : 0.0f;
        }
    });
    if (settings.proximity || settings.edgeLength) {
        s.positions.resize(static_cast<size_t>(3 * nR));
        // Requires P in float storage; std::get throws for any other. The copy is packed as x, y,
        // z per point.
        std::get<PageAttribute<float>>(rest.P()->values).copyVec3Range(0, nR, s.positions.data(), 3);
    }
    // Both builds write every later offset.
    s.offsets.resize(static_cast<size_t>(nR) + 1);
    s.offsets[0] = 0;
    const bool built =
        settings.proximity ? buildProximity(nR, settings, s) : buildConnectivity(rest, nR, s, settings.stop);
    if (!built) {
        release(s.positions);
        return false;
    }
    if (settings.edgeLength) {
        buildEdgeWeights(nR, s);
    } else {
        // Drops weights that an earlier use of the scratch may have left.
        release(s.weights);
    }
    release(s.positions);
    // Neighbour numbers are below this, also after tiling, which repeats them unchanged.
    s.neighbourLimit = nR;
    return n == nR || tile(n, nR, settings.edgeLength, s, settings.stop);
}

}  // namespace zv::geo::attributes
