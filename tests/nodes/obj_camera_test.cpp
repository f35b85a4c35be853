/*
 * Checks the camera object's parameters: their defaults, the templates that describe them, the
 * conditions that disable them and the tabs that hold them. It then drives the resolution menu,
 * whose chosen entry is copied into the resolution and aspect parameters when menuAction is
 * called. The last tests cover components that carry keys and a stored scale that must not reach
 * the world transform.
 */
#include "nodes/obj_camera.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/math/xform.h"
#include "geo/io/geometry_json_locale.h"
#include "nodes/ch/manager.h"

namespace zv {
namespace {

// Each test gets a fixture of its own, so values set on the camera in one test do not reach the
// next.
class CameraTest : public ::testing::Test {
protected:
    const params::Template& tmpl(const char* name) {
        for (int32_t i = 0; i < camera.parms().count(); ++i) {
            if (camera.parms().templateAt(i)->name == name) {
                return *camera.parms().templateAt(i);
            }
        }
        // Throwing makes a misspelt name fail with that name in the message, instead of handing
        // out a reference to nothing.
        throw std::logic_error(std::string("no template ") + name);
    }
    double value(const char* name, int c = 0) { return camera.findParm(name)->evalNumeric(c); }
    // Two steps, in this order: the value must be in place before menuAction reads it, and setting
    // the value alone writes no resolution.
    void choose(int entry) {
        camera.findParm("resMenu")->setNumeric(0, entry);
        camera.menuAction("resMenu");
    }

    ObjCamera camera{1, TrackedString("cam1"), 0};
};

TEST_F(CameraTest, NewCameraDefaults) {
    EXPECT_EQ(value("res", 0), 1280);
    EXPECT_EQ(value("res", 1), 720);
    EXPECT_EQ(value("aspect"), 1.0);
    EXPECT_EQ(value("focal"), 50.0);
    EXPECT_EQ(value("aperture"), 41.4214);
    EXPECT_EQ(value("near"), 0.001);
    EXPECT_EQ(value("far"), 10000.0);
    EXPECT_EQ(value("projection"), 0.0);
    // Entry 0 is the 640 by 480 one, yet the resolution starts at 1280 by 720: the menu has no
    // effect until its action runs.
    EXPECT_EQ(value("resMenu"), 0.0);
    EXPECT_EQ(value("display"), 1.0);
    EXPECT_EQ(value("picking"), 1.0);
    EXPECT_EQ(camera.findParm("vm_bokehfile")->getString(0), "default.pic");
    EXPECT_EQ(camera.transformTab(), ObjectNode::TransformTab::Camera);
    EXPECT_FALSE(camera.acceptsChildren());
    EXPECT_FALSE(camera.isNetwork());
}

TEST_F(CameraTest, TemplatesCarryRangesFlagsConditionsAndTags) {
    EXPECT_TRUE(tmpl("tdisplay").joinNext && tmpl("tdisplay").labelNone);
    // Adding the two flags checks both at once: 2 means both ends are strict, and the 0 expected
    // for "res" means neither is.
    EXPECT_EQ(tmpl("display").minStrict + tmpl("display").maxStrict, 2);
    EXPECT_TRUE(tmpl("dcolor").isColor);
    EXPECT_EQ(tmpl("dcolor").maxStrict, 1);
    EXPECT_EQ(tmpl("res").min, -1.0);
    EXPECT_EQ(tmpl("res").minStrict + tmpl("res").maxStrict, 0);
    EXPECT_TRUE(tmpl("res").joinNext);
    EXPECT_TRUE(tmpl("resMenu").labelNone);
    EXPECT_EQ(tmpl("resMenu").menu.size(), 24u);
    // The token holds the width, height and aspect that the menu action writes, separated by
    // spaces.
    EXPECT_EQ(tmpl("resMenu").menu[5].token, "720 486 0.9");
    EXPECT_EQ(tmpl("resMenu").menu[23].label, "8192^2");
    EXPECT_EQ(tmpl("iconscale").min, 0.001);
    EXPECT_EQ(tmpl("vm_bokehrotation").max, 360.0);
    EXPECT_EQ(tmpl("pickscript").fileKind, 1);
    EXPECT_EQ(tmpl("vm_background").fileKind, 3);
    EXPECT_EQ(tmpl("win").disableWhen, "{ winmask != \"\" }");
    EXPECT_EQ(tmpl("cropt").disableWhen, "{ cropmask != \"\" }");
    EXPECT_EQ(tmpl("vm_lensshader").disableWhen, "{ projection != lens }");
    EXPECT_EQ(tmpl("shutter").disableWhen, "{ allowmotionblur == 0 }");
    // Both terms must hold together. Taken as alternatives they would be true for every
    // projection, since no value equals both names.
    EXPECT_EQ(tmpl("cropmask").disableWhen, "{ projection != ortho projection != perspective }");
    const decltype(params::Template::tags) maskTags{{"opfilter", "!!OBJ/GEOMETRY!!"}, {"oprelative", "/obj"}};
    EXPECT_EQ(tmpl("winmask").tags, maskTags);
    EXPECT_EQ(tmpl("cropmask").tags, maskTags);
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(tmpl("vm_lensshader").tags, (decltype(maskTags){{"oprelative", "."}}));
    EXPECT_TRUE(tmpl("s").invisible);
    EXPECT_TRUE(tmpl("scale").invisible);
    EXPECT_FALSE(tmpl("pr").invisible);
}

TEST_F(CameraTest, ConditionsFollowTheValues) {
    params::ParmsList& list = camera.parms();
    // At the default projection 0 the width is disabled; switching to 1 enables it.
    EXPECT_TRUE(list.evalCondition(tmpl("orthowidth").disableWhen));
    camera.findParm("projection")->setNumeric(0, 1);
    EXPECT_FALSE(list.evalCondition(tmpl("orthowidth").disableWhen));
    EXPECT_FALSE(list.evalCondition(tmpl("cropl").disableWhen));
    camera.findParm("cropmask")->setString(0, TrackedString("*"));
    EXPECT_TRUE(list.evalCondition(tmpl("cropl").disableWhen));
    // Names the camera does not declare compare as 0.
    EXPECT_TRUE(list.evalCondition(tmpl("focus").disableWhen));
}

TEST_F(CameraTest, FoldersAreTabsOfOneSet) {
    // The set is found through one of its tabs, so the test does not depend on how many parameters
    // come before it.
    const int32_t set = tmpl("stdswitcher3").parent;
    ASSERT_GE(set, 0);
    EXPECT_EQ(camera.parms().templateAt(set)->name, "stdswitcher3_folders");
    const std::vector<std::pair<const char*, const char*>> tabs{
        {"stdswitcher3_1", "Render"}, {"stdswitcher3_2", "View"}, {"stdswitcher3_3", "Sampling"}};
    for (const auto& [name, label] : tabs) {
        EXPECT_EQ(tmpl(name).parent, set) << name;
        EXPECT_EQ(tmpl(name).label, label);
        EXPECT_EQ(tmpl(name).folderKind, params::kFolderTabs);
    }
}

TEST_F(CameraTest, ResolutionMenuWritesResolutionAndAspect) {
    struct Case {
        int entry;
        double width, height, aspect;
    };
    // Aspects are read in single precision and then widened, so 0.9 arrives as the double nearest
    // to 0.9f. Entry 24 is one past the last of the 24 entries and -1 is before the first; both
    // leave the preset 11, 22 and 0.5 alone.
    const Case cases[] = {
        {2, 1920, 1080, 1.0},
        {7, 720, 576, static_cast<double>(1.067f)},
        {5, 720, 486, static_cast<double>(0.9f)},
        {0, 640, 480, 1.0},
        {24, 11, 22, 0.5},
        {-1, 11, 22, 0.5},
    };
    for (const Case& c : cases) {
        // Reset in each round, so that a row which should write nothing cannot pass on values left
        // by the row before.
        camera.findParm("res")->setNumeric(0, 11);
        camera.findParm("res")->setNumeric(1, 22);
        camera.findParm("aspect")->setNumeric(0, 0.5);
        choose(c.entry);
        EXPECT_EQ(value("res", 0), c.width) << c.entry;
        EXPECT_EQ(value("res", 1), c.height) << c.entry;
        EXPECT_EQ(value("aspect"), c.aspect) << c.entry;
    }
    // Entry 2 would write 1920, but neither another menu's name nor null may trigger it, so the 11
    // of the last round stays.
    camera.findParm("resMenu")->setNumeric(0, 2);
    camera.menuAction("shadowmap_resMenu");
    camera.menuAction(nullptr);
    EXPECT_EQ(value("res", 0), 11);
}

TEST_F(CameraTest, MenuTokensReadWithADecimalPointUnderAnyLocale) {
    zv::locale_test::ScopedCommaLocale commas;
    if (!commas.enable()) {
        GTEST_SKIP() << "no comma-decimal locale";
    }
    // A reader that followed the locale would stop at the point in "0.9" and give an aspect of 0.
    choose(5);
    EXPECT_EQ(value("aspect"), static_cast<double>(0.9f));
}

TEST_F(CameraTest, KeyedComponentsKeepTheirKeys) {
    ch::Manager channels([](NodeBase*, const TrackedString&, ch::ParmRef&) { return false; });
    ch::Key key;
    key.value = key.inValue = 99.0;
    ASSERT_TRUE(channels.setKeys(&camera, camera.findParm("res"), 0, ch::KeyList{key}));
    // Entry 0 asks for 640 by 480. The width has a key and keeps 99, while the height has none and
    // takes 480, so the choice is made for each component.
    choose(0);
    EXPECT_EQ(value("res", 0), 99.0);
    EXPECT_EQ(value("res", 1), 480.0);
}

TEST_F(CameraTest, ScaleIsStoredButNotInTheWorldTransform) {
    for (int i = 0; i < 3; ++i) {
        camera.findParm("s")->setNumeric(i, 3.0);
    }
    EXPECT_EQ(value("s", 1), 3.0);
    EXPECT_EQ(objectWorldTransform(&camera), math::Mat4());
}

}  // namespace
}  // namespace zv
