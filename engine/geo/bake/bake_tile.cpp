#include "geo/bake/bake_tile.h"

#include <tbb/blocked_range2d.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

namespace zv::geo::bake {

namespace {

// Samples per side of a block of the kernel: neighbouring samples trace
// through the same part of the trees, and the many small blocks balance.
constexpr int32_t kBlockSide = 32;

}  // namespace

void sampleTile(const KernelInputs& inputs, const TileLayout& layout, const Resolution& resolution,
                TrackedVector<uint8_t>& coverage, TrackedVector<BakeMap>& maps) {
    const size_t samples =
        static_cast<size_t>(resolution.sampledWidth) * static_cast<size_t>(resolution.sampledHeight);
    coverage.assign(samples, 0);
    for (BakeMap& map : maps) {
        map.pixels.assign(3 * samples, 0.0f);
    }
    TileImage image;
    image.layout = &layout;
    image.sampledWidth = resolution.sampledWidth;
    image.sampledHeight = resolution.sampledHeight;
    image.coverage = coverage.data();
    image.maps = maps.data();
    image.mapCount = maps.size();
    tbb::parallel_for(
        tbb::blocked_range2d<int32_t>(0, resolution.sampledHeight, kBlockSide, 0, resolution.sampledWidth,
                                      kBlockSide),
        [&](const tbb::blocked_range2d<int32_t>& block) {
            sampleTexelBlock(inputs, image, block.rows().begin(), block.rows().end(), block.cols().begin(),
                             block.cols().end());
        },
        tbb::simple_partitioner());
}

}  // namespace zv::geo::bake
