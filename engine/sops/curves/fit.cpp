/*
 * Declares the parameters of the fit node, reads them into settings limited to their legal ranges
 * and passes input, selection and settings to geo::fit::fitGeometry(). Unlike an operator that
 * edits a copy of its input, cook() reads the input directly and lets the fit write the output.
 * The group pattern is parsed before the output is requested, so a bad pattern leaves the last
 * output alone. An absent input is no error and gives an empty output.
 */
#include "sops/curves/fit.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/element_selection.h"
#include "geo/fit/fit_geometry.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/shared_menus.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

constexpr const char* kGroup = "group";
constexpr const char* kMethod = "method";
constexpr const char* kType = "type";
constexpr const char* kSurfaceType = "surftype";
constexpr const char* kOrderU = "orderu";
constexpr const char* kOrderV = "orderv";
constexpr const char* kTolerance = "tol";
constexpr const char* kSmooth = "smooth";
constexpr const char* kMultipleU = "multipleu";
constexpr const char* kMultipleV = "multiplev";
constexpr const char* kScope = "scope";
constexpr const char* kDataParmU = "dataparmu";
constexpr const char* kDataParmV = "dataparmv";
constexpr const char* kCloseU = "closeu";
constexpr const char* kCloseV = "closev";
constexpr const char* kCorners = "corners";

// Conditions compare with the tokens in the second column, as in "method == interp", while
// readParms() sees the number in the first. Both have to stay in step with the code that uses
// them.
constexpr MenuEntry kMethodMenu[] = {
    {0, "approx", "Approximation"},
    {1, "interp", "Interpolation"},
};

constexpr MenuEntry kTypeMenu[] = {
    {0, "nurbs", "NURBS"},
    {1, "bezier", "Bezier"},
};

constexpr MenuEntry kScopeMenu[] = {
    {0, "global", "Global"},
    {1, "local", "Local (Curves Only)"},
    {2, "breakpnt", "Breakpoints"},
};

constexpr MenuEntry kDataParmMenu[] = {
    {0, "uniform", "Uniform"},
    {1, "chrdlen", "Chord Length"},
    {2, "centrip", "Centripetal"},
};

constexpr MenuEntry kWrapUMenu[] = {
    {0, "nonewu", "Off"},
    {1, "wu", "On"},
    {2, "ifprimwu", "If primitive does"},
};

// Each condition disables the parameters of the opposite method: kInterpolating is used on the
// approximation parameters and kApproximating on the interpolation ones.
constexpr const char* kInterpolating = "{ method == interp }";
constexpr const char* kApproximating = "{ method == approx }";

void declareParms(params::ParmsList& list) {
    list.add(params::Template(params::kTypeString, 1, kGroup, "Group", TrackedString()));
    addMenu(list, kMethod, "Method", kMethodMenu, 0);
    addMenu(list, kType, "Primitive Type", kTypeMenu, 0);
    addMenu(list, kSurfaceType, "Connectivity", params::kConnectivity, 4);
    params::addIntParm(list, kOrderU, "U Order", 4).setRange(2, 11, 1, 1);
    params::addIntParm(list, kOrderV, "V Order", 4).setRange(2, 11, 1, 1);

    params::addFolderParm(list, "approxgrp", "Approximation", params::kFolderSimple)
        .hideWhen("{ method != approx }");
    params::ParmHandle tolerance = params::addFloatParm(list, kTolerance, "Tolerance", 0.01);
    tolerance.setRange(0, 10, 0, 0);
    tolerance.disableWhen(kInterpolating);
    params::ParmHandle smooth = params::addFloatParm(list, kSmooth, "Smoothness", 0);
    smooth.setRange(0, 1, 1, 1);
    smooth.disableWhen(kInterpolating);
    params::addToggleParm(list, kMultipleU, "U Multiple Knots", 0).disableWhen(kInterpolating);
    params::addToggleParm(list, kMultipleV, "V Multiple Knots", 0).disableWhen(kInterpolating);
    list.endFolder();

    params::addFolderParm(list, "interpgrp", "Interpolation", params::kFolderSimple)
        .hideWhen("{ method != interp }");
    addMenu(list, kScope, "Scope", kScopeMenu, 0).disableWhen(kApproximating);
    addMenu(list, kDataParmU, "U Data Parameter", kDataParmMenu, 1).disableWhen(kApproximating);
    addMenu(list, kDataParmV, "V Data Parameter", kDataParmMenu, 1).disableWhen(kApproximating);
    addMenu(list, kCloseU, "U Wrap", kWrapUMenu, 2).disableWhen(kApproximating);
    addMenu(list, kCloseV, "V Wrap", params::kWrapV, 2).disableWhen(kApproximating);
    // Either pair of braces is enough to disable the toggle, so it can be used only when
    // interpolating with local scope.
    params::addToggleParm(list, kCorners, "Fit corners", 0)
        .disableWhen("{ method == approx } { scope != local }");
    list.endFolder();
}

geo::fit::FitSettings readParms(const params::ParmsList& list) {
    geo::fit::FitSettings s;
    // Method and type become 0 or 1 whatever is stored: 3 gives 1 and -2 gives 0.
    s.method = params::readInt(list, kMethod) > 0 ? 1 : 0;
    s.output = params::readInt(list, kType) > 0 ? 1 : 0;
    s.order = params::readMenu(list, kOrderU, 2, 11);
    // The tolerance has no upper limit here. The 10 in its declaration belongs to the parameter's
    // range, so a larger value that reaches this line is kept.
    s.tolerance = params::readSingleIn(list, kTolerance, 0, std::numeric_limits<double>::infinity());
    s.smoothness = params::readSingleIn(list, kSmooth, 0, 1);
    // The numbers follow the menus above. The scheme is 0 for global, 1 for local and 2 for
    // breakpoints; the mode is 0 for uniform, 1 for chord length and 2 for centripetal; closing is
    // 0 for off, 1 for on and 2 to follow the primitive.
    s.scheme = params::readMenu(list, kScope, 0, 2);
    s.mode = params::readMenu(list, kDataParmU, 0, 2);
    s.closing = params::readMenu(list, kCloseU, 0, 2);
    s.corners = params::readInt(list, kCorners) != 0;
    return s;
}

}  // namespace

Fit::Fit(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    declareParms(parms());
}

void Fit::cook() {
    // Counted before anything else, so cooks that end early for lack of input or fail on the
    // pattern are counted too.
    countCook();
    const geo::Detail* in = inputGeo(0);
    if (!in) {
        writableOutput().clear();
        return;
    }
    geo::fit::FitSettings settings = readParms(parms());
    settings.stop = cookStop(*this);
    const TrackedString& group = params::readText(parms(), kGroup);
    // Sized to the primitives only when there is a pattern to parse into it. With an empty group
    // it stays at size 0 and is not passed on.
    geo::ElementGroup selection(nullptr, {}, geo::AttributeOwner::Primitive,
                                group.empty() ? 0 : in->primitiveCount(), false, false);
    if (!group.empty()) {
        if (!geo::parseElementPattern(*in, geo::AttributeOwner::Primitive, group, selection, &errorText(),
                                      &usePatternScratch())) {
            failCook("Invalid group pattern");
        }
    }
    // A null selection means that no group was given. A pattern that parses but matches nothing
    // still passes a selection, one without members, so the two cases stay apart.
    geo::fit::fitGeometry(writableOutput(), *in, group.empty() ? nullptr : &selection, settings);
}

TrackedPtr<NodeBase> makeFit(const NodeArgs& args) {
    return makeSopNode<Fit>(args);
}

}  // namespace zv
