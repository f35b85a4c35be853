/*
 * Reads and sets parameters of a bevel node without cooking it, to pin down the default profile
 * ramp and the way out-of-range values are stored.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "nodes/params/ramp.h"
#include "nodes/params/type_codes.h"
#include "sops/polygons/poly_bevel.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

class PolyBevelParmsTest : public testing::Test {
protected:
    StringsTable strings;
    PolyBevel bevel{1, TrackedString("polybevel1"), &strings, 0};
};

TEST_F(PolyBevelParmsTest, TheProfileRampHasTwoCatmullRomKeysAtAHalf) {
    const params::Ramp ramp = params::Ramp::fromParms(bevel.parms(), "profileramp");
    ASSERT_EQ(ramp.keys().size(), 2u);
    // The keys sit at positions 0 and 1, so the loop index doubles as the expected position.
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(ramp.keys()[k].pos, static_cast<double>(k));
        EXPECT_EQ(ramp.keys()[k].value, 0.5);
        EXPECT_EQ(ramp.keys()[k].interp, params::kRampCatmullRom);
    }
}

TEST_F(PolyBevelParmsTest, StrictRangesClamp) {
    const struct {
        const char* name;
        double set;
        double stored;
    } cases[] = {{"flatangle", 200, 180}, {"flatangle", -3, 0}, {"asymtol", 7, 1},  {"convexity", -2, -1},
                 {"flatboost", 95, 90},   {"offset", 3, 3},     {"divisions", 0, 0}};
    // A strict range stores the nearest limit, so a flatangle of 200 becomes 180 and -3 becomes 0.
    // The offset of 3 and the divisions of 0 must come back as they were set.
    for (const auto& c : cases) {
        sop_test::setParm(bevel, c.name, 0, c.set);
        EXPECT_EQ(bevel.parms().findParm(c.name)->values[0], c.stored) << c.name << " " << c.set;
    }
}

}  // namespace
}  // namespace zv
