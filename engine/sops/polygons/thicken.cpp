/*
 * Builds a shell by running other operators as private nodes, each cooked into a local detail that
 * feeds the next. The input is split into the selected part and the rest; the selected part gets
 * smoothed point normals and is extruded backwards, and in two-sided mode also forwards, with the
 * halves joined along the original surface. Faces and seams are tracked through the chain by
 * reserved group names, which are renamed to the user's names or removed at the end. Stages report
 * failure by return value and leave the text in the node's error string, and the real output is
 * requested only after the last stage.
 */
#include "sops/polygons/thicken.h"

#include <string_view>

#include "core/edge_group.h"
#include "core/element_group.h"
#include "geo/merge/merge_details.h"
#include "geo/topology/shell_groups.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/shared_menus.h"
#include "nodes/params/type_codes.h"
#include "nodes/stop_lookup.h"
#include "sops/attributes/attrib_blur.h"
#include "sops/cleanup/dissolve.h"
#include "sops/cleanup/fuse.h"
#include "sops/groups/blast.h"
#include "sops/internal_node.h"
#include "sops/measure/normal.h"
#include "sops/polygons/poly_extrude.h"
#include "sops/polygons/reverse.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace gt = geo::topology;

const char* const kInputLabels[] = {"Mesh To Add Thickness To"};

// The chosen number goes unchanged into the "type" parameter of the private Normal node, so these
// values have to agree with that node's own menu. The literal 0 in prepare() relies on the same
// numbering for point normals.
constexpr MenuEntry kNormalTypeMenu[] = {{0, "typepoint", "Points"},
                                         {1, "typevertex", "Vertices"},
                                         {2, "typeprim", "Primitives"},
                                         {3, "typedetail", "Detail"}};

constexpr const char* kOneDirection = "{ both_directions == 0 }";

// Names the stages use to hand faces and seams to each other. They live in the same group tables
// as the user's groups until cook() renames or removes them, so an input group with one of these
// names would be caught up in that too.
constexpr const char* kBack = "_thi_thickenBack";
constexpr const char* kFront = "_thi_thickenFront";
constexpr const char* kSide = "_thi_thickenSide";
constexpr const char* kBackSeam = "_thi_thickenBackSeam";
constexpr const char* kFrontSeam = "_thi_thickenFrontSeam";
constexpr const char* kMiddleSeam = "_thi_thickenMiddleSeam";
// cook() passes the length of this list as a literal 6; a name added here needs that count raised,
// or its group stays in the output.
const char* const kWorkingGroups[] = {kBack, kFront, kSide, kBackSeam, kFrontSeam, kMiddleSeam};

// The published groups: toggle, name parameter, working group, edge group.
struct OutputGroup {
    const char* toggle;
    const char* name;
    const char* working;
    bool edges;
};
// The last field has to match how the group is stored, because it picks between the edge rename
// and the primitive rename in publishOutputGroup().
constexpr OutputGroup kOutputGroups[] = {
    {"outputbackgrp", "backgrp", kBack, false},
    {"outputfrontgrp", "frontgrp", kFront, false},
    {"outputsidegrp", "sidegrp", kSide, false},
    {"outputbackseamgrp", "backseamgrp", kBackSeam, true},
    {"outputfrontseamgrp", "frontseamgrp", kFrontSeam, true},
    {"outputmiddleseamgrp", "middleseamgrp", kMiddleSeam, true},
};

// Both halves start from the same prepared points, so the two copies of a seam point lie in the
// same place and a tiny tolerance is enough to join them. A larger one could pull together
// distinct neighbours along the seam of a finely divided mesh.
constexpr float kFuseDistance = 1e-10F;

// One cook's parameter values, read once so that the stages agree on them. The dissolve toggle and
// the output group settings are not held here; they are read from the parameter list where they
// are used.
struct CookParms {
    TrackedString group;
    int64_t groupType = 0;
    bool negate = false;
    int64_t extrusionMode = 0;
    float depth = 0;
    bool bothDirections = false;
    int64_t normalType = 0;
    float cuspAngle = 0;
};

void declareParms(params::ParmsList& list) {
    params::addStringParm(list, "group", "Group", "");
    addMenu(list, "grouptype", "Group Type", params::kBreakpointGroupType, 0);
    params::addToggleParm(list, "negate", "Invert Selection", 0);
    params::addFolderParm(list, "fd_thicken", "Thicken", params::kFolderSimple);
    addMenu(list, "extrusionmode", "Extrusion Mode", params::kExtrusionMode, 1);
    const double depth = 0.1;
    params::addFloatParm(list, "depth", "Depth", &depth, 1).setRange(0, 1, false, false);
    params::addToggleParm(list, "both_directions", "Both Directions", 0);
    params::addToggleParm(list, "dissolve_middle_edge", "Dissolve Middle Edge", 1)
        .disableWhen(kOneDirection)
        .hideWhen(kOneDirection);
    list.endFolder();
    params::addFolderParm(list, "fd_normals", "Normals", params::kFolderCollapsible);
    addMenu(list, "type", "Add Normals to", kNormalTypeMenu, 1);
    const double cusp = 60;
    params::addFloatParm(list, "cuspangle", "Cusp Angle", &cusp, 1).setRange(0, 180, true, true);
    list.endFolder();
    params::addFolderParm(list, "fd_outputgroups", "Output Groups", params::kFolderCollapsible);
    params::addToggledString(list, "outputbackgrp", "outputbackgrp", 0, "backgrp", "Back Group",
                             "thickenBack");
    params::addToggledString(list, "outputfrontgrp", "outputfrontgrp", 0, "frontgrp", "Front Group",
                             "thickenFront");
    params::addToggledString(list, "outputsidegrp", "outputsidegrp", 0, "sidegrp", "Side Group",
                             "thickenSide");
    params::addToggledString(list, "outputbackseamgrp", "outputbackseamgrp", 0, "backseamgrp",
                             "Back Seam Group", "thickenBackSeam");
    params::addToggledString(list, "outputfrontseamgrp", "outputfrontseamgrp", 0, "frontseamgrp",
                             "Front Seam Group", "thickenFrontSeam");
    // A one-sided shell has its middle seam renamed to the front seam, and a dissolved seam has
    // lost its edges, so in either case there is no middle seam to publish. The name field below
    // repeats both conditions besides its own toggle.
    params::addRowToggle(list, "outputmiddleseamgrp", "outputmiddleseamgrp", 0)
        .disableWhen("{ both_directions == 0 } { dissolve_middle_edge == 1 }");
    params::addStringParm(list, "middleseamgrp", "Middle Seam Group", "thickenMiddleSeam")
        .disableWhen("{ outputmiddleseamgrp == 0 } { both_directions == 0 } { dissolve_middle_edge == 1 }");
    list.endFolder();
}

CookParms readParms(const params::ParmsList& list) {
    CookParms c;
    c.group = params::readText(list, "group");
    c.groupType = params::readInt(list, "grouptype");
    c.negate = params::readToggle(list, "negate");
    c.extrusionMode = params::readInt(list, "extrusionmode");
    c.depth = params::readSingle(list, "depth");
    c.bothDirections = params::readToggle(list, "both_directions");
    c.normalType = params::readInt(list, "type");
    c.cuspAngle = params::readSingle(list, "cuspangle");
    return c;
}

// Gives the working group of one pair the user's name when its toggle is on.
void publishOutputGroup(const params::ParmsList& list, geo::Detail& out, const OutputGroup& g,
                        const CookStop& stop) {
    // With the toggle off the group keeps its working name, which is what lets the removal at the
    // end of cook() find it.
    if (!params::readToggle(list, g.toggle)) {
        return;
    }
    const TrackedString& name = params::readText(list, g.name);
    const std::string_view text(name.c_str(), name.size());
    if (g.edges) {
        gt::renameEdgeGroup(out, g.working, text, stop);
    } else {
        gt::renamePrimitiveGroup(out, g.working, text);
    }
}

// Adds both ends of every middle-seam edge to the point group of that name.
void markMiddleSeamPoints(geo::Detail& halves) {
    // Fuse is limited by a point group while the extrusions deliver the seam as an edge group, so
    // the seam is copied into a point group of the same name. Without a seam group there is
    // nothing to mark and the detail is left alone.
    const geo::EdgeGroup* seam = halves.edgeGroups.find(kMiddleSeam);
    if (!seam) {
        return;
    }
    // The merged detail may already hold a point group of this name, in which case the seam points
    // are added to it instead of creating a second one.
    geo::ElementGroup* points =
        halves.groupTables[static_cast<size_t>(geo::AttributeOwner::Point)].find(kMiddleSeam);
    if (!points) {
        points = halves.addGroup(geo::AttributeOwner::Point, kMiddleSeam, false, false);
    }
    if (!points) {
        return;
    }
    for (const geo::EdgeGroup::Edge& e : seam->edges()) {
        // An entry with a negative first end is skipped so that it never reaches the point group
        // as an index.
        if (e.a >= 0) {
            points->add(e.a);
            points->add(e.b);
        }
    }
}

// The private cooks of one thickening; each returns false with the failed
// cook's text in error.
class ThickenStages {
public:
    // Keeps references to the parameters and the error string, so both must outlive the stages; in
    // cook() they are locals and members that do.
    ThickenStages(uint32_t id, StringsTable* strings, const CookParms& c, TrackedString& error,
                  const CookStop& stop)
        : id_(id), strings_(strings), c_(c), error_(error), lookup_(stop) {}

    // Pass 0 keeps the selection, pass 1 the rest.
    bool split(const geo::Detail& in, int pass, geo::Detail& result) {
        InternalNode<Blast> blast(id_, strings_, 1);
        blast.node.setNodeLookup(&lookup_);
        blast.setInput(0, in);
        blast.setString("group", 0, c_.group.c_str());
        blast.setNumeric("grouptype", 0, static_cast<double>(c_.groupType));
        // Blast deletes the group, or everything but the group when its own negate is on. With
        // negate off, pass 0 compares 0 == 0 and keeps the group, while pass 1 compares 1 == 0 and
        // deletes it. With the user's negate on the comparison is against 1, so the two results
        // swap and pass 0 keeps the inverted selection.
        blast.setToggle("negate", 0, pass == (c_.negate ? 1 : 0));
        return blast.cookInto(result, error_);
    }

    // Point normals, blurred.
    bool prepare(const geo::Detail& part, geo::Detail& result) {
        InternalNode<Normal> normal(id_, strings_, 1);
        normal.node.setNodeLookup(&lookup_);
        normal.setInput(0, part);
        // Type 0 puts the normals on points, where the blur below looks for "N" and where both
        // extrusions take their direction from.
        normal.setNumeric("type", 0, 0);
        normal.setToggle("origifzero", 0, false);
        if (!normal.cook(error_)) {
            return false;
        }
        InternalNode<AttribBlur> blur(id_, strings_, 1);
        blur.node.setNodeLookup(&lookup_);
        blur.setInput(0, *normal.output());
        blur.setString("attributes", 0, "N");
        // Smoothing evens out the direction between neighbouring points before extruding. The
        // border is not pinned, so normals along an open edge are smoothed as well.
        blur.setNumeric("iterations", 0, 5);
        blur.setToggle("pinborder", 0, false);
        return blur.cookInto(result, error_);
    }

    // The extrusion against the normals, reversed.
    bool backHalf(const geo::Detail& prepared, geo::Detail& shell) {
        InternalNode<PolyExtrude> extrude(id_, strings_, 1);
        extrude.node.setNodeLookup(&lookup_);
        // Extruding against the normals moves the far faces behind the surface, so what
        // PolyExtrude calls its front is the back of the shell, and its front seam is the back
        // seam.
        extrude.setString("frontgrp", 0, kBack);
        // In one-sided mode the extrusion also emits the faces at the original surface, and those
        // become the front of the shell. In two-sided mode they would be a wall inside the solid,
        // so they are left out and the half stays open for frontHalf() to close.
        extrude.setToggle("outputback", 0, !c_.bothDirections);
        extrude.setToggle("outputbackgrp", 0, true);
        extrude.setString("backgrp", 0, kFront);
        extrude.setString("frontseamgrp", 0, kBackSeam);
        // With a depth of 0.1 this half goes to -0.1 and frontHalf() goes to +0.1, so a two-sided
        // shell is about 0.2 thick and a one-sided one 0.1.
        if (!runExtrusion(extrude, prepared, -c_.depth)) {
            return false;
        }
        // A negative extrusion leaves the faces turned inwards. Reversing them makes this half
        // face outwards and agree with the front half it may be merged with.
        InternalNode<Reverse> reverse(id_, strings_, 1);
        reverse.node.setNodeLookup(&lookup_);
        reverse.setInput(0, *extrude.output());
        return reverse.cookInto(shell, error_);
    }

    // The extrusion along the normals, fused to the shell along the middle
    // seam, which is dissolved when asked.
    bool frontHalf(const params::ParmsList& list, const geo::Detail& prepared, geo::Detail& shell) {
        InternalNode<PolyExtrude> extrude(id_, strings_, 1);
        extrude.node.setNodeLookup(&lookup_);
        extrude.setString("frontgrp", 0, kFront);
        extrude.setString("frontseamgrp", 0, kFrontSeam);
        if (!runExtrusion(extrude, prepared, c_.depth)) {
            return false;
        }
        geo::Detail halves(strings_);
        // The back half is read from shell here and copied into halves before shell is overwritten
        // with the joined result further down.
        const geo::Detail* halvesSources[] = {&shell, extrude.output()};
        mergeDetails(halves, halvesSources, 2);
        // Has to come after the merge, so that the points of both halves are marked, and before
        // the fuse, which looks only at marked points.
        markMiddleSeamPoints(halves);
        InternalNode<Fuse> fuse(id_, strings_, 1);
        fuse.node.setNodeLookup(&lookup_);
        fuse.setInput(0, halves);
        fuse.setString("querygroup", 0, kMiddleSeam);
        fuse.setFloat("tol3d", 0, static_cast<double>(kFuseDistance));
        if (!fuse.cook(error_)) {
            return false;
        }
        if (!params::readToggle(list, "dissolve_middle_edge")) {
            // Copied out because the fuse node is local to this function.
            shell = *fuse.output();
            return true;
        }
        InternalNode<Dissolve> dissolve(id_, strings_, 1);
        dissolve.node.setNodeLookup(&lookup_);
        dissolve.setInput(0, *fuse.output());
        // This names the edge group of the seam; the point group made for the fuse shares the name
        // and is cleared with the other working groups at the end of cook().
        dissolve.setString("group", 0, kMiddleSeam);
        dissolve.setNumeric("bridge", 0, 1);
        return dissolve.cookInto(shell, error_);
    }

    // The final normals of the shell.
    bool normals(const geo::Detail& shell, geo::Detail& result) {
        InternalNode<Normal> normal(id_, strings_, 1);
        normal.node.setNodeLookup(&lookup_);
        normal.setInput(0, shell);
        normal.setNumeric("type", 0, static_cast<double>(c_.normalType));
        normal.setFloat("cuspangle", 0, static_cast<double>(c_.cuspAngle));
        normal.setToggle("origifzero", 0, false);
        return normal.cookInto(result, error_);
    }

private:
    // The settings both extrusions share, then the cook.
    bool runExtrusion(InternalNode<PolyExtrude>& inner, const geo::Detail& prepared, float distance) {
        // The final normals replace every normal of the shell.
        inner.node.setRefreshNormals(false);
        inner.setInput(0, prepared);
        inner.setNumeric("extrusionmode", 0, static_cast<double>(c_.extrusionMode));
        inner.setNumeric("ptnormalsrc", 0, 1);
        inner.setFloat("dist", 0, static_cast<double>(distance));
        inner.setToggle("outputfrontgrp", 0, true);
        inner.setToggle("outputsidegrp", 0, true);
        inner.setString("sidegrp", 0, kSide);
        inner.setToggle("outputfrontseamgrp", 0, true);
        inner.setToggle("outputbackseamgrp", 0, true);
        // The back seam of either extrusion lies on the original surface, so both halves label it
        // as the middle seam and can be joined there.
        inner.setString("backseamgrp", 0, kMiddleSeam);
        return inner.cook(error_);
    }

    uint32_t id_;
    StringsTable* strings_;
    const CookParms& c_;
    TrackedString& error_;
    // The private nodes' lookup: they see the cook's stop.
    StopLookup lookup_;
};

}  // namespace

Thicken::Thicken(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    setInputLabels(kInputLabels, 1);
    declareParms(parms());
}

Thicken::~Thicken() = default;

void Thicken::cook() {
    const geo::Detail* in = inputGeo(0);
    if (!in) {
        // The code below dereferences the input, so it relies on failCook() ending the cook; the
        // later failure branches rely on this as well.
        failCook("Not enough sources specified.");
    }
    countCook();
    const CookParms c = readParms(parms());
    const CookStop stop = cookStop(*this);
    ThickenStages stages(id(), strings(), c, errorText(), stop);
    geo::Detail part(strings());
    geo::Detail passed(strings());
    geo::Detail prepared(strings());
    geo::Detail shell(strings());
    // Evaluation stops at the first stage that fails, so the error text is still the one that
    // stage wrote.
    if (!stages.split(*in, 0, part) || !stages.split(*in, 1, passed) || !stages.prepare(part, prepared) ||
        !stages.backHalf(prepared, shell)) {
        failCook(errorText().c_str());
    }
    if (c.bothDirections) {
        if (!stages.frontHalf(parms(), prepared, shell)) {
            failCook(errorText().c_str());
        }
    } else {
        // Without a front half the original surface is the front of the shell, so the seam lying
        // on it is the front seam.
        gt::renameEdgeGroup(shell, kMiddleSeam, kFrontSeam, stop);
    }
    geo::Detail finished(strings());
    // Only the shell gets new normals; the unselected part is merged with the normals it came in
    // with.
    if (!stages.normals(shell, finished)) {
        failCook(errorText().c_str());
    }
    geo::Detail& out = writableOutput();
    const geo::Detail* sources[] = {&finished, &passed};
    mergeDetailsWhole(out, sources, 2);
    for (const OutputGroup& g : kOutputGroups) {
        publishOutputGroup(parms(), out, g, stop);
    }
    // Must follow the publishing loop: whatever still has a working name by now was not asked for.
    gt::removeGroupsNamed(out, kWorkingGroups, 6);
}

TrackedPtr<NodeBase> makeThicken(const NodeArgs& args) {
    return makeSopNode<Thicken>(args);
}

}  // namespace zv
