#include "sops/bake/bake_request.h"

#include "nodes/params/parm_access.h"
#include "nodes/params/type_codes.h"

namespace zv::bake {

namespace {

namespace gb = geo::bake;

struct MaterialRow {
    const char* toggle;
    const char* name;
};

constexpr MaterialRow kMaterialRows[] = {{"bDiffuse", "sDiffuse"},
                                         {"bOpacity", "sOpacity"},
                                         {"bRoughness", "sRoughness"},
                                         {"bMetallic", "sMetallic"},
                                         {"usematerialid", "materialid"}};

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

params::ParmAccess access(const params::ParmsList& list, const char* name) {
    return params::ParmAccess(list, name);
}

bool toggleOn(const params::ParmsList& list, const char* name) {
    return access(list, name).evalBool(0);
}

int64_t readInt(const params::ParmsList& list, const char* name, int32_t component, int64_t fallback) {
    const params::Parm* parm = list.findParm(name);
    if (!parm || component >= parm->size || !params::isIntegerValued(parm->type)) {
        return fallback;
    }
    return params::ParmAccess(parm).evalInt(component);
}

float readFloat(const params::ParmsList& list, const char* name, int32_t component = 0) {
    return static_cast<float>(access(list, name).evalFloat(component));
}

const TrackedString& readString(const params::ParmsList& list, const char* name) {
    return access(list, name).evalString(0);
}

void appendCustomMaps(const params::ParmsList& list, const MapSelection& selection, MapList& out) {
    const int64_t count = readInt(list, "folder3", 0, 0);
    for (int64_t i = 1; i <= count; ++i) {
        const TrackedString parmName = params::instanceName("sCustomAttribute#", static_cast<int32_t>(i));
        const TrackedString& attribute = readString(list, parmName.c_str());
        if (attribute.empty() || (selection.index >= 0 && selection.name != parmName)) {
            continue;
        }
        gb::BakeMap map;
        map.kind = gb::kCustomAttributeMap;
        map.name = attribute;
        map.customIndex = static_cast<int32_t>(out.customNames.size());
        const TrackedString depthName = params::instanceName("depth#", static_cast<int32_t>(i));
        map.depth = static_cast<int32_t>(readInt(list, depthName.c_str(), 0, 0));
        out.customNames.push_back(attribute);
        out.maps.push_back(std::move(map));
    }
}

}  // namespace

bool mapRequested(const params::ParmsList& list, const char* toggle, const char* nameParm,
                  const MapSelection& selection) {
    if (selection.index >= 0) {
        return selection.name == toggle || selection.name == nameParm;
    }
    return toggleOn(list, toggle);
}

bool buildMapList(const params::ParmsList& list, const MapSelection& selection, MapList& out,
                  TrackedVector<TrackedString>& warnings, TrackedString& message) {
    for (const MaterialRow& row : kMaterialRows) {
        if (!mapRequested(list, row.toggle, row.name, selection)) {
            continue;
        }
        if (selection.index >= 0) {
            message = "Material maps are not supported.";
            return false;
        }
        warnings.push_back(TrackedString(kMaterialWarning) + readString(list, row.name));
    }
    if (toggleOn(list, "opacitytracing")) {
        warnings.push_back("Opacity Maps Affect Tracing is not supported.");
    }
    const bool floatHeight = readInt(list, "sHeightFormat", 0, 0) == 1;
    for (int32_t kind = 0; kind <= gb::kPositionMap; ++kind) {
        const GeneratedRow& row = kGeneratedRows[kind];
        if (!mapRequested(list, row.toggle, row.name, selection)) {
            continue;
        }
        gb::BakeMap map;
        map.kind = kind;
        map.name = readString(list, row.name);
        map.gamma = row.gamma ? readFloat(list, row.gamma) : 1.0f;
        map.floatHeight = kind == gb::kHeightMap && floatHeight;
        out.maps.push_back(std::move(map));
    }
    appendCustomMaps(list, selection, out);
    if (selection.index >= 0 && out.maps.empty()) {
        message = "The parameter is not a map of this node.";
        return false;
    }
    return true;
}

bool readResolution(const params::ParmsList& list, gb::Resolution& out, TrackedString& message) {
    const int64_t width = readInt(list, "i2Resolution", 0, 1);
    const int64_t height = readInt(list, "i2Resolution", 1, 1);
    const int64_t samples = readInt(list, "samplesscalar", 0, 1);
    if (!gb::supersample(width, height, samples, out)) {
        message = "The resolution is too large.";
        return false;
    }
    return true;
}

gb::KernelSettings readKernelSettings(const params::ParmsList& list) {
    gb::KernelSettings k;
    k.tracingMode = static_cast<int32_t>(readInt(list, "mBakeMode", 0, 0));
    k.occlusionRays = static_cast<int32_t>(readInt(list, "numrays", 0, 0));
    k.occlusionDistance = readFloat(list, "maxdist");
    k.occlusionBias = readFloat(list, "bias");
    k.occlusionCone = readFloat(list, "conewidth") * gb::kDegreesToRadians;
    k.thicknessRays = static_cast<int32_t>(readInt(list, "numrays2", 0, 0));
    k.thicknessMin = readFloat(list, "minthicknessdist");
    k.thicknessMax = readFloat(list, "maxthicknessdist");
    k.thicknessCone = readFloat(list, "conewidth2") * gb::kDegreesToRadians;
    k.curvatureRays = static_cast<int32_t>(readInt(list, "iNumRaysCurvature", 0, 0));
    k.curvatureDistance = readFloat(list, "fMaxRayDistCurvature");
    k.curvatureBias = readFloat(list, "fCurvatureBias");
    k.curvatureCone = readFloat(list, "fConeWidthCurvature") * gb::kDegreesToRadians;
    k.curvatureScale = readFloat(list, "fCurvaturescale");
    k.flatBias = readFloat(list, "fFlatbias");
    k.flipX = toggleOn(list, "bFlipTangentX");
    k.keepY = !toggleOn(list, "bFlipTangentY");
    k.heightRange = {readFloat(list, "maxheightdistance", 0), readFloat(list, "maxheightdistance", 1)};
    k.uvFill = toggleOn(list, "uvfill");
    return k;
}

gb::FinishSettings readFinishSettings(const params::ParmsList& list) {
    gb::FinishSettings f;
    f.normalizedThickness = toggleOn(list, "normalizedthickness");
    f.blendMethod = static_cast<int32_t>(readInt(list, "blendmethod", 0, 0));
    f.fillBackground = toggleOn(list, "addbckcolor");
    for (int32_t c = 0; c < 3; ++c) {
        f.background[static_cast<size_t>(c)] = readFloat(list, "bckcolor", c);
    }
    return f;
}

}  // namespace zv::bake
