#pragma once

// The sphere generator: a geodesic sphere ("poly") or a latitude-longitude
// mesh ("polymesh") oriented along an axis, scaled per axis and uniformly,
// rotated and centred; with geometry on its input it is fitted around the
// input's bounding sphere instead. A cook rebuilds only what its parameter
// changes require, as long as the output is still the container it built
// last.

#include <cstdint>
#include <optional>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/generators/rebuild_stamp.h"
#include "geo/generators/sphere.h"
#include "nodes/sop_node.h"

namespace zv {

class Sphere : public SopNode {
public:
    Sphere(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Sphere() override;

    // Fails with "Too many points." or "Too many vertices." beyond
    // geo::generators::kMaxLatticeElements, leaving the output as it was.
    void cook() override;

private:
    geo::generators::SphereBuilder builder_;
    std::optional<geo::generators::SphereShape> last_;
    geo::generators::RebuildStamp stamp_;
};

}  // namespace zv
