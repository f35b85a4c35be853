#pragma once

// Noise displacement: every selected point moves along its normal by a
// post-processed noise value sampled at its scaled and shifted position, and
// normals are written back page by page.

#include <cstdint>

#include "core/attribute.h"
#include "core/detail.h"
#include "core/element_group.h"
#include "core/memory_tracker.h"
#include "geo/noise/unified.h"
#include "geo/normals/normals.h"

namespace zv::geo::deform {

// The cook scratch of the mountain operator, kept between cooks.
struct MountainScratch {
    // The selected points.
    ElementGroup selection{nullptr, {}, AttributeOwner::Point, 0, false, false};
    // Three floats per element: computed normals.
    TrackedVector<float> normals;
    normals::NormalScratch normalScratch;
};

// What one point's displacement uses besides its position and normal.
struct MountainSettings {
    noise::UnifiedParms noise;
    // The noise position is p * frequency - shift, per axis, with the time.
    float frequency[3] = {1, 1, 1};
    float shift[3] = {123, 123, 123};
    float time = 0;
    bool complement = false;
    bool doBias = false;
    float bias = 0.5f;
    bool doGain = false;
    float gain = 0.5f;
    float clipMin = 0;
    float clipMax = 1;
    // Added to the clipped value: -0.5 to centre the noise, else 0.
    float centre = -0.5f;
    float height = 1;
};

// The post-processed noise value at one position, before the height.
float mountainNoise(const MountainSettings& settings, float x, float y, float z);

// The point or vertex "N" stored as 32- or 64-bit floats with 3 components,
// or null.
Attribute* usableNormals(const Detail& detail, AttributeOwner owner);

// A numeric point "height" of one component, or null.
const Attribute* heightFactors(const Detail& detail);

// Displaces the points of detail that selection holds (all when null) by
// their mountainNoise times the height along pointNormals, or along the packed
// computed normals when pointNormals is null, scaled by heights when given.
// Pages without a selected point are left untouched, shared or not. True
// when a finite position became infinite or NaN.
bool displacePoints(Detail& detail, const MountainSettings& settings, const Attribute* pointNormals,
                    const float* computed, const Attribute* heights, const ElementGroup* selection);

// Writes three floats per element of values into the first count elements
// of a 32- or 64-bit float attribute of 3 components; other storages stay.
void writeNormals(Attribute& attribute, int64_t count, const float* values);

}  // namespace zv::geo::deform
