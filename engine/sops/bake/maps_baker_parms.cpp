#include "sops/bake/maps_baker_parms.h"

#include <string>

#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/template.h"
#include "nodes/params/type_codes.h"

namespace zv::bake {

namespace {

constexpr int kCollapsible = params::kFolderCollapsible;
constexpr int kSimple = params::kFolderSimple;
constexpr int32_t kFileKind = 1;
constexpr int32_t kDirectoryKind = 4;

constexpr MenuEntry kMapFormatMenu[] = {
    {0, "0", "Default"}, {1, "1", "JPG"}, {2, "2", "PNG"}, {3, "3", "TGA"}, {4, "4", "EXR"}};
constexpr MenuEntry kHeightFormatMenu[] = {{0, "0", "Default"}, {1, "1", "EXR"}};
constexpr MenuEntry kResolutionMenu[] = {{0, "256 256", "256 x 256"},     {1, "512 512", "512 x 512"},
                                         {2, "1024 1024", "1024 x 1024"}, {3, "2048 2048", "2048 x 2048"},
                                         {4, "4096 4096", "4096 x 4096"}, {5, "8192 8192", "8192 x 8192"}};
constexpr MenuEntry kTracingMenu[] = {{0, "0", "Nearest Surface"},
                                      {1, "1", "Surface Normal"},
                                      {2, "2", "Cage Input"},
                                      {3, "3", "Copy Lowpoly"}};
constexpr MenuEntry kFrameMenu[] = {{0, "0", "Current Frame"}, {1, "1", "Frame Range"}};
constexpr MenuEntry kDepthMenu[] = {{0, "0", "8 Bit Integer"},
                                    {2, "2", "16 Bit Integer"},
                                    {6, "6", "16 Bit Floating Point"},
                                    {7, "7", "32 Bit Floating Point"}};
constexpr MenuEntry kBlendMenu[] = {
    {0, "fillaverage", "Fill Average"}, {1, "floodfill", "Flood Fill"}, {2, "diffusefill", "Diffuse Fill"}};

constexpr const char* kUdimSuffix = "`ifs(ch(\"outputudims\"), \".%(UDIM)d\", \"\")`";
constexpr const char* kOutputFile = "$HIP/render/${HIPNAME}_$(CHANNEL)`chs(\"udimsuffix\")`.png";
constexpr const char* kMaterialMapping = "$ZORVAN_MATERIALS/material_mapping.json";

// One map of the per-map family: its toggle, its channel name and, when it
// has one, its gamma. A null gamma name means none.
struct MapRow {
    const char* toggle;
    const char* toggleLabel;
    int toggleDefault;
    const char* name;
    const char* nameLabel;
    const char* nameDefault;
    bool nameJoins;
    const char* gamma;
    double gammaDefault;
    bool gammaJoins;
};

constexpr MapRow kDiffuse{"bDiffuse", "Diffuse Map",   0,   "sDiffuse", "Diffuse Map", "diffuse",
                          true,       "fDiffuseGamma", 2.2, true};
constexpr MapRow kNormal{"bNormal", "Normal Map",   0, "sNormal", "Normal Map", "normal",
                         true,      "fNormalGamma", 1, true};
constexpr MapRow kOpacity{"bOpacity", "Opacity Map", 0,       "sOpacity", "Opacity Map",
                          "opacity",  true,          nullptr, 0,          false};
constexpr MapRow kRoughness{"bRoughness", "Roughness Map",   0, "sRoughness", "Roughness Map", "roughness",
                            true,         "fRoughnessGamma", 1, true};
constexpr MapRow kMetallic{"bMetallic", "Metallic Map",   0, "sMetallic", "Metallic Map", "metallic",
                           true,        "fMetallicGamma", 1, true};
constexpr MapRow kVertexColor{"bVertexCd",
                              "Vertex Color Map",
                              1,
                              "sVertexColor",
                              "Vertex Color",
                              "color",
                              true,
                              "fVertexColorGamma",
                              2.2,
                              true};
constexpr MapRow kAo{"bAO", "AO Map", 1, "sAO", "AO", "ao", true, "fAOGamma", 2.2, false};
constexpr MapRow kThickness{"bThickness", "Thickness Map",   0, "sThickness", "Thickness", "thickness",
                            true,         "fThicknessGamma", 1, false};
constexpr MapRow kCurvature{"bCurvature", "Curvature Map", 0, "sCurvature", "Curvature", "curvature",
                            false,        nullptr,         0, false};
constexpr MapRow kWorldNormal{
    "bWorldNormal", "World Normal Map", 0, "sWorldNormal", "World Normal", "worldnormal", true, nullptr, 0,
    false};
constexpr MapRow kHeight{"bHeight", "Height Map", 0, "sHeight", "Height", "height", true, nullptr, 0, false};
constexpr MapRow kAlpha{"bAlpha", "Alpha Map", 0, "sAlpha", "Alpha", "alpha", true, nullptr, 0, false};
constexpr MapRow kPosition{"bPos",     "Position Map", 0,       "sPos", "Position",
                           "position", false,          nullptr, 0,      false};
constexpr MapRow kMaterialId{
    "usematerialid", "Material ID", 0, "materialid", "Material ID", "materialid", true, nullptr, 0, false};

params::ParmHandle addString(params::ParmsList& list, const char* name, const char* label,
                             const char* value) {
    return list.add(params::Template(params::kTypeString, 1, name, label, TrackedString(value)));
}

params::ParmHandle addFloat(params::ParmsList& list, const char* name, const char* label, double value,
                            double min, double max, int minStrict, int maxStrict) {
    return params::addFloatParm(list, name, label, &value, 1).setRange(min, max, minStrict, maxStrict);
}

params::ParmHandle addInt(params::ParmsList& list, const char* name, const char* label, int value, double min,
                          double max, int minStrict, int maxStrict) {
    return params::addIntParm(list, name, label, &value, 1).setRange(min, max, minStrict, maxStrict);
}

params::ParmHandle& join(params::ParmHandle& h) {
    h.tmpl->joinNext = true;
    return h;
}

params::ParmHandle& invisible(params::ParmHandle& h) {
    h.tmpl->invisible = true;
    return h;
}

std::string whenOff(const char* toggle) {
    return std::string("{ ") + toggle + " == 0 }";
}

void addMapRow(params::ParmsList& list, const MapRow& row) {
    params::ParmHandle toggle = params::addToggleParm(list, row.toggle, row.toggleLabel, row.toggleDefault);
    join(toggle).tmpl->labelNone = true;
    const std::string off = whenOff(row.toggle);
    params::ParmHandle name = addString(list, row.name, row.nameLabel, row.nameDefault);
    name.disableWhen(off.c_str());
    name.tmpl->joinNext = row.nameJoins;
    if (row.gamma) {
        params::ParmHandle gamma = addFloat(list, row.gamma, "Gamma", row.gammaDefault, 1, 2.2, 0, 0);
        gamma.disableWhen(off.c_str());
        gamma.tmpl->joinNext = row.gammaJoins;
    }
}

void declareRoot(params::ParmsList& list) {
    for (const char* name : {"intensity", "gamma"}) {
        params::ParmHandle h = addFloat(list, name, "Label", 0, 0, 10, 0, 0);
        invisible(h);
    }
    params::ParmHandle logging = params::addToggleParm(list, "pdg_logoutput", "PDG Logging", 0);
    invisible(logging);
    params::ParmHandle render = params::addButtonParm(list, "execute", "Render");
    join(render);
    params::addToggleParm(list, "bManualMode", "Manual Mode", 1);
}

void declareBakeSettings(params::ParmsList& list) {
    params::addFolderParm(list, "fd_bakesettings", "Bake Settings", kCollapsible);
    for (const char* name : {"sCurAttr", "sCurAttrName"}) {
        params::ParmHandle h = addString(list, name, name + 1, "");
        invisible(h);
    }
    params::ParmHandle compile = params::addButtonParm(list, "vop_forcecompile", "Bake Attributes");
    invisible(compile);
    params::ParmHandle suffix = addString(list, "udimsuffix", "UDIM Suffix", kUdimSuffix);
    invisible(suffix);
    addString(list, "sOutputFile", "Output Directory", kOutputFile).tmpl->fileKind = kDirectoryKind;
    params::addToggleParm(list, "outputudims", "Output UDIMs", 0);
    const int resolution[] = {1024, 1024};
    params::ParmHandle size =
        params::addIntParm(list, "i2Resolution", "Resolution", resolution, 2).setRange(1, 1000, 1, 0);
    join(size);
    addMenu(list, "parm", "Label", kResolutionMenu, 0);
    params::ParmHandle mode = addMenu(list, "mBakeMode", "Tracing Mode", kTracingMenu, 1);
    join(mode);
    params::ParmHandle distance = addFloat(list, "fMaxTraceDist", "Max Trace Distance", 1, 0.001, 2, 0, 0);
    join(distance).hideWhen("{ mBakeMode == 0 } { mBakeMode == 3 }");
    params::addToggleParm(list, "visualize", "Visualize", 0).hideWhen("{ mBakeMode == 0 }");
    addString(list, "preview_channel", "Preview Channel", "ao");
    params::ParmHandle rayDistance = addFloat(list, "fRayDistance", "Ray Distance", -1, 0, 10, 0, 0);
    invisible(rayDistance);

    params::addFolderParm(list, "fd_frames", "Frames", kSimple);
    params::ParmHandle frames = addMenu(list, "framemode", "Frames", kFrameMenu, 0);
    join(frames);
    const int range[] = {0, 0};
    params::addIntParm(list, "framerange", "Range", range, 2)
        .setRange(-1, 1, 0, 0)
        .disableWhen("{ framemode == 0 }");
    list.endFolder();
    list.endFolder();
}

void declareTransfer(params::ParmsList& list) {
    params::addFolderParm(list, "fd_transfer", "Transfer", kCollapsible);
    addMapRow(list, kDiffuse);
    addMapFormatMenu(list, "sDiffuseFormat");
    addMapRow(list, kNormal);
    addMapFormatMenu(list, "sNormalFormat");
    addMapRow(list, kOpacity);
    addMapFormatMenu(list, "sOpacityFormat");
    addMapRow(list, kRoughness);
    addMapFormatMenu(list, "sRoughnessFormat");
    addMapRow(list, kMetallic);
    addMapFormatMenu(list, "sMetallicFormat");
    list.endFolder();
}

void declareGenerate(params::ParmsList& list) {
    params::addFolderParm(list, "fd_generate", "Generate", kCollapsible);
    addMapRow(list, kVertexColor);
    addMapFormatMenu(list, "sVertexColorFormat");
    addMapRow(list, kAo);
    addMapRow(list, kThickness);
    addMapFormatMenu(list, "sAOFormat");
    addMapRow(list, kCurvature);
    addMapFormatMenu(list, "sCurvatureFormat");
    addMapRow(list, kWorldNormal);
    addMapFormatMenu(list, "sWorldNormalFormat");
    addMapRow(list, kHeight);
    params::ParmHandle heightFormat = addMenu(list, "sHeightFormat", "Format", kHeightFormatMenu, 0);
    join(heightFormat).disableWhen("{ bHeight == 0 }");
    heightFormat.tmpl->labelNone = true;
    const double heightRange[] = {-1, 1};
    params::addFloatParm(list, "maxheightdistance", "Range", heightRange, 2)
        .setRange(-1, 1, 0, 0)
        .disableWhen("{ sHeightFormat == 1 } { bHeight == 0 }");
    addMapRow(list, kAlpha);
    params::ParmHandle fill = params::addToggleParm(list, "uvfill", "UV Fill", 0);
    join(fill);
    addMapFormatMenu(list, "sAlphaFormat");
    addMapRow(list, kPosition);
    addMapRow(list, kMaterialId);
    addMapFormatMenu(list, "sPositionFormat");
    list.endFolder();
}

void declareExport(params::ParmsList& list, const char* toggle, const char* label, const char* path,
                   const char* pathLabel, const char* value) {
    params::ParmHandle on = params::addToggleParm(list, toggle, label, 0);
    join(on).tmpl->labelNone = true;
    params::ParmHandle file = addString(list, path, pathLabel, value);
    file.tmpl->fileKind = kFileKind;
    file.disableWhen(whenOff(toggle).c_str());
}

void declareBakeOptions(params::ParmsList& list) {
    params::addFolderParm(list, "fd_bakeoptions", "Bake Options", kCollapsible);
    declareTransfer(list);
    declareGenerate(list);
    declareExport(list, "exportlow", "Export Low", "sopoutputlow", "Low Export",
                  "$HIP/render/${HIPNAME}_low.fbx");
    declareExport(list, "exporthigh", "Export High", "sopoutputhigh", "High Export",
                  "$HIP/render/${HIPNAME}_high.fbx");
    list.endFolder();
}

void declareAttributes(params::ParmsList& list) {
    params::addFolderParm(list, "fd_attributes", "Attributes", kCollapsible);
    const int32_t multiparm = list.count();
    params::beginMultiparm(list, "folder3", "Custom Attributes", 0, 1);
    addString(list, "sCustomAttribute#", "Attribute", "");
    addMenu(list, "depth#", "Raster Depth", kDepthMenu, 2);
    list.endMultiparm();
    list.setInstanceCount(multiparm, 0);
    list.endFolder();
}

void declarePadding(params::ParmsList& list) {
    params::addFolderParm(list, "fd_padding", "Padding", kCollapsible);
    addMenu(list, "blendmethod", "Blend Method", kBlendMenu, 2).disableWhen("{ addbckcolor == 1 }");
    addInt(list, "edgepadding", "Edge Padding", 4, 0, 100, 0, 0).disableWhen("{ addbckcolor == 1 }");
    params::addToggleParm(list, "addbckcolor", "Fill Background with Color", 0);
    const double white[] = {1, 1, 1};
    params::ParmHandle color = params::addFloatParm(list, "bckcolor", "Background Color", white, 3);
    color.setRange(0, 1, 0, 0).hideWhen("{ addbckcolor == 0 }");
    color.tmpl->isColor = true;
    list.endFolder();
}

void declareSampling(params::ParmsList& list) {
    params::addFolderParm(list, "fd_sampling", "Sampling", kCollapsible);
    params::addToggleParm(list, "bakename", "Bake Per Piece Using Name", 0);
    params::addToggleParm(list, "opacitytracing", "Opacity Maps Affect Tracing", 0);
    addInt(list, "maxtranslayers", "Max Translucent Layers", 50, 0, 200, 1, 0)
        .disableWhen("{ opacitytracing == 0 }");
    params::ParmHandle samples = addInt(list, "samplesscalar", "Samples", 1, 1, 10, 1, 0);
    join(samples);
    addString(list, "downfilter", "Filter", "sinc");
    params::addLabelParm(list, "labelparm", "This will render a").tmpl->labelNone = true;
    list.endFolder();
}

void declareRayFolders(params::ParmsList& list) {
    params::addFolderParm(list, "fd_normalmap", "Normal Map", kCollapsible);
    params::addToggleParm(list, "bFlipTangentX", "Tangent Normal Flip X", 0);
    params::addToggleParm(list, "bFlipTangentY", "Tangent Normal Flip Y", 0);
    list.endFolder();

    params::addFolderParm(list, "fd_roundededgenormals", "Rounded Edge Normals", kCollapsible);
    addInt(list, "roundededgesamples", "Samples", 10, 0, 10, 0, 0);
    addFloat(list, "roundededgecuspangle", "Cusp Angle", 0, 0, 90, 1, 0);
    list.endFolder();

    params::addFolderParm(list, "fd_aomap", "AO Map", kCollapsible);
    addInt(list, "numrays", "Number of Rays", 50, 1, 100, 1, 0);
    addFloat(list, "maxdist", "Maximum Ray Distance", 10, 0, 1, 1, 0);
    addFloat(list, "bias", "Bias", 0.5, 0, 1, 0, 0);
    addFloat(list, "conewidth", "Cone Width", 90, 1, 90, 1, 1);
    params::ParmHandle aoBias = addFloat(list, "raybias", "Ray Bias", 0.001, 0, 0.1, 0, 0);
    invisible(aoBias);
    list.endFolder();

    params::addFolderParm(list, "fd_thicknessmap", "Thickness Map", kCollapsible);
    params::ParmHandle thicknessBias = addFloat(list, "raybias2", "Ray Bias", 0.001, 0, 0.1, 0, 0);
    invisible(thicknessBias);
    params::addToggleParm(list, "normalizedthickness", "Normalized Output Map", 0);
    addInt(list, "numrays2", "Number of Rays", 50, 0, 10, 0, 0);
    addFloat(list, "minthicknessdist", "Minimum Ray Distance", 0, 0, 1, 1, 0);
    addFloat(list, "maxthicknessdist", "Maximum Ray Distance", 1, 0, 10, 1, 0);
    addFloat(list, "conewidth2", "Cone Width", 90, 0, 1, 0, 0);
    list.endFolder();

    params::addFolderParm(list, "fd_curvaturemap", "Curvature Map", kCollapsible);
    addInt(list, "iNumRaysCurvature", "Number of Rays", 50, 1, 100, 1, 0);
    addFloat(list, "fMaxRayDistCurvature", "Maximum Ray Distance", 0.1, 0, 1, 1, 0);
    addFloat(list, "fCurvatureBias", "Bias", 0.5, 0, 1, 0, 0);
    addFloat(list, "fConeWidthCurvature", "Cone Width", 90, 1, 90, 1, 1);
    addFloat(list, "fCurvaturescale", "Scale", 1, 0, 2, 0, 0);
    addFloat(list, "fFlatbias", "Flatness Filter", 0.02, 0.001, 0.1, 1, 0);
    list.endFolder();

    params::addFolderParm(list, "fd_materialid", "Material ID", kCollapsible);
    addInt(list, "materialidseed", "Material ID Seed", 46, 0, 10, 0, 0);
    list.endFolder();
}

void declareAdvanced(params::ParmsList& list) {
    params::addFolderParm(list, "fd_advanced", "Advanced", kSimple);
    declarePadding(list);
    declareSampling(list);
    declareRayFolders(list);
    addString(list, "materialmapping", "Material Mapping", kMaterialMapping).tmpl->fileKind = kFileKind;
    list.endFolder();
}

}  // namespace

params::ParmHandle addMapFormatMenu(params::ParmsList& list, const char* name) {
    params::ParmHandle h = addMenu(list, name, "Format", kMapFormatMenu, 0);
    if (!h.empty()) {
        h.tmpl->labelNone = true;
        h.tmpl->invisible = true;
    }
    return h;
}

void declareMapsBakerParms(params::ParmsList& list) {
    declareRoot(list);
    declareBakeSettings(list);
    declareBakeOptions(list);
    declareAttributes(list);
    declareAdvanced(list);
}

}  // namespace zv::bake
