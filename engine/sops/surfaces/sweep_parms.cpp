/*
 * Declares the sweep's parameters, in the order and folder nesting in which they are listed. The
 * top-level function adds the two group patterns and then three tab folders, for the surface, its
 * construction, and UVs and attributes; a helper fills each one and closes what it opened. Names
 * and menu numbers are a contract: the sweep's cook reads parameters by name, and the revolve sets
 * some of them by name on a private sweep. The condition strings follow the same rules as the
 * cook, so controls are disabled where their values would not count.
 */
#include "sops/surfaces/sweep_parms.h"

#include "core/memory_tracker.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/ramp.h"
#include "nodes/params/template.h"
#include "nodes/params/type_codes.h"
#include "sops/frame_menus.h"

namespace zv::sops::surfaces {

namespace {

using frame::kAnglePerMenu;
using frame::kRollPerMenu;
using frame::kRotateOrderMenu;
using frame::kTangentMenu;
using frame::kUpVectorMenu;

// The cook works with the numbers, clamped to 0 to 3, while the condition strings below use the
// tokens. A change to an entry has to be made in both.
constexpr MenuEntry kSurfaceShapeMenu[] = {
    {0, "input", "Second Input Cross Sections"},
    {1, "tube", "Round Tube"},
    {2, "square", "Square Tube"},
    {3, "ribbon", "Ribbon"},
};

// The grid is the one type that uses cap divisions. The revolve selects "sidesingle" by its
// number, 3.
constexpr MenuEntry kEndCapMenu[] = {
    {0, "none", "None"},
    {1, "single", "Single Polygon"},
    {2, "grid", "Grid"},
    {3, "sidesingle", "Side Single Polygon"},
};

// The cook replaces the chosen order with "cyclevtx" when an input is missing, or when the
// attribute look-up for "attrib" cannot be built.
constexpr MenuEntry kCopyOrderMenu[] = {
    {0, "all", "All Cross Sections At Each Curve Vertex"},
    {1, "each", "Each Cross Section At All Curve Vertices"},
    {2, "cyclevtx", "Cycle Through Cross Section Primitives per Vertex"},
    {3, "cyclepr", "Cycle Through Cross Section Primitives per Curve"},
    {4, "attrib", "Choose Cross Section Primitives by Attribute"},
};

// Lists the end cap types other than the grid, one per brace group. A new menu entry without grid
// divisions has to be added here too, or the grid controls would show for it.
constexpr const char* kCapsOff =
    "{ endcaptype == none } { endcaptype == single } { endcaptype == sidesingle }";
constexpr const char* kTangentNone = "{ tangenttype == none }";
constexpr const char* kNoUvs = "{ computeuvs == 0 }";
constexpr const char* kNoLengthUvs = "{ computeuvs == 0 } { lengthweighteduvs == 0 }";

void both(params::ParmHandle h, const char* condition) {
    // Disabling and hiding use the same condition, so a parameter that does not apply disappears
    // instead of staying visible but grey.
    h.disableWhen(condition).hideWhen(condition);
}

void declareEndCaps(params::ParmsList& list) {
    params::addFolderParm(list, "endcaps_folder", "End Caps", params::kFolderCollapsible);
    addMenu(list, "endcaptype", "End Cap Type", kEndCapMenu, 0);
    params::ParmHandle divs = params::addIntParm(list, "capdivs", "Cap Divisions", 3).setRange(1, 10, 1, 0);
    // Joined to the next parameter, so the divisions and the triangular poles toggle share a row;
    // both depend on the grid cap.
    both(divs.joinNext(), kCapsOff);
    both(params::addToggleParm(list, "triangularpoles", "Triangular Poles", 0), kCapsOff);
    both(params::addFloatParm(list, "capscale", "End Cap Scale", 1).setRange(0, 1, 0, 0), kCapsOff);
    both(params::addFloatParm(list, "caproundness", "End Cap Roundness", 1).setRange(0, 1, 0, 0), kCapsOff);
    params::addToggledString(list, "addendcapsgroup", "Add End Caps Group", 0, "endcapsgroup",
                             "End Caps Group", "endcaps");
    list.endFolder();
}

void declareScale(params::ParmsList& list) {
    params::addFolderParm(list, "scale_folder", "Scale", params::kFolderCollapsible);
    params::addToggleParm(list, "applyscale", "Apply Scale Along Curve", 0);
    // Both keys have the value 1, at positions 0 and 1, so the default ramp is constant. Turning
    // the scale on changes nothing until the ramp is edited.
    const params::Ramp::Key keys[] = {{0, 1, params::kRampLinear}, {1, 1, params::kRampLinear}};
    params::addRampParm(list, "scaleramp", "Scale Ramp", keys, 2, 0, 10).disableWhen("{ applyscale == 0 }");
    list.endFolder();
}

// Roll, yaw or pitch.
void declareAngle(params::ParmsList& list, const char* axis, const char* applyLabel, const char* angleLabel,
                  const char* incLabel, const char* perLabel, const char* attribLabel, bool separator) {
    // The parameter names are composed from the axis name: "yaw" gives applyyaw, yaw, incyaw,
    // yawper, yawattrib and sepparmyaw. Renaming an axis therefore renames its whole set.
    const TrackedString name(axis);
    const TrackedString apply = "apply" + name;
    const TrackedString per = name + "per";
    const TrackedString off = "{ " + apply + " == 0 }";
    // Terms within one brace group must hold together, while one group is enough on its own. For
    // roll, the attribute name is hidden when applyroll is 0, or when it is 1 and rollper is not
    // "attrib".
    const TrackedString notByAttrib = off + " { " + apply + " == 1 " + per + " != attrib }";
    // Roll differs from the other two axes: it is applied by default, has a count of full twists
    // and uses its own "per" menu.
    const bool roll = name == "roll";
    params::addToggleParm(list, apply.c_str(), applyLabel, roll ? 1 : 0);
    params::addFloatParm(list, axis, angleLabel, 0).setRange(-180, 180, 0, 0).hideWhen(off.c_str());
    if (roll) {
        params::addIntParm(list, "fulltwists", "Full Twists", 0)
            .setRange(-10, 10, 0, 0)
            .hideWhen(off.c_str());
    }
    params::ParmHandle inc =
        params::addFloatParm(list, ("inc" + name).c_str(), incLabel, 0).setRange(-180, 180, 0, 0);
    inc.joinNext().hideWhen(off.c_str());
    // Making one arm a span gives the conditional a single type, whatever the lengths of the two
    // menus.
    addMenu(list, per.c_str(), perLabel, roll ? std::span<const MenuEntry>(kRollPerMenu) : kAnglePerMenu, 4)
        .hideWhen(off.c_str());
    // The attribute is named after the axis by default, so twist looks for "roll" and yaw for
    // "yaw".
    both(params::addStringParm(list, (name + "attrib").c_str(), attribLabel, axis), notByAttrib.c_str());
    if (separator) {
        params::addSeparatorParm(list, ("sepparm" + name).c_str()).hideWhen(off.c_str());
    }
}

void declareRotation(params::ParmsList& list) {
    params::addFolderParm(list, "rotation_folder", "Rotation", params::kFolderCollapsible);
    // This menu chooses the rotation order; the sequence of the three calls below sets just the
    // layout. Pitch comes last and gets no separator.
    addMenu(list, "rOrd", "Rotate Order", kRotateOrderMenu, 0);
    declareAngle(list, "roll", "Apply Roll or Twist", "Roll", "Partial Twist", "Twist Per",
                 "Twist Ramp Attribute", true);
    declareAngle(list, "yaw", "Apply Yaw", "Yaw", "Incremental Yaw", "Yaw Per", "Yaw Ramp Attribute", true);
    declareAngle(list, "pitch", "Apply Pitch", "Pitch", "Incremental Pitch", "Pitch Per",
                 "Pitch Ramp Attribute", false);
    list.endFolder();
}

void declareSurface(params::ParmsList& list) {
    params::addFolderParm(list, "surface_folder", "Surface", params::kFolderTabs);
    addMenu(list, "surfaceshape", "Surface Shape", kSurfaceShapeMenu, 0);
    // The default 5 is read by the cook as quads.
    addMenu(list, "surfacetype", "Surface Type", kSurfaceTypeMenu, 5);
    // The size controls take turns by shape: scale for input cross sections, radius for a tube,
    // width for a ribbon or square. The cook reads the one that belongs to the shape.
    both(params::addFloatParm(list, "scale", "Scale Cross Sections", 1).setRange(0, 4, 0, 0),
         "{ surfaceshape != input }");
    both(params::addIntParm(list, "cols", "Columns", 8).setRange(1, 24, 1, 0), "{ surfaceshape == input }");
    both(params::addFloatParm(list, "radius", "Radius", 0.1).setRange(0, 1, 0, 0),
         "{ surfaceshape != tube }");
    // Both terms must hold to hide the width. A tube is neither ribbon nor square, so it hides; a
    // square fails the second term, so it shows.
    both(params::addFloatParm(list, "width", "Width", 0.2).setRange(0, 1, 0, 0),
         "{ surfaceshape != ribbon surfaceshape != square }");
    params::addToggleParm(list, "reversecrosssections", "Reverse Cross Sections", 0);
    params::addToggleParm(list, "stretcharoundturns", "Stretch Around Turns", 1);
    params::addFloatParm(list, "maxstretcharoundturns", "Max Stretch", 10)
        .setRange(1, 100, 1, 0)
        .disableWhen("{ stretcharoundturns == 0 }");
    // These folders open while surface_folder is still open and therefore nest inside it. Each
    // helper ends its own folder, which leaves the last endFolder to close the tab.
    declareEndCaps(list);
    declareScale(list);
    declareRotation(list);
    list.endFolder();
}

void declareCrossSections(params::ParmsList& list) {
    params::addFolderParm(list, "cross_sections_folder", "Cross Sections", params::kFolderCollapsible);
    addMenu(list, "copyorder", "Cross Section Order", kCopyOrderMenu, 1)
        .disableWhen("{ surfaceshape != input }");
    // Shown only when cross sections come from the input and are chosen by attribute, since either
    // group hides it.
    both(params::addStringParm(list, "crosssectionattrib", "Cross Section Attribute", "variant"),
         "{ surfaceshape != input } { copyorder != attrib }");
    addMenu(list, "primtype", "Primitive Type", kPrimTypeMenu, 0).disableWhen("{ surfacetype == points }");
    params::addToggleParm(list, "unrollclosedrowcol", "Ensure Unique Seam Vertices", 0)
        .disableWhen("{ surfacetype == points }");
    params::addToggleParm(list, "swaprowcol", "Swap Rows and Columns", 0);
    // Closing applies to the implicit backbone through the cross sections, so a connected input 0
    // disables it.
    params::addToggleParm(list, "closeifnocurveinput", "Close Implicit Backbone Curve if No Curve Input", 0)
        .disableWhen("{ surfacetype == points } { surfacetype == rows } { hasinput(0) != 0 }");
    list.endFolder();
}

void declareUpVectors(params::ParmsList& list) {
    params::addFolderParm(list, "up_folder", "Up Vectors", params::kFolderCollapsible);
    addMenu(list, "upvectortype", "Target Up Vector", kUpVectorMenu, 0).disableWhen(kTangentNone);
    params::addToggleParm(list, "upvectoratstart", "Target Up Vector at Start (else Average)", 1)
        .disableWhen(kTangentNone);
    params::addToggleParm(list, "useendupvector", "Use Target End Up Vector", 0)
        .disableWhen("{ tangenttype == none } { upvectoratstart == 0 }");
    // The end vector conditions repeat the start ones and add two groups. With type "attrib" and
    // useendupvector off, the start attribute shows and the end attribute is hidden; it also needs
    // upvectoratstart.
    constexpr const char* kAttribUp = "{ tangenttype == none } { upvectortype != attrib }";
    constexpr const char* kAttribEndUp =
        "{ tangenttype == none } { upvectortype != attrib } { useendupvector == 0 } { upvectoratstart == 0 }";
    constexpr const char* kCustomUp = "{ tangenttype == none } { upvectortype != custom }";
    constexpr const char* kCustomEndUp =
        "{ tangenttype == none } { upvectortype != custom } { useendupvector == 0 } { upvectoratstart == 0 }";
    both(params::addStringParm(list, "upvectorattrib", "Start Up Attribute", "start_up"), kAttribUp);
    both(params::addStringParm(list, "endupvectorattrib", "End Up Attribute", "end_up"), kAttribEndUp);
    // One array serves as the default for both vectors, so start and end agree until one of them
    // is edited.
    const double up[3] = {0, 1, 0};
    both(params::addFloatParm(list, "upvector", "Start Up Vector", up, 3).setRange(0, 10, 0, 0), kCustomUp);
    both(params::addFloatParm(list, "endupvector", "End Up Vector", up, 3).setRange(0, 10, 0, 0),
         kCustomEndUp);
    list.endFolder();
}

void declareTangents(params::ParmsList& list) {
    params::addFolderParm(list, "tangents_folder", "Tangents", params::kFolderCollapsible);
    addMenu(list, "tangenttype", "Tangent Type", kTangentMenu, 0);
    params::addToggleParm(list, "continuousclosed", "Make Closed Curve Orientations Continuous", 1)
        .disableWhen(kTangentNone);
    params::addToggleParm(list, "extrapolateendtangents", "Extrapolate End Tangents", 0)
        .disableWhen(kTangentNone);
    // Unlike the two toggles above it has no condition, so it stays available with tangent type
    // none.
    params::addToggleParm(list, "transformbyattribs", "Transform Using Curve Point Attributes", 1);
    list.endFolder();
}

void declareConstruction(params::ParmsList& list) {
    // Opened after surface_folder has been closed, which makes it a sibling tab and not a nested
    // folder. The UV and attribute tab follows the same pattern.
    params::addFolderParm(list, "surface_folder_1", "Construction", params::kFolderTabs);
    declareCrossSections(list);
    declareUpVectors(list);
    declareTangents(list);
    list.endFolder();
}

void declareUvs(params::ParmsList& list) {
    params::addFolderParm(list, "uv_folder", "UV Coordinates", params::kFolderCollapsible);
    // Off by default here, while the revolve declares it on and passes its value to the private
    // sweep.
    params::addToggleParm(list, "computeuvs", "Compute UVs", 0);
    params::addToggleParm(list, "overrideexistinguvs", "Override Any Existing UVs", 0).disableWhen(kNoUvs);
    params::addToggleParm(list, "lengthweighteduvs", "Length-Weighted UVs", 1).disableWhen(kNoUvs);
    params::addToggleParm(list, "normalizeu", "Normalize Computed Us", 1).disableWhen(kNoLengthUvs);
    params::addToggleParm(list, "normalizev", "Normalize Computed Vs", 0).disableWhen(kNoLengthUvs);
    params::addToggleParm(list, "flipu", "Flip Computed Us", 1).disableWhen(kNoUvs);
    params::addFolderParm(list, "uvscale_folder", "UV Scale", params::kFolderSimple);
    const double uvScale[2] = {1, 1};
    params::addFloatParm(list, "uvscale", "UV Scale", uvScale, 2).setRange(0, 10, 0, 0).disableWhen(kNoUvs);
    params::addToggleParm(list, "usemeshedgelengths", "Use Mesh Edge Lengths Instead of Curve Edge Lengths",
                          1)
        .disableWhen(kNoLengthUvs);
    // Needs normalised U together with V that is not normalised. The defaults 1 and 0 meet this,
    // so with length weighting on, the toggle becomes available as soon as UVs are computed.
    params::addToggleParm(list, "propscalepercurve",
                          "Use Max Cross Section Length per Curve for Proportional Scale", 1)
        .disableWhen(
            "{ computeuvs == 0 } { lengthweighteduvs == 0 } { normalizeu != 1 } { normalizev != 0 }");
    list.endFolder();
    params::addFolderParm(list, "uvseams_folder", "UV Seams", params::kFolderSimple);
    // Snapping is an alternative to normalising and is disabled by it in the same direction. U is
    // normalised by default, so wrapu starts disabled, while wrapv can be used once UVs are on.
    params::addToggleParm(list, "wrapu", "Snap U to Nearest Tile Boundary", 1)
        .disableWhen("{ computeuvs == 0 } { lengthweighteduvs == 0 } { normalizeu == 1 }");
    params::addToggleParm(list, "wrapv", "Snap V to Nearest Tile Boundary", 1)
        .disableWhen("{ computeuvs == 0 } { lengthweighteduvs == 0 } { normalizev == 1 }");
    // The first call closes the seams folder and the second the UV folder around it; dropping one
    // would nest the attributes inside the UVs.
    list.endFolder();
    list.endFolder();
}

void declareAttributes(params::ParmsList& list) {
    params::addFolderParm(list, "attributes_folder", "Attributes", params::kFolderSimple);
    params::addFolderParm(list, "input_folder", "Input", params::kFolderCollapsible);
    // The star takes every attribute and each caret removes one name again. This keeps the
    // backbone's positions, normals and transform attributes off the surface, while the cross
    // sections pass on everything by default.
    params::addStringParm(list, "attribsfrombackbone", "From Backbone Curves",
                          "* ^P ^N ^up ^pscale ^scale ^orient ^rot ^pivot ^trans ^transform");
    params::addStringParm(list, "attribsfromcrosssection", "From Cross Sections", "*");
    list.endFolder();
    params::addFolderParm(list, "output_folder", "Output", params::kFolderCollapsible);
    // Each of these pairs is a toggle and the name of the attribute to write. The cook looks both
    // up by these names and asks for no label while the toggle is off.
    params::addToggledString(list, "addptrow", "Add Point Row Attribute", 0, "ptrowattrib",
                             "Point Row Attribute", "ptrow");
    params::addToggledString(list, "addptcol", "Add Point Col Attribute", 0, "ptcolattrib",
                             "Point Col Attribute", "ptcol");
    params::addToggledString(list, "addprimrow", "Add Prim Row Attribute", 0, "primrowattrib",
                             "Prim Row Attribute", "primrow");
    params::addToggledString(list, "addprimcol", "Add Prim Col Attribute", 0, "primcolattrib",
                             "Prim Col Attribute", "primcol");
    params::addToggledString(list, "addcrosssectionnum", "Add Cross Section Num Attribute", 0,
                             "crosssectionnumattrib", "Cross Section Num Attribute", "crossnum");
    params::addToggledString(list, "addcurvenum", "Add Curve Num Attribute", 0, "curvenumattrib",
                             "Curve Num Attribute", "curvenum");
    list.endFolder();
    list.endFolder();
}

void declareUvsAndAttributes(params::ParmsList& list) {
    params::addFolderParm(list, "surface_folder_2", "UVs and Attributes", params::kFolderTabs);
    declareUvs(list);
    declareAttributes(list);
    list.endFolder();
}

}  // namespace

void declareParms(params::ParmsList& list) {
    // Both patterns are empty by default, which selects all primitives of the input they belong
    // to.
    params::addStringParm(list, "curvegroup", "Backbone Curve Group", "");
    params::addStringParm(list, "crosssectiongroup", "Cross Section Group", "");
    params::addSeparatorParm(list, "sepparm");
    declareSurface(list);
    declareConstruction(list);
    declareUvsAndAttributes(list);
}

}  // namespace zv::sops::surfaces
