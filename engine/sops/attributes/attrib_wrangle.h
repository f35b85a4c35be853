#pragma once

// The attribute wrangle operator: runs a snippet of the wrangle language
// once over the detail, or over the primitives, points or vertices of a copy
// of input 0, or over a count of numbers. The snippet reads and writes
// attributes and groups through its bindings, reads all four inputs and
// edits the geometry; batches of 1024 elements run on all cores.

#include <cstdint>
#include <vector>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "nodes/sop_node.h"
#include "wrangle/batches/cook_records.h"
#include "wrangle/compiler/program.h"

namespace zv {

class AttribWrangle : public SopNode {
public:
    AttribWrangle(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~AttribWrangle() override;

    // Compiles when the snippet or the class changed or the last compile
    // failed. Fails with the first compile diagnostic "(line,column) text",
    // "Wrangle compile error", the read-only text of a written attribute that
    // "exportlist" does not allow, a group pattern's error, a run's stop
    // text or the first error the program reports.
    void cook() override;
    // Frees the per-cook buffers, then the selection scratch.
    void releaseCookBuffers() override;

    // Compiles since construction.
    int64_t compileCount() const { return compileCount_; }
    // The buffers of the last cook that got past the compile; null after
    // releaseCookBuffers.
    const wrangle::CookBuffers* cookBuffers() const { return cookBuffers_.get(); }

private:
    // Compiles unless the cached program fits; false when the program cannot run.
    bool ensureCompiled(const TrackedString& snippet, int32_t runOver);

    TrackedPtr<wrangle::CookBuffers> cookBuffers_;
    wrangle::Program program_;
    std::vector<wrangle::Diagnostic> diagnostics_;
    TrackedString compiledSource_;
    int32_t compiledRunOver_ = -1;
    bool compiled_ = false;
    int64_t compileCount_ = 0;
};

}  // namespace zv
