/*
 * Compares Ring, which gathers the points around one point from its live triangles, with a simple
 * list built by linear search. Fans around point 0 are generated in many sizes, open or closed,
 * some with dead triangles or an extra one, and both builders walk the same chain of corners. The
 * entries must agree in order, count and corners, and lookup by point must agree as well, also for
 * points that are not in the ring.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "geo/polyreduce/ring.h"

namespace zv::geo::polyreduce {
namespace {

// The ring as a plain list with linear search.
std::vector<RingEntry> plainRing(int32_t head, const TrackedVector<int32_t>& next,
                                 const TrackedVector<int32_t>& points, const TrackedVector<uint8_t>& alive) {
    std::vector<RingEntry> ring;
    auto add = [&](int32_t point, int32_t corner) {
        for (RingEntry& e : ring) {
            if (e.point == point) {
                // Only the first two corners at which a point is met are kept. Further uses just
                // raise count, and second stays -1 while count is 1.
                if (++e.count == 2) {
                    e.second = corner;
                }
                return;
            }
        }
        ring.push_back({point, 1, corner, -1});
    };
    for (int32_t c = head; c >= 0; c = next[static_cast<size_t>(c)]) {
        if (alive[static_cast<size_t>(c / 3)]) {
            // The next corner's point is added before the previous one's. This fixes the order of
            // the entries, which the test compares one by one.
            add(points[static_cast<size_t>(nextCorner(c))], c);
            add(points[static_cast<size_t>(previousCorner(c))], c);
        }
    }
    return ring;
}

// Triangles (0, rim k, rim k+1) around point 0, listed from head = 0.
struct Fan {
    TrackedVector<int32_t> next;
    TrackedVector<int32_t> points;
    TrackedVector<uint8_t> alive;
};

// rim points 1 .. n, closed or open; every dead-th triangle dead; with
// repeated, a second triangle over every edge of point 0 and rim point 1.
Fan fan(int32_t n, bool closed, int32_t dead, bool repeated) {
    Fan f;
    const int32_t triangles = closed ? n : n - 1;
    auto triangle = [&](int32_t a, int32_t b) {
        f.points.insert(f.points.end(), {0, a, b});
        // With dead = 5, triangles 1, 6, 11 and so on are dead. Testing dead > 0 first keeps a
        // zero out of the remainder.
        f.alive.push_back(dead > 0 && f.alive.size() % static_cast<size_t>(dead) == 1 ? 0 : 1);
    };
    for (int32_t k = 0; k < triangles; ++k) {
        triangle(1 + k, 1 + (k + 1) % n);
    }
    if (repeated) {
        // For n = 4097 this adds (0, 1, 2050). Point 2050 is then in triangles 2048, 2049 and
        // 4096, so its count reaches 3 while second stays at triangle 2049's corner.
        triangle(1, 2 + n / 2);
    }
    // Point 0's corners in increasing order.
    const int32_t corners = static_cast<int32_t>(f.points.size());
    f.next.assign(static_cast<size_t>(corners), -1);
    // Point 0 is the first corner of each triangle, hence the step of 3; the last one keeps -1,
    // which ends the walk.
    for (int32_t c = 0; c + 3 < corners; c += 3) {
        f.next[static_cast<size_t>(c)] = c + 3;
    }
    return f;
}

TEST(ReducerRingTest, IndexedRingsMatchThePlainList) {
    const struct {
        int32_t rim;
        bool closed;
        int32_t dead;
        bool repeated;
    } cases[] = {
        {3, true, 0, false},  {6, true, 0, false},    {12, false, 0, false},   {12, true, 0, false},
        {13, true, 0, false}, {13, false, 5, true},   {40, true, 0, false},    {40, false, 3, false},
        {100, true, 7, true}, {1000, true, 0, false}, {4097, false, 11, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rim << (c.closed ? " closed" : " open") << " dead " << c.dead
                                          << (c.repeated ? " repeated" : ""));
        const Fan f = fan(c.rim, c.closed, c.dead, c.repeated);
        TrackedVector<Corner> corners;
        for (size_t k = 0; k < f.points.size(); ++k) {
            corners.push_back({f.points[k], f.next[k], static_cast<int32_t>(k)});
        }
        Ring ring;
        // Built twice: a build starts from an empty ring.
        ring.build(0, corners, f.alive);
        int expectedTriangles = 0;
        for (int32_t t = 0; t < static_cast<int32_t>(f.alive.size()); ++t) {
            expectedTriangles += f.alive[static_cast<size_t>(t)];
        }
        EXPECT_EQ(ring.build(0, corners, f.alive), expectedTriangles);
        const std::vector<RingEntry> plain = plainRing(0, f.next, f.points, f.alive);
        ASSERT_EQ(ring.size(), plain.size());
        for (size_t i = 0; i < plain.size(); ++i) {
            const RingEntry& e = ring.begin()[i];
            EXPECT_EQ(e.point, plain[i].point) << i;
            EXPECT_EQ(e.count, plain[i].count) << i;
            EXPECT_EQ(e.first, plain[i].first) << i;
            EXPECT_EQ(e.second, plain[i].second) << i;
        }
        // The centre 0, -1 and rim + 1 are in no ring. A rim point can be absent too: in the open
        // fan of 13 with dead = 5, triangle 11 is dead and was the only one at point 13.
        for (int32_t point = -1; point <= c.rim + 1; ++point) {
            const RingEntry* found = ring.find(point);
            const RingEntry* expected = nullptr;
            for (const RingEntry& e : plain) {
                expected = e.point == point ? &e : expected;
            }
            ASSERT_EQ(found != nullptr, expected != nullptr) << point;
            if (found) {
                EXPECT_EQ(found->point, point);
                EXPECT_EQ(found->count, expected->count);
            }
        }
    }
}

}  // namespace
}  // namespace zv::geo::polyreduce
