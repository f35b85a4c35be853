/*
 * Cooks a fresh Metaball node for each row of a parameter table and compares a digest of its
 * output geometry with a recorded 64-bit value, so that a change in the digested output shows up
 * even where no other test looks. The rows share nothing, since string table and node are built
 * anew inside the loop.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/strings_table.h"
#include "sops/metaballs/metaball.h"
#include "sops/sop_digest.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::ParmWrite;

struct MetaballCase {
    const char* label;
    std::vector<ParmWrite> writes;
    uint64_t digest;
};

const std::vector<MetaballCase>& cases() {
    static const std::vector<MetaballCase> table = {
        {"default", {}, 0x1c0dce13932fbd9d},
        {"turned and stretched",
         {{"rad", 0, 2},
          {"rad", 2, 0.5},
          {"r", 0, 30},
          {"r", 1, 45},
          {"t", 1, -1},
          {"kernel", 0, 0, "blinn"}},
         0x301ee839471a0fc3},
        {"threshold radius",
         {{"mode", 0, 1}, {"metaweight", 0, 3}, {"kernel", 0, 0, "elendt"}},
         0x0fb7bbaacf5d6fbe},
        {"negative threshold weight",
         {{"mode", 0, 1}, {"metaweight", 0, -2.5}, {"expxy", 0, 2}},
         0x52dbafab550a0328},
    };
    return table;
}

TEST(MetaballDigest, OutputsStayBitForBit) {
    for (const MetaballCase& c : cases()) {
        SCOPED_TRACE(c.label);
        StringsTable strings;
        Metaball node{1, TrackedString("metaball1"), &strings, 0};
        // A refused write or a failed cook ends the whole test, so the rows after it do not run. A
        // digest mismatch below lets them continue.
        ASSERT_TRUE(sop_test::applyWrites(node, c.writes));
        ASSERT_EQ(sop_test::cookFailure(node), "no failure");
        EXPECT_EQ(sop_test::hexDigest(sop_test::geometryDigest(*node.outputGeo(0))),
                  sop_test::hexDigest(c.digest));
    }
}

}  // namespace
}  // namespace zv
