/*
 * Cuts polygon pieces by planes and checks the faces added to close them along the cut. Each cut
 * leaves a flag per point that tells whether it lies on the plane; the face builder reads these
 * flags, joins the edges on the plane into loops and gives every new face a weighted list of
 * source primitives. The two calls must therefore come in this order, with the flags of that very
 * cut. Small shapes have results worked out by hand, while a cube with a fine grid goes through
 * many planes to show that two ways of working agree exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "geo/fracture/interior_faces.h"
#include "geo/fracture/piece_cut.h"
#include "piece_fixtures.h"

namespace zv::geo::fracture {
namespace {

using test::makePiece;
using test::planeOf;
using test::Point3;
using test::Polygon;

constexpr double kTol = 1e-9;

// Keeps the scratch buffers from one plane to the next, so a second cut runs on buffers that the
// first has already filled.
struct Cutter {
    PieceCutScratch cut;
    InteriorScratch interior;

    void apply(CellPiece& piece, const CutPlane& plane) {
        // A failed assertion returns from this method only: no faces are added then, but the
        // calling test goes on with its own checks.
        ASSERT_TRUE(cutPiece(piece, plane, kTol, cut));
        addInteriorFaces(piece, plane, cut.onPlane.data(), interior);
    }
};

// The pointers lead into piece.primitives and go stale as soon as another cut changes that vector,
// so fetch them again after each apply.
std::vector<const PiecePrimitive*> interiorFaces(const CellPiece& piece) {
    std::vector<const PiecePrimitive*> faces;
    for (const PiecePrimitive& prim : piece.primitives) {
        if (prim.interior) {
            faces.push_back(&prim);
        }
    }
    return faces;
}

// Every face's list names distinct primitives with weights adding to 1.
void expectWellFormedLists(const CellPiece& piece) {
    for (const PiecePrimitive* face : interiorFaces(piece)) {
        EXPECT_EQ(face->closed, 1);
        EXPECT_EQ(face->whole, 0);
        // Fatal, because the value is the index on the next line, and a negative one would turn
        // into a huge size_t.
        ASSERT_GE(face->interiorSourceList, 0);
        const PrimitiveWeights& list = piece.interiorSources[static_cast<size_t>(face->interiorSourceList)];
        ASSERT_FALSE(list.empty());
        double sum = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            sum += list[i].weight;
            for (size_t j = 0; j < i; ++j) {
                EXPECT_NE(list[i].primitive, list[j].primitive);
            }
        }
        EXPECT_NEAR(sum, 1.0, 1e-6);
    }
}

std::array<double, 3> newell(const CellPiece& piece, const PiecePrimitive& prim) {
    // Adds up the cross products of successive corners, which for a closed polygon gives twice its
    // area vector wherever the origin lies. It is not normalised, so only its direction and sign
    // are of use.
    std::array<double, 3> n{0, 0, 0};
    for (int32_t i = 0; i < prim.vertexCount; ++i) {
        const double* a =
            piece.points[static_cast<size_t>(piece.vertices[prim.firstVertex + i].point)].position;
        const double* b = piece
                              .points[static_cast<size_t>(
                                  piece.vertices[prim.firstVertex + (i + 1) % prim.vertexCount].point)]
                              .position;
        n[0] += a[1] * b[2] - a[2] * b[1];
        n[1] += a[2] * b[0] - a[0] * b[2];
        n[2] += a[0] * b[1] - a[1] * b[0];
    }
    return n;
}

TEST(InteriorFaces, CubeThroughTheMiddle) {
    CellPiece piece = test::unitCube();
    Cutter cutter;
    cutter.apply(piece, planeOf(1, 0, 0, 0.5, 9));
    const auto faces = interiorFaces(piece);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0]->vertexCount, 4);
    EXPECT_EQ(faces[0]->neighbourSite, 9);
    const PrimitiveWeights& list = piece.interiorSources[static_cast<size_t>(faces[0]->interiorSourceList)];
    std::vector<int32_t> sources;
    for (const PrimitiveWeight& w : list) {
        sources.push_back(w.primitive);
        // The plane crosses four of the cube's faces, and each gives one edge of the new square,
        // so each weighs 1/4. The two faces across x are not crossed and do not appear.
        EXPECT_FLOAT_EQ(w.weight, 0.25f);
    }
    // The order within the list is not part of what is tested, so it is sorted before the
    // comparison.
    std::sort(sources.begin(), sources.end());
    EXPECT_EQ(sources, (std::vector<int32_t>{0, 1, 2, 4}));
    // The face continues the cube's outward winding: it faces +x.
    const auto n = newell(piece, *faces[0]);
    EXPECT_GT(n[0], 0);
    EXPECT_TRUE(test::closedPiece(piece));
    EXPECT_NEAR(test::pieceVolume(piece), 0.5, 1e-12);
    expectWellFormedLists(piece);
}

TEST(InteriorFaces, SecondPlaneSharesTheFirstFacesList) {
    CellPiece piece = test::unitCube();
    Cutter cutter;
    cutter.apply(piece, planeOf(1, 0, 0, 0.5, 1));
    cutter.apply(piece, planeOf(0, 1, 0, 0.5, 2));
    const auto faces = interiorFaces(piece);
    ASSERT_EQ(faces.size(), 2u);
    // Which of the two faces comes first is left open; neighbour 2 marks the one made by the
    // second plane.
    const PiecePrimitive* second = faces[0]->neighbourSite == 2 ? faces[0] : faces[1];
    const PrimitiveWeights& list = piece.interiorSources[static_cast<size_t>(second->interiorSourceList)];
    // Its four edges: three from cube faces (z-min, z-max, x-min) and one
    // from the first interior face, whose share is spread over that face's
    // list (z-min, z-max, y-min, y-max at 0.25 each).
    std::map<int32_t, float> weights;
    for (const PrimitiveWeight& w : list) {
        weights[w.primitive] = w.weight;
    }
    EXPECT_EQ(weights.size(), 5u);
    // Each edge counts a quarter whatever its length: the ones on z-min and z-max are 0.5 long,
    // the one on x-min is 1. The quarter of the first interior face is split again by its own
    // list, 0.25 * 0.25 = 0.0625 for each entry. Two of 0.3125, one of 0.25 and two of 0.0625 add
    // up to 1.
    EXPECT_NEAR(weights[0], 0.25 + 0.0625, 1e-6);
    EXPECT_NEAR(weights[1], 0.25 + 0.0625, 1e-6);
    EXPECT_NEAR(weights[5], 0.25, 1e-6);
    EXPECT_NEAR(weights[2], 0.0625, 1e-6);
    EXPECT_NEAR(weights[4], 0.0625, 1e-6);
    EXPECT_TRUE(test::closedPiece(piece));
    EXPECT_NEAR(test::pieceVolume(piece), 0.25, 1e-12);
    expectWellFormedLists(piece);
}

// A closed tube along z over [0, 1] with walls of radii 1 and 0.5 made of
// n and m quads.
CellPiece thickTube(int n, int m) {
    std::vector<Point3> points;
    // Appends one circle of points and returns the index of its first, so the order of the calls
    // sets the numbering.
    const auto ring = [&](double r, int count, double z) {
        const auto first = static_cast<int32_t>(points.size());
        for (int i = 0; i < count; ++i) {
            const double a = 2 * M_PI * i / count;
            points.push_back({r * std::cos(a), r * std::sin(a), z});
        }
        return first;
    };
    // The initialisers run from left to right. For 8 and 6 sides the rings start at 0, 8, 16 and
    // 22.
    const int32_t o0 = ring(1, n, 0), o1 = ring(1, n, 1), i0 = ring(0.5, m, 0), i1 = ring(0.5, m, 1);
    std::vector<Polygon> polygons;
    for (int k = 0; k < n; ++k) {
        polygons.push_back({{o0 + k, o0 + (k + 1) % n, o1 + (k + 1) % n, o1 + k}});
    }
    for (int k = 0; k < m; ++k) {
        // Wound the other way round from the outer wall, so these quads face the axis, which is
        // outward from the solid.
        polygons.push_back({{i0 + k, i1 + k, i1 + (k + 1) % m, i0 + (k + 1) % m}});
    }
    // The two ends as one polygon each, keyholed between the walls.
    Polygon bottom;
    Polygon top;
    // The loop includes k = n, so the ring's first point is listed again at the end. With the same
    // done for the inner ring, each end polygon has 9 + 7 = 16 corners and passes the bridge
    // between the two rings once in each direction. The bottom takes the outer ring backwards so
    // that it faces down.
    for (int k = 0; k <= n; ++k) {
        bottom.points.push_back(o0 + (n - k) % n);
        top.points.push_back(o1 + k % n);
    }
    for (int k = 0; k <= m; ++k) {
        bottom.points.push_back(i0 + k % m);
        top.points.push_back(i1 + (m - k) % m);
    }
    polygons.push_back(bottom);
    polygons.push_back(top);
    return makePiece(points, polygons);
}

TEST(InteriorFaces, ThickTubeAcrossItsAxisGetsAKeyholeFace) {
    CellPiece piece = thickTube(8, 6);
    ASSERT_TRUE(test::closedPiece(piece));
    const double volume = test::pieceVolume(piece);
    Cutter cutter;
    cutter.apply(piece, planeOf(0, 0, 1, 0.5, 3));
    const auto faces = interiorFaces(piece);
    ASSERT_EQ(faces.size(), 1u);
    // The plane crosses 8 outer and 6 inner quads, which gives 14 corners; the bridge that joins
    // the two loops repeats both of its ends.
    EXPECT_EQ(faces[0]->vertexCount, 8 + 6 + 2);
    EXPECT_EQ(faces[0]->neighbourSite, 3);
    EXPECT_TRUE(test::closedPiece(piece));
    EXPECT_NEAR(test::pieceVolume(piece), 0.5 * volume, 1e-12);
    expectWellFormedLists(piece);
}

TEST(InteriorFaces, TwoBodiesGetOneFaceEach) {
    CellPiece cube = test::unitCube();
    std::vector<Point3> points;
    std::vector<Polygon> polygons;
    for (int body = 0; body < 2; ++body) {
        const auto base = static_cast<int32_t>(points.size());
        for (const PiecePoint& p : cube.points) {
            // The second cube is moved by 3 along x, so the bodies are apart and share no points.
            points.push_back({p.position[0] + 3.0 * body, p.position[1], p.position[2]});
        }
        for (const PiecePrimitive& prim : cube.primitives) {
            Polygon polygon;
            for (const int32_t q : test::pointsOf(cube, prim)) {
                polygon.points.push_back(base + q);
            }
            polygons.push_back(polygon);
        }
    }
    CellPiece piece = makePiece(points, polygons);
    Cutter cutter;
    cutter.apply(piece, planeOf(0, 0, 1, 0.5));
    // Neither square lies inside the other, so they must not be joined into one face with a
    // bridge.
    EXPECT_EQ(interiorFaces(piece).size(), 2u);
    EXPECT_TRUE(test::closedPiece(piece));
    EXPECT_NEAR(test::pieceVolume(piece), 1.0, 1e-12);
    expectWellFormedLists(piece);
}

TEST(InteriorFaces, OpenSurfaceGetsNone) {
    CellPiece piece = makePiece({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
                                {{{0, 1, 4, 3}}, {{1, 2, 5, 4}}});
    Cutter cutter;
    cutter.apply(piece, planeOf(1, 0, 0, 1.5));
    // The plane x = 1.5 crosses only the second quad and leaves a single edge, which closes no
    // loop. No source list may be left behind either.
    EXPECT_TRUE(interiorFaces(piece).empty());
    EXPECT_TRUE(piece.interiorSources.empty());
}

// Loops on the plane z = 0, each edge (a, b) given by a triangle (a, b,
// apex) with the apex below the plane.
struct PlaneLoops {
    std::vector<Point3> points{{0, 0, -1}};
    std::vector<Polygon> polygons;
    // One flag for each point, kept in step with points; the apex at index 0 is off the plane.
    std::vector<uint8_t> onPlane{0};

    void add(const std::vector<std::array<double, 2>>& loop) {
        const auto base = static_cast<int32_t>(points.size());
        for (const auto& p : loop) {
            points.push_back({p[0], p[1], 0});
            onPlane.push_back(1);
        }
        const auto n = static_cast<int32_t>(loop.size());
        for (int32_t k = 0; k < n; ++k) {
            // The last edge wraps round to the loop's first point. The first loop of four has base
            // 1 and gives (1, 2, 0), (2, 3, 0), (3, 4, 0) and (4, 1, 0); a second one starts at
            // base 5.
            polygons.push_back({{base + k, base + (k + 1) % n, 0}});
        }
    }
};

TEST(InteriorFaces, HolesInsideAreBridgedAndHolesOutsideDropped) {
    struct Case {
        const char* what;
        std::vector<std::array<double, 2>> hole;
        int32_t vertices;
    };
    // Both inner loops run clockwise seen from above, against the direction of the outer square.
    // Bridging the one inside gives 4 + 4 corners and the 2 repeated ends of the bridge; for the
    // one outside just the square's 4 corners remain.
    const Case cases[] = {
        {"hole inside: keyhole", {{1, 1}, {1, 2}, {2, 2}, {2, 1}}, 4 + 4 + 2},
        {"hole outside every loop", {{5, 1}, {5, 2}, {6, 2}, {6, 1}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlaneLoops loops;
        loops.add({{0, 0}, {3, 0}, {3, 3}, {0, 3}});
        loops.add(c.hole);
        CellPiece piece = makePiece(loops.points, loops.polygons);
        InteriorScratch scratch;
        // No cut is made here. The flags set by hand take the place of those a cut leaves, so the
        // loops reach the face builder exactly as drawn.
        addInteriorFaces(piece, planeOf(0, 0, 1, 0, 4), loops.onPlane.data(), scratch);
        const auto faces = interiorFaces(piece);
        ASSERT_EQ(faces.size(), 1u);
        EXPECT_EQ(faces[0]->vertexCount, c.vertices);
        EXPECT_EQ(faces[0]->neighbourSite, 4);
        expectWellFormedLists(piece);
    }
}

TEST(InteriorFaces, UnclosedChainsAndShortLoopsMakeNoFace) {
    PlaneLoops loops;
    loops.add({{0, 0}, {3, 0}, {3, 3}, {0, 3}});
    // Drop one edge: the chain no longer closes.
    loops.polygons.pop_back();
    CellPiece piece = makePiece(loops.points, loops.polygons);
    InteriorScratch scratch;
    addInteriorFaces(piece, planeOf(0, 0, 1, 0), loops.onPlane.data(), scratch);
    // The edge from (0, 3) back to (0, 0) is the one removed, so three edges remain as an open
    // chain although all four points are still flagged as on the plane.
    EXPECT_TRUE(interiorFaces(piece).empty());
}

// The cube [0, 1]^3 with each face split into n x n outward quads, points
// shared, and an open polyline across it taken whole.
CellPiece gridCube(int n) {
    std::vector<Point3> points;
    // Keyed by whole grid steps and not by coordinates, so quads of adjoining faces find the same
    // point without comparing floating-point values.
    std::map<std::array<int, 3>, int32_t> index;
    const auto at = [&](std::array<int, 3> g) {
        // The size is read before anything is added, so a new key gets the index that push_back
        // fills next. A known key leaves both the map and the points as they are.
        const auto [it, made] = index.try_emplace(g, static_cast<int32_t>(points.size()));
        if (made) {
            points.push_back({double(g[0]) / n, double(g[1]) / n, double(g[2]) / n});
        }
        return it->second;
    };
    std::vector<Polygon> polygons;
    for (int axis = 0; axis < 3; ++axis) {
        // Axis, u and v follow each other cyclically, so a quad listed along u and then v faces
        // the positive axis. That is outward for side 1, and the quads of side 0 are reversed
        // below.
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < n; ++i) {
                for (int j = 0; j < n; ++j) {
                    const auto corner = [&](int a, int b) {
                        std::array<int, 3> g{};
                        g[axis] = side * n;
                        g[u] = a;
                        g[v] = b;
                        return at(g);
                    };
                    std::vector<int32_t> quad{corner(i, j), corner(i + 1, j), corner(i + 1, j + 1),
                                              corner(i, j + 1)};
                    if (side == 0) {
                        std::reverse(quad.begin(), quad.end());
                    }
                    polygons.push_back({quad});
                }
            }
        }
    }
    // The three points are corners of the cube and already in the map, so the polyline shares them
    // and adds none.
    polygons.push_back({{at({0, 0, 0}), at({n, n, n}), at({n, 0, n})}, true});
    return makePiece(points, polygons);
}

void expectSameSources(const SourceEntry& a, const SourceEntry& b) {
    EXPECT_EQ(a.count, b.count);
    // All four slots are compared whatever count says, so the slots past it have to agree as well.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(a.source[k], b.source[k]);
        EXPECT_EQ(a.weight[k], b.weight[k]);
    }
}

void expectSamePiece(const CellPiece& a, const CellPiece& b) {
    // The sizes are asserted first because the loop indexes both pieces by the size of a. Here and
    // below, values must be equal without tolerance: both ways have to do the same arithmetic in
    // the same order.
    ASSERT_EQ(a.points.size(), b.points.size());
    for (size_t i = 0; i < a.points.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(a.points[i].position[k], b.points[i].position[k]) << i;
        }
        expectSameSources(a.points[i].sources, b.points[i].sources);
    }
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    for (size_t i = 0; i < a.vertices.size(); ++i) {
        EXPECT_EQ(a.vertices[i].point, b.vertices[i].point) << i;
        expectSameSources(a.vertices[i].sources, b.vertices[i].sources);
    }
    ASSERT_EQ(a.primitives.size(), b.primitives.size());
    for (size_t i = 0; i < a.primitives.size(); ++i) {
        const PiecePrimitive& p = a.primitives[i];
        const PiecePrimitive& q = b.primitives[i];
        EXPECT_EQ(std::tie(p.firstVertex, p.vertexCount, p.sourcePrimitive, p.neighbourSite, p.closed,
                           p.interior, p.whole, p.interiorSourceList),
                  std::tie(q.firstVertex, q.vertexCount, q.sourcePrimitive, q.neighbourSite, q.closed,
                           q.interior, q.whole, q.interiorSourceList))
            << i;
    }
    ASSERT_EQ(a.interiorSources.size(), b.interiorSources.size());
    for (size_t i = 0; i < a.interiorSources.size(); ++i) {
        ASSERT_EQ(a.interiorSources[i].size(), b.interiorSources[i].size());
        for (size_t k = 0; k < a.interiorSources[i].size(); ++k) {
            EXPECT_EQ(a.interiorSources[i][k].primitive, b.interiorSources[i][k].primitive);
            EXPECT_EQ(a.interiorSources[i][k].weight, b.interiorSources[i][k].weight);
        }
    }
}

// Cutting in place and compacting once gives the piece that compacting
// after every plane gives, through planes that cut, miss, pass through grid
// points and drop most of the piece.
TEST(InteriorFaces, CuttingInPlaceMatchesCompactingAfterEveryPlane) {
    // The seed is fixed, but the standard leaves the algorithm of uniform_real_distribution to the
    // library, so the planes can differ between platforms. The checks after the loop make sure
    // that enough of them cut.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    // The cube has a grid line at x = 0.5 (3/6), the plane z = 5 misses it, and y = 0.75 runs
    // between two grid lines (4.5/6).
    std::vector<CutPlane> planes{planeOf(1, 0, 0, 0.5), planeOf(0, 0, 1, 5), planeOf(-1, -1, 0, -0.25),
                                 planeOf(0, 1, 0, 0.75)};
    for (int i = 0; i < 8; ++i) {
        const double n[3] = {unit(rng), unit(rng), unit(rng)};
        // The offset is the value n has at (0.3, 0.3, 0.3), shifted by at most 0.1.
        planes.push_back(planeOf(n[0], n[1], n[2], 0.1 * unit(rng) + 0.3 * (n[0] + n[1] + n[2]), i));
    }
    CellPiece compacted = gridCube(6);
    CellPiece inPlace = compacted;
    Cutter every;
    Cutter once;
    CellPiece snapshot;
    TrackedVector<int32_t> index;
    int applied = 0;
    for (const CutPlane& plane : planes) {
        const bool a = cutPiece(compacted, plane, kTol, every.cut);
        ASSERT_EQ(cutPieceInPlace(inPlace, plane, kTol, once.cut), a);
        if (a) {
            ++applied;
            addInteriorFaces(compacted, plane, every.cut.onPlane.data(), every.interior);
            addInteriorFaces(inPlace, plane, once.cut.onPlane.data(), once.interior);
        }
        // Writes the compacted form to snapshot; inPlace keeps its dropped elements and goes on to
        // the next plane as it is. This also runs after a plane that missed, when nothing may have
        // changed.
        compactPiece(inPlace, index, snapshot);
        // The source lists are carried over here because expectSamePiece compares them too.
        snapshot.interiorSources = inPlace.interiorSources;
        expectSamePiece(snapshot, compacted);
    }
    EXPECT_GE(applied, 6);
    // The piece cut in place must still carry dropped points at the end; otherwise the two ways
    // would not have differed.
    EXPECT_GT(inPlace.points.size(), compacted.points.size());
    EXPECT_FALSE(compacted.primitives.empty());
}

// Reading only the primitives the cut lists gives the faces that reading
// every primitive gives, through planes along grid lines (polygons left with
// an edge on the plane), through grid points and at random.
TEST(InteriorFaces, ListedPrimitivesGiveTheSameFaces) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    // These planes lie on grid lines, at x = 3/6, y = 2/6 and z = 4/6, so kept quads can have an
    // edge on the plane without being crossed by it. The plane z = 5 misses the cube.
    std::vector<CutPlane> planes{planeOf(1, 0, 0, 0.5, 1), planeOf(0, -1, 0, -1.0 / 3, 2),
                                 planeOf(1, 1, 0, std::sqrt(0.5), 3), planeOf(0, 0, 1, 5, 4),
                                 planeOf(0, 0, 1, 2.0 / 3, 6)};
    for (int i = 0; i < 6; ++i) {
        const double n[3] = {unit(rng), unit(rng), unit(rng)};
        planes.push_back(planeOf(n[0], n[1], n[2], 0.1 * unit(rng) + 0.3 * (n[0] + n[1] + n[2]), 10 + i));
    }
    CellPiece every = gridCube(6);
    CellPiece listed = every;
    Cutter all;
    Cutter some;
    int applied = 0;
    size_t faces = 0;
    for (const CutPlane& plane : planes) {
        const bool a = cutPieceInPlace(every, plane, kTol, all.cut);
        ASSERT_EQ(cutPieceInPlace(listed, plane, kTol, some.cut), a);
        if (a) {
            ++applied;
            addInteriorFaces(every, plane, all.cut.onPlane.data(), all.interior);
            // The list of touching primitives comes from the same scratch as the flags, so both
            // must stem from the cut just made. If a quad with an edge on the plane were absent
            // from it, a loop could stay open and the comparison below would fail.
            addInteriorFaces(listed, plane, some.cut.onPlane.data(), some.cut.touching, some.interior, true);
        }
        expectSamePiece(listed, every);
        // Later planes can cut earlier interior faces away, so the largest number seen is kept,
        // not the final one.
        faces = std::max(faces, interiorFaces(every).size());
    }
    EXPECT_GE(applied, 6);
    EXPECT_GE(faces, 3u);
}

}  // namespace
}  // namespace zv::geo::fracture
