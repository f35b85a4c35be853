#include "viewport/texture_bounds.h"

#include <algorithm>
#include <cmath>

namespace zorvan3DView {

namespace {

using Bounds = TextureBounds::Bounds;
using Grid = TextureBounds::Grid;

constexpr Bounds kNothing{255, 0, 255, 0};

void merge(Bounds& into, const Bounds& b) {
    into = {std::min(into[0], b[0]), std::max(into[1], b[1]), std::min(into[2], b[2]),
            std::max(into[3], b[3])};
}

// Appends grids of 2 x 2 cells of the last one until a grid has a single cell.
void coarsen(std::vector<Grid>& grids) {
    while (grids.back().cellsX > 1 || grids.back().cellsY > 1) {
        const Grid& fine = grids.back();
        Grid coarse;
        coarse.cellsX = (fine.cellsX + 1) / 2;
        coarse.cellsY = (fine.cellsY + 1) / 2;
        coarse.cells.assign(static_cast<size_t>(coarse.cellsX) * coarse.cellsY, kNothing);
        for (int y = 0; y < fine.cellsY; ++y) {
            for (int x = 0; x < fine.cellsX; ++x) {
                merge(coarse.cells[static_cast<size_t>(y / 2) * coarse.cellsX + x / 2],
                      fine.cells[static_cast<size_t>(y) * fine.cellsX + x]);
            }
        }
        grids.push_back(std::move(coarse));
    }
}

// Widens b by the cells [x0, x1] x [y0, y1] of the finest grid, all inside it, through the
// finest grid on which they take at most four cells each way.
void widen(const std::vector<Grid>& grids, int x0, int x1, int y0, int y1, Bounds& b) {
    size_t g = 0;
    while (x1 - x0 > 3 || y1 - y0 > 3) {
        x0 /= 2;
        x1 /= 2;
        y0 /= 2;
        y1 /= 2;
        ++g;
    }
    const Grid& grid = grids[g];
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            merge(b, grid.cells[static_cast<size_t>(y) * grid.cellsX + x]);
        }
    }
}

// The units [first, last] of a repeating axis of size n as at most two runs inside [0, n).
int wrappedRuns(int64_t first, int64_t last, int n, int runs[2][2]) {
    if (last - first + 1 >= n) {
        runs[0][0] = 0;
        runs[0][1] = n - 1;
        return 1;
    }
    const int start = static_cast<int>(((first % n) + n) % n);
    const int end = start + static_cast<int>(last - first);
    runs[0][0] = start;
    runs[0][1] = std::min(end, n - 1);
    if (end < n) {
        return 1;
    }
    runs[1][0] = 0;
    runs[1][1] = end - n;
    return 2;
}

// floor(a * n + shift) to floor(b * n + shift) + widen as texels of an axis of size n; every
// texel when that covers the axis or the coordinates are not finite.
std::pair<int64_t, int64_t> texels(double a, double b, int n, double shift, int widen) {
    const double lo = std::floor(a * n + shift);
    const double hi = std::floor(b * n + shift) + widen;
    if (!std::isfinite(lo) || !std::isfinite(hi) || hi - lo + 1.0 >= n || std::fabs(lo) > 1e15) {
        return {0, n - 1};
    }
    return {static_cast<int64_t>(lo), static_cast<int64_t>(hi)};
}

// Widens b by the cells of the grids that hold the texels [x0, x1] x [y0, y1] (wrapped) of a
// level of size width x height.
void widenTexels(const std::vector<Grid>& grids, int block, int width, int height,
                 std::pair<int64_t, int64_t> xs, std::pair<int64_t, int64_t> ys, Bounds& b) {
    int xRuns[2][2];
    int yRuns[2][2];
    const int nx = wrappedRuns(xs.first, xs.second, width, xRuns);
    const int ny = wrappedRuns(ys.first, ys.second, height, yRuns);
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            widen(grids, xRuns[i][0] / block, xRuns[i][1] / block, yRuns[j][0] / block, yRuns[j][1] / block,
                  b);
        }
    }
}

// The runs of texels of each block of an axis that linear filtering at a level reads from the
// block's extent: per block, its count of runs and the runs.
struct BlockRuns {
    int count = 0;
    int runs[2][2];
};

std::vector<BlockRuns> blockRuns(int blocks, int block, int size, int levelSize) {
    std::vector<BlockRuns> out(static_cast<size_t>(blocks));
    for (int b = 0; b < blocks; ++b) {
        const double from = static_cast<double>(b * block) / size;
        const double to = static_cast<double>(std::min((b + 1) * block, size)) / size;
        const auto [first, last] = texels(from, to, levelSize, -0.5, 1);
        out[static_cast<size_t>(b)].count =
            wrappedRuns(first, last, levelSize, out[static_cast<size_t>(b)].runs);
    }
    return out;
}

}  // namespace

TextureBounds::TextureBounds(const std::vector<Level>& levels) {
    const bool usable = !levels.empty() && std::all_of(levels.begin(), levels.end(), [](const Level& level) {
        return level.width >= 1 && level.height >= 1 &&
               level.rgba.size() >= static_cast<size_t>(level.width) * level.height * 4;
    });
    if (!usable) {
        return;
    }
    width_ = levels.front().width;
    height_ = levels.front().height;
    whole_ = kNothing;
    Grid blocks;
    blocks.cellsX = (width_ + kBlock - 1) / kBlock;
    blocks.cellsY = (height_ + kBlock - 1) / kBlock;
    blocks.cells.assign(static_cast<size_t>(blocks.cellsX) * blocks.cellsY, kNothing);
    // A lookup inside a block reads, at each level, the texels that linear filtering reaches from
    // the block's extent.
    for (const Level& level : levels) {
        const std::vector<BlockRuns> columns = blockRuns(blocks.cellsX, kBlock, width_, level.width);
        const std::vector<BlockRuns> rows = blockRuns(blocks.cellsY, kBlock, height_, level.height);
        for (int by = 0; by < blocks.cellsY; ++by) {
            const BlockRuns& ys = rows[static_cast<size_t>(by)];
            for (int bx = 0; bx < blocks.cellsX; ++bx) {
                const BlockRuns& xs = columns[static_cast<size_t>(bx)];
                Bounds& cell = blocks.cells[static_cast<size_t>(by) * blocks.cellsX + bx];
                for (int j = 0; j < ys.count; ++j) {
                    for (int y = ys.runs[j][0]; y <= ys.runs[j][1]; ++y) {
                        const uint8_t* row = level.rgba.data() + static_cast<size_t>(y) * level.width * 4;
                        for (int i = 0; i < xs.count; ++i) {
                            for (int x = xs.runs[i][0]; x <= xs.runs[i][1]; ++x) {
                                const uint8_t* t = row + 4 * x;
                                cell = {std::min(cell[0], t[0]), std::max(cell[1], t[0]),
                                        std::min(cell[2], t[3]), std::max(cell[3], t[3])};
                            }
                        }
                    }
                }
                merge(whole_, cell);
            }
        }
    }
    grids_.push_back(std::move(blocks));
    coarsen(grids_);
}

std::pair<uint8_t, uint8_t> TextureBounds::range(Channel channel, float u0, float v0, float u1,
                                                 float v1) const {
    const int c = channel == Red ? 0 : 2;
    if (grids_.empty() || whole_[c] == whole_[c + 1]) {
        // Nothing to bound, or one value throughout.
        return {whole_[c], whole_[c + 1]};
    }
    Bounds b = kNothing;
    widenTexels(grids_, kBlock, width_, height_, texels(u0, u1, width_, 0.0, 0),
                texels(v0, v1, height_, 0.0, 0), b);
    return {b[c], b[c + 1]};
}

}  // namespace zorvan3DView
