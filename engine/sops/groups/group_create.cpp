/*
 * Builds one group on a copy of the input from five parameter folders: base pattern, bounding
 * region, normals, edges and random chance. The declare functions lay out those folders, with
 * shared condition strings that hide what does not apply. On a cook, readJob reads the same
 * parameters by name into a GroupCreateJob, readSettings masks filters that do not suit the chosen
 * element class, and createGroup does the work on the output. The names link the two halves, so
 * one changed in a declare function must be changed in its reader as well.
 */
#include "sops/groups/group_create.h"

#include <algorithm>

#include "core/valid_name.h"
#include "geo/groups/create_group.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/shared_menus.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace gg = geo::groups;

constexpr const char* kInputLabels[] = {"Source data", "Bounding Object"};

// The numbers matter to cook, which refuses values from 2 up while bounding is enabled. A new
// shape that is not handled yet therefore belongs after the first two.
constexpr MenuEntry kBoundTypeMenu[] = {{0, "usebbox", "Bounding Box"},
                                        {1, "usebsphere", "Bounding Sphere"},
                                        {2, "usebobject", "Bounding Object (points or vertices only)"},
                                        {3, "usebvolume", "Bounding Volume (points or vertices only)"},
                                        {4, "usebconvex", "Bounding Convex Hull (points or vertices only)"}};
// readJob passes the chosen number on in job.geoType, not the token, so renumbering an entry
// changes what createGroup receives.
constexpr MenuEntry kGeoTypeMenu[] = {
    {0, "all", "All Types"},
    {1, "bezierc", "Bezier Curve"},
    {2, "bezier", "Bezier Surface"},
    {3, "mesh", "Bilinear Mesh"},
    {4, "Channel", "Channel"},
    {5, "circle", "Circle"},
    {6, "Hexahedron", "Hexahedron"},
    {7, "MetaSQuad", "Meta Super-quad"},
    {8, "meta", "Metaball"},
    {9, "nurbc", "NURBS Curve"},
    {10, "nurb", "NURBS Surface"},
    {11, "PackedAgent", "Packed Agent"},
    {12, "AlembicRef", "Packed Alembic"},
    {13, "PackedDisk", "Packed Disk"},
    {14, "PackedDiskSequence", "Packed Disk Sequence"},
    {15, "PackedFragment", "Packed Fragment"},
    {16, "PackedGeometry", "Packed Geometry"},
    {17, "PackedUSD", "Packed USD"},
    {18, "part", "Particle System"},
    {19, "poly", "Polygon"},
    {20, "polysoup", "Polygon Soup"},
    {21, "sphere", "Sphere"},
    {22, "tetrahedron", "Tetrahedron"},
    {23, "trifan", "Triangle Fan"},
    {24, "tristrip", "Triangle Strip"},
    {25, "tribez", "Triangular Bezier Patch"},
    {26, "tube", "Tube"},
    {27, "vdb", "VDB"},
    {28, "volume", "Volume"},
};

constexpr const char* kBaseHide = "{ groupbase == 0 }";
constexpr const char* kBoundHide = "{ groupbounding == 0 }";
// Separate brace pairs are alternatives, while tests inside one pair must hold together. The
// second pair relies on that: a type differs from at least one of the two shapes whatever it is,
// so only a type such as usebobject, which differs from both, hides the size and center.
constexpr const char* kBoundShapeHide =
    "{ groupbounding == 0 } { boundtype != usebbox boundtype != usebsphere }";
constexpr const char* kNormalHide = "{ groupnormal == 0 } { grouptype == vertex }";
// Direction and angle stay usable for primitives until nonplanar is switched on. For points the
// first pair does not match, so a nonplanar value left on does not disable them.
constexpr const char* kDirDisable =
    "{ grouptype == primitive nonplanar == 1 } { camerapath != \"\" } { grouptype == vertex }";
constexpr const char* kEdgesHide = "{ groupedges == 0 } { grouptype == vertex }";
constexpr const char* kRandomHide = "{ grouprandom == 0 }";

// This folder starts enabled while the four filter folders start disabled, so a new node takes its
// group from the base pattern alone.
void declareBase(params::ParmsList& list) {
    params::addFolderParm(list, "folder0", "Base Group", params::kFolderCollapsible);
    params::addToggleParm(list, "groupbase", "Enable", 1);
    params::addStringParm(list, "basegroup", "Base Group", "").hideWhen(kBaseHide);
    params::addToggleParm(list, "ordered", "Create Ordered", 0).hideWhen(kBaseHide);
    addMenu(list, "geotype", "Geometry Filter", kGeoTypeMenu, 0).hideWhen(kBaseHide);
    list.endFolder();
}

void declareBounding(params::ParmsList& list) {
    params::addFolderParm(list, "switcher3", "Keep in Bounding Regions", params::kFolderCollapsible);
    params::addToggleParm(list, "groupbounding", "Enable", 0);
    addMenu(list, "boundtype", "Bounding Type", kBoundTypeMenu, 0).hideWhen(kBoundHide);
    params::addFloatParm(list, "size", "Size", {1, 1, 1}).hideWhen(kBoundShapeHide);
    params::addFloatParm(list, "t", "Center", {0, 0, 0}).hideWhen(kBoundShapeHide);
    // Unlike size and center, this toggle also stays visible for the convex hull, which is why its
    // condition names three shapes and does not reuse kBoundShapeHide.
    params::addToggleParm(list, "includenotwhollycontained", "Include Partially Contained Entities", 0)
        .hideWhen(
            "{ groupbounding == 0 } { boundtype != usebbox boundtype != usebsphere boundtype != usebconvex "
            "}");
    list.endFolder();
}

void declareNormals(params::ParmsList& list) {
    params::addFolderParm(list, "switcher4", "Keep by Normals", params::kFolderCollapsible);
    params::addToggleParm(list, "groupnormal", "Enable", 0).disableWhen("{ grouptype == vertex }");
    params::addRowToggle(list, "nonplanar", "Add Non-Planar Polygons", 0)
        .disableWhen("{ grouptype != primitive } { grouptype == vertex }")
        .hideWhen(kNormalHide);
    params::addFloatParm(list, "nonplanartol", "Non-Planar Polygons Tolerance", 0.001)
        .setRange(0, 1, 0, 0)
        .disableWhen("{ grouptype != primitive } { nonplanar == 0 } { grouptype == vertex }")
        .hideWhen(kNormalHide);
    params::addFloatParm(list, "dir", "Direction", {0, 0, 1}).disableWhen(kDirDisable).hideWhen(kNormalHide);
    params::addFloatParm(list, "angle", "Spread Angle", 180)
        .setRange(0, 180, 1, 1)
        .disableWhen(kDirDisable)
        .hideWhen(kNormalHide);
    params::addToggleParm(list, "oppositenormals", "Include Normals Matching Opposite Direction", 0)
        .disableWhen("{ grouptype == vertex }")
        .hideWhen(kNormalHide);
    list.endFolder();
}

// Adds a toggle and the value it switches on, both under the same label. The two need separate
// disable conditions because the value must also be greyed out while its own toggle is off. They
// share kEdgesHide, so the whole row disappears with the folder's Enable toggle.
void declareEdgeRow(params::ParmsList& list, const char* toggle, const char* name, const char* label,
                    double value, double max, const char* disable, const char* valueDisable) {
    params::addRowToggle(list, toggle, label, 0).disableWhen(disable).hideWhen(kEdgesHide);
    params::addFloatParm(list, name, label, value)
        .setRange(0, max, 0, 0)
        .disableWhen(valueDisable)
        .hideWhen(kEdgesHide);
}

void declareEdges(params::ParmsList& list) {
    params::addFolderParm(list, "switcher5", "Include by Edges", params::kFolderCollapsible);
    params::addToggleParm(list, "groupedges", "Enable", 0).disableWhen("{ grouptype == vertex }");
    // Angle limits are offered for primitives and edges, length limits for edges, and depth for
    // points. The value conditions repeat the class tests of their toggle, since a toggle can be
    // on and yet disabled by the class.
    const char* angleDisable = "{ grouptype == point } { grouptype == vertex }";
    declareEdgeRow(list, "dominedgeangle", "minedgeangle", "Min Edge Angle", 20, 360, angleDisable,
                   "{ grouptype == point } { dominedgeangle == 0 } { grouptype == vertex }");
    declareEdgeRow(list, "domaxedgeangle", "maxedgeangle", "Max Edge Angle", 20, 360, angleDisable,
                   "{ grouptype == point } { domaxedgeangle == 0 } { grouptype == vertex }");
    const char* lengthDisable = "{ grouptype != edge } { grouptype == vertex }";
    declareEdgeRow(list, "dominedgelen", "minedgelen", "Min Edge Length", 0, 100, lengthDisable,
                   "{ grouptype != edge } { dominedgelen == 0 } { grouptype == vertex }");
    declareEdgeRow(list, "domaxedgelen", "maxedgelen", "Max Edge Length", 0, 100, lengthDisable,
                   "{ grouptype != edge } { domaxedgelen == 0 } { grouptype == vertex }");
    params::addRowToggle(list, "dodepth", "Edge Depth", 0)
        .disableWhen("{ grouptype != point } { grouptype == vertex }")
        .hideWhen(kEdgesHide);
    const int steps[] = {0};
    const char* depthDisable = "{ grouptype != point } { dodepth == 0 } { grouptype == vertex }";
    params::addIntParm(list, "edgestep", "Edge Depth", steps, 1)
        .setRange(0, 10, 0, 0)
        .disableWhen(depthDisable)
        .hideWhen(kEdgesHide);
    params::addStringParm(list, "edgeptgrp", "Point Group", "0")
        .disableWhen(depthDisable)
        .hideWhen(kEdgesHide);
    params::addToggleParm(list, "unshared", "Unshared Edges", 0)
        .disableWhen("{ grouptype == vertex }")
        .hideWhen(kEdgesHide);
    list.endFolder();
}

void declareRandom(params::ParmsList& list) {
    params::addFolderParm(list, "switcher6", "Keep by Random Chance", params::kFolderCollapsible);
    params::addToggleParm(list, "grouprandom", "Enable", 0);
    params::addFloatParm(list, "globalseed", "Global Seed", 1).setRange(0, 10, 0, 0).hideWhen(kRandomHide);
    params::addRowToggle(list, "useseedattrib", "Use Seed Attribute", 0).hideWhen(kRandomHide);
    params::addStringParm(list, "seedattrib", "Seed Attribute", "id")
        .disableWhen("{ useseedattrib == 0 }")
        .hideWhen(kRandomHide);
    params::addFloatParm(list, "percent", "Percent", 50).setRange(0, 100, 1, 1).hideWhen(kRandomHide);
    list.endFolder();
}

void declareParms(params::ParmsList& list) {
    params::addStringParm(list, "groupname", "Group Name", "group1");
    addMenu(list, "grouptype", "Group Type", params::kElementClass, 0);
    addMenu(list, "mergeop", "Initial Merge", params::kGroupMerge, 0);
    declareBase(list);
    declareBounding(list);
    declareNormals(list);
    declareEdges(list);
    declareRandom(list);
}

// A comparison is used so that NaN becomes 0 as well as negative input: -0.5 and NaN both give 0,
// and 0.25 is kept.
double positiveOrZero(double v) {
    return v > 0 ? v : 0;
}

// Reads the filter values for element class c. Toggles that do not suit the class are forced off
// here, because a parameter can be disabled in the interface and still hold 1. If groupnormal was
// switched on for points and the type was then changed to vertices, byNormal is false even though
// the toggle still reads as on.
GroupCreate::Settings readSettings(const params::ParmsList& list, gg::GroupClass c) {
    const bool vertex = c == gg::GroupClass::Vertex;
    GroupCreate::Settings s;
    s.bounding = params::readToggle(list, "groupbounding");
    s.boundType = static_cast<int32_t>(params::readInt(list, "boundtype"));
    s.size = params::readVector<double>(list, "size");
    s.center = params::readVector<double>(list, "t");
    s.partial = params::readToggle(list, "includenotwhollycontained");
    s.byNormal = !vertex && params::readToggle(list, "groupnormal");
    // Planarity is a property of a face, so the toggle counts for primitives and is dropped for
    // the other three classes.
    s.nonPlanar = c == gg::GroupClass::Primitive && params::readToggle(list, "nonplanar");
    // The tolerance and the two length limits are kept from going negative; the angles are passed
    // on as entered.
    s.nonPlanarTol = positiveOrZero(params::readSingle(list, "nonplanartol"));
    s.dir = params::readVector<double>(list, "dir");
    s.angle = params::readSingle(list, "angle");
    s.opposite = params::readToggle(list, "oppositenormals");
    s.byEdges = !vertex && params::readToggle(list, "groupedges");
    s.useMinAngle = params::readToggle(list, "dominedgeangle");
    s.useMaxAngle = params::readToggle(list, "domaxedgeangle");
    s.useMinLength = params::readToggle(list, "dominedgelen");
    s.useMaxLength = params::readToggle(list, "domaxedgelen");
    s.useDepth = c == gg::GroupClass::Point && params::readToggle(list, "dodepth");
    s.unshared = params::readToggle(list, "unshared");
    s.minAngle = params::readSingle(list, "minedgeangle");
    s.maxAngle = params::readSingle(list, "maxedgeangle");
    s.minLength = positiveOrZero(params::readSingle(list, "minedgelen"));
    s.maxLength = positiveOrZero(params::readSingle(list, "maxedgelen"));
    // readMenu serves here as an integer read with bounds, 0 to INT32_MAX, which keeps the cast to
    // int32_t from losing bits.
    s.depthSteps = static_cast<int32_t>(params::readMenu(list, "edgestep", 0, INT32_MAX));
    s.depthGroup = params::readText(list, "edgeptgrp");
    s.random = params::readToggle(list, "grouprandom");
    s.seed = params::readSingle(list, "globalseed");
    s.useSeedAttrib = params::readToggle(list, "useseedattrib");
    s.seedAttrib = params::readText(list, "seedattrib");
    // The bounds are applied again to the value read, so 150 becomes 100 and -5 becomes 0 before
    // createGroup sees it.
    s.percent = std::clamp(static_cast<double>(params::readSingle(list, "percent")), 0.0, 100.0);
    return s;
}

// Gathers what createGroup needs into one value. The group class has to be set before readSettings
// is called, because the masking depends on it. Both casts take the menu number directly as the
// enumerator, so the entries of kElementClass and kGroupMerge must stay in step with GroupClass
// and GroupMergeMode.
gg::GroupCreateJob readJob(const params::ParmsList& list, const TrackedString& name) {
    gg::GroupCreateJob job;
    job.name = name;
    job.groupClass = static_cast<gg::GroupClass>(params::readMenu(list, "grouptype", 0, 3));
    job.mode = static_cast<gg::GroupMergeMode>(params::readMenu(list, "mergeop", 0, 3));
    job.useBase = params::readToggle(list, "groupbase");
    job.baseGroup = params::readText(list, "basegroup");
    // Ordering applies to the base pattern, so it is dropped when the base group is off, even if
    // its hidden toggle is still on.
    job.ordered = job.useBase && params::readToggle(list, "ordered");
    job.geoType = params::readInt(list, "geotype");
    job.settings = readSettings(list, job.groupClass);
    return job;
}

}  // namespace

GroupCreate::GroupCreate(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 2, 1) {
    setInputLabels(kInputLabels, 2);
    declareParms(parms());
}

GroupCreate::~GroupCreate() = default;

void GroupCreate::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

void GroupCreate::cook() {
    // The result is not tested, because a missing input is no failure for this node: the cook
    // carries on with the output as it stands.
    copyInputGeometry(*this, 0);
    const TrackedString name = params::readText(parms(), "groupname");
    // A bad name is refused, not repaired, and the check comes before the job is read, so an
    // invalid name is reported ahead of an unsupported bounding type.
    if (!isValidName(name)) {
        errorText() = "Invalid group name: \"" + name + "\".";
        failCook(errorText().c_str());
    }
    const gg::GroupCreateJob job = readJob(parms(), name);
    // The type matters only while bounding is enabled: a stored boundType of 3 with the toggle off
    // passes, and the same value with it on fails.
    if (job.settings.bounding && job.settings.boundType >= 2) {
        failCook("Only Bounding Box and Bounding Sphere are supported yet.");
    }
    // Made on first use and reused by later cooks; after releaseCookBuffers has dropped it, the
    // next cook makes a new one.
    if (!scratch_) {
        scratch_ = makeTracked<gg::Topology>();
    }
    if (!gg::createGroup(writableOutput(), job, *scratch_, &usePatternScratch(), errorText(),
                         cookStop(*this))) {
        failCook(errorText().c_str());
    }
    // Reached only after createGroup succeeds, so cooks that ended in failCook are not counted
    // here.
    countCook();
}

TrackedPtr<NodeBase> makeGroupCreate(const NodeArgs& args) {
    return makeSopNode<GroupCreate>(args);
}

}  // namespace zv
