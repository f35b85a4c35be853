#include "sops/groups/group_create.h"

#include <algorithm>

#include "core/valid_name.h"
#include "geo/groups/create_group.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_access.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace gg = geo::groups;

constexpr const char* kInputLabels[] = {"Source data", "Bounding Object"};

constexpr MenuEntry kGroupTypeMenu[] = {
    {0, "primitive", "Primitives"}, {1, "point", "Points"}, {2, "edge", "Edges"}, {3, "vertex", "Vertices"}};
constexpr MenuEntry kMergeMenu[] = {{0, "replace", "Replace Existing"},
                                    {1, "union", "Union with Existing"},
                                    {2, "intersect", "Intersect with Existing"},
                                    {3, "subtract", "Subtract from Existing"}};
constexpr MenuEntry kBoundTypeMenu[] = {{0, "usebbox", "Bounding Box"},
                                        {1, "usebsphere", "Bounding Sphere"},
                                        {2, "usebobject", "Bounding Object (points or vertices only)"},
                                        {3, "usebvolume", "Bounding Volume (points or vertices only)"},
                                        {4, "usebconvex", "Bounding Convex Hull (points or vertices only)"}};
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
constexpr const char* kBoundShapeHide =
    "{ groupbounding == 0 } { boundtype != usebbox boundtype != usebsphere }";
constexpr const char* kNormalHide = "{ groupnormal == 0 } { grouptype == vertex }";
constexpr const char* kDirDisable =
    "{ grouptype == primitive nonplanar == 1 } { camerapath != \"\" } { grouptype == vertex }";
constexpr const char* kEdgesHide = "{ groupedges == 0 } { grouptype == vertex }";
constexpr const char* kRandomHide = "{ grouprandom == 0 }";

params::ParmHandle addString(params::ParmsList& list, const char* name, const char* label,
                             const char* value) {
    return list.add(params::Template(params::kTypeString, 1, name, label, TrackedString(value)));
}

params::ParmHandle addFloat(params::ParmsList& list, const char* name, const char* label, double value) {
    const double defaults[] = {value};
    return params::addFloatParm(list, name, label, defaults, 1);
}

params::ParmHandle addVector(params::ParmsList& list, const char* name, const char* label, double x, double y,
                             double z) {
    const double defaults[] = {x, y, z};
    return params::addFloatParm(list, name, label, defaults, 3);
}

params::ParmHandle addJoinedToggle(params::ParmsList& list, const char* name, const char* label) {
    params::ParmHandle h = params::addToggleParm(list, name, label, 0);
    h.tmpl->joinNext = true;
    h.tmpl->labelNone = true;
    return h;
}

void declareBase(params::ParmsList& list) {
    params::addFolderParm(list, "folder0", "Base Group", params::kFolderCollapsible);
    params::addToggleParm(list, "groupbase", "Enable", 1);
    addString(list, "basegroup", "Base Group", "").hideWhen(kBaseHide);
    params::addToggleParm(list, "ordered", "Create Ordered", 0).hideWhen(kBaseHide);
    addMenu(list, "geotype", "Geometry Filter", kGeoTypeMenu, 0).hideWhen(kBaseHide);
    list.endFolder();
}

void declareBounding(params::ParmsList& list) {
    params::addFolderParm(list, "switcher3", "Keep in Bounding Regions", params::kFolderCollapsible);
    params::addToggleParm(list, "groupbounding", "Enable", 0);
    addMenu(list, "boundtype", "Bounding Type", kBoundTypeMenu, 0).hideWhen(kBoundHide);
    addVector(list, "size", "Size", 1, 1, 1).hideWhen(kBoundShapeHide);
    addVector(list, "t", "Center", 0, 0, 0).hideWhen(kBoundShapeHide);
    params::addToggleParm(list, "includenotwhollycontained", "Include Partially Contained Entities", 0)
        .hideWhen(
            "{ groupbounding == 0 } { boundtype != usebbox boundtype != usebsphere boundtype != usebconvex "
            "}");
    list.endFolder();
}

void declareNormals(params::ParmsList& list) {
    params::addFolderParm(list, "switcher4", "Keep by Normals", params::kFolderCollapsible);
    params::addToggleParm(list, "groupnormal", "Enable", 0).disableWhen("{ grouptype == vertex }");
    addJoinedToggle(list, "nonplanar", "Add Non-Planar Polygons")
        .disableWhen("{ grouptype != primitive } { grouptype == vertex }")
        .hideWhen(kNormalHide);
    addFloat(list, "nonplanartol", "Non-Planar Polygons Tolerance", 0.001)
        .setRange(0, 1, 0, 0)
        .disableWhen("{ grouptype != primitive } { nonplanar == 0 } { grouptype == vertex }")
        .hideWhen(kNormalHide);
    addVector(list, "dir", "Direction", 0, 0, 1).disableWhen(kDirDisable).hideWhen(kNormalHide);
    addFloat(list, "angle", "Spread Angle", 180)
        .setRange(0, 180, 1, 1)
        .disableWhen(kDirDisable)
        .hideWhen(kNormalHide);
    params::addToggleParm(list, "oppositenormals", "Include Normals Matching Opposite Direction", 0)
        .disableWhen("{ grouptype == vertex }")
        .hideWhen(kNormalHide);
    list.endFolder();
}

void declareEdgeRow(params::ParmsList& list, const char* toggle, const char* name, const char* label,
                    double value, double max, const char* disable, const char* valueDisable) {
    addJoinedToggle(list, toggle, label).disableWhen(disable).hideWhen(kEdgesHide);
    addFloat(list, name, label, value).setRange(0, max, 0, 0).disableWhen(valueDisable).hideWhen(kEdgesHide);
}

void declareEdges(params::ParmsList& list) {
    params::addFolderParm(list, "switcher5", "Include by Edges", params::kFolderCollapsible);
    params::addToggleParm(list, "groupedges", "Enable", 0).disableWhen("{ grouptype == vertex }");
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
    addJoinedToggle(list, "dodepth", "Edge Depth")
        .disableWhen("{ grouptype != point } { grouptype == vertex }")
        .hideWhen(kEdgesHide);
    const int steps[] = {0};
    const char* depthDisable = "{ grouptype != point } { dodepth == 0 } { grouptype == vertex }";
    params::addIntParm(list, "edgestep", "Edge Depth", steps, 1)
        .setRange(0, 10, 0, 0)
        .disableWhen(depthDisable)
        .hideWhen(kEdgesHide);
    addString(list, "edgeptgrp", "Point Group", "0").disableWhen(depthDisable).hideWhen(kEdgesHide);
    params::addToggleParm(list, "unshared", "Unshared Edges", 0)
        .disableWhen("{ grouptype == vertex }")
        .hideWhen(kEdgesHide);
    list.endFolder();
}

void declareRandom(params::ParmsList& list) {
    params::addFolderParm(list, "switcher6", "Keep by Random Chance", params::kFolderCollapsible);
    params::addToggleParm(list, "grouprandom", "Enable", 0);
    addFloat(list, "globalseed", "Global Seed", 1).setRange(0, 10, 0, 0).hideWhen(kRandomHide);
    addJoinedToggle(list, "useseedattrib", "Use Seed Attribute").hideWhen(kRandomHide);
    addString(list, "seedattrib", "Seed Attribute", "id")
        .disableWhen("{ useseedattrib == 0 }")
        .hideWhen(kRandomHide);
    addFloat(list, "percent", "Percent", 50).setRange(0, 100, 1, 1).hideWhen(kRandomHide);
    list.endFolder();
}

void declareParms(params::ParmsList& list) {
    addString(list, "groupname", "Group Name", "group1");
    addMenu(list, "grouptype", "Group Type", kGroupTypeMenu, 0);
    addMenu(list, "mergeop", "Initial Merge", kMergeMenu, 0);
    declareBase(list);
    declareBounding(list);
    declareNormals(list);
    declareEdges(list);
    declareRandom(list);
}

int64_t readInt(const params::ParmsList& list, const char* name) {
    return params::ParmAccess(list, name).evalInt(0);
}

bool readBool(const params::ParmsList& list, const char* name) {
    return readInt(list, name) != 0;
}

// Float components are used at single precision.
double readFloat(const params::ParmsList& list, const char* name, int32_t component = 0) {
    return static_cast<float>(params::ParmAccess(list, name).evalFloat(component));
}

math::Vec3<double> readVector(const params::ParmsList& list, const char* name) {
    return {readFloat(list, name, 0), readFloat(list, name, 1), readFloat(list, name, 2)};
}

const TrackedString& readString(const params::ParmsList& list, const char* name) {
    return params::ParmAccess(list, name).evalString(0);
}

double positiveOrZero(double v) {
    return v > 0 ? v : 0;
}

GroupCreate::Settings readSettings(const params::ParmsList& list, gg::GroupClass c) {
    const bool vertex = c == gg::GroupClass::Vertex;
    GroupCreate::Settings s;
    s.bounding = readBool(list, "groupbounding");
    s.boundType = static_cast<int32_t>(readInt(list, "boundtype"));
    s.size = readVector(list, "size");
    s.center = readVector(list, "t");
    s.partial = readBool(list, "includenotwhollycontained");
    s.byNormal = !vertex && readBool(list, "groupnormal");
    s.nonPlanar = c == gg::GroupClass::Primitive && readBool(list, "nonplanar");
    s.nonPlanarTol = positiveOrZero(readFloat(list, "nonplanartol"));
    s.dir = readVector(list, "dir");
    s.angle = readFloat(list, "angle");
    s.opposite = readBool(list, "oppositenormals");
    s.byEdges = !vertex && readBool(list, "groupedges");
    s.useMinAngle = readBool(list, "dominedgeangle");
    s.useMaxAngle = readBool(list, "domaxedgeangle");
    s.useMinLength = readBool(list, "dominedgelen");
    s.useMaxLength = readBool(list, "domaxedgelen");
    s.useDepth = c == gg::GroupClass::Point && readBool(list, "dodepth");
    s.unshared = readBool(list, "unshared");
    s.minAngle = readFloat(list, "minedgeangle");
    s.maxAngle = readFloat(list, "maxedgeangle");
    s.minLength = positiveOrZero(readFloat(list, "minedgelen"));
    s.maxLength = positiveOrZero(readFloat(list, "maxedgelen"));
    s.depthSteps = static_cast<int32_t>(std::clamp<int64_t>(readInt(list, "edgestep"), 0, INT32_MAX));
    s.depthGroup = readString(list, "edgeptgrp");
    s.random = readBool(list, "grouprandom");
    s.seed = readFloat(list, "globalseed");
    s.useSeedAttrib = readBool(list, "useseedattrib");
    s.seedAttrib = readString(list, "seedattrib");
    s.percent = std::clamp(readFloat(list, "percent"), 0.0, 100.0);
    return s;
}

gg::GroupCreateJob readJob(const params::ParmsList& list, const TrackedString& name) {
    gg::GroupCreateJob job;
    job.name = name;
    job.groupClass = static_cast<gg::GroupClass>(std::clamp<int64_t>(readInt(list, "grouptype"), 0, 3));
    job.mode = static_cast<gg::GroupMergeMode>(std::clamp<int64_t>(readInt(list, "mergeop"), 0, 3));
    job.useBase = readBool(list, "groupbase");
    job.baseGroup = readString(list, "basegroup");
    job.ordered = job.useBase && readBool(list, "ordered");
    job.geoType = readInt(list, "geotype");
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
    copyInputGeometry(*this, 0);
    const TrackedString name = readString(parms(), "groupname");
    if (!isValidName(name)) {
        errorText() = "Invalid group name: \"" + name + "\".";
        failCook(errorText().c_str());
    }
    const gg::GroupCreateJob job = readJob(parms(), name);
    if (job.settings.bounding && job.settings.boundType >= 2) {
        failCook("Only Bounding Box and Bounding Sphere are supported yet.");
    }
    if (!scratch_) {
        scratch_ = makeTracked<gg::Topology>();
    }
    if (!patternScratch()) {
        patternScratch() = makeTracked<geo::PatternScratch>();
    }
    if (!gg::createGroup(writableOutput(), job, *scratch_, patternScratch().get(), errorText())) {
        failCook(errorText().c_str());
    }
    countCook();
}

TrackedPtr<NodeBase> makeGroupCreate(const NodeArgs& args) {
    return makeSopNode<GroupCreate>(args);
}

}  // namespace zv
