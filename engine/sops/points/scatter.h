#pragma once

// Scatters points over the polygons and curves of the input: by density, by
// a count per primitive or in texture space, optionally relaxed apart and
// shuffled, carrying the input's attributes and groups.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/scatter/scatter_scratch.h"
#include "nodes/sop_node.h"

namespace zv {

class Scatter : public SopNode {
public:
    Scatter(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Scatter() override;

    // Fails, before the output is touched, with "Not enough sources
    // specified.", "Density textures are not supported.", a group pattern's
    // message, the missing texture, area or count attribute, or "Too many
    // points to scatter.".
    void cook() override;
    // Frees the scratch, then the pattern scratch.
    void releaseCookBuffers() override;

    // The scratch, made when there is none.
    geo::scatter::ScatterScratch& scratch();
    bool hasScratch() const { return scratch_ != nullptr; }

private:
    TrackedPtr<geo::scatter::ScatterScratch> scratch_;
};

}  // namespace zv
