// Evaluation of a ramp's keys with the engine's seven interpolation kinds.
#pragma once

#include <vector>

#include "params/ramp_key.h"

namespace ParamsPanel {

// The float ramp's value at t; keys in any order, held constant outside the first and last key.
double rampLookup(const std::vector<RampKey>& keys, double t);
// The colour ramp's red, green and blue at t, written to rgb.
void rampLookupColor(const std::vector<RampKey>& keys, double t, double* rgb);

}  // namespace ParamsPanel
