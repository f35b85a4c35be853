/*
 * Declares the parameters of a point-snapping node, turns their stored values into one
 * FuseSettings and hands that to fusePoints, which does the geometry work. The declare functions
 * run from the constructor and the read functions at cook time, so the two halves meet in
 * parameter names, menu numbers and menu tokens, which have to agree. A cook first copies input 0
 * into the output, then passes fusePoints that writable copy together with input 0 itself and the
 * optional input 1. The scratch stays with the node between cooks until releaseCookBuffers drops
 * it.
 */
#include "sops/cleanup/fuse.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "geo/cleanup/fuse.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace gc = geo::cleanup;

const char* const kInputLabels[] = {"Query Geometry", "Target Geometry"};

constexpr int kFolderKind = 2;

// The conditions below compare these tokens by name, while readParms works with the numbers.
// Renaming a token therefore means changing the condition strings, and renumbering an entry means
// changing the code that tests snapType.
constexpr MenuEntry kSnapTypeMenu[] = {
    {0, "distancesnap", "Near Points"}, {1, "gridsnap", "Grid"}, {2, "specified", "Specified Points"}};
constexpr MenuEntry kAlgorithmMenu[] = {{0, "lowest", "Least Target Point Number (for cloud reduction)"},
                                        {1, "closest", "Closest Target Point (for disjoint pieces)"}};
constexpr MenuEntry kTargetClassMenu[] = {
    {0, "point", "Points"}, {1, "vertex", "Vertices"}, {2, "prim", "Primitives"}, {3, "detail", "Detail"}};
// These numbers are positions in kPositionMethods, not merge codes. Entry 1, Least Point Number,
// becomes code 8, the number that First Match has in kAttribMethodMenu. A new entry needs a table
// element at the same position and a higher upper bound in readParms.
constexpr MenuEntry kPositionMethodMenu[] = {{0, "average", "Average Value"},
                                             {1, "lowest", "Least Point Number"},
                                             {2, "highest", "Greatest Point Number"},
                                             {3, "max", "Maximum Value"},
                                             {4, "min", "Minimum Value"},
                                             {5, "mode", "Mode"},
                                             {6, "median", "Median"},
                                             {7, "sum", "Sum"},
                                             {8, "sumsquare", "Sum of Squares"},
                                             {9, "rms", "Root Mean Square"},
                                             {10, "weightedmean", "Weighted Average"},
                                             {11, "weightedsum", "Weighted Sum"},
                                             {12, "minweight", "Minimum Weight"},
                                             {13, "maxweight", "Maximum Weight"}};
constexpr MenuEntry kMatchTypeMenu[] = {{0, "match", "Equal Attribute Values"},
                                        {1, "mismatch", "Unequal Attribute Values"}};
// readGrid branches on these numbers: 0 takes the spacing as given, 1 divides one by the line
// count, and the remaining value raises two to a negative power.
constexpr MenuEntry kGridTypeMenu[] = {
    {0, "spacing", "Grid Spacing"}, {1, "lines", "Grid Lines"}, {2, "pow2", "Power of 2 Grid Lines"}};
constexpr MenuEntry kGridRoundMenu[] = {{0, "nearest", "Nearest"}, {1, "down", "Down"}, {2, "up", "Up"}};
// Unlike the position menu, these numbers go to AttribMerge::method without a table, so the order
// of the entries is itself the coding. Codes 10 and 15, the two concatenations, have no
// counterpart among the position methods.
constexpr MenuEntry kAttribMethodMenu[] = {{0, "max", "Maximum"},
                                           {1, "min", "Minimum"},
                                           {2, "mean", "Average"},
                                           {3, "mode", "Mode"},
                                           {4, "median", "Median"},
                                           {5, "sum", "Sum"},
                                           {6, "sumsquare", "Sum of Squares"},
                                           {7, "rms", "Root Mean Square"},
                                           {8, "first", "First Match"},
                                           {9, "last", "Last Match"},
                                           {10, "concat", "Concatenate"},
                                           {11, "weightedmean", "Weighted Average"},
                                           {12, "weightedsum", "Weighted Sum"},
                                           {13, "minweight", "Minimum Weight"},
                                           {14, "maxweight", "Maximum Weight"},
                                           {15, "concatordered", "Concatenate in Weight Order"}};
constexpr MenuEntry kGroupMethodMenu[] = {{0, "leastpointnumber", "Least Point Number"},
                                          {1, "greatestpointnumber", "Greatest Point Number"},
                                          {2, "union", "Union"},
                                          {3, "intersect", "Intersect"},
                                          {4, "mode", "Most Common"}};

// Merge codes of the "positionsnapmethod" entries.
constexpr int32_t kPositionMethods[] = {2, 8, 9, 0, 1, 3, 4, 5, 6, 7, 11, 12, 13, 14};

// Groups in braces are alternatives, and the terms inside one group must hold together. With
// weightedmean chosen, the first term of the second group is false, so the weight field shows
// unless the snap type is the grid; with average, all four terms hold and it is hidden.
constexpr const char* kWeightHide =
    "{ snaptype == gridsnap } { positionsnapmethod != weightedmean positionsnapmethod != weightedsum "
    "positionsnapmethod != minweight positionsnapmethod != maxweight }";
constexpr const char* kNotDistance = "{ snaptype != distancesnap }";
constexpr const char* kNotGrid = "{ snaptype != gridsnap }";

// Declares the controls of all three snap types side by side and lets the conditions show those
// that fit the chosen type. Hidden fields keep their stored values, and readParms reads most of
// them whatever the type, so a condition here is no guard for the cook.
void declareSnap(params::ParmsList& list) {
    params::addFolderParm(list, "snapgroup", "Snap", kFolderKind);
    addMenu(list, "snaptype", "Snap To", kSnapTypeMenu, 0).tmpl->joinNext = true;
    addMenu(list, "algorithm", "Using", kAlgorithmMenu, 0).hideWhen(kNotDistance);
    // With this toggle off, readParms does not read tol3d at all, and snapDistance keeps the
    // initial value that FuseSettings gives it.
    params::addRowToggle(list, "usetol3d", "Use Snap Distance", 1).hideWhen(kNotDistance);
    const double tol[] = {0.001};
    params::addFloatParm(list, "tol3d", "Snap Distance", tol, 1)
        .setRange(0.001, 10, 0, 0)
        .disableWhen("{ snaptype != distancesnap } { usetol3d == 0 }")
        .hideWhen(kNotDistance);
    params::addStringParm(list, "targetptattrib", "Target Points Attribute", "snap_to")
        .hideWhen("{ snaptype != specified }");
    addMenu(list, "targetclass", "Target Class", kTargetClassMenu, 0).hideWhen("{ snaptype != specified }");
    params::addRowToggle(list, "usepositionsnapmethod", "Snap Positions", 1)
        .hideWhen("{ snaptype == gridsnap }");
    addMenu(list, "positionsnapmethod", "Output Positions", kPositionMethodMenu, 0)
        .disableWhen("{ snaptype == gridsnap } { usepositionsnapmethod == 0 }")
        .hideWhen("{ snaptype == gridsnap }");
    params::addStringParm(list, "positionsnapweightname", "Weight Attribute", "weight")
        .disableWhen("{ snaptype == gridsnap } { usepositionsnapmethod == 0 }")
        .hideWhen(kWeightHide);
    params::addRowToggle(list, "useradiusattrib", "Radius Attribute", 0).hideWhen(kNotDistance);
    params::addStringParm(list, "radiusattrib", "Radius Attribute", "pscale")
        .disableWhen("{ useradiusattrib == 0 }")
        .hideWhen(kNotDistance);
    params::addRowToggle(list, "usematchattrib", "Match Attribute", 0).hideWhen(kNotDistance);
    params::addStringParm(list, "matchattrib", "Match Attribute", "name")
        .disableWhen("{ usematchattrib == 0 }")
        .hideWhen(kNotDistance);
    addMenu(list, "matchtype", "Match Condition", kMatchTypeMenu, 0)
        .disableWhen("{ usematchattrib == 0 }")
        .hideWhen(kNotDistance);
    const double zero[] = {0};
    params::addFloatParm(list, "matchtol", "Match Tolerance", zero, 1)
        .setRange(0, 1, 0, 0)
        .disableWhen("{ usematchattrib == 0 }")
        .hideWhen(kNotDistance);
    addMenu(list, "gridtype", "Grid Type", kGridTypeMenu, 0).hideWhen(kNotGrid);
    // The defaults of the first two grid types describe the same grid: a spacing of 0.1 equals 10
    // lines per unit. The default power of 3 gives a slightly wider cell, 1/8 or 0.125.
    const double spacing[] = {0.1, 0.1, 0.1};
    params::addFloatParm(list, "gridspacing", "Grid Spacing", spacing, 3)
        .setRange(0, 10, 0, 0)
        .hideWhen("{ snaptype != gridsnap } { gridtype != spacing }");
    const double lines[] = {10, 10, 10};
    params::addFloatParm(list, "gridlines", "Grid Lines", lines, 3)
        .setRange(0, 10, 0, 0)
        .hideWhen("{ snaptype != gridsnap } { gridtype != lines }");
    const int pow2[] = {3, 3, 3};
    params::addIntParm(list, "gridpow2", "Grid Power 2", pow2, 3)
        .setRange(0, 10, 0, 0)
        .hideWhen("{ snaptype != gridsnap } { gridtype != pow2 }");
    // The offset is counted in cells, not in units of length, because readGrid multiplies it by
    // the spacing of the same axis.
    const double offset[] = {0, 0, 0};
    params::addFloatParm(list, "gridoffset", "Grid Offset", offset, 3)
        .setRange(0, 10, 0, 0)
        .hideWhen(kNotGrid);
    addMenu(list, "gridround", "Grid Rounding", kGridRoundMenu, 0).hideWhen(kNotGrid);
    params::addRowToggle(list, "usegridtol", "Use Grid Tolerance", 1).hideWhen(kNotGrid);
    const double gridTol[] = {10};
    params::addFloatParm(list, "gridtol", "Grid Tolerance", gridTol, 1)
        .setRange(0.001, 10, 0, 0)
        .disableWhen("{ snaptype != gridsnap } { usegridtol == 0 }")
        .hideWhen(kNotGrid);
    list.endFolder();
}

// The toggles after the first depend on it, and deldegenpoints depends on deldegen as well. The
// conditions affect the controls; readParms repeats the second dependency in code but passes the
// consolidate flags on even when fusing is off.
void declareConsolidate(params::ParmsList& list) {
    params::addFolderParm(list, "consolidategroup", "Fuse", kFolderKind);
    params::addToggleParm(list, "consolidatesnappedpoints", "Fuse Snapped Points", 1);
    params::addToggleParm(list, "keepconsolidatedpoints", "Keep Fused Points", 0)
        .disableWhen("{ consolidatesnappedpoints == 0 }");
    params::addToggleParm(list, "deldegen", "Remove Repeated Vertices and Degenerate Primitives", 1)
        .disableWhen("{ consolidatesnappedpoints == 0 }");
    params::addToggleParm(list, "deldegenpoints", "Remove Unused Points from Degenerate Primitives", 1)
        .disableWhen("{ consolidatesnappedpoints == 0 } { deldegen == 0 }");
    params::addToggleParm(list, "delunusedpoints", "Remove All Unused Points", 0)
        .disableWhen("{ consolidatesnappedpoints == 0 }");
    list.endFolder();
}

void declareOutput(params::ParmsList& list) {
    params::addFolderParm(list, "outputgroup", "Output Attributes and Groups", kFolderKind);
    params::addToggleParm(list, "recomputenml", "Recompute Affected Normals", 1);
    params::addToggledString(list, "createsnappedgroup", "Create Snapped Points Group", 0, "snappedgroupname",
                             "Snapped Points Group", "snapped_points");
    // The grid condition greys the control out but does not clear it. A toggle left on before
    // switching to the grid still reaches FuseSettings as createAttrib.
    params::addRowToggle(list, "createsnappedattrib", "Create Snapped Destination Attribute", 0)
        .disableWhen("{ snaptype == gridsnap }");
    params::addStringParm(list, "snappedattribname", "Snapped Destination Attribute", "snapped_to")
        .disableWhen("{ createsnappedattrib == 0 } { snaptype == gridsnap }");
    // A '#' in a name stands for the instance number, in the conditions too, so the weight field
    // of one instance follows the method menu of that same instance.
    params::beginMultiparm(list, "numpointattribs", "Attributes to Snap", 0, 1);
    addMenu(list, "attribsnapmethod#", "Output Values", kAttribMethodMenu, 8);
    params::addStringParm(list, "pointattribnames#", "Point Attributes", "");
    // Shown for the five methods that use a weight, codes 11 to 15. That is one more than for
    // positions, because concatordered sorts by weight.
    params::addStringParm(list, "pointattribweightname#", "Weight Attribute", "weight")
        .hideWhen(
            "{ attribsnapmethod# != weightedmean attribsnapmethod# != weightedsum attribsnapmethod# != "
            "minweight "
            "attribsnapmethod# != maxweight attribsnapmethod# != concatordered }");
    list.endMultiparm();
    params::beginMultiparm(list, "numgroups", "Groups to Snap", 0, 1);
    addMenu(list, "grouppropagation#", "Group Propagation", kGroupMethodMenu, 0);
    params::addStringParm(list, "pointgroupnames#", "Point Group Names", "");
    list.endMultiparm();
    list.endFolder();
}

void declareParms(params::ParmsList& list) {
    params::addStringParm(list, "querygroup", "Group", "");
    params::addRowToggle(list, "usetargetgroup", "Target Group", 0)
        .disableWhen("{ snaptype == gridsnap } { hasinput(1) == 1 }");
    // The two terms share one group, so the field is disabled when the toggle is off and input 1
    // is unconnected. Connecting input 1 disables the toggle yet leaves this field open, since the
    // group can then be given without it.
    params::addStringParm(list, "targetgroup", "Target Group", "")
        .disableWhen("{ snaptype == gridsnap } { usetargetgroup == 0 hasinput(1) == 0 }");
    // Available without a second input when the snap type is not the grid and either the target
    // group toggle is on or the snap type is specified.
    params::addToggleParm(list, "modifyboth", "Modify Target", 0)
        .disableWhen(
            "{ snaptype == gridsnap } { hasinput(1) == 1 } { usetargetgroup == 0 snaptype != specified }");
    params::addStringParm(list, "posattrib", "Position Attribute", "P");
    declareSnap(list);
    declareConsolidate(list);
    declareOutput(list);
}

// Converts the three ways of describing a grid into one spacing and one offset per axis, so the
// receiver of GridSettings need not know which type was chosen. Fields of the other two types are
// not read.
gc::GridSettings readGrid(const params::ParmsList& list) {
    gc::GridSettings g;
    const int32_t type = params::readMenu(list, "gridtype", 0, 2);
    g.rounding = params::readMenu(list, "gridround", 0, 2);
    // Infinity stands for no limit when the tolerance is switched off, which spares GridSettings a
    // separate flag.
    g.tolerance = params::readToggle(list, "usegridtol") ? params::readSingle(list, "gridtol")
                                                         : std::numeric_limits<double>::infinity();
    for (int32_t k = 0; k < 3; ++k) {
        double spacing = 0.0;
        if (type == 0) {
            spacing = params::readSingle(list, "gridspacing", k);
        } else if (type == 1) {
            // A count of zero would divide by zero, so it yields spacing 0 instead. Otherwise 4
            // lines give a spacing of 0.25.
            const double lines = params::readSingle(list, "gridlines", k);
            spacing = lines == 0 ? 0.0 : 1.0 / lines;
        } else {
            // A power of 3 gives 2^-3, or 0.125, and -1 gives 2. Clamping comes before the
            // negation and the cast: it keeps the most negative 64-bit value from overflowing,
            // makes the exponent fit an int, and holds the result finite and above zero.
            spacing = std::ldexp(1.0, static_cast<int>(-std::clamp<int64_t>(
                                          params::readInt(list, "gridpow2", k), -1000, 1000)));
        }
        g.spacing[static_cast<size_t>(k)] = spacing;
        // Scales the offset from cells to length: spacing 0.1 with offset 0.5 gives 0.05. A
        // spacing of 0 also brings a finite offset to 0.
        g.offset[static_cast<size_t>(k)] = spacing * params::readSingle(list, "gridoffset", k);
    }
    return g;
}

// Gathers the parameters into one value so that fusePoints needs no access to the node. The stop
// handle is not among them; cook() adds it afterwards.
gc::FuseSettings readParms(const params::ParmsList& list) {
    gc::FuseSettings c;
    c.snapType = params::readMenu(list, "snaptype", 0, 2);
    c.queryGroup = params::readText(list, "querygroup");
    c.useTargetGroup = params::readToggle(list, "usetargetgroup");
    c.targetGroup = params::readText(list, "targetgroup");
    c.modifyBoth = params::readToggle(list, "modifyboth");
    c.positionName = params::readText(list, "posattrib");
    // Tests for exactly 1, so any other stored number falls back to the least target point number.
    // The match condition further down treats its menu the same way, with equality as the
    // fallback.
    c.closest = params::readInt(list, "algorithm") == 1;
    if (params::readToggle(list, "usetol3d")) {
        c.snapDistance = params::readSingle(list, "tol3d");
    }
    c.targetPointsName = params::readText(list, "targetptattrib");
    // The lower bound passed here is -1, where the other menus read through readMenu use 0. Keep
    // that value distinct from entry 0, Points, as the cook rejects target classes other than
    // points.
    c.targetClass = static_cast<int32_t>(params::readMenu(list, "targetclass", -1, 3));
    c.snapPositions = params::readToggle(list, "usepositionsnapmethod");
    // The bounds 0 and 13 are the first and last positions of the 14-element table and keep the
    // index inside it. Entry 0, Average Value, becomes code 2.
    c.positionMethod = kPositionMethods[params::readMenu(list, "positionsnapmethod", 0, 13)];
    c.positionWeightName = params::readText(list, "positionsnapweightname");
    c.useRadius = params::readToggle(list, "useradiusattrib");
    c.radiusName = params::readText(list, "radiusattrib");
    c.useMatch = params::readToggle(list, "usematchattrib");
    c.matchName = params::readText(list, "matchattrib");
    c.mismatch = params::readInt(list, "matchtype") == 1;
    c.matchTolerance = params::readSingle(list, "matchtol");
    // Grid settings are read for grid snaps alone; for the other types c.grid stays as
    // FuseSettings initializes it.
    if (c.snapType == gc::kSnapGrid) {
        c.grid = readGrid(list);
    }
    c.consolidate = params::readToggle(list, "consolidatesnappedpoints");
    gc::ConsolidateFlags& f = c.consolidateFlags;
    f.keepFused = params::readToggle(list, "keepconsolidatedpoints");
    // The parameter says remove while the flag says keep, so the value is inverted; keepUnused
    // below is inverted for the same reason. A missed negation would silently reverse what the
    // user asked for.
    f.keepDegenerate = !params::readToggle(list, "deldegen");
    // Both toggles have to be on. A deldegenpoints value left on from earlier must not count while
    // deldegen is off, even though its control is then disabled.
    f.dropDegeneratePoints =
        params::readToggle(list, "deldegen") && params::readToggle(list, "deldegenpoints");
    f.keepUnused = !params::readToggle(list, "delunusedpoints");
    c.recomputeNormals = params::readToggle(list, "recomputenml");
    c.createGroup = params::readToggle(list, "createsnappedgroup");
    c.groupName = params::readText(list, "snappedgroupname");
    c.createAttrib = params::readToggle(list, "createsnappedattrib");
    c.attribName = params::readText(list, "snappedattribname");
    const int64_t attribCount = params::readInt(list, "numpointattribs");
    // Instances are numbered from 1, and their order becomes the order of c.attribs. A count of
    // zero leaves the list empty. Each name built by instanceName is a temporary that lives until
    // the end of its statement, so its c_str() may be used within the read call but not stored.
    for (int32_t i = 1; i <= attribCount; ++i) {
        gc::AttribMerge in;
        in.method = params::readMenu(list, params::instanceName("attribsnapmethod#", i).c_str(), 0, 15);
        in.pattern = params::readText(list, params::instanceName("pointattribnames#", i).c_str());
        in.weightName = params::readText(list, params::instanceName("pointattribweightname#", i).c_str());
        c.attribs.push_back(std::move(in));
    }
    const int64_t groupCount = params::readInt(list, "numgroups");
    for (int32_t i = 1; i <= groupCount; ++i) {
        gc::GroupMerge in;
        in.method = params::readMenu(list, params::instanceName("grouppropagation#", i).c_str(), 0, 4);
        in.pattern = params::readText(list, params::instanceName("pointgroupnames#", i).c_str());
        c.groups.push_back(std::move(in));
    }
    return c;
}

}  // namespace

Fuse::Fuse(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 2, 1) {
    // The count must match both the label array and the input count 2 given to SopNode.
    setInputLabels(kInputLabels, 2);
    declareParms(parms());
}

Fuse::~Fuse() = default;

void Fuse::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

// The copy has to come first, because fusePoints edits the output in place. It gets input 1 as a
// pointer, which is null when nothing is connected, and returns null on success or the text of the
// failure.
void Fuse::cook() {
    if (!copyInputGeometry(*this, 0)) {
        failCook("Not enough sources specified.");
    }
    if (!scratch_) {
        scratch_ = makeTracked<gc::FuseScratch>();
    }
    // Settings are built anew for each cook, while the scratch is reused.
    gc::FuseSettings settings = readParms(parms());
    settings.stop = cookStop(*this);
    if (const char* failure = gc::fusePoints(writableOutput(), *inputGeo(0), inputGeo(1), settings, *scratch_,
                                             usePatternScratch(), errorText())) {
        failCook(failure);
    }
    // Reached after success alone, so a failed fuse is not counted; the hole and reduce operators
    // count before their work starts.
    countCook();
}

TrackedPtr<NodeBase> makeFuse(const NodeArgs& args) {
    return makeSopNode<Fuse>(args);
}

}  // namespace zv
