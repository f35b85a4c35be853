#pragma once

// Group renames used after a shell is built: a primitive or edge group moved
// to a user's name, and the removal of working groups of every kind.

#include <string_view>

#include "core/cook_stop.h"
#include "core/detail.h"

namespace zv::geo::topology {

// Moves the edges of the live edge group oldName into an edge group newName
// (replacing a live one of that name) and removes oldName. Nothing happens
// without an oldName group or with newName empty or equal to oldName; an
// invalid newName makes no group but oldName still goes.
// Throws CookError kCookInterrupted when stop is requested.
void renameEdgeGroup(Detail& detail, std::string_view oldName, std::string_view newName,
                     const CookStop& stop = {});

// The same for the live primitive group oldName: its members go into a new
// unordered primitive group newName that replaces a live one of that name.
void renamePrimitiveGroup(Detail& detail, std::string_view oldName, std::string_view newName);

// Retires every live point, vertex and primitive group, then every edge
// group, whose name is one of names[0 .. count - 1].
void removeGroupsNamed(Detail& detail, const char* const* names, int count);

}  // namespace zv::geo::topology
