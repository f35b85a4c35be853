/*
 * Flattens HIGH into per-corner arrays in the scene and builds a search tree for each piece that
 * has triangles. buildHighMesh first lists the triangles by primitive, then emits them in another
 * order, appending to all the soup arrays together so that one index fits them all. Normals are
 * replaced after the emission, because smoothing needs the point behind each emitted corner. The
 * trees come last, as they are built from the finished positions and piece numbers.
 */
#include "geo/bake/high_mesh.h"

#include <algorithm>
#include <cmath>

#include "geo/bake/piece_names.h"
#include "geo/bake/vertex_normals.h"
#include "geo/normals/normals.h"
#include "geo/polygons/triangulate_primitive.h"

namespace zv::geo::bake {

namespace {

using Vec3f = math::Vec3<float>;
using math::Vec3d;

// An attribute resolved once, read at the element of its owner.
struct CornerSource {
    const Attribute* attribute = nullptr;
    AttributeOwner owner = AttributeOwner::Point;

    // The caller passes all three element numbers, and the owner decides which one is used; a
    // detail attribute has the single element 0. Without an attribute the value is zero.
    Vec3f at(int64_t vertex, int64_t point, int64_t prim) const {
        if (!attribute) {
            return {};
        }
        const int64_t element = owner == AttributeOwner::Vertex      ? vertex
                                : owner == AttributeOwner::Point     ? point
                                : owner == AttributeOwner::Primitive ? prim
                                                                     : 0;
        Vec3f value{};
        // Components past the third are ignored and absent ones stay zero, so a single 0.5 reads
        // as (0.5, 0, 0).
        for (int64_t k = 0; k < std::min<int64_t>(attribute->tupleSize, 3); ++k) {
            value[static_cast<int>(k)] = static_cast<float>(attribute->getAsDouble(element, k));
        }
        return value;
    }
};

// Goes through float so that the choice of a quad's diagonal sees the same rounded positions that
// the soup stores.
Vec3d pointPosition(const Detail& d, int64_t point) {
    const Attribute& p = *d.P();
    return {static_cast<double>(static_cast<float>(p.getAsDouble(point, 0))),
            static_cast<double>(static_cast<float>(p.getAsDouble(point, 1))),
            static_cast<double>(static_cast<float>(p.getAsDouble(point, 2)))};
}

// The triangles of HIGH's closed polygons as vertex triples in primitive
// order, with their pieces and each primitive's first triangle.
struct TriangleList {
    // Three entries per triangle, as vertex numbers of the whole geometry; pieces has one entry
    // per triangle.
    TrackedVector<int64_t> vertices;
    TrackedVector<int32_t> pieces;
    // Primitive p owns the triangles from firstTri[p] up to, not including, firstTri[p + 1]. A
    // quad, an open curve and a triangle give 0, 2, 2, 3.
    TrackedVector<int32_t> firstTri;

    int32_t count() const { return static_cast<int32_t>(pieces.size()); }
};

void listTriangles(const Detail& high, bool bakeByName, BakeScene& scene, TriangleList& list) {
    PieceNames pieces(high, bakeByName, scene);
    TrackedVector<Vec3d> scratch;
    TrackedVector<int32_t> corners;
    const int64_t prims = high.primitiveCount();
    list.firstTri.reserve(static_cast<size_t>(prims) + 1);
    for (int64_t p = 0; p < prims; ++p) {
        // Recorded before the checks below, so that a skipped primitive also has its entry, with
        // an empty range.
        list.firstTri.push_back(list.count());
        const PrimitiveInfo info = high.primitiveInfo(p);
        if (high.primitiveKind(p) != 0 || !info.closed || info.vertexCount < 3) {
            continue;
        }
        const int32_t piece = pieces.pieceOf(p);
        corners.clear();
        if (info.vertexCount == 3) {
            corners.assign({0, 1, 2});
        } else if (info.vertexCount == 4) {
            // Compares the normals of the two triangles on either side of diagonal 0-2. If they
            // oppose each other, that diagonal runs outside the quad and 1-3 is used. For (0,0),
            // (1,1), (4,0), (1,4) the z parts are -4 and 16, so the quad is split at its inward
            // corner 1.
            Vec3d q[4];
            for (int i = 0; i < 4; ++i) {
                q[i] = pointPosition(high, high.vertexPoint.get(info.start + i, 0));
            }
            const Vec3d n1 = math::cross(q[1] - q[0], q[2] - q[0]);
            const Vec3d n2 = math::cross(q[2] - q[0], q[3] - q[0]);
            if (math::dot(n1, n2) >= 0.0) {
                corners.assign({0, 1, 2, 2, 3, 0});
            } else {
                corners.assign({1, 2, 3, 3, 0, 1});
            }
        } else {
            triangulatePrimitive(high, info, scratch, corners);
        }
        for (size_t c = 0; c + 2 < corners.size(); c += 3) {
            for (size_t k = 0; k < 3; ++k) {
                // The corner numbers count within the primitive; adding its start makes them
                // vertex numbers.
                list.vertices.push_back(info.start + corners[c + k]);
            }
            list.pieces.push_back(piece);
        }
    }
    // Closes the last primitive's range, so firstTri[p + 1] is valid for every primitive.
    list.firstTri.push_back(list.count());
}

// Writes the soup into the scene. It keeps references to the geometry, the scene and the list,
// which must outlive it. The scene's soup arrays have to be empty at the start, because
// cornerPoints_ is indexed by the same corner numbers as triCornerP.
class Soup {
public:
    Soup(const Detail& high, BakeScene& scene, const TriangleList& list)
        : high_(high), scene_(scene), list_(list) {
        normals::NormalScratch scratch;
        gatherVertexNormals(high, normals_, scratch, false);
        cd_.attribute = findBakeAttribute(high, "Cd", cd_.owner);
        scene.hasCd = cd_.attribute != nullptr;
        for (const TrackedString& name : scene.customNames) {
            CornerSource source;
            source.attribute = findBakeAttribute(high, name.c_str(), source.owner);
            // Added even when the attribute was not found, so that custom_ stays in step with
            // customNames; such an entry yields zeros.
            custom_.push_back(source);
        }
        scene.triCornerAttribs.assign(scene.customNames.size(), {});
        const size_t corners = 3 * static_cast<size_t>(list.count());
        scene.triCornerP.reserve(corners);
        scene.triCornerN.reserve(corners);
        scene.triEnds.reserve(static_cast<size_t>(list.count()) + 1);
        scene.triPiece.reserve(static_cast<size_t>(list.count()));
        cornerPoints_.reserve(corners);
    }

    int32_t addHighTriangle(int32_t t) {
        // The first entry greater than t lies just after the primitive that owns t, and empty
        // primitives are stepped over: with 0, 2, 2, 3 and t = 2 the result is primitive 2, not
        // the empty primitive 1.
        const auto after = std::upper_bound(list_.firstTri.begin(), list_.firstTri.end(), t);
        const int64_t prim = (after - list_.firstTri.begin()) - 1;
        const Attribute& p = *high_.P();
        for (int k = 0; k < 3; ++k) {
            const int64_t v = list_.vertices[3 * static_cast<size_t>(t) + static_cast<size_t>(k)];
            const int64_t q = high_.vertexPoint.get(v, 0);
            cornerPoints_.push_back(q);
            scene_.triCornerP.push_back({static_cast<float>(p.getAsDouble(q, 0)),
                                         static_cast<float>(p.getAsDouble(q, 1)),
                                         static_cast<float>(p.getAsDouble(q, 2))});
            const float* n = normals_.data() + 3 * v;
            scene_.triCornerN.push_back({n[0], n[1], n[2]});
            if (scene_.hasCd) {
                scene_.triCornerCd.push_back(cd_.at(v, q, prim));
            }
            for (size_t i = 0; i < custom_.size(); ++i) {
                scene_.triCornerAttribs[i].push_back(custom_[i].at(v, q, prim));
            }
        }
        // Ends are counted in corners, so they run 3, 6, 9 and so on.
        scene_.triEnds.push_back(static_cast<int32_t>(scene_.triCornerP.size()));
        scene_.triPiece.push_back(list_.pieces[static_cast<size_t>(t)]);
        return static_cast<int32_t>(scene_.triPiece.size() - 1);
    }

    // The soup in emission order: every primitive's first triangle in
    // primitive order, then the others from the last primitive down, each
    // primitive's soup triangles recorded for the copy of the low surface.
    void emit() {
        const size_t prims = list_.firstTri.size() - 1;
        // Remains -1 for primitives without triangles, which are never looked up below.
        TrackedVector<int32_t> firstSoup(prims, -1);
        for (size_t p = 0; p < prims; ++p) {
            if (list_.firstTri[p + 1] > list_.firstTri[p]) {
                firstSoup[p] = addHighTriangle(list_.firstTri[p]);
            }
        }
        // Holds the soup number of each primitive's second triangle. The inner loop adds the
        // remaining ones in a row, so this one number is enough to find them all.
        TrackedVector<int32_t> restSoup(prims, -1);
        for (size_t p = prims; p-- > 0;) {
            for (int32_t t = list_.firstTri[p] + 1; t < list_.firstTri[p + 1]; ++t) {
                const int32_t soup = addHighTriangle(t);
                if (restSoup[p] < 0) {
                    restSoup[p] = soup;
                }
            }
        }
        scene_.primTriEnds.reserve(prims + 1);
        scene_.primTris.reserve(static_cast<size_t>(list_.count()));
        // For two quads A and B the soup order is A's first, B's first, B's second, A's second.
        // The lists become 0, 3 for A and 1, 2 for B.
        for (size_t p = 0; p < prims; ++p) {
            const int32_t n = list_.firstTri[p + 1] - list_.firstTri[p];
            if (n > 0) {
                scene_.primTris.push_back(firstSoup[p]);
            }
            for (int32_t i = 1; i < n; ++i) {
                scene_.primTris.push_back(restSoup[p] + i - 1);
            }
            // Written for empty primitives as well; they repeat the previous end and so have an
            // empty range.
            scene_.primTriEnds.push_back(static_cast<int32_t>(scene_.primTris.size()));
        }
    }

    // Angle-weighted point normals over the soup, on every corner.
    void smoothNormals() {
        TrackedVector<Vec3d> sums(static_cast<size_t>(high_.pointCount()), Vec3d{});
        const auto& P = scene_.triCornerP;
        for (size_t c = 0; c + 2 < P.size(); c += 3) {
            const Vec3d a{P[c].x, P[c].y, P[c].z};
            const Vec3d b{P[c + 1].x, P[c + 1].y, P[c + 1].z};
            const Vec3d d{P[c + 2].x, P[c + 2].y, P[c + 2].z};
            // With the edges in this order the normal points to the side from which the corners
            // run clockwise, in right-handed axes.
            Vec3d n = math::cross(d - a, b - a);
            const double l2 = math::lengthSquared(n);
            // A triangle without area gets a zero normal and adds nothing to its points.
            n = l2 > 0.0 ? n / std::sqrt(l2) : Vec3d{};
            const Vec3d corners[3] = {a, b, d};
            for (int k = 0; k < 3; ++k) {
                const Vec3d e1 = corners[(k + 1) % 3] - corners[k];
                const Vec3d e2 = corners[(k + 2) % 3] - corners[k];
                const double s = math::length(math::cross(e1, e2));
                const double cosine = math::dot(e1, e2);
                // The angle at the corner, from its sine and cosine parts. An edge of zero length
                // makes both zero and counts as no angle.
                const double angle = s == 0.0 && cosine == 0.0 ? 0.0 : std::atan2(s, cosine);
                // Weighting by angle makes the sum independent of how a flat face is split: two 45
                // degree corners add as much as one of 90 degrees. Summing by point joins
                // triangles of all primitives that share it.
                sums[static_cast<size_t>(cornerPoints_[c + static_cast<size_t>(k)])] += n * angle;
            }
        }
        // Replaces the normals stored during emission. Where the sum is zero, the corner gets a
        // zero normal.
        for (size_t c = 0; c < scene_.triCornerN.size(); ++c) {
            const Vec3d& s = sums[static_cast<size_t>(cornerPoints_[c])];
            const double l2 = math::lengthSquared(s);
            const Vec3d u = l2 > 0.0 ? s / std::sqrt(l2) : Vec3d{};
            scene_.triCornerN[c] = {static_cast<float>(u.x), static_cast<float>(u.y),
                                    static_cast<float>(u.z)};
        }
    }

private:
    const Detail& high_;
    BakeScene& scene_;
    const TriangleList& list_;
    TrackedVector<float> normals_;
    CornerSource cd_;
    TrackedVector<CornerSource> custom_;
    TrackedVector<int64_t> cornerPoints_;
};

// Covers every point, including those no polygon uses. Entries 0 to 2 are minima and 3 to 5
// maxima; they are only widened here, so they must start out inverted or hold bounds to be
// extended.
void fillBounds(const Detail& high, BakeScene& scene) {
    const Attribute& p = *high.P();
    for (int64_t q = 0; q < high.pointCount(); ++q) {
        for (int k = 0; k < 3; ++k) {
            const double x = static_cast<float>(p.getAsDouble(q, k));
            scene.highBounds[static_cast<size_t>(k)] = std::min(scene.highBounds[static_cast<size_t>(k)], x);
            scene.highBounds[static_cast<size_t>(k) + 3] =
                std::max(scene.highBounds[static_cast<size_t>(k) + 3], x);
        }
    }
}

// Sorts the triangles into one list per piece name. The names can include pieces of the low faces
// that HIGH does not have; these keep -1 and get no tree.
void buildPieceTrees(BakeScene& scene) {
    TrackedVector<FaceBvh::Ints> lists(scene.pieceNames.size());
    for (size_t t = 0; t < scene.triPiece.size(); ++t) {
        lists[static_cast<size_t>(scene.triPiece[t])].push_back(static_cast<int>(t));
    }
    scene.pieceBvh.assign(scene.pieceNames.size(), -1);
    for (size_t piece = 0; piece < lists.size(); ++piece) {
        if (lists[piece].empty()) {
            continue;
        }
        scene.pieceBvh[piece] = static_cast<int32_t>(scene.bvhs.size());
        scene.bvhs.push_back(makeTracked<FaceBvh>());
        scene.bvhs.back()->build(scene.triCornerP, scene.triEnds, lists[piece]);
    }
}

// Only vertex and point normals count; an "N" on primitives or the detail still leads to
// smoothing.
bool lacksNormals(const Detail& high) {
    return !high.findAttribute(AttributeOwner::Vertex, "N") &&
           !high.findAttribute(AttributeOwner::Point, "N");
}

}  // namespace

const Attribute* findBakeAttribute(const Detail& geometry, const char* name, AttributeOwner& owner) {
    for (AttributeOwner candidate :
         {AttributeOwner::Vertex, AttributeOwner::Point, AttributeOwner::Primitive, AttributeOwner::Detail}) {
        const Attribute* a = geometry.findAttribute(candidate, name);
        // A string attribute does not end the search, so a string "Cd" on vertices does not hide a
        // numeric one on points. Owner is written only on success.
        if (a && a->storage != Storage::String) {
            owner = candidate;
            return a;
        }
    }
    return nullptr;
}

void buildHighMesh(const Detail& high, bool bakeByName, BakeScene& scene) {
    fillBounds(high, scene);
    TriangleList list;
    listTriangles(high, bakeByName, scene, list);
    Soup soup(high, scene, list);
    soup.emit();
    if (lacksNormals(high)) {
        soup.smoothNormals();
    }
    buildPieceTrees(scene);
}

HighCentre highCentre(const BakeScene& scene) {
    HighCentre c;
    const auto& b = scene.highBounds;
    // Fails while any minimum exceeds its maximum, which leaves the zeros in place. For x from -1
    // to 3 the centre is 1 and the half extent 2.
    if (b[0] <= b[3] && b[1] <= b[4] && b[2] <= b[5]) {
        c.centre = {(b[0] + b[3]) / 2, (b[1] + b[4]) / 2, (b[2] + b[5]) / 2};
        c.halfExtentX = static_cast<float>((b[3] - b[0]) / 2);
    }
    return c;
}

}  // namespace zv::geo::bake
