#pragma once

// The Voronoi fracture: cuts primitives into one piece per Voronoi cell of a
// set of sites and builds the constraint network between neighbouring pieces.

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_selection_scratch.h"
#include "core/memory_tracker.h"
#include "geo/fracture/cook_buffers.h"
#include "geo/fracture/fracture_output.h"
#include "geo/fracture/normals_choice.h"

namespace zv::geo::fracture {

// How the neighbours of the sites are found: by a search in space or in the
// plane of the sites, or from the edges of the site geometry.
enum class Triangulation { AutoDetect = 0, Flat = 1, Space = 2, UseExisting = 3 };

struct FractureSettings {
    // Primitive pattern of the primitives to cut; blank cuts all.
    TrackedString group;
    ExteriorNormals exteriorNormals = ExteriorNormals::Preserve;
    double exteriorCuspAngle = 60;
    Triangulation triangulation = Triangulation::AutoDetect;
    double cutPlaneOffset = 0;
    OutputSettings output;
};

// Cuts the primitives of source that settings.group names by the cells of the
// points of sites. pieces (on its own string table) receives the pieces, then
// the primitives outside the group; network the constraint network. buffers
// keep their storage from one call to the next. Throws CookError with "Too
// much geometry to fracture." (also when the pieces would pass the element
// limits), the message of a rejected group pattern or of the normals (the
// text then held in message), or "Too many elements." from the merge.
void voronoiFracture(const Detail& source, const Detail& sites, const FractureSettings& settings,
                     const CookStop& stop, CookBuffers& buffers, PatternScratch* scratch, Detail& pieces,
                     Detail& network, TrackedString& message);

}  // namespace zv::geo::fracture
