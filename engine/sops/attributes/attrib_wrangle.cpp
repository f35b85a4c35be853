/*
 * Declares the parameters of a node that runs a user's snippet over geometry, and cooks it. The
 * snippet is compiled and verified, or the cached program is reused, then its attributes are bound
 * and the elements are split into batches. Batches run in parallel or in order, leaving results
 * and messages in CookBuffers. Only afterwards are those results applied to the output and the
 * messages passed to the node. The program outlives a cook, while the buffers are made anew for
 * each one.
 */
#include "sops/attributes/attrib_wrangle.h"

#include <algorithm>
#include <limits>

#include "core/cook_error.h"
#include "core/element_group.h"
#include "nodes/ch/manager.h"
#include "nodes/group_selection.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "sops/attributes/attrib_wrangle_plan.h"
#include "sops/attributes/wrangle_context.h"
#include "sops/sop_factories.h"
#include "wrangle/batches/apply_edits.h"
#include "wrangle/batches/run_batches.h"
#include "wrangle/compiler/compile.h"
#include "wrangle/compiler/verify_program.h"

namespace zv {

namespace {

using sops::attributes::buildBindingPlan;
using sops::attributes::buildVertexPrimitives;
using sops::attributes::ChannelUniforms;
using sops::attributes::evaluateChannelUniforms;
using sops::attributes::formatDiagnostic;
using sops::attributes::ownerOfRun;
using sops::attributes::reportCompileFailure;
using sops::attributes::RunOver;
using sops::attributes::runsInParallel;
using sops::attributes::runsPerElement;
using sops::attributes::WrangleContext;

constexpr const char* kClass = "class";
constexpr const char* kNumCount = "wrangle_numcount";
constexpr const char* kSnippet = "snippet";
constexpr const char* kExportList = "exportlist";

constexpr const char* kInputLabels[] = {
    "Geometry to Process with Wrangle", "Ancillary Input, point(1, ...) to Access",
    "Ancillary Input, point(2, ...) to Access", "Ancillary Input, point(3, ...) to Access"};

// The index is cast straight to RunOver, so the order here must match that enumeration.
constexpr MenuEntry kClassMenu[] = {
    {0, "detail", "Detail (only once)"}, {1, "primitive", "Primitives"}, {2, "point", "Points"},
    {3, "vertex", "Vertices"},           {4, "number", "Numbers"},
};
constexpr MenuEntry kPrecisionMenu[] = {{0, "auto", "Auto"}, {1, "32", "32-bit"}, {2, "64", "64-bit"}};

constexpr const char* kNotNumbers = "{ class != number }";
constexpr const char* kTooManyElements = "Too many elements.";
// Start counts are narrowed to int32_t in cook, so nothing above this limit may get that far.
constexpr int64_t kMaxElements = std::numeric_limits<int32_t>::max();

struct CookParms {
    RunOver runOver = RunOver::Detail;
    TrackedString snippet;
    TrackedString exportList;
    // Stays 0 unless the run is over numbers; the other runs take their element count elsewhere.
    int64_t numCount = 0;
};

// Shown only for numbers runs; the minimum is enforced, the maximum not.
void addCount(params::ParmsList& list, const char* name, const char* label, int value, double min) {
    params::addIntParm(list, name, label, &value, 1).setRange(min, 10000, 1, 0).hideWhen(kNotNumbers);
}

void declareParms(params::ParmsList& list) {
    params::addFolderParm(list, "folder0", "Code", params::kFolderTabs);
    params::addGroupParms(list, "");
    addMenu(list, kClass, "Run Over", kClassMenu, 2);
    addCount(list, kNumCount, "Number Count", 10, 0);
    addCount(list, "wrangle_threadjobsize", "Thread Job Size", 1024, 1);
    params::ParmHandle snippet =
        list.add(params::Template(params::kTypeString, 1, kSnippet, "Snippet", TrackedString()));
    snippet.tmpl->setTag("editor", "1");
    snippet.tmpl->setTag("editorlang", "wrangle");
    snippet.tmpl->setTag("editorlines", "8-30");
    params::addStringParm(list, kExportList, "Attributes to Create", "*");
    params::addToggleParm(list, "wrangle_strict", "Enforce Prototypes", 0);
    params::addToggleParm(list, "wrangle_strictvariables", "Standard Variable Names Only", 1);
    list.endFolder();

    params::addFolderParm(list, "folder0_1", "Bindings", params::kFolderTabs);
    params::addToggleParm(list, "autobind", "Autobind by Name", 1);
    params::beginMultiparm(list, "bindings", "Number of Bindings", 0, 1);
    params::addStringParm(list, "bindname#", "Attribute Name", "");
    params::addStringParm(list, "bindparm#", "Snippet Parameter", "");
    list.endMultiparm();
    params::addToggleParm(list, "groupautobind", "Autobind Groups by Name", 1);
    params::beginMultiparm(list, "groupbindings", "Group Bindings", 0, 1);
    params::addStringParm(list, "bindgroupname#", "Group Name", "");
    params::addStringParm(list, "bindgroupparm#", "Snippet Parameter", "");
    list.endMultiparm();
    params::addStringParm(list, "wrangle_cwdpath", "Evaluation Node Path", ".");
    params::addStringParm(list, "wrangle_outputmask", "Export Parameters", "*");
    params::addToggleParm(list, "wrangle_updatenmls", "Update Normals If Displaced", 0);
    params::addStringParm(list, "wrangle_matchattrib", "Attribute to Match", "id");
    params::addToggleParm(list, "wrangle_inplace", "Compute Results In Place", 0);
    params::addStringParm(list, "wrangle_selectiongroup", "Output Selection Group", "");
    addMenu(list, "wrangle_precision", "Wrangle Precision", kPrecisionMenu, 0);
    list.endFolder();
}

// Bounding the class to 0 to 4 keeps the cast to RunOver within the five menu entries.
CookParms readParms(const params::ParmsList& list) {
    CookParms c;
    c.runOver = static_cast<RunOver>(params::readMenu(list, kClass, 0, 4));
    c.snippet = params::readText(list, kSnippet);
    c.exportList = params::readText(list, kExportList);
    if (c.runOver == RunOver::Numbers) {
        c.numCount = params::readMenu(list, kNumCount, 0, kMaxElements);
    }
    return c;
}

// Empties the executor pool when the batch phase ends, also by an exception,
// so that no executor outlives the context it points to.
struct PoolDrain {
    wrangle::CookBuffers& buffers;
    ~PoolDrain() {
        while (!buffers.executorPool.empty()) {
            buffers.executorPool.pop_back();
        }
    }
};

// The program's warnings as node warnings; ties the snippet to the
// parameters it reads and, when it reads the time, to time.
void announceProgram(SopNode& node, const wrangle::Program& program) {
    for (const wrangle::Diagnostic& warning : program.warnings) {
        addNodeMessage(node, 0, formatDiagnostic(warning));
    }
    // A node without a channel manager gets its warnings but no dependencies.
    if (ch::Manager* manager = node.channelManager()) {
        TrackedVector<TrackedString> paths;
        for (const wrangle::ChannelRef& ref : program.channelRefs) {
            paths.emplace_back(ref.name);
        }
        manager->setCodeReferences(&node, node.findParm(kSnippet), paths, program.usesTime);
    }
}

// Every batch, on all cores when it may; the first stop of a batch
// propagates and the executors are gone either way.
void runBatches(RunOver run, const wrangle::BatchJob& job, const wrangle::ExecutorSetup& setup) {
    wrangle::CookBuffers& buffers = *job.buffers;
    const int64_t batchCount = *job.batchCount;
    // Declared ahead of the executor, so it is destroyed after it; an executor handed back to the
    // pool is emptied out here too.
    PoolDrain drain{buffers};
    if (runsInParallel(run, buffers.bindingSlots, batchCount)) {
        wrangle::runBatchesInParallel(job, setup);
    } else if (batchCount > 0) {
        // One executor serves all the batches in ascending order. If a batch throws, the executor
        // is not handed back and is destroyed by its own pointer. With no batches none is
        // acquired.
        TrackedPtr<wrangle::Executor> executor = wrangle::acquireExecutor(setup);
        for (int64_t b = 0; b < batchCount; ++b) {
            wrangle::runBatch(job, *executor, b);
        }
        wrangle::releaseExecutor(buffers, std::move(executor));
    }
}

// The program's messages as node messages but for the first error, which
// becomes the failure text; true when there was one.
bool takeProgramMessages(SopNode& node, const wrangle::CookBuffers& buffers, TrackedString& failureText) {
    // With a warning, error A and error B in that order, A becomes the failure text, the warning
    // and B become node messages, and the result is true.
    bool failed = false;
    for (const wrangle::ProgramMessage& message : buffers.messages) {
        if (message.kind == 1 && !failed) {
            failureText = message.text;
            failed = true;
        } else {
            addNodeMessage(node, message.kind, message.text);
        }
    }
    return failed;
}

}  // namespace

AttribWrangle::AttribWrangle(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 4, 1) {
    setInputLabels(kInputLabels, 4);
    declareParms(parms());
}

AttribWrangle::~AttribWrangle() = default;

void AttribWrangle::releaseCookBuffers() {
    cookBuffers_.reset();
    SopNode::releaseCookBuffers();
}

// Makes program_ match the snippet and the run class, and returns false with errorText() set when
// it cannot. A failed compile is not cached: compiled_ stays false, so the next cook compiles the
// same text again and reports its errors again.
bool AttribWrangle::ensureCompiled(const TrackedString& snippet, int32_t runOver) {
    // The run class is part of the key because it is a compile option: the same text compiled for
    // points cannot be reused for primitives.
    if (compiled_ && compiledSource_ == snippet && compiledRunOver_ == runOver) {
        return true;
    }
    wrangle::CompileOptions options;
    options.runOver = static_cast<uint8_t>(runOver);
    options.stop = cookStop(*this);
    // Counts real compiles only; a cache hit has returned before this.
    ++compileCount_;
    // A compile that stops leaves no program behind to be taken for the last one.
    compiled_ = false;
    compiled_ = wrangle::compile(snippet, options, program_, diagnostics_);
    compiledSource_ = snippet;
    compiledRunOver_ = runOver;
    if (!compiled_) {
        reportCompileFailure(*this, diagnostics_, errorText());
        return false;
    }
    std::string error;
    // A program that fails verification must not be found by the cache test on the next cook,
    // hence the flag is cleared again.
    if (!wrangle::verifyProgram(program_, error)) {
        compiled_ = false;
        errorText() = error;
        return false;
    }
    return true;
}

void AttribWrangle::cook() {
    const CookStop stop = cookStop(*this);
    // The result is ignored, so a missing first input is not an error in itself, unlike in the
    // transfer node.
    copyInputGeometry(*this, 0);
    geo::Detail& out = writableOutput();
    const CookParms c = readParms(parms());
    const auto runOver = static_cast<int32_t>(c.runOver);
    if (!ensureCompiled(c.snippet, runOver)) {
        failCook(errorText().c_str());
    }
    announceProgram(*this, program_);

    // The old buffers are freed before the new ones are allocated, so two sets are never held at
    // once. The new set stays until the next cook or releaseCookBuffers.
    cookBuffers_.reset();
    cookBuffers_ = makeTracked<wrangle::CookBuffers>();
    wrangle::CookBuffers& buffers = *cookBuffers_;
    // These are the unmodified inputs, while out is the node's own copy of the first. An entry can
    // be null.
    const geo::Detail* inputs[4] = {};
    for (int i = 0; i < 4; ++i) {
        inputs[i] = inputGeo(i);
    }
    // Lanes, element numbers and start counts are 32-bit.
    if (out.pointCount() > kMaxElements || out.vertexCount() > kMaxElements ||
        out.primitiveCount() > kMaxElements) {
        failCook(kTooManyElements);
    }
    // Fills bindingSlots, which runBatches later consults to decide whether the batches may run in
    // parallel, so it has to come first.
    if (!buildBindingPlan(*this, program_, c.runOver, c.exportList, out, inputs, buffers.bindingSlots,
                          errorText())) {
        failCook(errorText().c_str());
    }

    const geo::AttributeOwner owner = ownerOfRun(c.runOver);
    // A numbers run uses its count and a detail run a single element; a per-element run replaces
    // this with the size of the owner's attribute set.
    int64_t elementCount = c.runOver == RunOver::Numbers ? c.numCount : 1;
    const bool perElement = runsPerElement(c.runOver);
    geo::ElementGroup selection(nullptr, {}, perElement ? owner : geo::AttributeOwner::Point, 0, false, true);
    const geo::ElementGroup* runGroup = nullptr;
    if (perElement) {
        elementCount = out.attributes(owner).elementCount;
        selection.resize(elementCount);
        bool all = true;
        if (!evalGroupSelection(*this, owner, selection, all, &errorText())) {
            failCook(errorText().c_str());
        }
        // A null group stands for every element, which spares the batches a membership test when
        // the selection covers all.
        runGroup = all ? nullptr : &selection;
    }
    if (c.runOver == RunOver::Vertices) {
        buildVertexPrimitives(out, buffers.vertexPrimitives, stop);
    }
    // Counts from before the snippet's edits are applied, in the order points, primitives,
    // vertices. The context, the executors and applyBatchResults all receive these same numbers.
    const int32_t startCounts[3] = {static_cast<int32_t>(out.pointCount()),
                                    static_cast<int32_t>(out.primitiveCount()),
                                    static_cast<int32_t>(out.vertexCount())};

    wrangle::MemoryBudget budget;
    WrangleContext context(*this, inputs, startCounts, buffers, &budget);
    // Evaluated once ahead of the batches, so all elements see the same channel values, time and
    // frame rate.
    const ChannelUniforms uniforms = evaluateChannelUniforms(*this, program_);

    const int64_t batchCount = wrangle::batchCountOf(elementCount);
    buffers.batchResults.resize(static_cast<size_t>(batchCount));
    // No real print count is -1, so a batch that has not reported differs from one that printed
    // nothing.
    buffers.batchPrintCounts.assign(static_cast<size_t>(batchCount), -1);
    // setup and job mostly hold addresses of locals in this function, so those locals must outlive
    // runBatches. The executors built from them are drained before it returns.
    wrangle::ExecutorSetup setup;
    setup.buffers = &buffers;
    setup.program = &program_;
    setup.context = &context;
    setup.numericUniforms = &uniforms.numeric;
    setup.stringUniforms = &uniforms.strings;
    setup.elementCount = &elementCount;
    setup.startCounts = startCounts;
    setup.time = &uniforms.time;
    setup.fps = &uniforms.fps;
    setup.budget = &budget;
    wrangle::BatchJob job;
    job.elementCount = &elementCount;
    job.runGroup = runGroup;
    job.buffers = &buffers;
    job.batchCount = &batchCount;
    job.program = &program_;
    job.runClass = &runOver;
    job.output = &out;
    job.outputP = out.P();
    job.inputs = inputs;
    try {
        runBatches(c.runOver, job, setup);
    } catch (const CookError& stop) {
        failCook(stop.message);
    }

    wrangle::applyBatchResults(*this, buffers, out,
                               wrangle::StartCounts{startCounts[0], startCounts[1], startCounts[2]}, stop);
    // An error raised by the snippet fails the cook only after the edits are applied and the
    // remaining messages, including the note on dropped ones, have reached the node.
    const bool failed = takeProgramMessages(*this, buffers, errorText());
    context.reportDroppedMessages();
    if (failed) {
        failCook(errorText().c_str());
    }
    countCook();
}

TrackedPtr<NodeBase> makeAttribWrangle(const NodeArgs& args) {
    return makeSopNode<AttribWrangle>(args);
}

}  // namespace zv
