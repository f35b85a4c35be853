/*
 * Declares the node's parameters and, on each cook, turns them into one settings record for
 * ga::writeDistances, which does the measuring on a copy of the input. The cook goes from copy to
 * size check, output toggles, point selection, start-point pattern and settings, and each step
 * relies on the ones before it. The start set and the solver's working storage sit in scratch_,
 * which outlives a cook and is reused by the next one until releaseCookBuffers drops it.
 */
#include "sops/attributes/distance_along_geometry.h"

#include <string_view>

#include "core/element_selection.h"
#include "geo/attributes/distance_along.h"
#include "nodes/group_selection.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/ramp.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace ga = geo::attributes;

constexpr const char* kStartPoints = "startpts";
constexpr const char* kMetric = "distmetric";
constexpr const char* kEnableAttrib = "enableoutattrib";
constexpr const char* kOutAttrib = "outattrib";
constexpr const char* kEnableMask = "enableoutmask";
constexpr const char* kOutMask = "outmask";
constexpr const char* kRadiusFrom = "radiusfrom";
constexpr const char* kRadius = "rad";
constexpr const char* kRemap = "remap";

// The largest signed 32-bit value. A count equal to it still passes the check in cook; one more
// point or vertex fails.
constexpr int64_t kMaxElements = 2147483647;

constexpr MenuEntry kMetricMenu[] = {
    {0, "edge", "Edge"}, {1, "surface", "Surface"}, {2, "heat", "Heat Geodesic"}};
constexpr MenuEntry kRadiusFromMenu[] = {{0, "parm", "Parameter"}, {1, "maxdist", "Maximum Distance"}};

void declareParms(params::ParmsList& list) {
    params::addGroupParms(list, "");
    params::addStringParm(list, kStartPoints, "Start Points", "");
    addMenu(list, kMetric, "Distance Metric", kMetricMenu, 1);
    params::addToggledString(list, kEnableAttrib, "Enable Attribute", 1, kOutAttrib, "Output Attribute",
                             "dist");
    params::addToggledString(list, kEnableMask, "Enable Mask", 0, kOutMask, "Output Mask", "mask");
    addMenu(list, kRadiusFrom, "Radius From", kRadiusFromMenu, 0).hideWhen("{ enableoutmask == 0 }");
    const double radius = 1;
    params::addFloatParm(list, kRadius, "Radius", &radius, 1)
        .setRange(0, 10, 0, 0)
        .hideWhen("{ enableoutmask == 0 } { radiusfrom != parm }");
    // The default falloff gives a mask of 1 at ramp position 0, on the start points, and 0 at
    // position 1.
    const params::Ramp::Key keys[] = {{0, 1, params::kRampMonotoneCubic}, {1, 0, params::kRampMonotoneCubic}};
    params::addRampParm(list, kRemap, "Remap", keys, 2, 0, 1).hideWhen("{ enableoutmask == 0 }");
}

// An empty text also counts as blank, because the search finds nothing in it. Spaces and tabs are
// skipped, but a newline is not.
bool isBlankText(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

DistanceAlongGeometry::DistanceAlongGeometry(uint32_t id, const TrackedString& name, StringsTable* strings,
                                             int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    declareParms(parms());
}

DistanceAlongGeometry::~DistanceAlongGeometry() = default;

// Dropping the scratch between cooks is allowed because cook tests the pointer and makes a new one
// when it is null.
void DistanceAlongGeometry::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

void DistanceAlongGeometry::cook() {
    if (!copyInputGeometry(*this, 0)) {
        failCook("Not enough sources specified.");
    }
    geo::Detail& out = writableOutput();
    if (out.pointCount() > kMaxElements || out.vertexCount() > kMaxElements) {
        failCook("Too many elements.");
    }
    const params::ParmsList& list = parms();
    const bool enableAttrib = params::readToggle(list, kEnableAttrib);
    const bool enableMask = params::readToggle(list, kEnableMask);
    // With both outputs off the result stays a plain copy, yet the cook is still counted. Neither
    // pattern has been read at this point, so a malformed group or start-point text raises no
    // error in this state.
    if (!enableAttrib && !enableMask) {
        countCook();
        return;
    }
    // The bounds match the three entries of kMetricMenu, so a new metric needs both changed
    // together.
    const int64_t metric = params::readMenu(list, kMetric, 0, 2);
    const int64_t n = out.pointCount();

    // The domain is kept apart from the pattern scratch, whose groups the
    // start-point pattern below works in.
    geo::ElementGroup domain(nullptr, {}, geo::AttributeOwner::Point, n, false, true);
    bool all = true;
    if (!evalGroupSelection(*this, geo::AttributeOwner::Point, domain, all, &errorText())) {
        failCook(errorText().c_str());
    }
    if (!scratch_) {
        scratch_ = makeTracked<ga::DistanceScratch>();
    }
    ga::DistanceScratch& s = *scratch_;

    const TrackedString& startText = params::readText(list, kStartPoints);
    // The set survives from the previous cook, so it is sized to the current point count and then
    // emptied; otherwise old start points would be mixed with the new ones.
    s.starts.resize(n);
    s.starts.clear();
    // A blank pattern skips the parser and leaves the start set empty, so writeDistances has to
    // cope with having no start points.
    if (!isBlankText(startText) && !geo::parseElementPattern(out, geo::AttributeOwner::Point, startText,
                                                             s.starts, &errorText(), &usePatternScratch())) {
        failCook(errorText().c_str());
    }
    ga::DistanceSettings settings;
    settings.metric = metric;
    settings.writeDistance = enableAttrib;
    settings.distanceName = params::readText(list, kOutAttrib);
    settings.writeMask = enableMask;
    settings.stop = cookStop(*this);
    // Declared outside the block because the remap callback below holds a reference to it and is
    // called from writeDistances, after the block has ended.
    params::Ramp ramp;
    if (enableMask) {
        settings.maskName = params::readText(list, kOutMask);
        settings.radiusFromMaximum = params::readInt(list, kRadiusFrom) == 1;
        settings.radius = params::readFloat(list, kRadius);
        ramp = params::Ramp::fromParms(list, kRemap);
        settings.remap = [&ramp](double t) {
            return ramp.lookup(t);
        };
    }
    ga::writeDistances(out, domain, all, settings, s);
    countCook();
}

TrackedPtr<NodeBase> makeDistanceAlongGeometry(const NodeArgs& args) {
    return makeSopNode<DistanceAlongGeometry>(args);
}

}  // namespace zv
