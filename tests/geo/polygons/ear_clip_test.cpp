/*
 * Runs earClip on small hand-made rings, generated rings of up to 4098 corners and degenerate
 * input. Corners are flattened into x, y pairs for earClip, and the triangles that come back hold
 * corner indexes into the same list. Small cuts are judged by turn direction and, apart from the
 * crossing ring, by total area. Large ones are judged by comparison: one ear search against the
 * other, a pinned digest, or a cut under a stop against one without.
 */
#include "geo/polygons/ear_clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/cook_stop.h"
#include "support/stop_requests.h"

namespace zv::geo::polygons {
namespace {

struct Cut {
    int count = 0;
    TrackedVector<int> triangles;
};

// Corner i goes to ring[2i] and ring[2i + 1], so an index in the result can be used on `corners`
// directly.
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

// Twice the signed area of triangle abc: positive for a counter-clockwise turn, zero for corners
// on a line. For (0, 0), (1, 0), (0, 1) it is 1 * 1 - 0 * 0 = 1.
double cross(const std::array<double, 2>& a, const std::array<double, 2>& b, const std::array<double, 2>& c) {
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

// Shoelace sum, with the modulo joining the last corner back to the first. The sign follows the
// ring's direction: the L of the first test gives 3, the same L walked clockwise gives -3.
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
    ASSERT_EQ(cut.triangles.size(), 3 * static_cast<size_t>(cut.count));
    double sum = 0;
    for (size_t t = 0; t < cut.triangles.size(); t += 3) {
        const double c = cross(corners[static_cast<size_t>(cut.triangles[t])],
                               corners[static_cast<size_t>(cut.triangles[t + 1])],
                               corners[static_cast<size_t>(cut.triangles[t + 2])]);
        // Zero is accepted because corners on a straight edge can leave a triangle without area. A
        // negative one would cancel surplus area in the sum, so the sum alone is not enough.
        EXPECT_GE(c, 0) << t / 3;
        sum += c / 2;
    }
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
        // Corners on a straight edge count too: the collinear L has 8 corners and needs 6
        // triangles, though its outline is that of the 6-corner L, which needs 4.
        EXPECT_EQ(cut.count, static_cast<int>(c.corners.size()) - 2);
        expectCover(c.corners, cut, ringArea(c.corners));
    }
}

TEST(EarClipTest, ClockwiseRingGivesCounterClockwiseTriangles) {
    const std::vector<std::array<double, 2>> l = {{0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}, {0, 0}};
    const Cut cut = clip(l);
    EXPECT_EQ(cut.count, 4);
    expectCover(l, cut, -ringArea(l));
}

TEST(EarClipTest, KeyholeRingLeavesItsHoleUncovered) {
    // A 4 x 4 square and a clockwise 2 x 2 hole joined by a bridge walked both ways.
    const std::vector<std::array<double, 2>> keyhole = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0},
                                                        {1, 1}, {1, 3}, {3, 3}, {3, 1}, {1, 1}};
    // Corners 0 and 4 share a place, as do 5 and 9, so the bridge is edge 4-5 one way and the
    // closing edge 9-0 the other. The repeats count as corners, hence 10 - 2 = 8 triangles, and
    // the area is 16 - 4 = 12.
    const Cut cut = clip(keyhole);
    EXPECT_EQ(cut.count, 8);
    expectCover(keyhole, cut, 12);
    // No triangle reaches into the hole.
    const std::array<double, 2> centre = {2, 2};
    for (size_t t = 0; t < cut.triangles.size(); t += 3) {
        const auto& a = keyhole[static_cast<size_t>(cut.triangles[t])];
        const auto& b = keyhole[static_cast<size_t>(cut.triangles[t + 1])];
        const auto& c = keyhole[static_cast<size_t>(cut.triangles[t + 2])];
        // For a counter-clockwise triangle, a point is strictly inside when it lies left of all
        // three edges. An edge that merely passes through the centre is not reported.
        const bool inside = cross(a, b, centre) > 0 && cross(b, c, centre) > 0 && cross(c, a, centre) > 0;
        EXPECT_FALSE(inside) << t / 3;
    }
}

TEST(EarClipTest, CrossingRingIsCutAtItsCrossing) {
    // Edges 1-2 and 3-4 cross at (2.5, 1.5): the crossing pass cuts the
    // corner there, and every triangle still turns counter-clockwise.
    const std::vector<std::array<double, 2>> ring = {{0, 0}, {4, 0}, {4, 2}, {1, 1}, {3, 1}, {0, 3}};
    const Cut cut = clip(ring);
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

// Large rings: n corners of a circle rounded to floats (nearly straight
// runs with a few reflex corners), of a star, of a star with random radii,
// of a comb, of a wobbly circle and of a ring that crosses itself.
std::vector<std::array<double, 2>> largeRing(const char* kind, int n) {
    std::vector<std::array<double, 2>> ring;
    const std::string k = kind;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.14159265358979323846 * i / n;
        double r = 1;
        if (k == "star") {
            r = i % 2 ? 0.4 : 1;
        } else if (k == "wobble") {
            r = 1 + 0.3 * std::sin(17 * a);
        } else if (k == "jagged") {
            // A repeatable pseudo-random value: h minus its floor lies in [0, 1) for negative h
            // too (-0.25 gives 0.75), which keeps r between 0.2 and 1.
            const double h = std::sin(12.9898 * i) * 43758.5453;
            r = 0.2 + 0.8 * (h - std::floor(h));
        } else if (k == "crossing") {
            r = i % 7 == 3 ? 1.6 : 1;
        }
        double x = r * std::cos(a);
        double y = r * std::sin(a);
        if (k == "circle") {
            x = static_cast<float>(100 * x);
            y = static_cast<float>(100 * y);
        } else if (k == "comb") {
            // Four corners make a tooth: tooth t goes up at x = 2t from y = 1 to 10, across to 2t
            // + 1 and down again, so i = 5 gives (2, 10).
            const int tooth = i / 4;
            const int corner = i % 4;
            x = 2 * tooth + (corner >= 2 ? 1 : 0);
            y = corner == 1 || corner == 2 ? 10 : 1;
        }
        ring.push_back({x, y});
    }
    // Two base corners close the comb, so it has n + 2 corners, not n. The walk so far runs
    // clockwise; the reversal makes it counter-clockwise like the other kinds.
    if (k == "comb") {
        ring.push_back({2.0 * (n / 4), 0});
        ring.push_back({0, 0});
        std::reverse(ring.begin(), ring.end());
    }
    return ring;
}

TEST(EarClipTest, IndexedEarTestsGiveTheScannedCut) {
    const struct {
        const char* kind;
        int corners;
    } cases[] = {{"circle", 4096},  {"circle", 40}, {"star", 400},   {"wobble", 999}, {"comb", 800},
                 {"crossing", 350}, {"star", 32},   {"jagged", 600}, {"jagged", 3000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.kind << " " << c.corners);
        const std::vector<std::array<double, 2>> corners = largeRing(c.kind, c.corners);
        TrackedVector<double> ring;
        for (const auto& p : corners) {
            ring.insert(ring.end(), {p[0], p[1]});
        }
        TrackedVector<int> indexed;
        TrackedVector<int> scanned;
        const int count = earClip(ring, indexed, true);
        EXPECT_EQ(earClip(ring, scanned, false), count);
        // Compared element by element, so both searches have to cut the same ears in the same
        // order, not just cover the same area.
        EXPECT_EQ(indexed, scanned);
        if (std::string(c.kind) != "crossing") {
            // The size is taken from the ring, not from c.corners: the comb asked for with 800 has
            // 802 corners and gives 800 triangles.
            EXPECT_EQ(count, static_cast<int>(corners.size()) - 2);
        }
    }
}

// The cut of each large ring, pinned by a digest of its triangles: any change
// to the order of the ear tests or of the rescue passes shows here.
TEST(EarClipTest, CutsStayBitForBit) {
    // The digests belong to the exact coordinates largeRing produces, so a change to its
    // arithmetic can change them even when earClip is untouched.
    const struct {
        const char* kind;
        int corners;
        uint64_t digest;
    } cases[] = {{"circle", 4096, 10732309590855850675ull},  {"star", 400, 118605304018815597ull},
                 {"wobble", 999, 15200488160056218657ull},   {"comb", 800, 13474006106576146923ull},
                 {"crossing", 350, 14429355019719620788ull}, {"jagged", 600, 3832425187271084933ull},
                 {"jagged", 3000, 9821387622492222139ull}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.kind << " " << c.corners);
        TrackedVector<double> ring;
        for (const auto& p : largeRing(c.kind, c.corners)) {
            ring.insert(ring.end(), {p[0], p[1]});
        }
        TrackedVector<int> triangles;
        const int count = earClip(ring, triangles);
        uint64_t digest = 14695981039346656037ull;
        for (const int corner : triangles) {
            // Xor then multiply, wrapping modulo 2^64, makes the digest depend on the order of the
            // corners as well as their values. The count is mixed in afterwards, so a wrong return
            // value shows too.
            digest = (digest ^ static_cast<uint32_t>(corner)) * 1099511628211ull;
        }
        EXPECT_EQ(digest ^ static_cast<uint64_t>(count), c.digest);
    }
}

// The ear tests and walks of a large ring look at the thread's current stop:
// a stop from any of its looks on ends the cut, and one that never comes
// leaves the cut as it is without one.
TEST(EarClipTest, StopsAtEveryLookOfTheCurrentStopAndChangesNothingOtherwise) {
    const struct {
        const char* kind;
        int corners;
    } cases[] = {{"jagged", 3000}, {"comb", 4000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        TrackedVector<double> ring;
        for (const auto& p : largeRing(c.kind, c.corners)) {
            ring.insert(ring.end(), {p[0], p[1]});
        }
        TrackedVector<int> whole;
        const int count = earClip(ring, whole);
        int64_t polls = 0;
        // Each pass starts the cut afresh with a stop that comes one poll later. The loop has no
        // upper bound: it ends at the first pass whose cut completes, and only that cut is
        // compared.
        for (;; ++polls) {
            const test::StopAfterPolls asked(polls);
            const CookStopScope scope(asked.stop());
            TrackedVector<int> triangles;
            int cut = 0;
            if (!test::stopsInterrupted([&] { cut = earClip(ring, triangles); })) {
                EXPECT_EQ(cut, count);
                EXPECT_EQ(triangles, whole);
                break;
            }
        }
        // polls counts the interrupted passes, so at least the passes with 0 and 1 were cut short.
        // An earClip that ignored the stop would leave it at 0.
        EXPECT_GT(polls, 1);
    }
}

TEST(EarClipTest, DegenerateRingsCutNothing) {
    const RingCase cases[] = {
        {"line", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"point", {{1, 1}, {1, 1}, {1, 1}, {1, 1}}},
        {"two", {{0, 0}, {1, 0}}},
    };
    for (const RingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Cut cut = clip(c.corners);
        // The n - 2 rule needs a ring with area: the four corners on a line must give no
        // triangles, not 2.
        EXPECT_EQ(cut.count, 0);
        EXPECT_TRUE(cut.triangles.empty());
    }
}

}  // namespace
}  // namespace zv::geo::polygons
