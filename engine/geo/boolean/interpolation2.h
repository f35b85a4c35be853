#pragma once

// Output elements made from elements of two inputs, A and B: attribute
// values and group memberships from weighted sources on both sides. Both
// operations work on one owner; the destination owner must already hold the
// n output elements 0 to n - 1, and all three containers share one strings
// table.
//
// sourceOf(i) returns the SourcePair of output element i; it is called from
// several threads at once and must only read.

#include <cstdint>

#include "core/attribute.h"
#include "core/cook_stop.h"
#include "core/element_source.h"

namespace zv::geo {

class Detail;

struct SourcePair {
    ElementSource a;  // indices into A's elements of the owner
    ElementSource b;  // indices into B's elements of the owner
    // Share of side A in a blend; side B has 1 - weightA. NaN without sources.
    float weightA = 0;
    // Bit 0 negates side A's term of a normal attribute, bit 1 side B's.
    uint8_t flipBits = 0;
};

// Every live attribute name of owner in A or B gets an output attribute
// shaped like A's attribute of that name, else B's (B's counts as absent
// when exactly one of the two holds strings); point "P" is left alone.
// Float and double values blend both sides by weightA, normals negated per
// flipBits when correctNormals is set; int, 64-bit int and string values are
// picked from one source (integers with every bit). A side without the
// attribute or without sources gives the defaults. Throws CookError
// kCookInterrupted once stop (or, in the page loops, the current stop) is
// requested.
template <class SourceOf>
void interpolateAttributes2(Detail& destination, const Detail& a, const Detail& b, AttributeOwner owner,
                            int64_t n, const SourceOf& sourceOf, bool correctNormals,
                            const CookStop& stop = {});

// Every live group name of owner (point, vertex or primitive) in A or B is
// made anew, unordered, with the internal flag of A's group, else B's. The
// side with weightA >= 0.5, or the only side with sources, decides: an
// element is a member when that side has the group and every source of
// non-zero weight there is a member.
template <class SourceOf>
void interpolateGroups2(Detail& destination, const Detail& a, const Detail& b, AttributeOwner owner,
                        int64_t n, const SourceOf& sourceOf);

}  // namespace zv::geo

#include "geo/boolean/interpolation2_pages.h"
