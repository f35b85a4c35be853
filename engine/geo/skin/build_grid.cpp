#include "geo/skin/build_grid.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <variant>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include "geo/skin/page_reader.h"
#include "geo/skin/segment_queue.h"

namespace zv::geo::skin {

namespace {

// Rows are lengthened in parallel above this many cells.
constexpr int64_t kSerialCells = 4095;
// A piece halved this often stops the heap; the scan finishes the row.
constexpr int32_t kMaxDepth = 62;

// The row from the start of each of its first `segments` segments through
// the made samples linked after it, up to the next source sample.
void rebuildRow(SampleRow& row, int64_t segments, const TrackedVector<int32_t>& nextOfStart,
                const TrackedVector<int32_t>& nextOfMade) {
    const SampleRow starts(row.begin(), row.begin() + segments);
    row.clear();
    for (int64_t i = 0; i < segments; ++i) {
        row.push_back(starts[static_cast<size_t>(i)]);
        for (int32_t next = nextOfStart[static_cast<size_t>(i)]; next < 0;
             next = nextOfMade[static_cast<size_t>(~next)]) {
            row.push_back(next);
        }
    }
}

math::Vec3f referencePosition(const Grid& grid, const PendingRow& pending, int32_t ref) {
    return ref >= 0 ? grid.positions[static_cast<size_t>(ref)] : pending[static_cast<size_t>(~ref)].position;
}

// The positions of a source's points in mostly increasing order, "P"
// looked up by the caller; one per task.
class PointPositions {
public:
    explicit PointPositions(const Attribute& p) : p_(p) {
        if (const auto* floats = std::get_if<PageAttribute<float>>(&p.values)) {
            floats_.emplace(*floats);
        }
    }

    math::Vec3f operator()(int64_t point) {
        if (floats_) {
            return {floats_->get(point, 0), floats_->get(point, 1), floats_->get(point, 2)};
        }
        return {static_cast<float>(p_.getAsDouble(point, 0)), static_cast<float>(p_.getAsDouble(point, 1)),
                static_cast<float>(p_.getAsDouble(point, 2))};
    }

private:
    const Attribute& p_;
    std::optional<PageReader<float>> floats_;
};

// Splits the longest segment of the queue until the row has target
// samples; false when a piece was halved too often and the scan must
// finish the row. Each split links from to m and m to to.
template <class Queue>
bool splitLongest(Queue& queue, const Grid& grid, PendingRow& pending, int64_t length, int64_t target,
                  TrackedVector<int32_t>& nextOfStart, TrackedVector<int32_t>& nextOfMade) {
    for (; length < target; ++length) {
        const RowSegment s = queue.pop();
        if (s.depth >= kMaxDepth) {
            return false;
        }
        const int32_t m = makeMidpointSample(grid, pending, s.from, s.to);
        (s.path == 0 ? nextOfStart[static_cast<size_t>(s.segment)]
                     : nextOfMade[static_cast<size_t>(~s.from)]) = m;
        nextOfMade.push_back(s.to);
        const math::Vec3f mp = pending.back().position;
        queue.push({s.from, m, segmentLength(referencePosition(grid, pending, s.from), mp), s.segment, s.path,
                    s.depth + 1});
        queue.push({m, s.to, segmentLength(mp, referencePosition(grid, pending, s.to)), s.segment,
                    s.path + (uint64_t{1} << (kMaxDepth - s.depth)), s.depth + 1});
    }
    return true;
}

bool isFinite(const math::Vec3f& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Inserts the midpoint of the first longest segment until the row is long
// enough. Where no length compares (NaN everywhere) the first segment is
// split, so that the row still reaches the target.
void lengthenByScan(const Grid& grid, SampleRow& row, PendingRow& pending, int64_t target, bool closedU) {
    while (static_cast<int64_t>(row.size()) < target) {
        const int64_t n = static_cast<int64_t>(row.size());
        const int64_t segments = closedU ? n : n - 1;
        if (segments <= 0) {
            return;
        }
        double best = -1.0;
        int64_t pick = 0;
        for (int64_t i = 0; i < segments; ++i) {
            const float length =
                segmentLength(referencePosition(grid, pending, row[static_cast<size_t>(i)]),
                              referencePosition(grid, pending, row[static_cast<size_t>((i + 1) % n)]));
            if (length > best) {
                best = length;
                pick = i;
            }
        }
        const int32_t m = makeMidpointSample(grid, pending, row[static_cast<size_t>(pick)],
                                             row[static_cast<size_t>((pick + 1) % n)]);
        row.insert(row.begin() + pick + 1, m);
    }
}

// fn(r) for every row, in parallel when asked.
template <class Fn>
void forRows(int64_t count, bool parallel, Fn&& fn) {
    if (!parallel) {
        for (int64_t r = 0; r < count; ++r) {
            fn(r);
        }
        return;
    }
    tbb::parallel_for(
        tbb::blocked_range<int64_t>(0, count, 1),
        [&](const tbb::blocked_range<int64_t>& range) {
            for (int64_t r = range.begin(); r < range.end(); ++r) {
                fn(r);
            }
        },
        tbb::auto_partitioner());
}

}  // namespace

bool gridClosedU(const Detail& source, std::span<const int32_t> prims, bool mayClose) {
    if (!mayClose) {
        return false;
    }
    return std::all_of(prims.begin(), prims.end(), [&](int32_t p) { return source.primitiveInfo(p).closed; });
}

int64_t gridColumns(const Detail& source, std::span<const int32_t> prims, bool closedU) {
    int64_t columns = 0;
    for (const int32_t p : prims) {
        const PrimitiveInfo info = source.primitiveInfo(p);
        columns = std::max<int64_t>(columns, info.vertexCount + (info.closed && !closedU ? 1 : 0));
    }
    return columns;
}

int32_t makeMidpointSample(const Grid& grid, PendingRow& pending, int32_t a, int32_t b) {
    const math::Vec3f m = midpoint(referencePosition(grid, pending, a), referencePosition(grid, pending, b));
    pending.push_back({a, b, m});
    return ~static_cast<int32_t>(pending.size() - 1);
}

void lengthenRows(const RowContext& context, int64_t first, int64_t end) {
    const Grid& grid = context.grid;
    const int64_t target = context.target;
    SegmentHeap heap;
    MonotoneSegmentQueue queue;
    // Per initial segment and per made sample: the sample after it.
    TrackedVector<int32_t> nextOfStart;
    TrackedVector<int32_t> nextOfMade;
    for (int64_t r = first; r < end; ++r) {
        SampleRow& row = context.rows[static_cast<size_t>(r)];
        PendingRow& pending = context.pending[static_cast<size_t>(r)];
        const int64_t n = static_cast<int64_t>(row.size());
        const int64_t segments = context.closedU ? n : n - 1;
        if (n >= target || segments <= 0) {
            continue;
        }
        // Midpoints of finite positions are finite, and no length is NaN.
        const bool finite = std::all_of(row.begin(), row.end(), [&](int32_t ref) {
            return isFinite(referencePosition(grid, pending, ref));
        });
        heap.clear();
        queue.clear();
        nextOfStart.clear();
        nextOfMade.assign(pending.size(), 0);
        for (int64_t i = 0; i < segments; ++i) {
            const int32_t from = row[static_cast<size_t>(i)];
            const int32_t to = row[static_cast<size_t>((i + 1) % n)];
            nextOfStart.push_back(to);
            const RowSegment s{
                from,
                to,
                segmentLength(referencePosition(grid, pending, from), referencePosition(grid, pending, to)),
                static_cast<int32_t>(i),
                0,
                0};
            if (finite) {
                queue.push(s);
            } else {
                heap.push(s);
            }
        }
        const bool done = finite ? splitLongest(queue, grid, pending, n, target, nextOfStart, nextOfMade)
                                 : splitLongest(heap, grid, pending, n, target, nextOfStart, nextOfMade);
        // Following the links from the start of every initial segment gives
        // the row in order.
        const int32_t last = row.back();
        rebuildRow(row, segments, nextOfStart, nextOfMade);
        if (!context.closedU) {
            row.push_back(last);
        }
        if (!done) {
            lengthenByScan(grid, row, pending, target, context.closedU);
        }
    }
}

bool buildGrid(Grid& grid, const Detail& source, std::span<const int32_t> prims, bool mayClose) {
    const bool closedU = gridClosedU(source, prims, mayClose);
    const int64_t target = gridColumns(source, prims, closedU);
    const int64_t rowCount = static_cast<int64_t>(prims.size());
    const bool parallel = rowCount * target > kSerialCells;
    // Source samples before each row.
    TrackedVector<int64_t> firstSample(prims.size() + 1, 0);
    for (int64_t r = 0; r < rowCount; ++r) {
        const PrimitiveInfo info = source.primitiveInfo(prims[static_cast<size_t>(r)]);
        firstSample[static_cast<size_t>(r + 1)] =
            firstSample[static_cast<size_t>(r)] + info.vertexCount + (info.closed && !closedU ? 1 : 0);
    }
    const int64_t sourceCount = firstSample.back();
    grid.samples.reserve(static_cast<size_t>(std::max(sourceCount, rowCount * target)));
    grid.positions.reserve(grid.samples.capacity());
    grid.samples.resize(static_cast<size_t>(sourceCount));
    grid.positions.resize(static_cast<size_t>(sourceCount));
    grid.indices.resize(static_cast<size_t>(rowCount * target));
    // Rows as long as the target go straight into the indices; the others
    // are listed for lengthening.
    TrackedVector<SampleRow> rows(prims.size());
    TrackedVector<PendingRow> pending(prims.size());
    const Attribute& p = *source.P();
    forRows(rowCount, parallel, [&](int64_t r) {
        const PrimitiveInfo info = source.primitiveInfo(prims[static_cast<size_t>(r)]);
        PointPositions pointPosition(p);
        PageReader<long long> vertexPoints(source.vertexPoint);
        const int64_t first = firstSample[static_cast<size_t>(r)];
        const int64_t count = firstSample[static_cast<size_t>(r + 1)] - first;
        // The row's vertices in order, then its first one again when it is
        // repeated.
        GridSample* samples = grid.samples.data() + first;
        math::Vec3f* positions = grid.positions.data() + first;
        for (int64_t k = 0; k < count; ++k) {
            const bool primary = k < info.vertexCount;
            const int64_t vertex = info.start + (primary ? k : 0);
            const int64_t point = vertexPoints.get(vertex, 0);
            samples[k] = {static_cast<int32_t>(point), static_cast<int32_t>(vertex), -1, -1, primary};
            positions[k] = pointPosition(point);
        }
        if (count == target) {
            std::iota(grid.indices.data() + r * target, grid.indices.data() + (r + 1) * target,
                      static_cast<int32_t>(first));
            return;
        }
        SampleRow& row = rows[static_cast<size_t>(r)];
        row.reserve(static_cast<size_t>(target));
        row.resize(static_cast<size_t>(count));
        std::iota(row.begin(), row.end(), static_cast<int32_t>(first));
    });
    const RowContext context{grid, rows, pending, target, closedU};
    if (parallel) {
        tbb::parallel_for(
            tbb::blocked_range<int64_t>(0, rowCount, 1),
            [&](const tbb::blocked_range<int64_t>& range) {
                lengthenRows(context, range.begin(), range.end());
            },
            tbb::auto_partitioner());
    } else {
        lengthenRows(context, 0, rowCount);
    }
    // The made samples of each row follow those of the rows before it.
    TrackedVector<int64_t> firstMade(prims.size() + 1, sourceCount);
    for (int64_t r = 0; r < rowCount; ++r) {
        firstMade[static_cast<size_t>(r + 1)] =
            firstMade[static_cast<size_t>(r)] + static_cast<int64_t>(pending[static_cast<size_t>(r)].size());
    }
    grid.samples.resize(static_cast<size_t>(firstMade.back()));
    grid.positions.resize(static_cast<size_t>(firstMade.back()));
    forRows(rowCount, parallel, [&](int64_t r) {
        if (rows[static_cast<size_t>(r)].empty()) {
            return;
        }
        const int32_t h = static_cast<int32_t>(firstMade[static_cast<size_t>(r)]);
        const auto resolve = [h](int32_t ref) {
            return ref >= 0 ? ref : h + ~ref;
        };
        size_t id = static_cast<size_t>(h);
        for (const PendingSample& p : pending[static_cast<size_t>(r)]) {
            grid.samples[id] = {-1, -1, resolve(p.parentA), resolve(p.parentB), false};
            grid.positions[id] = p.position;
            ++id;
        }
        int32_t* out = grid.indices.data() + r * target;
        for (const int32_t ref : rows[static_cast<size_t>(r)]) {
            *out++ = resolve(ref);
        }
    });
    grid.rows = static_cast<int32_t>(rowCount);
    grid.columns = static_cast<int32_t>(target);
    grid.closedU = closedU;
    return closedU;
}

}  // namespace zv::geo::skin
