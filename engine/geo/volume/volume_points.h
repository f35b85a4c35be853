#pragma once

// Fills the inside of a closed polygon surface (or its outside, inverted)
// with points on a lattice, from a narrow-band distance field built from the
// surface; optionally adds points scattered over the surface, a "pscale"
// attribute and a point group.

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_selection.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/volume/dense_lattice.h"
#include "geo/volume/sdf.h"

namespace zv::geo::volume {

struct PointFillSettings {
    VolumeSource source = VolumeSource::Auto;
    bool sparse = true;
    bool invert = false;
    bool tetrahedral = false;
    bool doMinIso = false;
    bool convertToFog = true;
    bool addScale = false;
    bool doDither = false;
    bool doScatter = false;
    bool doOversampling = false;
    bool newGroup = false;
    double relaxPoints = 0;
    double relaxIterations = 10;
    // Above 0.
    double sep = 0.1;
    double iso = 0;
    double minIso = 0;
    double jitterSeed = 0;
    double jitterScale = 0;
    // Finite.
    double offset[3] = {0, 0, 0};
    double radiusScale = 2;
    double scatter = 1;
    double oversampling = 2;
    double bandwidth = 1;
    double ditherNormal[3] = {0, 1, 0};
    double ditherAngle = 45;
    // Not empty when newGroup.
    TrackedString outputGroup;

    bool meshSource() const { return source == VolumeSource::Auto || source == VolumeSource::Geometry; }
};

struct PointFillContext {
    // The table of out and of the geometry built on the way.
    StringsTable* strings = nullptr;
    PatternScratch* patterns = nullptr;
    CookStop stop;
};

// Fills out from in, the field built in sdf. Returns null, or the failure:
// "No volume to invert: the input has no Fog or SDF volume." before out is
// touched, the scatter's message with out left empty, or "Invalid output
// group name." after out is written.
const char* fillWithPoints(Detail& out, const Detail& in, const PointFillSettings& settings, Sdf& sdf,
                           const PointFillContext& context, TrackedString& message);

}  // namespace zv::geo::volume
