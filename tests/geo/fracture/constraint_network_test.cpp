/*
 * Checks the steps that turn named pieces of geometry into a network of points joined by links.
 * Primitives are grouped into pieces by name, links between pieces are found from coincident
 * borders or from the neighbour recorded for each face, and the network gets one point per piece,
 * at its centre, and one primitive per link. Links hold positions in the piece list, not piece
 * numbers, so the list must keep its order from grouping to writing. Points must be written before
 * links, because the rest lengths are measured between them.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "detail_fixtures.h"
#include "geo/fracture/constraint_network.h"

namespace zv::geo::fracture {
namespace {

using test::Primitive;
using Points = std::vector<std::array<double, 3>>;

// Puts all primitives into one piece and leaves its number and cell unset, as the centre tests
// don't look at them.
ConstraintPiece wholePiece(const Detail& d) {
    ConstraintPiece piece;
    for (int64_t p = 0; p < d.primitiveCount(); ++p) {
        piece.primitives.push_back(p);
    }
    return piece;
}

// Takes the points by value, so the caller's list, such as the constant kTetra, stays unchanged.
Points shifted(Points points, double dx) {
    for (auto& p : points) {
        p[0] += dx;
    }
    return points;
}

// Its centre is the mean of the four corners, 3 / 4 on each axis.
const Points kTetra = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {0, 0, 3}};

// The expected centre goes from the strongest measure to the weakest: volume for a closed surface,
// area for an open one, the mean of the vertices where there is no area, and the origin where
// there are no vertices.
TEST(ConstraintNetworkTest, PieceCentres) {
    const Points cube = {{4, -1, -1}, {6, -1, -1}, {6, 1, -1}, {4, 1, -1},
                         {4, -1, 1},  {6, -1, 1},  {6, 1, 1},  {4, 1, 1}};
    const std::vector<Primitive> cubeFaces = {{{0, 3, 2, 1}}, {{4, 5, 6, 7}}, {{0, 1, 5, 4}},
                                              {{1, 2, 6, 5}}, {{2, 3, 7, 6}}, {{3, 0, 4, 7}}};
    struct Case {
        const char* what;
        Points points;
        std::vector<Primitive> prims;
        std::array<double, 3> centre;
    };
    // The quad splits into triangles of area 2 and 6 with centres at x = 8/3 and 4/3, so x is
    // (16/3 + 8) / 8 = 5/3. The same points as an open polyline give the plain mean, 2. The inward
    // tetrahedron has negative signed volume, which must cancel out of its centre. In the last
    // case four faces meet at the edge of points 2 and 6, so area decides: (24 * 1 + 10 * 2.5) /
    // 34 = 49/34, where volume would give 1.3.
    const Case cases[] = {
        {"closed cube by volume", cube, cubeFaces, {5, 0, 0}},
        {"inward tetrahedron by volume",
         kTetra,
         {{{0, 1, 2}}, {{0, 3, 1}}, {{0, 2, 3}}, {{1, 3, 2}}},
         {0.75, 0.75, 0.75}},
        {"open quad by area",
         {{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {0, 3, 0}},
         {{{0, 1, 2, 3}}},
         {5.0 / 3, 13.0 / 12, 0}},
        {"polyline by vertex mean",
         {{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {0, 3, 0}},
         {{{0, 1, 2, 3}, false}},
         {2, 1, 0}},
        {"degenerate faces by vertex mean",
         {{0, 0, 0}, {1, 0, 0}, {5, 0, 0}},
         {{{0, 1, 2}}, {{2, 1, 0}}},
         {2, 0, 0}},
        {"no vertices at the origin", {{3, 3, 3}}, {{{}}, {{}}}, {0, 0, 0}},
        {"two boxes on one edge by area",
         {{0, 0, 0},
          {2, 0, 0},
          {2, 2, 0},
          {0, 2, 0},
          {0, 0, 2},
          {2, 0, 2},
          {2, 2, 2},
          {0, 2, 2},
          {3, 2, 0},
          {3, 3, 0},
          {2, 3, 0},
          {3, 2, 2},
          {3, 3, 2},
          {2, 3, 2}},
         {{{0, 3, 2, 1}},
          {{4, 5, 6, 7}},
          {{0, 1, 5, 4}},
          {{1, 2, 6, 5}},
          {{2, 3, 7, 6}},
          {{3, 0, 4, 7}},
          {{2, 10, 9, 8}},
          {{6, 11, 12, 13}},
          {{2, 8, 11, 6}},
          {{8, 9, 12, 11}},
          {{9, 10, 13, 12}},
          {{10, 2, 6, 13}}},
         {49.0 / 34, 49.0 / 34, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StringsTable strings;
        Detail d(&strings);
        test::setGeometry(d, c.points, c.prims);
        // The points are small whole numbers, so the tolerance only has to cover rounding in the
        // sums and divisions.
        const std::array<double, 3> got = pieceCentre(d, wholePiece(d));
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(got[k], c.centre[k], 1e-6) << "axis " << k;
        }
    }
}

// Two unit quads in the plane z = 0, the second starting at x = 1 + gap
// and dy higher, each its own piece (numbers 0 and 1) and name.
void setQuadPair(Detail& d, double gap, double dy, bool second = true) {
    Points points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    std::vector<Primitive> prims = {{{0, 1, 2, 3}}};
    if (second) {
        const double x = 1 + gap;
        // The second quad has points of its own even where the positions coincide, so a link can
        // only be found by comparing positions, not point indices.
        points.insert(points.end(), {{x, dy, 0}, {x + 1, dy, 0}, {x + 1, dy + 1, 0}, {x, dy + 1, 0}});
        prims.push_back({{4, 5, 6, 7}});
    }
    test::setGeometry(d, points, prims);
    Attribute* names = d.addAttribute(AttributeOwner::Primitive, "name", Storage::String, 1, 0, nullptr);
    for (int64_t p = 0; p < d.primitiveCount(); ++p) {
        std::get<PageAttribute<int>>(names->values).set(p, 0, names->addString("piece" + std::to_string(p)));
    }
}

TEST(ConstraintNetworkTest, BorderLinksNeedCoincidentEdges) {
    struct Case {
        const char* what;
        double gap;
        double dy;
        bool second;
        std::vector<ConstraintLink> links;
    };
    // For these unit quads the tolerance lies between 5e-6 and 2e-5. With dy = 1 the second quad
    // starts at (1, 1), so the two touch in that corner but share no edge. Border links name the
    // later piece first, {1, 0}, unlike the interior links tested below.
    const Case cases[] = {
        {"shared edge", 0, 0, true, {{1, 0}}},       {"5e-6 apart", 5e-6, 0, true, {{1, 0}}},
        {"2e-5 apart", 2e-5, 0, true, {}},           {"one corner only", 0, 1, true, {}},
        {"the input's own border", 0, 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StringsTable strings;
        Detail d(&strings);
        setQuadPair(d, c.gap, c.dy, c.second);
        TrackedVector<int32_t> numbers;
        // Each primitive is a piece of its own, so its index serves as its number and also as its
        // position in the list.
        for (int32_t p = 0; p < d.primitiveCount(); ++p) {
            numbers.push_back(p);
        }
        const TrackedVector<ConstraintPiece> list = groupConstraintPieces(d, numbers, {});
        ASSERT_EQ(static_cast<int64_t>(list.size()), d.primitiveCount());
        const TrackedVector<ConstraintLink> links = borderLinks(d, list, numbers);
        EXPECT_EQ(std::vector<ConstraintLink>(links.begin(), links.end()), c.links);
    }
}

TEST(ConstraintNetworkTest, InteriorLinksRunFromTheSmallerPiece) {
    // Three pieces in a row; the middle one has a face towards each side,
    // and the last one's face names a piece number nobody carries.
    TrackedVector<ConstraintPiece> list(3);
    list[0].primitives = {0};
    list[1].primitives = {1, 2, 3};
    list[2].primitives = {4, 5};
    // Numbers that differ from the list positions show which of the two a link holds.
    list[0].number = 10;
    list[1].number = 11;
    list[2].number = 12;
    // Both lists have one entry per primitive. Primitive 0 names number 11, which is list position
    // 1, and gives {0, 1}; primitive 2 names 12 and gives {1, 2}. Primitives 1 and 4 see the same
    // contacts from the higher side and add nothing. Primitive 3 has neighbour -1 and is skipped
    // although its clip entry, 12, exists; primitive 5 names 99, which matches no piece.
    const TrackedVector<int32_t> neighbours = {1, 0, 2, -1, 1, 7};
    const TrackedVector<int32_t> clip = {11, 10, 12, 12, 11, 99};
    const TrackedVector<ConstraintLink> links = interiorLinks(list, neighbours, clip);
    EXPECT_EQ(std::vector<ConstraintLink>(links.begin(), links.end()),
              (std::vector<ConstraintLink>{{0, 1}, {1, 2}}));
}

TEST(ConstraintNetworkTest, InteriorLinksTakeEachNeighbourOnce) {
    // The first piece meets the second through faces in two runs with the
    // third's between them.
    TrackedVector<ConstraintPiece> list(3);
    list[0].primitives = {0, 1, 2, 3, 4};
    list[1].primitives = {5};
    list[2].primitives = {6};
    list[0].number = 0;
    list[1].number = 1;
    list[2].number = 2;
    // The first piece meets 1, 1, 2, 1, 1. Comparing only with the neighbour seen last would add
    // {0, 1} again after the 2, so the check must cover all neighbours already linked.
    const TrackedVector<int32_t> neighbours = {1, 1, 2, 1, 1, 0, 0};
    const TrackedVector<int32_t> clip = {1, 1, 2, 1, 1, 0, 0};
    const TrackedVector<ConstraintLink> links = interiorLinks(list, neighbours, clip);
    EXPECT_EQ(std::vector<ConstraintLink>(links.begin(), links.end()),
              (std::vector<ConstraintLink>{{0, 1}, {0, 2}}));
}

TEST(ConstraintNetworkTest, GroupsLongRunsOfNamesInOrderOfFirstUse) {
    // Runs of names across many primitives, names coming back after others
    // and runs crossing every few thousand primitives.
    StringsTable strings;
    Detail d(&strings);
    constexpr int64_t kPrimitives = 20000;
    // Grouping needs only names, so the primitives are open, have one vertex each and share a
    // single point.
    d.setPointCount(1);
    d.setVertexAndPrimitiveCounts(kPrimitives, kPrimitives);
    for (int64_t p = 0; p < kPrimitives; ++p) {
        d.setVertexPoint(p, 0);
        d.setPrimitive(p, p, 1, false);
    }
    Attribute* names = d.addAttribute(AttributeOwner::Primitive, "name", Storage::String, 1, 0, nullptr);
    const char* const text[] = {"c", "a", "b", "a", "d", "c"};
    // The lengths add up to 20000. The first "a" covers primitive 4095 alone and "b" starts at
    // 4096; "a" and "c" return later and must join their earlier pieces.
    const int64_t runLength[] = {4095, 1, 7000, 3, 5000, 3901};
    std::vector<int32_t> expectedPiece;
    TrackedVector<int32_t> numbers;
    TrackedVector<int32_t> cells;
    const int32_t pieceOf[] = {0, 1, 2, 1, 3, 0};
    for (size_t k = 0; k < std::size(text); ++k) {
        for (int64_t i = 0; i < runLength[k]; ++i) {
            const auto p = static_cast<int64_t>(numbers.size());
            std::get<PageAttribute<int>>(names->values).set(p, 0, names->addString(text[k]));
            // Number and cell change with the run, not the name, so the two runs of "c" carry 10
            // and 15. This shows which run a piece takes them from.
            numbers.push_back(static_cast<int32_t>(10 + k));
            cells.push_back(static_cast<int32_t>(k));
            expectedPiece.push_back(pieceOf[k]);
        }
    }
    ASSERT_EQ(static_cast<int64_t>(numbers.size()), kPrimitives);
    const TrackedVector<ConstraintPiece> list = groupConstraintPieces(d, numbers, cells);
    ASSERT_EQ(list.size(), 4u);
    // The run in which each piece's name first appears; the piece keeps the number and cell of
    // that run, so "d" has 14 and 4.
    const int32_t firstRun[] = {0, 1, 2, 4};
    for (size_t s = 0; s < list.size(); ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(list[s].number, 10 + firstRun[s]);
        EXPECT_EQ(list[s].cell, firstRun[s]);
        std::vector<int64_t> expected;
        // Scanning upwards gives the expected order too: "c" holds 0 to 4094 and then 16099 to
        // 19999.
        for (int64_t p = 0; p < kPrimitives; ++p) {
            if (expectedPiece[static_cast<size_t>(p)] == static_cast<int32_t>(s)) {
                expected.push_back(p);
            }
        }
        EXPECT_EQ(std::vector<int64_t>(list[s].primitives.begin(), list[s].primitives.end()), expected);
    }
}

TEST(ConstraintNetworkTest, GroupsByNameAndBuildsTheNetwork) {
    StringsTable strings;
    Detail d(&strings);
    // Two tetrahedra four units apart, named "b" and then "a".
    Points points = kTetra;
    const Points far = shifted(kTetra, 4);
    points.insert(points.end(), far.begin(), far.end());
    std::vector<Primitive> prims;
    for (const int64_t base : {0, 4}) {
        // These faces wind outwards, the opposite of the tetrahedron in PieceCentres.
        for (const auto& f : std::vector<std::vector<int64_t>>{{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}}) {
            prims.push_back({{base + f[0], base + f[1], base + f[2]}});
        }
    }
    test::setGeometry(d, points, prims);
    Attribute* names = d.addAttribute(AttributeOwner::Primitive, "name", Storage::String, 1, 0, nullptr);
    // "b" comes before "a", so sorting by name, number or cell instead of first use would swap the
    // pieces and fail the checks below.
    const char* const text[] = {"b", "b", "b", "b", "a", "a", "a", "a"};
    for (int64_t p = 0; p < 8; ++p) {
        std::get<PageAttribute<int>>(names->values).set(p, 0, names->addString(text[p]));
    }
    const TrackedVector<int32_t> numbers = {5, 5, 5, 5, 2, 2, 2, 2};
    const TrackedVector<int32_t> cells = {1, 1, 1, 1, 0, 0, 0, 0};
    const TrackedVector<ConstraintPiece> list = groupConstraintPieces(d, numbers, cells);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].number, 5);
    EXPECT_EQ(list[0].cell, 1);
    EXPECT_EQ(std::vector<int64_t>(list[1].primitives.begin(), list[1].primitives.end()),
              (std::vector<int64_t>{4, 5, 6, 7}));
    Detail network(&strings);
    writeConstraintPoints(network, d, list);
    // This call gets no pieces, only the network and the pairs, so the positions have to be in the
    // network already.
    writeConstraintLinks(network, {{0, 1}});
    ASSERT_EQ(network.pointCount(), 2);
    ASSERT_EQ(network.primitiveCount(), 1);
    // The second tetrahedron is the first moved by 4, so its centre is at 0.75 + 4 and the rest
    // length is 4.
    EXPECT_NEAR(network.P()->getAsDouble(1, 0), 4.75, 1e-6);
    const Attribute* pointNames = network.findAttribute(AttributeOwner::Point, "name");
    ASSERT_TRUE(pointNames);
    std::string name;
    strings.get(static_cast<int32_t>(pointNames->getAsDouble(1, 0)), name);
    EXPECT_EQ(name, "a");
    const Attribute* rest = network.findAttribute(AttributeOwner::Primitive, "restlength");
    ASSERT_TRUE(rest);
    EXPECT_NEAR(rest->getAsDouble(0, 0), 4, 1e-6);
    // The link's second vertex refers to point 1, the second piece of the pair.
    EXPECT_EQ(network.vertexPoint.get(1, 0), 1);
}

TEST(ConstraintNetworkTest, RestLengthsAreTheDistancesOfTheWrittenPoints) {
    // Two open triangles far from the origin: their centres, rounded to the
    // floats of "P", move by far more than a float step of the distance.
    StringsTable strings;
    Detail d(&strings);
    test::setGeometry(d, {{1000, 0, 0}, {1001, 0, 0}, {1000, 1, 0}, {1000, 0, 1}, {1002, 0, 1}, {1000, 2, 1}},
                      {{{0, 1, 2}}, {{3, 4, 5}}});
    Attribute* names = d.addAttribute(AttributeOwner::Primitive, "name", Storage::String, 1, 0, nullptr);
    for (int64_t p = 0; p < 2; ++p) {
        std::get<PageAttribute<int>>(names->values).set(p, 0, names->addString("piece" + std::to_string(p)));
    }
    const TrackedVector<ConstraintPiece> list = groupConstraintPieces(d, {0, 1}, {});
    ASSERT_EQ(list.size(), 2u);
    Detail network(&strings);
    writeConstraintPoints(network, d, list);
    writeConstraintLinks(network, {{0, 1}});
    // A triangle's centre by area equals the mean of its corners: (1000 + 1001 + 1000) / 3 for the
    // first x and (1000 + 1002 + 1000) / 3 for the second.
    const double centres[2][3] = {{1000 + 1.0 / 3, 1.0 / 3, 0}, {1000 + 2.0 / 3, 2.0 / 3, 1}};
    double squared = 0;
    for (int k = 0; k < 3; ++k) {
        for (int s = 0; s < 2; ++s) {
            EXPECT_EQ(network.P()->getAsDouble(s, k), static_cast<float>(centres[s][k])) << s << " " << k;
        }
        // Near 1000 neighbouring floats are about 6e-5 apart, near the distance of about 1.1 only
        // about 1.2e-7. A length taken from the unrounded centres could therefore miss the exact
        // comparison below, so the stored positions are read back.
        const double delta = network.P()->getAsDouble(1, k) - network.P()->getAsDouble(0, k);
        squared += delta * delta;
    }
    const Attribute* rest = network.findAttribute(AttributeOwner::Primitive, "restlength");
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->getAsDouble(0, 0), static_cast<float>(std::sqrt(squared)));
}

}  // namespace
}  // namespace zv::geo::fracture
