/*
 * Checks the refinement of face-varying channels, where a value belongs to a face corner instead
 * of a point, so one point can carry several values along a seam. channelOf makes a one-component
 * channel from a function of face and point, and refineChannel refines it next to the ordinary
 * point values under the same rules. The tests then compare the two results, or compare child
 * corners with values worked out by hand. They rely on the child numbering: parent points first,
 * then face points, then edge points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geo/subdivide/mesh_fixtures.h"
#include "geo/subdivide/refine_fvar.h"

namespace zv::geo::subdivide {
namespace {

constexpr double kRefineNaN = std::numeric_limits<double>::quiet_NaN();

// The values run from 0 at point 0 to 2 at point 7, small against the offsets of 100 and 10 that
// the seam tests add. Points 1 and 6 both get 1, and they share no face.
double cubeValue(int p) {
    return cubeCoordinate(p, 0) + 0.3 * cubeCoordinate(p, 1) + 0.7 * cubeCoordinate(p, 2);
}

// A channel of one component: corner c takes value valueOf(face, point).
template <class ValueOf>
FVar channelOf(const Level& level, ValueOf valueOf) {
    FVar fvar;
    fvar.tupleSize = 1;
    for (int f = 0; f < level.faceCount(); ++f) {
        for (int c = level.faceStart[f]; c < level.faceStart[f + 1]; ++c) {
            const double v = valueOf(f, level.faceVerts[c]);
            int index = -1;
            for (size_t k = 0; k < fvar.values.size(); ++k) {
                // Equal values share one entry, and a seam arises where corners of one point hold
                // different entries. The comparison is by value alone, so two points with the same
                // value share an entry as well. A NaN equals nothing, not even itself, and would
                // get a new entry at each corner.
                if (fvar.values[k] == v) {
                    index = static_cast<int>(k);
                }
            }
            if (index < 0) {
                index = static_cast<int>(fvar.values.size());
                fvar.values.push_back(v);
            }
            fvar.cornerValue.push_back(index);
        }
    }
    return fvar;
}

struct Refined {
    Level child;
    FVar fvar;
    std::vector<double> rows;
};

// Incidence and rules are computed once and used for the topology, the channel and the point rows,
// so any difference between r.fvar and r.rows comes from the channel refinement alone.
// boundaryMode steers the point rules, while options.mode steers the channel.
Refined refineChannel(const Level& level, const FVar& fvar, FVarOptions options, int boundaryMode = 2) {
    Incidence inc;
    buildIncidence(level, inc);
    Rules rules;
    computeRules(level, inc, boundaryMode, false, rules);
    Refined r;
    if (options.scheme == Scheme::Loop) {
        refineTriangles(level, rules, r.child);
    } else {
        // The topology and the channel must get the same legacyEdgeOrder, or the corners of r.fvar
        // would not line up with those of r.child.
        refineQuads(level, rules, options.legacyEdgeOrder, r.child);
    }
    refineFVar(level, inc, rules, options, fvar, r.fvar);
    std::vector<double> rows;
    for (int p = 0; p < level.numPoints; ++p) {
        rows.push_back(cubeValue(p));
    }
    r.rows.assign(static_cast<size_t>(r.child.numPoints), 0.0);
    evaluatePoints(level, inc, rules, options.scheme, options.triangleWeights, rows.data(), r.rows.data(), 1);
    return r;
}

double cornerValue(const Refined& r, int corner) {
    return r.fvar.values[r.fvar.cornerValue[corner]];
}

TEST(SubdivisionRefineFVarTest, SeamlessChannelMatchesThePoints) {
    for (const Scheme scheme : {Scheme::CatmullClark, Scheme::Loop}) {
        const Level level = levelOf(kCubeFaces, scheme);
        const FVar fvar = channelOf(level, [](int, int p) { return cubeValue(p); });
        for (int mode = 0; mode <= 4; ++mode) {
            for (const bool legacy : {false, true}) {
                SCOPED_TRACE(testing::Message() << "scheme " << static_cast<int>(scheme) << " mode " << mode);
                FVarOptions options;
                options.scheme = scheme;
                options.mode = mode;
                // The legacy order exists just for the quad refinement, so Loop runs twice with
                // the same options.
                options.legacyEdgeOrder = legacy && scheme != Scheme::Loop;
                const Refined r = refineChannel(level, fvar, options);
                ASSERT_EQ(r.fvar.cornerValue.size(), r.child.faceVerts.size());
                for (size_t c = 0; c < r.child.faceVerts.size(); ++c) {
                    // The closed cube has neither boundary nor seam here, so the channel mode must
                    // make no difference: in modes 0 to 4 each corner equals the smooth value of
                    // its point.
                    EXPECT_NEAR(cornerValue(r, static_cast<int>(c)), r.rows[r.child.faceVerts[c]], 1e-12)
                        << "corner " << c;
                }
            }
        }
    }
}

TEST(SubdivisionRefineFVarTest, LinearValues) {
    const Level level = levelOf(kCubeFaces);
    const FVar fvar = channelOf(level, [](int, int p) { return cubeValue(p); });
    FVarOptions options;
    options.linear = true;
    // The linear option concerns the channel only; r.rows still holds smooth point values, so the
    // expected values are built by hand below.
    const Refined r = refineChannel(level, fvar, options);
    const int points = level.numPoints;
    for (size_t c = 0; c < r.child.faceVerts.size(); ++c) {
        // The cube has 8 points and 6 faces, so ids 0 to 7 are parent points that keep their
        // value, 8 to 13 face points that average four corners, and 14 to 25 edge points that
        // average two ends.
        const int p = r.child.faceVerts[c];
        double expected = 0;
        if (p < points) {
            expected = cubeValue(p);
        } else if (p < points + level.faceCount()) {
            const int f = p - points;
            for (int k = level.faceStart[f]; k < level.faceStart[f + 1]; ++k) {
                expected += 0.25 * cubeValue(level.faceVerts[k]);
            }
        } else {
            const int e = p - points - level.faceCount();
            expected = 0.5 * (cubeValue(level.edgeVerts[2 * e]) + cubeValue(level.edgeVerts[2 * e + 1]));
        }
        EXPECT_NEAR(cornerValue(r, static_cast<int>(c)), expected, 1e-12) << "corner " << c;
    }
}

// Face 0 of the cube is an island: its corners take their own values.
TEST(SubdivisionRefineFVarTest, SeamKeepsTwoSides) {
    const Level level = levelOf(kCubeFaces);
    // Face 0 holds values from 100 to 101.3 and the other faces values from 0 to 2, so the
    // threshold of 50 below tells the sides apart.
    const FVar fvar = channelOf(level, [](int f, int p) { return cubeValue(p) + (f == 0 ? 100.0 : 0.0); });
    for (int mode = 0; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        FVarOptions options;
        options.mode = mode;
        const Refined r = refineChannel(level, fvar, options);
        for (int f = 0; f < r.child.faceCount(); ++f) {
            for (int c = 4 * f; c < 4 * f + 4; ++c) {
                const double v = cornerValue(r, c);
                // A child face belongs to the side of the polygon it came from, and refinement may
                // not pull its corners over to the other side.
                if (r.child.faceOrigin[f] == 0) {
                    EXPECT_GT(v, 50.0);
                } else {
                    EXPECT_LT(v, 50.0);
                }
            }
        }
        // Along the seam each side keeps its own edge values: one per face.
        const int e = edgeBetween(level, 0, 1);
        const int m = level.numPoints + level.faceCount() + e;
        int values = 0;
        std::vector<int> seen;
        for (size_t c = 0; c < r.child.faceVerts.size(); ++c) {
            // Distinct indices are counted, not distinct numbers: the two faces of the edge must
            // refer to two separate entries.
            if (r.child.faceVerts[c] == m &&
                std::find(seen.begin(), seen.end(), r.fvar.cornerValue[c]) == seen.end()) {
                seen.push_back(r.fvar.cornerValue[c]);
                ++values;
            }
        }
        EXPECT_EQ(values, 2);
        // Midpoints on the seam in value space.
        for (const int v : seen) {
            const double x = r.fvar.values[v];
            // Points 0 and 1 have values 0 and 1, so the midpoint is 0.5 on one side and 100.5 on
            // the island. A mix of both sides would miss the two.
            EXPECT_NEAR(x > 50.0 ? x - 100.0 : x, 0.5, 1e-12);
        }
    }
}

// Every face its own island: three values meet at every point.
TEST(SubdivisionRefineFVarTest, ThreeValuesAtAPoint) {
    const Level level = levelOf(kCubeFaces);
    // The step of 10 per face exceeds the value range of 2, so no two faces share an entry and
    // each edge is a seam.
    const FVar fvar = channelOf(level, [](int f, int p) { return cubeValue(p) + 10.0 * f; });
    struct Case {
        int mode;
        bool kept;
    };
    // Only mode 0 smooths the corners of the islands; the other four modes pin them to their old
    // value.
    const Case cases[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        FVarOptions options;
        options.mode = c.mode;
        const Refined r = refineChannel(level, fvar, options);
        for (int corner = 0; corner < level.cornerCount(); ++corner) {
            // Quads keep the vertex point of corner j at slot j.
            const int slot = corner - level.faceStart[corner / 4];
            const double before = fvar.values[fvar.cornerValue[corner]];
            // Child quad number corner comes from that parent corner, four slots each. Corner 6 is
            // slot 2 of face 1, so its vertex point sits at child corner 4 * 6 + 2 = 26.
            const double after = cornerValue(r, 4 * corner + slot);
            if (c.kept) {
                EXPECT_DOUBLE_EQ(after, before) << "corner " << corner;
            } else {
                EXPECT_GT(std::abs(after - before), 1e-3) << "corner " << corner;
            }
        }
    }
}

// An open 2 x 1 strip: the middle boundary points have two faces.
TEST(SubdivisionRefineFVarTest, BoundariesUnderTheModes) {
    const Level level = levelOf({{0, 1, 4, 3}, {1, 2, 5, 4}});
    const FVar fvar = channelOf(level, [](int, int p) { return p * p; });
    struct Case {
        int mode;
        bool middleKept;
        bool cornerKept;
    };
    // Mode 0 smooths the whole boundary, mode 2 pins points with a single face such as 0 but lets
    // point 1 slide along the boundary, and mode 4 pins both.
    const Case cases[] = {{0, false, false}, {2, false, true}, {4, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        FVarOptions options;
        options.mode = c.mode;
        // Boundary mode 1 keeps the strip's corner points on the crease rule, so a pinned corner
        // value is the work of the channel mode and not of a corner rule at the point.
        const Refined r = refineChannel(level, fvar, options, 1);
        // The channel has no seam, so the first corner found at p stands for the others.
        const auto valueAtPoint = [&](int p) {
            for (size_t k = 0; k < r.child.faceVerts.size(); ++k) {
                if (r.child.faceVerts[k] == p) {
                    return cornerValue(r, static_cast<int>(k));
                }
            }
            // NaN fails the midpoint comparison below if the point id occurs in no child face.
            return kRefineNaN;
        };
        EXPECT_EQ(valueAtPoint(1) == 1.0, c.middleKept);
        EXPECT_EQ(valueAtPoint(0) == 0.0, c.cornerKept);
        if (!c.middleKept) {
            // The crease weights reach only the two boundary neighbours: points 0, 1 and 2 hold 0,
            // 1 and 4, which gives 0.75 + 0.5 = 1.25. The inner neighbour, point 4, has no part in
            // it.
            EXPECT_NEAR(valueAtPoint(1), 0.75 * 1.0 + 0.125 * (0.0 + 4.0), 1e-12);
        }
        // Boundary edges get their midpoint.
        const int e = edgeBetween(level, 0, 1);
        EXPECT_DOUBLE_EQ(valueAtPoint(level.numPoints + level.faceCount() + e), 0.5);
    }
}

TEST(SubdivisionRefineFVarTest, SharpPointsAndNaNCorners) {
    Level level = levelOf(kCubeFaces);
    // Set before refineChannel, which computes the rules from the level. Sharpness 10 pins the
    // point, so even mode 0 has to leave its value at 0.
    level.pointSharpness[0] = 10.0f;
    const FVar fvar = channelOf(level, [](int, int p) { return cubeValue(p); });
    FVarOptions options;
    options.mode = 0;
    const Refined sharp = refineChannel(level, fvar, options);
    for (size_t c = 0; c < sharp.child.faceVerts.size(); ++c) {
        if (sharp.child.faceVerts[c] == 0) {
            EXPECT_DOUBLE_EQ(cornerValue(sharp, static_cast<int>(c)), 0.0);
        }
    }
    // NaN values at point 0 stay away from the far corner 7.
    const Level plain = levelOf(kCubeFaces);
    const FVar clean = channelOf(plain, [](int, int p) { return cubeValue(p); });
    FVar poisoned = clean;
    for (int f = 0; f < plain.faceCount(); ++f) {
        for (int c = plain.faceStart[f]; c < plain.faceStart[f + 1]; ++c) {
            if (plain.faceVerts[c] == 0) {
                // The three corners at point 0 each get an entry of their own at the end of the
                // list, so the indices of the other corners stay valid. This also splits point 0
                // into separate values.
                poisoned.cornerValue[c] = static_cast<int>(poisoned.values.size());
                poisoned.values.push_back(kRefineNaN);
            }
        }
    }
    const Refined a = refineChannel(plain, clean, options);
    const Refined b = refineChannel(plain, poisoned, options);
    for (size_t c = 0; c < a.child.faceVerts.size(); ++c) {
        if (a.child.faceVerts[c] == 7) {
            // The three faces around point 7 do not contain point 0, so its refined value must
            // match the run without NaN. A NaN that leaked in would fail here, since it compares
            // equal to nothing.
            EXPECT_DOUBLE_EQ(cornerValue(b, static_cast<int>(c)), cornerValue(a, static_cast<int>(c)));
        }
    }
}

}  // namespace
}  // namespace zv::geo::subdivide
