#pragma once
// Texture coordinates of the swept surfaces: u along the cross sections,
// v along the backbones, written piece by piece into a float or double
// attribute of two or three components.
#include <cstdint>

#include "core/attribute.h"
#include "core/memory_tracker.h"
#include "geo/sweep/piece.h"
#include "geo/sweep/sweep_scratch.h"
#include "geo/sweep/uv_lengths.h"
#include "geo/sweep/uv_source.h"

namespace zv::geo::sweep {

// What a job reads beside the settings.
struct UvJobInputs {
    const Detail* crossSections = nullptr;
    const TrackedVector<float>* crossSectionUs = nullptr;
    // The built-in shape's column u, for the node's own "uv" only.
    const TrackedVector<double>* shapeColumnUs = nullptr;
    bool flip = false;
    bool lengthWeighted = false;
    bool reversed = false;
    double uScale = 1;
    double vScale = 1;
};

// Component 1 = (backbone index) * V / rows at every vertex or point of a
// piece, into private pages; single caps across v take 0 and V.
void writeGridV(const Piece& piece, const Grid& grid, Attribute& uv, bool vertexOwner, bool swapRowsColumns,
                double v);

// u and v of every piece's elements for one job; the pages of the
// destination are private beforehand.
void computePieceUVs(const UvSettings& s, const Scratch& scratch, const UvSource& job, const UvJobInputs& in);

// Component 1 from component 0 of the job's backbone attribute, element
// by element through the backbone maps.
void backboneV(const Scratch& scratch, const Detail& backbones, const UvSource& job, int64_t count);

}  // namespace zv::geo::sweep
