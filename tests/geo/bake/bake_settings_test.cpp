/*
 * Checks the size limit on a bake by passing map counts, tile counts, resolutions and the keep
 * flag to bakeFits. The resolutions come from supersample first, and the table holds references to
 * them. Neighbouring cases sit on both sides of the limit.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "geo/bake/bake_settings.h"

namespace zv::geo::bake {
namespace {

// The buffers of one tile's maps, and with kept planes the planes of every
// tile, stay within 2^31 - 1 values: 3 per sample or texel.
TEST(BakeFits, TheBuffersOfATileAndTheKeptPlanesStayWithinTheValueBound) {
    Resolution full;
    ASSERT_TRUE(supersample(16384, 16384, 1, full));
    Resolution half;
    ASSERT_TRUE(supersample(8192, 8192, 2, half));
    Resolution small;
    ASSERT_TRUE(supersample(1024, 1024, 1, small));
    struct Case {
        const char* what;
        int64_t maps;
        int64_t tiles;
        const Resolution& resolution;
        bool keep;
        bool fits;
    };
    // One map of 16384 squared holds 805306368 values, so two fit and three do not; 8192 squared
    // at 2 x 2 samples costs the same. Nine small maps take 28311552 values a tile: 75 kept tiles
    // make 2123366400, and 76 pass the bound.
    const Case cases[] = {
        {"two maps of 16384 squared", 2, 1, full, false, true},
        {"three maps of 16384 squared", 3, 1, full, false, false},
        {"three supersampled maps of 8192 squared", 3, 1, half, false, false},
        {"nine maps of 16384 squared", 9, 1, full, false, false},
        {"no map", 0, 5, full, true, true},
        {"files of 2000 tiles", 9, 2000, small, false, true},
        {"planes of 75 tiles", 9, 75, small, true, true},
        {"planes of 76 tiles", 9, 76, small, true, false},
        {"planes of a billion tiles", 1, 1000000000, small, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bakeFits(c.maps, c.tiles, c.resolution, c.keep), c.fits) << c.what;
    }
}

}  // namespace
}  // namespace zv::geo::bake
