/*
 * Sets parameters of an unconnected Join node through setParm and reads back the stored numbers,
 * without cooking.
 */
#include <gtest/gtest.h>

#include "core/strings_table.h"
#include "sops/curves/join.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::setParm;

class JoinParmsTest : public testing::Test {
protected:
    double value(const char* name) const { return join.parms().findParm(name)->values[0]; }

    StringsTable strings;
    Join join{1, TrackedString("join1"), &strings, 0};
};

// Tolerance and bias are held between 0 and 1. For inc just the lower end is enforced: -4 is
// stored as 1, while 50 stays 50.
TEST_F(JoinParmsTest, RangesClampAtTheirStrictSidesOnly) {
    const struct {
        const char* name;
        double set;
        double stored;
    } cases[] = {
        {"tolerance", 1.5, 1}, {"tolerance", -0.2, 0}, {"tolerance", 0.25, 0.25},
        {"bias", 2, 1},        {"bias", -1, 0},        {"bias", 0.75, 0.75},
        {"inc", 0, 1},         {"inc", -4, 1},         {"inc", 50, 50},
        {"inc", 3, 3},
    };
    for (const auto& c : cases) {
        setParm(join, c.name, 0, c.set);
        EXPECT_EQ(value(c.name), c.stored) << c.name << " " << c.set;
    }
}

}  // namespace
}  // namespace zv
