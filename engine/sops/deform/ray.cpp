#include "sops/deform/ray.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <tbb/parallel_invoke.h>

#include "core/group_type_selection.h"
#include "core/type_info.h"
#include "core/valid_name.h"
#include "geo/normals/normals.h"
#include "geo/ray/hit_import.h"
#include "geo/ray/hit_writers.h"
#include "geo/ray/point_hits.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/shared_menus.h"
#include "nodes/params/template.h"
#include "nodes/params/type_codes.h"
#include "sops/deform/ray_pending_writes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

constexpr const char* kGroup = "group";
constexpr const char* kEntity = "entity";
constexpr const char* kCollision = "collision";
constexpr const char* kMethod = "method";
constexpr const char* kDirMethod = "dirmethod";
constexpr const char* kDir = "dir";
constexpr const char* kDirAttrib = "dirattrib";
constexpr const char* kReverseRays = "reverserays";
constexpr const char* kBidirectionalResult = "bidirectionalresult";
constexpr const char* kDoTrans = "dotrans";
constexpr const char* kShowGuide = "showguide";
constexpr const char* kLookFar = "lookfar";
constexpr const char* kRTolerance = "rtolerance";
constexpr const char* kScale = "scale";
constexpr const char* kLift = "lift";
constexpr const char* kBias = "bias";
constexpr const char* kMaxRayDistCheck = "maxraydistcheck";
constexpr const char* kMaxRayDist = "maxraydist";
constexpr const char* kSample = "sample";
constexpr const char* kJitter = "jitter";
constexpr const char* kSeed = "seed";
constexpr const char* kCombineType = "combinetype";
constexpr const char* kPutNml = "putnml";
constexpr const char* kPutDist = "putdist";
constexpr const char* kNewGrp = "newgrp";
constexpr const char* kHitGrp = "hitgrp";
constexpr const char* kUsePrimNumAttrib = "useprimnumattrib";
constexpr const char* kPrimNumAttrib = "primnumattrib";
constexpr const char* kUsePrimUvwAttrib = "useprimuvwattrib";
constexpr const char* kPrimUvwAttrib = "primuvwattrib";
constexpr const char* kGetPtAttribs = "getptattribs";
constexpr const char* kPtAttribNames = "ptattribnames";
constexpr const char* kVertexAttribNames = "vertexattribnames";
constexpr const char* kPrimitiveAttribNames = "primitiveattribnames";
constexpr const char* kDetailAttribNames = "detailattribnames";
constexpr const char* kGetHitGroups = "gethitgroups";
constexpr const char* kPtGroupNames = "ptgroupnames";
constexpr const char* kVertexGroupNames = "vertexgroupnames";
constexpr const char* kPrimitiveGroupNames = "primitivegroupnames";

constexpr const char* kNotProject = "{ method != project }";

const char* const kInputLabels[] = {"Ray Points or Primitives", "Collision Primitives"};

constexpr int32_t kMaxPrimitives = 536870911;
constexpr int kFolderKind = 1;

constexpr MenuEntry kMethodMenu[] = {{0, "minimum", "Minimum Distance"}, {1, "project", "Project Rays"}};
constexpr MenuEntry kDirMethodMenu[] = {
    {0, "vector", "Vector"}, {1, "normal", "Normal"}, {2, "attribute", "Attribute"}};
constexpr MenuEntry kReverseRaysMenu[] = {
    {0, "off", "Forward"}, {1, "on", "Reverse"}, {2, "bidirectional", "Bidirectional"}};
constexpr MenuEntry kBidirectionalMenu[] = {{0, "closest", "Closest hit"}, {1, "farthest", "Farthest hit"}};
constexpr MenuEntry kCombineMenu[] = {{0, "average", "Average"},
                                      {1, "median", "Median"},
                                      {2, "shortest", "Shortest"},
                                      {3, "longest", "Longest"}};

void declareParms(params::ParmsList& list) {
    params::addStringParm(list, kGroup, "Group", "");
    addMenu(list, kEntity, "Entity", params::kPrimitivesOrPoints, 0);
    params::addStringParm(list, kCollision, "Collision Group", "");
    addMenu(list, kMethod, "Method", kMethodMenu, 1);
    addMenu(list, kDirMethod, "Direction Source", kDirMethodMenu, 1).hideWhen(kNotProject);
    const double zeros[] = {0, 0, 0};
    params::addFloatParm(list, kDir, "Direction", zeros, 3)
        .setRange(-1, 1, 0, 0)
        .hideWhen("{ method != project } { dirmethod != vector }");
    params::addStringParm(list, kDirAttrib, "Direction Attribute", "N")
        .hideWhen("{ method != project } { dirmethod != attribute }");
    params::ParmHandle reverse = addMenu(list, kReverseRays, "Direction Type", kReverseRaysMenu, 0);
    reverse.hideWhen(kNotProject);
    reverse.tmpl->joinNext = true;
    params::ParmHandle result =
        addMenu(list, kBidirectionalResult, "Bidirectional Ray Result", kBidirectionalMenu, 0);
    result.hideWhen("{ method != project } { reverserays != bidirectional }");
    result.tmpl->labelNone = true;
    params::addToggleParm(list, kDoTrans, "Transform Points", 1);
    params::addToggleParm(list, kShowGuide, "Show Guide Geometry", 1);

    params::addFolderParm(list, "folder0", "Intersection Options", kFolderKind);
    params::addToggleParm(list, kLookFar, "Intersect Farthest Surface", 0).hideWhen(kNotProject);
    params::addFloatParm(list, kRTolerance, "Ray Tolerance", 0.01).setRange(0, 1, 1, 1).hideWhen(kNotProject);
    params::addFloatParm(list, kScale, "Scale", 1).setRange(0, 10, 0, 0).disableWhen("{ dotrans == 0 }");
    params::addFloatParm(list, kLift, "Lift", 0).setRange(0, 10, 0, 0);
    params::addFloatParm(list, kBias, "Bias", 0).setRange(0, 10, 0, 0).hideWhen(kNotProject);
    params::addRowToggle(list, kMaxRayDistCheck, "Max Distance", 0);
    params::addFloatParm(list, kMaxRayDist, "Max Distance", 0)
        .setRange(0, 10, 0, 0)
        .disableWhen("{ maxraydistcheck == 0 }");
    params::addFolderParm(list, "folder8", "Samples", kFolderKind).hideWhen(kNotProject);
    const int one = 1;
    params::addIntParm(list, kSample, "Sample", &one, 1).setRange(1, 100, 1, 0).disableWhen(kNotProject);
    params::addFloatParm(list, kJitter, "Jitter Scale", 0).setRange(0, 10, 0, 0);
    params::addIntParm(list, kSeed, "Seed", &one, 1).setRange(0, 10, 1, 0);
    addMenu(list, kCombineType, "Combine Samples", kCombineMenu, 0);
    list.endFolder();
    list.endFolder();

    params::addFolderParm(list, "folder1", "Output", kFolderKind);
    params::addToggleParm(list, kPutNml, "Point Intersection Normal", 0);
    params::addToggleParm(list, kPutDist, "Point Intersection Distance", 0);
    params::addToggledString(list, kNewGrp, "Create Point Group", 0, kHitGrp, "Ray Hit Group", "rayHitGroup");
    params::addToggledString(list, kUsePrimNumAttrib, "Use Prim Num Attribute", 0, kPrimNumAttrib,
                             "Prim Num Attribute", "hitprim");
    params::addToggledString(list, kUsePrimUvwAttrib, "Use Prim UVW Attribute", 0, kPrimUvwAttrib,
                             "Prim UVW Attribute", "hitprimuv");
    params::addFolderParm(list, "folder2", "Import Hit Attributes", kFolderKind);
    params::addToggleParm(list, kGetPtAttribs, "Import Attributes from Hits", 0);
    constexpr const char* kNoAttribs = "{ getptattribs == 0 }";
    params::addStringParm(list, kPtAttribNames, "Point Attributes", "*").disableWhen(kNoAttribs);
    params::addStringParm(list, kVertexAttribNames, "Vertex Attributes", "").disableWhen(kNoAttribs);
    params::addStringParm(list, kPrimitiveAttribNames, "Primitive Attributes", "").disableWhen(kNoAttribs);
    params::addStringParm(list, kDetailAttribNames, "Detail Attributes", "").disableWhen(kNoAttribs);
    list.endFolder();
    params::addFolderParm(list, "folder3", "Import Hit Groups", kFolderKind);
    params::addToggleParm(list, kGetHitGroups, "Import Groups from Hits", 0);
    constexpr const char* kNoGroups = "{ gethitgroups == 0 }";
    params::addStringParm(list, kPtGroupNames, "Point Groups", "*").disableWhen(kNoGroups);
    params::addStringParm(list, kVertexGroupNames, "Vertex Groups", "").disableWhen(kNoGroups);
    params::addStringParm(list, kPrimitiveGroupNames, "Primitive Groups", "").disableWhen(kNoGroups);
    list.endFolder();
    list.endFolder();
}

struct CookParms {
    TrackedString collision;
    TrackedString group;
    bool pointEntity = false;
    geo::ray::PointHitSettings search;
    TrackedString dirAttrib;
    bool importAttribs = false;
    bool importGroups = false;
    geo::ray::ImportPatterns imports;
    bool putNormal = false;
    bool putDist = false;
    bool newGroup = false;
    TrackedString hitGroup;
    bool usePrimNum = false;
    TrackedString primNum;
    bool usePrimUvw = false;
    TrackedString primUvw;
};

CookParms readParms(const params::ParmsList& list) {
    CookParms c;
    c.collision = params::readText(list, kCollision);
    c.group = params::readText(list, kGroup);
    c.pointEntity = params::readInt(list, kEntity) == 1;
    geo::ray::PointHitSettings& s = c.search;
    s.method = static_cast<int>(params::readInt(list, kMethod));
    s.dirSource = static_cast<int>(params::readInt(list, kDirMethod));
    s.dirType = static_cast<int>(params::readInt(list, kReverseRays));
    s.farthest = params::readInt(list, kBidirectionalResult) == 1;
    s.moves = params::readToggle(list, kDoTrans);
    s.scale = params::readFloat(list, kScale);
    s.lift = params::readFloat(list, kLift);
    s.maxDistance =
        params::readToggle(list, kMaxRayDistCheck) ? params::readFloat(list, kMaxRayDist) : geo::ray::kInf;
    s.dir = {params::readFloat(list, kDir), params::readFloat(list, kDir, 1),
             params::readFloat(list, kDir, 2)};
    geo::ray::CastSettings& cast = s.cast;
    cast.lookfar = params::readToggle(list, kLookFar);
    cast.tmin = std::max(0.0, params::readFloat(list, kBias));
    cast.tmax = s.maxDistance;
    cast.samples = static_cast<int>(std::clamp<int64_t>(params::readInt(list, kSample), 1, 100));
    cast.jitter = params::readFloat(list, kJitter);
    cast.seed = params::readInt(list, kSeed);
    cast.combine = static_cast<int>(params::readInt(list, kCombineType));
    c.dirAttrib = params::readText(list, kDirAttrib);
    c.importAttribs = params::readToggle(list, kGetPtAttribs);
    c.importGroups = params::readToggle(list, kGetHitGroups);
    const char* const attribPatterns[] = {kPtAttribNames, kVertexAttribNames, kPrimitiveAttribNames,
                                          kDetailAttribNames};
    const char* const groupPatterns[] = {kPtGroupNames, kVertexGroupNames, kPrimitiveGroupNames};
    for (int i = 0; i < 4; ++i) {
        c.imports.attributes[i] = params::readText(list, attribPatterns[i]);
    }
    for (int i = 0; i < 3; ++i) {
        c.imports.groups[i] = params::readText(list, groupPatterns[i]);
    }
    c.imports.vertexPattern = c.importAttribs && !c.imports.attributes[1].empty();
    c.putNormal = params::readToggle(list, kPutNml);
    c.putDist = params::readToggle(list, kPutDist);
    c.newGroup = params::readToggle(list, kNewGrp);
    c.hitGroup = params::readText(list, kHitGrp);
    c.usePrimNum = params::readToggle(list, kUsePrimNumAttrib);
    c.primNum = params::readText(list, kPrimNumAttrib);
    c.usePrimUvw = params::readToggle(list, kUsePrimUvwAttrib);
    c.primUvw = params::readText(list, kPrimUvwAttrib);
    return c;
}

// The direction attribute: a numeric point attribute of three or more components.
const geo::Attribute* directionAttribute(const geo::Detail& d, std::string_view name) {
    const geo::Attribute* a = d.findAttribute(geo::AttributeOwner::Point, name);
    return a && a->storage != geo::Storage::String && a->tupleSize >= 3 ? a : nullptr;
}

}  // namespace

void Ray::prepareCollision(const geo::Detail& collision, const TrackedString& pattern) {
    Scratch& s = *scratch_;
    const int64_t primCount = collision.primitiveCount();
    s.collisionGroup.resize(primCount);
    s.collisionGroup.clear();
    bool all = true;
    if (!geo::selectElements(collision, pattern, geo::GroupTypeParm::Prims, geo::AttributeOwner::Primitive,
                             s.collisionGroup, all, &errorText(), &usePatternScratch())) {
        failCook(errorText().c_str());
    }
    if (primCount > kMaxPrimitives) {
        failCook("Too many primitives.");
    }
    // The position copy needs nothing of the collision list.
    bool cornersFit = true;
    tbb::parallel_invoke([&] { s.copyPositions(collision); },
                         [&] { cornersFit = s.listPrims(collision, all); });
    if (!cornersFit) {
        failCook("Too many vertices.");
    }
    s.gatherCorners(collision);
    s.build();
}

namespace {

// The output point attribute of that name when keep accepts it (its type
// info then set to none unless asked to stay), else a new one.
template <class Keep>
geo::Attribute* outputAttribute(geo::Detail& out, std::string_view name, geo::Storage storage, int tuple,
                                int32_t typeInfo, const double* defaults, Keep&& keep) {
    geo::Attribute* a = out.findAttribute(geo::AttributeOwner::Point, name);
    if (a && keep(*a)) {
        return a;
    }
    if (a) {
        out.attributes(geo::AttributeOwner::Point).remove(name);
    }
    return out.addAttribute(geo::AttributeOwner::Point, name, storage, tuple, typeInfo, defaults);
}

}  // namespace

Ray::Ray(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 2, 1),
      pointSelection_(nullptr, {}, geo::AttributeOwner::Point, 0, false, false) {
    setInputLabels(kInputLabels, 2);
    declareParms(parms());
}

Ray::~Ray() = default;

void Ray::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

void Ray::cook() {
    if (!copyInputGeometry(*this, 0)) {
        failCook("Not enough sources specified.");
    }
    const geo::Detail* collision = inputGeo(1);
    if (!collision) {
        failCook("Not enough sources specified.");
    }
    // Kept from cook to cook so that its arrays keep their room; every stage
    // below sizes and writes what it uses.
    if (!scratch_) {
        scratch_ = makeTracked<Scratch>(strings());
    }
    Scratch& s = *scratch_;
    s.collisionGeometry = collision;
    CookParms c = readParms(parms());
    prepareCollision(*collision, c.collision);

    geo::Detail& out = writableOutput();
    const int64_t n = out.pointCount();
    pointSelection_.resize(n);
    pointSelection_.clear();
    bool all = true;
    if (!geo::selectElements(
            out, c.group, c.pointEntity ? geo::GroupTypeParm::Points : geo::GroupTypeParm::Prims,
            geo::AttributeOwner::Point, pointSelection_, all, &errorText(), &usePatternScratch())) {
        failCook(errorText().c_str());
    }
    geo::ray::PointHitSettings& search = c.search;
    search.everyPoint = all;
    search.group = &pointSelection_;
    if (search.method == geo::ray::kMethodProject && search.dirSource != geo::ray::kDirVector) {
        search.dirAttrib = directionAttribute(
            out, search.dirSource == geo::ray::kDirNormal ? std::string_view("N") : c.dirAttrib);
    }
    // The search writes every point's hit buffers.
    s.sizeHits(n);
    if (n > 0) {
        search.P = &out.positions();
        geo::ray::findAllPointHits(s, search, n);
    }

    if (c.importAttribs) {
        geo::ray::importAttributes(out, s, c.imports);
    }
    if (c.importGroups) {
        geo::ray::importGroups(out, s, c.imports);
    }
    // The writers below run side by side, each on its own attribute.
    RayPendingWrites writes;
    const auto existing = [&](std::string_view name) {
        return out.findAttribute(geo::AttributeOwner::Point, name);
    };
    if (c.putNormal) {
        const auto floating3 = [](const geo::Attribute& a) {
            return (a.storage == geo::Storage::Float || a.storage == geo::Storage::Double) &&
                   a.tupleSize == 3;
        };
        geo::Attribute* N = existing("N");
        if (!N || !floating3(*N)) {
            const double zeros[] = {0, 0, 0};
            N = outputAttribute(out, "N", geo::Storage::Float, 3, geo::kTypeInfoNormal, zeros,
                                [](const geo::Attribute&) { return false; });
            if (out.primitiveCount() > 0) {
                TrackedVector<double> normals;
                geo::normals::NormalScratch normalScratch;
                geo::normals::computePointNormals(*inputGeo(0), geo::normals::kWeightUniform, normals,
                                                  normalScratch);
                geo::ray::writeVectorArray(*N, reinterpret_cast<const math::Vec3d*>(normals.data()),
                                           std::min<int64_t>(n, static_cast<int64_t>(normals.size() / 3)));
            }
        }
        writes.add(N, [N, &s, n] { geo::ray::writeHitNormals(*N, s, n); });
    }
    if (c.putDist) {
        const double zero = 0;
        writes.runIfTargeted(existing("dist"));
        geo::Attribute* dist = outputAttribute(
            out, "dist", geo::Storage::Float, 1, geo::kTypeInfoNone, &zero,
            [](const geo::Attribute& a) { return a.storage == geo::Storage::Float && a.tupleSize == 1; });
        dist->typeInfo = geo::kTypeInfoNone;
        writes.add(dist, [dist, &s, n] { geo::ray::writeHitDistances(*dist, s, n); });
    }
    if (c.newGroup && !c.hitGroup.empty() && isValidName(c.hitGroup)) {
        geo::ElementGroup* group = out.groupTables[0].find(c.hitGroup);
        if (!group) {
            group = out.addGroup(geo::AttributeOwner::Point, c.hitGroup, false, false);
        }
        if (group) {
            for (int64_t p = 0; p < n; ++p) {
                if (s.processed[static_cast<size_t>(p)] == 0) {
                    continue;
                }
                if (s.hitPrim[static_cast<size_t>(p)] >= 0) {
                    group->add(p);
                } else if (group->contains(p)) {
                    group->remove(p);
                }
            }
        }
    }
    // "P" is never a target: it holds the positions just found.
    const auto usable = [](const TrackedString& name) {
        return isValidName(name) && name != "P";
    };
    if (c.usePrimNum && usable(c.primNum)) {
        const double none = -1;
        writes.runIfTargeted(existing(c.primNum));
        geo::Attribute* a = outputAttribute(
            out, c.primNum, geo::Storage::Int, 1, geo::kTypeInfoNone, &none,
            [](const geo::Attribute& a) { return a.storage == geo::Storage::Int && a.tupleSize == 1; });
        a->typeInfo = geo::kTypeInfoNone;
        writes.add(a, [a, &s, n] { geo::ray::writeHitPrims(*a, s, n); });
    }
    if (c.usePrimUvw && usable(c.primUvw)) {
        const double zeros[] = {0, 0, 0};
        writes.runIfTargeted(existing(c.primUvw));
        geo::Attribute* a = outputAttribute(
            out, c.primUvw, geo::Storage::Float, 3, geo::kTypeInfoNone, zeros,
            [](const geo::Attribute& a) { return a.storage == geo::Storage::Float && a.tupleSize == 3; });
        a->typeInfo = geo::kTypeInfoNone;
        writes.add(a, [a, &s, n] { geo::ray::writeHitUvw(*a, s, n); });
    }
    writes.run();
    countCook();
}

TrackedPtr<NodeBase> makeRay(const NodeArgs& args) {
    return makeSopNode<Ray>(args);
}

}  // namespace zv
