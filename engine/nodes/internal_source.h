// The input-less node through which composite operators feed geometry into
// the private operators they build, and the guarded cook of such an operator.
#pragma once

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "nodes/sop_node.h"

namespace zv {

// Named "__input", parent id -1, no inputs and one output. Its owner sets its
// output geometry; its cook does nothing and is not counted.
class InternalSource : public SopNode {
public:
    InternalSource(uint32_t id, StringsTable* strings);

    void cook() override {}
};

TrackedPtr<InternalSource> makeInternalSource(uint32_t id, StringsTable* strings);

// Runs a private operator's cook. A CookError is caught: its text, or
// "Internal cook failed." when the text is null, goes to failText and the
// result is false. releaseCookBuffers runs afterwards in every case.
bool runInternalCook(SopNode& inner, TrackedString& failText);

}  // namespace zv
