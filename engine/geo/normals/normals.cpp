/*
 * Computes point and vertex normals of a detail into flat arrays or a paged store. Each call
 * rebuilds the Topology held by the caller's scratch, asking for areas only under area weighting,
 * and then derives the normals from it. Because a call overwrites those shared buffers, two
 * computations must not use one scratch at the same time.
 */
#include "geo/normals/normals.h"

#include "core/cook_stop_work.h"
#include "geo/normals/normals_corner.h"
#include "geo/normals/normals_topology.h"

namespace zv::geo::normals {

NormalScratch::NormalScratch() = default;

NormalScratch::~NormalScratch() = default;

// References obtained from impl() dangle after this; the next impl() makes a new Topology.
void NormalScratch::release() {
    impl_.reset();
}

normals::Topology& NormalScratch::impl() {
    if (!impl_) {
        impl_ = makeTracked<normals::Topology>();
    }
    return *impl_;
}

namespace {

template <class T>
void pointNormalsInto(const geo::Detail& geometry, int weighting, TrackedVector<T>& out,
                      NormalScratch& scratch) {
    normals::Topology& topo = scratch.impl();
    // Runs before out is resized, so a throw for too many vertices leaves out as it was.
    normals::buildTopology(geometry, topo, weighting == kWeightArea);
    out.resize(static_cast<std::size_t>(3 * topo.pointCount));
    T* values = out.data();
    // The callback runs on several threads without a lock, which works because point p writes only
    // its own three slots: point 2 fills 6, 7 and 8.
    normals::pointNormals(topo, weighting, [values](int64_t p, const math::Vec3<double>& n) {
        values[3 * p] = static_cast<T>(n.x);
        values[3 * p + 1] = static_cast<T>(n.y);
        values[3 * p + 2] = static_cast<T>(n.z);
    });
}

}  // namespace

void computePointNormals(const geo::Detail& geometry, int weighting, TrackedVector<double>& out,
                         NormalScratch& scratch) {
    pointNormalsInto(geometry, weighting, out, scratch);
}

void computePointNormals(const geo::Detail& geometry, int weighting, TrackedVector<float>& out,
                         NormalScratch& scratch) {
    pointNormalsInto(geometry, weighting, out, scratch);
}

void computeVertexNormals(const geo::Detail& geometry, int weighting, double cuspAngle,
                          TrackedVector<float>& out, NormalScratch& scratch) {
    computeVertexNormals(geometry, weighting, cuspAngle, nullptr, out, scratch);
}

void computeVertexNormals(const geo::Detail& geometry, int weighting, double cuspAngle,
                          const geo::EdgeGroup* hardEdges, TrackedVector<float>& out,
                          NormalScratch& scratch) {
    const CookStop stop = CookStop::current();
    normals::Topology& topo = scratch.impl();
    normals::buildTopology(geometry, topo, weighting == kWeightArea);
    // The output is a member of the topology being read, so its memory is reused by later calls.
    // out is first touched after this returns.
    normals::vertexNormals(topo, geometry.vertexCount(), weighting, cuspAngle, nullptr, topo.normals,
                           topo.chunks, hardEdges, stop);
    const geo::UnfilledVector<math::Vec3<float>>& normals = topo.normals;
    const int64_t vertices = geometry.vertexCount();
    resizeLooking(out, static_cast<std::size_t>(3 * vertices), stop);
    forEachIndexLooking(vertices, stop, [&](int64_t v) {
        out[3 * v] = normals[v].x;
        out[3 * v + 1] = normals[v].y;
        out[3 * v + 2] = normals[v].z;
    });
}

void computeVertexNormals(const geo::Detail& geometry, int weighting, double cuspAngle,
                          const geo::EdgeGroup* hardEdges, geo::PageAttribute<float>& out,
                          NormalScratch& scratch) {
    normals::Topology& topo = scratch.impl();
    normals::buildTopology(geometry, topo, weighting == kWeightArea);
    // Goes straight to the store, without the intermediate copy in topo.normals.
    normals::vertexNormals(topo, geometry.vertexCount(), weighting, cuspAngle, out, topo.chunks, hardEdges,
                           CookStop::current());
}

}  // namespace zv::geo::normals
