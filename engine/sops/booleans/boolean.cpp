/*
 * Runs a mesh boolean on two polygon inputs and writes the result with optional primitive and edge
 * groups. The constructor declares the parameters once, and each cook reads them back by name
 * through shared constants and tables. cook() checks the request, settles a missing B early, then
 * selects the set groups, translates the choices into kernel options, runs the kernel, builds the
 * output and adds the groups. That order is needed, since output and groups are made from the
 * kernel's result. Selections and result live in scratch_ until the next full cook replaces it or
 * releaseCookBuffers() drops it.
 */
#include "sops/booleans/boolean.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "core/element_selection.h"
#include "geo/boolean/boolean_groups.h"
#include "geo/boolean/boolean_options.h"
#include "geo/boolean/boolean_output.h"
#include "geo/meshbool/meshbool.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

// Shared by the declaration and the cook's reads, so a name cannot change in one place and not in
// the other.
constexpr const char* kAGroup = "agroup";
constexpr const char* kASurface = "asurface";
constexpr const char* kBGroup = "bgroup";
constexpr const char* kBSurface = "bsurface";
constexpr const char* kOperation = "booleanop";
constexpr const char* kSubtractChoices = "subtractchoices";
constexpr const char* kShatterChoices = "shatterchoices";
constexpr const char* kDetriangulate = "detriangulate";
constexpr const char* kRemoveInlinePoints = "removeinlinepoints";
constexpr const char* kUniqueSeams = "uniqueseams";
constexpr const char* kCorrectNormals = "correctnormals";
constexpr const char* kCollapseTinyEdges = "collapsetinyedges";
constexpr const char* kLengthThreshold = "lengththreshold";

const char* const kInputLabels[] = {"Geometry A", "Geometry B"};

constexpr int kFolderKind = params::kFolderSimple;

// cook() reads this menu as a toggle, so solid has to stay 0 and surface 1.
constexpr MenuEntry kSurfaceMenu[] = {{0, "solid", "Solid"}, {1, "surface", "Surface"}};
// The values skip 5 and 7, so a value is not a position in the table. Conditions refer to the
// tokens, such as "seam", while cook() compares the values and accepts only those from kUnion to
// kShatter.
constexpr MenuEntry kOperationMenu[] = {{0, "union", "Union"},       {1, "intersect", "Intersect"},
                                        {2, "subtract", "Subtract"}, {3, "shatter", "Shatter"},
                                        {4, "custom", "Custom"},     {6, "seam", "Seam"},
                                        {8, "detect", "Detect"},     {9, "resolve", "Resolve"}};
constexpr MenuEntry kSubtractMenu[] = {{0, "aminusb", "A - B"}, {1, "bminusa", "B - A"}, {2, "both", "Both"}};
constexpr MenuEntry kShatterMenu[] = {
    {0, "apieces", "Pieces of A"}, {1, "bpieces", "Pieces of B"}, {2, "both", "Both"}};
constexpr MenuEntry kWindingMenu[] = {{0, "arange", "A Range"},
                                      {1, "brange", "B Range"},
                                      {2, "and", "Both"},
                                      {3, "or", "At Least One"},
                                      {4, "xor", "Exactly One"}};
constexpr MenuEntry kDetriangulateMenu[] = {
    {0, "none", "No Polygons"}, {1, "unchanged", "Only Unchanged Polygons"}, {2, "all", "All Polygons"}};

// Braced groups are alternatives, so one matching operation is enough to hide or disable the
// parameter.
constexpr const char* kSeamDetectResolve =
    "{ booleanop == seam } { booleanop == detect } { booleanop == resolve }";
// Matches the same three operations as kSeamDetectResolve, listed in another order.
constexpr const char* kDetectResolveSeam =
    "{ booleanop == detect } { booleanop == resolve } { booleanop == seam }";
constexpr const char* kDetectResolve = "{ booleanop == detect } { booleanop == resolve }";
constexpr const char* kNotSeam = "{ booleanop != seam }";
constexpr const char* kNotCustom = "{ booleanop != custom }";
constexpr const char* kNotDetect = "{ booleanop != detect }";

// What decides whether an output group toggle is read at all.
enum class Needs { Always, ASolid, BSolid, ASurface, BSurface, BothSolid };

// One optional primitive group: how its toggle and name field are declared, and when and by which
// rule the cook fills it. hide serves the interface and needs serves the cook. needs looks only at
// the solid or surface choice and not at the operation, so a change to one of the two may call for
// a change to the other.
struct OutputGroup {
    const char* toggle;
    const char* name;
    const char* label;
    const char* defaultName;
    const char* toggleDisable;  // null: never
    const char* hide;           // null: never
    Needs needs;
    geo::boolean::GroupRule rule;
};

// Conditions inside one pair of braces must all hold. The A-only pair is therefore hidden when A
// is a surface, when the operation is neither subtract nor shatter, when subtract keeps a single
// side, or when shatter gives pieces of B alone. With a solid A, subtract and "both", none of the
// four matches and the pair shows.
constexpr const char* kANotSubtractOrShatter =
    "{ asurface == surface } { booleanop != subtract booleanop != shatter } "
    "{ booleanop == subtract subtractchoices != both } { booleanop == shatter shatterchoices == bpieces }";
// The mirror image for B: here it is "apieces" that hides the pair under shatter.
constexpr const char* kBNotSubtractOrShatter =
    "{ bsurface == surface } { booleanop != subtract booleanop != shatter } "
    "{ booleanop == subtract subtractchoices != both } { booleanop == shatter shatterchoices == apieces }";
constexpr const char* kBothSurfaces = "{ bsurface == surface asurface == surface }";

// In declaration order.
constexpr OutputGroup kOutputGroups[] = {
    {"useapolys", "apolys", "A Polygons", "apolys", kSeamDetectResolve, "{ bsurface == solid }",
     Needs::BSurface, geo::boolean::GroupRule::SideA},
    {"useainsideb", "ainsideb", "A Inside B", "ainsideb", kSeamDetectResolve, "{ bsurface == surface }",
     Needs::BSolid, geo::boolean::GroupRule::AInsideB},
    {"useaoutsideb", "aoutsideb", "A Outside B", "aoutsideb", kSeamDetectResolve, "{ bsurface == surface }",
     Needs::BSolid, geo::boolean::GroupRule::AOutsideB},
    {"usebpolys", "bpolys", "B Polygons", "bpolys", kSeamDetectResolve, "{ asurface == solid }",
     Needs::ASurface, geo::boolean::GroupRule::SideB},
    {"usebinsidea", "binsidea", "B Inside A", "binsidea", kSeamDetectResolve, "{ asurface == surface }",
     Needs::ASolid, geo::boolean::GroupRule::BInsideA},
    {"useboutsidea", "boutsidea", "B Outside A", "boutsidea", kSeamDetectResolve, "{ asurface == surface }",
     Needs::ASolid, geo::boolean::GroupRule::BOutsideA},
    {"useaboverlap", "aboverlap", "Overlap", "aboverlap", kSeamDetectResolve, nullptr, Needs::Always,
     geo::boolean::GroupRule::None},
    {"useaonlypieces", "aonlypieces", "A-Only Pieces", "apieces", nullptr, kANotSubtractOrShatter,
     Needs::ASolid, geo::boolean::GroupRule::AOnly},
    {"usebonlypieces", "bonlypieces", "B-Only Pieces", "bpieces", nullptr, kBNotSubtractOrShatter,
     Needs::BSolid, geo::boolean::GroupRule::BOnly},
    {"useabpieces", "abpieces", "A-B Pieces", "abpieces", nullptr,
     "{ bsurface == surface asurface == surface } "
     "{ booleanop != shatter }",
     Needs::BothSolid, geo::boolean::GroupRule::AB},
    {"usereversedpolys", "reversedpolys", "Reversed Faces", "reversed", nullptr,
     "{ bsurface == surface asurface == surface } { booleanop != shatter booleanop != subtract }",
     Needs::Always, geo::boolean::GroupRule::Reversed},
};

// The order in which the cook makes the output groups.
constexpr int kOutputGroupOrder[] = {0, 3, 1, 2, 4, 5, 6, 7, 8, 9, 10};

// A toggle with its name field, for groups whose conditions are the same across their table and so
// are set by the function that adds them.
struct NamedPair {
    const char* toggle;
    const char* name;
    const char* label;
    const char* defaultName;
};

constexpr NamedPair kDetectGroups[] = {
    {"useaxapolys", "axapolys", "AxA Polygons", "axapolys"},
    {"useaxbpolys", "axbpolys", "AxB Polygons", "axbpolys"},
    {"useaxalist", "axalist", "AxA List", "axalist"},
    {"useaxblist", "axblist", "AxB List", "axblist"},
};

// cook() recognises the A-B row by its position, index 2, so the order must be kept.
constexpr NamedPair kSeamGroups[] = {
    {"useaaseamedges", "aaseamedges", "A-A Seams", "aseams"},
    {"usebbseamedges", "bbseamedges", "B-B Seams", "bseams"},
    {"useabseamedges", "abseamedges", "A-B Seams", "abseams"},
};

// correctNormals is kept apart from the kernel options because buildOutput() uses it, after the
// kernel has run.
struct CookParms {
    geo::meshbool::Options options;
    bool correctNormals = false;
};

// The toggle's name doubles as its label. Both parameters are hidden unless the operation is
// "detect".
void addDetectGroupPair(params::ParmsList& list, const NamedPair& pair) {
    params::addRowToggle(list, pair.toggle, pair.toggle, 0).hideWhen(kNotDetect);
    params::addStringParm(list, pair.name, pair.label, pair.defaultName)
        .disableWhen(params::toggleOffCondition(pair.toggle).c_str())
        .hideWhen(kNotDetect);
}

// The toggle's handle is used again after the name has been added, so it has to stay usable when
// the list grows. Both get the same hide condition, which keeps a name field from showing without
// its toggle.
void addOutputGroupPair(params::ParmsList& list, const OutputGroup& group) {
    params::ParmHandle toggle = params::addRowToggle(list, group.toggle, group.toggle, 0);
    params::ParmHandle name = params::addStringParm(list, group.name, group.label, group.defaultName);
    if (group.toggleDisable) {
        toggle.disableWhen(group.toggleDisable);
    }
    name.disableWhen(params::toggleOffCondition(group.toggle).c_str());
    if (group.hide) {
        toggle.hideWhen(group.hide);
        name.hideWhen(group.hide);
    }
}

// The name is disabled by any of three alternatives: its toggle is off, or the operation is detect
// or resolve. They are made by appending kDetectResolve to the toggle's own condition, with a
// space between the braced groups.
void addSeamGroupPair(params::ParmsList& list, const NamedPair& pair) {
    params::addRowToggle(list, pair.toggle, pair.toggle, 0).disableWhen(kDetectResolve);
    TrackedString disable = params::toggleOffCondition(pair.toggle);
    disable += " ";
    disable += kDetectResolve;
    params::addStringParm(list, pair.name, pair.label, pair.defaultName).disableWhen(disable.c_str());
}

// Called once for A and once for B; the parameter names are passed in because both sets share one
// list.
void declareSet(params::ParmsList& list, const char* folder, const char* label, const char* group,
                const char* surface, const char* resolve) {
    params::addFolderParm(list, folder, label, kFolderKind);
    params::addStringParm(list, group, "Group", "");
    addMenu(list, surface, "Treat As", kSurfaceMenu, 0).joinNext();
    params::addToggleParm(list, resolve, "Resolve Self-intersections", 1);
    list.endFolder();
}

// Operation, subtract choices and shatter choices are joined on one row, and the two choice menus
// are hidden unless their operation is selected, so at most one of them shows.
void declareOutput(params::ParmsList& list) {
    params::addFolderParm(list, "output", "Output Geometry", kFolderKind);
    addMenu(list, kOperation, "Operation", kOperationMenu, 0).joinNext();
    params::ParmHandle subtract = addMenu(list, kSubtractChoices, "Subtract Choices", kSubtractMenu, 0);
    subtract.joinNext().hideLabel();
    subtract.hideWhen("{ booleanop != subtract }");
    params::ParmHandle shatter = addMenu(list, kShatterChoices, "Shatter Choices", kShatterMenu, 0);
    shatter.joinNext().hideLabel();
    shatter.hideWhen("{ booleanop != shatter }");
    params::addToggleParm(list, "opencurvesonly", "Only Use Open Curves", 1).hideWhen(kNotSeam);
    params::addToggleParm(list, "generateaaseams", "Generate A-A Seams", 1).hideWhen(kNotSeam);
    params::addToggleParm(list, "generatebbseams", "Generate B-B Seams", 1).hideWhen(kNotSeam);
    params::addToggleParm(list, "generateabseams", "Generate A-B Seams", 1).hideWhen(kNotSeam);
    const int depth[] = {1, 1000};
    // Each depth range is disabled by the winding choice that names only the other set: A's under
    // "brange", B's under "arange".
    params::addIntParm(list, "adepth", "A Depth Min/Max", depth, 2)
        .setRange(0, 10, 0, 0)
        .disableWhen("{ windingop == brange }")
        .hideWhen(kNotCustom);
    params::addIntParm(list, "bdepth", "B Depth Min/Max", depth, 2)
        .setRange(0, 10, 0, 0)
        .disableWhen("{ windingop == arange }")
        .hideWhen(kNotCustom);
    addMenu(list, "windingop", "Output Pieces Matching", kWindingMenu, 0).hideWhen(kNotCustom);
    params::addToggleParm(list, "mergenbrs", "Merge Adjacent Pieces", 0).hideWhen(kNotCustom);
    addMenu(list, kDetriangulate, "Detriangulate", kDetriangulateMenu, 2).hideWhen(kSeamDetectResolve);
    // Also hidden while "detriangulate" is not "all". That menu defaults to 2, which is "all", and
    // the operation to union, so a new node shows this toggle.
    params::addToggleParm(list, kRemoveInlinePoints, "Assume Seam Polygons Are Flat", 1)
        .hideWhen(
            "{ booleanop == seam } { booleanop == detect } { booleanop == resolve } "
            "{ detriangulate != all }");
    params::addToggleParm(list, kUniqueSeams, "Unique Points Along Seams", 0).hideWhen(kSeamDetectResolve);
    params::addToggleParm(list, kCorrectNormals, "Correct Normals on Reversed Faces", 1)
        .hideWhen(kSeamDetectResolve);
    for (const NamedPair& pair : kDetectGroups) {
        addDetectGroupPair(list, pair);
    }
    params::addToggleParm(list, kCollapseTinyEdges, "Collapse Tiny Seam-Adjacent Edges", 1)
        .hideWhen(kDetectResolveSeam);
    const double threshold = 0.00001;
    params::addFloatParm(list, kLengthThreshold, "Edge Length Threshold", &threshold, 1)
        .setRange(0, 10, 0, 0)
        .disableWhen("{ collapsetinyedges == 0 }")
        .hideWhen(kDetectResolveSeam);
    list.endFolder();
}

// The calls follow the order in which the folders appear: the two sets, the operation with its
// options, then the primitive groups and the edge groups.
void declareParms(params::ParmsList& list) {
    declareSet(list, "inputa", "Set A", kAGroup, kASurface, "resolvea");
    declareSet(list, "inputb", "Set B", kBGroup, kBSurface, "resolveb");
    declareOutput(list);
    params::addFolderParm(list, "outputprimgroups", "Output Primitive Groups", kFolderKind);
    for (const OutputGroup& group : kOutputGroups) {
        addOutputGroupPair(list, group);
    }
    list.endFolder();
    params::addFolderParm(list, "outputedgegroups", "Output Edge Groups", kFolderKind);
    for (const NamedPair& pair : kSeamGroups) {
        addSeamGroupPair(list, pair);
    }
    list.endFolder();
}

// Collects the choices and leaves it to chooseOptions() to turn them into kernel options. The
// operation and the surface flags come in as arguments because cook() has already read and checked
// them. options.stop is not set here; cook() must do that before it runs the kernel.
CookParms readParms(const params::ParmsList& list, int64_t operation, bool aSurface, bool bSurface) {
    geo::boolean::Choices c;
    c.operation = operation;
    c.subtract = params::readInt(list, kSubtractChoices);
    c.shatter = params::readInt(list, kShatterChoices);
    c.aSurface = aSurface;
    c.bSurface = bSurface;
    c.detriangulate = params::readInt(list, kDetriangulate);
    c.uniqueSeams = params::readToggle(list, kUniqueSeams);
    c.removeInlinePoints = params::readToggle(list, kRemoveInlinePoints);
    c.collapseTinyEdges = params::readToggle(list, kCollapseTinyEdges);
    c.lengthThreshold = params::readFloat(list, kLengthThreshold);
    CookParms p;
    geo::boolean::chooseOptions(c, p.options);
    p.correctNormals = params::readToggle(list, kCorrectNormals);
    return p;
}

// Point, vertex and primitive numbers of the records are 32-bit.
bool tooLarge(const geo::Detail& d) {
    // The limit itself is refused as well: 2147483646 points pass, 2147483647 do not. One count at
    // the limit is enough to refuse the mesh.
    constexpr int64_t kLimit = std::numeric_limits<int32_t>::max();
    return d.pointCount() >= kLimit || d.vertexCount() >= kLimit || d.primitiveCount() >= kLimit;
}

// Tells whether a group makes sense for the way the sets are treated: "A Inside B" needs a solid
// B, because an open surface encloses nothing. With B as a surface, Needs::BSolid gives false and
// Needs::BSurface gives true.
bool wanted(Needs needs, bool aSurface, bool bSurface) {
    switch (needs) {
        case Needs::Always:
            return true;
        case Needs::ASolid:
            return !aSurface;
        case Needs::BSolid:
            return !bSurface;
        case Needs::ASurface:
            return aSurface;
        case Needs::BSurface:
            return bSurface;
        case Needs::BothSolid:
            return !aSurface && !bSurface;
    }
    // Reached only by a value that is none of the enumerators.
    return false;
}

}  // namespace

Boolean::Boolean(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 2, 1) {
    setInputLabels(kInputLabels, 2);
    declareParms(parms());
}

Boolean::~Boolean() = default;

// Frees the set groups and the kernel result, which cook() leaves in place when it ends, before
// the base class frees its own buffers.
void Boolean::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

// Answers null for an empty pattern, which keeps "no pattern given" distinct from a pattern that
// matches nothing. Otherwise the result points at the caller's group, so that group has to outlive
// every use of the pointer; cook() passes the ones in its scratch.
const geo::ElementGroup* Boolean::selectSetGroup(const char* parm, const geo::Detail& d,
                                                 geo::ElementGroup& group) {
    const TrackedString& pattern = params::readText(parms(), parm);
    if (pattern.empty()) {
        return nullptr;
    }
    group.setOrdered(false);
    // Sized to the input's primitives and then emptied, so the parser starts from a group that
    // fits this geometry and has nothing selected.
    group.resize(d.primitiveCount());
    group.clear();
    if (!geo::parseElementPattern(d, geo::AttributeOwner::Primitive, pattern, group, &errorText(),
                                  &usePatternScratch())) {
        failCook(errorText().c_str());
    }
    return &group;
}

void Boolean::cook() {
    const geo::Detail* a = inputGeo(0);
    if (!a) {
        // The code below relies on failCook() not returning: a is dereferenced later without
        // another test.
        failCook("Not enough sources specified.");
    }
    const params::ParmsList& list = parms();
    const int64_t operation = params::readInt(list, kOperation);
    // The menu also offers custom, seam, detect and resolve; they end here, before an input is
    // copied or scratch is made.
    if (operation < geo::boolean::kUnion || operation > geo::boolean::kShatter) {
        failCook("This boolean operation is not supported yet.");
    }
    const bool aSurface = params::readToggle(list, kASurface);
    const bool bSurface = params::readToggle(list, kBSurface);
    if (aSurface && bSurface) {
        failCook("Treat As Surface for both sets is not supported yet.");
    }
    const geo::Detail* b = inputGeo(1);
    // The kernel is not run without B: subtract empties the output, and the other accepted
    // operations pass A through. This path returns early, so it has to count the cook itself.
    if (!b) {
        if (operation == geo::boolean::kSubtract) {
            writableOutput().clear();
        } else {
            copyInputGeometry(*this, 0);
        }
        countCook();
        return;
    }
    // Tested before the scratch is allocated and before the kernel numbers anything.
    if (tooLarge(*a) || tooLarge(*b)) {
        failCook("Too many polygons for a boolean operation.");
    }

    // A new scratch for each run of the kernel, so no selection or result of an earlier cook can
    // carry over; the assignment destroys the previous one.
    scratch_ = makeTracked<geo::boolean::BooleanScratch>();
    geo::boolean::BooleanScratch& s = *scratch_;
    // The inputs may point into s.groupA and s.groupB, and inputA.group is used again by
    // buildOutput(), so scratch_ must not be reset in between.
    const geo::meshbool::Input inputA{a, selectSetGroup(kAGroup, *a, s.groupA), aSurface};
    const geo::meshbool::Input inputB{b, selectSetGroup(kBGroup, *b, s.groupB), bSurface};
    CookParms p = readParms(list, operation, aSurface, bSurface);
    // The same stop object goes to the kernel, to buildOutput() and to each group call, so every
    // long stage can look at it.
    p.options.stop = cookStop(*this);
    // The pattern parser writes to the same text, so it is emptied before the kernel gets it.
    errorText().clear();
    if (!geo::meshbool::run(inputA, inputB, p.options, s.result, errorText())) {
        failCook(errorText().c_str());
    }
    const geo::meshbool::Result& r = s.result;
    geo::Detail& out = writableOutput();
    if (!geo::boolean::buildOutput(out, *a, *b, inputA.group, s, p.correctNormals, p.options.stop)) {
        failCook("Too many vertices in the boolean result.");
    }
    // Shatter counts as multi-part whatever number of parts was chosen; another operation does so
    // only from two parts upward.
    const bool multiPart = operation == geo::boolean::kShatter || p.options.parts.size() >= 2;
    // The order list moves index 3, the B polygons, ahead of the A inside and outside groups. It
    // names all 11 rows of the table; a row added there is not made until its index is listed too.
    for (int index : kOutputGroupOrder) {
        const OutputGroup& group = kOutputGroups[index];
        // wanted() is asked first, so a toggle left on from another surface setting has no effect.
        if (wanted(group.needs, aSurface, bSurface) && params::readToggle(list, group.toggle)) {
            geo::boolean::addPrimitiveGroup(out, params::readText(list, group.name), group.rule, r,
                                            p.options.parts, multiPart, p.options.stop);
        }
    }
    // Only the A-B seams are filled; the A-A and B-B groups stay empty.
    for (std::size_t i = 0; i < std::size(kSeamGroups); ++i) {
        if (params::readToggle(list, kSeamGroups[i].toggle)) {
            // i == 2 is true for the "useabseamedges" row alone, which ties this call to the order
            // of kSeamGroups.
            geo::boolean::addSeamEdgeGroup(out, params::readText(list, kSeamGroups[i].name), r, i == 2,
                                           p.options.stop);
        }
    }
    countCook();
}

TrackedPtr<NodeBase> makeBoolean(const NodeArgs& args) {
    return makeSopNode<Boolean>(args);
}

}  // namespace zv
