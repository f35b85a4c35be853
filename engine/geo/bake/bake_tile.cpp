#include "geo/bake/bake_tile.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

namespace zv::geo::bake {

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
        tbb::blocked_range<int32_t>(0, resolution.sampledHeight, 1),
        [&](const tbb::blocked_range<int32_t>& rows) {
            sampleTexelRows(inputs, image, rows.begin(), rows.end());
        },
        tbb::auto_partitioner());
}

}  // namespace zv::geo::bake
