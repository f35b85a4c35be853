#pragma once
// The sweep operator: places the cross sections of input 1, or a built-in
// tube, square or ribbon, along the backbone curves of input 0 (or along an
// implicit backbone through the cross sections) and builds the surface
// between them.
#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/sweep/sweep_scratch.h"
#include "nodes/sop_node.h"

namespace zv {

class Sweep : public SopNode {
public:
    Sweep(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Sweep() override;

    // Fails with "At least one input is required.", "No cross section
    // geometry provided.", "No backbone curve geometry provided.", "Too many
    // elements.", "Invalid group pattern." or the polygon-only message.
    void cook() override;
    // Frees the cook scratch, then the selection scratch.
    void releaseCookBuffers() override;

    // The record of the last cook; null before it and after releaseCookBuffers.
    const geo::sweep::Scratch* cookScratch() const { return scratch_.get(); }

private:
    // Evaluates pattern over the primitives of d into group; false when
    // every primitive is taken. A bad pattern fails the cook.
    bool selectPrimitives(const geo::Detail& d, const TrackedString& pattern, geo::ElementGroup& group);
    // The primitives of d that the pattern parameter selects, ascending;
    // filters tells whether group decides.
    void selectList(const geo::Detail* d, const char* parm, geo::ElementGroup& group,
                    TrackedVector<int32_t>& list, bool& filters);

    TrackedPtr<geo::sweep::Scratch> scratch_;
};

}  // namespace zv
