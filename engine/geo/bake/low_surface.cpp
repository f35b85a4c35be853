/*
 * Turns the surface that rays start from, LOW itself or a cage around it, into faces with a
 * position, ray, uv and tile on every corner. Triangles and convex quads stay whole, while other
 * closed polygons are cut into triangles. Tangents are a second step that reads the corner rays
 * and uvs, so the faces must be in the scene first. Both steps report failure by returning false
 * with a message.
 */
#include "geo/bake/low_surface.h"

#include <algorithm>
#include <cmath>

#include "geo/bake/display.h"
#include "geo/bake/piece_names.h"
#include "geo/bake/vertex_normals.h"
#include "geo/normals/normals.h"
#include "geo/polygons/triangulate_primitive.h"
#include "geo/tangent/tangent_space.h"

namespace zv::geo::bake {

namespace {

using Vec3f = math::Vec3<float>;

// Where the corner uvs come from.
struct UvSource {
    // The geometry that owns uv; vertex numbers are looked up in it, and it can differ from the
    // surface.
    const Detail* holder = nullptr;
    const Attribute* uv = nullptr;
    AttributeOwner owner = AttributeOwner::Vertex;
};

bool findUv(const LowSurfaceInput& input, UvSource& source) {
    if ((source.uv = usableUv(*input.surface, source.owner))) {
        source.holder = input.surface;
        return true;
    }
    // A cage without uvs borrows those of LOW under the same vertex numbers, so the two need
    // matching vertex order.
    if (input.cage && input.low && (source.uv = usableUv(*input.low, source.owner))) {
        source.holder = input.low;
        return true;
    }
    return false;
}

Vec3f uvAt(const UvSource& source, int64_t vertex) {
    const Detail& d = *source.holder;
    // Guards the borrowed case, where a cage may have more vertices than LOW; the extra ones get
    // uv 0, 0.
    if (vertex < 0 || vertex >= d.vertexCount()) {
        return {};
    }
    const int64_t element = source.owner == AttributeOwner::Vertex ? vertex : d.vertexPoint.get(vertex, 0);
    const auto component = [&](int64_t k) {
        return k < source.uv->tupleSize ? static_cast<float>(source.uv->getAsDouble(element, k)) : 0.0f;
    };
    return {component(0), component(1), 0.0f};
}

// Clamps to the 32-bit range before the cast, as converting an infinite or huge double to an
// integer is undefined. NaN counts as 0, and -0.25 gives -1.
int64_t saturatingFloor(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    const double f = std::floor(static_cast<double>(value));
    return static_cast<int64_t>(std::clamp(f, -2147483648.0, 2147483647.0));
}

math::Vec3d positionOf(const Detail& d, int64_t vertex) {
    const int64_t point = d.vertexPoint.get(vertex, 0);
    const Attribute& p = *d.P();
    return {p.getAsDouble(point, 0), p.getAsDouble(point, 1), p.getAsDouble(point, 2)};
}

bool convexQuad(const Detail& d, const PrimitiveInfo& info) {
    math::Vec3d p[4];
    for (int i = 0; i < 4; ++i) {
        const math::Vec3d q = positionOf(d, info.start + i);
        p[i] = {static_cast<double>(static_cast<float>(q.x)), static_cast<double>(static_cast<float>(q.y)),
                static_cast<double>(static_cast<float>(q.z))};
    }
    // Newell's sum over the four edges gives a face normal even when the quad is not flat.
    math::Vec3d newell{};
    for (int i = 0; i < 4; ++i) {
        const math::Vec3d& a = p[i];
        const math::Vec3d& b = p[(i + 1) % 4];
        newell.x += (a.y - b.y) * (a.z + b.z);
        newell.y += (a.z - b.z) * (a.x + b.x);
        newell.z += (a.x - b.x) * (a.y + b.y);
    }
    for (int i = 0; i < 4; ++i) {
        const math::Vec3d turn = math::cross(p[i] - p[(i + 3) % 4], p[(i + 1) % 4] - p[i]);
        // Each corner has to turn strictly the same way as the face. A straight corner gives 0 and
        // fails, so such a quad is triangulated, as is one with NaN positions.
        if (!(math::dot(turn, newell) > 0.0)) {
            return false;
        }
    }
    return true;
}

class LowFaces {
public:
    LowFaces(const LowSurfaceInput& input, const UvSource& uv, const TrackedVector<float>& normals,
             BakeScene& scene)
        : input_(input),
          uv_(uv),
          normals_(normals),
          scene_(scene),
          distance_(input.cage ? -input.traceDistance : input.traceDistance) {}

    // One face of 3 or 4 corners, given as corner numbers of the primitive.
    void addLowFace(int64_t prim, const PrimitiveInfo& info, const int32_t* corners, int32_t count,
                    int32_t piece) {
        const Detail& d = *input_.surface;
        const Attribute& p = *d.P();
        int32_t tile = 0;
        for (int32_t c = 0; c < count; ++c) {
            const int64_t v = info.start + corners[c];
            const int64_t point = d.vertexPoint.get(v, 0);
            scene_.cornerP.push_back({static_cast<float>(p.getAsDouble(point, 0)),
                                      static_cast<float>(p.getAsDouble(point, 1)),
                                      static_cast<float>(p.getAsDouble(point, 2))});
            const float* n = normals_.data() + 3 * v;
            scene_.cornerRay.push_back(Vec3f{n[0], n[1], n[2]} * distance_);
            const Vec3f uv = uvAt(uv_, v);
            scene_.cornerUv.push_back(uv);
            const int32_t cornerTile = input_.udim ? udimTile(uv.x, uv.y) : kFirstTile;
            scene_.cornerTile.push_back(cornerTile);
            // A face whose corners lie in several tiles is assigned to the lowest of them.
            tile = c == 0 ? cornerTile : std::min(tile, cornerTile);
        }
        scene_.faceEnds.push_back(static_cast<int32_t>(scene_.cornerP.size()));
        scene_.facePiece.push_back(piece);
        scene_.facePrim.push_back(static_cast<int32_t>(prim));
        scene_.faceTile.push_back(tile);
    }

private:
    const LowSurfaceInput& input_;
    const UvSource& uv_;
    const TrackedVector<float>& normals_;
    BakeScene& scene_;
    // Negative with a cage, so that rays run against the normals from the cage, and along them
    // from LOW.
    float distance_;
};

void addFaces(const LowSurfaceInput& input, const UvSource& uv, const TrackedVector<float>& normals,
              BakeScene& scene) {
    const Detail& d = *input.surface;
    // Piece names come from LOW even when the faces come from a cage, so primitive numbers must
    // match between the two.
    PieceNames pieces(*input.low, input.bakeByName, scene);
    LowFaces faces(input, uv, normals, scene);
    TrackedVector<math::Vec3d> scratch;
    TrackedVector<int32_t> triangles;
    for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
        const PrimitiveInfo info = d.primitiveInfo(prim);
        if (d.primitiveKind(prim) != 0 || !info.closed || info.vertexCount < 3) {
            continue;
        }
        const int32_t piece = pieces.pieceOf(prim);
        static constexpr int32_t kCorners[] = {0, 1, 2, 3};
        // For a triangle only the first three entries of kCorners are read.
        if (info.vertexCount == 3 || (info.vertexCount == 4 && convexQuad(d, info))) {
            faces.addLowFace(prim, info, kCorners, info.vertexCount, piece);
            continue;
        }
        triangulatePrimitive(d, info, scratch, triangles);
        for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
            faces.addLowFace(prim, info, triangles.data() + t, 3, piece);
        }
    }
}

bool computeTangents(BakeScene& scene) {
    BakeScene::Vectors normals;
    normals.reserve(scene.cornerRay.size());
    for (const Vec3f& ray : scene.cornerRay) {
        // Scales the ray back to a unit direction. With a cage this is the reversed normal, and a
        // ray of zero length gives a zero normal.
        const float l2 = math::lengthSquared(ray);
        normals.push_back(l2 > 0.0f ? ray / std::sqrt(l2) : Vec3f{});
    }
    TrackedVector<float> signs;
    const TangentSpaceInput view{scene.faceEnds, scene.cornerP, normals, scene.cornerUv};
    return mikkTangents(view, scene.cornerTangent, signs);
}

}  // namespace

// Each unit of u adds 1 and each unit of v adds 10: u = 1.3, v = 2.0 gives kFirstTile + 21.
// Columns are not limited to ten, so u = 10, v = 0 falls in the same tile as u = 0, v = 1. The sum
// is formed in 64 bits, where ten times the clamped floor cannot overflow.
int32_t udimTile(float u, float v) {
    const int64_t tile = kFirstTile + saturatingFloor(u) + 10 * saturatingFloor(v);
    return static_cast<int32_t>(std::clamp<int64_t>(tile, INT32_MIN, INT32_MAX));
}

bool buildLowFaces(const LowSurfaceInput& input, BakeScene& scene, TrackedString& message) {
    UvSource uv;
    // Checked before anything is appended, so the scene is untouched when uvs are missing.
    if (!findUv(input, uv)) {
        message = "The LOW geometry has no uv attribute.";
        return false;
    }
    TrackedVector<float> normals;
    {
        normals::NormalScratch scratch;
        gatherVertexNormals(*input.surface, normals, scratch, true);
    }
    addFaces(input, uv, normals, scene);
    return true;
}

// On failure the faces added earlier remain in the scene.
bool buildLowTangents(BakeScene& scene, TrackedString& message) {
    if (!computeTangents(scene)) {
        message = "Cannot compute tangents of the LOW geometry.";
        return false;
    }
    return true;
}

bool buildLowSurface(const LowSurfaceInput& input, BakeScene& scene, TrackedString& message) {
    return buildLowFaces(input, scene, message) && buildLowTangents(scene, message);
}

}  // namespace zv::geo::bake
