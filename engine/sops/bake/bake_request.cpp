/*
 * Translates the baker node's parameters into the plain records the bake works from. buildMapList
 * goes through material rows, generated maps and custom attributes in that order, and mapRequested
 * decides for the table rows whether each is wanted, either by its toggle or because a single
 * parameter was selected. Requests that cannot be met become warnings in a full bake but end a
 * single-map bake with a message. The remaining functions read resolution, kernel and finishing
 * values independently of the map list.
 */
#include "sops/bake/bake_request.h"

#include "nodes/params/parm_reads.h"

namespace zv::sops::bake {

namespace {

namespace gb = geo::bake;

// A material map's pair of parameters: the toggle that enables it and the text that names it.
// These rows lead to warnings or an error and add nothing to the map list.
struct MaterialRow {
    const char* toggle;
    const char* name;
};

constexpr MaterialRow kMaterialRows[] = {{"bDiffuse", "sDiffuse"},
                                         {"bOpacity", "sOpacity"},
                                         {"bRoughness", "sRoughness"},
                                         {"bMetallic", "sMetallic"},
                                         {"usematerialid", "materialid"}};

// One generated map's parameters. A row's position in the table is its map kind, so inserting or
// reordering rows would bake one kind under another's name.
struct GeneratedRow {
    const char* toggle;
    const char* name;
    const char* gamma;  // null: the map has no gamma
};

// By MapKind, 0 to 8.
constexpr GeneratedRow kGeneratedRows[] = {
    {"bNormal", "sNormal", "fNormalGamma"},
    {"bVertexCd", "sVertexColor", "fVertexColorGamma"},
    {"bAO", "sAO", "fAOGamma"},
    {"bThickness", "sThickness", "fThicknessGamma"},
    {"bCurvature", "sCurvature", nullptr},
    {"bWorldNormal", "sWorldNormal", nullptr},
    {"bHeight", "sHeight", nullptr},
    {"bAlpha", "sAlpha", nullptr},
    {"bPos", "sPos", nullptr},
};

constexpr const char* kMaterialWarning = "Material maps are not supported: ";

// Adds one map per custom attribute instance, numbered from 1 up to and including the count.
void appendCustomMaps(const params::ParmsList& list, const MapSelection& selection, gb::MapList& out) {
    const int64_t count = params::readInt(list, "folder3");
    for (int64_t i = 1; i <= count; ++i) {
        const TrackedString parmName = params::instanceName("sCustomAttribute#", static_cast<int32_t>(i));
        const TrackedString& attribute = params::readText(list, parmName.c_str());
        // An empty attribute name is skipped even when its own parameter is the selected one;
        // buildMapList then finds no map and reports that. In a full bake every instance with a
        // name is taken, as there is no toggle here.
        if (attribute.empty() || (selection.index >= 0 && selection.name != parmName)) {
            continue;
        }
        gb::BakeMap map;
        map.kind = gb::kCustomAttributeMap;
        map.name = attribute;
        // Taken before the name is appended, so it is the index the name is about to get: 0 for
        // the first custom map in an empty list, 1 for the second.
        map.customIndex = static_cast<int32_t>(out.customNames.size());
        const TrackedString depthName = params::instanceName("depth#", static_cast<int32_t>(i));
        map.depth = static_cast<int32_t>(params::readInt(list, depthName.c_str()));
        out.customNames.push_back(attribute);
        out.maps.push_back(std::move(map));
    }
}

}  // namespace

bool mapRequested(const params::ParmsList& list, const char* toggle, const char* nameParm,
                  const MapSelection& selection) {
    // A selection overrides the toggles, so a map that is switched off can still be baked by
    // itself. Either of the row's two parameters may be the selected one.
    if (selection.index >= 0) {
        return selection.name == toggle || selection.name == nameParm;
    }
    return params::readToggle(list, toggle);
}

bool buildMapList(const params::ParmsList& list, const MapSelection& selection, gb::MapList& out,
                  TrackedVector<TrackedString>& warnings, TrackedString& message) {
    // Handled first, so selecting a material map fails before anything is added to the output
    // list.
    for (const MaterialRow& row : kMaterialRows) {
        if (!mapRequested(list, row.toggle, row.name, selection)) {
            continue;
        }
        if (selection.index >= 0) {
            message = "Material maps are not supported.";
            return false;
        }
        warnings.push_back(TrackedString(kMaterialWarning) + params::readText(list, row.name));
    }
    // This warning depends on the toggle alone and is therefore also given when a single map is
    // selected.
    if (params::readToggle(list, "opacitytracing")) {
        warnings.push_back("Opacity Maps Affect Tracing is not supported.");
    }
    const bool floatHeight = params::readInt(list, "sHeightFormat") == 1;
    // The kind doubles as the table index, so kGeneratedRows needs a row for every value up to
    // kPositionMap.
    for (int32_t kind = 0; kind <= gb::kPositionMap; ++kind) {
        const GeneratedRow& row = kGeneratedRows[kind];
        if (!mapRequested(list, row.toggle, row.name, selection)) {
            continue;
        }
        gb::BakeMap map;
        map.kind = kind;
        map.name = params::readText(list, row.name);
        // Maps without a gamma parameter get 1, which leaves values unchanged as an exponent.
        map.gamma = row.gamma ? params::readSingle(list, row.gamma) : 1.0f;
        map.floatHeight = kind == gb::kHeightMap && floatHeight;
        out.maps.push_back(std::move(map));
    }
    appendCustomMaps(list, selection, out);
    // An empty list is an error only for a selection; a full bake with everything switched off
    // succeeds with no maps. Since the test looks at the whole list, the caller has to pass it in
    // empty, or earlier entries would hide a selection that matched nothing.
    if (selection.index >= 0 && out.maps.empty()) {
        message = "The parameter is not a map of this node.";
        return false;
    }
    return true;
}

// Width and height are components 0 and 1 of the same parameter. They are kept in 64 bits up to
// supersample, which combines them with the sample count and rejects sizes over its limit.
bool readResolution(const params::ParmsList& list, gb::Resolution& out, TrackedString& message) {
    const int64_t width = params::readInt(list, "i2Resolution");
    const int64_t height = params::readInt(list, "i2Resolution", 1);
    const int64_t samples = params::readInt(list, "samplesscalar");
    if (!gb::supersample(width, height, samples, out)) {
        message = "The resolution is too large.";
        return false;
    }
    return true;
}

// The cone widths are entered in degrees and stored in radians, so 90 becomes about 1.571.
// Distances and biases are passed on as read.
gb::KernelSettings readKernelSettings(const params::ParmsList& list) {
    gb::KernelSettings k;
    k.tracingMode = static_cast<int32_t>(params::readInt(list, "mBakeMode"));
    k.occlusionRays = static_cast<int32_t>(params::readInt(list, "numrays"));
    k.occlusionDistance = params::readSingle(list, "maxdist");
    k.occlusionBias = params::readSingle(list, "bias");
    k.occlusionCone = params::readSingle(list, "conewidth") * gb::kDegreesToRadians;
    k.thicknessRays = static_cast<int32_t>(params::readInt(list, "numrays2"));
    k.thicknessMin = params::readSingle(list, "minthicknessdist");
    k.thicknessMax = params::readSingle(list, "maxthicknessdist");
    k.thicknessCone = params::readSingle(list, "conewidth2") * gb::kDegreesToRadians;
    k.curvatureRays = static_cast<int32_t>(params::readInt(list, "iNumRaysCurvature"));
    k.curvatureDistance = params::readSingle(list, "fMaxRayDistCurvature");
    k.curvatureBias = params::readSingle(list, "fCurvatureBias");
    k.curvatureCone = params::readSingle(list, "fConeWidthCurvature") * gb::kDegreesToRadians;
    k.curvatureScale = params::readSingle(list, "fCurvaturescale");
    k.flatBias = params::readSingle(list, "fFlatbias");
    k.flipX = params::readToggle(list, "bFlipTangentX");
    // Stored the opposite way round from flipX: with both toggles off, flipX is false and keepY is
    // true.
    k.keepY = !params::readToggle(list, "bFlipTangentY");
    // Components 0 and 1 of one parameter form the two ends of the height range, in that order.
    k.heightRange = {params::readSingle(list, "maxheightdistance", 0),
                     params::readSingle(list, "maxheightdistance", 1)};
    k.uvFill = params::readToggle(list, "uvfill");
    return k;
}

// These values are kept apart from the kernel settings. The background colour is read whether or
// not filling is on, so fillBackground has to be checked before the colour is used.
gb::FinishSettings readFinishSettings(const params::ParmsList& list) {
    gb::FinishSettings f;
    f.normalizedThickness = params::readToggle(list, "normalizedthickness");
    f.blendMethod = static_cast<int32_t>(params::readInt(list, "blendmethod"));
    f.fillBackground = params::readToggle(list, "addbckcolor");
    for (int32_t c = 0; c < 3; ++c) {
        f.background[static_cast<size_t>(c)] = params::readSingle(list, "bckcolor", c);
    }
    return f;
}

}  // namespace zv::sops::bake
