#include "sops/points/scatter.h"

#include <algorithm>
#include <iterator>

#include "core/valid_name.h"
#include "geo/scatter/scatter.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/template.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace sc = geo::scatter;

constexpr const char* kGroup = "group";
constexpr const char* kGenerateBy = "generateby";
constexpr const char* kIndepVoxel = "indepvoxel";
constexpr const char* kForceTotal = "forcetotal";
constexpr const char* kNpts = "npts";
constexpr const char* kDensityScale = "densityscale";
constexpr const char* kUseDensityAttrib = "usedensityattrib";
constexpr const char* kDensityAttrib = "densityattrib";
constexpr const char* kUseAreaAttrib = "useareaattrib";
constexpr const char* kAreaAttrib = "areaattrib";
constexpr const char* kUseDensityTexture = "usedensitytexture";
constexpr const char* kUvAttrib = "uvattrib";
constexpr const char* kPrimCountAttrib = "primcountattrib";
constexpr const char* kUseEmergencyLimit = "useemergencylimit";
constexpr const char* kEmergencyLimit = "emergencylimit";
constexpr const char* kSeed = "seed";
constexpr const char* kOverridePrimSeed = "overrideprimseed";
constexpr const char* kPrimSeedAttrib = "primseedattrib";
constexpr const char* kRandomizeOrder = "randomizeorder";
constexpr const char* kRelaxPoints = "relaxpoints";
constexpr const char* kRelaxIterations = "relaxiterations";
constexpr const char* kUseGeometricNormals = "usegeometricnormals";
constexpr const char* kScaleRadiiBy = "scaleradiiby";
constexpr const char* kUseMaxRadius = "usemaxradius";
constexpr const char* kMaxRadius = "maxradius";
constexpr const char* kRadiusInTextureSpace = "radiusintexturespace";
constexpr const char* kDetailAttribsAsDetail = "detailattribsasdetail";

const char* const kInputLabels[] = {"Geometry to scatter points onto"};

constexpr MenuEntry kGenerateMenu[] = {{0, "bydensity", "By Density"},
                                       {1, "countperprimitive", "Count per Primitive"},
                                       {2, "texturespace", "In Texture Space"}};

// The toggle and name parameter of each output attribute, by OutputAttrib.
struct OutputAttribParms {
    const char* toggle;
    const char* nameParm;
};

constexpr OutputAttribParms kOutputParms[] = {
    {"useprimnumattrib", "primnumattrib"},
    {"useprimuvwattrib", "primuvwattrib"},
    {"useoutputdensityattrib", "outputdensityattrib"},
    {"useoutputradiusattrib", "outputradiusattrib"},
    {"useoutputidattrib", "outputidattrib"},
};

// Detail, primitive, point and vertex patterns.
constexpr const char* kTransferPatterns[] = {"detailattribs", "primattribs", "pointattribs", "vertattribs"};

void declareParms(params::ParmsList& list) {
    constexpr const char* kNotByDensity = "{ generateby != bydensity }";
    constexpr const char* kNotTexture = "{ generateby != texturespace }";
    constexpr const char* kTexture = "{ generateby == texturespace }";
    constexpr const char* kNoRelaxRadius = "{ relaxpoints == 0 useoutputradiusattrib == 0 }";
    params::addStringParm(list, kGroup, "Group", "");
    params::addFolderParm(list, "stdswitcher", "Options", params::kFolderTabs);
    addMenu(list, kGenerateBy, "Generate", kGenerateMenu, 0);
    params::addToggleParm(list, kIndepVoxel, "Scatter on Voxels Independently", 0).hideWhen(kNotByDensity);
    params::addRowToggle(list, kForceTotal, "Force Total Count", 1)
        .disableWhen("{ indepvoxel == 1 }")
        .hideWhen(kNotByDensity);
    params::addIntParm(list, kNpts, "Force Total Count", 1000)
        .setRange(1, 10000, 0, 0)
        .disableWhen("{ forcetotal == 0 } { indepvoxel == 1 }")
        .hideWhen(kNotByDensity);
    params::addFloatParm(list, kDensityScale, "Density Scale", 10)
        .setRange(0.1, 100, 0, 0)
        .disableWhen("{ generateby == bydensity forcetotal == 1 indepvoxel == 0 }")
        .hideWhen("{ generateby == countperprimitive }");
    params::addRowToggle(list, kUseDensityAttrib, "Use Density Attribute", 0).hideWhen(kNotByDensity);
    params::addStringParm(list, kDensityAttrib, "Density Attribute", "density")
        .disableWhen("{ usedensityattrib == 0 }")
        .hideWhen(kNotByDensity);
    params::addRowToggle(list, kUseAreaAttrib, "Override Prim Area", 0).hideWhen(kNotByDensity);
    params::addStringParm(list, kAreaAttrib, "Override Prim Area", "area")
        .disableWhen("{ useareaattrib == 0 }")
        .hideWhen(kNotByDensity);
    params::addToggleParm(list, "useareaforvolumes", "Use Area for 2D Volumes", 0)
        .disableWhen("{ forcetotal == 1 indepvoxel == 0 }")
        .hideWhen(kNotByDensity);
    params::addRowToggle(list, kUseDensityTexture, "Use Density Texture", 0).hideWhen(kNotTexture);
    params::ParmHandle texture =
        params::addStringParm(list, "densitytexture", "Density Texture", "default.pic");
    texture.tmpl->fileKind = 3;
    texture.disableWhen("{ usedensitytexture == 0 }").hideWhen(kNotTexture);
    params::addStringParm(list, kUvAttrib, "UV Attribute", "uv").hideWhen(kNotTexture);
    params::addStringParm(list, kPrimCountAttrib, "Count per Prim Attribute", "count")
        .hideWhen("{ generateby != countperprimitive }");
    params::addRowToggle(list, kUseEmergencyLimit, "Use Max Points", 1);
    params::addIntParm(list, kEmergencyLimit, "Max Point Limit", 1000000)
        .setRange(1000, 1000000, 0, 0)
        .disableWhen("{ useemergencylimit == 0 }");
    params::addFloatParm(list, kSeed, "Global Seed", 0).setRange(0, 100, 0, 0);
    params::addRowToggle(list, kOverridePrimSeed, "Override Primitive Seed", 0).hideWhen(kTexture);
    params::addStringParm(list, kPrimSeedAttrib, "Primitive Seed Attribute", "primid")
        .disableWhen("{ overrideprimseed == 0 }")
        .hideWhen(kTexture);
    params::addToggleParm(list, kRandomizeOrder, "Randomize Point Order", 1);
    params::addRowToggle(list, kRelaxPoints, "Relax Points", 1);
    params::addIntParm(list, kRelaxIterations, "Relax Iterations", 10)
        .setRange(0, 100, 1, 1)
        .disableWhen("{ relaxpoints == 0 }");
    params::addToggleParm(list, kUseGeometricNormals, "Use Geometric Normals", 0)
        .disableWhen("{ relaxpoints == 0 }");
    params::addFloatParm(list, kScaleRadiiBy, "Scale Radii By", 1)
        .setRange(0, 2, 1, 1)
        .disableWhen(kNoRelaxRadius);
    params::addRowToggle(list, kUseMaxRadius, "Use Max Relax Radius", 1).disableWhen(kNoRelaxRadius);
    params::addFloatParm(list, kMaxRadius, "Max Relax Radius", 10)
        .setRange(0, 100, 1, 1)
        .disableWhen("{ relaxpoints == 0 useoutputradiusattrib == 0 } { usemaxradius == 0 }");
    list.endFolder();

    params::addFolderParm(list, "stdswitcher_1", "Output Attributes", params::kFolderTabs);
    params::addToggledString(list, "useprimnumattrib", "Use Prim Num Attribute", 0, "primnumattrib",
                             "Prim Num Attribute", "sourceprim");
    params::addToggledString(list, "useprimuvwattrib", "Use Prim uvw Attribute", 0, "primuvwattrib",
                             "Prim UVW Attribute", "sourceprimuv");
    params::addToggledString(list, "useoutputdensityattrib", "Use Output Density Attribute", 0,
                             "outputdensityattrib", "Output Density Attribute", "density");
    params::addToggledString(list, "useoutputradiusattrib", "Use Output Radius Attribute", 0,
                             "outputradiusattrib", "Output Radius Attribute", "pscale");
    params::addToggledString(list, "useoutputidattrib", "Use Output ID Attribute", 0, "outputidattrib",
                             "Output ID Attribute", "id");
    params::addToggleParm(list, kRadiusInTextureSpace, "Output Radius and Density in Texture Space", 0)
        .disableWhen(
            "{ generateby != texturespace } { useoutputradiusattrib == 0 useoutputdensityattrib == 0 }");
    params::addStringParm(list, "pointattribs", "Point Attributes", "*");
    params::addStringParm(list, "vertattribs", "Vertex Attributes", "N uv*");
    params::addStringParm(list, "primattribs", "Primitive Attributes", "");
    params::addStringParm(list, "detailattribs", "Detail Attributes", "");
    params::addStringParm(list, kDetailAttribsAsDetail, "Detail as Detail", "");
    list.endFolder();
}

int modeOf(int64_t g) {
    if (g >= sc::kTextureSpace) {
        return sc::kTextureSpace;
    }
    return g == sc::kCountPerPrimitive ? sc::kCountPerPrimitive : sc::kByDensity;
}

// Letters, digits and "_", not starting with a digit, not "P", not taken
// by an earlier entry.
void resolveOutputNames(const params::ParmsList& list, sc::ScatterSettings& c) {
    for (size_t k = 0; k < std::size(kOutputParms); ++k) {
        if (!params::readToggle(list, kOutputParms[k].toggle)) {
            continue;
        }
        c.outputNames[k] = params::readText(list, kOutputParms[k].nameParm);
        const TrackedString& name = c.outputNames[k];
        bool taken = false;
        for (size_t j = 0; j < k; ++j) {
            taken = taken || (c.outputEnabled[j] && c.outputNames[j] == name);
        }
        c.outputEnabled[k] = !name.empty() && isValidName(name) && name != "P" && !taken;
    }
}

sc::ScatterSettings readSettings(const params::ParmsList& list) {
    sc::ScatterSettings c;
    c.group = params::readText(list, kGroup);
    c.mode = modeOf(params::readInt(list, kGenerateBy));
    c.forcedTotal = c.mode == sc::kByDensity && params::readToggle(list, kForceTotal) &&
                    !params::readToggle(list, kIndepVoxel);
    c.npts = std::max<int64_t>(static_cast<int32_t>(params::readInt(list, kNpts)), 0);
    const double scale = static_cast<double>(params::readSingle(list, kDensityScale));
    c.densityScale = scale > 0 ? scale : 0.0;
    c.seedWord = sc::seedWordOf(params::readSingle(list, kSeed));
    c.useDensityTexture = params::readToggle(list, kUseDensityTexture);
    c.uvAttrib = params::readText(list, kUvAttrib);
    c.useDensityAttrib = params::readToggle(list, kUseDensityAttrib);
    c.densityAttrib = params::readText(list, kDensityAttrib);
    c.useAreaAttrib = params::readToggle(list, kUseAreaAttrib);
    c.areaAttrib = params::readText(list, kAreaAttrib);
    c.primCountAttrib = params::readText(list, kPrimCountAttrib);
    c.overridePrimSeed = params::readToggle(list, kOverridePrimSeed);
    c.primSeedAttrib = params::readText(list, kPrimSeedAttrib);
    c.useLimit = params::readToggle(list, kUseEmergencyLimit);
    c.limit = std::max<int64_t>(params::readInt(list, kEmergencyLimit), 0);
    c.randomizeOrder = params::readToggle(list, kRandomizeOrder);
    c.relax = params::readToggle(list, kRelaxPoints);
    c.relaxIterations = params::readInt(list, kRelaxIterations);
    c.geometricNormals = params::readToggle(list, kUseGeometricNormals);
    c.radius.scale = std::max(static_cast<double>(params::readSingle(list, kScaleRadiiBy)), 0.0);
    c.radius.useMax = params::readToggle(list, kUseMaxRadius);
    c.radius.maxRadius = std::max(static_cast<double>(params::readSingle(list, kMaxRadius)), 0.0);
    c.radiusInTextureSpace = c.mode == sc::kTextureSpace && params::readToggle(list, kRadiusInTextureSpace);
    resolveOutputNames(list, c);
    for (size_t k = 0; k < c.transferPatterns.size(); ++k) {
        c.transferPatterns[k] = params::readText(list, kTransferPatterns[k]);
    }
    c.detailAsDetail = params::readText(list, kDetailAttribsAsDetail);
    return c;
}

}  // namespace

Scatter::Scatter(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    setInputLabels(kInputLabels, 1);
    declareParms(parms());
}

Scatter::~Scatter() {
    scratch_.reset();
}

void Scatter::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

sc::ScatterScratch& Scatter::scratch() {
    if (!scratch_) {
        scratch_ = sc::makeScatterScratch();
    }
    return *scratch_;
}

void Scatter::cook() {
    const geo::Detail* in = inputGeo(0);
    if (!in) {
        failCook("Not enough sources specified.");
    }
    const sc::ScatterSettings settings = readSettings(parms());
    const sc::ScatterInput input{in, strings(), &usePatternScratch(), cookStop(*this)};
    if (const char* failure = sc::scatterPoints(writableOutput(), input, settings, scratch(), errorText())) {
        failCook(failure);
    }
    countCook();
}

TrackedPtr<NodeBase> makeScatter(const NodeArgs& args) {
    return makeSopNode<Scatter>(args);
}

}  // namespace zv
