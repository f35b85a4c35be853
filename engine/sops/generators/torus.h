#pragma once

// The torus generator: rows rings of cols points around an axis, wrapping
// both ways, sized by a major and a minor radius and a uniform scale, rotated
// and centred. A cook rebuilds only what its parameter changes require, as
// long as the output is still the container it built last.

#include <cstdint>
#include <optional>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/generators/rebuild_stamp.h"
#include "geo/generators/torus.h"
#include "nodes/sop_node.h"

namespace zv {

class Torus : public SopNode {
public:
    Torus(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Torus() override;

    // Fails with "Too many points." or "Too many vertices." beyond
    // geo::generators::kMaxLatticeElements, leaving the output as it was.
    void cook() override;

private:
    geo::generators::TorusBuilder builder_;
    std::optional<geo::generators::TorusShape> last_;
    geo::generators::RebuildStamp stamp_;
};

}  // namespace zv
