#pragma once

// The grid generator: a flat lattice of rows x columns points in one axis
// plane, centred, rotated and sized by its parameters, joined as polylines
// along rows and columns or as quadrilaterals or triangles. A cook rebuilds
// only what its parameter changes require, as long as the output is still
// the container it built last.

#include <cstdint>
#include <optional>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/generators/grid.h"
#include "geo/generators/rebuild_stamp.h"
#include "nodes/sop_node.h"

namespace zv {

class Grid : public SopNode {
public:
    Grid(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);

    // Fails with "Too many points." or "Too many vertices." beyond
    // geo::generators::kMaxLatticeElements, leaving the output as it was.
    void cook() override;

private:
    std::optional<geo::generators::GridShape> last_;
    geo::generators::RebuildStamp stamp_;
};

}  // namespace zv
