/*
 * Declares the parameters of a two-input node and cooks a transfer of attributes by proximity. A
 * cook selects elements on both sides, reads the falloff settings, and lists the attributes to
 * move as items. A matching stage then runs for each of the point, primitive and vertex owners
 * that has an item, and the items are written last. The stages and the writer communicate through
 * one TransferScratch, which also holds the selections and is kept between cooks until
 * releaseCookBuffers frees it.
 */
#include "sops/attributes/attrib_transfer.h"

#include <algorithm>
#include <cmath>

#include "core/name_pattern.h"
#include "geo/attributes/transfer_kernels.h"
#include "geo/attributes/transfer_samples.h"
#include "geo/attributes/transfer_select.h"
#include "geo/attributes/transfer_values.h"
#include "geo/attributes/transfer_vertex_hits.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/shared_menus.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace ga = geo::attributes;
using geo::AttributeOwner;

constexpr const char* kSrcGroups = "srcgroups";
constexpr const char* kSrcGroupType = "srcgrouptype";
constexpr const char* kDstGroups = "dstgroups";
constexpr const char* kDstGroupType = "dstgrouptype";
constexpr const char* kMatchP = "matchpattrib";
constexpr const char* kKernel = "kernel";
constexpr const char* kKernelRadius = "kernelradius";
constexpr const char* kMaxSamples = "maxsamplecount";
constexpr const char* kThreshold = "threshold";
constexpr const char* kThresholdDist = "thresholddist";
constexpr const char* kBlendWidth = "blendwidth";
constexpr const char* kUniformBias = "uniformbias";

constexpr const char* kInputLabels[] = {"Geometry to transfer attributes to",
                                        "Geometry to transfer attributes from"};

// The index is handed on as blend.kernel, so the order must agree with the kernel constants, of
// which kKernelElendt picks the default.
constexpr MenuEntry kKernelMenu[] = {{0, "wyvill", "Wyvill model"},     {1, "elendt", "Elendt model"},
                                     {2, "blinn", "Blinn model"},       {3, "links", "Links model"},
                                     {4, "prman", "RenderMan model"},   {5, "hart", "Hart model"},
                                     {6, "xpbump", "Exponential Bump"}, {7, "uniform", "Uniform Model"}};

// The owners in the order their items are chosen and written, with the
// toggle and pattern list of each.
struct OwnerRow {
    AttributeOwner owner;
    const char* toggle;
    const char* toggleLabel;
    const char* list;
    const char* listLabel;
};
// The rows drive both the declared parameters and the choice of items, so the two cannot drift
// apart. An owner added here that is matched by proximity also needs a stage in cook.
constexpr OwnerRow kOwnerRows[] = {
    {AttributeOwner::Detail, "detailattribs", "Enable Detail", "detailattriblist", "Detail"},
    {AttributeOwner::Primitive, "primitiveattribs", "Enable Primitives", "primattriblist", "Primitives"},
    {AttributeOwner::Point, "pointattribs", "Enable Points", "pointattriblist", "Points"},
    {AttributeOwner::Vertex, "vertexattribs", "Enable Vertices", "vertexattriblist", "Vertices"},
};

// The largest signed 32-bit value; counts above it are refused before any matching starts.
constexpr int64_t kMaxElements = 2147483647;

// The handle is passed by value but its tmpl pointer leads to the declared template, so the change
// reaches the list. Returning the handle allows further chained calls.
params::ParmHandle joinUnlabelled(params::ParmHandle handle) {
    handle.tmpl->joinNext = true;
    handle.tmpl->labelNone = true;
    return handle;
}

void declareParms(params::ParmsList& list) {
    params::addStringParm(list, kSrcGroups, "Source Group");
    addMenu(list, kSrcGroupType, "Source Group Type", params::kPrimitivesOrPoints, 0);
    params::addStringParm(list, kDstGroups, "Destination Group");
    addMenu(list, kDstGroupType, "Destination Group Type", params::kPrimitivesOrPoints, 0);

    params::addFolderParm(list, "cardswitcher", "Attributes", params::kFolderTabs);
    for (const OwnerRow& row : kOwnerRows) {
        const bool on = row.owner == AttributeOwner::Primitive || row.owner == AttributeOwner::Point;
        joinUnlabelled(params::addToggleParm(list, row.toggle, row.toggleLabel, on ? 1 : 0));
        // For the point row this yields "{ pointattribs == 0 }", so each name list is disabled by
        // the toggle of its own row.
        const TrackedString condition = TrackedString("{ ") + row.toggle + " == 0 }";
        params::addStringParm(list, row.list, row.listLabel).disableWhen(condition.c_str());
    }
    params::addToggleParm(list, "copyvariable", "Copy Local Variables", 1);
    params::addToggleParm(list, kMatchP, "Allow P Attribute", 0);
    list.endFolder();

    params::addFolderParm(list, "cardswitcher_1", "Conditions", params::kFolderTabs);
    addMenu(list, kKernel, "Kernel Function", kKernelMenu, ga::kKernelElendt);
    params::addFloatParm(list, kKernelRadius, "Kernel Radius", 10)
        .setRange(0.1, 10, 0, 0)
        .disableWhen("{ kernel == uniform }");
    const int samples = 1;
    params::addIntParm(list, kMaxSamples, "Max Sample Count", &samples, 1).setRange(1, 10, 1, 0);
    joinUnlabelled(params::addToggleParm(list, kThreshold, "Threshold", 1));
    params::addFloatParm(list, kThresholdDist, "Distance Threshold", 10)
        .setRange(0, 10, 0, 0)
        .disableWhen("{ threshold == 0 }");
    params::addFloatParm(list, kBlendWidth, "Blend Width", 0)
        .setRange(0, 10, 0, 0)
        .disableWhen("{ threshold == 0 }");
    params::addFloatParm(list, kUniformBias, "Uniform Bias", 0.5)
        .setRange(0, 1, 0, 0)
        .disableWhen("{ threshold == 0 } { kernel != uniform }");
    list.endFolder();
}

// Turns raw parameter values into settings the stages can use. Several ranges are not binding in
// the interface, so out-of-range values are repaired here. The stop callback is left for cook to
// fill in, since it needs the node.
ga::TransferSettings readSettings(const params::ParmsList& list) {
    ga::TransferSettings s;
    s.blend.kernel = static_cast<int32_t>(params::readMenu(list, kKernel, 0, 7));
    s.radius = params::readSingle(list, kKernelRadius);
    s.samples = std::max<int64_t>(params::readInt(list, kMaxSamples), 1);
    s.blend.threshold = params::readToggle(list, kThreshold);
    // A negative threshold counts by its size, so -5 acts as 5, whereas a negative blend width
    // below is raised to 0.
    s.blend.distance = std::fabs(params::readSingle(list, kThresholdDist));
    s.blend.width = std::max(0.0, static_cast<double>(params::readSingle(list, kBlendWidth)));
    s.blend.uniformBias = params::readSingle(list, kUniformBias);
    // Derived from the blend settings, so it must come after all of them are filled in; a later
    // change to s.blend would leave it stale.
    s.maxD2 = ga::maxDistance2(s.blend);
    return s;
}

// The attributes of source to transfer: per owner row whose toggle is on,
// those of that owner whose names the row's list accepts (all for an empty
// list), in the source's order; point "P" only with matchP.
TrackedVector<ga::TransferItem> chooseItems(const params::ParmsList& list, const geo::Detail& source,
                                            bool matchP) {
    // Items hold the owner and a copy of the name, not a pointer to the attribute, so each is
    // looked up again when it is written.
    TrackedVector<ga::TransferItem> items;
    for (const OwnerRow& row : kOwnerRows) {
        if (!params::readToggle(list, row.toggle)) {
            continue;
        }
        const TrackedString& patterns = params::readText(list, row.list);
        for (const auto& a : source.attributes(row.owner).live) {
            TrackedString name;
            source.strings()->get(a->nameId, name);
            // Tested before the pattern, so neither an empty list nor an explicit "P" brings
            // positions along while matchP is off. A "P" on another owner is not held back.
            if (row.owner == AttributeOwner::Point && name == "P" && !matchP) {
                continue;
            }
            if (patterns.empty() || geo::matchAttribPattern(patterns, name, false)) {
                items.push_back({row.owner, name});
            }
        }
    }
    return items;
}

}  // namespace

AttribTransfer::AttribTransfer(uint32_t id, const TrackedString& name, StringsTable* strings,
                               int32_t parentId)
    : SopNode(id, name, strings, parentId, 2, 1) {
    setInputLabels(kInputLabels, 2);
    declareParms(parms());
}

AttribTransfer::~AttribTransfer() = default;

// The next cook allocates the scratch again when it finds the pointer empty.
void AttribTransfer::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

void AttribTransfer::cook() {
    const bool copied = copyInputGeometry(*this, 0);
    const geo::Detail* source = inputGeo(1);
    // Both inputs are required. The code below dereferences source, so it relies on failCook not
    // returning.
    if (!copied || !source) {
        failCook("Not enough sources specified.");
    }
    geo::Detail& dest = writableOutput();
    // Allocated on the first cook and reused afterwards, so repeated cooks can keep its storage;
    // each cook must therefore overwrite what the last one left in it.
    if (!scratch_) {
        scratch_ = makeTracked<ga::TransferScratch>();
    }
    ga::TransferScratch& s = *scratch_;
    if (std::max({source->pointCount(), source->primitiveCount(), dest.vertexCount()}) > kMaxElements) {
        failCook("Too many elements.");
    }
    const params::ParmsList& list = parms();
    // Resolves one side's group pattern into the given selections. Both calls share patternResult
    // and the node's pattern scratch, so they have to run one after the other.
    const auto select = [&](const geo::Detail& d, const char* pattern, const char* type,
                            geo::ElementGroup& points, geo::ElementGroup& primitives,
                            geo::ElementGroup* vertices) {
        if (!ga::selectTransferElements(d, params::readText(list, pattern), params::readInt(list, type),
                                        points, primitives, vertices, s.patternResult, &errorText(),
                                        &usePatternScratch())) {
            failCook(errorText().c_str());
        }
    };
    // Vertices are selected on the destination alone; the source side passes null for them.
    select(*source, kSrcGroups, kSrcGroupType, s.sourcePoints, s.sourcePrimitives, nullptr);
    select(dest, kDstGroups, kDstGroupType, s.destPoints, s.destPrimitives, &s.destVertices);
    ga::TransferSettings settings = readSettings(list);
    settings.stop = cookStop(*this);
    const bool matchP = params::readToggle(list, kMatchP);

    const TrackedVector<ga::TransferItem> items = chooseItems(list, *source, matchP);
    // Tells whether some chosen item has this owner, so that a matching stage nobody needs is
    // skipped. Detail items need no stage and go straight to the writer.
    const auto wanted = [&](AttributeOwner owner) {
        return std::any_of(items.begin(), items.end(),
                           [&](const ga::TransferItem& i) { return i.owner == owner; });
    };
    // All stages run before the first item is written. With matchP on, an item may replace the
    // destination's P, and a stage run after that would measure from moved points.
    if (wanted(AttributeOwner::Point) && !ga::runPointStage(*source, dest, settings, s)) {
        failCook("Too many elements.");
    }
    if (wanted(AttributeOwner::Primitive) && !ga::runPrimitiveStage(*source, dest, settings, s)) {
        failCook("Too many elements.");
    }
    if (wanted(AttributeOwner::Vertex)) {
        ga::runVertexStage(*source, dest, settings, s);
    }
    // Items are written in kOwnerRows order: detail, primitive, point, then vertex.
    for (const ga::TransferItem& item : items) {
        ga::writeTransferItem(*source, dest, item, s);
    }
    countCook();
}

TrackedPtr<NodeBase> makeAttribTransfer(const NodeArgs& args) {
    return makeSopNode<AttribTransfer>(args);
}

}  // namespace zv
