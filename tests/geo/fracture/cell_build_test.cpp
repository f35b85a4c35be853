/*
 * Cuts small hand-made parts into cells and checks the pieces against volumes, counts and face
 * tags worked out by hand. A test sets the part, then cut stores the sites, prepares the inputs
 * once and calls buildCellPiece for each site, returning pieces in site order. Tests that need a
 * chosen neighbour list or wholePrimitiveShare call useSites and inputs themselves, in that order,
 * because inputs passes on a pointer into the stored sites.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/strings_table.h"
#include "detail_fixtures.h"
#include "geo/fracture/cell_build.h"
#include "geo/fracture/fracture_scale.h"
#include "geo/fracture/input_preparation.h"
#include "piece_fixtures.h"

namespace zv::geo::fracture {
namespace {

// The cut of part by the cells of sites, each site neighbouring every
// other (always a correct neighbour list).
struct Fracture {
    explicit Fracture(StringsTable* strings) : part(strings) {}

    // The arrays and inputs of the current part and sites.
    CellInputs inputs(bool interior = true) {
        // Runs on each call, so the arrays follow a part that the test has replaced since the last
        // cut.
        prepareInput(part, arrays);
        return makeCellInputs(part, arrays, measureFracture(part), sites.data(), 0, interior);
    }

    // Flattens the list to x, y, z triples, so site c starts at index 3 * c. This can move the
    // array, so inputs made earlier must not be used after it.
    void useSites(const std::vector<std::array<double, 3>>& siteList) {
        sites.clear();
        for (const auto& s : siteList) {
            sites.insert(sites.end(), s.begin(), s.end());
        }
    }

    std::vector<CellPiece> cut(const std::vector<std::array<double, 3>>& siteList, double offset = 0,
                               bool interior = true) {
        useSites(siteList);
        CellInputs in = inputs(interior);
        // Set on the finished inputs, so it has to come after inputs() and before the first piece
        // is built.
        in.cutOffset = offset;
        std::vector<CellPiece> pieces(siteList.size());
        // One scratch serves all cells in turn, so buildCellPiece must not depend on what the cell
        // before left in it.
        CellScratch scratch;
        for (size_t c = 0; c < siteList.size(); ++c) {
            TrackedVector<int32_t> neighbours;
            // Listing all other sites is correct, if slow: a bisector that misses the cell cuts
            // nothing. The site itself is left out, since it has no bisector with itself.
            for (size_t j = 0; j < siteList.size(); ++j) {
                if (j != c) {
                    neighbours.push_back(static_cast<int32_t>(j));
                }
            }
            buildCellPiece(static_cast<int32_t>(c), neighbours, in, scratch, pieces[c]);
        }
        return pieces;
    }

    Detail part;
    TrackedVector<double> sites;
    PreparedInput arrays;
};

double extent(const CellPiece& piece, int axis, bool maximum) {
    // Starts at the opposite extreme so that the first point replaces it. A piece without points
    // therefore gives an infinity, not a coordinate.
    double v = maximum ? -INFINITY : INFINITY;
    for (const PiecePoint& p : piece.points) {
        v = maximum ? std::max(v, p.position[axis]) : std::min(v, p.position[axis]);
    }
    return v;
}

// Looks at all four arrays, so a piece with no faces but leftover points or source lists does not
// pass as empty.
bool isEmpty(const CellPiece& piece) {
    return piece.points.empty() && piece.vertices.empty() && piece.primitives.empty() &&
           piece.interiorSources.empty();
}

class CellBuild : public testing::Test {
protected:
    // Declared before fracture, whose constructor takes its address: members are built in this
    // order and destroyed in reverse, so the table outlives the part.
    StringsTable strings;
    Fracture fracture{&strings};
};

// Without neighbours no plane cuts the cube, yet the result is an empty piece, not a copy of the
// whole part.
TEST_F(CellBuild, SingleSiteMakesNoPiece) {
    test::setUnitCube(fracture.part);
    const auto pieces = fracture.cut({{0.5, 0.5, 0.5}});
    EXPECT_TRUE(isEmpty(pieces[0]));
    CellScratch scratch;
    // Neither part nor sites were put into these inputs; with no neighbours the count must come
    // out as zero all the same.
    EXPECT_EQ(wholePrimitiveShare(0, {}, CellInputs{}, scratch).primitives, 0);
}

// The bisector is x = 0.5. An offset of 0.1 draws each piece back by 0.1, to x = 0.4 and x = 0.6,
// which leaves a gap of 0.2 and a volume of 0.4 in each piece.
TEST_F(CellBuild, TwoSitesSplitACubeAndOffsetsMoveThePiecesApart) {
    struct Case {
        double offset;
        double gap;
    };
    for (const Case c : {Case{0, 0}, Case{0.1, 0.2}}) {
        SCOPED_TRACE(c.offset);
        test::setUnitCube(fracture.part);
        const auto pieces = fracture.cut({{0.25, 0.5, 0.5}, {0.75, 0.5, 0.5}}, c.offset);
        for (const CellPiece& piece : pieces) {
            EXPECT_TRUE(test::closedPiece(piece));
            EXPECT_NEAR(test::pieceVolume(piece), 0.5 - c.offset, 1e-9);
        }
        EXPECT_NEAR(extent(pieces[1], 0, false) - extent(pieces[0], 0, true), c.gap, 1e-9);
        // The two interior faces lie on the same plane, facing each other.
        for (size_t c0 = 0; c0 < 2; ++c0) {
            // Interior faces follow the primitives cut from the part, and one plane makes one face
            // here, so the last primitive is the interior one.
            const PiecePrimitive& last = pieces[c0].primitives.back();
            EXPECT_EQ(last.interior, 1);
            EXPECT_EQ(last.neighbourSite, static_cast<int32_t>(1 - c0));
        }
    }
}

// Float and Double on primitives are the cases that make a list. An integer attribute, or a float
// one on points, leaves interiorSourceList negative and interiorSources empty, while the geometry
// closes in every case.
TEST_F(CellBuild, InteriorFacesListTheirSourcesOnlyForARealPrimitiveAttribute) {
    struct Case {
        const char* what;
        bool add;
        AttributeOwner owner;
        Storage storage;
        bool lists;
    };
    const Case cases[] = {
        {"no attribute", false, AttributeOwner::Primitive, Storage::Float, false},
        {"primitive float", true, AttributeOwner::Primitive, Storage::Float, true},
        {"primitive double", true, AttributeOwner::Primitive, Storage::Double, true},
        {"primitive integer", true, AttributeOwner::Primitive, Storage::Int, false},
        {"point float", true, AttributeOwner::Point, Storage::Float, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new Detail drops the attribute added by the previous case, which would otherwise still
        // be there and decide this one.
        fracture.part = Detail(&strings);
        test::setUnitCube(fracture.part);
        if (c.add) {
            fracture.part.addAttribute(c.owner, "a", c.storage, 1, 0, nullptr);
        }
        const CellPiece piece = fracture.cut({{0.25, 0.5, 0.5}, {0.75, 0.5, 0.5}})[0];
        const PiecePrimitive& face = piece.primitives.back();
        ASSERT_EQ(face.interior, 1);
        EXPECT_EQ(face.interiorSourceList >= 0, c.lists);
        EXPECT_EQ(piece.interiorSources.size(), c.lists ? 1u : 0u);
        if (c.lists) {
            // The four side quads the face's edges come from.
            EXPECT_EQ(piece.interiorSources[0].size(), 4u);
        }
        EXPECT_TRUE(test::closedPiece(piece));
    }
}

TEST_F(CellBuild, SiteWhoseCellMissesTheBoxMakesNoPiece) {
    test::setUnitCube(fracture.part);
    // The bisectors lie at x = 2.75 and x = 7.5 while the cube ends at x = 1, so site 0 keeps the
    // full volume and the other two cells hold none of it.
    const auto pieces = fracture.cut({{0.5, 0.5, 0.5}, {5, 0.5, 0.5}, {10, 0.5, 0.5}});
    EXPECT_FALSE(isEmpty(pieces[0]));
    EXPECT_TRUE(isEmpty(pieces[1]));
    EXPECT_TRUE(isEmpty(pieces[2]));
    EXPECT_NEAR(test::pieceVolume(pieces[0]), 1.0, 1e-9);
}

TEST_F(CellBuild, OpenPrimitivesGoWholeIntoEveryCellHoldingAVertex) {
    // A polyline across the bisector x = 0.5, a closed triangle across it
    // and a closed triangle entirely beyond the first plane of site 0.
    test::setGeometry(fracture.part,
                      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.9, 0.5, 0}, {0.8, 0.9, 0}},
                      {{{0, 1}, false}, {{0, 1, 2}}, {{3, 4, 5}}});
    // Interior faces are off, so the source lists below hold nothing but primitives that come from
    // the part.
    const auto pieces = fracture.cut({{0.25, 0.5, 0}, {0.75, 0.5, 0}}, 0, false);
    for (size_t c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        ASSERT_FALSE(pieces[c].primitives.empty());
        const PiecePrimitive& line = pieces[c].primitives[0];
        EXPECT_EQ(line.whole, 1);
        EXPECT_EQ(line.vertexCount, 2);
        EXPECT_EQ(line.sourcePrimitive, 0);
        std::vector<int32_t> sources;
        for (const PiecePrimitive& prim : pieces[c].primitives) {
            sources.push_back(prim.sourcePrimitive);
        }
        // Primitives keep the order of the part. The last triangle has its corners at x = 1, 0.9
        // and 0.8, all past 0.5, so only site 1 receives it.
        EXPECT_EQ(sources, c == 0 ? (std::vector<int32_t>{0, 1}) : (std::vector<int32_t>{0, 1, 2}));
    }
    // The whole polyline keeps its points beyond the plane.
    EXPECT_EQ(extent(pieces[0], 0, true), 1.0);
}

// The bisector is x = 1.075. Site 0 holds points of both polylines, which count whole: 3 + 2 = 5
// vertices and 5 points. Site 1 holds only the point at x = 2, so it counts the first polyline
// with all 3 of its vertices. The triangle never counts, being closed and therefore cut instead of
// copied.
TEST_F(CellBuild, WholePrimitiveShareCountsWithoutCopying) {
    test::setGeometry(fracture.part, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}},
                      {{{0, 1, 2}, false}, {{3, 4}, false}, {{0, 1, 3}}});
    fracture.useSites({{0.25, 0.5, 0}, {1.9, 0.5, 0}});
    const CellInputs in = fracture.inputs();
    CellScratch scratch;
    const PieceSize near = wholePrimitiveShare(0, {1}, in, scratch);
    EXPECT_EQ(near.primitives, 2);
    EXPECT_EQ(near.vertices, 5);
    EXPECT_EQ(near.points, 5);
    const PieceSize far = wholePrimitiveShare(1, {0}, in, scratch);
    EXPECT_EQ(far.primitives, 1);
    EXPECT_EQ(far.vertices, 3);
    EXPECT_EQ(far.points, 3);
}

TEST_F(CellBuild, NotANumberNeighbourChangesNothing) {
    test::setUnitCube(fracture.part);
    fracture.useSites({{0.25, 0.5, 0.5}, {NAN, 0.5, 0.5}, {0.75, 0.5, 0.5}});
    const CellInputs in = fracture.inputs();
    CellScratch scratch;
    CellPiece plain;
    CellPiece withNaN;
    buildCellPiece(0, {2}, in, scratch, plain);
    buildCellPiece(0, {1, 2}, in, scratch, withNaN);
    ASSERT_EQ(withNaN.points.size(), plain.points.size());
    ASSERT_EQ(withNaN.primitives.size(), plain.primitives.size());
    for (size_t i = 0; i < plain.points.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            // Compared exactly, not within a tolerance: the extra neighbour must not even change
            // the rounding of a cut.
            EXPECT_EQ(withNaN.points[i].position[k], plain.points[i].position[k]);
        }
    }
    EXPECT_NEAR(test::pieceVolume(withNaN), 0.5, 1e-12);
}

// A square ring: outer [0, 4]^2, hole [1, 3]^2, z in [0, 1], outward quads.
void setSquareRing(Detail& d) {
    // Each layer has the outer corners at 0 to 3 and the hole's corners at 4 to 7; adding 8 gives
    // the same corner at z = 1.
    std::vector<std::array<double, 3>> points;
    for (double z : {0.0, 1.0}) {
        for (const auto& xy :
             {std::array<double, 2>{0, 0}, {4, 0}, {4, 4}, {0, 4}, {1, 1}, {3, 1}, {3, 3}, {1, 3}}) {
            points.push_back({xy[0], xy[1], z});
        }
    }
    std::vector<test::Primitive> quads;
    // Each side gives a bottom quad, a top quad, an outer wall and a hole wall, 16 in all. The
    // modulo closes the ring: for k = 3 the outer edge runs from corner 3 to 0 and the inner one
    // from 7 to 4. Bottom and top wind in opposite senses, and the hole walls face into the hole,
    // so that all normals point away from the solid.
    for (int64_t k = 0; k < 4; ++k) {
        const int64_t o0 = k;
        const int64_t o1 = (k + 1) % 4;
        const int64_t i0 = 4 + k;
        const int64_t i1 = 4 + (k + 1) % 4;
        quads.push_back({{o0, i0, i1, o1}});
        quads.push_back({{o0 + 8, o1 + 8, i1 + 8, i0 + 8}});
        quads.push_back({{o0, o1, o1 + 8, o0 + 8}});
        quads.push_back({{i1, i0, i0 + 8, i1 + 8}});
    }
    test::setGeometry(d, points, quads);
}

TEST_F(CellBuild, RingPiecesCloseOnlyWithInteriorFaces) {
    struct Case {
        const char* what;
        std::vector<std::array<double, 3>> sites;
        bool interior;
        size_t primitives;
        // Zero means that the count is not checked for this case.
        size_t vertices;
        size_t interiorFaces;
        bool closed;
    };
    const std::vector<std::array<double, 3>> halves = {{2, 2, 0.25}, {2, 2, 0.75}};
    // A third site cuts the ring at y = 2.8 after z = 0.5: the quads beyond
    // y = 3 lie outside the cell box but still close the first plane's ring.
    const std::vector<std::array<double, 3>> cutBack = {{2, 2, 0.25}, {2, 2, 0.75}, {2, 3.6, 0.25}};
    const Case cases[] = {
        // Four bottom quads, eight walls halved, and the ring face: 4 + 4
        // corners and the two ends of its bridge.
        {"ring halved, faces on", halves, true, 13, 12 * 4 + 10, 1, true},
        {"ring halved, faces off", halves, false, 12, 12 * 4, 0, false},
        // Three bottom quads and six walls are left. On adds the ring face
        // cut back, in two parts since its bridge at y = 0 to 1 stays and
        // crosses the kept strip, and two end faces on y = 2.8.
        {"ring cut back, faces on", cutBack, true, 13, 0, 4, true},
        {"ring cut back, faces off", cutBack, false, 9, 9 * 4, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setSquareRing(fracture.part);
        const CellPiece piece = fracture.cut(c.sites, 0, c.interior)[0];
        EXPECT_EQ(piece.primitives.size(), c.primitives);
        if (c.vertices > 0) {
            EXPECT_EQ(piece.vertices.size(), c.vertices);
        }
        // Holds in all four cases: eight points at z = 0 and eight at z = 0.5. Cutting at y = 2.8
        // swaps the four far corners of each layer for four points on the cut, and the bridge of
        // the ring face adds none.
        EXPECT_EQ(piece.points.size(), 16u);
        size_t interiorFaces = 0;
        for (const PiecePrimitive& prim : piece.primitives) {
            interiorFaces += prim.interior;
        }
        EXPECT_EQ(interiorFaces, c.interiorFaces);
        EXPECT_EQ(test::closedPiece(piece), c.closed);
        // A volume needs a closed surface, so the open pieces skip it. The strip removed is 4 *
        // 1.2 less the hole's 2 * 0.2, which is 4.4; 7.6 remains, and half of that is 3.8.
        if (c.closed) {
            // The ring's area 12 less the strip beyond y = 2.8 (4.4), times
            // the height 0.5.
            EXPECT_NEAR(test::pieceVolume(piece), c.sites.size() == 2 ? 6.0 : (12 - 4.4) * 0.5, 1e-9);
        }
    }
}

TEST_F(CellBuild, GeometryWhollyBeyondALaterPlaneStillMakesItApply) {
    // The unit cube and a cube beyond x = 2 above z = 0.5. Site 0's planes
    // are z = 0.1 (site 2) and then x = 1 (site 1), on which the unit cube's
    // face lies: only the far cube reaches beyond that plane.
    struct Case {
        bool interior;
        // The primitive on x = 1: an interior face towards site 1, or the
        // cube's own face.
        int32_t neighbourSite;
        uint8_t interiorFlag;
        bool closed;
    };
    for (const Case c : {Case{true, 1, 1, true}, Case{false, -1, 0, false}}) {
        SCOPED_TRACE(c.interior);
        std::vector<std::array<double, 3>> points;
        std::vector<test::Primitive> quads;
        for (const std::array<double, 3> corner : {std::array<double, 3>{0, 0, 0}, {2, 0, 0.5}}) {
            // Index of this cube's first corner, 0 and then 8, added to the quads' corner numbers
            // below.
            const auto o = static_cast<int64_t>(points.size());
            for (int k = 0; k < 8; ++k) {
                // The bits of k choose the corner: bit 0 moves along x, bit 1 along y, bit 2 along
                // z. For k = 5 that is (1, 0, 1) from the cube's origin.
                points.push_back(
                    {corner[0] + (k & 1), corner[1] + ((k >> 1) & 1), corner[2] + ((k >> 2) & 1)});
            }
            for (const std::vector<int64_t>& q : std::vector<std::vector<int64_t>>{
                     {0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}}) {
                quads.push_back({{o + q[0], o + q[1], o + q[2], o + q[3]}});
            }
        }
        test::setGeometry(fracture.part, points, quads);
        const CellPiece piece =
            fracture.cut({{0.5, 0.5, 0.5}, {1.5, 0.5, 0.5}, {0.5, 0.5, -0.3}}, 0, c.interior)[0];
        // Without interior faces the cut at z = 0.1 stays open, so this piece is not closed
        // although its side on x = 1 is still there.
        EXPECT_EQ(test::closedPiece(piece), c.closed);
        EXPECT_LE(extent(piece, 0, true), 1.0);
        int onPlane = 0;
        for (const PiecePrimitive& prim : piece.primitives) {
            bool allOnPlane = true;
            for (const int32_t point : test::pointsOf(piece, prim)) {
                // An exact comparison works because 1.0 is both the cube's own coordinate and the
                // exact midpoint of 0.5 and 1.5.
                allOnPlane = allOnPlane && piece.points[static_cast<size_t>(point)].position[0] == 1.0;
            }
            if (allOnPlane) {
                ++onPlane;
                EXPECT_EQ(prim.neighbourSite, c.neighbourSite);
                EXPECT_EQ(prim.interior, c.interiorFlag);
            }
        }
        // Exactly one: the interior face has to replace the cube's face on that plane. Both
        // together would double the surface, neither would leave a hole.
        EXPECT_EQ(onPlane, 1);
        if (c.closed) {
            EXPECT_NEAR(test::pieceVolume(piece), 0.9, 1e-9);
        }
    }
}

// The cells divide the cube among them, so the volumes must add up to 1, and no point may be
// nearer to another site than to the piece's own. The sum alone would miss a part given to the
// wrong cell.
TEST_F(CellBuild, EveryPieceStaysInsideItsCell) {
    test::setUnitCube(fracture.part);
    const std::vector<std::array<double, 3>> sites = {
        {0.2, 0.3, 0.4}, {0.8, 0.2, 0.7}, {0.5, 0.9, 0.1}, {0.4, 0.6, 0.8}, {0.9, 0.8, 0.3}};
    const auto pieces = fracture.cut(sites);
    double volume = 0;
    for (size_t c = 0; c < sites.size(); ++c) {
        SCOPED_TRACE(c);
        EXPECT_TRUE(test::closedPiece(pieces[c]));
        volume += test::pieceVolume(pieces[c]);
        for (const PiecePoint& p : pieces[c].points) {
            const auto d2 = [&](const std::array<double, 3>& s) {
                return (p.position[0] - s[0]) * (p.position[0] - s[0]) +
                       (p.position[1] - s[1]) * (p.position[1] - s[1]) +
                       (p.position[2] - s[2]) * (p.position[2] - s[2]);
            };
            for (const auto& other : sites) {
                // Points on a cut are equally far from two sites, so rounding can tip the
                // difference either way. Taking roots first makes the tolerance a length, not a
                // squared one.
                EXPECT_LE(std::sqrt(d2(sites[c])) - std::sqrt(d2(other)), 1e-6);
            }
        }
    }
    EXPECT_NEAR(volume, 1.0, 1e-9);
}

}  // namespace
}  // namespace zv::geo::fracture
