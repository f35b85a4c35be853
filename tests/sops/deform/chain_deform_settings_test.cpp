/*
 * Checks how the parameters of a Chain node are turned into the settings of the path deformation.
 * A table pairs parameters with the settings they reach and is run with set values and with zeros;
 * further tests cover what the table cannot express, such as overrides, fixed values, expressions
 * and ramps. Ramp keys are written into a ChainDeformRamps object supplied by the caller, here a
 * fixture member, so the ramp test inspects that object after asking for the settings.
 */
#include "sops/deform/chain_deform_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "nodes/ch/manager.h"
#include "nodes/params/parm_reads.h"
#include "sops/deform/chain.h"

namespace zv {
namespace {

namespace pd = geo::pathdeform;
using sops::deform::ChainDeformRamps;
using sops::deform::chainDeformSettings;

class ChainDeformSettingsTest : public testing::Test {
protected:
    // The name must exist, since a reference is returned. EXPECT_NE reports a wrong name; the
    // ASSERT macros cannot be used in a function that returns a value.
    params::Parm& chainParm(const char* name) {
        params::Parm* parm = chain.findParm(name);
        EXPECT_NE(parm, nullptr) << name;
        return *parm;
    }
    void setChain(const char* name, int32_t c, double v) { chainParm(name).setNumeric(c, v); }
    void setChainText(const char* name, const char* text) {
        chainParm(name).setString(0, TrackedString(text));
    }
    // Sets how many keys a ramp has. The return after a match keeps FAIL for the case where no
    // parameter has that name.
    static void setKeys(params::ParmsList& list, const char* ramp, int32_t count) {
        for (int32_t i = 0; i < list.count(); ++i) {
            if (list.parmAt(i)->name == ramp) {
                ASSERT_TRUE(list.setInstanceCount(i, count));
                return;
            }
        }
        FAIL() << ramp;
    }
    // Passes the shared ramps member, so a test that reads ramps sees what its latest call left
    // there.
    pd::PathDeformSettings settings(bool rigidByPiece = false) {
        return chainDeformSettings(chain.parms(), rigidByPiece, ramps);
    }

    StringsTable strings;
    Chain chain{1, TrackedString("chain"), &strings, -1};
    ChainDeformRamps ramps;
};

// A chain parameter, a value that is neither 0 nor its default, and the
// setting it reaches: a number, or with text the setting's text.
struct Row {
    const char* from;
    int32_t component;
    double value;
    // Null marks a numeric row. It decides which of the two functions below is called; the other
    // is left empty, and calling an empty std::function throws.
    const char* text;
    std::function<double(const pd::PathDeformSettings&)> number;
    std::function<std::string(const pd::PathDeformSettings&)> word;
};

const std::vector<Row>& rows() {
    using S = pd::PathDeformSettings;
    // Flags and integers are converted to double by the function type, so a true flag compares
    // equal to 1.
    static const std::vector<Row> table = {
        {"maplengthunit", 0, 2, nullptr, [](const S& s) { return s.ranges.endUnit; }, {}},
        {"posoffsetunit", 0, 1, nullptr, [](const S& s) { return s.ranges.offsetUnit; }, {}},
        {"taper_enable", 0, 1, nullptr, [](const S& s) { return s.taper.enable; }, {}},
        {"taper_factor", 0, 0.35, nullptr, [](const S& s) { return s.taper.base; }, {}},
        {"taper_attribscale", 0, 1, nullptr, [](const S& s) { return s.taper.byAttribute; }, {}},
        {"taper_curveattrib",
         0,
         0,
         "tc",
         {},
         [](const S& s) {
             return std::string(s.taper.attribute);
         }},
        {"taper_enableramp", 0, 1, nullptr, [](const S& s) { return s.taper.rampOn; }, {}},
        {"rotate_enable", 0, 1, nullptr, [](const S& s) { return s.rotate.enable; }, {}},
        {"rotate_angle", 0, 33.3, nullptr, [](const S& s) { return s.rotate.base; }, {}},
        {"rotate_attribscale", 0, 1, nullptr, [](const S& s) { return s.rotate.byAttribute; }, {}},
        {"rotate_curveattrib",
         0,
         0,
         "rc",
         {},
         [](const S& s) {
             return std::string(s.rotate.attribute);
         }},
        {"rotate_enableramp", 0, 1, nullptr, [](const S& s) { return s.rotate.rampOn; }, {}},
        {"soften_enable", 0, 1, nullptr, [](const S& s) { return s.rigid.soften; }, {}},
        {"soften_radius", 0, 0.6, nullptr, [](const S& s) { return s.rigid.softenRadius; }, {}},
        {"rigid_allowstretch", 0, 1, nullptr, [](const S& s) { return s.rigid.allowStretch; }, {}},
        {"rigid_enablemask", 0, 1, nullptr, [](const S& s) { return s.rigid.mask; }, {}},
        {"rigid_basemask", 0, 0.4, nullptr, [](const S& s) { return s.rigid.baseMask; }, {}},
        {"rigid_maskattribscale", 0, 1, nullptr, [](const S& s) { return s.rigid.maskByAttrib; }, {}},
        {"rigid_maskgeoattrib",
         0,
         0,
         "mk",
         {},
         [](const S& s) {
             return std::string(s.rigid.maskAttrib);
         }},
        {"curve_controlup", 0, 4, nullptr, [](const S& s) { return s.curves.controlUp; }, {}},
        {"curve_orientpointattribs",
         0,
         1,
         nullptr,
         [](const S& s) { return s.curves.orientPointAttribs; },
         {}},
        {"curve_upcustom", 0, 0.1, nullptr, [](const S& s) { return s.curves.customUp.x; }, {}},
        {"curve_upcustom", 1, -2.2, nullptr, [](const S& s) { return s.curves.customUp.y; }, {}},
        {"curve_upcustom", 2, 3.7, nullptr, [](const S& s) { return s.curves.customUp.z; }, {}},
    };
    return table;
}

TEST_F(ChainDeformSettingsTest, EveryValueArrivesAsSetOrAsZero) {
    // The zero pass runs second on the same node and must overwrite what the first one set. It
    // also shows that 0 or an empty text is passed on and not replaced by a default.
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "set" : "zero");
        for (const Row& r : rows()) {
            if (r.text) {
                setChainText(r.from, on ? r.text : "");
            } else {
                setChain(r.from, r.component, on ? r.value : 0.0);
            }
        }
        // The settings are read once, after the whole table is applied. The three curve_upcustom
        // rows use different numbers, so swapped components would show.
        const pd::PathDeformSettings s = settings();
        for (const Row& r : rows()) {
            SCOPED_TRACE(std::string(r.from) + " " + std::to_string(r.component));
            if (r.text) {
                EXPECT_EQ(r.word(s), on ? r.text : "");
            } else {
                // Settings hold floats, so the expected number takes the same path: 0.35 becomes
                // about 0.349999994 and would not equal the double 0.35.
                const double expected = on ? static_cast<double>(static_cast<float>(r.value)) : 0.0;
                EXPECT_EQ(r.number(s), expected);
            }
        }
    }
}

TEST_F(ChainDeformSettingsTest, EndAndOffsetTakeTheValueOrTheAttribute) {
    // Number and attribute name are both filled in while the overrides are off, so the override
    // flags alone decide which one counts.
    setChain("endpos", 0, 0.3);
    setChainText("endposattrib", "endat");
    setChain("posoffset", 0, 0.7);
    setChainText("posoffsetattrib", "offat");
    pd::PathDeformSettings s = settings();
    EXPECT_FALSE(s.ranges.posEnd.byAttribute);
    EXPECT_EQ(s.ranges.posEnd.value, 0.3f);
    EXPECT_FALSE(s.ranges.posOffset.byAttribute);
    EXPECT_EQ(s.ranges.posOffset.value, 0.7f);
    // Switching the overrides on is the one change before the second read.
    setChain("endposoverride", 0, 1);
    setChain("posoffsetoverride", 0, 1);
    s = settings();
    EXPECT_TRUE(s.ranges.posEnd.byAttribute);
    EXPECT_EQ(s.ranges.posEnd.attribute, "endat");
    EXPECT_TRUE(s.ranges.posOffset.byAttribute);
    EXPECT_EQ(s.ranges.posOffset.attribute, "offat");
}

TEST_F(ChainDeformSettingsTest, ConstantsAndTheDeformationsOwnDefaults) {
    const pd::PathDeformSettings s = settings();
    EXPECT_TRUE(s.usePiece);
    EXPECT_TRUE(s.curves.usePiece);
    // The piece attribute and the rigid group are working names that the Chain node puts on its
    // geometry, so these texts must match the ones it writes. The piece name is needed twice, for
    // the geometry and for the curves.
    EXPECT_EQ(s.pieceAttrib, "__curve_num_chain");
    EXPECT_EQ(s.curves.pieceAttrib, "__curve_num_chain");
    EXPECT_EQ(s.rigid.group, "__rigid_group");
    EXPECT_EQ(s.curves.blendStrength, 10.0f);
    EXPECT_EQ(s.curves.blendIterations, 100);
    EXPECT_FALSE(s.curves.blendTangents);
    EXPECT_FALSE(s.rigid.enable);
    EXPECT_EQ(s.ranges.uniformScale, 1.0f);
    EXPECT_EQ(s.forward, (math::Vec3f{0, 0, 1}));
    EXPECT_TRUE(s.origin.centerOnCurve);
}

TEST_F(ChainDeformSettingsTest, RigidMethodByPieceOrByGroup) {
    // Going back to true after false shows that the method follows the argument and that nothing
    // is kept from the previous call.
    for (const bool byPiece : {true, false, true}) {
        EXPECT_EQ(settings(byPiece).rigid.method, byPiece ? pd::kRigidByPieceAttribute : pd::kRigidByGroup);
    }
}

TEST_F(ChainDeformSettingsTest, ExpressionArrivesAsItsNumberAtTheCurrentTime) {
    // The resolver is empty because the expression uses the time and refers to no other parameter.
    ch::Manager manager{ch::Manager::Resolver{}};
    manager.setTime(2.0);
    TrackedString error;
    ASSERT_TRUE(manager.setExpression(&chain, &chainParm("taper_factor"), 0, "$T * 0.3", &error))
        << error.c_str();
    // At time 2 the expression gives 2 * 0.3 = 0.6, narrowed to float once after the
    // multiplication.
    EXPECT_EQ(settings().taper.base, static_cast<float>(2.0 * 0.3));
}

TEST_F(ChainDeformSettingsTest, RampsArriveKeyForKeyWhenTheyAreLookedUp) {
    struct Key {
        double pos;
        double value;
        int32_t interp;
    };
    // Positions are out of order, and each key has its own value and interpolation, so sorting
    // that moved positions alone would be noticed.
    const Key keys[] = {{0.9, 2.0, 0}, {0.1, -1.0, 3}, {0.5, 0.25, 6}};
    setKeys(chain.parms(), "taper_ramp", 0);
    setKeys(chain.parms(), "rotate_ramp", 3);
    for (int32_t k = 1; k <= 3; ++k) {
        // Builds names such as "rotate_ramp2pos"; instances count from 1 while the array counts
        // from 0.
        const std::string key = "rotate_ramp" + std::to_string(k);
        setChain((key + "pos").c_str(), 0, keys[k - 1].pos);
        setChain((key + "value").c_str(), 0, keys[k - 1].value);
        setChain((key + "interp").c_str(), 0, keys[k - 1].interp);
    }
    // The keys are already set, yet no lookup function is supplied while the rotation is switched
    // off.
    EXPECT_FALSE(settings().rotate.ramp.value) << "the rotation is off";
    for (const char* name : {"taper_enable", "taper_enableramp", "rotate_enable", "rotate_enableramp",
                             "soften_enable", "soften_enableramp"}) {
        setChain(name, 0, 1);
    }
    const pd::PathDeformSettings s = settings();
    // A ramp cut to 0 keys arrives empty, even with its lookup switched on; no default keys are
    // put in.
    EXPECT_TRUE(ramps.taper.keys().empty());
    ASSERT_EQ(ramps.rotate.keys().size(), 3u);
    // Sorted by position.
    const int order[] = {1, 2, 0};
    // Sorting 0.9, 0.1, 0.5 gives the source indices 1, 2, 0, so the first key must be keys[1] at
    // 0.1.
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Key& k = keys[order[i]];
        EXPECT_EQ(ramps.rotate.keys()[i].pos, static_cast<double>(static_cast<float>(k.pos)));
        EXPECT_EQ(ramps.rotate.keys()[i].value, static_cast<double>(static_cast<float>(k.value)));
        EXPECT_EQ(ramps.rotate.keys()[i].interp, k.interp);
    }
    ASSERT_TRUE(s.rotate.ramp.value);
    // The position 0.95 lies past the last key at 0.9, so this compares the two lookups beyond the
    // end of the ramp.
    EXPECT_EQ(s.rotate.ramp.value(0.95), ramps.rotate.lookup(0.95));
    // This ramp was not edited, so its key count is compared with the node's own count and not
    // with a fixed number.
    EXPECT_EQ(static_cast<int64_t>(ramps.softenFalloff.keys().size()),
              params::readInt(chain.parms(), "soften_fallofframp"));
    ASSERT_TRUE(s.rigid.softenFalloff);
    EXPECT_EQ(s.rigid.softenFalloff(0.5), ramps.softenFalloff.lookup(0.5));
}

}  // namespace
}  // namespace zv
