#pragma once
// The join operator: joins the selected polygons and open curves of its
// input end to end into polygons, NURBS or Bezier curves, blending or
// bridging their meeting ends; every other primitive passes through.
#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/curve/join_scratch.h"
#include "nodes/sop_node.h"

namespace zv {

class Join : public SopNode {
public:
    Join(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Join() override;

    // Fails with "Not enough sources specified.", the message of a rejected
    // group pattern, or "Joining curves of different orders is not
    // supported.".
    void cook() override;
    // Frees the join scratch, then the selection scratch.
    void releaseCookBuffers() override;

private:
    TrackedPtr<geo::curve::JoinScratch> scratch_;
};

}  // namespace zv
