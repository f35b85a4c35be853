#pragma once

// Procedural noise bases and shaping functions. Every function is pure and
// single precision; randomness is integer hashing of lattice coordinates, so
// results are identical on every call, thread and run.

#include "core/math/vec4.h"

namespace zv::noise {

enum class Metric { Euclidean = 0, Manhattan = 1, Chebyshev = 2 };

// Gradient noise, about 0 to 1; 0.5 on every lattice point.
float perlin(const math::Vec4f& p);
// Tiles with period[k] along coordinate k (a period below 2 counts as 1).
float periodicPerlin(const math::Vec4f& p, const int* period);
// Gradients rotated by flow turns.
float flow(const math::Vec4f& p, float turns);
float periodicFlow(const math::Vec4f& p, const int* period, float turns);

// Simplex noise, about 0 to 1, and its central-difference gradient.
float simplex(const math::Vec4f& p);
math::Vec4f simplexGradient(const math::Vec4f& p);

float sparse(float x, float y, float z);
// At most 1; 0 where no feature lies within reach.
float alligator(float x, float y, float z);
// Nearest and second-nearest feature distances (squared for Euclidean).
void worley(const math::Vec4f& p, Metric metric, float& f1, float& f2);

// v from [omin, omax] to [nmin, nmax], clamped.
float fit(float v, float omin, float omax, float nmin, float nmax);
float bias(float v, float b);
float gain(float v, float g);
float correct(float v, bool invert, bool doBias, float biasAmount, bool doGain, float gainAmount);

}  // namespace zv::noise
