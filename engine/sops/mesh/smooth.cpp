#include "sops/mesh/smooth.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/element_selection.h"
#include "core/group_type_selection.h"
#include "core/name_pattern.h"
#include "geo/smooth/graph.h"
#include "geo/smooth/solver.h"
#include "geo/smooth/staging.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

constexpr const char* kGroup = "group";
constexpr const char* kBoundary = "contrainedboundary";
constexpr const char* kConstrainedPoints = "constrainedpoints";
constexpr const char* kAttributes = "attributes";
constexpr const char* kUseWeight = "useweightattribute";
constexpr const char* kWeightAttribute = "weightattribute";
constexpr const char* kMethod = "method";
constexpr const char* kStrength = "strength";
constexpr const char* kFilterQuality = "filterquality";
constexpr const char* kUpdateNormals = "updateaffectednmls";

constexpr const char* kInputLabels[] = {"Input Geometry"};

constexpr MenuEntry kBoundaryMenu[] = {
    {0, "none", "None"}, {1, "unsharededges", "Unshared Edges"}, {2, "groupboundary", "Group Boundary"}};
constexpr MenuEntry kMethodMenu[] = {{0, "uniform", "Uniform"},
                                     {1, "scaledominant", "Scale-Dominant"},
                                     {2, "curvaturedominant", "Curvature-Dominant"}};

constexpr int64_t kMaxElements = 2147483647;

namespace gs = geo::smooth;

struct CookParms {
    double strength = 0;
    int64_t filterQuality = 1;
    int64_t method = 0;
    int64_t boundary = 0;
    TrackedString attributes;
};

// One attribute to smooth.
struct Target {
    geo::AttributeOwner owner;
    TrackedString name;
};

void declareParms(params::ParmsList& list) {
    params::addStringParm(list, kGroup, "Group", "");
    addMenu(list, kBoundary, "Constrained Boundary", kBoundaryMenu, 2);
    params::addStringParm(list, kConstrainedPoints, "Constrained Points", "");
    params::addStringParm(list, kAttributes, "Attributes", "P");
    params::addToggleParm(list, kUseWeight, "Use Weight Attribute", 0);
    list.add(params::Template(params::kTypeString, 1, kWeightAttribute, "Weight Attribute",
                              TrackedString("weight")))
        .disableWhen("{ useweightattribute == 0 }");
    addMenu(list, kMethod, "Method", kMethodMenu, 0);
    const double strength = 10;
    params::addFloatParm(list, kStrength, "Strength", &strength, 1).setRange(0, 50, 1, 0);
    const int quality = 2;
    params::addIntParm(list, kFilterQuality, "Filter Quality", &quality, 1).setRange(1, 5, 1, 1);
    params::addToggleParm(list, kUpdateNormals, "Recompute Affected Normals", 1);
}

CookParms readParms(const params::ParmsList& list) {
    CookParms c;
    c.strength = std::max(params::readFloat(list, kStrength), 0.0);
    c.filterQuality = params::readMenu(list, kFilterQuality, 1, 5);
    c.method = params::readMenu(list, kMethod, 0, 2);
    c.boundary = params::readMenu(list, kBoundary, 0, 2);
    c.attributes = params::readText(list, kAttributes);
    return c;
}

bool isBlank(std::string_view text) {
    return text.find_first_not_of(" \t\n\r") == std::string_view::npos;
}

bool hasNameCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char ch) {
        return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_';
    });
}

// A pattern whose first significant character is "^" excludes from all.
TrackedString attributePattern(const TrackedString& text) {
    const size_t first = text.find_first_not_of(" \t,");
    if (first != TrackedString::npos && text[first] == '^') {
        return "* " + text;
    }
    return text;
}

// The float and double attributes the pattern names, vertex ones first,
// with the point "P" moved last.
TrackedVector<Target> collectTargets(const geo::Detail& d, const TrackedString& text) {
    const bool all = isBlank(text);
    const TrackedString pattern = attributePattern(text);
    TrackedVector<Target> targets;
    bool hasP = false;
    for (const geo::AttributeOwner owner : {geo::AttributeOwner::Vertex, geo::AttributeOwner::Point}) {
        for (const auto& a : d.attributes(owner).live) {
            if (a->storage != geo::Storage::Float && a->storage != geo::Storage::Double) {
                continue;
            }
            TrackedString name;
            if (!d.strings()->get(a->nameId, name)) {
                continue;
            }
            if (!all && !geo::matchAttribPattern(pattern, name, true)) {
                continue;
            }
            if (owner == geo::AttributeOwner::Point && name == "P") {
                hasP = true;
                continue;
            }
            targets.push_back({owner, std::move(name)});
        }
    }
    if (hasP) {
        targets.push_back({geo::AttributeOwner::Point, TrackedString("P")});
    }
    return targets;
}

// A float or double attribute "N" of at least three components, or null.
geo::Attribute* normalAttribute(geo::Detail& d, geo::AttributeOwner owner) {
    geo::Attribute* n = d.findAttribute(owner, "N");
    const bool floating = n && (n->storage == geo::Storage::Float || n->storage == geo::Storage::Double);
    return floating && n->tupleSize >= 3 ? n : nullptr;
}

// Marks in active the points of the selected primitives grown by one ring
// of primitives; every point when all primitives are selected.
void markAffectedPoints(const geo::Detail& d, bool allPrimitives, gs::Scratch& s) {
    const int64_t points = d.pointCount();
    const int64_t prims = d.primitiveCount();
    s.active.assign(points, allPrimitives ? 1 : 0);
    if (allPrimitives) {
        return;
    }
    TrackedVector<uint8_t> seed(points, 0);
    for (int64_t p = 0; p < prims; ++p) {
        if (s.primitiveGroup.contains(p)) {
            const int64_t start = d.primStart.get(p, 0);
            for (int64_t v = start; v < start + d.primVertexCount.get(p, 0); ++v) {
                seed[d.vertexPoint.get(v, 0)] = 1;
            }
        }
    }
    for (int64_t p = 0; p < prims; ++p) {
        const int64_t start = d.primStart.get(p, 0);
        const int64_t end = start + d.primVertexCount.get(p, 0);
        bool touches = false;
        for (int64_t v = start; v < end && !touches; ++v) {
            touches = seed[d.vertexPoint.get(v, 0)] != 0;
        }
        for (int64_t v = start; touches && v < end; ++v) {
            s.active[d.vertexPoint.get(v, 0)] = 1;
        }
    }
}

void updateNormals(geo::Detail& d, bool allPrimitives, gs::Scratch& s) {
    geo::Attribute* pointN = normalAttribute(d, geo::AttributeOwner::Point);
    geo::Attribute* vertexN = normalAttribute(d, geo::AttributeOwner::Vertex);
    if (!pointN && !vertexN) {
        return;
    }
    markAffectedPoints(d, allPrimitives, s);
    if (pointN) {
        computePointNormals(d, kWeightAngle, s.normals, s.normalScratch);
        gs::writePointNormals(*pointN, d.pointCount(), s);
    }
    if (vertexN) {
        computeVertexNormals(d, kWeightAngle, 60.0, s.normals, s.normalScratch);
        gs::writeVertexNormals(*vertexN, d.vertexCount(), s);
    }
}

}  // namespace

Smooth::Smooth(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    setInputLabels(kInputLabels, 1);
    declareParms(parms());
}

Smooth::~Smooth() = default;

void Smooth::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

void Smooth::cook() {
    if (!copyInputGeometry(*this, 0)) {
        failCook("Not enough sources specified.");
    }
    countCook();
    geo::Detail& out = writableOutput();
    if (!out.strings() || out.pointCount() == 0) {
        return;
    }
    const CookParms c = readParms(parms());
    const TrackedVector<Target> targets = collectTargets(out, c.attributes);
    if (targets.empty() || !(c.strength > 0)) {
        return;
    }
    if (out.pointCount() > kMaxElements || 2 * out.vertexCount() > kMaxElements) {
        failCook("Too many elements.");
    }
    if (!scratch_) {
        scratch_ = makeTracked<Scratch>();
    }
    Scratch& s = *scratch_;

    const TrackedString& group = params::readText(parms(), kGroup);
    bool smoothNothing = false;
    if (!isBlank(group)) {
        s.primitiveGroup.clear();
        s.primitiveGroup.resize(out.primitiveCount());
        if (!geo::parseElementPattern(out, geo::AttributeOwner::Primitive, group, s.primitiveGroup, &message_,
                                      &usePatternScratch())) {
            failCook(message_.c_str());
        }
        if (s.primitiveGroup.memberCount() == 0) {
            if (hasNameCharacter(group)) {
                message_ = "'" + group + "' is not a valid group.";
                addNodeMessage(*this, 0, message_);
            } else {
                smoothNothing = true;
            }
        }
    }

    const TrackedString& held = params::readText(parms(), kConstrainedPoints);
    if (!isBlank(held)) {
        bool isEdge = false;
        bool found = false;
        geo::guessGroupClass(out, held, geo::AttributeOwner::Point, isEdge, &found);
        s.constrainedGroup.clear();
        s.constrainedGroup.resize(out.pointCount());
        bool allPoints = false;
        const geo::GroupTypeParm type = found ? geo::GroupTypeParm::Guess : geo::GroupTypeParm::Points;
        if (!geo::selectElements(out, held, type, geo::AttributeOwner::Point, s.constrainedGroup, allPoints,
                                 &message_, &usePatternScratch())) {
            failCook(message_.c_str());
        }
        if (!allPoints && s.constrainedGroup.memberCount() == 0 && !found && hasNameCharacter(held)) {
            message_ = "'" + held + "' is not a valid group.";
            addNodeMessage(*this, 0, message_);
        }
    }

    if (smoothNothing) {
        return;
    }
    bool useWeights = false;
    if (params::readToggle(parms(), kUseWeight)) {
        const geo::Attribute* w =
            out.findAttribute(geo::AttributeOwner::Point, params::readText(parms(), kWeightAttribute));
        if (w && w->storage != geo::Storage::String) {
            gs::readPointWeights(*w, out.pointCount(), s);
            useWeights = true;
        }
    }

    const bool allPrimitives = isBlank(group) || s.primitiveGroup.memberCount() == 0;
    const int method = static_cast<int>(c.method);
    const int quality = static_cast<int>(c.filterQuality);
    const int boundary = static_cast<int>(c.boundary);
    const bool smoothedP = targets.back().owner == geo::AttributeOwner::Point && targets.back().name == "P";
    auto setup = [&] {
        if (useWeights) {
            gs::copyWeights(s);
        } else {
            s.weights.clear();
        }
        gs::setupSystem(s, method, quality, c.strength, useWeights);
    };
    gs::readPositions(out, s);
    bool pointGraph = false;
    for (const Target& t : targets) {
        geo::Attribute* a = out.findAttribute(geo::AttributeOwner::Point, t.name);
        if (t.owner != geo::AttributeOwner::Point || !a || a->tupleSize <= 0) {
            continue;
        }
        if (!pointGraph) {
            gs::buildPointGraph(s, out, method);
            gs::setPointFlags(s, out, allPrimitives, boundary);
            setup();
            pointGraph = true;
        }
        gs::readPointValues(*a, s);
        gs::solve(s, static_cast<int>(a->tupleSize), quality, c.strength, method != 2);
        gs::writePointValues(*a, s);
    }
    bool positionsRead = false;
    bool vertexLists = false;
    for (const Target& t : targets) {
        geo::Attribute* a = out.findAttribute(geo::AttributeOwner::Vertex, t.name);
        if (t.owner != geo::AttributeOwner::Vertex || !a || a->tupleSize <= 0) {
            continue;
        }
        if (method != 0 && smoothedP && !positionsRead) {
            gs::readPositions(out, s);
            positionsRead = true;
        }
        if (!vertexLists) {
            gs::buildPointVertexLists(out, s);
            vertexLists = true;
        }
        gs::clusterVertices(out, *a, s);
        gs::buildClusterGraph(s, out, method);
        gs::setClusterFlags(s, out, allPrimitives, boundary);
        setup();
        gs::solve(s, static_cast<int>(a->tupleSize), quality, c.strength, method != 2);
        gs::writeVertexValues(*a, s);
    }
    const bool smoothedN =
        std::any_of(targets.begin(), targets.end(), [](const Target& t) { return t.name == "N"; });
    if (smoothedP && !smoothedN && params::readToggle(parms(), kUpdateNormals)) {
        updateNormals(out, allPrimitives, s);
    }
}

TrackedPtr<NodeBase> makeSmooth(const NodeArgs& args) {
    return makeSopNode<Smooth>(args);
}

}  // namespace zv
