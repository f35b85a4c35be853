#pragma once

// New elements take attribute values and group memberships from weighted
// source elements of another container. Both operations work on one owner;
// the destination owner must already hold the n new elements 0 to n - 1.
//
// sourceOf(i) returns the ElementSource (or a reference to one) of new
// element i; it is called from several threads at once and must only read.
// Every used source index must be an element of the owner in source.

#include <cstdint>

#include "core/attribute.h"
#include "core/element_source.h"

namespace zv::geo {

class Detail;

// Every live attribute of owner in source gets a counterpart of the same
// name, storage and tuple size in destination (a mismatching one is
// replaced, point "P" never). Float and double values are weighted sums of
// two or more sources; one source, and int, 64-bit int and string values,
// are copied from the chosen source (integers with every bit). Elements
// without source take the defaults, string elements the empty text.
template <class SourceOf>
void interpolateAttributes(Detail& destination, const Detail& source, AttributeOwner owner, int64_t n,
                           SourceOf&& sourceOf);
void interpolateAttributes(Detail& destination, const Detail& source, AttributeOwner owner,
                           const ElementSources& sources);

// Point attributes as interpolateAttributes writes them, all but "P", which
// destination keeps as it is: for callers that place the points themselves.
void interpolatePointAttributesBesidesP(Detail& destination, const Detail& source,
                                        const ElementSources& sources);

// Every live group of owner in source is made anew in destination with the
// source's ordered and internal flags. A new element is a member when it has
// a source and every source of non-zero weight is a member. Ordered groups
// follow the source order of each element's first source.
template <class SourceOf>
void interpolateGroups(Detail& destination, const Detail& source, AttributeOwner owner, int64_t n,
                       SourceOf&& sourceOf);
void interpolateGroups(Detail& destination, const Detail& source, AttributeOwner owner,
                       const ElementSources& sources);

}  // namespace zv::geo

#include "core/interpolation_pages.h"
