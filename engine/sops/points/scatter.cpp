/*
 * Scatters points over the primitives of the input surface, in numbers set by density, by a
 * per-primitive count attribute or in texture space. A cook snapshots the parameters, lists the
 * usable primitives as slots, settles how many points fall on which slot, then generates a
 * primitive and a uv position per point and optionally relaxes them. The output is opened after
 * that, and positions, transferred attributes, groups and the extra output attributes follow in
 * that order. Large working arrays sit in a scratch object that survives between cooks until the
 * buffers are released. The random point order is worked out by a background task during
 * generation, so the arrays are sized before it starts and it is waited for before its result is
 * read.
 */
#include "sops/points/scatter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include <oneapi/tbb/task_group.h>

#include "core/attribute.h"
#include "core/page_attribute.h"
#include "core/valid_name.h"
#include "geo/curve/convert_to_polygons.h"
#include "geo/scatter/budget.h"
#include "geo/scatter/density.h"
#include "geo/scatter/generate.h"
#include "geo/scatter/output.h"
#include "geo/scatter/output_reset.h"
#include "geo/scatter/relax.h"
#include "geo/scatter/transfer.h"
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

// Several of these names are spelled out again inside the disableWhen and hideWhen expressions of
// declareParms, so renaming a parameter means changing those strings as well.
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

// The hide conditions compare against the tokens, such as bydensity, while readParms reads the
// choice as an integer and passes it through modeOf.
constexpr MenuEntry kGenerateMenu[] = {{0, "bydensity", "By Density"},
                                       {1, "countperprimitive", "Count per Primitive"},
                                       {2, "texturespace", "In Texture Space"}};

// The five output attributes, in the order of precedence among equal names.
struct OutputAttribSpec {
    const char* toggle;
    const char* nameParm;
    geo::Storage storage;
    int tupleSize;
};

// The row order ties in with the entry constants below, with the switch in writeOutputAttributes
// and with the two five-element arrays in CookParms. The storage of a row has to agree with the
// store<int> or store<float> used for it there.
constexpr OutputAttribSpec kOutputSpecs[] = {
    {"useprimnumattrib", "primnumattrib", geo::Storage::Int, 1},
    {"useprimuvwattrib", "primuvwattrib", geo::Storage::Float, 3},
    {"useoutputdensityattrib", "outputdensityattrib", geo::Storage::Float, 1},
    {"useoutputradiusattrib", "outputradiusattrib", geo::Storage::Float, 1},
    {"useoutputidattrib", "outputidattrib", geo::Storage::Int, 1},
};
// Indices into kOutputSpecs; a row that is moved or inserted needs these changed with it, or
// values are written to the wrong attribute.
constexpr int kPrimNumEntry = 0;
constexpr int kPrimUvwEntry = 1;
constexpr int kDensityEntry = 2;
constexpr int kRadiusEntry = 3;
constexpr int kIdEntry = 4;

// Detail, primitive, point and vertex patterns.
constexpr const char* kTransferPatterns[] = {"detailattribs", "primattribs", "pointattribs", "vertattribs"};

// Terms inside one pair of braces hold together and separate pairs are alternatives. So npts is
// disabled when forcetotal is 0 or when indepvoxel is 1, which are the by-density cases where
// readParms drops the forced total.
void declareParms(params::ParmsList& list) {
    constexpr const char* kNotByDensity = "{ generateby != bydensity }";
    constexpr const char* kNotTexture = "{ generateby != texturespace }";
    constexpr const char* kTexture = "{ generateby == texturespace }";
    // The radius settings serve both the relaxation and the radius output attribute, so their
    // controls go dead when both are off.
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
    // The scale has no effect on a forced total, where the point count is given, nor on counts
    // read from an attribute; hence the one is disabled and the other hidden.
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

// One cook's snapshot of the parameters, with clamping and mode rules already applied, so that the
// steps of cook need not read the parameter list again.
struct CookParms {
    TrackedString group;
    int mode = sc::kByDensity;
    // True in by-density mode alone, and there only with the total forced and independent voxels
    // off; cook branches on this without testing the mode again.
    bool forcedTotal = false;
    int64_t npts = 0;
    double densityScale = 0;
    uint64_t seedWord = 0;
    bool useDensityTexture = false;
    TrackedString uvAttrib;
    bool useDensityAttrib = false;
    TrackedString densityAttrib;
    bool useAreaAttrib = false;
    TrackedString areaAttrib;
    TrackedString primCountAttrib;
    bool overridePrimSeed = false;
    TrackedString primSeedAttrib;
    bool useLimit = false;
    int64_t limit = 0;
    bool randomizeOrder = false;
    bool relax = false;
    int64_t relaxIterations = 0;
    bool geometricNormals = false;
    sc::RadiusSettings radius;
    bool radiusInTextureSpace = false;
    // Parallel to kOutputSpecs. A name can be stored in outputNames and still be refused, so test
    // this flag before using the name.
    std::array<bool, 5> outputEnabled{};
    std::array<TrackedString, 5> outputNames;
    // Filled in the order of kTransferPatterns: detail, primitive, point, vertex.
    sc::TransferPatterns transferPatterns;
    TrackedString detailAsDetail;
};

// Turns every integer into one of the three modes: values beyond kTextureSpace count as texture
// space, and anything else that is not kCountPerPrimitive, negative values included, becomes by
// density.
int modeOf(int64_t g) {
    if (g >= sc::kTextureSpace) {
        return sc::kTextureSpace;
    }
    return g == sc::kCountPerPrimitive ? sc::kCountPerPrimitive : sc::kByDensity;
}

// Letters, digits and "_", not starting with a digit, not "P", not taken
// by an earlier entry.
void resolveOutputNames(const params::ParmsList& list, CookParms& c) {
    for (size_t k = 0; k < std::size(kOutputSpecs); ++k) {
        // An entry switched off keeps an empty name and a false flag, so it does not block a later
        // entry from using the same name.
        if (!params::readToggle(list, kOutputSpecs[k].toggle)) {
            continue;
        }
        c.outputNames[k] = params::readText(list, kOutputSpecs[k].nameParm);
        const TrackedString& name = c.outputNames[k];
        bool taken = false;
        for (size_t j = 0; j < k; ++j) {
            // Only accepted earlier entries reserve their name. With density and radius both set
            // to "pscale", density wins and radius is dropped; with the density toggle off, radius
            // gets the name.
            taken = taken || (c.outputEnabled[j] && c.outputNames[j] == name);
        }
        c.outputEnabled[k] = !name.empty() && isValidName(name) && name != "P" && !taken;
    }
}

CookParms readParms(const params::ParmsList& list) {
    CookParms c;
    c.group = params::readText(list, kGroup);
    c.mode = modeOf(params::readInt(list, kGenerateBy));
    c.forcedTotal = c.mode == sc::kByDensity && params::readToggle(list, kForceTotal) &&
                    !params::readToggle(list, kIndepVoxel);
    // The value is narrowed to 32 bits before the clamp, so 3000000000 wraps to -1294967296 and
    // ends as 0 points.
    c.npts = std::max<int64_t>(static_cast<int32_t>(params::readInt(list, kNpts)), 0);
    const double scale = static_cast<double>(params::readSingle(list, kDensityScale));
    // Written as a comparison so that a NaN also ends as 0, along with negative values.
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
    // A limit of 0 is kept as a real limit: with the toggle on it brings a forced total down to 0.
    c.limit = std::max<int64_t>(params::readInt(list, kEmergencyLimit), 0);
    c.randomizeOrder = params::readToggle(list, kRandomizeOrder);
    c.relax = params::readToggle(list, kRelaxPoints);
    c.relaxIterations = params::readInt(list, kRelaxIterations);
    c.geometricNormals = params::readToggle(list, kUseGeometricNormals);
    c.radius.scale = std::max(static_cast<double>(params::readSingle(list, kScaleRadiiBy)), 0.0);
    c.radius.useMax = params::readToggle(list, kUseMaxRadius);
    c.radius.maxRadius = std::max(static_cast<double>(params::readSingle(list, kMaxRadius)), 0.0);
    // Cleared outside texture space, so that the density and radius writers can take the flag as
    // it is.
    c.radiusInTextureSpace = c.mode == sc::kTextureSpace && params::readToggle(list, kRadiusInTextureSpace);
    resolveOutputNames(list, c);
    for (size_t k = 0; k < c.transferPatterns.size(); ++k) {
        c.transferPatterns[k] = params::readText(list, kTransferPatterns[k]);
    }
    c.detailAsDetail = params::readText(list, kDetailAttribsAsDetail);
    return c;
}

// A numeric attribute of that owner and name, or null.
const geo::Attribute* numericAttribute(const geo::Detail& d, geo::AttributeOwner owner, std::string_view name,
                                       int64_t minTuple = 1) {
    // A string attribute, or one with too few components, is treated as absent, which lets callers
    // go on to the next owner. The uv lookups ask for at least 2 components and the normals for 3.
    const geo::Attribute* a = d.findAttribute(owner, name);
    return a && a->storage != geo::Storage::String && a->tupleSize >= minTuple ? a : nullptr;
}

// The selected primitives with two or more vertices, ascending; none when
// that is every primitive.
void listSelected(const geo::Detail& src, geo::ElementGroup& group, TrackedVector<int64_t>& selected,
                  bool& all) {
    selected.clear();
    const int64_t count = src.primitiveCount();
    // The shortcut needs an unordered group that holds every primitive; an ordered one goes
    // through the listing below, which yields ascending numbers too. With no primitives and an
    // empty unordered group the result is all, with zero slots.
    all = !group.ordered && group.memberCount() == count;
    // One primitive with fewer than two vertices ends the shortcut. If primitive 2 of five has a
    // single vertex and all are in the group, the loop stops there and the list becomes 0, 1, 3,
    // 4.
    for (int64_t p = 0; all && p < count; ++p) {
        all = src.primitiveInfo(p).vertexCount >= 2;
    }
    // The list stays empty here, so the caller must look at all before it takes the size of
    // selected as the number of slots.
    if (all) {
        return;
    }
    for (int64_t p = 0; p < count; ++p) {
        if (group.contains(p) && src.primitiveInfo(p).vertexCount >= 2) {
            selected.push_back(p);
        }
    }
}

sc::NormalSource normalSource(const geo::Detail& src, bool none) {
    sc::NormalSource n;
    n.detail = &src;
    // No attribute is looked up in this case, even if the input has an N; relaxation is then
    // handed the detail alone.
    if (none) {
        return n;
    }
    // Vertex normals win over point normals. isVertex is set before the fallback, so it stays
    // false when N comes from the points.
    n.N = numericAttribute(src, geo::AttributeOwner::Vertex, "N", 3);
    n.isVertex = n.N != nullptr;
    if (!n.N) {
        n.N = numericAttribute(src, geo::AttributeOwner::Point, "N", 3);
    }
    return n;
}

// The output point attribute of entry k, kept when it already has the
// entry's storage and size.
geo::Attribute* outputAttribute(geo::Detail& out, const OutputAttribSpec& spec, const TrackedString& name) {
    // Works on the attribute lists of the output after the transfers, where an attribute of this
    // name may or may not exist already.
    geo::Attribute* a = out.findAttribute(geo::AttributeOwner::Point, name);
    if (a && a->storage == spec.storage && a->tupleSize == spec.tupleSize) {
        // A reused attribute loses its former type info, so its old meaning does not stick to the
        // new values.
        a->typeInfo = 0;
        return a;
    }
    // The mismatched attribute has to go first, because the writers fetch the values by the
    // storage type of the table.
    if (a) {
        out.attributes(geo::AttributeOwner::Point).remove(name);
    }
    return out.addAttribute(geo::AttributeOwner::Point, name, spec.storage, spec.tupleSize, 0, nullptr);
}

template <class T>
geo::PageAttribute<T>& store(geo::Attribute& a) {
    // T must be the type the attribute really holds; std::get throws on a mismatch instead of
    // converting.
    return std::get<geo::PageAttribute<T>>(a.values);
}

// The texture, density, area, count and seed attributes that the mode
// uses. Returns the failure text, or null.
const char* findModeAttributes(const geo::Detail& src, const CookParms& c, sc::InputSurface& surface,
                               sc::PrimContext& prims, const geo::Attribute*& countAttribute,
                               TrackedString& message) {
    if (c.mode == sc::kTextureSpace) {
        // The point attribute is tried only when no vertex attribute fits, and uvIsVertex is
        // cleared along with that, since the same pointer is indexed differently for the two
        // owners.
        surface.uv = numericAttribute(src, geo::AttributeOwner::Vertex, c.uvAttrib, 2);
        if (!surface.uv) {
            surface.uv = numericAttribute(src, geo::AttributeOwner::Point, c.uvAttrib, 2);
            surface.uvIsVertex = false;
        }
        if (!surface.uv) {
            // The text is built in the caller's string because the returned pointer has to outlive
            // this function; the other failure texts are literals and need no storage.
            message = "Couldn't find texture attribute (";
            message += c.uvAttrib;
            message += ") for mapping from texture space to geometry.";
            return message.c_str();
        }
    }
    if (c.mode == sc::kByDensity && c.useDensityAttrib) {
        // The first numeric match wins, from the finest owner to the coarsest, so a vertex density
        // hides a detail density of the same name. Finding none is not a failure: prims.density
        // keeps its initial state.
        for (geo::AttributeOwner owner : {geo::AttributeOwner::Vertex, geo::AttributeOwner::Point,
                                          geo::AttributeOwner::Primitive, geo::AttributeOwner::Detail}) {
            if (const geo::Attribute* a = numericAttribute(src, owner, c.densityAttrib)) {
                prims.density = {a, owner};
                break;
            }
        }
    }
    if (c.mode == sc::kByDensity && c.useAreaAttrib) {
        // Unlike the density, a requested area attribute that is absent or not numeric fails the
        // cook.
        prims.area = numericAttribute(src, geo::AttributeOwner::Primitive, c.areaAttrib);
        if (!prims.area) {
            return "Invalid primitive area attribute specified.  It must be a numeric primitive attribute.";
        }
    }
    if (c.mode == sc::kCountPerPrimitive) {
        countAttribute = numericAttribute(src, geo::AttributeOwner::Primitive, c.primCountAttrib);
        if (!countAttribute) {
            return "Invalid point count per primitive attribute specified.  It must be a numeric primitive "
                   "attribute.";
        }
    }
    // A missing seed attribute is tolerated and leaves primSeed null. Texture space does not look
    // for one at all.
    if (c.mode != sc::kTextureSpace && c.overridePrimSeed) {
        prims.primSeed = numericAttribute(src, geo::AttributeOwner::Primitive, c.primSeedAttrib);
    }
    return nullptr;
}

// Each enabled output attribute, in table order.
void writeOutputAttributes(geo::Detail& out, const CookParms& c, const sc::PointSources& points,
                           const sc::DensityContext& density) {
    for (int k = 0; k < static_cast<int>(std::size(kOutputSpecs)); ++k) {
        if (!c.outputEnabled[static_cast<size_t>(k)]) {
            continue;
        }
        // The attribute is created before the test for points, so an empty result still carries
        // every enabled attribute with its proper storage and size.
        geo::Attribute& a = *outputAttribute(out, kOutputSpecs[k], c.outputNames[static_cast<size_t>(k)]);
        if (points.count <= 0) {
            continue;
        }
        switch (k) {
            case kPrimNumEntry:
                sc::writePrimNumber(store<int>(a), points);
                break;
            case kPrimUvwEntry:
                sc::writePrimUVW(store<float>(a), points);
                break;
            case kDensityEntry:
                // Density and radius are worked out from the density context rather than copied,
                // so the context must still describe the ranges these points were generated from.
                sc::writeDensity(store<float>(a), points, density, c.radiusInTextureSpace);
                break;
            case kRadiusEntry:
                sc::writeRadius(store<float>(a), points, density, c.radiusInTextureSpace, c.radius);
                break;
            case kIdEntry:
                sc::writeId(store<int>(a), points);
                break;
            default:
                break;
        }
    }
}

// Waits for a task group however the scope ends; on the way out of a
// failure the group's own failure gives way to the one under way.
struct WaitOnExit {
    tbb::task_group& group;
    // A task group must be waited for before it is destroyed, and a task still running would go on
    // using locals of the cook that are gone. The empty catch is needed because an exception that
    // leaves a destructor ends the program.
    ~WaitOnExit() {
        try {
            group.wait();
        } catch (...) {
        }
    }
};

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
    // The next cook builds a fresh scratch through scratch(), so this costs reallocation and no
    // results.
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
    // The code below dereferences the pointer without another test, so it relies on failCook not
    // returning.
    if (!in) {
        failCook("Not enough sources specified.");
    }
    const CookParms c = readParms(parms());
    sc::ScatterScratch& s = scratch();
    const geo::Detail* src = in;
    // Curves are turned into polygons in a detail owned by the scratch, and src points there for
    // the rest of the cook. Group selection, attribute lookup and transfer all go through src, so
    // that primitive numbers mean the same thing in each step.
    if (in->hasCurveData()) {
        s.curveDetail = makeTracked<geo::Detail>(strings());
        geo::curve::convertToPolygons(*s.curveDetail, *in, &sc::sampleCurve, true);
        src = s.curveDetail.get();
    }
    if (c.mode == sc::kTextureSpace && c.useDensityTexture) {
        failCook("Density textures are not supported.");
    }

    selectPrimitivesOrAll(*src, c.group, s.primitiveGroup);
    bool all = false;
    listSelected(*src, s.primitiveGroup, s.selected, all);
    // From here on a slot is a position in the list of usable primitives, not a primitive number.
    // With 0, 1, 3, 4 selected there are four slots, and slot 2 stands for primitive 3.
    const int64_t slotCount = all ? src->primitiveCount() : static_cast<int64_t>(s.selected.size());

    sc::InputSurface surface;
    surface.detail = src;
    surface.positions = &std::get<geo::PageAttribute<float>>(src->P()->values);
    // A null map means that slot and primitive number are equal, which spares the list when all
    // primitives are used.
    surface.primitiveMap = all ? nullptr : s.selected.data();
    sc::tabulateSurface(surface, slotCount, s.slotRecords, s.vertexPositions);
    sc::PrimContext prims;
    // prims keeps a pointer to the local surface, so the uv attribute that findModeAttributes sets
    // on it afterwards is seen through prims as well.
    prims.surface = &surface;
    prims.seedWord = c.seedWord;
    const geo::Attribute* countAttribute = nullptr;
    if (const char* failure = findModeAttributes(*src, c, surface, prims, countAttribute, errorText())) {
        failCook(failure);
    }

    s.weights.resize(static_cast<size_t>(slotCount));
    // The scratch still holds the previous cook's ranges. The extra place reserved is for the
    // closing entry added once the points are counted.
    s.ranges.clear();
    s.ranges.reserve(static_cast<size_t>(slotCount) + 1);
    int64_t n = 0;
    double forcedDensity = 0;
    const CookStop stop = cookStop(*this);
    // The shuffle's order needs only the seed and the point count: once the
    // count is known and every per-point array holds it, the order is found
    // beside the draws, the generation and the relaxation. A forced total
    // is known before its draws; they leave it or give no points at all.
    const bool relaxRequested = c.relax && c.relaxIterations > 0;
    tbb::task_group shuffling;
    // Declared after the task group and after stop, so it is destroyed before them: on any exit, a
    // failure included, the task ends while everything it refers to is still alive.
    const WaitOnExit shufflingDone{shuffling};
    // Sizes the per-point arrays and then starts the shuffle task. It is called at most once per
    // cook.
    auto sizeAndShuffle = [&](int64_t count) {
        s.pointPrim.resize(static_cast<size_t>(count));
        s.pointU.resize(static_cast<size_t>(count));
        s.pointV.resize(static_cast<size_t>(count));
        if (c.randomizeOrder && count >= 2) {
            // Without relaxation, generation writes into these records while the task is running,
            // so they get their size before it starts; growing them later would move memory in
            // use. With relaxation they are filled by packPoints after the wait.
            if (!relaxRequested) {
                s.shuffle.points.resize(static_cast<size_t>(count));
            }
            // The count is a parameter of the enclosing lambda and is gone before the task may
            // run, so it is captured by value, as the seed is; the scratch and stop outlive the
            // task and go by reference.
            shuffling.run([&s, &stop, seedWord = c.seedWord, count] {
                sc::shuffleOrder(seedWord, count, s.shuffle, stop);
            });
        }
    };
    if (c.forcedTotal) {
        sc::weighPrimitives(prims, slotCount, s.weights.data());
        // The limit trims a forced total instead of failing the cook: 5000 points with a limit of
        // 2000 give 2000.
        const int64_t total = c.useLimit ? std::min(c.limit, c.npts) : c.npts;
        // Without slots there is nothing to place points on, so no task starts and n becomes 0
        // whatever total was asked for.
        if (slotCount > 0) {
            sizeAndShuffle(total);
        }
        // The draws fill pointPrim directly, which is why the arrays were sized first. Their
        // result can be 0 even with a positive total, and forcedDensity is set here for the
        // density context below.
        n = slotCount > 0 ? sc::distributeForcedTotal(s.weights, total, c.seedWord, s.pointPrim, s.ranges,
                                                      forcedDensity, stop)
                          : 0;
    } else {
        // Here the weights hold point counts per slot, and the number of points is known only
        // after budgetCounts has applied the limit, so the sizing and the shuffle come afterwards.
        sc::countPoints(prims, countAttribute, c.densityScale, slotCount, s.weights.data());
        n = sc::budgetCounts(s.weights, c.useLimit, c.limit, s.ranges);
        // A negative result is the sign for too many points; the test must precede the conversion
        // to an unsigned size.
        if (n < 0) {
            failCook("Too many points to scatter.");
        }
        sizeAndShuffle(n);
    }
    // The closing entry marks the end of both slots and points: 4 slots with 1000 points end with
    // {4, 1000}. It is left out of rangeCount, so readers may look one entry past the last range.
    s.ranges.push_back({static_cast<int32_t>(slotCount), static_cast<int32_t>(n)});
    const auto rangeCount = static_cast<int64_t>(s.ranges.size()) - 1;
    // Changes nothing when the count equals what sizeAndShuffle was given. It matters when a
    // forced total produced no points, or when no slots exist and the arrays still have the size
    // of an earlier cook. The shuffle task is handed s.shuffle alone, so these arrays may change
    // while it runs.
    s.pointPrim.resize(static_cast<size_t>(n));
    s.pointU.resize(static_cast<size_t>(n));
    s.pointV.resize(static_cast<size_t>(n));
    sc::GenerationInput generation;
    generation.primitives = prims;
    generation.ranges = s.ranges.data();
    generation.rangeCount = rangeCount;
    generation.chunkCount = sc::chunkCountFor(rangeCount);
    generation.stop = stop;
    // The buffers grow but do not shrink, which keeps their memory for later cooks with more
    // chunks.
    if (s.chunkBuffers.size() < static_cast<size_t>(generation.chunkCount)) {
        s.chunkBuffers.resize(static_cast<size_t>(generation.chunkCount));
    }
    // Shuffled without relaxation, the points are generated with their
    // positions straight into the records that the shuffle moves.
    const bool shuffled = c.randomizeOrder && n >= 2;
    const bool relaxing = relaxRequested && n >= 2;
    // The pointers are taken after the last resize; any later growth of these arrays would leave
    // them dangling.
    sc::PointArrays arrays{s.pointPrim.data(), s.pointU.data(), s.pointV.data()};
    if (shuffled && !relaxing) {
        arrays.placed = s.shuffle.points.data();
    }

    sc::DensityContext density;
    density.mode = c.mode;
    density.surface = &surface;
    density.ranges = s.ranges.data();
    density.rangeCount = rangeCount;
    density.densityScale = c.densityScale;
    density.forcedTotal = c.forcedTotal;
    density.forcedDensity = forcedDensity;
    density.density = prims.density;

    sc::generatePoints(generation, s.chunkBuffers, arrays);
    // Relaxation runs on the unshuffled points, beside the shuffle task, and has to finish before
    // the positions are packed.
    if (relaxing) {
        sc::RelaxSettings relax;
        relax.iterations = c.relaxIterations;
        relax.radius = c.radius;
        relax.ownPrimitive = c.mode == sc::kCountPerPrimitive;
        relax.stop = stop;
        sc::relaxPoints(s, surface, slotCount, density,
                        normalSource(*src, c.mode == sc::kTextureSpace || c.geometricNormals), relax);
    }
    // The order and its records may be read only after this. A failure inside the task is rethrown
    // here, while the output is still untouched.
    shuffling.wait();
    const sc::PointSources points{&surface, s.pointPrim.data(), s.pointU.data(), s.pointV.data(), n};
    // Relaxation moves points, so their records can be packed only now. Without it, generatePoints
    // has already filled them.
    if (shuffled && relaxing) {
        sc::packPoints(points, s.shuffle);
    }

    // The last check before the output is opened: a cook stopped up to this point leaves the
    // previous output as it was.
    stop.check();
    geo::Detail& out = writableOutput();
    sc::resetOutput(out, n);
    // The points view refers to these same three arrays and feeds every transfer below, so from
    // here on they must be in the order of the written positions, or attributes would land on the
    // wrong points.
    if (shuffled) {
        sc::writeShuffledPoints(out.positions(), s.shuffle, s.pointPrim.data(), s.pointU.data(),
                                s.pointV.data(), n);
    } else {
        sc::writeOutputPositions(out.positions(), points);
    }
    stop.check();

    // Names claimed by the enabled output attributes are kept out of the transfer, so that an
    // input attribute of the same name does not compete with the generated values.
    TrackedVector<TrackedString> excluded;
    for (size_t k = 0; k < c.outputNames.size(); ++k) {
        if (c.outputEnabled[k]) {
            excluded.push_back(c.outputNames[k]);
        }
    }
    sc::buildTransferList(s.transferList, *src, c.transferPatterns, excluded);
    sc::transferAttributes(out, s.transferList, points, s.valueBuffer);
    stop.check();
    sc::transferGroups(out, *src, c.transferPatterns, points);
    sc::copyDetailAttributes(out, *src, c.detailAsDetail, s.valueBuffer);

    // Runs after the transfers, so the generated attributes have the last word on their names.
    writeOutputAttributes(out, c, points, density);
    // Reached only when no step above failed or was stopped, so an abandoned cook is not counted.
    countCook();
}

TrackedPtr<NodeBase> makeScatter(const NodeArgs& args) {
    return makeSopNode<Scatter>(args);
}

}  // namespace zv
