#pragma once
// The attribute values, group memberships and edge groups of the added
// copies of a copy-transform cook, matched to the input's by position.
#include "core/detail.h"
#include "geo/copy/copy_layout.h"

namespace zv::geo {

// Every attribute of every class: values copied, transformed by kind with
// the transform of their copy (normals and quaternions with the normal
// transforms).
void copyAttributes(Detail& out, const Detail& source, const CopyLayout& l, const CopyXformScratch& s);
// Every group of every class, then every edge group with one copy of each
// edge per added copy after it.
void copyGroups(Detail& out, const Detail& source, const CopyLayout& l, const CopyXformScratch& s);
// One primitive group per copy, named prefix + copy number; invalid names
// are skipped.
void writeOutputGroups(Detail& out, std::string_view prefix, const CopyLayout& l, const CopyXformScratch& s);
// The copy number of every primitive into the 32-bit integer attribute name
// (-1 on input primitives outside the source group). False for an invalid
// name; an empty name writes nothing.
bool writeCopyNumbers(Detail& out, std::string_view name, const CopyLayout& l, const CopyXformScratch& s);

}  // namespace zv::geo
