/*
 * Declares the parameters of a light object, attaches the conditions that disable or hide them,
 * and applies the shadow map size presets. The constructor fills one ParmsList in sequence: the
 * Light, Shadow and Misc tabs, then a hidden pivot parameter, and last the conditions, which look
 * up finished templates by name. Keeping the conditions in one table lets a parameter depend on
 * others from any folder. Later, menuAction reads the chosen preset's token and writes it to both
 * components of res.
 */
#include "nodes/obj_light.h"

#include <cstring>
#include <string_view>

#include "nodes/object_parm_decl.h"
#include "nodes/params/c_locale.h"

namespace zv {

namespace {

using params::kFolderTabs;
using params::ParmsList;

constexpr int32_t kFilePath = 1;
// Passed for the projection, environment, texture and shadow map paths; the point cloud file takes
// kFilePath instead.
constexpr int32_t kLightImageFilePath = 3;

// The handle may be taken by value because the changes go through its tmpl pointer to the template
// itself. Use it on a toggle declared directly before the parameter that shares its row.
void joinNextNoLabel(params::ParmHandle h) {
    h.tmpl->joinNext = true;
    h.tmpl->labelNone = true;
}

// Called while the Light folder is still open, so this folder nests inside it. The endFolder here
// closes only the inner one.
void declareSpotOptions(ParmsList& list) {
    params::addFolderParm(list, "atten_folder_1", "Spot Light Options", kFolderTabs);
    params::addToggleParm(list, "coneenable", "Enable Spot Light", 0);
    // When this toggle and coneenable are both on, applyConditions disables light_fov, since the
    // cone angle then serves as the field of view. With either one off, light_fov can be edited,
    // unless the light is disabled or its type is distant or sun.
    params::addToggleParm(list, "light_conefov", "Use cone angle for field of view", 1);
    declareFloat(list, "light_fov", "Projection Angle", {45.0}, 0.05, 90.0);
    declareFloat(list, "coneangle", "Cone Angle", {45.0}, 0.0, 180.0);
    declareFloat(list, "conedelta", "Cone Delta", {10.0}, 0.0, 180.0);
    declareFloat(list, "coneroll", "Cone Rolloff", {1.0}, 0.001, 10.0);
    params::addSeparatorParm(list, "sepparm2");
    declareString(list, "projmap", "Projection Map", "", kLightImageFilePath);
    declareFloat(list, "near", "Near Clipping", {0.001}, 0.0, 10000.0);
    declareFloat(list, "far", "Far Clipping", {10000.0}, 0.0, 10000.0);
    params::addSeparatorParm(list, "sepparm3");
    declareString(list, "areamap", "Environment/IES Map", "", kLightImageFilePath);
    declareMenu(list, "areamapspace", "Environment Space",
                {{0, "space:current", "Camera Space"},
                 {1, "space:world", "World Space"},
                 {2, "space:object", "Object Space"},
                 {3, "", "Use Environment Null"}},
                2);
    params::ParmHandle areamapnull = declareString(list, "areamapnull", "Environment Null");
    areamapnull.tmpl->setTag("opfilter", "!!OBJ/NULL!!");
    areamapnull.tmpl->setTag("oprelative", ".");
    declareFloat(list, "areamapblur", "Map Blur Angle", {0.0}, 0.0, 90.0);
    declareFloat(list, "areamapscale", "Map Angle Scale", {1.0}, 0.1, 2.0);
    list.endFolder();
}

// The condition table disables area settings such as areasize for the point, distant and sun
// types, leaving them to the line, grid, disk, sphere, tube and geo types.
void declareAreaOptions(ParmsList& list) {
    params::addFolderParm(list, "atten_folder_1_1", "Area Light Options", kFolderTabs);
    declareFloat(list, "areasize", "Area Size", {1.0, 1.0}, 0.0, 10.0);
    params::addToggleParm(list, "normalizearea", "Normalize Light Intensity to Area", 1);
    params::addToggleParm(list, "singlesided", "Single Sided", 0);
    params::addToggleParm(list, "reverse", "Reverse Emission Direction", 0);
    params::addToggleParm(list, "sharpspot", "Sharp Spot Light", 0);
    params::addToggleParm(list, "selfshadow", "Self Shadow", 1);
    declareString(list, "shop_materialpath", "Material").tmpl->setTag("oprelative", ".");
    declareString(list, "light_texture", "Texture Map", "", kLightImageFilePath);
    params::addToggleParm(list, "edgeenable", "Enable Edge Falloff", 0);
    declareFloat(list, "edgewidth", "Edge Width", {0.1}, 0.0, 1.0);
    declareFloat(list, "edgerolloff", "Edge Rolloff", {1.0}, 0.001, 10.0);
    declareString(list, "areageometry", "Geometry Object").tmpl->setTag("oprelative", ".");
    params::addToggleParm(list, "intothisobject", "Transform Into This Object", 0);
    params::addSeparatorParm(list, "sepparm4");
    // The point cloud settings form a chain: pc_camera is enabled only when light_type is geo and
    // pc_enable, render_pointcloud and pc_camera_override are all on. Each earlier link disables
    // the ones that depend on it.
    params::addToggleParm(list, "pc_enable", "Enable Point Cloud", 0);
    declareInt(list, "pc_samples", "Point Samples", {16}, 1.0, 128.0);
    declareString(list, "pc_file", "Point Cloud File", "temp:$OS.pc", kFilePath);
    params::addToggleParm(list, "render_pointcloud", "Auto-generate Point Cloud", 1);
    declareFloat(list, "vm_shadingfactor", "Shading Quality", {0.5}, 0.1, 1.0);
    params::addToggleParm(list, "pc_camera_override", "Override Dicing Camera", 0);
    params::ParmHandle camera = declareString(list, "pc_camera", "Dicing Camera");
    camera.tmpl->setTag("opfilter", "!!OBJ/CAMERA!!");
    camera.tmpl->setTag("oprelative", ".");
    list.endFolder();
}

void declareAttenuationOptions(ParmsList& list) {
    params::addFolderParm(list, "atten_folder_1_3", "Attenuation Options", kFolderTabs);
    declareMenu(list, "atten_type", "Attenuation",
                {{0, "none", "No Attenuation"},
                 {1, "half", "Half Distance Attenuation"},
                 {2, "physical", "Physically Correct"}},
                2);
    // The two distances follow different rules: atten_dist is enabled only for the token half,
    // while atten_start is disabled by none and so serves both half and physical.
    declareFloat(list, "atten_dist", "Half Distance", {10.0}, 0.0, 100.0);
    declareFloat(list, "atten_start", "Attenuation Start", {0.0}, 0.0, 100.0);
    joinNextNoLabel(params::addToggleParm(list, "activeradiusenable", "Use Separate Active Radius", 0));
    declareFloat(list, "activeradius", "Active Radius", {100.0}, 0.0, 100.0);
    params::addToggleParm(list, "attenrampenable", "Use Attenuation Ramp Multiplier", 0);
    declareFloat(list, "atten_rampstart", "Ramp Start Distance", {0.0}, 0.0, 100.0);
    declareFloat(list, "atten_rampend", "Ramp End Distance", {100.0}, 0.0, 100.0);
    // The ramp stays white up to 0.9 and then falls linearly to black at 1, passing mid grey near
    // 0.95. The widened 0.9f is about 0.899999976, not the double 0.9. The count passed below must
    // match the number of keys.
    const params::ColorRampDefaultKey keys[] = {
        {0.0, 1.0, 1.0, 1.0, params::kRampLinear},
        {static_cast<double>(0.9f), 1.0, 1.0, 1.0, params::kRampLinear},
        {1.0, 0.0, 0.0, 0.0, params::kRampLinear}};
    params::addColorRampParm(list, "attenramp", "Attenuation Ramp Multiplier", keys, 3);
    list.endFolder();
}

// Folders nest by call order: each endFolder closes the innermost open one. The spot, area,
// distant and attenuation folders therefore open and close before the last endFolder ends the
// Light tab.
void declareLight(ParmsList& list) {
    params::addFolderParm(list, "stdswitcher4_1", "Light", kFolderTabs);
    params::addToggleParm(list, "light_enable", "Enable", 1);
    params::addToggleParm(list, "ogl_enablelight", "Enable In Viewport", 1);
    // These tokens drive much of the condition table, so a new or renamed type means going through
    // every row that tests light_type. A type that no row mentions gets the area settings, for
    // instance, because they are disabled by naming the excluded types.
    declareMenu(list, "light_type", "Type",
                {{0, "point", "Point"},
                 {1, "line", "Line"},
                 {2, "grid", "Grid"},
                 {3, "disk", "Disk"},
                 {4, "sphere", "Sphere"},
                 {5, "tube", "Tube"},
                 {6, "geo", "Geometry"},
                 {7, "distant", "Distant"},
                 {8, "sun", "Sun"}});
    declareFloat(list, "light_color", "Color", {1.0, 1.0, 1.0}, 0.0, 1.0).tmpl->isColor = true;
    declareFloat(list, "light_intensity", "Intensity", {1.0}, 0.0, 10.0);
    declareFloat(list, "light_exposure", "Exposure", {0.0}, -10.0, 10.0);
    // The templates up to endMultiparm describe one contribution, an enabling toggle and a name on
    // one row; the # in their names marks the place of the instance number.
    params::beginMultiparm(list, "light_contrib", "Contributions", 0, 1);
    joinNextNoLabel(params::addToggleParm(list, "light_contribenable#", "light_contribenable#", 1));
    declareString(list, "light_contribname#", "Component #");
    list.endMultiparm();
    declareString(list, "categories", "Categories");
    declareString(list, "vm_lpetag", "LPE Tag");
    declareFloat(list, "vm_samplingquality", "Sampling Quality", {1.0}, 0.0, 10.0);
    params::addToggleParm(list, "light_contribprimary", "Render Light Geometry", 0);

    declareSpotOptions(list);
    declareAreaOptions(list);
    // Despite the folder's label, orthowidth is enabled for both the distant and sun types;
    // vm_envangle is enabled for sun alone.
    params::addFolderParm(list, "atten_folder_1_2", "Distant Light Options", kFolderTabs);
    declareFloat(list, "orthowidth", "Orthographic Width", {2.0}, 1.0, 10.0);
    declareFloat(list, "vm_envangle", "Sun Angle", {5.0}, 0.0, 90.0);
    list.endFolder();
    declareAttenuationOptions(list);
    list.endFolder();
}

// The shadow type splits this tab in two. The mask, intensity, colour and transparency settings
// are disabled when it is off, while the depth map settings from sepparm onwards are hidden unless
// it is depthmap. The separator and label are listed with the latter so that no stray line or
// heading remains.
void declareShadow(ParmsList& list) {
    params::addFolderParm(list, "stdswitcher4_2", "Shadow", kFolderTabs);
    declareMenu(list, "shadow_type", "Shadow Type",
                {{0, "off", "No Shadows"},
                 {1, "raytrace", "Ray-Traced Shadows"},
                 {2, "depthmap", "Depth Map Shadows"}},
                1);
    params::ParmHandle mask = declareString(list, "shadowmask", "Shadow Mask", "*");
    mask.tmpl->setTag("opfilter", "!!OBJ/GEOMETRY!!");
    mask.tmpl->setTag("oprelative", "/obj");
    declareString(list, "shadowcategories", "Shadow Selection", "-noshadow");
    declareFloat(list, "shadow_intensity", "Shadow Intensity", {1.0}, 0.0, 1.0);
    declareFloat(list, "shadow_color", "Shadow Color", {0.0, 0.0, 0.0}, 0.0, 1.0).tmpl->isColor = true;
    params::addToggleParm(list, "shadow_transparent", "Transparent Shadows", 1);
    params::addSeparatorParm(list, "sepparm");
    declareFloat(list, "shadow_bias", "Shadow Bias", {0.05}, 0.0, 1.0);
    declareFloat(list, "shadow_quality", "Shadow Quality", {1.0}, 0.1, 10.0);
    declareFloat(list, "shadow_softness", "Shadow Softness", {1.0}, 0.0, 1.0);
    declareFloat(list, "shadow_blur", "Shadow Blur", {0.0}, 0.0, 1.0);
    params::addToggleParm(list, "render_shadowmap", "Auto-generate Shadow Map", 1);
    params::addLabelParm(list, "labelparm", "Field Of View");
    declareString(list, "shadowmap_file", "Shadow Map", "temp:$OS.rat", kLightImageFilePath);
    // menuAction looks this parameter up by its name and writes both components. As with the
    // camera, the defaults lie outside the -1 to 1 passed as the range.
    declareInt(list, "res", "Resolution", {512, 512}, -1.0, 1.0).tmpl->joinNext = true;
    // A token holds a single number because the map is square: menuAction uses it for width and
    // height alike.
    declareMenu(list, "shadowmap_resMenu", "Choose Resolution",
                {{0, "128", "Tiny (128x128)"},
                 {1, "256", "Small (256x256)"},
                 {2, "512", "Normal (512x512)"},
                 {3, "1024", "Large (1024x1024)"},
                 {4, "4096", "Huge (4096)"}})
        .tmpl->labelNone = true;
    declareInt(list, "shadowmap_samples", "Pixel Samples", {2, 2}, 1.0, 32.0);
    params::addToggleParm(list, "shadowmotionblur", "Depth Map Motion Blur", 0);
    params::addToggleParm(list, "shadow_autofit", "Fit Shadow Map to Shadow Mask", 0);
    list.endFolder();
}

void declareMisc(ParmsList& list) {
    params::addFolderParm(list, "stdswitcher4_3", "Misc", kFolderTabs);
    joinNextNoLabel(params::addToggleParm(list, "tdisplay", "Display", 0));
    declareInt(list, "display", "Display", {1}, 0.0, 1.0, true);
    declareFloat(list, "iconscale", "Icon Scale", {1.0}, 0.0, 10.0);
    params::addToggleParm(list, "caching", "Cache Object Transform", 1);
    params::addPickingParms(list);
    list.endFolder();
}

// One set of conditions shared by several parameters. A null condition means the row does not
// touch that property. The name list only refers to an array that lives as long as the row it was
// written in, so a row must not be copied out to outlive the table in applyConditions.
struct ConditionRow {
    std::initializer_list<const char*> names;
    const char* disableWhen;
    const char* hideWhen;
};

// The conditions, applied to the first template of each name once all exist.
void applyConditions(ParmsList& list) {
    // Any one brace group that holds is enough to disable or hide; the terms within a group must
    // hold together. For orthowidth, the type point satisfies both terms and disables it, while
    // sun fails the second and leaves it enabled. Each name stands in one row only: strings are
    // assigned whole, not merged, so a second row setting the same property would replace the
    // first.
    const ConditionRow rows[] = {
        {{"light_type", "light_color", "light_intensity", "light_exposure", "categories", "projmap", "near",
          "far"},
         "{ light_enable == 0 }",
         nullptr},
        {{"vm_samplingquality", "light_contribprimary"},
         "{ light_enable == 0 } { light_type == point } { light_type == distant }",
         nullptr},
        {{"coneenable", "areamap", "atten_type", "activeradiusenable", "attenrampenable"},
         "{ light_enable == 0 } { light_type == distant } { light_type == sun }",
         nullptr},
        {{"light_conefov", "coneangle", "conedelta", "coneroll"},
         "{ light_enable == 0 } { coneenable != 1 }",
         nullptr},
        {{"light_fov"},
         "{ light_enable == 0 } { light_conefov != 0 coneenable == 1 } { light_type == distant } { "
         "light_type == sun }",
         nullptr},
        {{"areamapspace", "areamapblur", "areamapscale"},
         "{ light_enable == 0 } { light_type == distant } { light_type == sun } { areamap == \"\" }",
         nullptr},
        {{"areamapnull"},
         "{ light_enable == 0 } { light_type == distant } { light_type == sun } { areamap == \"\" } "
         "{ areamapspace != \"\" }",
         nullptr},
        {{"areasize", "normalizearea", "singlesided", "sharpspot", "selfshadow"},
         "{ light_type == point } { light_type == distant } { light_type == sun }",
         nullptr},
        {{"reverse"},
         "{ light_type == point } { light_type == distant } { light_type == sun } { singlesided == 0 }",
         nullptr},
        {{"shop_materialpath"},
         "{ light_enable == 0 } { light_type == point } { light_type == distant } { light_type == sun }",
         nullptr},
        {{"light_texture", "edgeenable"},
         "{ light_enable == 0 } { light_type == point } { light_type == distant } { light_type == sun } "
         "{ shop_materialpath != \"\" }",
         nullptr},
        {{"edgewidth", "edgerolloff"},
         "{ light_enable == 0 } { light_type == point } { light_type == distant } { light_type == sun } "
         "{ shop_materialpath != \"\" } { edgeenable == 0 }",
         nullptr},
        {{"areageometry", "intothisobject", "pc_enable"}, "{ light_type != geo }", nullptr},
        {{"pc_samples", "pc_file", "render_pointcloud"}, "{ pc_enable == 0 } { light_type != geo }", nullptr},
        {{"vm_shadingfactor", "pc_camera_override"},
         "{ pc_enable == 0 } { light_type != geo } { render_pointcloud == 0 }",
         nullptr},
        {{"pc_camera"},
         "{ pc_enable == 0 } { light_type != geo } { render_pointcloud == 0 } { pc_camera_override == 0 }",
         nullptr},
        {{"orthowidth"}, "{ light_type != distant light_type != sun }", nullptr},
        {{"vm_envangle"}, "{ light_type != sun }", nullptr},
        {{"atten_dist"},
         "{ light_enable == 0 } { atten_type != half } { light_type == distant } { light_type == sun }",
         nullptr},
        {{"atten_start"},
         "{ light_enable == 0 } { light_type == distant } { light_type == sun } { atten_type == none }",
         nullptr},
        {{"activeradius"},
         "{ light_enable == 0 } { light_type == distant } { light_type == sun } { activeradiusenable == 0 }",
         nullptr},
        {{"atten_rampstart", "atten_rampend", "attenramp"},
         "{ light_enable == 0 } { light_type == distant } { light_type == sun } { attenrampenable == 0 }",
         nullptr},
        {{"shadowmask", "shadow_intensity", "shadow_color", "shadow_transparent"},
         "{ shadow_type == off }",
         nullptr},
        {{"sepparm", "shadow_bias", "shadow_quality", "shadow_softness", "shadow_blur", "render_shadowmap",
          "labelparm", "shadowmap_file", "res", "shadowmap_resMenu", "shadowmotionblur", "shadow_autofit"},
         nullptr,
         "{ shadow_type != depthmap }"},
        {{"shadowmap_samples"}, "{ shadow_transparent != 1 }", "{ shadow_type != depthmap }"},
    };
    for (const ConditionRow& row : rows) {
        for (const char* name : row.names) {
            // The list is searched from the start for each name and the search ends at the first
            // match, so a later template of the same name keeps its own conditions. A name that
            // matches nothing is passed over silently, so renaming a parameter means updating its
            // row as well.
            for (int32_t i = 0; i < list.count(); ++i) {
                params::Template* t = list.templateAt(i);
                if (t->name != name) {
                    continue;
                }
                // Testing for null keeps a row from clearing what it does not set: the depth map
                // row gives only hideWhen, so any disableWhen already on those templates stays.
                if (row.disableWhen) {
                    t->disableWhen = row.disableWhen;
                }
                if (row.hideWhen) {
                    t->hideWhen = row.hideWhen;
                }
                break;
            }
        }
    }
}

}  // namespace

// The declarations must come before applyConditions, which can only reach templates already in the
// list. Templates from the base class are in the list as well and come first in its search.
ObjLight::ObjLight(uint32_t id, const TrackedString& name, int32_t parentId)
    : ObjectNode(id, name, parentId, "stdswitcher4", TransformTab::Light) {
    ParmsList& list = parms();
    declareLight(list);
    declareShadow(list);
    declareMisc(list);
    // Declared after the three tabs have closed, so it belongs to none of them, and marked
    // invisible while still being present in the list.
    declareFloat(list, "pr", "Pivot Rotate", {0.0, 0.0, 0.0}, 0.0, 10.0).tmpl->invisible = true;
    applyConditions(list);
}

// Choosing "512", for example, makes res 512 by 512. A null name or another menu's name returns at
// once and leaves the parameters alone.
void ObjLight::menuAction(const char* name) {
    if (!name || std::strcmp(name, "shadowmap_resMenu") != 0) {
        return;
    }
    const params::MenuItem* item = chosenMenuItem(*this, "shadowmap_resMenu");
    int size = 0;
    // The null test must come first, since the scan reads the item's token. Without a chosen item
    // or a readable number, res keeps its values and the initial 0 is never written.
    if (!item || params::scanCLocale(item->token.c_str(), "%d", &size) != 1) {
        return;
    }
    // Both components get the same size, so an edit that had made the map oblong is replaced by a
    // square one.
    if (params::Parm* res = findParm("res")) {
        setUnlessChannel(*res, 0, size);
        setUnlessChannel(*res, 1, size);
    }
}

}  // namespace zv
