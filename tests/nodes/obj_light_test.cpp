/*
 * Checks the light object's parameters: defaults, their place in the outer and nested tabs, the
 * attenuation ramp, and the conditions that hide or disable fields as other values change. The
 * fixture looks templates up by name and evaluates their conditions against the light's current
 * values, so a test sets a parameter and then asks again. The last test drives the shadow map
 * menu, which copies one size into both resolution components and passes over a component that has
 * a key.
 */
#include "nodes/obj_light.h"

#include <gtest/gtest.h>

#include <string>

#include "nodes/ch/manager.h"
#include "nodes/params/ramp.h"

namespace zv {
namespace {

// Each test starts from a fresh light, so the defaults hold at the top of every test.
class LightTest : public testing::Test {
protected:
    // Gives -1 for an unknown name, which is also the parent index of a parameter outside all
    // folders, so callers that compare positions check the result first.
    int32_t indexOf(const char* name) {
        for (int32_t i = 0; i < light.parms().count(); ++i) {
            if (light.parms().templateAt(i)->name == name) {
                return i;
            }
        }
        return -1;
    }
    const params::Template& tmpl(const char* name) {
        // An unknown name passes -1 on; the check below counts on templateAt answering null for
        // it.
        const params::Template* t = light.parms().templateAt(indexOf(name));
        if (!t) {
            throw std::logic_error(std::string("no template ") + name);
        }
        return *t;
    }
    double value(const char* name, int c = 0) { return light.findParm(name)->evalNumeric(c); }
    // Evaluated anew on each call, so the answer follows whatever the test has just set.
    bool hidden(const char* name) { return light.parms().evalCondition(tmpl(name).hideWhen); }
    bool disabled(const char* name) { return light.parms().evalCondition(tmpl(name).disableWhen); }

    ObjLight light{1, TrackedString("hlight1"), 0};
};

TEST_F(LightTest, NewLightDefaults) {
    // The value of "attenramp" is its number of keys, 3, which the ramp test below relies on.
    // "light_contrib" starts at 0 and so has no entries.
    const struct {
        const char* name;
        int component;
        double value;
    } cases[] = {
        {"light_type", 0, 0},  {"light_enable", 0, 1}, {"light_color", 0, 1},    {"light_color", 2, 1},
        {"areasize", 0, 1},    {"areasize", 1, 1},     {"coneenable", 0, 0},     {"coneangle", 0, 45},
        {"conedelta", 0, 10},  {"iconscale", 0, 1},    {"tdisplay", 0, 0},       {"display", 0, 1},
        {"shadow_type", 0, 1}, {"res", 0, 512},        {"res", 1, 512},          {"areamapspace", 0, 2},
        {"atten_type", 0, 2},  {"pc_samples", 0, 16},  {"shadow_bias", 0, 0.05}, {"light_contrib", 0, 0},
        {"attenramp", 0, 3},   {"near", 0, 0.001},     {"far", 0, 10000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(value(c.name, c.component), c.value) << c.name << c.component;
    }
    EXPECT_EQ(light.findParm("shadowmask")->getString(0), "*");
    EXPECT_EQ(light.findParm("pc_file")->getString(0), "temp:$OS.pc");
    EXPECT_EQ(light.findParm("shadowmap_file")->getString(0), "temp:$OS.rat");
    EXPECT_EQ(light.transformTab(), ObjectNode::TransformTab::Light);
}

TEST_F(LightTest, EightyFourParametersInThreeTabsAndPivotRotateAtTheRoot) {
    const int32_t first = indexOf("stdswitcher4_1");
    const int32_t pr = indexOf("pr");
    // Guards the count below: a missing tab would give -1 and start the loop outside the list.
    ASSERT_GT(first, 0);
    // With "pr" last, the range from the first tab up to it covers everything the light adds
    // inside its tabs.
    ASSERT_EQ(pr, light.parms().count() - 1);
    int declared = 0;
    for (int32_t i = first; i < pr; ++i) {
        const params::Template& t = *light.parms().templateAt(i);
        // Folders, folder sets and the numbered instances of a multiparm are left out, so the
        // total does not move with the number of ramp keys.
        const bool folder = t.type == params::kTypeFolder || t.type == params::kTypeFolderSet;
        declared += folder || t.isInstance ? 0 : 1;
    }
    EXPECT_EQ(declared, 84);
    EXPECT_EQ(tmpl("pr").parent, -1);
    EXPECT_TRUE(tmpl("pr").invisible);

    // The light's own tabs must sit in the same set as the transform tab, side by side with it and
    // not in a second row of tabs.
    const int32_t set = tmpl("stdswitcher4").parent;
    for (const char* tab : {"stdswitcher4_1", "stdswitcher4_2", "stdswitcher4_3"}) {
        EXPECT_EQ(tmpl(tab).parent, set) << tab;
    }
    // The attenuation tabs form a set of their own, placed inside the first light tab.
    const int32_t nested = tmpl("atten_folder_1").parent;
    EXPECT_EQ(light.parms().templateAt(nested)->name, "atten_folder_1_folders");
    EXPECT_EQ(light.parms().templateAt(nested)->parent, indexOf("stdswitcher4_1"));
    for (const char* tab : {"atten_folder_1_1", "atten_folder_1_2", "atten_folder_1_3"}) {
        EXPECT_EQ(tmpl(tab).parent, nested) << tab;
    }
    EXPECT_EQ(tmpl("vm_envangle").parent, indexOf("atten_folder_1_2"));
    EXPECT_EQ(tmpl("shadow_autofit").parent, indexOf("stdswitcher4_2"));
}

TEST_F(LightTest, TheTransformTabHidesScaleAndPivot) {
    for (const char* name : {"s", "p", "scale"}) {
        EXPECT_TRUE(tmpl(name).invisible) << name;
    }
    for (const char* name : {"t", "r", "xOrd", "rOrd", "pre_xform", "keeppos", "childcomp"}) {
        EXPECT_FALSE(tmpl(name).invisible) << name;
    }
    EXPECT_EQ(tmpl("p").label, "Pivot");
    // The transform tab of a light leaves "pr" out, and the light adds it after its last tab.
    EXPECT_GT(indexOf("pr"), indexOf("stdswitcher4_3"));
}

TEST_F(LightTest, MultiparmsAndTheAttenuationRamp) {
    // With a count of 0 no instance exists, so the number 1 finds nothing. The templates of a
    // future entry can still be read from the children, where "#" holds the place of the number.
    EXPECT_EQ(light.findParm("light_contribenable1"), nullptr);
    const params::Template& contrib = tmpl("light_contrib");
    ASSERT_EQ(contrib.children.size(), 2u);
    EXPECT_EQ(contrib.children[0].label, "light_contribenable#");
    EXPECT_TRUE(contrib.children[0].joinNext && contrib.children[0].labelNone);
    EXPECT_EQ(contrib.children[0].defaults.front(), 1.0);
    EXPECT_EQ(contrib.children[1].label, "Component #");

    EXPECT_EQ(tmpl("attenramp").rampKind, 1);
    // The last argument picks the color component, here the first, which is red.
    const params::Ramp red = params::Ramp::fromColorParms(light.parms(), "attenramp", 0);
    ASSERT_EQ(red.keys().size(), 3u);
    // The position is a widened single-precision value; a plain 0.9 would not compare equal.
    EXPECT_EQ(red.keys()[1].pos, static_cast<double>(0.9f));
    EXPECT_EQ(red.keys()[1].value, 1.0);
    EXPECT_EQ(red.keys()[2].value, 0.0);
    EXPECT_EQ(red.keys()[2].interp, params::kRampLinear);
    // Instances are numbered from 1, so the third and last key has the suffix 3.
    EXPECT_NE(light.findParm("attenramp3c"), nullptr);
}

TEST_F(LightTest, DepthMapBlockIsHiddenUnlessDepthMapShadows) {
    const char* block[] = {"sepparm",       "shadow_bias",       "shadow_quality",    "shadow_softness",
                           "shadow_blur",   "render_shadowmap",  "labelparm",         "shadowmap_file",
                           "res",           "shadowmap_resMenu", "shadowmap_samples", "shadowmotionblur",
                           "shadow_autofit"};
    // The block shows for type 2 alone, while the mask is disabled for type 0 alone. Type 1 is the
    // case that tells the two rules apart: block hidden, mask usable.
    for (const int type : {0, 1, 2}) {
        light.findParm("shadow_type")->setNumeric(0, type);
        for (const char* name : block) {
            EXPECT_EQ(hidden(name), type != 2) << name << " " << type;
        }
        EXPECT_FALSE(hidden("shadow_type"));
        EXPECT_EQ(disabled("shadowmask"), type == 0);
    }
    // The loop leaves the shadow type at 2, so the change that follows comes from
    // "shadow_transparent" alone.
    EXPECT_FALSE(disabled("shadowmap_samples"));
    light.findParm("shadow_transparent")->setNumeric(0, 0);
    EXPECT_TRUE(disabled("shadowmap_samples"));
}

TEST_F(LightTest, ConditionsAndTags) {
    // The first four checks run on the defaults: an enabled light of type 0.
    EXPECT_FALSE(disabled("light_color"));
    EXPECT_TRUE(disabled("areasize"));
    EXPECT_TRUE(disabled("areamapspace"));
    EXPECT_TRUE(disabled("orthowidth"));
    // One change of type works both ways: it enables the orthographic width, and the two fields
    // after it must be disabled.
    light.findParm("light_type")->setNumeric(0, 7);
    EXPECT_FALSE(disabled("orthowidth"));
    EXPECT_TRUE(disabled("vm_envangle"));
    EXPECT_TRUE(disabled("attenramp"));
    light.findParm("light_enable")->setNumeric(0, 0);
    EXPECT_TRUE(disabled("light_color"));
    // The whole text is compared, so the order of the clauses counts as well as their content.
    EXPECT_EQ(tmpl("areamapnull").disableWhen,
              "{ light_enable == 0 } { light_type == distant } { light_type == sun } { areamap == \"\" } "
              "{ areamapspace != \"\" }");
    EXPECT_EQ(tmpl("light_fov").disableWhen,
              "{ light_enable == 0 } { light_conefov != 0 coneenable == 1 } { light_type == distant } "
              "{ light_type == sun }");

    using Tags = decltype(params::Template::tags);
    // The tag lists stand in parentheses because the macro would otherwise split them at their
    // commas.
    EXPECT_EQ(tmpl("areamapnull").tags, (Tags{{"opfilter", "!!OBJ/NULL!!"}, {"oprelative", "."}}));
    EXPECT_EQ(tmpl("pc_camera").tags, (Tags{{"opfilter", "!!OBJ/CAMERA!!"}, {"oprelative", "."}}));
    EXPECT_EQ(tmpl("shadowmask").tags, (Tags{{"opfilter", "!!OBJ/GEOMETRY!!"}, {"oprelative", "/obj"}}));
    EXPECT_EQ(tmpl("areageometry").tags, (Tags{{"oprelative", "."}}));
    EXPECT_EQ(tmpl("areamapspace").menu[3].token, "");
    EXPECT_TRUE(tmpl("activeradiusenable").joinNext && tmpl("activeradiusenable").labelNone);
    EXPECT_EQ(tmpl("display").maxStrict, 1);
    EXPECT_EQ(tmpl("res").maxStrict, 0);
}

TEST_F(LightTest, ShadowMapMenuWritesBothResolutionComponents) {
    const struct {
        // One number is enough, since both components must get the same size. Entries 5 and -1 lie
        // outside the menu and leave the 7 set before each round.
        int entry;
        double size;
    } cases[] = {{3, 1024}, {4, 4096}, {0, 128}, {5, 7}, {-1, 7}};
    for (const auto& c : cases) {
        light.findParm("res")->setNumeric(0, 7);
        light.findParm("res")->setNumeric(1, 7);
        light.findParm("shadowmap_resMenu")->setNumeric(0, c.entry);
        light.menuAction("shadowmap_resMenu");
        EXPECT_EQ(value("res", 0), c.size) << c.entry;
        EXPECT_EQ(value("res", 1), c.size) << c.entry;
    }
    light.findParm("shadowmap_resMenu")->setNumeric(0, 3);
    // This menu name belongs to the camera; on a light it must do nothing, although entry 3 is
    // already chosen.
    light.menuAction("resMenu");
    EXPECT_EQ(value("res", 0), 7);

    ch::Manager channels([](NodeBase*, const TrackedString&, ch::ParmRef&) { return false; });
    ch::Key key;
    key.value = key.inValue = 99.0;
    ASSERT_TRUE(channels.setKeys(&light, light.findParm("res"), 1, ch::KeyList{key}));
    // Entry 3 is still chosen and asks for 1024 twice. Component 1 has a key and keeps 99, so only
    // component 0 changes.
    light.menuAction("shadowmap_resMenu");
    EXPECT_EQ(value("res", 0), 1024);
    EXPECT_EQ(value("res", 1), 99);
}

}  // namespace
}  // namespace zv
