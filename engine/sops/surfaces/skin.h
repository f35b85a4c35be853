#pragma once

// The skin operator: a polygon surface through ordered sets of cross-section
// primitives of input 0, or a two-direction surface halfway between the
// skins of the U cross sections and of the V cross sections (input 1, or a
// pattern on input 0).

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/skin/skin_scratch.h"
#include "nodes/sop_node.h"

namespace zv {

class Skin : public SopNode {
public:
    Skin(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Skin() override;

    // Fails with "Not enough sources specified.", "Some primitive types in
    // the source geometry cannot be skinned. ", "Too many elements.", the
    // wrap message of a two-row set or a rejected pattern's text; after step
    // one the output then holds input 0.
    void cook() override;
    // Frees the skin scratch, then the selection scratch.
    void releaseCookBuffers() override;

private:
    TrackedPtr<geo::skin::SkinScratch> scratch_;
};

}  // namespace zv
