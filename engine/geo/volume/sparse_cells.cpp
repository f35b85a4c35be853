/*
 * Fills the volume with lattice points by visiting only coarse cells, each two fine voxels wide,
 * that hold or lie near a negative field value. fillSparse bounds the coarse grid, flags those
 * cells, widens the flags to allow for jitter, and groups the cells into sorted blocks of 8 x 8 x
 * 8. Threads emit each block's points into a list of its own, and the lists are joined in block
 * order, so the output order does not depend on scheduling. The cell flags must be final before
 * the blocks read them.
 */
#include "geo/volume/sparse_cells.h"

#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_sort.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/cook_error.h"
#include "core/cook_stop_work.h"

namespace zv::geo::volume {

namespace {

constexpr const char* kSparseTooLarge = "The volume is too large for this Point Separation.";
constexpr const char* kTooManyPoints = "Too many points.";
constexpr double kSparseIntLimit = 4611686018427387904.0;  // 2^62
// Three floats for each of 2^31 points; reaching it is already an error.
constexpr int64_t kMaxFloats = int64_t{3} << 31;

int64_t checkedFloor(double v) {
    const double f = std::floor(v);
    if (!std::isfinite(f) || f > kSparseIntLimit || f < -kSparseIntLimit) {
        throw CookError{kSparseTooLarge};
    }
    return static_cast<int64_t>(f);
}

template <class T>
void releaseCells(TrackedVector<T>& v) {
    TrackedVector<T>().swap(v);
}

// Both bounds are inclusive, and k runs fastest in the index; index() expects a cell within the
// bounds.
struct CoarseBox {
    int64_t lo[3];
    int64_t hi[3];
    int64_t dims[3];

    size_t index(int64_t i, int64_t j, int64_t k) const {
        return static_cast<size_t>(((i - lo[0]) * dims[1] + (j - lo[1])) * dims[2] + (k - lo[2]));
    }
};

// Whether fine index f counts for coarse cell c.
bool fineInCell(int64_t f, int64_t c, double sep) {
    // A fine index f lies at about f / 2 in coarse cells, and a tie counts for both neighbours: f
    // = 3 gives r = 1.5, so ceil(1) = 1 and floor(2) = 2 accept cells 1 and 2.
    const double r = static_cast<double>(f) * sep / (2 * sep);
    return std::ceil(r - 0.5) <= static_cast<double>(c) && static_cast<double>(c) <= std::floor(r + 0.5);
}

// One negative value among the fine voxels around (2i, 2j, 2k) is enough, up to 27 of them; the
// search ends at the first.
bool cellInside(const Field& field, double sep, int64_t i, int64_t j, int64_t k) {
    for (int64_t dx = -1; dx <= 1; ++dx) {
        if (!fineInCell(2 * i + dx, i, sep)) {
            continue;
        }
        for (int64_t dy = -1; dy <= 1; ++dy) {
            if (!fineInCell(2 * j + dy, j, sep)) {
                continue;
            }
            for (int64_t dz = -1; dz <= 1; ++dz) {
                if (fineInCell(2 * k + dz, k, sep) && field.value(2 * i + dx, 2 * j + dy, 2 * k + dz) < 0) {
                    return true;
                }
            }
        }
    }
    return false;
}

CellBlock cellBlock(int64_t bx, int64_t by, int64_t bz) {
    CellBlock b;
    const int64_t v[3] = {bx, by, bz};
    // Splits each coordinate into three levels, compared coarse to fine across all axes, which
    // sets the block order. Coordinate 37 gives 0, 37 >> 4 = 2 and 37 & 15 = 5, with first cell
    // 296; the shift and mask also work below zero, -1 giving -1, 31 and 15.
    for (int a = 0; a < 3; ++a) {
        b.key[a] = v[a] >> 9;
        b.key[3 + a] = (v[a] >> 4) & 31;
        b.key[6 + a] = v[a] & 15;
        b.firstCell[a] = 8 * v[a];
    }
    return b;
}

}  // namespace

LatticeSettings latticeSettings(const SparseParms& p) {
    LatticeSettings s;
    s.spacing = static_cast<float>(p.sep);
    const float j = static_cast<float>(p.jitterScale) * static_cast<float>(p.sep) * 0.5f;
    for (int a = 0; a < 3; ++a) {
        s.gridOffset[a] = static_cast<float>(p.offset[a]);
        s.jitter[a] = j;
        s.ditherNormal[a] = static_cast<float>(p.ditherNormal[a]);
    }
    s.jitterSeed = static_cast<float>(p.jitterSeed);
    s.minIso = p.doMinIso ? static_cast<float>(p.minIso) : -1e23f;
    s.isoValue = static_cast<float>(p.iso);
    // The main pass counts as the first sample, so an oversampling of 3 asks for 2 extra.
    s.extraSamples = p.doOversampling ? static_cast<float>(p.oversampling - 1.0) : 0.0f;
    s.surfaceBand = static_cast<float>(p.oversamplingBandwidth) * static_cast<float>(p.sep);
    s.useTetrahedral = p.tetrahedral ? 1 : 0;
    s.useDither = p.doDither ? 1 : 0;
    s.ditherCos = std::cos(static_cast<float>(p.ditherAngle) * 0.017453292f);
    return s;
}

void fillSparse(Sdf& sdf, const FieldBounds& bounds, const SparseParms& p) {
    Field field;
    field.sdf = &sdf;
    field.bounds = &bounds;
    field.mode = p.invert ? 1 : 0;
    const LatticeSettings settings = latticeSettings(p);

    // An empty grid has no inside; inverted, it still has to fill the bounds.
    if (sdf.empty && !p.invert) {
        return;
    }
    const double pad = std::ceil(0.5 * p.jitterScale) + 2;
    CoarseBox box;
    for (int a = 0; a < 3; ++a) {
        // Infinite limits let the bounds win in min and max when an empty grid is inverted.
        double lo = sdf.empty ? std::numeric_limits<double>::infinity() : static_cast<double>(sdf.lo[a]);
        double hi = sdf.empty ? -std::numeric_limits<double>::infinity() : static_cast<double>(sdf.hi[a]);
        if (p.invert) {
            lo = std::min(lo, bounds.min[a] - 5);
            hi = std::max(hi, bounds.max[a] + 5);
        }
        // Halves fine indices to coarse ones, then pads. With lo = -5, hi = 16 and a jitterScale
        // of 1, pad is 3, clo is -3 - 3 = -6 and chi is 8 + 3 = 11, so dims is 18.
        const double clo = std::floor(std::floor(lo) / 2) - pad;
        const double chi = std::floor(std::floor(hi) / 2) + pad;
        box.lo[a] = checkedFloor(clo);
        box.hi[a] = checkedFloor(chi);
        box.dims[a] = box.hi[a] - box.lo[a] + 1;
    }
    // A negative jitter pads inwards and can leave no cell at all.
    if (box.dims[0] <= 0 || box.dims[1] <= 0 || box.dims[2] <= 0) {
        return;
    }
    const double cells = static_cast<double>(box.dims[2]) *
                         (static_cast<double>(box.dims[1]) * static_cast<double>(box.dims[0]));
    if (!(cells <= 2e9)) {
        throw CookError{kSparseTooLarge};
    }
    sdf.cellFlags.clear();
    resizeLooking(sdf.cellFlags, static_cast<size_t>(cells), p.stop);

    const auto markInsideCells = [&](const tbb::blocked_range<int64_t>& r) {
        for (int64_t i = r.begin(); i != r.end(); ++i) {
            StopCounter cells(p.stop, kStopStretch);
            for (int64_t j = box.lo[1]; j <= box.hi[1]; ++j) {
                cells.add(box.dims[2]);
                for (int64_t k = box.lo[2]; k <= box.hi[2]; ++k) {
                    sdf.cellFlags[box.index(i, j, k)] = cellInside(field, p.sep, i, j, k) ? 1 : 0;
                }
            }
        }
    };
    tbb::parallel_for(tbb::blocked_range<int64_t>(box.lo[0], box.hi[0] + 1, 1), markInsideCells);

    // Half the jitter scale, rounded up, plus one more pass: a jitterScale of 3 gives ceil(1.5) =
    // 2 and 3 passes. A reach below zero skips the widening.
    const double reach = std::ceil(p.jitterScale * p.sep / (2 * p.sep));
    if (reach >= 0) {
        const int64_t passes = static_cast<int64_t>(std::min(reach, 1e9)) + 1;
        for (int64_t pass = 0; pass < passes; ++pass) {
            p.stop.check();
            // Reads come from the flags of the previous pass and writes go to the copy, so a pass
            // grows by exactly one cell through the six faces and threads never read what another
            // writes.
            sdf.cellFlagsNext = sdf.cellFlags;
            const auto dilateCells = [&](const tbb::blocked_range<int64_t>& r) {
                for (int64_t i = r.begin(); i != r.end(); ++i) {
                    StopCounter cells(p.stop, kStepsPerLook);
                    for (int64_t j = box.lo[1]; j <= box.hi[1]; ++j) {
                        cells.add(box.dims[2]);
                        for (int64_t k = box.lo[2]; k <= box.hi[2]; ++k) {
                            if (sdf.cellFlags[box.index(i, j, k)]) {
                                continue;
                            }
                            const bool grown = (i > box.lo[0] && sdf.cellFlags[box.index(i - 1, j, k)]) ||
                                               (i < box.hi[0] && sdf.cellFlags[box.index(i + 1, j, k)]) ||
                                               (j > box.lo[1] && sdf.cellFlags[box.index(i, j - 1, k)]) ||
                                               (j < box.hi[1] && sdf.cellFlags[box.index(i, j + 1, k)]) ||
                                               (k > box.lo[2] && sdf.cellFlags[box.index(i, j, k - 1)]) ||
                                               (k < box.hi[2] && sdf.cellFlags[box.index(i, j, k + 1)]);
                            if (grown) {
                                sdf.cellFlagsNext[box.index(i, j, k)] = 1;
                            }
                        }
                    }
                }
            };
            tbb::parallel_for(tbb::blocked_range<int64_t>(box.lo[0], box.hi[0] + 1, 1), dilateCells);
            sdf.cellFlags.swap(sdf.cellFlagsNext);
        }
        releaseCells(sdf.cellFlagsNext);
    }

    sdf.blocks.clear();
    StopCounter listed(p.stop, kStepsPerLook);
    for (int64_t bx = box.lo[0] >> 3; bx <= box.hi[0] >> 3; ++bx) {
        for (int64_t by = box.lo[1] >> 3; by <= box.hi[1] >> 3; ++by) {
            listed.add((box.hi[2] >> 3) - (box.lo[2] >> 3) + 1);
            for (int64_t bz = box.lo[2] >> 3; bz <= box.hi[2] >> 3; ++bz) {
                sdf.blocks.push_back(cellBlock(bx, by, bz));
            }
        }
    }
    // The keys of two blocks differ, so the sort has a single result; the index of a block after
    // it is also its place in the output.
    tbb::parallel_sort(sdf.blocks.begin(), sdf.blocks.end());

    sdf.blockPoints.clear();
    sdf.blockPoints.resize(sdf.blocks.size());
    // The fill stops as soon as the blocks filled so far pass the bound.
    std::atomic<int64_t> emitted{0};
    const float h = static_cast<float>(2 * p.sep);
    // Each thread counts a unit per block it scans and per pass of a cell.
    tbb::enumerable_thread_specific<StopCounter> counters(p.stop, kTestsPerLook);
    const auto emitBlockPoints = [&](const tbb::blocked_range<size_t>& r) {
        StopCounter& passes = counters.local();
        for (size_t n = r.begin(); n != r.end(); ++n) {
            passes.add(1);
            TrackedVector<float>& out = sdf.blockPoints[n];
            out.clear();
            const LatticeContext ctx{field, settings, out, passes};
            const int64_t* o = sdf.blocks[n].firstCell;
            // Blocks start at multiples of 8 and can stick out of the box, so the cell ranges are
            // cut to it before cellFlags is indexed.
            for (int64_t i = std::max(o[0], box.lo[0]); i <= std::min(o[0] + 7, box.hi[0]); ++i) {
                for (int64_t j = std::max(o[1], box.lo[1]); j <= std::min(o[1] + 7, box.hi[1]); ++j) {
                    for (int64_t k = std::max(o[2], box.lo[2]); k <= std::min(o[2] + 7, box.hi[2]); ++k) {
                        if (!sdf.cellFlags[box.index(i, j, k)]) {
                            continue;
                        }
                        const int64_t idx[3] = {i, j, k};
                        math::Vec3f lo;
                        math::Vec3f hi;
                        for (int a = 0; a < 3; ++a) {
                            // Centre of the cell: with sep 0.1, h is 0.2 and cell 3 spans about
                            // 0.5 to 0.7 around 0.6. The product is taken in double and rounded
                            // once.
                            const float c =
                                static_cast<float>(static_cast<double>(idx[a]) * static_cast<double>(h));
                            lo[a] = c - h * 0.5f;
                            hi[a] = c + h * 0.5f;
                        }
                        emitCellPoints(ctx, lo, hi);
                    }
                }
            }
            // fetch_add returns the sum before this block, so the block's own size is added again
            // to get the new sum.
            if (emitted.fetch_add(static_cast<int64_t>(out.size())) + static_cast<int64_t>(out.size()) >=
                kMaxFloats) {
                throw CookError{kTooManyPoints};
            }
        }
    };
    tbb::parallel_for(tbb::blocked_range<size_t>(0, sdf.blocks.size(), 1), emitBlockPoints);
    releaseCells(sdf.cellFlags);

    int64_t total = 0;
    for (const auto& l : sdf.blockPoints) {
        total += static_cast<int64_t>(l.size());
    }
    if (total >= kMaxFloats) {
        throw CookError{kTooManyPoints};
    }
    sdf.points.reserve(static_cast<size_t>(total));
    // Joins the lists in block order and frees each at once, which limits how long points are held
    // twice.
    for (auto& l : sdf.blockPoints) {
        sdf.points.insert(sdf.points.end(), l.begin(), l.end());
        releaseCells(l);
    }
}

}  // namespace zv::geo::volume
