/*
 * Builds output geometry from an optional copy of the input, a list of typed-in points and
 * polygons made by pattern or by group. declareParms sets up the parameters, readParms turns them
 * into a CookParms, and cook passes that to the geometry functions through a scratch object kept
 * between cooks. The steps run in a fixed order: copy, points, polygon lists, append, then removal
 * of unused points, as each works on what the one before left in the output.
 */
#include "sops/generators/add.h"

#include <algorithm>

#include "geo/polygons/unused_points.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

constexpr const char* kKeep = "keep";
constexpr const char* kPoints = "points";
// Names with a # belong to multiparm instances; instanceName and findInstanceParm take them
// together with an instance index.
constexpr const char* kUsePoint = "usept#";
constexpr const char* kPoint = "pt#";
constexpr const char* kWeight = "weight#";
constexpr const char* kRemove = "remove";
constexpr const char* kMethod = "switcher1";
constexpr const char* kPrims = "prims";
constexpr const char* kPrim = "prim#";
constexpr const char* kClosed = "closed#";
constexpr const char* kGroup = "group";
constexpr const char* kMode = "add";
constexpr const char* kEvery = "inc";
constexpr const char* kAttribute = "attrname";
constexpr const char* kClosedAll = "closedall";
constexpr const char* kParticles = "addparticlesystem";
constexpr const char* kParticleGroup = "particlegroup";
constexpr const char* kAppendUnused = "appendunusedtoparticlesystem";

const char* const kInputLabels[] = {"Source"};

constexpr MenuEntry kModes[] = {
    {0, "all", "All points"},
    {1, "group", "Groups of N points"},
    {2, "skip", "Skip every Nth point"},
    {3, "sep", "Each Group Separately"},
    {4, "attribute", "By Attribute"},
};

// Settings for one cook. Only one polygon source is filled: request when byGroup is set, patterns
// otherwise; with particles set, everything else keeps its default.
struct CookParms {
    bool particles = false;
    bool keep = false;
    TrackedVector<geo::generators::AddedPoint> points;
    bool remove = false;
    bool byGroup = false;
    TrackedVector<geo::generators::PolygonPattern> patterns;
    geo::generators::PolygonsByGroup request;
};

void declareParms(params::ParmsList& list) {
    params::addFolderParm(list, "stdswitcher", "Points", params::kFolderTabs);
    params::addToggleParm(list, kKeep, "Delete Geometry But Keep the Points", 0)
        .disableWhen("{ hasinput(0) == 0 }");
    params::beginMultiparm(list, kPoints, "Number of Points", 0, 0);
    params::ParmHandle use = params::addToggleParm(list, kUsePoint, "Point #", 1);
    use.tmpl->joinNext = true;
    use.tmpl->labelNone = true;
    const double origin[] = {0, 0, 0};
    params::addFloatParm(list, kPoint, "Point #", origin, 3)
        .setRange(-1, 1, 0, 0)
        .disableWhen("{ usept# == 0 }");
    const double one[] = {1};
    params::addFloatParm(list, kWeight, "W", one, 1).setRange(0.001, 10, 0, 0).disableWhen("{ usept# == 0 }");
    list.endMultiparm();
    list.endFolder();

    params::addFolderParm(list, "stdswitcher_1", "Polygons", params::kFolderTabs);
    params::addToggleParm(list, kRemove, "Remove Unused Points", 0);
    params::addFolderParm(list, "switcher", "By Pattern", params::kFolderRadio, kMethod);
    params::beginMultiparm(list, kPrims, "Number of Primitives", 1, 0);
    params::addStringParm(list, kPrim, "Polygon #");
    params::addToggleParm(list, kClosed, "Closed", 0);
    list.endMultiparm();
    list.endFolder();
    params::addFolderParm(list, "switcher_1", "By Group", params::kFolderRadio);
    params::addStringParm(list, kGroup, "Group");
    addMenu(list, kMode, "Add", kModes, 0);
    const int two[] = {2};
    // N stays enabled for the group and skip modes. The condition text spells out the parameter
    // name and menu tokens, so renaming kMode or a kModes token means editing it too.
    params::addIntParm(list, kEvery, "N", two, 1)
        .setRange(1, 20, 0, 0)
        .disableWhen("{ add == all } { add == sep } { add == attribute }");
    params::addStringParm(list, kAttribute, "Attribute Name").disableWhen("{ add != attribute }");
    params::addToggleParm(list, kClosedAll, "Closed", 0);
    list.endFolder();
    list.endFolder();

    params::addFolderParm(list, "stdswitcher_2", "Particles", params::kFolderTabs);
    params::addToggleParm(list, kParticles, "Add Particle System", 0);
    params::addStringParm(list, kParticleGroup, "Particle Group").disableWhen("{ addparticlesystem == 0 }");
    params::addToggleParm(list, kAppendUnused, "Append Unused Points to Particle System", 0);
    list.endFolder();
}

void readPoints(const params::ParmsList& list, CookParms& p) {
    const int32_t count = params::readInt32(list, kPoints);
    for (int32_t i = 0; i < count; ++i) {
        // A switched-off row adds no point and leaves no gap: with rows 0 and 2 on, row 2 becomes
        // the second added point.
        if (!params::readToggle(params::findInstanceParm(list, kUsePoint, i))) {
            continue;
        }
        const params::Parm* position = list.findParm(params::instanceName(kPoint, i).c_str());
        geo::generators::AddedPoint point;
        for (int c = 0; c < 3; ++c) {
            point.position[c] = params::readSingle(position, c);
        }
        point.weight = params::readSingle(list, params::instanceName(kWeight, i).c_str());
        p.points.push_back(point);
    }
}

CookParms readParms(const params::ParmsList& list) {
    CookParms p;
    p.particles = params::readToggle(list, kParticles);
    // cook fails on this setting, so the remaining parameters need no reading.
    if (p.particles) {
        return p;
    }
    p.keep = params::readToggle(list, kKeep);
    readPoints(list, p);
    p.remove = params::readToggle(list, kRemove);
    // The radio folders share this value; 1 is the second one, By Group.
    p.byGroup = params::readInt32(list, kMethod) == 1;
    if (p.byGroup) {
        p.request.group = params::readText(list, kGroup);
        p.request.attribute = params::readText(list, kAttribute);
        p.request.mode =
            static_cast<geo::generators::AddGroupMode>(std::clamp(params::readInt32(list, kMode), 0, 4));
        // Raised to at least 1, so a typed 0 or -3 both reach the builder as 1.
        p.request.n = std::max(params::readInt32(list, kEvery), 1);
        p.request.closed = params::readToggle(list, kClosedAll);
        return p;
    }
    const int32_t count = params::readInt32(list, kPrims);
    for (int32_t w = 0; w < count; ++w) {
        p.patterns.push_back({params::readText(list, params::instanceName(kPrim, w).c_str()),
                              params::readToggle(params::findInstanceParm(list, kClosed, w))});
    }
    return p;
}

}  // namespace

Add::Add(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    declareParms(parms());
    setInputLabels(kInputLabels, 1);
}

Add::~Add() = default;

void Add::cook() {
    const CookParms p = readParms(parms());
    // Rejected before any scratch or output is touched.
    if (p.particles) {
        failCook("Particle systems are not supported: Zorvan has no particle primitives.");
    }
    if (!scratch_) {
        scratch_ = makeTracked<geo::generators::AddScratch>();
    }
    // The scratch outlives a cook, so the lists are emptied here; otherwise polygons of the last
    // cook would be appended again.
    scratch_->polygons.clear();
    scratch_->polygonPoints.clear();

    const bool copied = copyInputGeometry(*this, 0);
    geo::Detail& out = writableOutput();
    // Drops the copied vertices and primitives but not the points, and does so before new polygons
    // exist, so those survive the toggle.
    if (copied && p.keep) {
        out.setVertexAndPrimitiveCounts(0, 0);
    }
    // Comes before the polygon step, which reads out and can then refer to the new points: with 4
    // copied points and 2 added, it works on 6.
    geo::generators::addPoints(out, p.points);
    bool built = false;
    if (p.byGroup) {
        built = geo::generators::polygonsByGroup(out, p.request, *scratch_, usePatternScratch(), errorText());
    } else {
        built = geo::generators::polygonsByPattern(out, p.patterns, *scratch_, errorText());
    }
    // Both builders report false and leave the reason in errorText, so one check serves them.
    if (!built) {
        failCook(errorText().c_str());
    }
    geo::generators::appendPolygons(out, *scratch_);
    // Must follow appendPolygons: earlier, points used only by the new polygons would count as
    // unused and go.
    if (p.remove) {
        geo::polygons::removeUnusedPoints(out, scratch_->unused);
    }
    countCook();
}

void Add::releaseCookBuffers() {
    // The next cook finds scratch_ empty and allocates it again.
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

TrackedPtr<NodeBase> makeAdd(const NodeArgs& args) {
    return makeSopNode<Add>(args);
}

}  // namespace zv
