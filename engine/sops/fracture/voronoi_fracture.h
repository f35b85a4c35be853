#pragma once

// The Voronoi fracture operator: cuts the primitives of its first input into
// one piece per Voronoi cell of the points of its second input; output 1
// holds the constraint network between neighbouring pieces.

#include <cstdint>
#include <memory>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/fracture/cook_buffers.h"
#include "nodes/sop_node.h"

namespace zv {

class VoronoiFracture : public SopNode {
public:
    using CookBuffers = geo::fracture::CookBuffers;

    VoronoiFracture(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~VoronoiFracture() override;

    // Fails with "Not enough sources specified.", "Too much geometry to
    // fracture." (also when the pieces would pass the element limits), the
    // message of a rejected group pattern, of the normals or of the merge.
    void cook() override;
    // Frees the cook buffers, then the selection scratch.
    void releaseCookBuffers() override;
    // Output 1 is the constraint network.
    std::shared_ptr<geo::Detail> outputDetail(int n) const override;
    geo::Detail* outputGeo(int n) const override;

    const CookBuffers* cookBuffers() const { return cookBuffers_.get(); }

private:
    // Keeps the text in failMessage_ and throws a CookError pointing at it.
    [[noreturn]] void fail(TrackedString message);

    std::shared_ptr<geo::Detail> constraintGeo_;
    TrackedString failMessage_;
    TrackedPtr<CookBuffers> cookBuffers_;
};

}  // namespace zv
