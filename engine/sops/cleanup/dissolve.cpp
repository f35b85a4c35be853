/*
 * Dissolves a chosen set of edges, joining the polygons around them, and writes the result as new
 * geometry. The group pattern becomes a set of edges, which is used as it is or inverted into the
 * set to dissolve; polygon loops are then built, merged and tidied in scratch memory before the
 * output is written from them. The steps share one DissolveScratch and depend on their order,
 * since each works on what the one before left there. A group that is not valid or an empty set to
 * dissolve ends the cook early with a copy of the input.
 */
#include "sops/cleanup/dissolve.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "core/cook_stop_work.h"
#include "core/edge_selection.h"
#include "core/group_type_selection.h"
#include "core/type_info.h"
#include "geo/cleanup/dissolve_edges.h"
#include "geo/cleanup/dissolve_output.h"
#include "geo/normals/normals.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace gc = geo::cleanup;

const char* const kInputLabels[] = {"Input Geometry"};

constexpr MenuEntry kOperationMenu[] = {{0, "delete", "Dissolve Selected"},
                                        {1, "keep", "Dissolve Non-Selected"}};
// The numbers are cast to gc::HoleMode in cook(), so they must stay in step with that enumeration.
constexpr MenuEntry kBridgeMenu[] = {{0, "bridge", "Create Bridged Polygons"},
                                     {1, "disjoint", "Create Disjoint Polygons"},
                                     {2, "delete", "Delete Polygons"}};

void declareParms(params::ParmsList& list) {
    list.add(params::Template(params::kTypeString, 1, "group", "Group", TrackedString()));
    addMenu(list, "invertsel", "Operation", kOperationMenu, 0);
    params::addToggleParm(list, "compnorms", "Recompute Normals", 0);
    params::addToggleParm(list, "reminlinepts", "Remove Inline Points", 1);
    const double coltol[] = {45};
    params::addFloatParm(list, "coltol", "Collinearity Tolerance", coltol, 1)
        .setRange(0, 180, 1, 1)
        .disableWhen("{ reminlinepts == 0 }");
    params::addToggleParm(list, "remunusedpts", "Remove Unused Points", 1);
    addMenu(list, "bridge", "Bridge", kBridgeMenu, 0);
    params::addToggleParm(list, "deldegeneratebridges", "Remove Degenerate Bridges", 0);
    params::addToggleParm(list, "boundarycurves", "Create Curves When Dissolving Boundary", 0);
}

// An empty text counts as blank too, since the search finds no character at all.
bool blank(std::string_view text) {
    return text.find_first_not_of(" \t\n\r") == std::string_view::npos;
}

// Whether a space-separated piece of text is exactly the name of an edge group.
bool namesEdgeGroup(const geo::Detail& d, std::string_view text) {
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find(' ', begin);
        end = end == std::string_view::npos ? text.size() : end;
        // Repeated spaces give empty pieces, which are skipped. In "a  b" the pieces run 0 to 1, 2
        // to 2 (empty) and 3 to 4, and then begin is 5 and the loop ends.
        if (end > begin && d.edgeGroups.find(text.substr(begin, end - begin))) {
            return true;
        }
        begin = end + 1;
    }
    return false;
}

// Stores edges as pairs of points rather than vertices, because neighbouring polygons have their
// own vertices but share points. An edge on the rim of a primitive selection is therefore included
// even if the polygon across it is not selected.
void addPrimitiveEdges(const geo::Detail& d, int64_t prim, geo::EdgeGroup& set, StopCounter& edges) {
    geo::forEachPrimitiveEdge(d, prim, [&](int64_t v, int64_t w) {
        edges.add(1);
        set.add(d.vertexPoint.get(v, 0), d.vertexPoint.get(w, 0));
        return true;
    });
}

}  // namespace

Dissolve::Dissolve(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    setInputLabels(kInputLabels, 1);
    declareParms(parms());
}

Dissolve::~Dissolve() = default;

void Dissolve::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

// Warns instead of failing: the output becomes a copy of the input, so the caller must stop
// without building anything more. For a group foo the text is 'foo' is not a valid group.
void Dissolve::warnInvalidGroup(const TrackedString& group) {
    constexpr std::string_view kTail = "' is not a valid group.";
    TrackedString& text = errorText();
    text.assign(1, '\'');
    text.append(group.data(), group.size());
    text.append(kTail.data(), kTail.size());
    addNodeMessage(*this, kMessageWarning, errorText());
    copyInputGeometry(*this, 0);
}

// Adds the edges that the pattern stands for to selectionSet, which the caller must have emptied.
// False means that the warning is issued and the input already copied; a pattern that cannot be
// parsed leaves through failCook instead.
bool Dissolve::selectEdges(const geo::Detail& in, const TrackedString& group, const CookStop& stop) {
    gc::DissolveScratch& s = *scratch_;
    // No pattern means every edge. With the inverted operation that leaves nothing to dissolve,
    // and cook() copies the input.
    if (blank(group)) {
        geo::addAllEdges(in, s.selectionSet, stop);
        return true;
    }
    bool edges = false;
    bool found = false;
    const geo::AttributeOwner owner =
        geo::guessGroupClass(in, group, geo::AttributeOwner::Primitive, edges, &found);
    // An exact edge group name wins over the guessed class, so the text is then parsed as an edge
    // pattern.
    edges = edges || namesEdgeGroup(in, group);
    if (edges) {
        if (!geo::parseEdgePattern(in, group, s.selectionSet, &errorText(), &usePatternScratch())) {
            failCook(errorText().c_str());
        }
    } else if (owner == geo::AttributeOwner::Primitive) {
        geo::ElementGroup& selection = s.primitiveSelection;
        selection.resize(in.primitiveCount());
        selection.clear();
        // Only membership is asked for below, where primitives are visited by index, so the order
        // of selection is not needed.
        selection.setOrdered(false);
        bool all = false;
        if (!geo::selectElements(in, group, geo::GroupTypeParm::Prims, geo::AttributeOwner::Primitive,
                                 selection, all, &errorText(), &usePatternScratch())) {
            failCook(errorText().c_str());
        }
        StopCounter added(stop, kRecordsPerLook);
        for (int64_t p = 0; p < in.primitiveCount(); ++p) {
            // A selection of everything is reported through the flag, so both have to be tested.
            if (all || selection.contains(p)) {
                addPrimitiveEdges(in, p, s.selectionSet, added);
            }
        }
    } else {
        // Patterns guessed to be of another class, such as points, have no edge meaning here and
        // are treated as invalid.
        warnInvalidGroup(group);
        return false;
    }
    // An empty result is accepted if the group was found. Such a group dissolves nothing, or every
    // edge when the operation is inverted.
    if (s.selectionSet.count() == 0 && !found) {
        warnInvalidGroup(group);
        return false;
    }
    return true;
}

// Leaves normals on points only. Vertex normals are removed and replaced by point ones, while
// geometry that had neither kind gets none.
void Dissolve::recomputeNormals(geo::Detail& out) {
    gc::DissolveScratch& s = *scratch_;
    const bool hadVertexN = out.findAttribute(geo::AttributeOwner::Vertex, "N") != nullptr;
    if (hadVertexN) {
        out.attributes(geo::AttributeOwner::Vertex).remove("N");
    }
    geo::Attribute* n = out.findAttribute(geo::AttributeOwner::Point, "N");
    if (!n && !hadVertexN) {
        return;
    }
    if (n && (n->storage == geo::Storage::String || n->tupleSize != 3)) {
        out.attributes(geo::AttributeOwner::Point).remove("N");
        // The removed attribute must not be used through the old pointer; null also leads to the
        // new one being added below.
        n = nullptr;
    }
    if (!n) {
        n = out.addAttribute(geo::AttributeOwner::Point, "N", geo::Storage::Float, 3, geo::kTypeInfoNormal,
                             nullptr);
    }
    geo::normals::computePointNormals(out, 0, s.normals, s.normalScratch);
    for (int64_t p = 0; p < out.pointCount(); ++p) {
        for (int64_t k = 0; k < 3; ++k) {
            // Normals are packed three to a point, so component 1 of point 2 is at index 7. The
            // setter takes doubles, which lets an existing N keep its own numeric storage.
            n->setFromDouble(p, k, s.normals[static_cast<size_t>(3 * p + k)]);
        }
    }
}

void Dissolve::cook() {
    const geo::Detail* in = inputGeo(0);
    if (!in) {
        failCook("Not enough sources specified.");
    }
    // Counted before the size check, so cooks that fail there or merely copy the input are
    // included.
    countCook();
    constexpr int64_t kMaxPoints = std::numeric_limits<int32_t>::max();
    constexpr int64_t kMaxOthers = 1073741823;
    // The limits themselves are still accepted: 1073741823 vertices pass, one more fails.
    if (in->pointCount() > kMaxPoints || in->vertexCount() > kMaxOthers ||
        in->primitiveCount() > kMaxOthers) {
        failCook("Too many elements.");
    }
    if (!scratch_) {
        scratch_ = makeTracked<gc::DissolveScratch>();
    }
    gc::DissolveScratch& s = *scratch_;
    const params::ParmsList& list = parms();
    const TrackedString& group = params::readText(list, "group");
    const bool invert = params::readInt(list, "invertsel") == 1;
    // The scratch outlives the cook and the code below only adds to these sets, so edges left from
    // the last cook would be dissolved again.
    s.dissolveSet.clear();
    s.selectionSet.clear();
    const CookStop stop = cookStop(*this);
    if (!selectEdges(*in, group, stop)) {
        return;
    }
    StopCounter edges(stop, kRecordsPerLook);
    // Inverting takes all edges minus the selected ones: with 12 edges and 3 selected, 9 are
    // dissolved.
    if (invert) {
        s.allEdges.clear();
        geo::addAllEdges(*in, s.allEdges, stop);
        s.allEdges.forEachEdge([&](int64_t a, int64_t b) {
            edges.add(1);
            if (!s.selectionSet.contains(a, b)) {
                s.dissolveSet.add(a, b);
            }
        });
    } else {
        s.selectionSet.forEachEdge([&](int64_t a, int64_t b) {
            edges.add(1);
            s.dissolveSet.add(a, b);
        });
    }
    // Nothing to dissolve skips the later steps as well, so inline points stay and normals are not
    // recomputed.
    if (s.dissolveSet.count() == 0) {
        copyInputGeometry(*this, 0);
        return;
    }

    // The loops must exist before edges are dissolved, and both clean-ups work on the merged
    // loops, so they come after. Up to here the input is only read and the output not yet
    // requested.
    gc::setupLoops(*in, s);
    gc::dissolveEdges(*in, s, stop);
    if (params::readToggle(list, "reminlinepts")) {
        gc::removeInlinePoints(*in, s, params::readFloat(list, "coltol"));
    }
    if (params::readToggle(list, "deldegeneratebridges")) {
        gc::removeDegenerateBridges(s);
    }
    gc::DissolveOutputFlags flags;
    flags.holes = static_cast<gc::HoleMode>(params::readMenu(list, "bridge", 0, 2));
    flags.boundaryCurves = params::readToggle(list, "boundarycurves");
    flags.removeUnusedPoints = params::readToggle(list, "remunusedpts");
    geo::Detail& out = writableOutput();
    gc::buildDissolveOutput(out, *in, s, flags, stop);
    // Comes last because the normals are computed from the finished output, whose points can
    // differ from those of the input.
    if (params::readToggle(list, "compnorms")) {
        recomputeNormals(out);
    }
}

TrackedPtr<NodeBase> makeDissolve(const NodeArgs& args) {
    return makeSopNode<Dissolve>(args);
}

}  // namespace zv
