/*
 * Sorts the low faces of a bake into their tiles, then lays out one tile at a time in uv with a
 * tree over its faces. The face list of a bucket is moved into the layout, so a bucket serves one
 * layoutTile call.
 */
#include "geo/bake/tiles.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zv::geo::bake {

namespace {

float truncatedOrigin(float value) {
    return std::isfinite(value) ? std::trunc(value) : 0.0f;
}

}  // namespace

TileBuckets bucketTiles(const BakeScene& scene) {
    TileBuckets buckets;
    buckets.tiles = scene.faceTile;
    std::sort(buckets.tiles.begin(), buckets.tiles.end());
    buckets.tiles.erase(std::unique(buckets.tiles.begin(), buckets.tiles.end()), buckets.tiles.end());
    if (buckets.tiles.empty()) {
        buckets.tiles.push_back(kFirstTile);
    }
    buckets.faces.resize(buckets.tiles.size());
    for (size_t f = 0; f < scene.faceTile.size(); ++f) {
        // The search always hits, since the tiles were built from these same values; walking f
        // upward keeps each bucket ascending.
        const auto at = std::lower_bound(buckets.tiles.begin(), buckets.tiles.end(), scene.faceTile[f]);
        buckets.faces[static_cast<size_t>(at - buckets.tiles.begin())].push_back(static_cast<int32_t>(f));
    }
    return buckets;
}

void layoutTile(const BakeScene& scene, int32_t tile, TrackedVector<int32_t>&& faces, TileLayout& out) {
    out.tile = tile;
    out.faces = std::move(faces);
    out.points.clear();
    // Face i owns the points from starts[i] up to starts[i + 1], hence the leading 0.
    out.starts.assign(1, 0);
    float minU = std::numeric_limits<float>::infinity();
    float minV = std::numeric_limits<float>::infinity();
    for (const int32_t f : out.faces) {
        for (int32_t c = scene.faceEnds[static_cast<size_t>(f)];
             c < scene.faceEnds[static_cast<size_t>(f) + 1]; ++c) {
            const math::Vec3<float>& uv = scene.cornerUv[static_cast<size_t>(c)];
            out.points.push_back({uv.x, 0.0f, uv.y});
            // A NaN coordinate fails the comparison inside std::min and leaves the minimum as it
            // was.
            minU = std::min(minU, uv.x);
            minV = std::min(minV, uv.y);
        }
        out.starts.push_back(static_cast<int>(out.points.size()));
    }
    FaceBvh::Ints ids(out.faces.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        ids[i] = static_cast<int>(i);
    }
    out.uvBvh.build(out.points, out.starts, ids);
    out.originU = out.faces.empty() ? 0.0f : truncatedOrigin(minU);
    out.originV = out.faces.empty() ? 0.0f : truncatedOrigin(minV);
}

}  // namespace zv::geo::bake
