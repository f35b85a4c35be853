#pragma once

// The last steps of the fracture on the assembled pieces: cell point
// attributes, piece numbers and names, groups and interior normals, the
// constraint network and the output attributes.

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/fracture/cook_buffers.h"
#include "geo/fracture/fracture_groups.h"
#include "geo/fracture/piece_numbers.h"

namespace zv::geo::fracture {

// A primitive integer attribute written when on, under its full name.
struct OutputAttribute {
    bool on = false;
    TrackedString name;
};

struct OutputSettings {
    bool interiorSurfaces = true;
    bool interiorNormals = true;
    double interiorCuspAngle = 15;
    Partition partition = Partition::Overwrite;
    // Names: the old name, behind the namespace, before the prefix when
    // appending.
    bool appendNames = false;
    TrackedString fractureNamespace;
    TrackedString namePrefix;
    OutputAttribute pieceAttribute;
    OutputAttribute cellAttribute;
    OutputAttribute clipPieceAttribute;
    // Its interiorSurfaces is taken from above.
    FractureGroups groups;
    // Cell point attributes copied to piece points, piece primitives and
    // constraint points, by name patterns.
    bool copyCellAttributes = false;
    TrackedString pointPattern;
    TrackedString primitivePattern;
    TrackedString constraintPattern;
};

// Finishes pieces and makes network the constraint network. False when the
// interior normals failed, with message holding the reason. Throws
// CookError kCookInterrupted when the stop is requested.
bool finishPieces(StringsTable* strings, const OutputSettings& settings, const Detail& cellPoints,
                  CookBuffers& buffers, Detail& pieces, Detail& network, TrackedString& message,
                  const CookStop& stop = {});

}  // namespace zv::geo::fracture
