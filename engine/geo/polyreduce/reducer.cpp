/*
 * Answers queries about points and corners from the working state, and frees the arrays those
 * queries do not need. Point state and position come from pointData until releaseWork copies them
 * out; an empty pointData is what switches the lookups to the copies.
 */
#include "geo/polyreduce/reducer.h"

#include "geo/polyreduce/reducer_impl.h"

namespace zv::geo::polyreduce {

Reducer::Reducer() : impl(makeTracked<Impl>()) {}

Reducer::~Reducer() = default;

bool Reducer::alive(int point) const {
    return (impl->stateOf(point) & kAlive) != 0;
}

bool Reducer::moved(int point) const {
    return (impl->stateOf(point) & kMoved) != 0;
}

// Undoes the normalisation in double: a stored x of 0.5 with extent 4 and origin 10 gives 12.
math::Vec3d Reducer::position(int point) const {
    const math::Vec3f& p = impl->positionOf(point);
    const double e = impl->extent;
    return {static_cast<double>(p.x) * e + impl->origin.x, static_cast<double>(p.y) * e + impl->origin.y,
            static_cast<double>(p.z) * e + impl->origin.z};
}

int Reducer::nearestTriangle(int point) const {
    return impl->nearest[static_cast<size_t>(point)];
}

int Reducer::cornerPoint(int corner) const {
    return impl->cornerData[static_cast<size_t>(corner)].point;
}

int Reducer::cornerOrigin(int corner) const {
    return impl->cornerData[static_cast<size_t>(corner)].origin;
}

void Reducer::releaseWork() {
    Impl& r = *impl;
    // On a second call pointData is already empty, and resizing to its size would wipe the copies.
    if (!r.pointData.empty()) {
        r.positions.resize(r.pointData.size());
        r.pointState.resize(r.pointData.size());
        for (size_t p = 0; p < r.pointData.size(); ++p) {
            r.positions[p] = r.pointData[p].position;
            r.pointState[p] = r.pointData[p].state;
        }
    }
    // cornerData and nearest are left out because the accessors still read them.
    release(r.cornerSeams);
    release(r.owners);
    release(r.quadMates);
    release(r.pointData);
    release(r.triangleAlive);
    release(r.triangleNormals);
    release(r.triangleDeviation);
    r.scratch = CollapseScratch();
    release(r.boundaryCorners);
    release(r.walk);
}

}  // namespace zv::geo::polyreduce
