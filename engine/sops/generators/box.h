#pragma once

// The box generator: six faces of grid points joined as polylines,
// quadrilaterals or triangles, optionally sharing their edge points, with
// optional outward vertex normals. A connected input sets the box to its
// bounding box. Cooks rebuild only the stages whose parameters changed.

#include <cstdint>
#include <optional>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/generators/box.h"
#include "geo/generators/rebuild_stamp.h"
#include "nodes/sop_node.h"

namespace zv {

class Box : public SopNode {
public:
    Box(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Box() override;

    // Fails only when the box would exceed 2147483647 points or vertices
    // (or memory runs out); the output is then left empty.
    void cook() override;

private:
    geo::generators::BoxBuilder builder_;
    std::optional<geo::generators::BoxShape> last_;
    geo::generators::RebuildStamp stamp_;
};

}  // namespace zv
