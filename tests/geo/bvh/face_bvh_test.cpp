/*
 * Checks the shape of the face tree, its queries and its response to a stop request. A Soup
 * supplies points and face starts, a list of ids picks the faces to index, and build has to run
 * before the tree is queried. Expected answers come from geometry worked out by hand or from
 * linear scans over the same ids. Those scans call the tree class's own per-face routines, so
 * results are compared for exact equality, and a mismatch points to traversal, box culling or
 * tie-breaking rather than to rounding.
 */
#include "geo/bvh/face_bvh.h"

#include <gtest/gtest.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

#include "core/cook_stop.h"
#include "core/math/bilinear.h"
#include "support/stop_requests.h"

namespace zv::geo {
namespace {

using math::Vec3;
using V3 = Vec3<double>;

// A soup of faces listed point by point.
struct Soup {
    FaceBvh::Points points;
    // Face f owns points[starts[f]] up to but not including points[starts[f + 1]]. The leading 0
    // makes this hold for the first face, so there is one entry more than there are faces.
    FaceBvh::Ints starts{0};

    void add(std::initializer_list<Vec3<float>> face) {
        for (const auto& p : face) {
            points.push_back(p);
        }
        starts.push_back(static_cast<int>(points.size()));
    }
    int faceCount() const { return static_cast<int>(starts.size()) - 1; }
    FaceBvh::Ints allIds() const {
        FaceBvh::Ints ids;
        for (int f = 0; f < faceCount(); ++f) {
            ids.push_back(f);
        }
        return ids;
    }
};

// Random small triangles and (planar or twisted) quads in the unit cube.
Soup randomSoup(int faces, uint32_t seed) {
    // The standard does not fix the output of its distributions bit for bit, so a seed may give
    // another soup with another standard library. Tests should not rely on particular coordinates.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> centre(0.0f, 1.0f);
    std::uniform_real_distribution<float> offset(-0.08f, 0.08f);
    Soup soup;
    for (int f = 0; f < faces; ++f) {
        // Braced initialisers are evaluated left to right, so x, y and z take their random draws
        // in a fixed order.
        const Vec3<float> c{centre(rng), centre(rng), centre(rng)};
        const auto corner = [&] {
            return Vec3<float>{c.x + offset(rng), c.y + offset(rng), c.z + offset(rng)};
        };
        // Faces 0, 3, 6 and so on become quads. Their four corners are drawn independently, so
        // they are generally not planar.
        if (f % 3 == 0) {
            soup.add({corner(), corner(), corner(), corner()});
        } else {
            soup.add({corner(), corner(), corner()});
        }
    }
    return soup;
}

// A face of -1 means nothing was found. In t, bruteIntersect stores the position along the
// segment, while bruteNearest stores a squared distance.
struct Hit {
    int face = -1;
    double t = 0.0, u = 0.0, v = 0.0;
};

// Tries each id and keeps the smallest t, with the lower face id winning a tie, so the result does
// not depend on the order of ids. Using hitFace gives t, u and v that can be compared bit for bit
// with those of intersect.
Hit bruteIntersect(const FaceBvh& tree, const FaceBvh::Ints& ids, const V3& o, const V3& d) {
    Hit best;
    double bestT = std::numeric_limits<double>::infinity();
    for (int face : ids) {
        double t = 0, u = 0, v = 0;
        if (tree.hitFace(face, o, d, t, u, v) && (t < bestT || (t == bestT && face < best.face))) {
            bestT = t;
            best = {face, t, u, v};
        }
    }
    return best;
}

Hit bruteNearest(const Soup& soup, const FaceBvh::Ints& ids, const V3& p, double maxDistance) {
    Hit best;
    // closest returns a squared distance, so the limit is squared too.
    double bestD = maxDistance * maxDistance;
    for (int face : ids) {
        double u = 0, v = 0;
        const double d = FaceBvh::closest(soup.points, soup.starts, face, p, u, v);
        // With no face found yet, a distance equal to the limit is accepted, which makes the limit
        // inclusive. After that, an equal distance replaces the best only for a lower face id.
        if (d < bestD || (d == bestD && (best.face == -1 || face < best.face))) {
            bestD = d;
            best = {face, d, u, v};
        }
    }
    return best;
}

// More than four faces split into n / 2 and n - n / 2. Nine faces give halves of 4 and 5, hence 1
// + 1 + 3 = 5 nodes; seventeen give 8 and 9, hence 1 + 3 + 5 = 9.
TEST(BvhNodeCount, FollowsTheHalvingRule) {
    const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {4, 1}, {5, 3}, {8, 3}, {9, 5}, {16, 7}, {17, 9}};
    for (const auto& [n, nodes] : cases) {
        EXPECT_EQ(bvhNodeCount(n), nodes) << n;
    }
    // Against the recursive definition on a range of counts.
    std::vector<int> reference(5000);
    for (int n = 0; n < 5000; ++n) {
        // Both halves are smaller than n, so their entries are already filled in when n is
        // reached.
        reference[n] = n <= 4 ? 1 : 1 + reference[n / 2] + reference[n - n / 2];
        ASSERT_EQ(bvhNodeCount(n), reference[n]) << n;
    }
}

// The build looks at the thread's current stop; one never requested changes
// nothing.
TEST(FaceBvh, ARequestedStopEndsALargeBuild) {
    const Soup soup = randomSoup(40000, 21);
    const FaceBvh::Ints ids = soup.allIds();
    FaceBvh bvh;
    const zv::test::StopAfterPolls asked(0);
    EXPECT_TRUE(zv::test::stopsInterrupted([&] {
        // The scope lives inside the callback, so this stop is current for the interrupted build
        // but not for the plain one below.
        const CookStopScope current(asked.stop());
        bvh.build(soup.points, soup.starts, ids);
    }));
    FaceBvh plain;
    plain.build(soup.points, soup.starts, ids);
    const zv::test::StopAfterPolls never(1 << 30);
    {
        const CookStopScope current(never.stop());
        // This reuses the tree whose build was interrupted, so the comparison also shows that a
        // new build leaves no trace of the abandoned one.
        bvh.build(soup.points, soup.starts, ids);
    }
    ASSERT_EQ(bvh.nodes().size(), plain.nodes().size());
    for (size_t i = 0; i < plain.nodes().size(); ++i) {
        const FaceBvh::Node& a = bvh.nodes()[i];
        const FaceBvh::Node& b = plain.nodes()[i];
        EXPECT_TRUE(a.link == b.link && a.count == b.count && std::equal(a.boxMin, a.boxMin + 3, b.boxMin) &&
                    std::equal(a.boxMax, a.boxMax + 3, b.boxMax))
            << i;
    }
}

TEST(FaceBvh, EmptyTreeFindsNothing) {
    Soup soup = randomSoup(10, 1);
    FaceBvh tree;
    tree.build(soup.points, soup.starts, FaceBvh::Ints{});
    // Distinct starting values reveal any write to the outputs: a query that finds nothing must
    // leave them as they were.
    double t = 7, u = 8, v = 9;
    EXPECT_EQ(tree.intersect({0.5, 0.5, -1}, {0, 0, 3}, t, u, v), -1);
    EXPECT_FALSE(tree.occluded({0.5, 0.5, -1}, {0, 0, 3}));
    EXPECT_EQ(tree.nearest({0.5, 0.5, 0.5}, 100.0, u, v), -1);
    EXPECT_EQ(t, 7);
    EXPECT_EQ(u, 8);
    EXPECT_EQ(v, 9);
}

TEST(FaceBvh, SmallSetsMakeOneLeafAndFiveFacesThreeNodes) {
    Soup soup = randomSoup(5, 2);
    FaceBvh tree;
    FaceBvh::Ints four{3, 1, 0, 2};
    tree.build(soup.points, soup.starts, four);
    ASSERT_EQ(tree.nodes().size(), 1u);
    EXPECT_EQ(tree.nodes()[0].count, 4);
    tree.build(soup.points, soup.starts, soup.allIds());
    ASSERT_EQ(tree.nodes().size(), 3u);
    // An inner node has count 0. Its first child comes right after it, at index 1, and link gives
    // the index of the second, here 2. Five faces split into 2 and 3.
    EXPECT_EQ(tree.nodes()[0].count, 0);
    EXPECT_EQ(tree.nodes()[0].link, 2);
    EXPECT_EQ(tree.nodes()[1].count, 2);
    EXPECT_EQ(tree.nodes()[2].count, 3);
}

TEST(FaceBvh, BoxesContainTheirFacesWithAFloatStepToSpare) {
    Soup soup = randomSoup(300, 3);
    FaceBvh tree;
    tree.build(soup.points, soup.starts, soup.allIds());
    for (const FaceBvh::Node& node : tree.nodes()) {
        // Only in a leaf are link and count a range in faces(); in an inner node link is a node
        // index, so reading it as a range would check the wrong faces.
        if (node.count == 0) {
            continue;
        }
        for (int k = node.link; k < node.link + node.count; ++k) {
            const int face = tree.faces()[k];
            for (int p = soup.starts[face]; p < soup.starts[face + 1]; ++p) {
                for (int i = 0; i < 3; ++i) {
                    // The comparisons are strict, so a box that merely touches its faces fails.
                    // This margin is what the segment along a box plane relies on further down.
                    EXPECT_LT(node.boxMin[i], soup.points[p][i]);
                    EXPECT_GT(node.boxMax[i], soup.points[p][i]);
                }
            }
        }
    }
}

// With equal centroids there is no position to split by, so only the tie rule can keep the split
// independent of the input order.
TEST(FaceBvh, CoincidentCentroidsBuildIdenticalTrees) {
    Soup soup;
    for (int f = 0; f < 40; ++f) {
        soup.add({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    }
    FaceBvh a, b;
    FaceBvh::Ints reversed;
    for (int f = 39; f >= 0; --f) {
        reversed.push_back(f);
    }
    a.build(soup.points, soup.starts, soup.allIds());
    b.build(soup.points, soup.starts, reversed);
    // Ties go by face id, so every leaf holds the same ids whatever the input order.
    const auto leafSets = [](const FaceBvh& tree) {
        std::vector<std::vector<int>> sets;
        for (const FaceBvh::Node& node : tree.nodes()) {
            if (node.count > 0) {
                std::vector<int> ids(tree.faces().begin() + node.link,
                                     tree.faces().begin() + node.link + node.count);
                // The order within a leaf may follow the input, so only the set of ids is
                // compared.
                std::sort(ids.begin(), ids.end());
                sets.push_back(ids);
            }
        }
        return sets;
    };
    EXPECT_EQ(leafSets(a), leafSets(b));
    FaceBvh again;
    again.build(soup.points, soup.starts, reversed);
    // The same input, by contrast, must reproduce the face order exactly.
    EXPECT_EQ(again.faces(), b.faces());
    double t = 0, u = 0, v = 0;
    // All forty triangles are hit at the same t, so the lowest id is the answer.
    EXPECT_EQ(a.intersect({0.2, 0.2, -1}, {0, 0, 2}, t, u, v), 0);
}

// Random soups over random subsets: the tree answers as brute force does.
TEST(FaceBvh, QueriesEqualBruteForce) {
    for (uint32_t seed : {11u, 12u, 13u}) {
        Soup soup = randomSoup(2000, seed);
        std::mt19937 rng(seed * 7);
        FaceBvh::Ints ids;
        for (int f = 0; f < soup.faceCount(); ++f) {
            // Keeps about three faces in four, so ids have gaps and a query that confused a
            // position in the list with a face id would be caught.
            if (rng() % 4 != 0) {
                ids.push_back(f);
            }
        }
        std::shuffle(ids.begin(), ids.end(), rng);
        FaceBvh tree;
        tree.build(soup.points, soup.starts, ids);
        // The range reaches beyond the soup, so segments start and end both inside and outside the
        // boxes.
        std::uniform_real_distribution<double> unit(-0.2, 1.2);
        for (int q = 0; q < 300; ++q) {
            const V3 o{unit(rng), unit(rng), unit(rng)};
            const V3 e{unit(rng), unit(rng), unit(rng)};
            const V3 d = e - o;
            const Hit expected = bruteIntersect(tree, ids, o, d);
            Hit got;
            got.face = tree.intersect(o, d, got.t, got.u, got.v);
            ASSERT_EQ(got.face, expected.face) << seed << " " << q;
            if (got.face >= 0) {
                EXPECT_EQ(got.t, expected.t);
                EXPECT_EQ(got.u, expected.u);
                EXPECT_EQ(got.v, expected.v);
            }
            EXPECT_EQ(tree.occluded(o, d), expected.face >= 0);

            // The small radius lets some queries find nothing, while 10 reaches every face from
            // any of these origins.
            const double maxDistance = q % 2 == 0 ? 0.05 : 10.0;
            const Hit near = bruteNearest(soup, ids, o, maxDistance);
            double u = -1, v = -1;
            ASSERT_EQ(tree.nearest(o, maxDistance, u, v), near.face) << seed << " " << q;
            if (near.face >= 0) {
                EXPECT_EQ(u, near.u);
                EXPECT_EQ(v, near.v);
            }
        }
    }
}

TEST(FaceBvh, SegmentEndsAndTiesCount) {
    Soup soup;
    soup.add({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}});  // 0: z = 1
    soup.add({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});  // 1: z = 0
    soup.add({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});  // 2: the same plane as 1
    FaceBvh tree;
    // The ids are given out of order, so returning the first face listed would not pass the tie
    // below.
    tree.build(soup.points, soup.starts, FaceBvh::Ints{2, 0, 1});
    double t = 0, u = 0, v = 0;
    // Starting on face 1 and 2: t = 0 counts, the lower id wins.
    EXPECT_EQ(tree.intersect({0.25, 0.25, 0}, {0, 0, 1}, t, u, v), 1);
    EXPECT_EQ(t, 0.0);
    EXPECT_DOUBLE_EQ(u, 0.25);
    EXPECT_DOUBLE_EQ(v, 0.25);
    // Ending exactly on face 0.
    EXPECT_EQ(tree.intersect({0.25, 0.25, 0.5}, {0, 0, 0.5}, t, u, v), 0);
    EXPECT_EQ(t, 1.0);
    EXPECT_TRUE(tree.occluded({0.25, 0.25, 0.5}, {0, 0, 0.5}));
    // The segment ends at z = 0.99, just short of face 0, and points away from faces 1 and 2.
    EXPECT_FALSE(tree.occluded({0.25, 0.25, 0.5}, {0, 0, 0.49}));
}

TEST(FaceBvh, CollinearTriangleIsNeverHitButHasADistance) {
    Soup soup;
    soup.add({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    FaceBvh tree;
    tree.build(soup.points, soup.starts, soup.allIds());
    double t = 0, u = 0, v = 0;
    // The segment passes through (0.5, 0, 0), a point on the degenerate triangle, and still must
    // not hit.
    EXPECT_EQ(tree.intersect({0.5, 0, -1}, {0, 0, 2}, t, u, v), -1);
    // The nearest point is (0.5, 0, 0) at distance 2, and the result is squared, hence 4.
    EXPECT_DOUBLE_EQ(FaceBvh::closest(soup.points, soup.starts, 0, {0.5, 2, 0}, u, v), 4.0);
}

TEST(FaceBvh, NearestIncludesTheMaximumDistance) {
    Soup soup;
    soup.add({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    FaceBvh tree;
    tree.build(soup.points, soup.starts, soup.allIds());
    double u = 5, v = 6;
    EXPECT_EQ(tree.nearest({0.25, 0.25, 2}, 2.0, u, v), 0);
    EXPECT_DOUBLE_EQ(u, 0.25);
    EXPECT_DOUBLE_EQ(v, 0.25);
    u = 5;
    v = 6;
    // The face is exactly 2 away, so a limit of 1.999 excludes it, and u and v must keep the
    // values set above.
    EXPECT_EQ(tree.nearest({0.25, 0.25, 2}, 1.999, u, v), -1);
    EXPECT_EQ(u, 5);
    EXPECT_EQ(v, 6);
}

TEST(FaceBvh, EqualNearestDistancesGoToTheLowerFaceId) {
    // Copies of one triangle, and one of a quad, spread over several leaves
    // and indexed in descending order.
    Soup soup;
    for (int f = 0; f < 24; ++f) {
        // Faces 3, 8, 13, 18 and 23 are unit squares and the rest are triangles covering the half
        // where x + y <= 1.
        if (f % 5 == 3) {
            soup.add({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
        } else {
            soup.add({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        }
    }
    struct Case {
        int first;
        V3 query;
        int expected;
    };
    // Above (0.2, 0.2) every face is at distance 1, so the first indexed id wins. Above (0.9, 0.9)
    // only the squares are that close, so the answer is the first square at or after the starting
    // id: 3 from 0, and 13 from 9.
    const Case cases[] = {
        {0, {0.2, 0.2, 1}, 0}, {7, {0.2, 0.2, 1}, 7}, {0, {0.9, 0.9, 1}, 3}, {9, {0.9, 0.9, 1}, 13}};
    for (const Case& c : cases) {
        FaceBvh::Ints ids;
        for (int f = soup.faceCount() - 1; f >= c.first; --f) {
            ids.push_back(f);
        }
        FaceBvh tree;
        tree.build(soup.points, soup.starts, ids);
        double u = 0, v = 0;
        EXPECT_EQ(tree.nearest(c.query, 10.0, u, v), c.expected) << c.first;
    }
}

TEST(FaceBvh, QuadHitTwiceReportsTheNearerHit) {
    // The saddle y = x + z - 2xz, crossed twice by a line along (1, 0, -1).
    Soup soup;
    soup.add({{0, 0, 0}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}});
    FaceBvh tree;
    tree.build(soup.points, soup.starts, soup.allIds());
    // Along this line x + z = 1, so y = 0.8 requires xz = 0.1. That gives x of about 0.113 and
    // 0.887, or t of about 0.306 and 0.694, both within the segment.
    const V3 o{-0.5, 0.8, 1.5};
    const V3 d{2, 0, -2};
    double ts[2], us[2], vs[2];
    const int hits =
        math::intersectBilinear({0, 0, 0}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}, o, d, 1e-9, ts, us, vs);
    ASSERT_EQ(hits, 2);
    double t = 0, u = 0, v = 0;
    ASSERT_EQ(tree.intersect(o, d, t, u, v), 0);
    // No order of the two roots is assumed, so the smaller one is picked here.
    EXPECT_EQ(t, std::min(ts[0], ts[1]));
}

TEST(FaceBvh, AxisParallelSegmentOnABoxPlaneFindsItsFace) {
    Soup soup;
    soup.add({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    soup.add({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}});
    FaceBvh tree;
    tree.build(soup.points, soup.starts, soup.allIds());
    // Runs along z exactly in the leaf's lower x plane, one float step off the
    // faces' edge: the slab gives no bound and the faces' tolerance takes it.
    const float plane = tree.nodes()[0].boxMin[0];
    double t = 0, u = 0, v = 0;
    // Two faces fit in one leaf, so node 0 is that leaf. Both faces lie on the segment's path, and
    // face 0 is reached first, at t = 1/3.
    EXPECT_EQ(tree.intersect({plane, 0.2, -1}, {0, 0, 3}, t, u, v), 0);
    EXPECT_TRUE(tree.occluded({plane, 0.2, -1}, {0, 0, 3}));
    EXPECT_EQ(tree.intersect({0.0, 0.2, -1}, {0, 0, 3}, t, u, v), 0);
}

TEST(FaceBvh, ParallelQueriesEqualSerialOnes) {
    Soup soup = randomSoup(20000, 21);
    FaceBvh tree;
    tree.build(soup.points, soup.starts, soup.allIds());
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<V3> origins(2000), ends(2000);
    for (std::size_t i = 0; i < origins.size(); ++i) {
        origins[i] = {unit(rng), unit(rng), -0.1};
        ends[i] = {unit(rng), unit(rng), 1.1};
    }
    std::vector<Hit> serial(origins.size()), parallel(origins.size());
    // Each call writes only the Hit it is given, so parallel iterations share the finished tree
    // and the inputs but no output.
    const auto query = [&](std::size_t i, Hit& h) {
        h.face = tree.intersect(origins[i], ends[i] - origins[i], h.t, h.u, h.v);
    };
    for (std::size_t i = 0; i < origins.size(); ++i) {
        query(i, serial[i]);
    }
    tbb::parallel_for(std::size_t{0}, origins.size(), [&](std::size_t i) { query(i, parallel[i]); });
    for (std::size_t i = 0; i < origins.size(); ++i) {
        ASSERT_EQ(parallel[i].face, serial[i].face);
        EXPECT_EQ(parallel[i].t, serial[i].t);
    }
}

}  // namespace
}  // namespace zv::geo
