#pragma once

// The last steps of the fracture cook on the assembled pieces: cell point
// attributes, piece numbers and names, groups and interior normals, the
// constraint network and the output attributes.

#include <cstdint>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/fracture/cook_buffers.h"
#include "geo/fracture/piece_names.h"
#include "geo/fracture/piece_numbers.h"
#include "nodes/params/parms_list.h"

namespace zv {

struct OutputSettings {
    bool interiorSurfaces = true;
    bool interiorNormals = true;
    double interiorCuspAngle = 15;
    geo::fracture::Partition partition = geo::fracture::Partition::Overwrite;
    geo::fracture::PieceNaming naming;
    TrackedString attribPrefix;
};

// Finishes pieces and makes network the constraint network; the remaining
// settings are read from parms. False when the interior normals failed,
// with message holding the reason.
bool finishPieces(uint32_t nodeId, StringsTable* strings, const params::ParmsList& parms,
                  const OutputSettings& settings, const geo::Detail& cellPoints,
                  geo::fracture::CookBuffers& buffers, geo::Detail& pieces, geo::Detail& network,
                  TrackedString& message);

}  // namespace zv
