#include "sops/deform/chain_deform_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "nodes/ch/manager.h"
#include "nodes/params/parm_reads.h"
#include "sops/deform/chain.h"

namespace zv {
namespace {

class ChainDeformSettingsTest : public testing::Test {
protected:
    params::Parm& chainParm(const char* name) {
        params::Parm* parm = chain.findParm(name);
        EXPECT_NE(parm, nullptr) << name;
        return *parm;
    }
    void setChain(const char* name, int32_t c, double v) { chainParm(name).setNumeric(c, v); }
    void setChainText(const char* name, const char* text) {
        chainParm(name).setString(0, TrackedString(text));
    }
    params::Parm& deformerParm(const char* name) {
        params::Parm* parm = deformer.node.findParm(name);
        EXPECT_NE(parm, nullptr) << name;
        return *parm;
    }
    double deformed(const char* name, int32_t c = 0) { return deformerParm(name).evalNumeric(c); }
    std::string deformedText(const char* name) { return deformerParm(name).getString(0).c_str(); }
    static void setKeys(params::ParmsList& list, const char* ramp, int32_t count) {
        for (int32_t i = 0; i < list.count(); ++i) {
            if (list.parmAt(i)->name == ramp) {
                ASSERT_TRUE(list.setInstanceCount(i, count));
                return;
            }
        }
        FAIL() << ramp;
    }
    void transfer(bool rigidByPiece = false) {
        writePlacementSettings(chain.parms(), deformer);
        copyDeformSettings(chain.parms(), deformer, rigidByPiece);
    }

    StringsTable strings;
    Chain chain{1, TrackedString("chain"), &strings, -1};
    InternalNode<PathDeform> deformer{2, &strings, 2};
};

// A chain parameter and the deformer parameter it reaches, with a value that
// is neither 0 nor the default of either side.
struct Pair {
    const char* to;
    const char* from;
    int32_t component;
    double value;
    const char* text;
};

const std::vector<Pair>& pairs() {
    static const std::vector<Pair> rows = {
        {"curve_endunit", "maplengthunit", 0, 2, nullptr},
        {"curve_posend", "endpos", 0, 0.3, nullptr},
        {"curve_posendoverride", "endposoverride", 0, 1, nullptr},
        {"curve_posendattrib", "endposattrib", 0, 0, "endat"},
        {"curve_posoffsetunit", "posoffsetunit", 0, 1, nullptr},
        {"curve_posoffset", "posoffset", 0, 0.7, nullptr},
        {"curve_posoffsetoverride", "posoffsetoverride", 0, 1, nullptr},
        {"curve_posoffsetattrib", "posoffsetattrib", 0, 0, "offat"},
        {"taper_enable", "taper_enable", 0, 1, nullptr},
        {"taper_factor", "taper_factor", 0, 0.35, nullptr},
        {"taper_attribscale", "taper_attribscale", 0, 1, nullptr},
        {"taper_curveattrib", "taper_curveattrib", 0, 0, "tc"},
        {"taper_enableramp", "taper_enableramp", 0, 1, nullptr},
        {"rotate_enable", "rotate_enable", 0, 1, nullptr},
        {"rotate_angle", "rotate_angle", 0, 33.3, nullptr},
        {"rotate_attribscale", "rotate_attribscale", 0, 1, nullptr},
        {"rotate_curveattrib", "rotate_curveattrib", 0, 0, "rc"},
        {"rotate_enableramp", "rotate_enableramp", 0, 1, nullptr},
        {"soften_enable", "soften_enable", 0, 1, nullptr},
        {"soften_metric", "soften_metric", 0, 1, nullptr},
        {"soften_radius", "soften_radius", 0, 0.6, nullptr},
        {"soften_enableramp", "soften_enableramp", 0, 1, nullptr},
        {"rigid_allowstretch", "rigid_allowstretch", 0, 1, nullptr},
        {"rigid_enablemask", "rigid_enablemask", 0, 1, nullptr},
        {"rigid_basemask", "rigid_basemask", 0, 0.4, nullptr},
        {"rigid_maskattribscale", "rigid_maskattribscale", 0, 1, nullptr},
        {"rigid_maskgeoattrib", "rigid_maskgeoattrib", 0, 0, "mk"},
        {"curve_controlup", "curve_controlup", 0, 4, nullptr},
        {"curve_orientpointattribs", "curve_orientpointattribs", 0, 1, nullptr},
        {"curve_upcustom", "curve_upcustom", 0, 0.1, nullptr},
        {"curve_upcustom", "curve_upcustom", 1, -2.2, nullptr},
        {"curve_upcustom", "curve_upcustom", 2, 3.7, nullptr},
    };
    return rows;
}

TEST_F(ChainDeformSettingsTest, EveryValueArrivesAsSetOrAsZero) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "set" : "zero");
        for (const Pair& p : pairs()) {
            if (p.text) {
                setChainText(p.from, on ? p.text : "");
                deformerParm(p.to).setString(0, TrackedString("stale"));
            } else {
                setChain(p.from, p.component, on ? p.value : 0.0);
                deformerParm(p.to).setNumeric(p.component, on ? 0.0 : 1.0);
            }
        }
        transfer();
        for (const Pair& p : pairs()) {
            SCOPED_TRACE(std::string(p.to) + " " + std::to_string(p.component));
            if (p.text) {
                EXPECT_EQ(deformedText(p.to), on ? p.text : "");
            } else {
                const double expected = on ? static_cast<double>(static_cast<float>(p.value)) : 0.0;
                EXPECT_EQ(deformed(p.to, p.component), expected);
            }
        }
    }
}

TEST_F(ChainDeformSettingsTest, ConstantsWhateverTheDeformerHeld) {
    deformerParm("usepiece").setNumeric(0, 0);
    deformerParm("pieceattrib").setString(0, TrackedString("name"));
    deformerParm("rigid_group").setString(0, TrackedString("other"));
    deformerParm("tangentblendstrength").setNumeric(0, 3);
    deformerParm("tangentblenditer").setNumeric(0, 7);
    transfer();
    EXPECT_EQ(deformed("usepiece"), 1.0);
    EXPECT_EQ(deformedText("pieceattrib"), "__curve_num_chain");
    EXPECT_EQ(deformedText("rigid_group"), "__rigid_group");
    EXPECT_EQ(deformed("tangentblendstrength"), 10.0);
    EXPECT_EQ(deformed("tangentblenditer"), 100.0);
}

TEST_F(ChainDeformSettingsTest, RigidMethodByPieceOrByGroup) {
    for (const bool byPiece : {true, false, true}) {
        transfer(byPiece);
        EXPECT_EQ(deformed("rigid_method"), byPiece ? 2.0 : 0.0);
    }
}

TEST_F(ChainDeformSettingsTest, ExpressionArrivesAsItsNumberAtTheCurrentTime) {
    ch::Manager manager{ch::Manager::Resolver{}};
    manager.setTime(2.0);
    TrackedString error;
    ASSERT_TRUE(manager.setExpression(&chain, &chainParm("taper_factor"), 0, "$T * 0.3", &error))
        << error.c_str();
    transfer();
    EXPECT_EQ(deformed("taper_factor"), static_cast<double>(static_cast<float>(2.0 * 0.3)));
    EXPECT_EQ(deformerParm("taper_factor").manager, nullptr);
}

TEST_F(ChainDeformSettingsTest, RampsArriveKeyForKey) {
    struct Key {
        double pos;
        double value;
        int32_t interp;
    };
    const Key keys[] = {{0.9, 2.0, 0}, {0.1, -1.0, 3}, {0.5, 0.25, 6}};
    setKeys(chain.parms(), "taper_ramp", 0);
    setKeys(chain.parms(), "rotate_ramp", 3);
    for (int32_t k = 1; k <= 3; ++k) {
        const std::string key = "rotate_ramp" + std::to_string(k);
        setChain((key + "pos").c_str(), 0, keys[k - 1].pos);
        setChain((key + "value").c_str(), 0, keys[k - 1].value);
        setChain((key + "interp").c_str(), 0, keys[k - 1].interp);
    }
    setKeys(deformer.node.parms(), "taper_ramp", 4);
    transfer();
    EXPECT_EQ(deformed("taper_ramp"), 0.0);
    EXPECT_EQ(deformer.node.findParm("taper_ramp1pos"), nullptr);
    ASSERT_EQ(deformed("rotate_ramp"), 3.0);
    EXPECT_EQ(deformer.node.findParm("rotate_ramp4pos"), nullptr);
    for (int32_t k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        const std::string key = "rotate_ramp" + std::to_string(k);
        EXPECT_EQ(deformed((key + "pos").c_str()), static_cast<double>(static_cast<float>(keys[k - 1].pos)));
        EXPECT_EQ(deformed((key + "value").c_str()),
                  static_cast<double>(static_cast<float>(keys[k - 1].value)));
        EXPECT_EQ(deformed((key + "interp").c_str()), keys[k - 1].interp);
    }
    EXPECT_EQ(deformed("soften_fallofframp"), params::readInt(chain.parms(), "soften_fallofframp"));
}

}  // namespace
}  // namespace zv
