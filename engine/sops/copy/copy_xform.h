#pragma once

// The copy-transform operator: its input followed by copies of a selection
// of it under a transform that grows with the copy number, with a group per
// copy and a copy-number attribute on request. While only the transform
// changes, the copies' topology of the last cook is reused.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/copy/copy_xform.h"
#include "geo/copy/copy_xform_scratch.h"
#include "geo/generators/rebuild_stamp.h"
#include "nodes/sop_node.h"

namespace zv {

class CopyXform : public SopNode {
public:
    CopyXform(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~CopyXform() override;

    // Fails with "Pack and Instance is not supported: Zorvan has no packed
    // primitives.", "Not enough sources specified.", "Too many elements.",
    // "Invalid attribute name." or the message of a failed source pattern.
    void cook() override;
    // Frees the copy scratch, then the selection scratch; the topology key
    // stays.
    void releaseCookBuffers() override;

private:
    TrackedPtr<geo::copy::CopyXformScratch> scratch_;
    geo::copy::TopologyKey key_;
    // The output the key belongs to, as the last cook left it.
    geo::generators::RebuildStamp stamp_;
};

}  // namespace zv
