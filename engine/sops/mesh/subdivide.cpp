/*
 * Refines a polygon mesh by repeated subdivision. The cook copies its settings into a plain
 * struct, builds level 0 from the selected primitives, weights its edges and corners, stages the
 * point data, refines to the requested depth and writes the mesh together with the source
 * geometry. Level, point data and face-varying channels are locals handed from stage to stage, so
 * the order of the calls is fixed. An input without primitives, or a group that selects none,
 * passes through unchanged.
 */
#include "sops/mesh/subdivide.h"

#include <algorithm>

#include "core/element_group.h"
#include "core/group_type_selection.h"
#include "geo/subdivide/fvar.h"
#include "geo/subdivide/level_zero.h"
#include "geo/subdivide/output.h"
#include "geo/subdivide/point_data.h"
#include "geo/subdivide/refine_levels.h"
#include "geo/subdivide/scheme.h"
#include "geo/subdivide/weights.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

const char* const kInputLabels[] = {"Subdivision Net", "Creases"};

constexpr MenuEntry kAlgorithmMenu[] = {{0, "classic", "Classic Catmull-Clark"},
                                        {1, "rendercompat", "Render-Compatible Catmull-Clark"},
                                        {2, "stdcc", "Standard Catmull-Clark"},
                                        {3, "stdloop", "Standard Loop"},
                                        {4, "stdbilinear", "Standard Bilinear"}};
constexpr MenuEntry kCloseHolesMenu[] = {{0, "noclose", "Do Not Close"},
                                         {1, "pull", "Pull Cracks Closed"},
                                         {2, "stitch", "Stitch Cracks Together"}};
constexpr MenuEntry kSurroundMenu[] = {
    {0, "nodiv", "No Edge Division"}, {1, "edges", "Divide Edges"}, {2, "triangulate", "Triangulate"}};
constexpr MenuEntry kVertexBoundaryMenu[] = {{0, "none", "No Boundary Interpolation"},
                                             {1, "edge", "Sharpen Edges Boundaries"},
                                             {2, "corner", "Sharpen Edges and Corner Boundaries"}};
constexpr MenuEntry kFVarMenu[] = {{0, "none", "Smooth Everywhere"},
                                   {1, "corner", "Sharpen Corners Only"},
                                   {2, "corner1", "Sharpen Edge and Corners"},
                                   {3, "corner2", "Sharpen Edge and Corners (Propagate Corners)"},
                                   {4, "sharp", "Sharpen Boundaries"},
                                   {5, "bilinear", "Linear Everywhere"}};
constexpr MenuEntry kCreaseMethodMenu[] = {{0, "uniform", "Uniform"}, {1, "chaikin", "Chaikin"}};
constexpr MenuEntry kTriangleMenu[] = {{0, "catclark", "Catmull-Clark Weights"},
                                       {1, "smooth", "Smooth Triangle Weights"}};

// The first and last limits are inclusive and the vertex limit is exclusive: 268435455 primitives
// pass, but 134217728 vertices already fail.
constexpr int64_t kMaxPrimitives = 0x0FFFFFFF;
constexpr int64_t kVertexLimit = 0x8000000;
constexpr int64_t kPointLimit = 0x7FFFFFFF;

using geo::subdivide::Scheme;

// Holds the parameters after range checks, so that the stages do not read the parameter list again
// for them. Crease weight, crease output and the group are still read from the list directly.
struct CookParms {
    Scheme scheme = Scheme::CatmullClark;
    bool legacyEdgeOrder = false;
    int64_t depth = 0;
    int64_t boundaryMode = 0;
    int64_t fvarMode = 0;
    bool chaikin = false;
    bool smoothTriangleWeights = false;
    bool linearVertexAttribs = false;
    bool recomputeNormals = false;
    bool removeHoles = false;
};

// Defaults are given as menu values or one-element arrays. Algorithm starts at 2, which readParms
// turns into Catmull-Clark without the legacy edge order.
void declareParms(params::ParmsList& list) {
    params::addStringParm(list, "subdivide", "Group", "");
    params::addStringParm(list, "creases", "Creases", "");
    addMenu(list, "algorithm", "Algorithm", kAlgorithmMenu, 2);
    const int one[] = {1};
    params::addIntParm(list, "iterations", "Depth", one, 1).setRange(0, 3, 1, 0);
    params::addToggleParm(list, "overridecrease", "Override Crease Weight Attribute", 0);
    const double zero[] = {0.0};
    params::addFloatParm(list, "creaseweight", "Crease Weight", zero, 1).setRange(0, 10, 1, 0);
    params::addToggleParm(list, "outputcrease", "Generate Resulting Creases", 0);
    params::addStringParm(list, "outcreasegroup", "New Group", "creases");
    addMenu(list, "closeholes", "Close Cracks", kCloseHolesMenu, 1);
    addMenu(list, "surroundpoly", "Boundary", kSurroundMenu, 1);
    const double unit[] = {1.0};
    params::addFloatParm(list, "bias", "Bias", unit, 1).setRange(0, 1, 1, 1);
    params::addToggleParm(list, "updatenmls", "Recompute Point Normals", 1);
    params::addToggleParm(list, "smoothvertex", "Smooth Vertex Attributes", 1);
    params::addToggleParm(list, "consisttopology", "Enforce Consistent Topology", 0);
    params::addToggleParm(list, "linearcreases", "Linear Creases", 0);
    params::addToggleParm(list, "buildpolysoups", "Build Polygon Soups", 0);
    params::addToggleParm(list, "indepcurves", "Treat All Curves as Independent", 0);
    params::addToggleParm(list, "removeholes", "Remove Holes", 1);
    addMenu(list, "vtxboundary", "Point Attributes", kVertexBoundaryMenu, 2);
    addMenu(list, "fvarlinear", "Vertex Attributes", kFVarMenu, 2);
    addMenu(list, "creasemethod", "Crease Method", kCreaseMethodMenu, 0);
    addMenu(list, "trianglesubd", "Triangle Subdivision", kTriangleMenu, 0);
}

// One float or double attribute is enough. Integer and string attributes do not count, so a mesh
// that has only those on its vertices gets no face-varying channels.
bool hasFloatingAttribute(const geo::Detail& in, geo::AttributeOwner owner) {
    for (const auto& a : in.attributes(owner).live) {
        if (a->storage == geo::Storage::Float || a->storage == geo::Storage::Double) {
            return true;
        }
    }
    return false;
}

// Crease and corner weights, holes and face-varying channels of level 0.
void weighLevelZero(const geo::Detail& in, const CookParms& c, const params::ParmsList& list,
                    bool creaseInput, geo::subdivide::Level& level,
                    TrackedVector<geo::subdivide::FVar>& fvars, const CookStop& stop) {
    // Crease attributes on the input apply unless the override is on. The single weight from the
    // parameter is used only with the override on and no second input connected.
    if (params::readInt(list, "overridecrease") == 0) {
        geo::subdivide::applyCreaseAttributes(in, level);
    } else if (!creaseInput) {
        geo::subdivide::setUniformEdgeWeight(level, params::readFloat(list, "creaseweight"));
    }
    geo::subdivide::applyCornerWeights(in, level);
    const bool vertexChannels = hasFloatingAttribute(in, geo::AttributeOwner::Vertex);
    // The incidence tables serve just two purposes, face-varying channels and boundary holes. With
    // boundary mode 2 and no floating vertex attributes neither is wanted, so building them is
    // skipped.
    if (!vertexChannels && c.boundaryMode != 0) {
        return;
    }
    geo::subdivide::Incidence incidence;
    geo::subdivide::buildIncidence(level, incidence, stop);
    if (vertexChannels) {
        geo::subdivide::buildFVars(in, level, incidence, fvars);
    }
    // Mode 0 is the choice without boundary interpolation, and only there are holes marked along
    // the boundary.
    if (c.boundaryMode == 0) {
        geo::subdivide::markBoundaryHoles(incidence, level);
    }
}

// The optional empty primitive group named by "outcreasegroup".
void addCreaseGroup(const params::ParmsList& list, geo::Detail& out) {
    if (params::readInt(list, "outputcrease") == 0) {
        return;
    }
    const TrackedString& name = params::readText(list, "outcreasegroup");
    // A primitive group that already has this name is left as it is, members included. Since this
    // runs after the mesh is written, the lookup also sees groups that were carried over to the
    // output.
    if (!name.empty() && !out.groupTables[static_cast<size_t>(geo::AttributeOwner::Primitive)].find(name)) {
        out.addGroup(geo::AttributeOwner::Primitive, name, false, false);
    }
}

CookParms readParms(const params::ParmsList& list) {
    CookParms c;
    const int64_t algorithm = params::readMenu(list, "algorithm", 0, 4);
    // The first three menu entries share one scheme and differ in the edge order flag below: 1
    // gives Catmull-Clark with the legacy order, 2 gives it without, 3 gives Loop and 4 gives
    // bilinear.
    c.scheme = algorithm == 3 ? Scheme::Loop : algorithm == 4 ? Scheme::Bilinear : Scheme::CatmullClark;
    c.legacyEdgeOrder = algorithm <= 1;
    // A negative depth becomes 0, but there is no upper bound here, so a typed value above the
    // declared range of 3 gets through. The levelsFit check in cook is what limits it.
    c.depth = std::max<int64_t>(params::readInt(list, "iterations"), 0);
    c.boundaryMode = params::readMenu(list, "vtxboundary", 0, 2);
    c.fvarMode = params::readMenu(list, "fvarlinear", 0, 5);
    c.chaikin = params::readInt(list, "creasemethod") == 1;
    c.smoothTriangleWeights = params::readInt(list, "trianglesubd") == 1;
    c.linearVertexAttribs = params::readInt(list, "smoothvertex") == 0;
    c.recomputeNormals = params::readInt(list, "updatenmls") != 0;
    c.removeHoles = params::readInt(list, "removeholes") != 0;
    return c;
}

}  // namespace

Subdivide::Subdivide(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 2, 1) {
    setInputLabels(kInputLabels, 2);
    declareParms(parms());
}

Subdivide::~Subdivide() = default;

void Subdivide::cook() {
    const geo::Detail* in = inputGeo(0);
    if (!in) {
        // Clears the output before failing, so that no geometry of an earlier cook remains in it.
        writableOutput().clear();
        failCook("Not enough sources specified.");
    }
    const CookParms settings = readParms(parms());
    if (in->primitiveCount() > kMaxPrimitives || in->vertexCount() >= kVertexLimit ||
        in->pointCount() > kPointLimit) {
        failCook("Too many primitives.");
    }
    // Each successful way out counts the cook itself, here and below, because the count is not
    // taken at the start. A new early return has to do the same.
    if (in->primitiveCount() == 0) {
        writableOutput() = *in;
        countCook();
        return;
    }
    geo::ElementGroup selection(nullptr, {}, geo::AttributeOwner::Primitive, in->primitiveCount(), false,
                                false);
    bool all = true;
    const TrackedString& group = params::readText(parms(), "subdivide");
    if (!geo::selectElements(*in, group, geo::GroupTypeParm::Prims, geo::AttributeOwner::Primitive, selection,
                             all, &errorText(), &usePatternScratch())) {
        failCook(errorText().c_str());
    }
    // A group that matches nothing leaves the mesh alone; it does not fall back to subdividing
    // everything. The all flag is tested first, since it reports a full selection separately from
    // the members.
    if (!all && selection.memberCount() == 0) {
        writableOutput() = *in;
        countCook();
        return;
    }
    geo::subdivide::Level level;
    const CookStop stop = cookStop(*this);
    // A null selection stands for all primitives. The returned count is kept for the output stage,
    // which receives it along with the same selection.
    const int64_t selected = geo::subdivide::buildLevelZero(*in, all ? nullptr : &selection, settings.scheme,
                                                            settings.legacyEdgeOrder, level, stop);
    // Checks the growth for the chosen scheme and depth before any weighting or refinement, so an
    // excessive depth fails early.
    if (!geo::subdivide::levelsFit(level, settings.scheme, settings.depth)) {
        failCook("Too many primitives.");
    }
    // Stays empty when the input has no floating vertex attributes, and is passed on to refinement
    // and output in that state.
    TrackedVector<geo::subdivide::FVar> fvars;
    weighLevelZero(*in, settings, parms(), inputGeo(1) != nullptr, level, fvars, stop);
    stop.check();
    geo::subdivide::PointData data;
    // Told about normal recomputation already here, because that setting affects how the point
    // data is staged and is not part of the refinement settings.
    geo::subdivide::stagePointData(*in, level, settings.recomputeNormals, data);

    geo::subdivide::RefineSettings refine;
    refine.scheme = settings.scheme;
    refine.depth = settings.depth;
    refine.boundaryMode = static_cast<int>(settings.boundaryMode);
    refine.chaikin = settings.chaikin;
    refine.fvarMode = static_cast<int>(settings.fvarMode);
    refine.smoothTriangleWeights = settings.smoothTriangleWeights;
    refine.linearVertexAttribs = settings.linearVertexAttribs;
    refine.legacyEdgeOrder = settings.legacyEdgeOrder;
    refine.stop = stop;
    // Taken before refinement, which receives the same level object that the output stage reads
    // afterwards. Reading it later could give the point count of a refined level.
    const int levelZeroPoints = level.numPoints;
    geo::subdivide::refineLevels(refine, level, data, fvars);
    stop.check();

    geo::subdivide::OutputSettings output;
    output.scheme = settings.scheme;
    output.depth = settings.depth;
    output.legacyEdgeOrder = settings.legacyEdgeOrder;
    output.removeHoles = settings.removeHoles;
    // Points at the local group, which stays alive until the mesh has been written.
    output.selection = all ? nullptr : &selection;
    output.selectedCount = selected;
    output.levelZeroPoints = levelZeroPoints;
    // Needs the original input as well as the refined level, and the selection tells it which
    // primitives the refined ones stand for.
    geo::subdivide::writeRefinedMesh(*in, level, data, fvars, output, writableOutput());
    addCreaseGroup(parms(), writableOutput());
    countCook();
}

TrackedPtr<NodeBase> makeSubdivide(const NodeArgs& args) {
    return makeSopNode<Subdivide>(args);
}

}  // namespace zv
