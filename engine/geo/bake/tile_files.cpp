/*
 * Gives each map of a tile its output path and compares the paths before writing anything, which
 * decides between parallel writes and one write after another. Each write leaves its success flag
 * and message at its map's own index, so the parallel writes share no result, and the flags are
 * gathered once all have ended.
 */
#include "geo/bake/tile_files.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

namespace zv::geo::bake {

namespace {

// Writes one finished map of one tile to its file and frees its pixels;
// false with the message when the file failed.
bool writeMap(BakeMap& map, const OutputTemplate& output, const Resolution& resolution, int32_t tile,
              TrackedString& message, const CookStop& stop) {
    const TrackedString path = mapPath(output, map, tile);
    TrackedString reason = pathRefusal(path, map.name);
    const bool written =
        reason.empty() && writeMapFile(map, resolution.width, resolution.height, path, reason, stop);
    // Swapping with an empty vector gives the memory back, which clear() would not, and it happens
    // after a refused path or failed write too.
    TrackedVector<float>().swap(map.pixels);
    if (!written) {
        message = "Cannot write " + path + ": " + reason;
    }
    return written;
}

}  // namespace

bool writeTileMaps(TrackedVector<BakeMap>& maps, const OutputTemplate& output, const Resolution& resolution,
                   int32_t tile, TrackedString& message, const CookStop& stop) {
    TrackedVector<std::filesystem::path> paths;
    for (const BakeMap& map : maps) {
        // Resolved through existing links, so two spellings of one file count as one.
        const std::filesystem::path path(std::string(mapPath(output, map, tile)));
        std::error_code error;
        std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
        // A path that cannot be resolved is tidied as text only, so "./a" and "a" still compare
        // equal.
        paths.push_back(error ? path.lexically_normal() : std::move(resolved));
    }
    std::sort(paths.begin(), paths.end());
    const bool distinct = std::adjacent_find(paths.begin(), paths.end()) == paths.end();
    TrackedVector<TrackedString> messages(maps.size());
    // Whole bytes, not packed bits, so parallel writes touch separate memory.
    TrackedVector<uint8_t> written(maps.size(), 0);
    const auto write = [&](size_t m) {
        written[m] = writeMap(maps[m], output, resolution, tile, messages[m], stop) ? 1 : 0;
    };
    if (distinct) {
        tbb::parallel_for(size_t{0}, maps.size(), write);
    } else {
        for (size_t m = 0; m < maps.size(); ++m) {
            write(m);
        }
    }
    bool result = true;
    for (size_t m = 0; m < maps.size(); ++m) {
        if (!written[m]) {
            message = messages[m];
            result = false;
        }
    }
    return result;
}

}  // namespace zv::geo::bake
