/*
 * Cuts flat rings into triangles with earClip and checks the result by orientation, count and
 * area. The clip helper flattens a corner list, runs the cutter and returns its count with the
 * index list; expectCover then maps those indices back to corners. The indices refer to corners of
 * the input ring, so a test has to hand the same corner list to clip and to the checks. Simple,
 * clockwise, keyhole and degenerate rings have exact expected counts, while the crossing ring is
 * held to bounds only.
 */
#include "geo/meshbool/ear_clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zv::geo::meshbool {
namespace {

struct Cut {
    int count = 0;
    TrackedVector<int> triangles;
};

// Corner i lands at ring[2 * i] and ring[2 * i + 1]. The tests read the indices that come back as
// corner numbers, not as offsets into this flat array.
Cut clip(const std::vector<std::array<double, 2>>& corners) {
    TrackedVector<double> ring;
    for (const auto& c : corners) {
        ring.push_back(c[0]);
        ring.push_back(c[1]);
    }
    Cut cut;
    cut.count = earClip(ring, cut.triangles);
    return cut;
}

// Twice the signed area of a, b, c: positive for a counter-clockwise turn and zero for collinear
// points. For (0, 0), (2, 0), (0, 2) it gives 2 * 2 - 0 * 0 = 4, so an area of 2.
double cross(const std::array<double, 2>& a, const std::array<double, 2>& b, const std::array<double, 2>& c) {
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

// Shoelace sum, with the modulo closing the ring from the last corner to the first. A clockwise
// ring gives a negative value.
double ringArea(const std::vector<std::array<double, 2>>& corners) {
    double twice = 0;
    for (size_t i = 0; i < corners.size(); ++i) {
        const auto& a = corners[i];
        const auto& b = corners[(i + 1) % corners.size()];
        twice += a[0] * b[1] - b[0] * a[1];
    }
    return twice / 2;
}

// Every triangle turns counter-clockwise and the triangles cover the ring's area.
void expectCover(const std::vector<std::array<double, 2>>& corners, const Cut& cut, double area) {
    // Fatal, because the loop below reads three indices at a time and would run past the end of a
    // list of another length.
    ASSERT_EQ(cut.triangles.size(), 3 * static_cast<size_t>(cut.count));
    double sum = 0;
    for (size_t t = 0; t < cut.triangles.size(); t += 3) {
        const double c = cross(corners[static_cast<size_t>(cut.triangles[t])],
                               corners[static_cast<size_t>(cut.triangles[t + 1])],
                               corners[static_cast<size_t>(cut.triangles[t + 2])]);
        // Zero passes, so a flat triangle over collinear corners is accepted; it adds nothing to
        // the sum.
        EXPECT_GE(c, 0) << t / 3;
        sum += c / 2;
    }
    // An overlap alone would push the sum above the ring's area, and a gap alone would leave it
    // below.
    EXPECT_NEAR(sum, area, 1e-12);
}

struct RingCase {
    const char* name;
    std::vector<std::array<double, 2>> corners;
};

TEST(EarClipTest, SimpleRingsAreCutCompletely) {
    const RingCase cases[] = {
        {"L", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}},
        {"comb",
         {{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}},
        {"spiral", {{0, 0}, {4, 0}, {4, 4}, {1, 4}, {1, 2}, {2, 2}, {2, 3}, {3, 3}, {3, 1}, {0, 1}}},
        {"collinear L", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 1}}},
        {"collinear notch",
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 3}, {2, 3}, {1.5, 1}, {1, 3}, {0, 3}, {0, 2}}},
    };
    for (const RingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Cut cut = clip(c.corners);
        // A simple ring of n corners cuts into n - 2 triangles: the L's 6 corners give 4, the
        // comb's 12 give 10. Collinear corners count as well, so the collinear L with 8 gives 6.
        EXPECT_EQ(cut.count, static_cast<int>(c.corners.size()) - 2);
        expectCover(c.corners, cut, ringArea(c.corners));
    }
}

TEST(EarClipTest, ClockwiseRingGivesCounterClockwiseTriangles) {
    const std::vector<std::array<double, 2>> l = {{0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}, {0, 0}};
    const Cut cut = clip(l);
    EXPECT_EQ(cut.count, 4);
    // ringArea is -3 for this clockwise L, while the triangles turn the other way and sum to +3.
    expectCover(l, cut, -ringArea(l));
}

TEST(EarClipTest, KeyholeRingLeavesItsHoleUncovered) {
    // A 4 x 4 square and a clockwise 2 x 2 hole joined by a bridge walked both ways.
    const std::vector<std::array<double, 2>> keyhole = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0},
                                                        {1, 1}, {1, 3}, {3, 3}, {3, 1}, {1, 1}};
    const Cut cut = clip(keyhole);
    // Index 4 repeats corner 0 and index 9 repeats corner 5, yet both count: 10 - 2 = 8 triangles.
    // The area is 16 - 4 = 12.
    EXPECT_EQ(cut.count, 8);
    expectCover(keyhole, cut, 12);
    // No triangle reaches into the hole.
    const std::array<double, 2> centre = {2, 2};
    for (size_t t = 0; t < cut.triangles.size(); t += 3) {
        const auto& a = keyhole[static_cast<size_t>(cut.triangles[t])];
        const auto& b = keyhole[static_cast<size_t>(cut.triangles[t + 1])];
        const auto& c = keyhole[static_cast<size_t>(cut.triangles[t + 2])];
        // Strict on all three sides, so a triangle that only touches the centre with an edge does
        // not count as covering it.
        const bool inside = cross(a, b, centre) > 0 && cross(b, c, centre) > 0 && cross(c, a, centre) > 0;
        EXPECT_FALSE(inside) << t / 3;
    }
}

TEST(EarClipTest, CrossingRingIsCutAtItsCrossing) {
    // Edges 1-2 and 3-4 cross at (2.5, 1.5): the crossing pass cuts the
    // corner there, and every triangle still turns counter-clockwise.
    const std::vector<std::array<double, 2>> ring = {{0, 0}, {4, 0}, {4, 2}, {1, 1}, {3, 1}, {0, 3}};
    const Cut cut = clip(ring);
    // Only bounds are asked: at least one triangle, and no more than the 6 - 2 = 4 of a simple
    // ring. The area is not compared, since the signed area of a crossing ring is not the area it
    // covers.
    EXPECT_GT(cut.count, 0);
    EXPECT_LE(cut.count, 4);
    ASSERT_EQ(cut.triangles.size(), 3 * static_cast<size_t>(cut.count));
    for (size_t t = 0; t < cut.triangles.size(); t += 3) {
        EXPECT_GE(cross(ring[static_cast<size_t>(cut.triangles[t])],
                        ring[static_cast<size_t>(cut.triangles[t + 1])],
                        ring[static_cast<size_t>(cut.triangles[t + 2])]),
                  0);
    }
}

// Too few corners or corners without area are no error: the expected outcome is a count of 0 and
// an empty list.
TEST(EarClipTest, DegenerateRingsCutNothing) {
    const RingCase cases[] = {
        {"line", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"point", {{1, 1}, {1, 1}, {1, 1}, {1, 1}}},
        {"two", {{0, 0}, {1, 0}}},
    };
    for (const RingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Cut cut = clip(c.corners);
        EXPECT_EQ(cut.count, 0);
        EXPECT_TRUE(cut.triangles.empty());
    }
}

}  // namespace
}  // namespace zv::geo::meshbool
