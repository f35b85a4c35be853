/*
 * Writes numbers to two Skin parameters and reads them back through evalNumeric to check where the
 * node limits them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_test_support.h"
#include "sops/surfaces/skin.h"

namespace zv {
namespace {

class SkinParms : public testing::Test {
protected:
    StringsTable strings;
    Skin node{1, TrackedString("skin1"), &strings, 0};
};

TEST_F(SkinParms, RangesClampOnlyTheirStrictEnds) {
    const struct {
        const char* name;
        double set, stored;
    } cases[] = {{"orderv", 1, 2}, {"orderv", 12, 11}, {"orderv", 7, 7},
                 {"inc", 0, 1},    {"inc", -3, 1},     {"inc", 25, 25}};
    // orderv is held to 2 through 11, so 12 reads back as 11, while inc stops at 1 below and keeps
    // 25.
    for (const auto& c : cases) {
        sop_test::setParm(node, c.name, 0, c.set);
        EXPECT_EQ(node.findParm(c.name)->evalNumeric(0), c.stored) << c.name << " " << c.set;
    }
}

}  // namespace
}  // namespace zv
