#pragma once

// Primitive coordinates (u, v) on the polygons and polylines that points are
// scattered over: vertex weights, positions and normals there, and the
// closest point of a primitive to a position.

#include <array>
#include <cstdint>

#include "core/attribute.h"
#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"

namespace zv::geo::scatter {

enum class PrimShape : uint8_t { Triangle = 0, Quad = 1, Polygon = 2, Curve = 3 };

// Curve when open or of 2 vertices, else by vertex count.
PrimShape shapeOf(bool closed, int32_t vertexCount);

struct PrimRecord {
    int64_t prim = 0;
    int64_t firstVertex = 0;
    int32_t vertexCount = 0;
    PrimShape shape = PrimShape::Curve;
};

struct ClosestHit {
    int32_t slot = -1;
    int32_t sub = -1;
    double w[3] = {0, 0, 0};
};

struct NormalSource {
    const Attribute* N = nullptr;
    bool isVertex = false;
    const Detail* detail = nullptr;
};

// Values per vertex of one primitive: inline up to 16 vertices, tracked
// memory above that. Both start zeroed; the inline part is small since it
// is zeroed on every construction.
template <class T>
class VertexBuffer {
public:
    explicit VertexBuffer(int32_t n) {
        if (n > kInline) {
            heap_.resize(static_cast<size_t>(n));
        }
    }
    T* data() { return heap_.empty() ? inline_.data() : heap_.data(); }
    T& operator[](int32_t i) { return data()[i]; }

private:
    static constexpr int32_t kInline = 16;
    std::array<T, kInline> inline_{};
    TrackedVector<T> heap_;
};

void vertexWeights(PrimShape shape, int32_t n, double* weights, double u, double v);

math::Vec3d positionAt(const double* weights, const math::Vec3d* points, int32_t n);

// Unit normal at (u, v), or (0, 0, 0): the interpolated "N" when there is
// one, else geometricNormal, else the face's own.
math::Vec3d surfaceNormal(const NormalSource& source, const PrimRecord& prim, const math::Vec3d* points,
                          const math::Vec3d* geometricNormal, double u, double v);

// Squared distance of the point of the primitive closest to q, +inf when
// there is none; sub and w are filled only when there is one.
double closestOnPrimitive(int32_t n, PrimShape shape, const math::Vec3d* points, const math::Vec3d& q,
                          ClosestHit& hit);

struct UvNormal {
    double u = 0;
    double v = 0;
    math::Vec3d normal;
};

// The coordinates of a closest hit, and the unnormalised geometric normal there.
UvNormal closestToUV(PrimShape shape, int32_t n, const ClosestHit& hit, const math::Vec3d* points,
                     const math::Vec3d& q);

// Tangents of the bilinear patch of a quad.
math::Vec3d quadTangentU(const math::Vec3d* p, double v);
math::Vec3d quadTangentV(const math::Vec3d* p, double u);

// The vertex of largest weight, ties to the lower index.
int32_t nearestVertex(const double* weights, int32_t n);

}  // namespace zv::geo::scatter
