#pragma once

// The thickening operator: extrudes the selected polygons along blurred point
// normals into a closed shell, on one side of the surface or on both, through
// a private network of other operators, and merges the unselected part back
// behind the shell.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "nodes/sop_node.h"

namespace zv {

class Thicken : public SopNode {
public:
    Thicken(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Thicken() override;

    // Fails with "Not enough sources specified.", "Too many elements." or
    // the text of a failed private cook; the output is only written once
    // every private cook has succeeded.
    void cook() override;
};

}  // namespace zv
