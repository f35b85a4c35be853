/*
 * Declares the maps baker's parameters by appending folders, toggles, menus and fields to one
 * list. The order of the calls is the layout: a folder holds what is added until its endFolder(),
 * and joinNext() ties a parameter to the one declared after it, so lines cannot be moved freely.
 * The maps are described by MapRow constants, which addMapRow() turns into a toggle, a name and,
 * for some, a gamma field. Conditions and the node's own reads refer to parameters by name, so a
 * rename has to be carried through those strings as well.
 */
#include "sops/bake/maps_baker_parms.h"

#include <string>

#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/template.h"
#include "nodes/params/type_codes.h"

namespace zv::sops::bake {

namespace {

constexpr int kCollapsible = params::kFolderCollapsible;
constexpr int kSimple = params::kFolderSimple;
constexpr int32_t kFileKind = 1;
constexpr int32_t kDirectoryKind = 4;

// Each entry holds a value, a token and a label.
constexpr MenuEntry kMapFormatMenu[] = {
    {0, "0", "Default"}, {1, "1", "JPG"}, {2, "2", "PNG"}, {3, "3", "TGA"}, {4, "4", "EXR"}};
// The tokens are the values written out, so a condition such as "{ sHeightFormat == 1 }" reads the
// same for either.
constexpr MenuEntry kHeightFormatMenu[] = {{0, "0", "Default"}, {1, "1", "EXR"}};
// Values 0 to 5 index the preset sizes that the node's menuAction() applies; an entry added here
// needs a size there and a wider range check.
constexpr MenuEntry kResolutionMenu[] = {{0, "256 256", "256 x 256"},     {1, "512 512", "512 x 512"},
                                         {2, "1024 1024", "1024 x 1024"}, {3, "2048 2048", "2048 x 2048"},
                                         {4, "4096 4096", "4096 x 4096"}, {5, "8192 8192", "8192 x 8192"}};
// The node's request check treats value 2 as the cage mode, and hide conditions below name 0 and
// 3, so these values must not be renumbered.
constexpr MenuEntry kTracingMenu[] = {{0, "0", "Nearest Surface"},
                                      {1, "1", "Surface Normal"},
                                      {2, "2", "Cage Input"},
                                      {3, "3", "Copy Lowpoly"}};
constexpr MenuEntry kFrameMenu[] = {{0, "0", "Current Frame"}, {1, "1", "Frame Range"}};
// The values have gaps, so a value is not a position in the table: value 6 is the third entry.
constexpr MenuEntry kDepthMenu[] = {{0, "0", "8 Bit Integer"},
                                    {2, "2", "16 Bit Integer"},
                                    {6, "6", "16 Bit Floating Point"},
                                    {7, "7", "32 Bit Floating Point"}};
constexpr MenuEntry kBlendMenu[] = {
    {0, "fillaverage", "Fill Average"}, {1, "floodfill", "Flood Fill"}, {2, "diffusefill", "Diffuse Fill"}};

// An expression in backticks: it yields ".%(UDIM)d" while "outputudims" is on and an empty text
// otherwise, so kOutputFile can insert it without a condition of its own.
constexpr const char* kUdimSuffix = "`ifs(ch(\"outputudims\"), \".%(UDIM)d\", \"\")`";
// With "outputudims" on, the file name ends in "_$(CHANNEL).%(UDIM)d.png"; with it off, in
// "_$(CHANNEL).png".
constexpr const char* kOutputFile = "$HIP/render/${HIPNAME}_$(CHANNEL)`chs(\"udimsuffix\")`.png";
constexpr const char* kMaterialMapping = "$ZORVAN_MATERIALS/material_mapping.json";

// One map of the per-map family: its toggle, its channel name and, when it
// has one, its gamma. A null gamma name means none.
struct MapRow {
    // Also the source of the condition that disables the name and gamma fields while the map is
    // off.
    const char* toggle;
    const char* toggleLabel;
    int toggleDefault;
    const char* name;
    const char* nameLabel;
    const char* nameDefault;
    // Joins the name field to whatever is declared next: the gamma field, a format menu or another
    // toggle.
    bool nameJoins;
    // When null, gammaDefault and gammaJoins are not read.
    const char* gamma;
    double gammaDefault;
    bool gammaJoins;
};

// Diffuse starts at gamma 2.2, while normal, roughness and metallic start at 1, the exponent that
// leaves values as they are.
constexpr MapRow kDiffuse{"bDiffuse", "Diffuse Map",   0,   "sDiffuse", "Diffuse Map", "diffuse",
                          true,       "fDiffuseGamma", 2.2, true};
constexpr MapRow kNormal{"bNormal", "Normal Map",   0, "sNormal", "Normal Map", "normal",
                         true,      "fNormalGamma", 1, true};
// Without a gamma field the name itself has to join the format menu that follows, hence nameJoins.
constexpr MapRow kOpacity{"bOpacity", "Opacity Map", 0,       "sOpacity", "Opacity Map",
                          "opacity",  true,          nullptr, 0,          false};
constexpr MapRow kRoughness{"bRoughness", "Roughness Map",   0, "sRoughness", "Roughness Map", "roughness",
                            true,         "fRoughnessGamma", 1, true};
constexpr MapRow kMetallic{"bMetallic", "Metallic Map",   0, "sMetallic", "Metallic Map", "metallic",
                           true,        "fMetallicGamma", 1, true};
// This row and kAo are the two whose toggle defaults to 1, so a new node starts with vertex colour
// and AO on and the other maps off.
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
// gammaJoins is false because the thickness row is declared next; joining would pull its toggle
// onto this row.
constexpr MapRow kAo{"bAO", "AO Map", 1, "sAO", "AO", "ao", true, "fAOGamma", 2.2, false};
constexpr MapRow kThickness{"bThickness", "Thickness Map",   0, "sThickness", "Thickness", "thickness",
                            true,         "fThicknessGamma", 1, false};
constexpr MapRow kCurvature{"bCurvature", "Curvature Map", 0, "sCurvature", "Curvature", "curvature",
                            false,        nullptr,         0, false};
constexpr MapRow kWorldNormal{
    "bWorldNormal", "World Normal Map", 0, "sWorldNormal", "World Normal", "worldnormal", true, nullptr, 0,
    false};
// nameJoins leads to the height format menu, which is declared directly after this row.
constexpr MapRow kHeight{"bHeight", "Height Map", 0, "sHeight", "Height", "height", true, nullptr, 0, false};
constexpr MapRow kAlpha{"bAlpha", "Alpha Map", 0, "sAlpha", "Alpha", "alpha", true, nullptr, 0, false};
// nameJoins is false because the material ID toggle follows and has to start a row of its own.
constexpr MapRow kPosition{"bPos",     "Position Map", 0,       "sPos", "Position",
                           "position", false,          nullptr, 0,      false};
constexpr MapRow kMaterialId{
    "usematerialid", "Material ID", 0, "materialid", "Material ID", "materialid", true, nullptr, 0, false};

// Adds the toggle first and joins it to the name, so that the map reads as one row. Both later
// fields are disabled while the toggle is off. How the row ends is left to nameJoins and
// gammaJoins, since only the declaring function decides what comes next.
void addMapRow(params::ParmsList& list, const MapRow& row) {
    params::ParmHandle toggle = params::addToggleParm(list, row.toggle, row.toggleLabel, row.toggleDefault);
    toggle.joinNext().tmpl->labelNone = true;
    const TrackedString off = params::toggleOffCondition(row.toggle);
    params::ParmHandle name = params::addStringParm(list, row.name, row.nameLabel, row.nameDefault);
    name.disableWhen(off.c_str());
    name.tmpl->joinNext = row.nameJoins;
    if (row.gamma) {
        params::ParmHandle gamma =
            params::addFloatParm(list, row.gamma, "Gamma", row.gammaDefault).setRange(1, 2.2, 0, 0);
        gamma.disableWhen(off.c_str());
        gamma.tmpl->joinNext = row.gammaJoins;
    }
}

// These parameters sit outside the folders. Only the Render button and Manual Mode show; the
// others are in the list but invisible.
void declareRoot(params::ParmsList& list) {
    for (const char* name : {"intensity", "gamma"}) {
        params::ParmHandle h = params::addFloatParm(list, name, "Label", 0).setRange(0, 10, 0, 0);
        h.tmpl->invisible = true;
    }
    params::ParmHandle logging = params::addToggleParm(list, "pdg_logoutput", "PDG Logging", 0);
    logging.tmpl->invisible = true;
    // The node's pressButton() compares against this exact name and ignores other buttons.
    params::ParmHandle render = params::addButtonParm(list, "execute", "Render");
    render.joinNext();
    params::addToggleParm(list, "bManualMode", "Manual Mode", 1);
}

void declareBakeSettings(params::ParmsList& list) {
    params::addFolderParm(list, "fd_bakesettings", "Bake Settings", kCollapsible);
    for (const char* name : {"sCurAttr", "sCurAttrName"}) {
        // name + 1 skips the first letter, so "sCurAttr" gets the label "CurAttr".
        params::ParmHandle h = params::addStringParm(list, name, name + 1, "");
        h.tmpl->invisible = true;
    }
    params::ParmHandle compile = params::addButtonParm(list, "vop_forcecompile", "Bake Attributes");
    compile.tmpl->invisible = true;
    // Invisible, because its value follows from "outputudims"; the output path fetches it through
    // chs("udimsuffix"), so the name has to stay in step with kOutputFile.
    params::ParmHandle suffix = params::addStringParm(list, "udimsuffix", "UDIM Suffix", kUdimSuffix);
    suffix.tmpl->invisible = true;
    params::addStringParm(list, "sOutputFile", "Output Directory", kOutputFile).tmpl->fileKind =
        kDirectoryKind;
    params::addToggleParm(list, "outputudims", "Output UDIMs", 0);
    const int resolution[] = {1024, 1024};
    // The default of 1024 and most presets lie above the range's upper figure of 1000, so that
    // figure must not be taken for the largest size.
    params::ParmHandle size =
        params::addIntParm(list, "i2Resolution", "Resolution", resolution, 2).setRange(1, 1000, 1, 0);
    size.joinNext();
    // A shortcut and not the source of the size: its default 0 names 256 x 256, yet "i2Resolution"
    // stays at 1024 until menuAction() copies a chosen preset into it.
    addMenu(list, "parm", "Label", kResolutionMenu, 0);
    params::ParmHandle mode = addMenu(list, "mBakeMode", "Tracing Mode", kTracingMenu, 1);
    mode.joinNext();
    params::ParmHandle distance =
        params::addFloatParm(list, "fMaxTraceDist", "Max Trace Distance", 1).setRange(0.001, 2, 0, 0);
    // Separate braces are alternatives: the distance is hidden in modes 0 and 3 and shown in 1,
    // the default, and 2.
    distance.joinNext().hideWhen("{ mBakeMode == 0 } { mBakeMode == 3 }");
    params::addToggleParm(list, "visualize", "Visualize", 0).hideWhen("{ mBakeMode == 0 }");
    params::addStringParm(list, "preview_channel", "Preview Channel", "ao");
    params::ParmHandle rayDistance =
        params::addFloatParm(list, "fRayDistance", "Ray Distance", -1).setRange(0, 10, 0, 0);
    rayDistance.tmpl->invisible = true;

    params::addFolderParm(list, "fd_frames", "Frames", kSimple);
    params::ParmHandle frames = addMenu(list, "framemode", "Frames", kFrameMenu, 0);
    frames.joinNext();
    const int range[] = {0, 0};
    params::addIntParm(list, "framerange", "Range", range, 2)
        .setRange(-1, 1, 0, 0)
        .disableWhen("{ framemode == 0 }");
    // The frames folder is nested in the bake settings: the first call closes the inner folder,
    // the second the outer one.
    list.endFolder();
    list.endFolder();
}

// Each row is followed directly by its format menu. The rows end joined for that reason, through
// gammaJoins where there is a gamma field and through nameJoins for opacity.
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

// Two pairs of rows, AO with thickness and position with material ID, are followed by one format
// menu per pair; the remaining rows have their own. The joins in the MapRow constants depend on
// this order, so moving a row means checking its flags and those of the row before it.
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
    // Height has its own menu of "Default" and "EXR", which stays visible, unlike those from
    // addMapFormatMenu().
    params::ParmHandle heightFormat = addMenu(list, "sHeightFormat", "Format", kHeightFormatMenu, 0);
    heightFormat.joinNext().disableWhen("{ bHeight == 0 }");
    heightFormat.tmpl->labelNone = true;
    const double heightRange[] = {-1, 1};
    // Either alternative disables the range: EXR as the format, or the height map switched off. On
    // a new node the format is 0 and "bHeight" is 0, so the second one applies.
    params::addFloatParm(list, "maxheightdistance", "Range", heightRange, 2)
        .setRange(-1, 1, 0, 0)
        .disableWhen("{ sHeightFormat == 1 } { bHeight == 0 }");
    addMapRow(list, kAlpha);
    // Sits in the middle of the alpha row: the name joins this toggle, and the toggle joins the
    // format menu.
    params::ParmHandle fill = params::addToggleParm(list, "uvfill", "UV Fill", 0);
    fill.joinNext();
    addMapFormatMenu(list, "sAlphaFormat");
    addMapRow(list, kPosition);
    addMapRow(list, kMaterialId);
    addMapFormatMenu(list, "sPositionFormat");
    list.endFolder();
}

// Puts a toggle and a file path on one row, for the low and the high mesh alike. The toggle starts
// at 0, so the path starts disabled.
void declareExport(params::ParmsList& list, const char* toggle, const char* label, const char* path,
                   const char* pathLabel, const char* value) {
    params::ParmHandle on = params::addToggleParm(list, toggle, label, 0);
    on.joinNext().tmpl->labelNone = true;
    params::ParmHandle file = params::addStringParm(list, path, pathLabel, value);
    file.tmpl->fileKind = kFileKind;
    file.disableWhen(params::toggleOffCondition(toggle).c_str());
}

// The transfer and generate folders open and close inside this one and so become its subfolders;
// the two exports are its direct members.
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
    // Taken before beginMultiparm(), while the count still equals the index the multiparm itself
    // is about to get. Read any later, it would point past that entry, and setInstanceCount()
    // below would address the wrong one.
    const int32_t multiparm = list.count();
    params::beginMultiparm(list, "folder3", "Custom Attributes", 0, 1);
    // The # holds the place of the instance number, which keeps the names of several custom
    // attributes apart.
    params::addStringParm(list, "sCustomAttribute#", "Attribute", "");
    addMenu(list, "depth#", "Raster Depth", kDepthMenu, 2);
    list.endMultiparm();
    list.setInstanceCount(multiparm, 0);
    list.endFolder();
}

// "addbckcolor" chooses between two ways to fill the background. At 1 the blend method and edge
// padding are disabled and the colour appears; at 0, the default, the colour is hidden and the
// other two can be edited.
void declarePadding(params::ParmsList& list) {
    params::addFolderParm(list, "fd_padding", "Padding", kCollapsible);
    addMenu(list, "blendmethod", "Blend Method", kBlendMenu, 2).disableWhen("{ addbckcolor == 1 }");
    params::addIntParm(list, "edgepadding", "Edge Padding", 4)
        .setRange(0, 100, 0, 0)
        .disableWhen("{ addbckcolor == 1 }");
    params::addToggleParm(list, "addbckcolor", "Fill Background with Color", 0);
    const double white[] = {1, 1, 1};
    params::ParmHandle color = params::addFloatParm(list, "bckcolor", "Background Color", white, 3);
    color.setRange(0, 1, 0, 0).hideWhen("{ addbckcolor == 0 }");
    color.tmpl->isColor = true;
    list.endFolder();
}

void declareSampling(params::ParmsList& list) {
    params::addFolderParm(list, "fd_sampling", "Sampling", kCollapsible);
    // Read by name both in the node's cook(), for the display geometry, and in the bake request,
    // so one toggle governs the two.
    params::addToggleParm(list, "bakename", "Bake Per Piece Using Name", 0);
    params::addToggleParm(list, "opacitytracing", "Opacity Maps Affect Tracing", 0);
    // Disabled until "opacitytracing" is on, which it is not by default.
    params::addIntParm(list, "maxtranslayers", "Max Translucent Layers", 50)
        .setRange(0, 200, 1, 0)
        .disableWhen("{ opacitytracing == 0 }");
    params::ParmHandle samples =
        params::addIntParm(list, "samplesscalar", "Samples", 1).setRange(1, 10, 1, 0);
    samples.joinNext();
    params::addStringParm(list, "downfilter", "Filter", "sinc");
    params::addLabelParm(list, "labelparm", "This will render a").tmpl->labelNone = true;
    list.endFolder();
}

// Adds sibling folders, each closed before the next opens. Parameters are found by name across the
// whole list, so the thickness folder needs "numrays2", "raybias2" and "conewidth2" beside the AO
// folder's "numrays", "raybias" and "conewidth".
void declareRayFolders(params::ParmsList& list) {
    params::addFolderParm(list, "fd_normalmap", "Normal Map", kCollapsible);
    params::addToggleParm(list, "bFlipTangentX", "Tangent Normal Flip X", 0);
    params::addToggleParm(list, "bFlipTangentY", "Tangent Normal Flip Y", 0);
    list.endFolder();

    params::addFolderParm(list, "fd_roundededgenormals", "Rounded Edge Normals", kCollapsible);
    params::addIntParm(list, "roundededgesamples", "Samples", 10).setRange(0, 10, 0, 0);
    params::addFloatParm(list, "roundededgecuspangle", "Cusp Angle", 0).setRange(0, 90, 1, 0);
    list.endFolder();

    params::addFolderParm(list, "fd_aomap", "AO Map", kCollapsible);
    params::addIntParm(list, "numrays", "Number of Rays", 50).setRange(1, 100, 1, 0);
    params::addFloatParm(list, "maxdist", "Maximum Ray Distance", 10).setRange(0, 1, 1, 0);
    params::addFloatParm(list, "bias", "Bias", 0.5).setRange(0, 1, 0, 0);
    params::addFloatParm(list, "conewidth", "Cone Width", 90).setRange(1, 90, 1, 1);
    params::ParmHandle aoBias =
        params::addFloatParm(list, "raybias", "Ray Bias", 0.001).setRange(0, 0.1, 0, 0);
    // Kept out of the interface, but still in the list with its default of 0.001.
    aoBias.tmpl->invisible = true;
    list.endFolder();

    params::addFolderParm(list, "fd_thicknessmap", "Thickness Map", kCollapsible);
    params::ParmHandle thicknessBias =
        params::addFloatParm(list, "raybias2", "Ray Bias", 0.001).setRange(0, 0.1, 0, 0);
    thicknessBias.tmpl->invisible = true;
    params::addToggleParm(list, "normalizedthickness", "Normalized Output Map", 0);
    params::addIntParm(list, "numrays2", "Number of Rays", 50).setRange(0, 10, 0, 0);
    params::addFloatParm(list, "minthicknessdist", "Minimum Ray Distance", 0).setRange(0, 1, 1, 0);
    params::addFloatParm(list, "maxthicknessdist", "Maximum Ray Distance", 1).setRange(0, 10, 1, 0);
    params::addFloatParm(list, "conewidth2", "Cone Width", 90).setRange(0, 1, 0, 0);
    list.endFolder();

    params::addFolderParm(list, "fd_curvaturemap", "Curvature Map", kCollapsible);
    params::addIntParm(list, "iNumRaysCurvature", "Number of Rays", 50).setRange(1, 100, 1, 0);
    params::addFloatParm(list, "fMaxRayDistCurvature", "Maximum Ray Distance", 0.1).setRange(0, 1, 1, 0);
    params::addFloatParm(list, "fCurvatureBias", "Bias", 0.5).setRange(0, 1, 0, 0);
    params::addFloatParm(list, "fConeWidthCurvature", "Cone Width", 90).setRange(1, 90, 1, 1);
    params::addFloatParm(list, "fCurvaturescale", "Scale", 1).setRange(0, 2, 0, 0);
    params::addFloatParm(list, "fFlatbias", "Flatness Filter", 0.02).setRange(0.001, 0.1, 1, 0);
    list.endFolder();

    params::addFolderParm(list, "fd_materialid", "Material ID", kCollapsible);
    params::addIntParm(list, "materialidseed", "Material ID Seed", 46).setRange(0, 10, 0, 0);
    list.endFolder();
}

// Wraps the padding, sampling and per-map folders; the material mapping path is added after they
// have closed and so belongs to this folder directly.
void declareAdvanced(params::ParmsList& list) {
    params::addFolderParm(list, "fd_advanced", "Advanced", kSimple);
    declarePadding(list);
    declareSampling(list);
    declareRayFolders(list);
    params::addStringParm(list, "materialmapping", "Material Mapping", kMaterialMapping).tmpl->fileKind =
        kFileKind;
    list.endFolder();
}

}  // namespace

params::ParmHandle addMapFormatMenu(params::ParmsList& list, const char* name) {
    params::ParmHandle h = addMenu(list, name, "Format", kMapFormatMenu, 0);
    // tmpl is dereferenced only when the handle is not empty. An empty handle goes back to the
    // caller unchanged.
    if (!h.empty()) {
        h.tmpl->labelNone = true;
        h.tmpl->invisible = true;
    }
    return h;
}

// The call order also fixes each parameter's index. A bake of a single map picks its parameter by
// such an index, so inserting one shifts the indices of those after it.
void declareMapsBakerParms(params::ParmsList& list) {
    declareRoot(list);
    declareBakeSettings(list);
    declareBakeOptions(list);
    declareAttributes(list);
    declareAdvanced(list);
}

}  // namespace zv::sops::bake
