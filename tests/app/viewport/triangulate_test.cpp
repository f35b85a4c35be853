/*
 * Checks the triangulation of polygons given as indices into an interleaved vertex array. Convex
 * and degenerate input is compared with exact index lists; for other shapes several answers are
 * right, so the tests measure the result instead. The measures work together: the triangles' areas
 * must add up to the polygon's area and each triangle must wind like the polygon, which rules out
 * gaps hidden by overlaps. Hand-made outlines with holes, bridges and spikes come first, then
 * random polygons from fixed seeds, so a failure can be repeated. Self-intersecting input is only
 * held to valid indices.
 */
#include "viewport/triangulate.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

using namespace zorvan3DView;

namespace {

using Point = std::array<double, 3>;
using Polygon = std::vector<Point>;

// Positions laid out as a vertex array of 12 floats per vertex.
std::vector<float> vertexArray(const Polygon& polygon) {
    // Floats that are not positions hold -7, so reading with a wrong stride or offset gives
    // visibly wrong geometry. Vertex 2, for example, has its x at index 24.
    std::vector<float> data(polygon.size() * 12, -7.0f);
    for (size_t i = 0; i < polygon.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            data[i * 12 + k] = static_cast<float>(polygon[i][k]);
        }
    }
    return data;
}

// Takes out by value, so a test can pass a list that already has entries and get the extended copy
// back. With base 0 the indices refer directly to polygon, as coveredArea() and
// expectSameWinding() require.
std::vector<unsigned> triangulate(const Polygon& polygon, unsigned base = 0, std::vector<unsigned> out = {}) {
    const std::vector<float> data = vertexArray(polygon);
    triangulatePolygon(data.data(), 12, static_cast<int>(polygon.size()), base, out);
    return out;
}

Point sub(const Point& a, const Point& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Point cross(const Point& a, const Point& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const Point& a, const Point& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double length(const Point& a) {
    return std::sqrt(dot(a, a));
}

// Newell's normal: twice the signed vector area.
Point newell(const Polygon& polygon) {
    // For the unit square walked counterclockwise this gives (0, 0, 2): twice the area, pointing
    // to the side from which the walk is counterclockwise. Repeated points add nothing, and a
    // bridge walked both ways cancels out, so it also holds for keyhole polygons.
    Point n{0, 0, 0};
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Point& a = polygon[i];
        const Point& b = polygon[(i + 1) % polygon.size()];
        n[0] += (a[1] - b[1]) * (a[2] + b[2]);
        n[1] += (a[2] - b[2]) * (a[0] + b[0]);
        n[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    return n;
}

// Here t is the position of the triangle's first index in tris, not the triangle's number. The
// length of the result is twice the triangle's area.
Point triangleNormal(const Polygon& polygon, const std::vector<unsigned>& tris, size_t t, unsigned base = 0) {
    const Point& a = polygon[tris[t] - base];
    const Point& b = polygon[tris[t + 1] - base];
    const Point& c = polygon[tris[t + 2] - base];
    return cross(sub(b, a), sub(c, a));
}

// Adds areas without sign, so overlapping or flipped triangles make the sum too large instead of
// cancelling out.
double coveredArea(const Polygon& polygon, const std::vector<unsigned>& tris) {
    double sum = 0.0;
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        sum += 0.5 * length(triangleNormal(polygon, tris, t));
    }
    return sum;
}

// Every triangle winds around the polygon's normal the way the polygon does.
void expectSameWinding(const Polygon& polygon, const std::vector<unsigned>& tris, const Point& normal) {
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        const Point n = triangleNormal(polygon, tris, t);
        // Triangles without area have a zero normal and must pass, hence not a strict comparison.
        // The small negative margin, scaled by the normal's length, allows for rounding.
        EXPECT_GE(dot(n, normal), -1e-9 * length(normal)) << "triangle " << t / 3;
    }
}

Polygon inXY(std::initializer_list<std::array<double, 2>> points) {
    Polygon polygon;
    for (const auto& p : points) {
        polygon.push_back({p[0], p[1], 0.0});
    }
    return polygon;
}

Polygon reversed(Polygon polygon) {
    std::reverse(polygon.begin(), polygon.end());
    return polygon;
}

// The outer square runs counterclockwise, the hole clockwise, joined by a bridge from (0, 0) to
// (1, 1) that is walked both ways. Vertices 4 and 9 therefore repeat 0 and 5, and the area is 16 -
// 4 = 12.
const Polygon kSquareWithKeyhole =
    inXY({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {1, 1}, {1, 3}, {3, 3}, {3, 1}, {1, 1}});

// Tests against the open square from lo to hi in both x and y, so a centroid on the border does
// not count as inside.
bool centroidInside(const Polygon& polygon, const std::vector<unsigned>& tris, size_t t, double lo,
                    double hi) {
    double c[2] = {0, 0};
    for (int k = 0; k < 3; ++k) {
        c[0] += polygon[tris[t + k]][0] / 3.0;
        c[1] += polygon[tris[t + k]][1] / 3.0;
    }
    return c[0] > lo && c[0] < hi && c[1] > lo && c[1] < hi;
}

}  // namespace

TEST(TriangulatePolygon, FewerThanThreeVerticesAppendNothing) {
    for (int count : {0, 1, 2}) {
        const std::vector<float> data(36, 1.0f);
        // Entries from earlier polygons, which must survive when there is nothing to add.
        std::vector<unsigned> out = {9, 8};
        triangulatePolygon(data.data(), 12, count, 5, out);
        EXPECT_EQ(out, (std::vector<unsigned>{9, 8})) << count;
    }
}

TEST(TriangulatePolygon, FanCases) {
    struct Case {
        const char* name;
        Polygon polygon;
        std::vector<unsigned> expected;
    };
    // Each expected list is a fan from the first vertex, offset by base 10. Degenerate outlines
    // still give count - 2 triangles, and the bow tie belongs here because its two lobes cancel to
    // a zero normal. The clockwise quad keeps its vertex order, so its triangles are clockwise
    // too.
    const Case cases[] = {
        {"triangle", inXY({{0, 0}, {1, 0}, {0, 1}}), {10, 11, 12}},
        {"coincident triangle", inXY({{2, 2}, {2, 2}, {2, 2}}), {10, 11, 12}},
        {"convex quad", inXY({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), {10, 11, 12, 10, 12, 13}},
        {"collinear extra vertex",
         inXY({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}),
         {10, 11, 12, 10, 12, 13, 10, 13, 14}},
        {"all on one line", inXY({{0, 0}, {1, 1}, {2, 2}, {3, 3}}), {10, 11, 12, 10, 12, 13}},
        {"all equal", inXY({{1, 1}, {1, 1}, {1, 1}, {1, 1}}), {10, 11, 12, 10, 12, 13}},
        {"bow tie", inXY({{0, 0}, {1, 1}, {1, 0}, {0, 1}}), {10, 11, 12, 10, 12, 13}},
        {"clockwise convex quad", inXY({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), {10, 11, 12, 10, 12, 13}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(triangulate(c.polygon, 10), c.expected) << c.name;
    }
}

TEST(TriangulatePolygon, KeepsWhatTheListHeld) {
    const Polygon l = inXY({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    const std::vector<unsigned> out = triangulate(l, 3, {42, 43});
    // Six vertices give four triangles, so 12 indices follow the two that were there. With base 3
    // they lie between 3 and 8.
    ASSERT_EQ(out.size(), 2u + 12u);
    EXPECT_EQ(out[0], 42u);
    EXPECT_EQ(out[1], 43u);
    for (size_t i = 2; i < out.size(); ++i) {
        EXPECT_GE(out[i], 3u);
        EXPECT_LE(out[i], 8u);
    }
}

TEST(TriangulatePolygon, LShapeInTheXZPlaneWindsLikeThePolygon) {
    // A 2 by 1 bar plus a 1 by 1 block, area 3. Turning from x towards z winds around negative y,
    // so the polygon's normal points down.
    const Polygon l = {{0, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}, {1, 0, 2}, {0, 0, 2}};
    for (const Polygon& polygon : {l, reversed(l)}) {
        const std::vector<unsigned> tris = triangulate(polygon);
        ASSERT_EQ(tris.size(), 12u);
        EXPECT_NEAR(coveredArea(polygon, tris), 3.0, 1e-9);
        expectSameWinding(polygon, tris, newell(polygon));
    }
    // The loop above relies on newell(); these checks use fixed directions along y instead, so an
    // error in that helper could not hide a wrong winding.
    const std::vector<unsigned> forward = triangulate(l);
    const std::vector<unsigned> backward = triangulate(reversed(l));
    ASSERT_LT(newell(l)[1], 0.0);
    EXPECT_GT(dot(triangleNormal(l, forward, 0), Point{0, -1, 0}), 0.0);
    EXPECT_GT(dot(triangleNormal(reversed(l), backward, 0), Point{0, 1, 0}), 0.0);
}

TEST(TriangulatePolygon, NegativeDominantComponent) {
    // A 3 by 3 square with a 1 by 2 notch has area 7, and its eight vertices give six triangles.
    // Reversed, its normal points along negative z, so the sign of the largest normal component
    // matters as well as its axis.
    const Polygon clockwise =
        reversed(inXY({{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}));
    ASSERT_LT(newell(clockwise)[2], 0.0);
    const std::vector<unsigned> tris = triangulate(clockwise);
    ASSERT_EQ(tris.size(), 18u);
    EXPECT_NEAR(coveredArea(clockwise, tris), 7.0, 1e-9);
    expectSameWinding(clockwise, tris, newell(clockwise));
}

TEST(TriangulatePolygon, KeyholeBecomesAHole) {
    std::vector<unsigned> tris = triangulate(kSquareWithKeyhole);
    ASSERT_FALSE(tris.empty());
    EXPECT_NEAR(coveredArea(kSquareWithKeyhole, tris), 12.0, 1e-9);
    expectSameWinding(kSquareWithKeyhole, tris, {0, 0, 1});
    for (size_t t = 0; t < tris.size(); t += 3) {
        EXPECT_FALSE(centroidInside(kSquareWithKeyhole, tris, t, 1.0, 3.0)) << t / 3;
        for (int k = 0; k < 3; ++k) {
            // Of each pair of coincident vertices only the first may be used: 0 instead of 4 and 5
            // instead of 9.
            EXPECT_NE(tris[t + k], 4u);
            EXPECT_NE(tris[t + k], 9u);
        }
    }
}

TEST(TriangulatePolygon, KeyholeListedFromInsideTheHole) {
    Polygon rotated;
    for (size_t i = 0; i < kSquareWithKeyhole.size(); ++i) {
        // Starting at vertex 5 puts the hole's loop first and the outer square after it, so the
        // result must not depend on the outer boundary being listed first.
        rotated.push_back(kSquareWithKeyhole[(i + 5) % kSquareWithKeyhole.size()]);
    }
    const std::vector<unsigned> tris = triangulate(rotated);
    EXPECT_NEAR(coveredArea(rotated, tris), 12.0, 1e-9);
    expectSameWinding(rotated, tris, {0, 0, 1});
    for (size_t t = 0; t < tris.size(); t += 3) {
        EXPECT_FALSE(centroidInside(rotated, tris, t, 1.0, 3.0)) << t / 3;
    }
}

TEST(TriangulatePolygon, SpikeInsideABridgeIsDropped) {
    // From (1, 1) the outline goes to (2, 2) and straight back, which encloses nothing. The whole
    // square of area 16 has to remain covered.
    const Polygon spike = inXY({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {1, 1}, {2, 2}, {1, 1}});
    const std::vector<unsigned> tris = triangulate(spike);
    EXPECT_NEAR(coveredArea(spike, tris), 16.0, 1e-9);
    expectSameWinding(spike, tris, {0, 0, 1});
}

TEST(TriangulatePolygon, TwoHolesWithTheSameLeftmostX) {
    // Both holes are unit squares starting at x = 1, so x alone can't order them, and both bridges
    // start at (0, 0), which occurs three times. The area is 36 - 2 = 34.
    const Polygon two = inXY({{0, 0},
                              {6, 0},
                              {6, 6},
                              {0, 6},
                              {0, 0},
                              {1, 1},
                              {1, 2},
                              {2, 2},
                              {2, 1},
                              {1, 1},
                              {0, 0},
                              {1, 4},
                              {1, 5},
                              {2, 5},
                              {2, 4},
                              {1, 4}});
    const std::vector<unsigned> tris = triangulate(two);
    EXPECT_NEAR(coveredArea(two, tris), 34.0, 1e-9);
    expectSameWinding(two, tris, {0, 0, 1});
}

TEST(TriangulatePolygon, SixtyFiveVertexCombWithoutRepeats) {
    Polygon comb;
    for (int i = 0; i <= 31; ++i) {
        comb.push_back({static_cast<double>(i), (i % 2 == 0) ? 0.0 : 1.0, 0.0});
    }
    for (int i = 31; i >= 0; --i) {
        // The lower edge stays at or below 1 and the upper one at or above 2, so the two zigzags
        // never meet and the outline is simple.
        comb.push_back({static_cast<double>(i), i == 31 || i == 0 ? 3.0 : 2.0 + (i % 2) * 0.5, 0.0});
    }
    comb.push_back({-1.0, 1.5, 0.0});
    ASSERT_EQ(comb.size(), 65u);
    const std::vector<unsigned> tris = triangulate(comb);
    // A simple polygon without repeated points always splits into count - 2 triangles, here 65 - 2
    // = 63.
    EXPECT_EQ(tris.size(), 3u * 63u);
    const Point n = newell(comb);
    EXPECT_NEAR(coveredArea(comb, tris), 0.5 * length(n), 1e-6);
    expectSameWinding(comb, tris, n);
}

namespace {

// A simple polygon in a plane through origin with its 2D area, laid into 3D by a rotation.
struct PlanarCase {
    // Counterclockwise when area is positive; checkRandom() relies on this when it works out the
    // expected winding.
    std::vector<std::array<double, 2>> points;
    double area;
};

PlanarCase starPolygon(std::mt19937& rng, int n, double rmin, double rmax, double x0 = 0.0) {
    std::uniform_real_distribution<double> radius(rmin, rmax);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    PlanarCase c;
    for (int i = 0; i < n; ++i) {
        // Jitter of up to 0.3 steps each way leaves neighbours at least 0.4 steps apart, so the
        // angles stay in order. Vertex 0 gets none and lies exactly at angle 0, where the keyhole
        // bridge needs it. Equal rmin and rmax put all points on a circle, which makes the polygon
        // convex.
        const double a = (i + (i == 0 ? 0.0 : jitter(rng))) * 2.0 * M_PI / n;
        const double r = radius(rng);
        c.points.push_back({x0 + r * std::cos(a), r * std::sin(a)});
    }
    // The shoelace sum, positive for a counterclockwise walk.
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const auto& p = c.points[i];
        const auto& q = c.points[(i + 1) % n];
        sum += p[0] * q[1] - q[0] * p[1];
    }
    c.area = 0.5 * sum;
    return c;
}

Polygon embed(const std::vector<std::array<double, 2>>& points, std::mt19937& rng, Point& normal) {
    std::uniform_real_distribution<double> angle(-M_PI, M_PI);
    const double a = angle(rng), b = angle(rng);
    // e1 and helper are perpendicular unit vectors for any a and b, so e1, e2 and n form a
    // right-handed frame. Areas are kept, and points counterclockwise in 2D wind around n.
    const Point e1{std::cos(a) * std::cos(b), std::sin(a) * std::cos(b), std::sin(b)};
    Point helper{-std::sin(a), std::cos(a), 0.0};
    const Point n = cross(e1, helper);
    const Point e2 = cross(n, e1);
    normal = n;
    Polygon polygon;
    for (const auto& p : points) {
        // Rounded to float here so that the areas are measured on the same positions the
        // triangulator receives through vertexArray().
        polygon.push_back({static_cast<float>(p[0] * e1[0] + p[1] * e2[0]),
                           static_cast<float>(p[0] * e1[1] + p[1] * e2[1]),
                           static_cast<float>(p[0] * e1[2] + p[1] * e2[2])});
    }
    return polygon;
}

void checkRandom(const PlanarCase& c, std::mt19937& rng, bool flip, const char* what) {
    std::vector<std::array<double, 2>> points = c.points;
    double signedArea = c.area;
    if (flip) {
        std::reverse(points.begin(), points.end());
        signedArea = -signedArea;
    }
    Point planeNormal;
    const Polygon polygon = embed(points, rng, planeNormal);
    // Scaling by the signed area turns the normal to the side the points wind around, also after a
    // flip. Only its direction matters for the check.
    const Point orientation = {planeNormal[0] * signedArea, planeNormal[1] * signedArea,
                               planeNormal[2] * signedArea};
    const std::vector<unsigned> tris = triangulate(polygon);
    // The margin is relative to the area because rounding to float moves the points by amounts
    // that grow with their coordinates.
    EXPECT_NEAR(coveredArea(polygon, tris), std::fabs(signedArea), 1e-4 * std::fabs(signedArea)) << what;
    expectSameWinding(polygon, tris, orientation);
}

}  // namespace

TEST(TriangulatePolygon, RandomSimplePolygonsAreCoveredExactlyOnce) {
    std::mt19937 rng(1234);
    for (int round = 0; round < 40; ++round) {
        const bool flip = round % 2 == 1;
        std::uniform_int_distribution<int> sides(4, 90);
        checkRandom(starPolygon(rng, sides(rng), 2.0, 2.0), rng, flip, "convex");
        checkRandom(starPolygon(rng, sides(rng), 0.5, 3.0), rng, flip, "star");

        // The L's arms grow from 1 to 4.9 while staying 0.5 thick. For w = 1 the area is 0.5 +
        // 0.25 = 0.75.
        const double w = 1.0 + round * 0.1;
        const PlanarCase l{{{0, 0}, {w, 0}, {w, 0.5}, {0.5, 0.5}, {0.5, w}, {0, w}},
                           w * 0.5 + (w - 0.5) * 0.5};
        checkRandom(l, rng, flip, "L");

        // Keyhole: the outer star, a bridge at angle 0 to a small star hole walked the other way, and back.
        const PlanarCase outer = starPolygon(rng, sides(rng), 2.0, 3.0);
        const PlanarCase hole = starPolygon(rng, std::uniform_int_distribution<int>(3, 20)(rng), 0.4, 0.8);
        PlanarCase keyhole{outer.points, outer.area - hole.area};
        // With hole points h0 to h3 the outline continues o0, h0, h3, h2, h1, h0 and closes back
        // to o0. Both ends of the bridge lie at angle 0, so it runs along the x axis, and the
        // reversed walk makes the hole's area count as negative.
        keyhole.points.push_back(outer.points[0]);
        keyhole.points.push_back(hole.points[0]);
        for (size_t i = hole.points.size() - 1; i > 0; --i) {
            keyhole.points.push_back(hole.points[i]);
        }
        keyhole.points.push_back(hole.points[0]);
        checkRandom(keyhole, rng, flip, "keyhole");
    }
}

TEST(TriangulatePolygon, SelfIntersectingPolygonsGiveOnlyValidIndices) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    std::uniform_int_distribution<int> grid(0, 3);
    for (int round = 0; round < 200; ++round) {
        // From 4 to 73 vertices. On the grid of 16 points, 17 or more vertices are certain to
        // contain repeats.
        const int count = 4 + round % 70;
        Polygon polygon;
        for (int i = 0; i < count; ++i) {
            // Every other round on a coarse grid, so that points repeat.
            if (round % 2 == 0) {
                polygon.push_back({coordinate(rng), coordinate(rng), 0.1 * coordinate(rng)});
            } else {
                polygon.push_back({static_cast<double>(grid(rng)), static_cast<double>(grid(rng)), 0.0});
            }
        }
        // Such outlines have no well-defined area, so only whole triangles and the index range are
        // checked. An index below 100 would mean that base was not added.
        const std::vector<unsigned> tris = triangulate(polygon, 100);
        ASSERT_EQ(tris.size() % 3, 0u) << round;
        for (unsigned index : tris) {
            ASSERT_GE(index, 100u) << round;
            ASSERT_LT(index, 100u + static_cast<unsigned>(count)) << round;
        }
    }
}
