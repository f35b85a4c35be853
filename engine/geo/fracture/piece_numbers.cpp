/*
 * Gives each assembled primitive a piece number and finds, for interior faces, the piece on the
 * other side of the cut. Points joined by a primitive are merged in a union-find table, and a
 * primitive takes the number of its set's root. numberPieces copies the cells, takes these
 * component numbers, or ranks the components inside each cell by distance from the cell's site. It
 * leaves its result in buffers.primitivePieces, which findClipPieces reads, so it has to run
 * first. The parallel passes write to separate entries and so need no locks.
 */
#include "geo/fracture/piece_numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "core/cook_stop_work.h"
#include "geo/fracture/fan_triangle.h"

namespace zv::geo::fracture {

namespace {

// Walks up to the entry that is its own parent, pointing visited entries at their grandparent so
// that later walks are shorter. With parents 3 to 2, 2 to 1 and 1 to itself, a search from 3 sets
// parent[3] to 1 and returns 1. Even a plain lookup can write to parent, so parallel callers must
// keep to separate sets of points.
int64_t findRoot(TrackedVector<int32_t>& parent, int64_t i) {
    while (parent[static_cast<size_t>(i)] != i) {
        const int32_t up = parent[static_cast<size_t>(i)];
        parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(up)];
        i = parent[static_cast<size_t>(i)];
    }
    return i;
}

// Needs "P" in float storage; the values are widened so that callers sum in double.
std::array<double, 3> pointPosition(const Detail& geometry, int64_t point) {
    const auto& p = std::get<PageAttribute<float>>(geometry.P()->values);
    return {static_cast<double>(p.get(point, 0)), static_cast<double>(p.get(point, 1)),
            static_cast<double>(p.get(point, 2))};
}

// Consecutive primitives and the points they alone use.
struct Block {
    // Both ranges are half-open: lastPrimitive and lastPoint are one past the end.
    int64_t firstPrimitive;
    int64_t lastPrimitive;
    int64_t firstPoint;
    int64_t lastPoint;
};

// The geometry cut between primitives wherever every point before the cut
// has a lower index than every point after it; the blocks cover every point.
TrackedVector<Block> independentBlocks(const Detail& geometry, const CookStop& stop) {
    // A cut after primitive p is allowed when the highest point used up to p lies below the lowest
    // point used after p. Primitives on points {0,1,2}, {1,2,3} and {4,5,6} have highest points 2,
    // 3, 6 and lowest points from there on 0, 1, 4. There is no cut after the first, as 2 is not
    // below 1, but one after the second, as 3 is below 4.
    const int64_t primitives = geometry.primitiveCount();
    TrackedVector<int64_t> lowest(static_cast<size_t>(primitives));
    TrackedVector<int64_t> highest(static_cast<size_t>(primitives));
    parallelForPages(primitives, [&](int64_t first, int64_t last) {
        for (int64_t p = first; p < last; ++p) {
            const PrimitiveInfo info = geometry.primitiveInfo(p);
            // A primitive without vertices keeps these start values, which change neither the
            // minimum nor the maximum taken below.
            int64_t lo = std::numeric_limits<int64_t>::max();
            int64_t hi = -1;
            for (int32_t v = 0; v < info.vertexCount; ++v) {
                const int64_t point = geometry.vertexPoint.get(info.start + v, 0);
                lo = std::min(lo, point);
                hi = std::max(hi, point);
            }
            lowest[static_cast<size_t>(p)] = lo;
            highest[static_cast<size_t>(p)] = hi;
        }
    });
    // Running backwards turns lowest[p] into the lowest point of primitive p and all after it.
    for (int64_t p = primitives - 1; p > 0; --p) {
        checkStretch(stop, p);
        lowest[static_cast<size_t>(p - 1)] =
            std::min(lowest[static_cast<size_t>(p - 1)], lowest[static_cast<size_t>(p)]);
    }
    TrackedVector<Block> blocks;
    Block block{0, 0, 0, 0};
    int64_t reach = -1;
    for (int64_t p = 0; p < primitives; ++p) {
        checkStretch(stop, p);
        reach = std::max(reach, highest[static_cast<size_t>(p)]);
        if (p + 1 < primitives && reach < lowest[static_cast<size_t>(p + 1)]) {
            block.lastPrimitive = p + 1;
            block.lastPoint = reach + 1;
            blocks.push_back(block);
            // Unused points between reach and the next used point fall to the next block, so no
            // point is left out.
            block = Block{p + 1, p + 1, reach + 1, reach + 1};
        }
    }
    // The last block is closed here and takes all remaining points. With no primitives it is the
    // only block, with an empty primitive range.
    block.lastPrimitive = primitives;
    block.lastPoint = geometry.pointCount();
    blocks.push_back(block);
    return blocks;
}

// The component of every point, from the last primitive that uses it.
TrackedVector<int32_t> pointComponents(const Detail& pieces, const TrackedVector<int32_t>& labels,
                                       const CookStop& stop) {
    // Points that no primitive uses keep -1, which keeps them out of the centroids.
    TrackedVector<int32_t> components(static_cast<size_t>(pieces.pointCount()), -1);
    for (int64_t p = 0; p < pieces.primitiveCount(); ++p) {
        checkStretch(stop, p);
        const PrimitiveInfo info = pieces.primitiveInfo(p);
        for (int32_t v = 0; v < info.vertexCount; ++v) {
            const int64_t point = pieces.vertexPoint.get(info.start + v, 0);
            components[static_cast<size_t>(point)] = labels[static_cast<size_t>(p)];
        }
    }
    return components;
}

// Plain mean of each component's points. A point counts once, however many primitives share it.
TrackedVector<std::array<double, 3>> componentCentroids(const Detail& pieces,
                                                        const TrackedVector<int32_t>& components,
                                                        int32_t count, const CookStop& stop) {
    TrackedVector<std::array<double, 3>> sums(static_cast<size_t>(count), {0.0, 0.0, 0.0});
    TrackedVector<int64_t> counts(static_cast<size_t>(count), 0);
    for (int64_t i = 0; i < pieces.pointCount(); ++i) {
        checkStretch(stop, i);
        const int32_t k = components[static_cast<size_t>(i)];
        if (k < 0) {
            continue;
        }
        const std::array<double, 3> x = pointPosition(pieces, i);
        for (int c = 0; c < 3; ++c) {
            sums[static_cast<size_t>(k)][static_cast<size_t>(c)] += x[static_cast<size_t>(c)];
        }
        ++counts[static_cast<size_t>(k)];
    }
    for (size_t k = 0; k < sums.size(); ++k) {
        // A component can have no points, as when label 0 comes only from primitives without
        // vertices; its centroid then stays at the origin instead of becoming NaN.
        if (counts[k] != 0) {
            for (double& s : sums[k]) {
                s /= static_cast<double>(counts[k]);
            }
        }
    }
    return sums;
}

// Distances order before NaN, which keeps its place among NaN.
bool nearer(float a, float b) {
    if (std::isnan(a)) {
        return false;
    }
    return std::isnan(b) || a < b;
}

// Numbers the parts of each cell so that the part nearest the site keeps the cell's number and
// part r gets cell + r * cells. With 4 cells, the parts of cell 1 at distances 0.2 and 0.9 become
// 1 and 5. Cells from 0 to cells - 1 therefore never share a number, as long as the result fits 32
// bits. primitivePieces must already have one entry per primitive.
void numberMaintained(const Detail& pieces, CookBuffers& buffers, const CookStop& stop) {
    TrackedVector<int32_t> labels;
    labelConnectedPrimitives(pieces, labels, stop);
    int32_t count = 0;
    for (const int32_t k : labels) {
        // Labels can have gaps, so the centroid table is sized by the highest label, not by the
        // number of distinct ones.
        count = std::max(count, k + 1);
    }
    const TrackedVector<std::array<double, 3>> centroids =
        componentCentroids(pieces, pointComponents(pieces, labels, stop), count, stop);
    const bool cut = !buffers.primitiveCells.empty();
    const int64_t primitives = pieces.primitiveCount();
    std::map<int32_t, TrackedVector<int32_t>> cellParts;
    for (int64_t p = 0; p < primitives; ++p) {
        checkStretch(stop, p);
        // Without a cell table all primitives count as cell 0.
        const int32_t cell = cut ? buffers.primitiveCells[static_cast<size_t>(p)] : 0;
        TrackedVector<int32_t>& parts = cellParts[cell];
        const int32_t k = labels[static_cast<size_t>(p)];
        // The same component may appear in several cells; within one cell it is listed once, in
        // the order its first primitive is met.
        if (std::find(parts.begin(), parts.end(), k) == parts.end()) {
            parts.push_back(k);
        }
    }
    const int64_t cells = static_cast<int64_t>(buffers.sites.size() / 3);
    std::map<std::pair<int32_t, int32_t>, int32_t> numbers;
    // A record per part of a cell, found and sorted.
    StopCounter records(stop, kRecordsPerLook);
    for (const auto& [cell, parts] : cellParts) {
        records.add(static_cast<int64_t>(parts.size()));
        std::array<double, 3> site{0.0, 0.0, 0.0};
        // A cell number outside the site table measures its distances from the origin.
        if (cell >= 0 && cell < cells) {
            for (int c = 0; c < 3; ++c) {
                site[static_cast<size_t>(c)] = buffers.sites[static_cast<size_t>(3 * cell + c)];
            }
        }
        TrackedVector<std::pair<float, int32_t>> order;
        for (const int32_t k : parts) {
            const std::array<double, 3>& x = centroids[static_cast<size_t>(k)];
            const double dx = x[0] - site[0];
            const double dy = x[1] - site[1];
            const double dz = x[2] - site[2];
            // Distances are compared as float, so parts that round to the same value count as
            // tied, and the stable sort leaves them in first-met order.
            order.emplace_back(static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz)), k);
        }
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& a, const auto& b) { return nearer(a.first, b.first); });
        for (size_t r = 0; r < order.size(); ++r) {
            // Unsigned arithmetic wraps on overflow, where the signed product would be undefined.
            const uint32_t number =
                static_cast<uint32_t>(cell) + static_cast<uint32_t>(r) * static_cast<uint32_t>(cells);
            numbers[{cell, order[r].second}] = static_cast<int32_t>(number);
        }
    }
    for (int64_t p = 0; p < primitives; ++p) {
        checkStretch(stop, p);
        const int32_t cell = cut ? buffers.primitiveCells[static_cast<size_t>(p)] : 0;
        // The loop above entered a number for each pair of cell and label found in this same way,
        // so the lookup meets an existing entry.
        buffers.primitivePieces[static_cast<size_t>(p)] = numbers[{cell, labels[static_cast<size_t>(p)]}];
    }
}

}  // namespace

// Works in two parallel passes over the blocks. The first joins the points of each primitive and
// counts the roots left in each block; a running sum then gives each block its first number, and
// the second pass numbers roots and labels primitives. Unused points are roots too and use up
// numbers: with triangles on points {0,1,2} and {4,5,6}, the roots are 0, 3 and 4, so the labels
// are 0 and 2.
void labelConnectedPrimitives(const Detail& geometry, TrackedVector<int32_t>& labels, const CookStop& stop) {
    const int64_t points = geometry.pointCount();
    const int64_t primitives = geometry.primitiveCount();
    const TrackedVector<Block> blocks = independentBlocks(geometry, stop);
    TrackedVector<int32_t> parent(static_cast<size_t>(points));
    // The extra leading 0 makes roots[k], once summed, the number of roots before block k: counts
    // 1 and 2 give 0, 1, 3.
    TrackedVector<int32_t> roots(blocks.size() + 1, 0);
    labels.assign(static_cast<size_t>(primitives), 0);
    const auto eachBlock = [&](auto&& body) {
        tbb::parallel_for(tbb::blocked_range<size_t>(0, blocks.size()),
                          [&](const tbb::blocked_range<size_t>& r) {
                              for (size_t k = r.begin(); k != r.end(); ++k) {
                                  body(k, blocks[k]);
                              }
                          });
    };
    // Blocks share no point, so each one's unions run as they would in one
    // pass over all primitives.
    eachBlock([&](size_t k, const Block& block) {
        for (int64_t i = block.firstPoint; i < block.lastPoint; ++i) {
            parent[static_cast<size_t>(i)] = static_cast<int32_t>(i);
        }
        StopCounter joined(stop, kStepsPerLook);
        for (int64_t p = block.firstPrimitive; p < block.lastPrimitive; ++p) {
            const PrimitiveInfo info = geometry.primitiveInfo(p);
            joined.add(info.vertexCount);
            // Joining each vertex to the one before it is enough to connect the whole primitive.
            for (int32_t j = 1; j < info.vertexCount; ++j) {
                const int64_t a = findRoot(parent, geometry.vertexPoint.get(info.start + j - 1, 0));
                const int64_t b = findRoot(parent, geometry.vertexPoint.get(info.start + j, 0));
                if (a != b) {
                    // The later vertex's root goes under the earlier one's, so a set's root need
                    // not be its lowest point. Changing the direction would change which root
                    // numbers the set and so the labels.
                    parent[static_cast<size_t>(b)] = static_cast<int32_t>(a);
                }
            }
        }
        for (int64_t i = block.firstPoint; i < block.lastPoint; ++i) {
            // Counted after all unions of the block, since a union can still turn a root into a
            // child. Each block writes only its own entry k + 1.
            roots[k + 1] += parent[static_cast<size_t>(i)] == i ? 1 : 0;
        }
    });
    for (size_t k = 1; k < roots.size(); ++k) {
        roots[k] += roots[k - 1];
    }
    // Roots numbered by ascending point index.
    TrackedVector<int32_t> rootNumbers(static_cast<size_t>(points), -1);
    eachBlock([&](size_t k, const Block& block) {
        int32_t next = roots[k];
        for (int64_t i = block.firstPoint; i < block.lastPoint; ++i) {
            if (parent[static_cast<size_t>(i)] == i) {
                rootNumbers[static_cast<size_t>(i)] = next++;
            }
        }
        StopCounter labelled(stop, kStepsPerLook);
        for (int64_t p = block.firstPrimitive; p < block.lastPrimitive; ++p) {
            labelled.add(1);
            const PrimitiveInfo info = geometry.primitiveInfo(p);
            if (info.vertexCount > 0) {
                // This search may still shorten paths, but it stays inside the block's points and
                // never changes a root, so rootNumbers remains valid.
                const int64_t root = findRoot(parent, geometry.vertexPoint.get(info.start, 0));
                labels[static_cast<size_t>(p)] = rootNumbers[static_cast<size_t>(root)];
            }
        }
    });
}

// Splits the polygon into triangles (0, k, k + 1) and averages their centres by area. A unit
// square gives two triangles of area 0.5 centred at (2/3, 1/3) and (1/3, 2/3), hence (0.5, 0.5).
std::array<float, 3> primitiveCentroid(const Detail& geometry, int64_t primitive) {
    const PrimitiveInfo info = geometry.primitiveInfo(primitive);
    const int32_t n = info.vertexCount;
    if (n < 1) {
        return {0.0f, 0.0f, 0.0f};
    }
    const auto at = [&](int32_t v) {
        return pointPosition(geometry, geometry.vertexPoint.get(info.start + v, 0));
    };
    std::array<double, 3> result{0.0, 0.0, 0.0};
    bool weighted = false;
    if (n > 2) {
        const std::array<double, 3> x0 = at(0);
        double total = 0;
        std::array<double, 3> sum{0.0, 0.0, 0.0};
        for (int32_t k = 1; k + 1 < n; ++k) {
            const std::array<double, 3> a = at(k);
            const std::array<double, 3> b = at(k + 1);
            const double area = fanTriangleArea(x0, a, b);
            total += area;
            for (size_t c = 0; c < 3; ++c) {
                sum[c] += area / 3.0 * (x0[c] + a[c] + b[c]);
            }
        }
        // Keeps the division away from a zero or vanishing area. A NaN total fails the test too
        // and leads to the vertex mean.
        if (total > 1e-300) {
            for (size_t c = 0; c < 3; ++c) {
                result[c] = sum[c] / total;
            }
            weighted = true;
        }
    }
    if (!weighted) {
        // result is still zero here, because it is written above only when the weighting succeeds.
        for (int32_t v = 0; v < n; ++v) {
            const std::array<double, 3> x = at(v);
            for (size_t c = 0; c < 3; ++c) {
                result[c] += x[c];
            }
        }
        for (double& r : result) {
            r /= n;
        }
    }
    return {static_cast<float>(result[0]), static_cast<float>(result[1]), static_cast<float>(result[2])};
}

// The assign has to come first: None without cells leaves its zeros as the answer, and Maintain
// writes into the entries by index. When cells are present, None needs at least one per primitive.
void numberPieces(const Detail& pieces, Partition mode, CookBuffers& buffers, const CookStop& stop) {
    const size_t primitives = static_cast<size_t>(pieces.primitiveCount());
    buffers.primitivePieces.assign(primitives, 0);
    switch (mode) {
        case Partition::None:
            if (!buffers.primitiveCells.empty()) {
                std::copy_n(buffers.primitiveCells.begin(), primitives, buffers.primitivePieces.begin());
            }
            break;
        case Partition::Overwrite:
            labelConnectedPrimitives(pieces, buffers.primitivePieces, stop);
            break;
        case Partition::Maintain:
            numberMaintained(pieces, buffers, stop);
            break;
    }
}

// For an interior face of cell A, the candidates are the faces whose site across is A, and the one
// with the nearest centre gives the piece. Grouping the faces by that site first means that each
// face looks only at its own candidates. When cells are present, the neighbour table needs an
// entry per primitive.
void findClipPieces(const Detail& pieces, const CookBuffers& buffers, TrackedVector<int32_t>& clipPieces) {
    const int64_t primitives = pieces.primitiveCount();
    clipPieces.assign(static_cast<size_t>(primitives), -1);
    if (buffers.primitiveCells.empty()) {
        return;
    }
    const TrackedVector<int32_t>& across = buffers.primitiveNeighbours;
    // Interior faces by the site across them, ascending within each site.
    int32_t sites = 0;
    for (int64_t p = 0; p < primitives; ++p) {
        sites = std::max(sites, across[static_cast<size_t>(p)] + 1);
    }
    // Counting sort: counts go one slot up, so after the running sum the faces of site s are
    // faces[starts[s], starts[s + 1]). Neighbours {1, -1, 0, 1} give starts {0, 1, 3} and faces
    // {2, 0, 3}.
    TrackedVector<int32_t> starts(static_cast<size_t>(sites) + 1, 0);
    for (int64_t p = 0; p < primitives; ++p) {
        const int32_t site = across[static_cast<size_t>(p)];
        if (site >= 0) {
            ++starts[static_cast<size_t>(site) + 1];
        }
    }
    for (size_t s = 1; s < starts.size(); ++s) {
        starts[s] += starts[s - 1];
    }
    TrackedVector<int32_t> faces(static_cast<size_t>(starts.back()));
    // Write positions that advance per site, while starts stays intact for the search below.
    TrackedVector<int32_t> next(starts.begin(), starts.end() - 1);
    for (int64_t p = 0; p < primitives; ++p) {
        const int32_t site = across[static_cast<size_t>(p)];
        if (site >= 0) {
            faces[static_cast<size_t>(next[static_cast<size_t>(site)]++)] = static_cast<int32_t>(p);
        }
    }
    // Centres are filled in a pass of their own, as the search reads those of other faces. Entries
    // of faces with no site across stay unused.
    TrackedVector<std::array<float, 3>> centres(static_cast<size_t>(primitives));
    parallelForPages(primitives, [&](int64_t first, int64_t last) {
        for (int64_t p = first; p < last; ++p) {
            if (across[static_cast<size_t>(p)] >= 0) {
                centres[static_cast<size_t>(p)] = primitiveCentroid(pieces, p);
            }
        }
    });
    parallelForPages(primitives, [&](int64_t first, int64_t last) {
        for (int64_t i = first; i < last; ++i) {
            const int32_t cell = buffers.primitiveCells[static_cast<size_t>(i)];
            // Outer faces keep -1, and so do cells that no face has across it; the bound on cell
            // also protects the read of starts[cell + 1].
            if (across[static_cast<size_t>(i)] < 0 || cell < 0 || cell >= sites) {
                continue;
            }
            const int32_t begin = starts[static_cast<size_t>(cell)];
            const int32_t end = starts[static_cast<size_t>(cell) + 1];
            if (begin == end) {
                continue;
            }
            const std::array<float, 3>& centre = centres[static_cast<size_t>(i)];
            float best = std::numeric_limits<float>::infinity();
            // Starting from the first candidate still gives a piece when no distance is below
            // infinity, for instance when all are NaN.
            int32_t chosen = faces[static_cast<size_t>(begin)];
            for (int32_t f = begin; f < end; ++f) {
                const int32_t j = faces[static_cast<size_t>(f)];
                const std::array<float, 3>& other = centres[static_cast<size_t>(j)];
                const float dx = other[0] - centre[0];
                const float dy = other[1] - centre[1];
                const float dz = other[2] - centre[2];
                const float d = dx * dx + dy * dy + dz * dz;
                // The strict comparison lets the lower primitive index win a tie, which keeps the
                // result independent of threading.
                if (d < best) {
                    best = d;
                    chosen = j;
                }
            }
            clipPieces[static_cast<size_t>(i)] = buffers.primitivePieces[static_cast<size_t>(chosen)];
        }
    });
}

}  // namespace zv::geo::fracture
