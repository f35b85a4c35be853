#pragma once

// The Boolean operator: unites, intersects, subtracts or shatters the
// polygons of its two inputs, each taken as a closed solid or an open
// surface. Its output carries the attributes, groups and edge groups of both
// inputs and can name the pieces, inside and outside faces, reversed faces
// and seams in groups; primitives of A that take no part come out unchanged.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/boolean/boolean_scratch.h"
#include "nodes/sop_node.h"

namespace zv {

class Boolean : public SopNode {
public:
    Boolean(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Boolean() override;

    // Fails with "Not enough sources specified." without input A, with
    // "This boolean operation is not supported yet." for the custom, seam,
    // detect and resolve operations, with "Treat As Surface for both sets is
    // not supported yet.", with "Too many polygons for a boolean operation."
    // for an input of 2^31 - 1 elements or more, with the message of a
    // rejected group pattern or of the mesh Boolean and with "Too many
    // vertices in the boolean result.". Without input B it copies A, or
    // empties the output for a subtraction.
    void cook() override;
    void releaseCookBuffers() override;

private:
    // Null for an empty pattern in the string parameter parm (every
    // primitive of d); otherwise group holds the primitives it selects. A
    // rejected pattern fails the cook with its message.
    const geo::ElementGroup* selectSetGroup(const char* parm, const geo::Detail& d, geo::ElementGroup& group);

    TrackedPtr<geo::boolean::BooleanScratch> scratch_;
};

}  // namespace zv
