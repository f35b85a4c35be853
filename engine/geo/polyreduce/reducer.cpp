#include "geo/polyreduce/reducer.h"

#include "geo/polyreduce/reducer_impl.h"

namespace zv::geo::polyreduce {

Reducer::Reducer() : impl(makeTracked<Impl>()) {}

Reducer::~Reducer() = default;

bool Reducer::alive(int point) const {
    return (impl->pointState[static_cast<size_t>(point)] & kAlive) != 0;
}

bool Reducer::moved(int point) const {
    return (impl->pointState[static_cast<size_t>(point)] & kMoved) != 0;
}

math::Vec3d Reducer::position(int point) const {
    const math::Vec3f& p = impl->positions[static_cast<size_t>(point)];
    const double e = impl->extent;
    return {static_cast<double>(p.x) * e + impl->origin.x, static_cast<double>(p.y) * e + impl->origin.y,
            static_cast<double>(p.z) * e + impl->origin.z};
}

int Reducer::nearestTriangle(int point) const {
    return impl->nearest[static_cast<size_t>(point)];
}

int Reducer::cornerPoint(int corner) const {
    return impl->cornerPoints[static_cast<size_t>(corner)];
}

int Reducer::cornerOrigin(int corner) const {
    return impl->cornerOrigins[static_cast<size_t>(corner)];
}

void Reducer::releaseWork() {
    Impl& r = *impl;
    release(r.quadrics);
    release(r.cornerHead);
    release(r.cornerNext);
    release(r.cornerSeams);
    release(r.triangleToPolygon);
    release(r.quadMates);
    release(r.polygonPieces);
    release(r.pointClass);
    release(r.triangleAlive);
    release(r.sweepStamp);
    release(r.triangleNormals);
    release(r.triangleDeviation);
    r.scratch = CollapseScratch();
    release(r.boundaryCorners);
    release(r.walk);
}

}  // namespace zv::geo::polyreduce
