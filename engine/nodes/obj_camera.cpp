/*
 * Builds the parameter interface of a camera object and turns a chosen resolution preset into
 * numbers. The constructor lets ObjectNode set itself up first, then appends three tabs to the
 * same ParmsList, each through a helper that opens a folder, declares into it and closes it again.
 * Nothing here computes a view from these values. After construction the work left is menuAction,
 * which parses the token of the chosen preset and writes the result into parameters that
 * declareView made.
 */
#include "nodes/obj_camera.h"

#include <cstring>

#include "nodes/object_parm_decl.h"
#include "nodes/params/c_locale.h"

namespace zv {

namespace {

using params::kFolderTabs;
using params::ParmsList;

constexpr int32_t kImageFilePath = 3;

void declareRender(ParmsList& list) {
    params::addFolderParm(list, "stdswitcher3_1", "Render", kFolderTabs);
    params::ParmHandle tdisplay = params::addToggleParm(list, "tdisplay", "Display", 0);
    tdisplay.tmpl->joinNext = true;
    tdisplay.tmpl->labelNone = true;
    declareInt(list, "display", "Display", {1}, 0.0, 1.0, true);
    params::addToggleParm(list, "use_dcolor", "Set Wireframe Color", 0);
    declareFloat(list, "dcolor", "Wireframe Color", {1.0, 1.0, 1.0}, 0.0, 1.0, true).tmpl->isColor = true;
    params::addPickingParms(list);
    params::addToggleParm(list, "caching", "Cache Object Transform", 1);
    list.endFolder();
}

void declareView(ParmsList& list) {
    params::addFolderParm(list, "stdswitcher3_2", "View", kFolderTabs);
    declareFloat(list, "iconscale", "Icon Scale", {1.0}, 0.001, 10.0);
    // The defaults 1280 and 720 lie far outside the -1 to 1 passed here, so do not read that range
    // as the limits of a resolution.
    declareInt(list, "res", "Resolution", {1280, 720}, -1.0, 1.0).tmpl->joinNext = true;
    // Each token is data for menuAction, which scans it as width, height and pixel aspect. A new
    // entry needs all three fields, separated by spaces; with fewer, choosing it would change
    // nothing. The labels are free text.
    declareMenu(list, "resMenu", "Choose Resolution",
                {{0, "640 480 1", "640 x 480"},
                 {1, "1280 720 1", "HDTV 720"},
                 {2, "1920 1080 1", "HDTV 1080"},
                 {3, "3840 2160 1", "HDTV 2160 (4K)"},
                 {4, "640 486 1", "NTSC"},
                 {5, "720 486 0.9", "NTSC D1"},
                 {6, "768 576 1", "PAL"},
                 {7, "720 576 1.067", "PAL D1"},
                 {8, "720 576 1.422", "PAL 16:9 anamorphic"},
                 {9, "1024 576 1", "PAL 16:9 (1 to 1)"},
                 {10, "4096 3112 1", "Full Ap 4K"},
                 {11, "2048 1556 1", "Full Ap 2K"},
                 {12, "3656 2664 1", "Acad 4K"},
                 {13, "1828 1332 1", "Acad 2k"},
                 {14, "3656 3112 1", "Scope 4k"},
                 {15, "1828 1556 1", "Scope 2k"},
                 {16, "6144 4096 1", "Vista 4k"},
                 {17, "3072 2048 1", "Vista 2k"},
                 {18, "256 256 1", "256^2"},
                 {19, "512 512 1", "512^2"},
                 {20, "1024 1024 1", "1024^2"},
                 {21, "2048 2048 1", "2048^2"},
                 {22, "4096 4096 1", "4096^2"},
                 {23, "8192 8192 1", "8192^2"}})
        .tmpl->labelNone = true;
    declareFloat(list, "aspect", "Pixel Aspect Ratio", {1.0}, 0.05, 2.0);
    // Conditions in this folder compare with these tokens, not with the labels or numbers, so
    // renaming ortho, perspective or lens means changing the conditions that mention them.
    declareMenu(list, "projection", "Projection",
                {{0, "perspective", "Perspective"},
                 {1, "ortho", "Orthographic"},
                 {2, "sphere", "Polar (panoramic)"},
                 {3, "cylinder", "Cylindrical (panoramic)"},
                 {4, "lens", "Lens Shader"}});
    declareString(list, "vm_lensshader", "Lens Shader")
        .disableWhen("{ projection != lens }")
        .tmpl->setTag("oprelative", ".");
    declareFloat(list, "focal", "Focal Length", {50.0}, 1.0, 100.0).tmpl->joinNext = true;
    declareMenu(list, "focalunits", "Focal Units",
                {{0, "mm", "millimeters"},
                 {1, "m", "meters"},
                 {2, "nm", "nanometers"},
                 {3, "in", "inches"},
                 {4, "ft", "feet"}});
    // With aperture and focal length in the same unit, half the angle of view has the tangent
    // 41.4214 / (2 * 50) = 0.414214, so the two defaults give a 45 degree view.
    declareFloat(list, "aperture", "Aperture", {41.4214}, 1.0, 100.0);
    declareFloat(list, "orthowidth", "Ortho Width", {2.0}, 0.001, 10.0)
        .disableWhen("{ projection != ortho }");
    declareFloat(list, "near", "Near Clipping", {0.001}, 0.0, 10.0);
    declareFloat(list, "far", "Far Clipping", {10000.0}, 1.0, 10000.0);
    params::addToggleParm(list, "vm_bgenable", "Enable Background Image", 1);
    declareString(list, "vm_background", "Background Image", "", kImageFilePath)
        .disableWhen("{ vm_bgenable == 0 }");
    // The condition refers by name to winmask, which is declared further down; it is stored as
    // text, so the order of declaration does not matter to it.
    declareFloat(list, "win", "Screen Window X/Y", {0.0, 0.0}, -1.0, 1.0).disableWhen("{ winmask != \"\" }");
    declareFloat(list, "winsize", "Screen Window Size", {1.0, 1.0}, 0.01, 10.0)
        .disableWhen("{ winmask != \"\" }");
    // Both terms inside the one pair of braces must hold to disable the field. Under ortho the
    // first term fails and the mask stays usable; under sphere both hold and it is disabled.
    const auto maskParm = [&list](const char* name, const char* label) {
        params::ParmHandle h =
            declareString(list, name, label).disableWhen("{ projection != ortho projection != perspective }");
        h.tmpl->setTag("opfilter", "!!OBJ/GEOMETRY!!");
        h.tmpl->setTag("oprelative", "/obj");
    };
    maskParm("winmask", "Screen Window Mask");
    // The default edges run from 0 to 1 in both directions, which leaves the whole frame
    // uncropped.
    declareFloat(list, "cropl", "Left Crop", {0.0}, 0.0, 1.0).disableWhen("{ cropmask != \"\" }");
    declareFloat(list, "cropr", "Right Crop", {1.0}, 0.0, 1.0).disableWhen("{ cropmask != \"\" }");
    declareFloat(list, "cropb", "Bottom Crop", {0.0}, 0.0, 1.0).disableWhen("{ cropmask != \"\" }");
    declareFloat(list, "cropt", "Top Crop", {1.0}, 0.0, 1.0).disableWhen("{ cropmask != \"\" }");
    maskParm("cropmask", "Crop Mask");
    declareString(list, "fgimage", "Viewer Foreground", "", kImageFilePath);
    list.endFolder();
}

void declareSampling(ParmsList& list) {
    params::addFolderParm(list, "stdswitcher3_3", "Sampling", kFolderTabs);
    declareFloat(list, "shutter", "Shutter Time", {0.5}, 0.0, 1.0).disableWhen("{ allowmotionblur == 0 }");
    declareFloat(list, "focus", "Focus Distance", {5.0}, 0.001, 1000.0).disableWhen("{ vm_dof == 0 }");
    declareFloat(list, "fstop", "F-Stop", {5.6}, 1.4, 22.0).disableWhen("{ vm_dof == 0 }");
    declareMenu(list, "vm_bokeh", "Bokeh",
                {{0, "radial", "Radial Bokeh"},
                 {1, "file", "Image File Bokeh"},
                 {2, "box", "Box Filter Bokeh"},
                 {3, "null", "Disable Bokeh"}});
    declareString(list, "vm_bokehfile", "Bokeh Image File", "default.pic", kImageFilePath)
        .disableWhen("{ vm_bokeh != file }");
    declareFloat(list, "vm_bokehrotation", "Bokeh Rotation", {0.0}, 0.0, 360.0)
        .disableWhen("{ vm_bokeh != file }");
    list.endFolder();
}

}  // namespace

// The base constructor runs before this body, so the parameters it declares precede these tabs.
// Each helper leaves no folder open, which keeps the three tabs side by side instead of nested.
ObjCamera::ObjCamera(uint32_t id, const TrackedString& name, int32_t parentId)
    : ObjectNode(id, name, parentId, "stdswitcher3", TransformTab::Camera) {
    declareRender(parms());
    declareView(parms());
    declareSampling(parms());
}

// Choosing "720 486 0.9", for example, sets res to 720 and 486 and aspect to 0.9. A null name or
// another menu's name is ignored.
void ObjCamera::menuAction(const char* name) {
    if (!name || std::strcmp(name, "resMenu") != 0) {
        return;
    }
    const params::MenuItem* item = chosenMenuItem(*this, "resMenu");
    if (!item) {
        return;
    }
    int width = 0;
    int height = 0;
    float aspect = 1.0f;
    // Nothing is written until all three fields have been read, so a bad token cannot leave a new
    // size with an old aspect. The C locale matters for the fraction: where the decimal sign is a
    // comma, an ordinary scan would take 1 from "1.067" and still count three fields.
    if (params::scanCLocale(item->token.c_str(), "%d %d %f", &width, &height, &aspect) != 3) {
        return;
    }
    if (params::Parm* res = findParm("res")) {
        setUnlessChannel(*res, 0, width);
        setUnlessChannel(*res, 1, height);
    }
    params::Parm* pixelAspect = findParm("aspect");
    // The %f scan fills a float, so the value widened here is the nearest float: 1.067 is stored
    // as about 1.06700003.
    if (pixelAspect && pixelAspect->type == params::kTypeFloat) {
        setUnlessChannel(*pixelAspect, 0, static_cast<double>(aspect));
    }
}

}  // namespace zv
