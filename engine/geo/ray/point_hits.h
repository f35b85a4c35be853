#pragma once

// The per-point hit search of the ray operator: for every selected output
// point a hit along a ray or the nearest surface point, recorded in the
// scratch's hit buffers, the point optionally moved onto it.

#include <cstdint>

#include "core/attribute.h"
#include "core/cook_stop.h"
#include "core/element_group.h"
#include "core/math/vec3.h"
#include "core/page_attribute.h"
#include "geo/ray/ray_cast.h"
#include "geo/ray/ray_scratch.h"

namespace zv::geo::ray {

enum SearchMethod : int { kMethodMinimum = 0, kMethodProject = 1 };
enum DirectionSource : int { kDirVector = 0, kDirNormal = 1, kDirAttribute = 2 };
enum DirectionType : int { kForward = 0, kReverse = 1, kBidirectional = 2 };

struct PointHitSettings {
    PageAttribute<float>* P = nullptr;
    // Every point when set, else the members of group.
    bool everyPoint = true;
    const ElementGroup* group = nullptr;
    int method = kMethodProject;
    int dirSource = kDirVector;
    // The resolved direction attribute of sources other than the vector,
    // null when absent.
    const Attribute* dirAttrib = nullptr;
    math::Vec3d dir{0, -1, 0};
    int dirType = kForward;
    bool farthest = false;
    CastSettings cast;
    // Also bounds the minimum distance: its square, whatever its sign, is the
    // search radius.
    double maxDistance = kInf;
    bool moves = true;
    double scale = 1;
    double lift = 0;
    // Looked at along the searches, and by the steps after them.
    CookStop stop;
};

// The nearest point of polygon k to q with its squared distance; u = -1 asks
// the caller for the bilinear parameters of a planar quad.
double closestOnPolygon(const Scratch& scratch, int32_t k, const math::Vec3d& q, double& u, double& v,
                        math::Vec3d& closest);

// The loop body over points [first, last), whose pages of "P" the caller has
// made private: every point's hit buffers are written, those of points not
// searched or not hit as no hit.
void findPointHits(Scratch& scratch, const PointHitSettings& settings, int64_t pointCount, int64_t first,
                   int64_t last);

// Makes the pages of "P" private, then runs findPointHits in parallel over
// short runs of points below pointCount, which the hit buffers must hold.
void findAllPointHits(Scratch& scratch, const PointHitSettings& settings, int64_t pointCount);

}  // namespace zv::geo::ray
