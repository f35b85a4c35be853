#pragma once

// The peak operator: pushes the selected points along their normals, or
// along a vector attribute, by a distance scaled by a mask value and an
// optional mask attribute, then can recompute the existing normals.

#include <cstdint>

#include "core/element_group.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/normals/normals.h"
#include "nodes/sop_node.h"

namespace zv {

class Peak : public SopNode {
public:
    // What one cook computes, kept between cooks.
    struct CookScratch {
        geo::normals::NormalScratch normalScratch;
        TrackedVector<float> normals;
        geo::ElementGroup selection{nullptr, {}, geo::AttributeOwner::Point, 0, false, true};
    };

    Peak(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Peak() override;

    // Fails with "Not enough sources specified." or the message of a
    // rejected group pattern. Warns "Breakpoint groups are not supported."
    // (the input is kept) and "Invalid attribute specification: " with the
    // quoted name of a missing peak or mask attribute.
    void cook() override;
    // Frees the cook scratch, then the selection scratch.
    void releaseCookBuffers() override;

private:
    TrackedPtr<CookScratch> cookScratch_;
};

}  // namespace zv
