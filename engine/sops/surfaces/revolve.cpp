/*
 * Revolves a profile by building a curve of rotation frames and handing it, with the input as
 * cross sections, to a private sweep whose output becomes the result. The constructor declares the
 * parameters; cook reads them by name, checks the sizes, writes the backbone into the first source
 * of the private node and copies the surface, cap and UV choices onto the sweep's parameters.
 * Angles, divisions, origin, axis and stretching go into the backbone, so the sweep runs with its
 * own stretching off and tangent type none. Both steps watch the stop of the outer cook.
 */
#include "sops/surfaces/revolve.h"

#include <algorithm>

#include "core/cook_error.h"
#include "geo/sweep/element_limit.h"
#include "geo/sweep/revolve_backbone.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/template.h"
#include "nodes/params/type_codes.h"
#include "nodes/stop_lookup.h"
#include "sops/internal_node.h"
#include "sops/sop_factories.h"
#include "sops/surfaces/sweep.h"
#include "sops/surfaces/sweep_parms.h"

namespace zv {

namespace {

using sops::surfaces::kPrimTypeMenu;
using sops::surfaces::kSurfaceTypeMenu;

const char* const kInputLabels[] = {"Geometry to Revolve"};

// These are set by number on the sweep's menus, where 3 is the "sidesingle" end cap. They have to
// follow if those menu entries are renumbered.
constexpr int64_t kSideSingleCaps = 3;
constexpr int64_t kTangentNone = 4;

constexpr MenuEntry kTypeMenu[] = {
    {0, "closed", "Closed"},
    {1, "openarc", "Open Arc"},
    {2, "closedarc", "Closed Arc"},
};

constexpr const char* kNoUvs = "{ computeuvs == 0 }";
// One brace group that holds is enough to disable a parameter, so this applies when UVs are off or
// when they are not length-weighted.
constexpr const char* kNoLengthUvs = "{ computeuvs == 0 } { lengthweighteduvs == 0 }";

void declareParms(params::ParmsList& list) {
    params::addStringParm(list, "group", "Primitive Group", "");
    params::addSeparatorParm(list, "sepparm3");
    params::addFloatParm(list, "origin", "Origin", {0, 0, 0}).setRange(-1, 1, 0, 0);
    params::addFloatParm(list, "dir", "Axis Direction", {0, 1, 0}).setRange(-1, 1, 0, 0);
    const int divs = 12;
    params::addIntParm(list, "divs", "Divisions", &divs, 1).setRange(1, 50, 1, 0);
    params::addSeparatorParm(list, "sepparm");
    addMenu(list, "type", "Revolve Type", kTypeMenu, 0);
    params::addFloatParm(list, "angle", "Start End Angles", {0, 360}).setRange(0, 360, 0, 0);
    params::addSeparatorParm(list, "sepparm2");
    params::ParmHandle surface = addMenu(list, "surftype", "Surface Type", kSurfaceTypeMenu, 5);
    if (surface.tmpl) {
        surface.tmpl->joinNext = true;
    }
    addMenu(list, "primtype", "Primitive Type", kPrimTypeMenu, 0).disableWhen("{ surftype == points }");
    params::addToggleParm(list, "unrollclosedrowcol", "Ensure Unique Seam Vertices", 0)
        .disableWhen("{ surftype == points }");
    // On here but off in the sweep's own declaration, so cook has to pass the value on even when
    // the user left it alone.
    params::addToggleParm(list, "swaprowcol", "Swap Rows and Columns", 1);
    params::addToggleParm(list, "reversecrosssections", "Reverse Cross Sections", 0);
    params::addToggleParm(list, "stretcharoundturns", "Stretch Around Turns", 0);
    params::addFloatParm(list, "maxstretcharoundturns", "Max Stretch", {10})
        .setRange(1, 100, 1, 0)
        .disableWhen("{ stretcharoundturns == 0 }");
    params::addToggleParm(list, "cap", "End Caps", 0);
    params::ParmHandle group = params::addToggleParm(list, "addendcapsgroup", "Add End Caps Group", 0);
    if (group.tmpl) {
        group.tmpl->joinNext = true;
        group.tmpl->labelNone = true;
    }
    params::addStringParm(list, "endcapsgroup", "End Caps Group", "endcaps")
        .disableWhen("{ addendcapsgroup == 0 }");
    params::addFolderParm(list, "uv_folder", "UV Coordinates", params::kFolderSimple);
    params::addToggleParm(list, "computeuvs", "Compute UVs", 1);
    params::addToggleParm(list, "overrideexistinguvs", "Override Any Existing UVs", 0).disableWhen(kNoUvs);
    params::addToggleParm(list, "lengthweighteduvs", "Length-Weighted UVs", 1).disableWhen(kNoUvs);
    params::addToggleParm(list, "normalizeu", "Normalize Computed Us", 1).disableWhen(kNoLengthUvs);
    params::addToggleParm(list, "normalizev", "Normalize Computed Vs", 0).disableWhen(kNoLengthUvs);
    // The wrap toggles matter only while normalising is off in the same direction, because the
    // sweep tests normalise first and then ignores wrap.
    params::addToggleParm(list, "wrapu", "Make Computed Us Wrap Seamlessly", 1)
        .disableWhen("{ computeuvs == 0 } { lengthweighteduvs == 0 } { normalizeu == 1 }");
    params::addToggleParm(list, "wrapv", "Make Computed Vs Wrap Seamlessly", 1)
        .disableWhen("{ computeuvs == 0 } { lengthweighteduvs == 0 } { normalizev == 1 }");
    params::addToggleParm(list, "flipu", "Flip Computed Us", 1).disableWhen(kNoUvs);
    params::addFloatParm(list, "uvscale", "UV Scale", {1, 1}).setRange(0, 10, 0, 0).disableWhen(kNoUvs);
    list.endFolder();
}

}  // namespace

Revolve::Revolve(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    setInputLabels(kInputLabels, 1);
    declareParms(parms());
}

Revolve::~Revolve() = default;

void Revolve::cook() {
    countCook();
    geo::Detail& out = writableOutput();
    const geo::Detail* input = inputGeo(0);
    // Thrown as they are: the stored text is that of the last failed
    // private cook.
    if (!input) {
        throw CookError{"Not enough sources specified."};
    }
    const params::ParmsList& list = parms();
    const int64_t type =
        params::readMenu(list, "type", geo::sweep::kRevolveClosed, geo::sweep::kRevolveClosedArc);
    const int64_t divs = std::max<int64_t>(params::readInt(list, "divs"), 1);
    // The first test leaves room for two more than divs. The second divides instead of
    // multiplying, so the element product cannot overflow: with a smallest profile of 4, divs is
    // refused once it exceeds a quarter of kElementLimit, rounded down.
    if (divs + 2 > geo::sweep::kInputLimit ||
        divs > geo::sweep::kElementLimit / geo::sweep::smallestProfile(*input)) {
        throw CookError{"Too many elements."};
    }
    // The private sweep sees the cook's stop.
    StopLookup lookup(cookStop(*this));
    // Declared after lookup, to which the node is given a pointer below, so that inner is
    // destroyed first. The 2 provides a source for both sweep inputs, backbone and cross sections.
    InternalNode<Sweep> inner(id(), strings(), 2);
    geo::sweep::RevolveSettings settings;
    settings.type = type;
    settings.divisions = divs;
    settings.origin = {params::readFloat(list, "origin"), params::readFloat(list, "origin", 1),
                       params::readFloat(list, "origin", 2)};
    settings.axis = {params::readFloat(list, "dir"), params::readFloat(list, "dir", 1),
                     params::readFloat(list, "dir", 2)};
    settings.startAngle = params::readFloat(list, "angle");
    settings.endAngle = params::readFloat(list, "angle", 1);
    settings.stretch = params::readToggle(list, "stretcharoundturns");
    settings.maxStretch = params::readFloat(list, "maxstretcharoundturns");
    settings.stop = cookStop(*this);
    inner.node.setNodeLookup(&lookup);
    // Written straight into the output of source 0, which the sweep reads as its backbone curves,
    // so it has to be done before the private cook.
    geo::sweep::buildRevolveBackbone(*inner.sources[0]->output(), settings);
    inner.setInput(1, *input);

    inner.setString("crosssectiongroup", 0, params::readText(list, "group").c_str());
    inner.setNumeric("surfacetype", 0, static_cast<double>(params::readInt(list, "surftype")));
    inner.setNumeric("reversecrosssections", 0, params::readToggle(list, "reversecrosssections"));
    // The backbone settings already carry the stretch and its limit. The sweep's toggle is on by
    // default, so it must be turned off here or stretching could be applied twice.
    inner.setNumeric("stretcharoundturns", 0, 0);
    inner.setNumeric("endcaptype", 0, params::readToggle(list, "cap") ? kSideSingleCaps : 0);
    inner.setNumeric("addendcapsgroup", 0, params::readToggle(list, "addendcapsgroup"));
    inner.setString("endcapsgroup", 0, params::readText(list, "endcapsgroup").c_str());
    inner.setNumeric("primtype", 0, static_cast<double>(params::readInt(list, "primtype")));
    inner.setNumeric("unrollclosedrowcol", 0, params::readToggle(list, "unrollclosedrowcol"));
    inner.setNumeric("swaprowcol", 0, params::readToggle(list, "swaprowcol"));
    inner.setNumeric("tangenttype", 0, kTangentNone);
    // These toggles have the same names on both nodes, so one loop carries them over. The defaults
    // can differ: computeuvs is on here and off in the sweep.
    for (const char* toggle :
         {"computeuvs", "overrideexistinguvs", "lengthweighteduvs", "normalizeu", "normalizev", "flipu"}) {
        inner.setNumeric(toggle, 0, params::readToggle(list, toggle));
    }
    for (int32_t c = 0; c < 2; ++c) {
        inner.setNumeric("uvscale", c, params::readSingle(list, "uvscale", c));
    }
    inner.setNumeric("wrapu", 0, params::readToggle(list, "wrapu"));
    inner.setNumeric("wrapv", 0, params::readToggle(list, "wrapv"));

    // The private cook puts its message into this node's error text, which is then reported as the
    // revolve's own failure. The copy below relies on failCook not returning.
    if (!inner.cook(errorText())) {
        failCook(errorText().c_str());
    }
    // Copied because inner and its output end with this scope. A failed private cook does not get
    // this far, so no partial surface reaches out.
    out = *inner.output();
}

TrackedPtr<NodeBase> makeRevolve(const NodeArgs& args) {
    return makeSopNode<Revolve>(args);
}

}  // namespace zv
