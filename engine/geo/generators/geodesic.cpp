/*
 * Divides the faces of an icosahedron into a triangular lattice and projects its points onto the
 * unit sphere. build numbers the points face by face and fills two tables: latticeIndex_ maps a
 * face position to a point number, and latticeUnit_ holds three floats per point. triPoints turns
 * a triangle number into lattice positions and reads their point numbers through index, so build
 * must have finished first; with a frequency of 0 it would divide by zero. The icosahedron is
 * constant data shared by all lattices.
 */
#include "geo/generators/geodesic.h"

#include <cmath>
#include <limits>

#include "core/cook_stop_work.h"

namespace zv::geo::generators {

namespace {

using math::Vec3;

// The member order matters: theta is computed from vertices, which must therefore be declared, and
// so initialised, before it.
struct Icosahedron {
    std::array<Vec3<double>, 12> vertices;
    std::array<std::array<int32_t, 3>, 20> faces;
    // The number (0 .. 29) of the edge between two corners, -1 for none.
    std::array<std::array<int32_t, 12>, 12> edgeIds;
    // The angle that one edge spans seen from the centre.
    double theta;

    Icosahedron()
        : vertices{{{0, 0, -1},
                    {5.4767869826420262e-17, 0.89442719099991586, -0.44721359549995793},
                    {0.85065080835203988, 0.27639320225002101, -0.44721359549995793},
                    {0.52573111211913359, -0.72360679774997894, -0.44721359549995793},
                    {-0.52573111211913348, -0.72360679774997894, -0.44721359549995793},
                    {-0.85065080835203988, 0.27639320225002129, -0.44721359549995793},
                    {-0.52573111211913348, 0.72360679774997894, 0.44721359549995793},
                    {-0.85065080835203988, -0.27639320225002129, 0.44721359549995793},
                    {-1.6430360947926078e-16, -0.89442719099991586, 0.44721359549995793},
                    {0.85065080835203988, -0.27639320225002123, 0.44721359549995793},
                    {0.52573111211913437, 0.72360679774997838, 0.44721359549995793},
                    {0, 0, 1}}},
          faces{{{2, 1, 0},  {3, 2, 0},   {4, 3, 0},   {5, 4, 0},  {1, 5, 0},  {6, 5, 1}, {7, 4, 5},
                 {8, 3, 4},  {9, 2, 3},   {10, 1, 2},  {10, 6, 1}, {6, 7, 5},  {7, 8, 4}, {8, 9, 3},
                 {9, 10, 2}, {6, 10, 11}, {10, 9, 11}, {9, 8, 11}, {8, 7, 11}, {7, 6, 11}}},
          theta(std::acos(math::dot(vertices[0], vertices[1]))) {
        for (auto& row : edgeIds) {
            row.fill(-1);
        }
        int32_t next = 0;
        // Edges are numbered in the order the faces first meet them, and stored in both directions
        // so that the neighbouring face, which runs the edge the other way, finds the same number.
        // Face {2, 1, 0} gives 2-1, 1-0 and 0-2 the numbers 0, 1 and 2; face {3, 2, 0} then finds
        // 2-0 as 2.
        for (const auto& face : faces) {
            for (int i = 0; i < 3; ++i) {
                const int32_t a = face[i];
                const int32_t b = face[(i + 1) % 3];
                if (edgeIds[a][b] < 0) {
                    edgeIds[a][b] = next;
                    edgeIds[b][a] = next;
                    ++next;
                }
            }
        }
    }
};

const Icosahedron& icosahedron() {
    // Built on the first call; the language makes the initialisation of a local static run once
    // even when several threads arrive together.
    static const Icosahedron shape;
    return shape;
}

int64_t saturatingTimesSquare(int64_t factor, int32_t f) {
    // Widening before the negation keeps INT32_MIN valid. The square is at most 2^62 and fits, so
    // it is the factor that can overflow.
    const auto n = static_cast<int64_t>(f < 0 ? -int64_t{f} : int64_t{f});
    int64_t square, product;
    if (__builtin_mul_overflow(n, n, &square) || __builtin_mul_overflow(square, factor, &product)) {
        return std::numeric_limits<int64_t>::max();
    }
    return product;
}

// The largest o with o (o + 1) / 2 <= a.
int64_t triangularRoot(int64_t a) {
    // o (o + 1) / 2 <= a is the same as (2 o + 1)^2 <= 8 a + 1, which gives o from the integer
    // square root r. The loops correct r where the double square root was rounded. For a = 5, s is
    // 41, r is 6 and o is 2: row 2 starts at 3 and row 3 at 6.
    const int64_t s = 8 * a + 1;
    auto r = static_cast<int64_t>(std::sqrt(static_cast<double>(s)));
    while (r * r > s) {
        --r;
    }
    while ((r + 1) * (r + 1) <= s) {
        ++r;
    }
    return (r - 1) / 2;
}

// Runs from 0 at x = 0 to 1 at x = 1, with 0.5 in the middle. On an edge the two weights are in
// the ratio sin(x theta) : sin((1 - x) theta), so after normalising the points there are spaced at
// equal angles instead of crowding towards the corners.
double weight(double x, double theta) {
    const double a = std::sin(x * theta);
    return a / (a + std::sin((1.0 - x) * theta));
}

}  // namespace

const std::array<math::Vec3<double>, 12>& icosaVertices() {
    return icosahedron().vertices;
}

const std::array<std::array<int32_t, 3>, 20>& icosaFaces() {
    return icosahedron().faces;
}

int64_t GeodesicLattice::pointCount(int32_t f) {
    const int64_t n = saturatingTimesSquare(10, f);
    // The saturated value is returned as it is, because adding 2 to it would overflow.
    return n == std::numeric_limits<int64_t>::max() ? n : n + 2;
}

int64_t GeodesicLattice::triangleCount(int32_t f) {
    return saturatingTimesSquare(20, f);
}

int64_t GeodesicLattice::index(int32_t face, int64_t m, int64_t k) const {
    const int64_t f = latticeFreq_;
    // Each face owns a block of (f + 1)(f + 2) / 2 entries in which row m starts at m (m + 1) / 2.
    // With f = 2, face 1 at (2, 1) is entry 6 + 3 + 1 = 10.
    return latticeIndex_[face * ((f + 1) * (f + 2) / 2) + m * (m + 1) / 2 + k];
}

void GeodesicLattice::build(int32_t f, const CookStop& stop) {
    if (f == latticeFreq_ && !latticeIndex_.empty()) {
        return;
    }
    const Icosahedron& shape = icosahedron();
    const int64_t perFace = (int64_t{f} + 1) * (int64_t{f} + 2) / 2;
    // Held only once the whole lattice is: a build that stops half way is
    // built again.
    latticeFreq_ = 0;
    assignLooking(latticeIndex_, static_cast<std::size_t>(20 * perFace), -1, stop);
    resizeLooking(latticeUnit_, static_cast<std::size_t>(3 * pointCount(f)), stop);
    StopCounter counter(stop, kStopStretch);

    std::array<int64_t, 12> corners;
    corners.fill(-1);
    // Each of the 30 edges has f - 1 points between its corners, and -1 marks a point not numbered
    // yet. For f = 1 the table is empty, and the three positions of a face are all corners.
    TrackedVector<int64_t> edgeSlots(static_cast<std::size_t>(30 * (int64_t{f} - 1)), -1);
    int64_t next = 0;
    const double fd = f;
    for (int32_t face = 0; face < 20; ++face) {
        const int32_t A = shape.faces[face][0];
        const int32_t B = shape.faces[face][1];
        const int32_t C = shape.faces[face][2];
        // The shared slot of a corner or edge position, or null inside the face.
        auto sharedSlot = [&](int64_t m, int64_t k) -> int64_t* {
            // Steps are counted from the lower-numbered corner, so both faces of an edge reach the
            // same slot whichever way they run it. With f = 4, one step from corner 2 towards
            // corner 1 becomes step 3 from corner 1.
            auto onEdge = [&](int32_t from, int64_t stepsFrom, int32_t to) {
                const int64_t steps = from < to ? stepsFrom : f - stepsFrom;
                return &edgeSlots[shape.edgeIds[from][to] * (int64_t{f} - 1) + steps - 1];
            };
            // Corners are tested before edges: they also satisfy the edge conditions, but would
            // give step 0 or f, outside the 1 .. f - 1 that an edge stores.
            if (m == 0) {
                return &corners[C];
            }
            if (m == f && k == 0) {
                return &corners[B];
            }
            if (m == f && k == f) {
                return &corners[A];
            }
            if (k == 0) {
                return onEdge(B, f - m, C);
            }
            if (k == m) {
                return onEdge(A, f - m, C);
            }
            if (m == f) {
                return onEdge(A, f - k, B);
            }
            return nullptr;
        };
        for (int64_t m = 0; m <= f; ++m) {
            for (int64_t k = 0; k <= m; ++k) {
                int64_t* slot = sharedSlot(m, k);
                int64_t point = slot ? *slot : -1;
                // The first face to reach a shared point numbers and places it; later faces reuse
                // the number, so no seam can open between them. Inside a face there is no slot,
                // and each position gets a new point. For f = 2 this makes 12 corners and 30 edge
                // points, the 42 of pointCount.
                if (point < 0) {
                    point = next++;
                    if (slot) {
                        *slot = point;
                    }
                    // The three arguments add up to 1. On an edge the argument of the opposite
                    // corner is 0 and so is its weight, which leaves the position dependent on the
                    // edge's own two corners.
                    const double wA = weight(static_cast<double>(k) / fd, shape.theta);
                    const double wB = weight(static_cast<double>(m - k) / fd, shape.theta);
                    const double wC = weight(static_cast<double>(f - m) / fd, shape.theta);
                    const Vec3<double>& a = shape.vertices[A];
                    const Vec3<double>& b = shape.vertices[B];
                    const Vec3<double>& c = shape.vertices[C];
                    const double sum = (wA + wB) + wC;
                    const Vec3<double> q{((wB * b.x + wA * a.x) + wC * c.x) / sum,
                                         ((wB * b.y + wA * a.y) + wC * c.y) / sum,
                                         ((wB * b.z + wA * a.z) + wC * c.z) / sum};
                    const double length = std::sqrt(q.z * q.z + (q.y * q.y + q.x * q.x));
                    float* u = latticeUnit_.data() + 3 * point;
                    u[0] = static_cast<float>(q.x / length);
                    u[1] = static_cast<float>(q.y / length);
                    u[2] = static_cast<float>(q.z / length);
                }
                // The entry is worked out here and not through index, which relies on
                // latticeFreq_, still 0 at this point.
                latticeIndex_[face * perFace + m * (m + 1) / 2 + k] = point;
            }
            counter.add(m + 1);
        }
    }
    latticeFreq_ = f;
}

// The f^2 triangles of a face come in two groups: first the f (f + 1) / 2 whose tip lies in the
// upper row, then the f (f - 1) / 2 inverted ones between them. t must lie in 0 .. 20 f^2 - 1.
void GeodesicLattice::triPoints(int64_t t, int64_t out[3]) const {
    const int64_t f = latticeFreq_;
    const int64_t perFace = f * f;
    const auto face = static_cast<int32_t>(t / perFace);
    const int64_t a = t % perFace;
    const int64_t pointing = f * (f + 1) / 2;
    if (a < pointing) {
        // Row o holds o + 1 of these triangles, and j counts along it. With f = 2, t = 5 is face
        // 1, a = 1, so o = 1 and j = 0: positions (2, 1), (2, 0) and (1, 0).
        const int64_t o = triangularRoot(a);
        const int64_t j = a - o * (o + 1) / 2;
        out[0] = index(face, o + 1, j + 1);
        out[1] = index(face, o + 1, j);
        out[2] = index(face, o, j);
    } else {
        const int64_t b = a - pointing;
        // Inverted triangles also grow by one per row, but start a row lower. With f = 2, t = 3
        // gives b = 0 and the positions (1, 1), (2, 1) and (1, 0), the middle of face 0.
        const int64_t o = triangularRoot(b);
        const int64_t j = b - o * (o + 1) / 2;
        out[0] = index(face, o + 1, j + 1);
        out[1] = index(face, o + 2, j + 1);
        out[2] = index(face, o + 1, j);
    }
}

}  // namespace zv::geo::generators
