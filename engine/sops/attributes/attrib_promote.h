#pragma once

// The attribute promotion operator: moves the attributes whose names match
// a pattern from one owner class to another (or within one by pieces),
// reducing the source values of each target element by one of ten methods.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/attributes/promote_scratch.h"
#include "nodes/sop_node.h"

namespace zv {

class AttribPromote : public SopNode {
public:
    AttribPromote(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~AttribPromote() override;

    // Fails with "Not enough sources specified.", "Array of All is not
    // supported: array attributes are not available.", "Invalid piece
    // attribute type." or "Too many elements.", before anything is written.
    void cook() override;
    // Frees the promotion scratch, then the selection scratch.
    void releaseCookBuffers() override;

private:
    TrackedPtr<geo::attributes::PromoteScratch> scratch_;
};

}  // namespace zv
