#pragma once

// Joins the cells' pieces, cell by cell, into one geometry and fills the
// per-element source tables of the transfer.

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/fracture/cook_buffers.h"

namespace zv::geo::fracture {

// pieces becomes the assembled geometry on strings. Without any piece
// primitive it becomes a copy of part, every primitive with neighbour -1
// and no interior flag, and the result is false; the source tables are then
// not filled. Otherwise the cells are freed.
bool assemblePieces(CookBuffers& buffers, const Detail& part, StringsTable* strings, Detail& pieces,
                    const CookStop& stop = {});

}  // namespace zv::geo::fracture
