/*
 * Declares the parameters of the polygon bevel operator and turns them into the option structs of
 * the geo::bevel stages, which cook runs in a fixed order. Mesh building, element selection,
 * corners, offsets with their limits, fillets and new polygons pass their results along through
 * one BevelScratch, which is kept between cooks until releaseCookBuffers drops it. A stage
 * therefore relies on the earlier ones having filled the scratch in the same cook. The output
 * detail is taken for writing after the last size check, so an input that is too large leaves the
 * output as it was.
 */
#include "sops/polygons/poly_bevel.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "core/valid_name.h"
#include "geo/bevel/bevel_corners.h"
#include "geo/bevel/bevel_fillet.h"
#include "geo/bevel/bevel_limits.h"
#include "geo/bevel/bevel_mesh.h"
#include "geo/bevel/bevel_offsets.h"
#include "geo/bevel/bevel_output.h"
#include "geo/bevel/bevel_patches.h"
#include "geo/bevel/bevel_point_plan.h"
#include "geo/bevel/bevel_polygons.h"
#include "geo/bevel/bevel_profile.h"
#include "geo/bevel/bevel_selection.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/ramp.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace bv = geo::bevel;

const char* const kInputLabels[] = {"Polygons to Bevel", "Cross-section Curve"};

constexpr MenuEntry kGroupTypeMenu[] = {{0, "prims", "Primitives"},
                                        {1, "points", "Points"},
                                        {2, "edges", "Edges"},
                                        {3, "guess", "Guess from Group"}};
constexpr MenuEntry kOffsetScaleMenu[] = {{0, "unscaled", "No Scaling"},
                                          {1, "byattrib", "Scale By Attribute"}};
// These numbers are cast straight to bv::Sliding in readParms, and those of the next menu to
// bv::LoopLimit in limitParms. Renumbering an entry changes what the cook does unless the
// enumeration changes with it.
constexpr MenuEntry kSlidingMenu[] = {{0, "auto", "Auto"}, {1, "always", "Always"}, {2, "never", "Never"}};
constexpr MenuEntry kLimitMenu[] = {
    {0, "never", "Never"}, {1, "individually", "Individually"}, {2, "simultaneously", "Simultaneously"}};
// The chosen number is compared with the bv::kShape constants and handed on unchanged in
// FilletContext, so the values here must stay in step with those constants.
constexpr MenuEntry kShapeMenu[] = {{0, "none", "None"},
                                    {1, "solid", "Solid"},
                                    {2, "crease", "Crease"},
                                    {3, "chamfer", "Chamfer"},
                                    {4, "round", "Round"}};
constexpr MenuEntry kSamplingMenu[] = {{0, "uniform", "Uniformly Sampled"},
                                       {1, "adaptive", "Adaptively Sampled"},
                                       {2, "controlpoints", "Use Control Points"}};
constexpr MenuEntry kProfileSourceMenu[] = {
    {0, "basic", "None"}, {1, "ramp", "Ramp"}, {2, "external", "Curve"}};

// Hides the profile controls in the three cases where cook takes no profile: a point bevel, a
// shape other than round, and no profile source. A group type left on guess does not hide them
// even if the cook resolves it to points, since the condition sees the menu and not the resolved
// class.
constexpr const char* kProfileHidden =
    "{ grouptype == points } { filletshape != round } { profilesource == basic }";

constexpr int32_t kProfileBasic = 0;
constexpr int32_t kProfileRamp = 1;
// The test in cook is strict: an input with exactly 268435454 points or vertices passes, one with
// 268435455 fails.
constexpr int64_t kMaxInputElements = 268435454;

// Which toggles show depends on the group type. Hiding affects the display alone:
// readSelectionParms reads the shared, flat and inline toggles whatever the group type is, so a
// hidden toggle that was left on still reaches the selection.
void declareExclusions(params::ParmsList& list) {
    params::addFolderParm(list, "ignoregroup", "Exclusions", params::kFolderCollapsible);
    params::addToggleParm(list, "ignorebridgededges", "Ignore Polygon Bridge Edges", 1)
        .hideWhen("{ grouptype != prims }");
    params::addToggleParm(list, "ignoresharededges", "Ignore Edges Shared Between Group Polygons", 0)
        .hideWhen("{ grouptype != prims }");
    params::addToggleParm(list, "ignoreflatedges", "Ignore Flat Edges (Coplanar Incident Polygons)", 0)
        .hideWhen("{ grouptype == points }");
    params::addToggleParm(list, "ignoreflatpoints", "Ignore Flat Points (Coplanar Incident Polygon)", 0)
        .hideWhen("{ grouptype != points }");
    params::addToggleParm(list, "ignoreinlinepoints",
                          "Ignore Inline Points (Incident Polygons on Two Planes)", 0)
        .hideWhen("{ grouptype != points }");
    params::addFloatParm(list, "flatangle", "Maximum Normal Angle", 2)
        .setRange(0, 180, 1, 1)
        .disableWhen("{ ignoreflatedges == 0 ignoreflatpoints == 0 ignoreinlinepoints == 0 }");
    list.endFolder();
}

// The limits folder opens inside the offsetting folder, hence the two endFolder calls in a row at
// the end. With one missing, the fillet section declared next would land inside this one.
void declareOffsetting(params::ParmsList& list) {
    params::addFolderParm(list, "offsettingsection", "Offsetting", params::kFolderSimple);
    params::ParmHandle offset = params::addFloatParm(list, "offset", "Distance", 0).setRange(0, 1, 0, 0);
    offset.joinNext();
    addMenu(list, "useoffsetscale", "useoffsetscale", kOffsetScaleMenu, 0).hideLabel();
    params::addStringParm(list, "pointscaleattr", "Point Offset Scale", "pscale")
        .hideWhen("{ useoffsetscale == unscaled }");
    addMenu(list, "sliding", "Slide on Ring Edges", kSlidingMenu, 0);
    params::addFloatParm(list, "asymtol", "Asymmetry Tolerance", 0.5)
        .setRange(0, 1, 1, 1)
        .hideWhen("{ sliding != auto } { grouptype == points }");
    params::addStringParm(list, "slideedges", "Always Slide On").disableWhen("{ sliding == always }");
    params::addFolderParm(list, "collisionsandlimits", "Collisions and Limits", params::kFolderCollapsible);
    params::addToggleParm(list, "detectcollisions", "Detect Collisions", 1);
    params::addToggleParm(list, "restrictslides", "Restrict Sliding to Ring Edges", 1);
    addMenu(list, "limit", "Stop Loops", kLimitMenu, 1);
    // The disable conditions of this toggle and the next mirror limitParms, where the slide stop
    // also needs restricted slides and the pinch stop also needs collision detection. Change the
    // two places together, or the interface will offer a stop that the cook ignores.
    params::addToggleParm(list, "stopatslideend", "When a Point Reaches End of Its Slide", 1)
        .disableWhen("{ limit == never } { restrictslides == 0 }");
    params::addToggleParm(list, "stopatpinches", "When the Offset Front Pinches", 1)
        .disableWhen("{ limit == never } { detectcollisions == 0 }");
    params::addFloatParm(list, "pinchangle", "Pinch Angle", 0)
        .setRange(0, 45, 0, 0)
        .disableWhen("{ stopatpinches == 0 }");
    params::addToggleParm(list, "stopatcollisions", "When the Offset Front Collides with Itself", 1)
        .disableWhen("{ stopatpinches == 0 }");
    list.endFolder();
    list.endFolder();
}

void declareFillet(params::ParmsList& list) {
    params::addFolderParm(list, "filletsection", "Fillet", params::kFolderSimple);
    addMenu(list, "filletshape", "Shape", kShapeMenu, 4);
    const int one = 1;
    // Shape none greys the field out because readParms then works with one division, whatever
    // number the field holds.
    params::ParmHandle divisions =
        params::addIntParm(list, "divisions", "Divisions", &one, 1)
            .setRange(1, 20, 0, 0)
            .disableWhen("{ filletshape == none } { profilesampling == controlpoints }");
    divisions.joinNext();
    addMenu(list, "profilesampling", "profilesampling", kSamplingMenu, 0)
        .disableWhen("{ grouptype == points } { filletshape != round } { profilesource == basic }")
        .hideLabel();
    params::addFloatParm(list, "convexity", "Convexity", 1)
        .setRange(-1, 1, 1, 1)
        .hideWhen("{ filletshape != round } { grouptype == points }");
    addMenu(list, "profilesource", "Profile", kProfileSourceMenu, 0)
        .hideWhen("{ grouptype == points } { filletshape != round }");
    params::addFolderParm(list, "profilegroup", "Profile Control", params::kFolderCollapsible)
        .hideWhen(kProfileHidden);
    params::addFloatParm(list, "profilescale", "Scale", 1).setRange(-1, 1, 0, 0).hideWhen(kProfileHidden);
    params::addToggleParm(list, "reverseprofile", "Reverse", 0).hideWhen(kProfileHidden);
    params::addToggleParm(list, "symmetrizeprofile", "Symmetrize", 1).hideWhen(kProfileHidden);
    params::addStringParm(list, "profiledirection", "Direction Overrides")
        .disableWhen("{ symmetrizeprofile == 1 }");
    // Two keys of equal height start the ramp as a flat line at 0.5, halfway up its range of 0 to
    // 1.
    const params::Ramp::Key keys[] = {{0, 0.5, params::kRampCatmullRom}, {1, 0.5, params::kRampCatmullRom}};
    params::addRampParm(list, "profileramp", "Profile Ramp", keys, 2, 0, 1)
        .hideWhen("{ grouptype == points } { filletshape != round } { profilesource != ramp }");
    params::addFloatParm(list, "flatboost", "Flat Edge Profile Boost", 30).setRange(0, 90, 1, 1);
    list.endFolder();
    list.endFolder();
}

// A toggle that switches an output group on and the group's name beside it.
void declareOutputGroup(params::ParmsList& list, const char* toggle, const char* name, const char* label,
                        const char* value, const char* disable, const char* hide = nullptr) {
    // The toggle's label is just its own token, so it is hidden and the toggle shares a row with
    // the name field, whose label serves both. A hide condition has to go to both handles, or one
    // of them would be left alone on the row.
    params::ParmHandle on = params::addToggleParm(list, toggle, toggle, 0);
    on.joinNext();
    on.hideLabel();
    params::ParmHandle text = params::addStringParm(list, name, label, value).disableWhen(disable);
    if (hide) {
        on.hideWhen(hide);
        text.hideWhen(hide);
    }
}

void declareOutputGroups(params::ParmsList& list) {
    params::addFolderParm(list, "outputgroupssection", "Output Groups", params::kFolderSimple);
    // The disable condition repeats the toggle's token, and outputGroupNames looks up both the
    // toggle and the name by these strings. Renaming one means changing it in all three places.
    declareOutputGroup(list, "useptfilletgroup", "ptfilletgroup", "Point Fillet Polygons", "pointfilletpolys",
                       "{ useptfilletgroup == 0 }");
    declareOutputGroup(list, "useptfilletedges", "ptfilletedges", "Point Fillet Edges", "pointfilletedges",
                       "{ useptfilletedges == 0 }");
    declareOutputGroup(list, "useedgefilletgroup", "edgeprims", "Edge Fillet Polygons", "edgefilletpolys",
                       "{ useedgefilletgroup == 0 }", "{ grouptype == points }");
    declareOutputGroup(list, "useoffsetedges", "offsetedges", "Offset Edges", "offsetedges",
                       "{ useoffsetedges == 0 }");
    declareOutputGroup(list, "useoffsetpoints", "offsetpoints", "Offset Points", "offsetpoints",
                       "{ useoffsetpoints == 0 }");
    declareOutputGroup(list, "usemergedpoints", "mergedpoints", "Merged Points", "mergedpoints",
                       "{ usemergedpoints == 0 }");
    list.endFolder();
}

// Values are looked up by name later, so moving one of these calls changes the layout and not the
// cook.
void declareParms(params::ParmsList& list) {
    params::addStringParm(list, "group", "Group");
    addMenu(list, "grouptype", "Group Type", kGroupTypeMenu, 3);
    declareExclusions(list);
    declareOffsetting(list);
    declareFillet(list);
    declareOutputGroups(list);
}

// The values every cook reads before the mesh is built.
struct CookParms {
    int32_t profileSource = 0;
    int32_t filletShape = 0;
    int32_t groupType = 0;
    int32_t divisions = 1;
    // The number of segments across a fillet that the stages work with: 1 for shape none,
    // otherwise the divisions field. When a profile is in use, cook replaces it with the profile's
    // segment count.
    int32_t effectiveDivisions = 1;
    float offset = 0;
    bv::Sliding sliding = bv::Sliding::Auto;
    float asymTol = 0;
    int32_t limit = 0;
    bool detectCollisions = false;
    bool restrictSlides = false;
    bool stopAtSlideEnd = false;
    bool stopAtPinches = false;
};

// The bounds given to readMenu match the menus above, and the casts of sliding here and of limit
// in limitParms depend on values within them. Divisions is not a menu but goes through the same
// call for its lower bound of 1; a fillet of zero segments would have no meaning for the later
// stages.
CookParms readParms(const params::ParmsList& list) {
    CookParms c;
    c.profileSource = params::readMenu(list, "profilesource", 0, 2);
    c.filletShape = params::readMenu(list, "filletshape", 0, 4);
    c.groupType = params::readMenu(list, "grouptype", 0, 3);
    c.divisions = static_cast<int32_t>(params::readMenu(list, "divisions", 1, INT32_MAX));
    c.effectiveDivisions = c.filletShape == bv::kShapeNone ? 1 : c.divisions;
    c.offset = params::readSingle(list, "offset");
    c.sliding = static_cast<bv::Sliding>(params::readMenu(list, "sliding", 0, 2));
    const float asym = params::readSingle(list, "asymtol");
    // Keeps the tolerance within 0 to 1: 1.5 gives 1 and -0.2 gives 0. A NaN fails both
    // comparisons and so also ends as 0.
    c.asymTol = asym > 1 ? 1.0f : (asym >= 0 ? asym : 0.0f);
    c.limit = params::readMenu(list, "limit", 0, 2);
    c.detectCollisions = params::readToggle(list, "detectcollisions");
    c.restrictSlides = params::readToggle(list, "restrictslides");
    c.stopAtSlideEnd = params::readToggle(list, "stopatslideend");
    c.stopAtPinches = params::readToggle(list, "stopatpinches");
    return c;
}

// The group and slide patterns are passed as views, not copies. They point into the caller's
// string and the parameter's own text, so the result must be used while both are unchanged, as
// cook does by passing it directly to selectBevelElements.
bv::SelectionParms readSelectionParms(const params::ParmsList& list, bv::BevelClass groupClass,
                                      const TrackedString& group, bv::Sliding sliding) {
    bv::SelectionParms p;
    p.groupClass = groupClass;
    p.group = std::string_view(group.data(), group.size());
    p.flatAngle = params::readSingle(list, "flatangle");
    p.ignoreSharedEdges = params::readToggle(list, "ignoresharededges");
    p.ignoreFlatEdges = params::readToggle(list, "ignoreflatedges");
    p.ignoreFlatPoints = params::readToggle(list, "ignoreflatpoints");
    p.ignoreInlinePoints = params::readToggle(list, "ignoreinlinepoints");
    const TrackedString& slide = params::readText(list, "slideedges");
    p.slideEdges = std::string_view(slide.data(), slide.size());
    p.sliding = sliding;
    return p;
}

// Leaves the stop member for cook to fill in before the call. The attribute name is handed over
// even with scaling off; the flag beside it tells whether scaling was asked for.
bv::OffsetParms offsetParms(const params::ParmsList& list, const CookParms& c) {
    bv::OffsetParms p;
    p.offset = c.offset;
    p.scaleByAttribute = params::readInt(list, "useoffsetscale") == 1;
    const TrackedString& attribute = params::readText(list, "pointscaleattr");
    p.scaleAttribute = std::string_view(attribute.data(), attribute.size());
    p.sliding = c.sliding;
    p.asymTol = c.asymTol;
    p.restrictSlides = c.restrictSlides;
    return p;
}

// Each count has to fit a 32-bit index by itself, up to and including 2147483647. The comparison
// is made in 64 bits, so a count one above that is seen as too large instead of wrapping to a
// negative number.
bool exceedsIndices(const bv::OutputBounds& b) {
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    return b.points > kMax || b.vertices > kMax || b.polygons > kMax || b.samples > kMax;
}

// The convexity field is hidden for points, so a value left in it from an edge bevel must not take
// effect; 1 is used instead. For edges the value is held within -1 to 1: 1.7 becomes 1 and -3
// becomes -1.
double readConvexity(const params::ParmsList& list, bool pointBevel) {
    if (pointBevel) {
        return 1.0;
    }
    const double b = params::readSingle(list, "convexity");
    return b > 1 ? 1.0 : (b < -1 ? -1.0 : b);
}

// A limit of Never turns both stops off, whatever their toggles say. Otherwise each stop needs its
// own toggle and the feature it builds on: with collision detection off, for instance, pinchStop
// stays false even if the pinch toggle is on.
bv::LimitParms limitParms(const CookParms& c) {
    bv::LimitParms p;
    p.limit = static_cast<bv::LoopLimit>(c.limit);
    const bool stops = p.limit != bv::LoopLimit::Never;
    p.pinchStop = c.detectCollisions && c.stopAtPinches && stops;
    p.slideEndStop = c.stopAtSlideEnd && c.restrictSlides && stops;
    return p;
}

// The profile's source, reversal and scale; false when there is none.
bool readProfileSource(const params::ParmsList& list, int32_t source, const geo::Detail* curve,
                       bv::ProfileCurve& c) {
    if (source == kProfileRamp) {
        params::Ramp ramp = params::Ramp::fromParms(list, "profileramp");
        // The key positions are copied out first because the next statement moves the ramp into
        // the function object. That object has to own the ramp, since cook samples the profile
        // long after this call has returned.
        for (const params::Ramp::Key& key : ramp.keys()) {
            c.rampKeys.push_back(key.pos);
        }
        c.ramp = [ramp = std::move(ramp)](double t) {
            return ramp.lookup(t);
        };
    } else if (!curve || !bv::readProfileCurve(*curve, c)) {
        // This does not fail the cook. With no curve on input 1, or one that cannot be read,
        // hasProfile becomes false and the round fillet is built from the plain divisions.
        return false;
    }
    c.reverse = params::readToggle(list, "reverseprofile");
    c.scale = params::readSingle(list, "profilescale");
    return true;
}

// Expects the divisions field as entered, not the effective number, because cook derives the
// effective number from these very settings through profileSegmentCount.
bv::ProfileSettings readProfileSettings(const params::ParmsList& list, int32_t divisions) {
    bv::ProfileSettings p;
    p.sampling = params::readMenu(list, "profilesampling", 0, 2);
    p.symmetric = params::readToggle(list, "symmetrizeprofile");
    p.divisions = divisions;
    p.flatBoost = params::readSingle(list, "flatboost");
    return p;
}

// The name of an output group when its toggle is on and the name is valid,
// else the empty text.
std::string outputGroupName(const params::ParmsList& list, const char* toggle, const char* name) {
    if (!params::readToggle(list, toggle)) {
        return {};
    }
    const TrackedString& text = params::readText(list, name);
    std::string value(text.data(), text.size());
    // A name that is not valid is dropped without an error, and the cook goes on.
    return isValidName(value) ? value : std::string();
}

bv::OutputGroupNames outputGroupNames(const params::ParmsList& list) {
    bv::OutputGroupNames n;
    n.pointFilletPolygons = outputGroupName(list, "useptfilletgroup", "ptfilletgroup");
    n.edgeFilletPolygons = outputGroupName(list, "useedgefilletgroup", "edgeprims");
    n.pointFilletEdges = outputGroupName(list, "useptfilletedges", "ptfilletedges");
    n.offsetEdges = outputGroupName(list, "useoffsetedges", "offsetedges");
    n.offsetPoints = outputGroupName(list, "useoffsetpoints", "offsetpoints");
    n.mergedPoints = outputGroupName(list, "usemergedpoints", "mergedpoints");
    return n;
}

}  // namespace

PolyBevel::PolyBevel(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 2, 1) {
    setInputLabels(kInputLabels, 2);
    declareParms(parms());
}

PolyBevel::~PolyBevel() = default;

// May run between cooks: cook makes a new scratch when it finds none, and its stages fill it again
// from the input.
void PolyBevel::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

// The code relies on failCook not returning. What follows a call uses what the test has just ruled
// out, such as a null input or a segment count too large to narrow.
void PolyBevel::cook() {
    const geo::Detail* in = inputGeo(0);
    if (!in) {
        writableOutput().clear();
        failCook("Not enough sources specified.");
    }
    if (in->vertexCount() > kMaxInputElements || in->pointCount() > kMaxInputElements) {
        failCook("Too many elements to bevel.");
    }
    const params::ParmsList& list = parms();
    CookParms c = readParms(list);
    if (!scratch_) {
        scratch_ = makeTracked<bv::BevelScratch>();
    }
    bv::BevelScratch& s = *scratch_;
    const CookStop stop = cookStop(*this);
    bv::buildBevelMesh(*in, s, stop);
    stop.check();
    const TrackedString& group = params::readText(list, "group");
    // The class is settled once, before the selection, because the profile, the corners, the point
    // plan and the convexity all depend on it. A guess is resolved here from the input and the
    // pattern.
    const bv::BevelClass groupClass =
        bv::resolveGroupClass(*in, c.groupType, std::string_view(group.data(), group.size()));
    bv::ProfileCurve profileCurve;
    bv::ProfileSettings profileSettings;
    // The tests run from left to right, so the ramp or input 1 is read just when a source is set,
    // the shape is round and the bevel is not one of points.
    const bool hasProfile = c.profileSource != kProfileBasic && c.filletShape == bv::kShapeRound &&
                            groupClass != bv::BevelClass::Points &&
                            readProfileSource(list, c.profileSource, inputGeo(1), profileCurve);
    if (hasProfile) {
        profileSettings = readProfileSettings(list, c.divisions);
        // Has to come before the segment count, which is not given the curve and can learn about
        // it from the scratch alone.
        bv::collectProfileBreaks(profileCurve, s);
        const int64_t segments = bv::profileSegmentCount(profileSettings, s);
        // Tested while still 64 bits wide, since the cast below would otherwise cut the number
        // off.
        if (segments > std::numeric_limits<int32_t>::max()) {
            failCook("Too many elements to bevel.");
        }
        c.effectiveDivisions = static_cast<int32_t>(segments);
    }
    if (!bv::selectBevelElements(*in, readSelectionParms(list, groupClass, group, c.sliding), s,
                                 &usePatternScratch(), &errorText())) {
        failCook(errorText().c_str());
    }
    stop.check();
    bv::buildBevelCorners(*in, groupClass == bv::BevelClass::Points, c.sliding, s, stop);
    bv::OffsetParms offsets = offsetParms(list, c);
    offsets.stop = stop;
    bv::computeOffsetVectors(*in, offsets, s);
    stop.check();
    bv::applyOffsetLimits(*in, limitParms(c), s);
    stop.check();
    // The bounds use the effective divisions, so the segments of a profile count in full. Testing
    // here, before the profile is sampled and the points are planned, keeps an oversized bevel
    // from getting as far as building its fillets.
    if (exceedsIndices(bv::outputBounds(*in, c.effectiveDivisions, s))) {
        failCook("Too many elements to bevel.");
    }
    // Declared outside the branch because the fillet context keeps a pointer to it until the last
    // polygon stage has run.
    bv::BevelProfile profile;
    if (hasProfile) {
        profile = bv::sampleProfile(profileCurve, profileSettings, s);
    }
    const bool pointBevel = groupClass == bv::BevelClass::Points;
    bv::PointPlanParms plan;
    plan.pointBevel = pointBevel;
    plan.divisions = c.effectiveDivisions;
    // An even number of segments has a sample exactly halfway: 4 segments have samples 0 to 4 with
    // sample 2 in the middle, while 3 segments have none. Shape none gets no middle sample either.
    plan.middleSample = c.filletShape != bv::kShapeNone && c.effectiveDivisions % 2 == 0;
    plan.profile = hasProfile;
    plan.stop = stop;
    bv::planOutputPoints(*in, plan, s);
    // Filled by position, so the order must follow the struct's members. It refers to the input,
    // the scratch and the profile without owning them, and all three outlive it in this function.
    const bv::FilletContext f{*in,
                              s,
                              c.filletShape,
                              c.effectiveDivisions,
                              readConvexity(list, pointBevel),
                              pointBevel,
                              hasProfile ? &profile : nullptr,
                              stop};
    bv::computeFillets(f);
    stop.check();
    bv::startOutputPolygons(f);
    bv::rebuildPolygons(f);
    stop.check();
    // Corner patches are built in two rounds with the edge strips between them. Shape none leaves
    // out both rounds but still gets its strips.
    if (c.filletShape != bv::kShapeNone) {
        bv::buildCornerPatches(f, true);
    }
    bv::buildEdgeStrips(f);
    if (c.filletShape != bv::kShapeNone) {
        // Solid shapes and fillets of a single segment take the plain second round; the parallel
        // one is kept for fillets with two or more segments.
        if (c.filletShape == bv::kShapeSolid || c.effectiveDivisions == 1) {
            bv::buildCornerPatches(f, false);
        } else {
            bv::buildCornerPatchesInParallel(f);
        }
    }
    stop.check();
    // The first use of the output since the missing-input case. The stages above are not handed it
    // and leave their results in the scratch, from which prepareOutput and then assembleOutput
    // fill it.
    geo::Detail& out = writableOutput();
    bv::prepareOutput(out, *in, s);
    bv::assembleOutput(out, *in, s, outputGroupNames(list), pointBevel, stop);
    countCook();
}

TrackedPtr<NodeBase> makePolyBevel(const NodeArgs& args) {
    return makeSopNode<PolyBevel>(args);
}

}  // namespace zv
