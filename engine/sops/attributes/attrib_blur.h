#pragma once

// The attribute blur operator: smooths numeric point attributes over the
// neighbours of each point by polygon connectivity or proximity, with
// Laplacian, volume-preserving or custom steps, pinned borders, weight and
// alpha attributes, an optional rest geometry on input 1 and blending with
// the original values.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/attributes/blur_scratch.h"
#include "nodes/sop_node.h"

namespace zv {

class AttribBlur : public SopNode {
public:
    AttribBlur(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~AttribBlur() override;

    // Fails with "Not enough sources specified.", the blending and alpha
    // texts, a group pattern's error or "Too many elements.".
    void cook() override;
    // Frees the blur scratch, then the selection scratch.
    void releaseCookBuffers() override;

private:
    TrackedPtr<geo::attributes::BlurScratch> scratch_;
};

}  // namespace zv
