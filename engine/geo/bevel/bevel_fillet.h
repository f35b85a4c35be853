#pragma once

// The fillets between consecutive offset points of a corner: their curves,
// their samples and the output points made for the samples.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/math/vec3.h"
#include "geo/bevel/bevel_scratch.h"

namespace zv::geo::bevel {

// Values of the "filletshape" menu.
enum FilletShape : int32_t {
    kShapeNone = 0,
    kShapeSolid = 1,
    kShapeCrease = 2,
    kShapeChamfer = 3,
    kShapeRound = 4
};

// What the fillet stages read besides the scratch.
struct FilletContext {
    const Detail& in;
    BevelScratch& s;
    int32_t shape;
    int32_t divisions;  // effective divisions n; n + 1 samples per fillet
    double convexity;   // in [-1, 1]
    bool pointBevel;
    const BevelProfile* profile;  // null: the fillets keep their shape
    // Checked by every block of corners, ring and band of the long phases.
    CookStop stop;
    bool middleSample() const { return shape != kShapeNone && divisions % 2 == 0; }
};

// A fillet of the shape from p0 to p2 bulging toward corner point c; b is
// the convexity and angle the face angle in radians. A round fillet with a
// profile follows it, read from its far end when flipped; hint gives the
// bulge direction when c lies on the chord.
FilletCurve setupFillet(int32_t shape, const math::Vec3d& p0, const math::Vec3d& p2, const math::Vec3d& c,
                        double b, double angle, const BevelProfile* profile = nullptr, bool flip = false,
                        const math::Vec3d& hint = {});

// The fillet of offset point k of a corner with three or more offset points.
FilletCurve setupCornerFillet(const FilletContext& f, int32_t k);

math::Vec3d evalFillet(const FilletCurve& curve, double t);

// The next offset point of k's corner, wrapping.
int32_t followingOffsetPoint(const BevelScratch& s, int32_t k);

// Sizes the sample tables and computes the fillets of every corner in
// parallel.
void computeFillets(const FilletContext& f);

// The output point of sample i of the fillet of offset point k, made on
// first use on the calling thread.
int32_t samplePoint(const FilletContext& f, int32_t k, int32_t i);

// Appends an output point moved by the bevel; returns its number.
int32_t addPoint(BevelScratch& s, int32_t source, const math::Vec3d& at);

}  // namespace zv::geo::bevel
