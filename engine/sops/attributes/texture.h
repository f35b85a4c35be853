#pragma once

// The texture operator: writes (u, v, w) texture coordinates into a point or
// vertex attribute of its input's copy, by projection through the bounding
// box, per-primitive generators, or a rescaling of existing coordinates.

#include <cstdint>

#include "core/element_group.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "nodes/sop_node.h"

namespace zv {

class Texture : public SopNode {
public:
    Texture(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Texture() override;

    // Fails with "Not enough sources specified.", the invalid-attribute
    // message with the quoted name, or a rejected group pattern's message.
    void cook() override;

private:
    geo::ElementGroup primGroup_;
};

}  // namespace zv
