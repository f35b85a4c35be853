/*
 * Turns the node's parms and its two input geometries into one rayPoints call, and holds the
 * buffers that live from cook to cook. The constructor declares the parms; cook reads them back
 * into a fresh RaySettings, so no setting carries over from an earlier cook. Input 0 is copied to
 * the output first, then rayPoints works on that copy with both inputs, the settings, the scratch
 * and the point selection. Declaring and reading meet only through the parm names and the menu
 * numbers, so these two sides have to be changed together.
 */
#include "sops/deform/ray.h"

#include <algorithm>

#include "geo/ray/ray.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/shared_menus.h"
#include "nodes/params/template.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace gr = geo::ray;

// These names key the parms when declared and again when read. The condition strings below repeat
// them as plain text, so renaming one here also means editing the conditions: kDoTrans, for
// example, appears as "{ dotrans == 0 }" on the scale parm.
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

// Tests the token of entry 1 in kMethodMenu; renaming that token alone would break each condition
// built on it.
constexpr const char* kNotProject = "{ method != project }";

// Index order is input order: cook takes the points from input 0 and the collision geometry from
// input 1.
const char* const kInputLabels[] = {"Ray Points or Primitives", "Collision Primitives"};

constexpr int kFolderKind = 1;

// The leading number of an entry is the value that readParms casts to int and hands on without a
// range check. Renumbering entries therefore changes what rayPoints is asked to do, even if tokens
// and labels stay the same.
constexpr MenuEntry kMethodMenu[] = {{0, "minimum", "Minimum Distance"}, {1, "project", "Project Rays"}};
constexpr MenuEntry kDirMethodMenu[] = {
    {0, "vector", "Vector"}, {1, "normal", "Normal"}, {2, "attribute", "Attribute"}};
constexpr MenuEntry kReverseRaysMenu[] = {
    {0, "off", "Forward"}, {1, "on", "Reverse"}, {2, "bidirectional", "Bidirectional"}};
// readParms tests this menu for 1 only, so any other value counts as the closest hit.
constexpr MenuEntry kBidirectionalMenu[] = {{0, "closest", "Closest hit"}, {1, "farthest", "Farthest hit"}};
constexpr MenuEntry kCombineMenu[] = {{0, "average", "Average"},
                                      {1, "median", "Median"},
                                      {2, "shortest", "Shortest"},
                                      {3, "longest", "Longest"}};

// Call order matters here: a parm belongs to the folder that is open when it is added, and each
// addFolderParm needs its own endFolder.
void declareParms(params::ParmsList& list) {
    params::addStringParm(list, kGroup, "Group", "");
    addMenu(list, kEntity, "Entity", params::kPrimitivesOrPoints, 0);
    params::addStringParm(list, kCollision, "Collision Group", "");
    addMenu(list, kMethod, "Method", kMethodMenu, 1);
    // The default is entry 1, the normal, so a new node starts with both the direction vector and
    // the direction attribute hidden.
    addMenu(list, kDirMethod, "Direction Source", kDirMethodMenu, 1).hideWhen(kNotProject);
    const double zeros[] = {0, 0, 0};
    // The two brace groups are alternatives: the vector is hidden if rays are not projected, or if
    // they take their direction from elsewhere. The direction attribute and the bidirectional
    // result follow the same pattern.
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
    // The toggle and its value are separate parms; the value keeps its number while disabled, and
    // readParms decides by the toggle whether it counts.
    params::addRowToggle(list, kMaxRayDistCheck, "Max Distance", 0);
    params::addFloatParm(list, kMaxRayDist, "Max Distance", 0)
        .setRange(0, 10, 0, 0)
        .disableWhen("{ maxraydistcheck == 0 }");
    // Opens inside folder0, which is still open, so the two endFolder calls after the combine menu
    // close first this folder and then the outer one.
    params::addFolderParm(list, "folder8", "Samples", kFolderKind).hideWhen(kNotProject);
    // Serves as the default of both the sample count and the seed; integer defaults are passed by
    // address with a count.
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
    // Declares a toggle and a string in one call, the toggle's name first. Both names are read
    // separately in readParms.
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

// Collects the settings for one cook. The stop check is not a parm, so cook adds it to the result
// afterwards.
gr::RaySettings readParms(const params::ParmsList& list) {
    gr::RaySettings c;
    c.collision = params::readText(list, kCollision);
    c.group = params::readText(list, kGroup);
    c.pointEntity = params::readInt(list, kEntity) == 1;
    gr::PointHitSettings& s = c.search;
    s.method = static_cast<int>(params::readInt(list, kMethod));
    s.dirSource = static_cast<int>(params::readInt(list, kDirMethod));
    s.dirType = static_cast<int>(params::readInt(list, kReverseRays));
    s.farthest = params::readInt(list, kBidirectionalResult) == 1;
    s.moves = params::readToggle(list, kDoTrans);
    s.scale = params::readFloat(list, kScale);
    s.lift = params::readFloat(list, kLift);
    // With the toggle off the limit is infinite whatever number is stored: a stored 5 gives kInf
    // when off and 5 when on. The same limit becomes cast.tmax below, so the search and the cast
    // cannot disagree.
    s.maxDistance =
        params::readToggle(list, kMaxRayDistCheck) ? params::readFloat(list, kMaxRayDist) : gr::kInf;
    s.dir = {params::readFloat(list, kDir), params::readFloat(list, kDir, 1),
             params::readFloat(list, kDir, 2)};
    gr::CastSettings& cast = s.cast;
    cast.lookfar = params::readToggle(list, kLookFar);
    // A negative bias is raised to zero, so a ray never starts its valid range behind its origin:
    // -0.5 gives 0, while 0.25 stays 0.25.
    cast.tmin = std::max(0.0, params::readFloat(list, kBias));
    cast.tmax = s.maxDistance;
    // Clamping happens in 64 bits, before the narrowing cast, so a huge value cannot wrap:
    // 4294967297 becomes 100, where a plain cast to a 32-bit int would make it 1. Zero and
    // negative counts become 1, so at least one sample is requested.
    cast.samples = static_cast<int>(std::clamp<int64_t>(params::readInt(list, kSample), 1, 100));
    cast.jitter = params::readFloat(list, kJitter);
    cast.seed = params::readInt(list, kSeed);
    cast.combine = static_cast<int>(params::readInt(list, kCombineType));
    c.dirAttrib = params::readText(list, kDirAttrib);
    c.importAttributes = params::readToggle(list, kGetPtAttribs);
    c.importGroups = params::readToggle(list, kGetHitGroups);
    // Array position is the meaning here: attributes take point, vertex, primitive and detail at 0
    // to 3, groups take point, vertex and primitive at 0 to 2. The loops below copy by index, so
    // reordering a list would send a pattern to the wrong owner.
    const char* const attribPatterns[] = {kPtAttribNames, kVertexAttribNames, kPrimitiveAttribNames,
                                          kDetailAttribNames};
    const char* const groupPatterns[] = {kPtGroupNames, kVertexGroupNames, kPrimitiveGroupNames};
    for (int i = 0; i < 4; ++i) {
        c.imports.attributes[i] = params::readText(list, attribPatterns[i]);
    }
    for (int i = 0; i < 3; ++i) {
        c.imports.groups[i] = params::readText(list, groupPatterns[i]);
    }
    // Has to follow the loop that fills attributes[1], the vertex pattern. A pattern of "uv" sets
    // the flag only while attribute import is on; the text itself is read even when import is off.
    c.imports.vertexPattern = c.importAttributes && !c.imports.attributes[1].empty();
    c.putNormal = params::readToggle(list, kPutNml);
    c.putDist = params::readToggle(list, kPutDist);
    // The output names are filled in only when their toggle is on; otherwise the field keeps the
    // value a new RaySettings gives it. The two primitive attributes below work the same way.
    if (params::readToggle(list, kNewGrp)) {
        c.hitGroup = params::readText(list, kHitGrp);
    }
    if (params::readToggle(list, kUsePrimNumAttrib)) {
        c.primNum = params::readText(list, kPrimNumAttrib);
    }
    if (params::readToggle(list, kUsePrimUvwAttrib)) {
        c.primUvw = params::readText(list, kPrimUvwAttrib);
    }
    return c;
}

}  // namespace

// Two inputs and one output. The point selection starts with no elements, as no geometry is known
// yet; cook passes it to rayPoints.
Ray::Ray(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 2, 1),
      pointSelection_(nullptr, {}, geo::AttributeOwner::Point, 0, false, false) {
    setInputLabels(kInputLabels, 2);
    declareParms(parms());
}

Ray::~Ray() = default;

// Gives up only working memory: the next cook finds scratch_ null and makes a new one.
void Ray::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

// The output receives its copy of input 0 before input 1 is checked, so a cook that fails for lack
// of collision geometry has already made that copy.
void Ray::cook() {
    if (!copyInputGeometry(*this, 0)) {
        failCook("Not enough sources specified.");
    }
    const geo::Detail* collision = inputGeo(1);
    if (!collision) {
        // The code below relies on failCook leaving the function, since collision is dereferenced
        // without another test.
        failCook("Not enough sources specified.");
    }
    // Kept from cook to cook so that its arrays keep their room; every stage
    // sizes and writes what it uses.
    if (!scratch_) {
        scratch_ = makeTracked<Scratch>(strings());
    }
    gr::RaySettings settings = readParms(parms());
    settings.search.stop = cookStop(*this);
    // A null result means success; anything else is the text to fail with. The output already
    // holds the copied points, while input 0 is passed beside it as the source.
    if (const char* failure = gr::rayPoints(writableOutput(), *inputGeo(0), *collision, settings, *scratch_,
                                            pointSelection_, usePatternScratch(), errorText())) {
        failCook(failure);
    }
    // Reached only when no step has failed, so failed cooks are not counted.
    countCook();
}

TrackedPtr<NodeBase> makeRay(const NodeArgs& args) {
    return makeSopNode<Ray>(args);
}

}  // namespace zv
