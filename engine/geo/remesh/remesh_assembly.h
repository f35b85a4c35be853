#pragma once

// The output of the remeshing operator: the kept primitives, stitched to the
// new triangles along split edges or detached from them, the triangles, and
// every attribute, group and edge group of the source carried over.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "geo/remesh/remesh_scratch.h"

namespace zv::geo::remesh {

struct OutputOptions {
    // Empty names leave the optional outputs out.
    TrackedString hardEdgesGroup;
    TrackedString meshSizeAttribute;
    TrackedString meshQualityAttribute;
    bool adaptiveSizes = false;
    bool recomputeNormals = false;
    // Looked at between the passes and while the new triangles look for
    // their input triangles.
    CookStop stop;
};

// Replaces output with the remeshed geometry after s.remesher has run on
// s.input built from source; releases the remesher's working state. Throws
// kCookInterrupted, leaving output as it was, when the stop is requested.
void assembleOutput(const Detail& source, const OutputOptions& options, Scratch& s, Detail& output);

}  // namespace zv::geo::remesh
