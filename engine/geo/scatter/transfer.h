#pragma once

// Carrying input attributes over to the scattered points: float and double
// point and vertex attributes are interpolated over the source primitive,
// everything else is copied from one element.

#include <array>
#include <span>

#include "core/attribute.h"
#include "core/detail.h"
#include "core/memory_tracker.h"

namespace zv::geo::scatter {

struct PointSources;

struct TransferAttrib {
    AttributeOwner owner = AttributeOwner::Point;
    const Attribute* source = nullptr;
    TrackedString name;
};

// Patterns for the detail, primitive, point and vertex attributes.
using TransferPatterns = std::array<TrackedString, 4>;

// Each matched name once, at its first match, its source from the last
// owner that matched; never "P" nor one of the excluded names.
void buildTransferList(TrackedVector<TransferAttrib>& list, const Detail& in,
                       const TransferPatterns& patterns, std::span<const TrackedString> excluded);

// One output point attribute per entry, filled for every point.
void transferAttributes(Detail& out, const TrackedVector<TransferAttrib>& list, const PointSources& points,
                        TrackedVector<double>& defaults);

// Point groups from the input groups that the primitive, point and vertex
// patterns name, in that order, so a later owner replaces an earlier one.
void transferGroups(Detail& out, const Detail& in, const TransferPatterns& patterns,
                    const PointSources& points);

// Copies the input detail attributes that pattern names to the output's.
void copyDetailAttributes(Detail& out, const Detail& in, std::string_view pattern,
                          TrackedVector<double>& defaults);

}  // namespace zv::geo::scatter
