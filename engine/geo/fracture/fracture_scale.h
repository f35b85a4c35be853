#pragma once

// The bounding box of the geometry to fracture and the length scale that
// every tolerance of the cut derives from.

#include "core/detail.h"

namespace zv::geo::fracture {

struct FractureScale {
    // {min x, min y, min z, max x, max y, max z} of the points the
    // primitives use; min +infinity and max -infinity without any.
    double box[6];
    // The box diagonal, at least 1e-12; 1 without primitives or with an
    // empty or not-a-number box.
    double length;
    double tolerance;
    // False where length fell back to 1.
    bool principalAxes;
};

FractureScale measureFracture(const Detail& part);

}  // namespace zv::geo::fracture
