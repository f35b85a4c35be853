#pragma once

// The remeshing operator: replaces the selected closed polygons of its first
// input by triangles whose edges approach a uniform or adaptive target
// length, keeping hard edges, hard points, seams and open boundaries,
// measured on the optional reference of its second input, stitched to or
// detached from the kept geometry, with every attribute and group carried.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/remesh/remesh_scratch.h"
#include "nodes/sop_node.h"

namespace zv {

class Remesh : public SopNode {
public:
    using Scratch = geo::remesh::Scratch;

    Remesh(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Remesh() override;

    // Fails with "Not enough sources specified.", "Too many elements." or the
    // message of a rejected group or point pattern; warns when the reference
    // has another point count.
    void cook() override;
    // Frees the scratch and the selection scratch, then trims the memory
    // tracker.
    void releaseCookBuffers() override;

private:
    TrackedPtr<Scratch> scratch_;
};

}  // namespace zv
