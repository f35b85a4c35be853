/*
 * Smooths chosen attributes on a copy of the input geometry. The copy is made first, so each early
 * return leaves the unsmoothed input as a valid result. After that the cook reads its parameters,
 * finds the attributes to smooth, resolves the primitive group and the constrained points into a
 * scratch kept between cooks, and passes everything to one solver call. Patterns that match
 * nothing are treated differently depending on whether they look like a name or like numbers.
 */
#include "sops/mesh/smooth.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/element_selection.h"
#include "core/group_type_selection.h"
#include "core/name_pattern.h"
#include "geo/smooth/smooth.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

constexpr const char* kGroup = "group";
// The spelling is part of the parameter's name. Declaration and read both go through this
// constant, so they cannot drift apart.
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

// The values 0 to 2 of both menus match the bounds used in readParms; an added entry needs a wider
// bound there.
constexpr MenuEntry kBoundaryMenu[] = {
    {0, "none", "None"}, {1, "unsharededges", "Unshared Edges"}, {2, "groupboundary", "Group Boundary"}};
constexpr MenuEntry kMethodMenu[] = {{0, "uniform", "Uniform"},
                                     {1, "scaledominant", "Scale-Dominant"},
                                     {2, "curvaturedominant", "Curvature-Dominant"}};

// The largest signed 32-bit value. Cook compares it with the point count and with twice the vertex
// count, so 1073741823 vertices pass and one more fails.
constexpr int64_t kMaxElements = 2147483647;

struct CookParms {
    double strength = 0;
    int64_t filterQuality = 1;
    int64_t method = 0;
    int64_t boundary = 0;
    TrackedString attributes;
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
    // Negative strengths become 0, which cook treats as nothing to do. A NaN passes through
    // std::max unchanged, because the comparison with it is false.
    c.strength = std::max(params::readFloat(list, kStrength), 0.0);
    // Filter quality is a plain integer, not a menu, but it is read through the same bounded
    // reader with 1 to 5, the range of its declaration.
    c.filterQuality = params::readMenu(list, kFilterQuality, 1, 5);
    c.method = params::readMenu(list, kMethod, 0, 2);
    c.boundary = params::readMenu(list, kBoundary, 0, 2);
    c.attributes = params::readText(list, kAttributes);
    return c;
}

bool isBlank(std::string_view text) {
    return text.find_first_not_of(" \t\n\r") == std::string_view::npos;
}

// Tells a pattern that could name a group from one made of numbers and symbols: "side_1" gives
// true, while "0-5" or "*" gives false. Only ASCII letters and the underscore count.
bool hasNameCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char ch) {
        return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_';
    });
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
    // Without points there is nothing to smooth, and the copied input stands as the output.
    if (!out.strings() || out.pointCount() == 0) {
        return;
    }
    const CookParms c = readParms(parms());
    const TrackedVector<geo::smooth::Target> targets =
        geo::smooth::smoothTargets(out, c.attributes, isBlank(c.attributes));
    // Written as a negated comparison so that a NaN strength stops here as well as zero.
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
        // The scratch outlives a cook, so members left by the previous one must be dropped before
        // the group is sized for the current primitives.
        s.primitiveGroup.clear();
        s.primitiveGroup.resize(out.primitiveCount());
        if (!geo::parseElementPattern(out, geo::AttributeOwner::Primitive, group, s.primitiveGroup, &message_,
                                      &usePatternScratch())) {
            failCook(message_.c_str());
        }
        // A pattern with a name character that selects nothing, such as "missing", adds a message
        // and the cook carries on with all primitives. One without, such as "7" on a mesh of three
        // primitives, means that nothing is smoothed.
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
        // If the pattern is recognised as an existing group, the selection works out its class by
        // itself; otherwise the text is read as a point pattern.
        const geo::GroupTypeParm type = found ? geo::GroupTypeParm::Guess : geo::GroupTypeParm::Points;
        if (!geo::selectElements(out, held, type, geo::AttributeOwner::Point, s.constrainedGroup, allPoints,
                                 &message_, &usePatternScratch())) {
            failCook(message_.c_str());
        }
        // The message needs all four conditions: a selection of every point may leave the group
        // without members, and a recognised group may simply be empty.
        if (!allPoints && s.constrainedGroup.memberCount() == 0 && !found && hasNameCharacter(held)) {
            message_ = "'" + held + "' is not a valid group.";
            addNodeMessage(*this, 0, message_);
        }
    }

    // The return waits until the constrained points have been parsed, so an error in their pattern
    // is reported even when there is nothing to smooth.
    if (smoothNothing) {
        return;
    }
    geo::smooth::SmoothSettings settings;
    settings.method = static_cast<int>(c.method);
    settings.filterQuality = static_cast<int>(c.filterQuality);
    settings.strength = c.strength;
    settings.boundary = static_cast<int>(c.boundary);
    // The blank test comes first because the scratch group may still hold members from an earlier
    // cook. The second half makes an unmatched name fall back to the whole mesh.
    settings.allPrimitives = isBlank(group) || s.primitiveGroup.memberCount() == 0;
    if (params::readToggle(parms(), kUseWeight)) {
        const geo::Attribute* w =
            out.findAttribute(geo::AttributeOwner::Point, params::readText(parms(), kWeightAttribute));
        // A missing or string attribute leaves the weights null instead of failing the cook.
        settings.weights = w && w->storage != geo::Storage::String ? w : nullptr;
    }
    settings.updateNormals = params::readToggle(parms(), kUpdateNormals);
    settings.stop = cookStop(*this);
    geo::smooth::smoothAttributes(out, targets, settings, s);
}

TrackedPtr<NodeBase> makeSmooth(const NodeArgs& args) {
    return makeSopNode<Smooth>(args);
}

}  // namespace zv
