/*
 * Checks the path deformer's parameters without connecting inputs or cooking: the keys its ramps
 * start with, and which numeric writes are clamped when stored. Each test reads the values back
 * from the node's own parameters after construction or after a write. The fixture gives each test
 * a new node, so writes in one can't affect the defaults seen by the other.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/strings_table.h"
#include "nodes/params/ramp.h"
#include "nodes/params/type_codes.h"
#include "sops/deform/path_deform.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::setParm;

class PathDeformParmsTest : public testing::Test {
protected:
    const params::Template* templateOf(const char* name) const {
        return sop_test::templateNamed(node.parms(), name);
    }
    // The lookup result is used unchecked, so the name must be that of an existing parameter.
    double value(const char* name, int32_t i = 0) const { return node.findParm(name)->values[i]; }

    StringsTable strings;
    PathDeform node{1, TrackedString("pathdeform1"), &strings, 0};
};

TEST_F(PathDeformParmsTest, RampsHoldTheirDefaultKeys) {
    using K = params::Ramp::Key;
    // Keys are listed as position, value and interpolation. The taper stays at 1 along its length,
    // the rotation rises from 0 to 1, and the softening falls from 1 to 0.
    const struct {
        const char* name;
        std::vector<K> keys;
    } ramps[] = {
        {"taper_ramp", {{0, 1, params::kRampLinear}, {1, 1, params::kRampLinear}}},
        {"rotate_ramp", {{0, 0, params::kRampLinear}, {1, 1, params::kRampLinear}}},
        {"soften_fallofframp", {{0, 1, params::kRampMonotoneCubic}, {1, 0, params::kRampMonotoneCubic}}},
    };
    for (const auto& r : ramps) {
        const params::Template* t = templateOf(r.name);
        ASSERT_NE(t, nullptr) << r.name;
        EXPECT_EQ(t->rampKind, 0) << r.name;
        // Built from the node's live parameters, so this tests what a new node holds and not just
        // what its template declares.
        const params::Ramp ramp = params::Ramp::fromParms(node.parms(), r.name);
        // Fatal because the loop below indexes both key lists by the same number.
        ASSERT_EQ(ramp.keys().size(), r.keys.size()) << r.name;
        for (size_t k = 0; k < r.keys.size(); ++k) {
            EXPECT_EQ(ramp.keys()[k].pos, r.keys[k].pos) << r.name << k;
            EXPECT_EQ(ramp.keys()[k].value, r.keys[k].value) << r.name << k;
            EXPECT_EQ(ramp.keys()[k].interp, r.keys[k].interp) << r.name << k;
        }
        // A key's value is a parameter of its own, named by the ramp, the key number and "value",
        // as in "taper_ramp1value".
        const std::string valueName = std::string(r.name) + "1value";
        params::Parm* value = node.findParm(valueName.c_str());
        ASSERT_NE(value, nullptr) << valueName;
        // Written only after the default keys have been compared, since it overwrites one of them.
        // 1.5 lies above the default values of 0 and 1 and must be stored unchanged.
        value->setNumeric(0, 1.5);
        EXPECT_EQ(value->values[0], 1.5) << "the value range is not strict";
    }
}

TEST_F(PathDeformParmsTest, StrictSidesClampAndOthersDoNot) {
    // Only the blend strength has a strict side, its lower one: -1 is stored as 0, while 25 stays.
    // The other rows must keep what was set, negative numbers included.
    const struct {
        const char* name;
        double set;
        double stored;
    } cases[] = {
        {"tangentblendstrength", -1, 0}, {"tangentblendstrength", 0, 0},   {"tangentblendstrength", 25, 25},
        {"tangentblenditer", 40, 40},    {"tangentblenditer", -2, -2},     {"curve_posend", 3, 3},
        {"uniformscale", -1, -1},        {"geo_capturestart", -0.5, -0.5},
    };
    for (const auto& c : cases) {
        // All cases share one node, but each writes before it reads, so the order of the rows
        // doesn't matter.
        setParm(node, c.name, 0, c.set);
        EXPECT_EQ(value(c.name), c.stored) << c.name << " " << c.set;
    }
}

}  // namespace
}  // namespace zv
