/*
 * Declares the remeshing node's parameters and turns them, with one or two inputs, into a single
 * run of the remesher. The cook first resolves the group, hard edge and hard point patterns, then
 * fills the scratch in stages: selected primitives, input geometry, constraints, reference and
 * sizes. The remesher works on that scratch, and the output is written only in the last step. The
 * scratch stays alive between cooks until the cook buffers are released. Error branches rely on
 * failCook not returning, since the code after them uses the values they have just rejected.
 */
#include "sops/mesh/remesh.h"

#include <string_view>

#include "core/edge_selection.h"
#include "core/group_type_selection.h"
#include "geo/remesh/remesh_assembly.h"
#include "geo/remesh/remesh_input.h"
#include "geo/remesh/sizing.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace gr = geo::remesh;

// The order follows the input indices: cook reads the geometry from input 0 and the reference from
// input 1.
const char* const kInputLabels[] = {"Geometry to Divide", "Reference For Edge Lengths"};

constexpr int kCollapsible = params::kFolderCollapsible;
constexpr int kSimple = params::kFolderSimple;

// Cook treats the value 1 as adaptive and anything else as uniform, while the conditions below
// refer to the tokens, so values and tokens must both stay as they are.
constexpr MenuEntry kSizingMenu[] = {{0, "uniform", "Uniform"}, {1, "adaptive", "Adaptive"}};

// These are conditions for hiding, so they read backwards: a parameter given kAdaptive disappears
// in adaptive mode and therefore belongs to uniform sizing, and the reverse holds for kUniform.
constexpr const char* kAdaptive = "{ sizing == adaptive }";
constexpr const char* kUniform = "{ sizing == uniform }";
constexpr const char* kReferenceWarning =
    "Reference geometry has a different number of points; it is ignored.";

void declareMeshing(params::ParmsList& list) {
    params::addFolderParm(list, "meshing", "Meshing", kCollapsible);
    // The builder takes integer defaults as a pointer and a count, hence the named constant and
    // the trailing 1.
    const int iterations = 2;
    params::addIntParm(list, "iterations", "Iterations", &iterations, 1).setRange(0, 10, 1, 0);
    params::addFloatParm(list, "smoothing", "Smoothing", 0.1).setRange(0, 1, 1, 0);
    params::addToggleParm(list, "inputptsonly", "Use Input Points Only", 0);
    params::addToggleParm(list, "detachfromnongroup", "Detach From Non-Group Geometry", 0);
    params::addToggleParm(list, "recomputenormals", "Recompute Normals", 1);
    list.endFolder();
}

// Optional limits and attributes come as a row toggle followed by its value, which is disabled
// while the toggle is 0. Cook tests the same toggles again before it uses a value.
void declareSizing(params::ParmsList& list) {
    params::addFolderParm(list, "sizinggroup", "Element Sizing", kCollapsible);
    addMenu(list, "sizing", "Edge Lengths", kSizingMenu, 0);
    params::addFloatParm(list, "targetsize", "Target Size", 0.2).setRange(0, 1, 1, 0).hideWhen(kAdaptive);
    params::addRowToggle(list, "usemaxsize", "usemaxsize", 0).hideWhen(kUniform);
    params::addFloatParm(list, "maxsize", "Max Size", 0.1)
        .setRange(0, 1, 1, 0)
        .disableWhen("{ usemaxsize == 0 }")
        .hideWhen(kUniform);
    params::addRowToggle(list, "useminsize", "useminsize", 0).hideWhen(kUniform);
    params::addFloatParm(list, "minsize", "Min Size", 0.1)
        .setRange(0, 1, 1, 0)
        .disableWhen("{ useminsize == 0 }")
        .hideWhen(kUniform);
    params::addFloatParm(list, "density", "Relative Density", 2).setRange(1, 10, 1, 0).hideWhen(kUniform);
    params::addFloatParm(list, "gradation", "Gradation", 0.25).setRange(0, 1, 1, 1).hideWhen(kUniform);
    params::addFolderParm(list, "sizingattribs", "Control Attributes", kSimple).hideWhen(kUniform);
    params::addRowToggle(list, "usemeshsizeattrib", "usemeshsizeattrib", 0).hideWhen(kUniform);
    params::addStringParm(list, "meshsizeattrib", "Mesh Size Attribute", "targetmeshsize")
        .disableWhen("{ usemeshsizeattrib == 0 }")
        .hideWhen(kUniform);
    params::addRowToggle(list, "useminsizeattrib", "useminsizeattrib", 0);
    params::addStringParm(list, "minsizeattrib", "Min Size Attribute", "minmeshsize")
        .disableWhen("{ useminsizeattrib == 0 }")
        .hideWhen(kUniform);
    params::addRowToggle(list, "usemaxsizeattrib", "usemaxsizeattrib", 0).hideWhen(kUniform);
    params::addStringParm(list, "maxsizeattrib", "Max Size Attribute", "maxmeshsize")
        .disableWhen("{ usemaxsizeattrib == 0 }")
        .hideWhen(kUniform);
    // Two folders are open here. The first call closes the nested control attributes and the
    // second closes the sizing folder; with one missing, the output folder would end up inside
    // this one.
    list.endFolder();
    list.endFolder();
}

void declareOutputs(params::ParmsList& list) {
    params::addFolderParm(list, "outputattribs", "Output Groups and Attributes", kCollapsible);
    params::addToggledString(list, "useouthardedgesgroup", "useouthardedgesgroup", 0, "outhardedgesgroup",
                             "Hard Edges", "hardedges");
    params::addToggledString(list, "useoutmeshsizeattrib", "useoutmeshsizeattrib", 0, "outmeshsizeattrib",
                             "Mesh Size", "meshsize");
    params::addToggledString(list, "useoutmeshqualityattrib", "useoutmeshqualityattrib", 0,
                             "outmeshqualityattrib", "Mesh Quality", "meshquality");
    list.endFolder();
}

// The strings given as parameter names are the keys that cook reads by, so renaming one here means
// changing the matching read as well.
void declareParms(params::ParmsList& list) {
    params::addStringParm(list, "group", "Group", "");
    params::addStringParm(list, "hard_edges", "Hard Edges Group", "");
    params::addStringParm(list, "hard_points", "Hard Points Group", "");
    params::addToggledString(list, "hardenuvseams", "hardenuvseams", 0, "uvattriv", "Harden UV Seams", "uv");
    declareMeshing(list);
    declareSizing(list);
    declareOutputs(list);
}

// An empty string counts as blank too, because the search then finds no character and gives npos.
bool isBlank(std::string_view text) {
    return text.find_first_not_of(" \t\n\r") == std::string_view::npos;
}

}  // namespace

Remesh::Remesh(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 2, 1) {
    setInputLabels(kInputLabels, 2);
    declareParms(parms());
}

Remesh::~Remesh() = default;

// Leaves the pointer null, which makes the next cook allocate a new scratch. Trimming comes last,
// when both buffers have already been given up.
void Remesh::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
    MemoryTracker::trim();
}

void Remesh::cook() {
    const geo::Detail* in = inputGeo(0);
    if (!in) {
        failCook("Not enough sources specified.");
    }
    countCook();
    if (!scratch_) {
        scratch_ = makeTracked<Scratch>();
    }
    Scratch& s = *scratch_;
    geo::PatternScratch* patterns = &usePatternScratch();
    const params::ParmsList& list = parms();
    // The explicit return type matters: with plain deduction the lambda would return a copy of the
    // string instead of a reference to the stored one.
    auto text = [&](const char* name) -> const TrackedString& {
        return params::readText(list, name);
    };
    auto number = [&](const char* name) {
        return params::readFloat(list, name);
    };
    auto toggle = [&](const char* name) {
        return params::readToggle(list, name);
    };

    geo::ElementGroup candidates(nullptr, {}, geo::AttributeOwner::Primitive, in->primitiveCount(), false,
                                 false);
    // Reports a selection of everything apart from the group itself. When it stays true, a null
    // pointer is handed on below in place of the group.
    bool all = true;
    if (!geo::selectElements(*in, text("group"), geo::GroupTypeParm::Prims, geo::AttributeOwner::Primitive,
                             candidates, all, &errorText(), patterns)) {
        failCook(errorText().c_str());
    }
    geo::EdgeGroup hardEdges(nullptr, {}, false);
    // The result of the parse is not tested, so a rejected edge pattern does not end the cook.
    // What counts is whether the group holds any edges when it is used further down.
    if (!text("hard_edges").empty()) {
        geo::parseEdgePattern(*in, text("hard_edges"), hardEdges, &errorText(), patterns);
    }
    geo::ElementGroup hardPoints(nullptr, {}, geo::AttributeOwner::Point, in->pointCount(), false, false);
    const bool useHardPoints = !isBlank(text("hard_points"));
    if (useHardPoints) {
        bool allPoints = false;
        if (!geo::selectElements(*in, text("hard_points"), geo::GroupTypeParm::Points,
                                 geo::AttributeOwner::Point, hardPoints, allPoints, &errorText(), patterns)) {
            failCook(errorText().c_str());
        }
        // The filling step for hard points takes a group and has no null form for everything, so a
        // selection of all points has to be written out as the full range.
        if (allPoints) {
            hardPoints.setRange(0, in->pointCount(), true);
        }
    }
    const bool detach = toggle("detachfromnongroup");
    const CookStop stop = cookStop(*this);

    // The selection goes into the scratch first because the limit check reads it, and the check
    // precedes the filling of the geometry so that an oversized input fails before that work is
    // done.
    gr::selectRemeshedPrimitives(*in, all ? nullptr : &candidates, s);
    if (gr::exceedsInputLimits(*in, s)) {
        failCook("Too many elements.");
    }
    gr::fillInputGeometry(*in, detach, s, stop);
    stop.check();
    if (hardEdges.count() > 0) {
        gr::fillHardEdges(hardEdges, s);
    }
    if (useHardPoints) {
        gr::fillHardPoints(hardPoints, s);
    }
    if (toggle("hardenuvseams")) {
        gr::fillSeams(*in, text("uvattriv"), s);
    }
    // The second input is optional, and a reference that does not fit only adds a warning; the
    // cook then goes on.
    if (const geo::Detail* reference = inputGeo(1)) {
        if (!gr::fillReference(*in, *reference, s)) {
            addNodeMessage(*this, kMessageWarning, kReferenceWarning);
        }
    }

    const bool adaptive = params::readInt(list, "sizing") == 1;
    if (adaptive) {
        gr::SizingOptions sizing;
        sizing.density = number("density");
        sizing.gradation = number("gradation");
        // Zero is the value passed for a limit that is switched off. The floor keeps an enabled
        // maximum distinct from it: a Max Size of 0 becomes 1e-9. The minimum has no floor, so an
        // enabled 0 is the same as no minimum.
        sizing.maxSize = toggle("usemaxsize") ? std::max(1e-9, number("maxsize")) : 0;
        sizing.minSize = toggle("useminsize") ? number("minsize") : 0;
        // Gives null when the toggle is off, in which case the attribute is not even read, or when
        // reading it fails. Otherwise the pointer refers to a vector owned by the scratch, so it
        // is still valid when the sizes are computed.
        auto control = [&](const char* use, const char* name, TrackedVector<float>& values) {
            return toggle(use) && gr::readSizeAttribute(*in, text(name), s, values) ? &values : nullptr;
        };
        const TrackedVector<float>* meshSize =
            control("usemeshsizeattrib", "meshsizeattrib", s.meshSizeValues);
        const TrackedVector<float>* minSize = control("useminsizeattrib", "minsizeattrib", s.minSizeValues);
        const TrackedVector<float>* maxSize = control("usemaxsizeattrib", "maxsizeattrib", s.maxSizeValues);
        gr::adaptiveSizes(s.input, sizing, meshSize, minSize, maxSize, s.input.sizes);
    }

    gr::Options options;
    options.iterations = static_cast<int32_t>(params::readInt(list, "iterations"));
    options.smoothing = number("smoothing");
    options.inputPointsOnly = toggle("inputptsonly");
    options.targetSize = number("targetsize");
    options.stop = stop;
    stop.check();
    // The estimate is made only when the run may add points. With 0 iterations, or when restricted
    // to the input points, it is skipped. It uses the uniform target size in adaptive mode too.
    if (options.iterations >= 1 && !options.inputPointsOnly &&
        gr::exceedsOutputLimits(s.input, options.targetSize)) {
        failCook("Too many elements.");
    }
    stop.check();
    s.remesher.run(s.input, options);

    gr::OutputOptions out;
    // Each name is set only if its toggle is on; otherwise the option keeps its default.
    if (toggle("useouthardedgesgroup")) {
        out.hardEdgesGroup = text("outhardedgesgroup");
    }
    if (toggle("useoutmeshsizeattrib")) {
        out.meshSizeAttribute = text("outmeshsizeattrib");
    }
    if (toggle("useoutmeshqualityattrib")) {
        out.meshQualityAttribute = text("outmeshqualityattrib");
    }
    out.adaptiveSizes = adaptive;
    out.recomputeNormals = toggle("recomputenormals");
    out.stop = options.stop;
    // The input is still needed here, next to the scratch, to assemble the result. Earlier
    // failures leave this method before it has asked for the writable output.
    gr::assembleOutput(*in, out, s, writableOutput());
}

TrackedPtr<NodeBase> makeRemesh(const NodeArgs& args) {
    return makeSopNode<Remesh>(args);
}

}  // namespace zv
