/*
 * Declares the parameters of a one-input clip node, reads them into one struct at the start of a
 * cook and leaves the cutting itself to the clip library. A cook turns direction, origin and
 * distance into a plane, measures the points of the chosen attribute against it, resolves the
 * primitive pattern, and passes distances, selection and settings to clipGeometry. Each check
 * comes before the output is asked for, so a rejected cook leaves it untouched. Working buffers
 * live in one scratch object that is kept between cooks until releaseCookBuffers drops it.
 */
#include "sops/booleans/clip.h"

#include <algorithm>
#include <cstdint>

#include "core/element_selection.h"
#include "geo/clip/clip.h"
#include "geo/clip/clip_plane.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace gcl = geo::clip;

constexpr const char* kGroup = "group";
constexpr const char* kAttrib = "attrib";
constexpr const char* kKeep = "clipop";
constexpr const char* kDirType = "dirtype";
constexpr const char* kOrigin = "origin";
constexpr const char* kDir = "dir";
constexpr const char* kDist = "dist";
constexpr const char* kSnapTolerance = "snaptol";
constexpr const char* kFill = "dofill";
constexpr const char* kSplit = "dosplit";
constexpr const char* kReplace = "replace";
constexpr const char* kUseClipEdges = "useclipedges";
constexpr const char* kClipEdges = "clipedges";
constexpr const char* kUseClipPrims = "useclipprims";
constexpr const char* kClipPrims = "clipprims";
constexpr const char* kUseAbovePrims = "useaboveprims";
constexpr const char* kAbovePrims = "aboveprims";
constexpr const char* kUseBelowPrims = "usebelowprims";
constexpr const char* kBelowPrims = "belowprims";
constexpr const char* kUseFillPolygons = "usefillpolygons";
constexpr const char* kFillPolygons = "fillpolygons";

const char* const kInputLabels[] = {"Geometry to Clip"};

// The numbers are cast straight to the clip library's keep codes in readParms, so they must agree
// with kKeepAbove, kKeepBoth and the rest. The tokens matter too: the conditions below compare
// against "both".
constexpr MenuEntry kKeepMenu[] = {
    {0, "above", "Primitives Above the Plane"},
    {1, "below", "Primitives Below the Plane"},
    {2, "both", "All Primitives"},
};

constexpr MenuEntry kOrientationMenu[] = {
    {0, "direction", "Direction"},
    {1, "xform", "Transform"},
};

// Conditions name menu tokens, not labels or numbers, so renaming a token in a menu above means
// changing it here as well. Tests inside one pair of braces must hold together; with several
// pairs, one that holds is enough.
constexpr const char* kNotDirection = "{ dirtype != direction }";
constexpr const char* kNotBoth = "{ clipop != both }";
constexpr const char* kNoFill = "{ dofill == 0 }";

// A copy of the parameters for one cook, so that the rest of cook() works from values already
// converted and limited by readParms.
struct CookParms {
    int64_t dirType = 0;
    int32_t keep = gcl::kKeepAbove;
    float dir[3] = {};
    float origin[3] = {};
    float dist = 0;
    double snapTolerance = 0;
    TrackedString attrib;
    TrackedString group;
    bool fill = false;
    bool split = false;
    gcl::ClipGroupRequests groups;
};

void declareParms(params::ParmsList& list) {
    params::addStringParm(list, kGroup, "Group", "");
    params::addStringParm(list, kAttrib, "Clip Attribute", "P");
    addMenu(list, kKeep, "Keep", kKeepMenu, 0);
    addMenu(list, kDirType, "Orient Plane with", kOrientationMenu, 0);
    params::addFloatParm(list, kOrigin, "Origin", {0, 0, 0})
        .disableWhen(kNotDirection)
        .hideWhen(kNotDirection);
    params::addFloatParm(list, kDir, "Direction", {1, 0, 0})
        .disableWhen(kNotDirection)
        .hideWhen(kNotDirection);
    const double dist = 0;
    params::addFloatParm(list, kDist, "Distance", &dist, 1).setRange(-5, 5, 0, 0);
    const double tolerance = 0.00001;
    params::addFloatParm(list, kSnapTolerance, "Snapping Tolerance", &tolerance, 1).setRange(0, 1, 0, 0);
    params::addToggleParm(list, kFill, "Fill Polygons along Clipping Plane", 0);
    params::addToggleParm(list, kSplit, "Split Connectivity", 0)
        .disableWhen("{ clipop != both } { clipop == both dofill == 1 }")
        .hideWhen(kNotBoth);

    // The folder stays open until endFolder(), so a parameter meant for the output groups has to
    // be added between the two calls.
    params::addFolderParm(list, "outgroups", "Output Groups", params::kFolderSimple);
    params::addToggleParm(list, kReplace, "Replace Existing", 1);
    params::addToggledString(list, kUseClipEdges, "Use Clipped Edges", 0, kClipEdges, "Clipped Edges",
                             "clippededges");
    params::addToggledString(list, kUseClipPrims, "Use Clipped Primitives", 0, kClipPrims,
                             "Clipped Primitives", "clipped");
    params::addRowToggle(list, kUseAbovePrims, "Use Above Primitives", 0).hideWhen(kNotBoth);
    params::addStringParm(list, kAbovePrims, "Above Primitives", "above")
        .disableWhen("{ clipop != both } { useaboveprims == 0 }")
        .hideWhen(kNotBoth);
    params::addRowToggle(list, kUseBelowPrims, "Use Below Primitives", 0).hideWhen(kNotBoth);
    params::addStringParm(list, kBelowPrims, "Below Primitives", "below")
        .disableWhen("{ clipop != both } { usebelowprims == 0 }")
        .hideWhen(kNotBoth);
    params::addRowToggle(list, kUseFillPolygons, "Use Filled Polygons", 1)
        .disableWhen(kNoFill)
        .hideWhen(kNoFill);
    params::addStringParm(list, kFillPolygons, "Filled Polygons", "filled")
        .disableWhen("{ dofill == 0 } { usefillpolygons == 0 }")
        .hideWhen(kNoFill);
    list.endFolder();
}

// The name is read even when the toggle is off; the pair travels together and the toggle decides
// whether the name counts.
gcl::ClipGroupRequest readRequest(const params::ParmsList& list, const char* toggle, const char* name) {
    return {params::readToggle(list, toggle), params::readText(list, name)};
}

CookParms readParms(const params::ParmsList& list) {
    CookParms p;
    p.dirType = params::readInt(list, kDirType);
    p.keep = static_cast<int32_t>(params::readMenu(list, kKeep, 0, 2));
    for (int32_t k = 0; k < 3; ++k) {
        p.dir[k] = params::readSingle(list, kDir, k);
    }
    for (int32_t k = 0; k < 3; ++k) {
        p.origin[k] = params::readSingle(list, kOrigin, k);
    }
    p.dist = params::readSingle(list, kDist);
    // Negative tolerances become 0, which also turns snapping off in cook(): -0.01 is read as 0,
    // and 0 fails the test for a positive tolerance.
    p.snapTolerance = std::max(static_cast<double>(params::readSingle(list, kSnapTolerance)), 0.0);
    p.attrib = params::readText(list, kAttrib);
    p.group = params::readText(list, kGroup);
    p.fill = params::readToggle(list, kFill);
    // Splitting needs both halves, so a toggle left on from earlier is ignored otherwise: clipop 0
    // with dosplit 1 gives false.
    p.split = p.keep == gcl::kKeepBoth && params::readToggle(list, kSplit);
    p.groups.replace = params::readToggle(list, kReplace);
    p.groups.clippedEdges = readRequest(list, kUseClipEdges, kClipEdges);
    p.groups.clippedPrimitives = readRequest(list, kUseClipPrims, kClipPrims);
    p.groups.abovePrimitives = readRequest(list, kUseAbovePrims, kAbovePrims);
    p.groups.belowPrimitives = readRequest(list, kUseBelowPrims, kBelowPrims);
    p.groups.fillPolygons = readRequest(list, kUseFillPolygons, kFillPolygons);
    return p;
}

// The point attribute that positions the points: numeric, three components
// or more.
const geo::Attribute* clipAttribute(const geo::Detail& in, const TrackedString& name) {
    // A missing attribute, a string one and one with too few components all come back as null, so
    // cook() reports them with the same message. A tuple of 2 is refused, a tuple of 4 passes.
    const geo::Attribute* a = in.findAttribute(geo::AttributeOwner::Point, name);
    return a && a->storage != geo::Storage::String && a->tupleSize >= 3 ? a : nullptr;
}

}  // namespace

Clip::Clip(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    setInputLabels(kInputLabels, 1);
    // Must run before the first cook, because readParms looks the parameters up by name.
    declareParms(parms());
}

Clip::~Clip() = default;

void Clip::releaseCookBuffers() {
    // Cook() makes a new scratch when it finds none, so releasing between cooks costs only the
    // allocations.
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

void Clip::cook() {
    const geo::Detail* in = inputGeo(0);
    // The checks rely on failCook not returning: the input is dereferenced right after this one.
    if (!in) {
        failCook("Not enough sources specified.");
    }
    const CookParms p = readParms(parms());
    if (p.dirType != 0) {
        failCook("Orient Plane with Transform is not supported yet.");
    }
    // The limits themselves are already too large: an input with exactly kMaxClipPoints points is
    // refused.
    if (in->vertexCount() >= gcl::kMaxClipVertices || in->pointCount() >= gcl::kMaxClipPoints) {
        failCook("Too many vertices to clip.");
    }
    if (in->primitiveCount() >= gcl::kMaxClipPrimitives) {
        failCook("Too many primitives to clip.");
    }
    gcl::ClipSettings settings;
    if (!gcl::makeClipPlane(p.dir, p.origin, p.dist, settings.plane)) {
        failCook("Invalid clipping plane direction.");
    }
    const geo::Attribute* positions = clipAttribute(*in, p.attrib);
    if (!positions) {
        const TrackedString text = "Invalid clip attribute: \"" + p.attrib + "\".";
        failCook(text.c_str());
    }

    if (!scratch_) {
        scratch_ = makeTracked<gcl::ClipScratch>();
    }
    gcl::ClipScratch& s = *scratch_;
    // Distances come from the chosen attribute, not necessarily P, so the cut can follow another
    // set of positions stored on the same points.
    gcl::computeClipDistances(*positions, settings.plane, p.snapTolerance, s.distances);

    // The scratch may hold the selection of an earlier cook, so it is sized to this input and
    // emptied before the pattern fills it.
    s.selection.resize(in->primitiveCount());
    s.selection.clear();
    // Null means that no pattern was given. A pattern that matches nothing is a different case: it
    // passes a group that exists but is empty.
    const geo::ElementGroup* selection = nullptr;
    if (!p.group.empty()) {
        if (!geo::parseElementPattern(*in, geo::AttributeOwner::Primitive, p.group, s.selection, &errorText(),
                                      &usePatternScratch())) {
            failCook(errorText().c_str());
        }
        selection = &s.selection;
    }

    settings.keep = p.keep;
    settings.fill = p.fill;
    settings.split = p.split;
    // Snapping needs the distances to be measured on P itself. With another attribute this is
    // false even at a tolerance of 0.00001, though that tolerance has still gone into the
    // distances.
    settings.snap = p.attrib == "P" && p.snapTolerance > 0;
    settings.groups = p.groups;
    settings.stop = cookStop(*this);
    // The output is first requested here, after the last check that can reject the parameters or
    // the input.
    gcl::clipGeometry(writableOutput(), *in, selection, settings, s);
    countCook();
}

TrackedPtr<NodeBase> makeClip(const NodeArgs& args) {
    return makeSopNode<Clip>(args);
}

}  // namespace zv
