#pragma once

// The attribute transfer operator: copies point, primitive, vertex and
// detail attributes of the geometry on input 1 onto a copy of input 0 by
// proximity, with falloff kernels, a sample count, a distance threshold and
// a blend band.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/attributes/transfer_scratch.h"
#include "nodes/sop_node.h"

namespace zv {

class AttribTransfer : public SopNode {
public:
    AttribTransfer(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~AttribTransfer() override;

    // Fails with "Not enough sources specified.", "Too many elements." or a
    // group pattern's error, the output then being input 0's copy.
    void cook() override;
    // Frees the transfer scratch, then the selection scratch.
    void releaseCookBuffers() override;

private:
    TrackedPtr<geo::attributes::TransferScratch> scratch_;
};

}  // namespace zv
