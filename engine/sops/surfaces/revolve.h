#pragma once
// The revolve operator: turns its input around an axis, by a full turn or
// an arc, through a private sweep along a backbone of rotation frames.
#include <cstdint>

#include "core/strings_table.h"
#include "nodes/sop_node.h"

namespace zv {

class Revolve : public SopNode {
public:
    Revolve(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Revolve() override;

    // Fails with "Not enough sources specified.", "Too many elements." or
    // the private sweep's message.
    void cook() override;
};

}  // namespace zv
