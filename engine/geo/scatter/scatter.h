#pragma once

// Scatters points over the polygons and curves of a geometry: by density,
// by a count per primitive or in texture space, optionally relaxed apart and
// shuffled, carrying the input's attributes and groups.

#include <array>
#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_selection.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/scatter/density.h"
#include "geo/scatter/output.h"
#include "geo/scatter/scatter_scratch.h"
#include "geo/scatter/streams.h"
#include "geo/scatter/transfer.h"

namespace zv::geo::scatter {

// The point attributes a scatter can add, in the order of precedence among
// equal names.
enum OutputAttrib : int32_t { kPrimNumAttrib = 0, kPrimUvwAttrib, kDensityAttrib, kRadiusAttrib, kIdAttrib };
inline constexpr int kOutputAttribCount = 5;

// What a scatter reads besides the geometry; each default is the scatter
// operator's parameter default.
struct ScatterSettings {
    // A primitive pattern; empty selects every primitive.
    TrackedString group;
    int mode = kByDensity;
    // By density with a total count spread over the primitives by weight.
    bool forcedTotal = true;
    int64_t npts = 1000;
    double densityScale = 10;
    uint64_t seedWord = seedWordOf(0.0f);
    bool useDensityTexture = false;
    TrackedString uvAttrib = "uv";
    bool useDensityAttrib = false;
    TrackedString densityAttrib = "density";
    bool useAreaAttrib = false;
    TrackedString areaAttrib = "area";
    TrackedString primCountAttrib = "count";
    bool overridePrimSeed = false;
    TrackedString primSeedAttrib = "primid";
    bool useLimit = true;
    int64_t limit = 1000000;
    bool randomizeOrder = true;
    bool relax = true;
    int64_t relaxIterations = 10;
    bool geometricNormals = false;
    RadiusSettings radius{1, true, 10};
    bool radiusInTextureSpace = false;
    // By OutputAttrib: whether it is written, and its name.
    std::array<bool, kOutputAttribCount> outputEnabled{};
    std::array<TrackedString, kOutputAttribCount> outputNames;
    // Detail, primitive, point and vertex patterns.
    TransferPatterns transferPatterns{"", "", "*", "N uv*"};
    TrackedString detailAsDetail;
};

struct ScatterInput {
    const Detail* detail = nullptr;
    // The table of the polygon copy of curves.
    StringsTable* strings = nullptr;
    PatternScratch* patterns = nullptr;
    CookStop stop;
};

// Scatters over input into out. Returns null, or the failure before out is
// touched: "Density textures are not supported.", the group pattern's
// message, the missing texture, area or count attribute, or "Too many points
// to scatter."; message may hold the returned text.
const char* scatterPoints(Detail& out, const ScatterInput& input, const ScatterSettings& settings,
                          ScatterScratch& s, TrackedString& message);

}  // namespace zv::geo::scatter
