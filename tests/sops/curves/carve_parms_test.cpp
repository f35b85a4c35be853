/*
 * Writes numbers to parameters of a Carve node and checks that out-of-range values are stored at
 * the nearest bound, while values within range are stored unchanged.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "nodes/params/type_codes.h"
#include "sops/curves/carve.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::setParm;

class CarveParmsTest : public testing::Test {
protected:
    double value(const char* name) const { return carve.parms().findParm(name)->values[0]; }

    // Declared before carve, which takes its address: members are constructed in this order and
    // destroyed in reverse.
    StringsTable strings;
    Carve carve{1, TrackedString("carve1"), &strings, 0};
};

TEST_F(CarveParmsTest, RangesClampAtTheirStrictBounds) {
    const struct {
        const char* name;
        double set;
        double stored;
    } cases[] = {
        {"domainu1", 1.5, 1}, {"domainu1", -0.2, 0}, {"domainu2", 0.5, 0.5},
        {"domainv2", 2, 1},   {"divsu", 1, 2},       {"divsu", 50, 50},
        {"divsv", -3, 2},     {"divsv", 7, 7},       {"stdswitcher1", 1, 1},
    };
    // One node serves all rows, so domainu1 has to drop from the stored 1 to 0 when -0.2 is
    // written.
    for (const auto& c : cases) {
        setParm(carve, c.name, 0, c.set);
        EXPECT_EQ(value(c.name), c.stored) << c.name << " " << c.set;
    }
}

}  // namespace
}  // namespace zv
