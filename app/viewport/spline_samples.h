// The viewport's own evaluation of NURBS and Bezier curves for drawing: where a curve is
// sampled, and its point (with a blended colour) at a sample by de Boor's algorithm on
// control records weighted by their rational weights.
#pragma once

#include <vector>

namespace zorvan3DView {

namespace splines {

inline constexpr int kMaxOrder = 15;
inline constexpr int kSamplesPerSpan = 32;

// A control vertex as de Boor blends it: position x y z and colour r g b a, each times the
// weight, then the weight.
struct Record {
    double v[8];
};

// Piecewise Bezier knots, curve after curve, for curves that come without a knot list.
std::vector<float> bezierKnots(const std::vector<int>& counts, const std::vector<int>& orders);

// The parameters of a curve of n control vertices and order k over the knots u[0 .. n + k - 1]:
// kSamplesPerSpan evenly spaced ones from the start of each non-empty span, then u[n].
void sampleParameters(const double* u, int n, int k, std::vector<double>& out);

// The span that evaluates x: the first from k - 1 whose end lies beyond x, else the last one,
// stepped back over empty spans.
int spanAt(const double* u, int n, int k, double x);

// The curve at x in span l, from the records of control vertices l - k + 1 .. l, which it
// overwrites; the weight divided out again unless it sums to 0.
Record evaluate(const double* u, int k, int l, double x, Record* records);

}  // namespace splines

}  // namespace zorvan3DView
