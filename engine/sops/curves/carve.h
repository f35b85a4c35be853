#pragma once
// The carve operator: cuts the selected polygons and curves of its input at
// one or two relative positions, by parameter or by arc length, and keeps
// the pieces inside or outside the cuts, or places points there.
#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/carve/carve_scratch.h"
#include "nodes/sop_node.h"

namespace zv {

class Carve : public SopNode {
public:
    Carve(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Carve() override;

    // Fails with "Not enough sources specified.", "Too many points.", the
    // message of a rejected group pattern, or "Invalid primitive attribute "
    // with the quoted name of a missing or string domain attribute.
    void cook() override;
    // Frees the carve scratch, then the selection scratch.
    void releaseCookBuffers() override;

private:
    TrackedPtr<geo::carve::CarveScratch> scratch_;
};

}  // namespace zv
