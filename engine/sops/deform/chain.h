#pragma once
// The chain operator: sorts the pieces of its first input into classes and
// lays a pattern of them along the curves of its second input, copying,
// bending and fusing them into one chain.
#include <cstdint>

#include "core/strings_table.h"
#include "nodes/sop_node.h"

namespace zv {

class Chain : public SopNode {
public:
    Chain(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Chain() override;

    // Fails with "Not enough sources specified.", the message of a rejected
    // group pattern or of a failed private node, "Unable to create pattern.
    // All pattern pieces have zero width." or "Too many pieces along the
    // curve.". Only a successful cook writes the output.
    void cook() override;
    // "initpieceweights" fills "numweights" with one instance per piece class
    // of input 0; every other name does nothing.
    void pressButton(const char* name) override;
};

}  // namespace zv
