#pragma once

// The deleting operator: removes from its input the points or primitives
// that a group pattern selects (or every other one), optionally closing the
// simple holes left by deleted points, recomputing point normals and
// removing groups left empty.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/groups/blast_scratch.h"
#include "nodes/sop_node.h"

namespace zv {

class Blast : public SopNode {
public:
    Blast(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Blast() override;

    // Fails with "Not enough sources specified.", "Too many elements.",
    // "Breakpoint groups are not supported." or the message of a failed
    // pattern, before the output is touched. With the same input and pattern
    // a cook with "negate" off and one with it on keep complementary sets.
    void cook() override;
    // Frees the deletion scratch, then the selection scratch.
    void releaseCookBuffers() override;

private:
    TrackedPtr<geo::groups::BlastScratch> scratch_;
};

}  // namespace zv
