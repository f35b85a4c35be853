#pragma once

// The setup steps of a wrangle cook that need no executor: diagnostics as
// node messages, the binding plan over the output and the inputs, the
// vertex-to-primitive table, the channel uniforms and the choice between a
// parallel and a sequential run.

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/attribute.h"
#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/memory_tracker.h"
#include "nodes/node_base.h"
#include "wrangle/batches/cook_records.h"
#include "wrangle/compiler/program.h"

namespace zv::sops::attributes {

// Run-over classes of the "class" menu.
enum class RunOver : int32_t { Detail = 0, Primitives = 1, Points = 2, Vertices = 3, Numbers = 4 };

// Owner of the values of a run: detail for detail and numbers runs.
geo::AttributeOwner ownerOfRun(RunOver run);
// Whether the run has one lane per element of its owner.
bool runsPerElement(RunOver run);

// "(line,column) text".
TrackedString formatDiagnostic(const wrangle::Diagnostic& diagnostic);

// A failed compile: every diagnostic after the first becomes a node error;
// the failure text is the first one's, or "Wrangle compile error" without any.
void reportCompileFailure(NodeBase& node, const std::vector<wrangle::Diagnostic>& diagnostics,
                          TrackedString& failureText);

// Fills one slot per program binding, creating on out the attributes that
// exportList allows and the groups that are written. False, with the
// read-only text in failureText, for a written attribute that exportList
// does not allow. Type mismatches are node warnings.
bool buildBindingPlan(NodeBase& node, const wrangle::Program& program, RunOver run,
                      std::string_view exportList, geo::Detail& out, const geo::Detail* const inputs[4],
                      TrackedVector<wrangle::BindingSlot>& slots, TrackedString& failureText);

// The primitive of every vertex of out, -1 for a vertex of none; looks at
// the stop between stretches of primitives.
void buildVertexPrimitives(const geo::Detail& out, TrackedVector<int32_t>& table, const CookStop& stop);

// The program's channel references evaluated once, and the time values.
struct ChannelUniforms {
    TrackedVector<wrangle::NumericUniform> numeric;
    TrackedVector<wrangle::StringUniform> strings;
    double time = 0.0;
    double fps = 24.0;
};
ChannelUniforms evaluateChannelUniforms(NodeBase& node, const wrangle::Program& program);

// Batches run in parallel unless the run is over the detail, a vertex run
// writes "P" through its points, or there is only one batch.
bool runsInParallel(RunOver run, const TrackedVector<wrangle::BindingSlot>& slots, int64_t batchCount);

}  // namespace zv::sops::attributes
