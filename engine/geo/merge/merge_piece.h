#pragma once

// The pieces an object merge concatenates: a source's primitives chosen by a
// group pattern with the points they use, groups holding a whole piece and a
// string attribute naming where the piece came from.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/attribute.h"
#include "core/detail.h"
#include "core/element_group.h"
#include "core/element_selection_scratch.h"
#include "core/memory_tracker.h"
#include "core/subset_plan.h"

namespace zv::geo {

// Buffers of filterPiece, reused between calls.
struct PieceScratch {
    SubsetPlan plan;
    // Per source point: used by a selected primitive.
    TrackedVector<uint8_t> keepMask;
    std::optional<ElementGroup> selection;
};

// Makes piece a copy of source, or with a non-empty group pattern of the
// primitives it selects and the points they use. A pattern that names
// groups of points or vertices selects nothing unless expand is set. False,
// with the reason in error, when the pattern cannot be evaluated or the
// source is beyond 32-bit element counts.
bool filterPiece(Detail& piece, const Detail& source, std::string_view group, bool expand,
                 PieceScratch& scratch, PatternScratch& patterns, TrackedString& error);

// prefix + suffix with every byte other than ASCII letters, digits and '_'
// made '_', and '_' put in front of a leading digit.
TrackedString makeGroupName(std::string_view prefix, std::string_view suffix);

// Every point (or primitive) of piece joins the group of that name, made
// unordered when the piece has none. An empty name makes nothing.
void addWholeGroup(Detail& piece, AttributeOwner owner, std::string_view name);

// A one-component string attribute of that name, replacing any other of the
// name, holding path on every element. Invalid names, and "P" on points, are
// left alone.
void addPathAttribute(Detail& piece, AttributeOwner owner, std::string_view name, std::string_view path);

}  // namespace zv::geo
