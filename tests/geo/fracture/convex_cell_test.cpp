/*
 * Clips a unit box by lists of half-spaces and checks the convex cell that is left: how many
 * faces, how many points on each, their winding, and the neighbour label of the last face. The
 * parameterised cases replay their cuts on one cell and hold each answer of clip against a
 * snapshot taken before it, then pass the result to the shared checks on ranges and normals.
 * Separate tests look at face order after a cut, at the role of eps and at restarting an emptied
 * cell. The last two tests cover the ordering of key and index pairs, where not-a-number keys must
 * have a fixed place too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "geo/fracture/convex_cell.h"
#include "geo/fracture/key_order.h"

namespace zv::geo::fracture {
namespace {

constexpr double kUnit[6] = {0, 0, 0, 1, 1, 1};

// The normal is scaled to unit length but offset is taken as given, so offset is a distance along
// the unit normal. For the plane x + y + z = 2.5 a caller must therefore pass 2.5 / sqrt(3). The
// normal must not be zero, since its length is the divisor.
CutPlane plane(double nx, double ny, double nz, double offset, int32_t neighbour = 7) {
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    return {{nx / length, ny / length, nz / length}, offset, neighbour};
}

struct Cut {
    CutPlane plane;
    // Rows that give only a plane use this value; thin_cap sets its own eps for each of its two
    // cuts.
    double eps = 1e-9;
};

// Outward normal of a face by Newell's rule.
CellPoint faceNormal(const ConvexCell& cell, const CellFace& face) {
    CellPoint n{0, 0, 0};
    // The sum is not normalised: for a flat face its length is twice the area, 2 for a unit
    // square. Callers may test signs and zero components, but must not take it for a unit vector.
    for (int32_t i = 0; i < face.count; ++i) {
        const CellPoint& a = cell.points()[static_cast<size_t>(face.first + i)];
        const CellPoint& b = cell.points()[static_cast<size_t>(face.first + (i + 1) % face.count)];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

// Averages the stored points, where a corner counts once for each face that holds a copy, so this
// is not the centroid. For a convex cell with volume it still lies strictly inside, which is all
// the normal check needs. The cell must have points, or the division is by zero.
CellPoint centre(const ConvexCell& cell) {
    CellPoint c{0, 0, 0};
    for (const CellPoint& p : cell.points()) {
        c.x += p.x;
        c.y += p.y;
        c.z += p.z;
    }
    const double n = static_cast<double>(cell.points().size());
    return {c.x / n, c.y / n, c.z / n};
}

// Ranges contiguous and covering, at least three points, every face
// counter-clockwise seen from outside (its normal away from the centre).
void expectWellFormed(const ConvexCell& cell) {
    int32_t next = 0;
    const CellPoint c = centre(cell);
    for (const CellFace& face : cell.faces()) {
        // Each face must start where the one before it ended. Together with the size check after
        // the loop this rules out gaps, overlaps and points that belong to no face.
        EXPECT_EQ(face.first, next);
        EXPECT_GE(face.count, 3);
        next += face.count;
        const CellPoint n = faceNormal(cell, face);
        const CellPoint& p = cell.points()[static_cast<size_t>(face.first)];
        // Projects the vector from the centre to a point of the face onto the face's normal. The
        // strict comparison also rejects a face without area, whose normal is zero.
        EXPECT_GT(n.x * (p.x - c.x) + n.y * (p.y - c.y) + n.z * (p.z - c.z), 0);
    }
    EXPECT_EQ(static_cast<size_t>(next), cell.points().size());
}

std::vector<double> flatPoints(const ConvexCell& cell) {
    std::vector<double> out;
    for (const CellPoint& p : cell.points()) {
        out.insert(out.end(), {p.x, p.y, p.z});
    }
    return out;
}

// One row: the cuts are applied in order to a unit box, and the other fields describe the cell
// after the last of them. Zero faces means the cell must be empty.
struct ClipCase {
    const char* name;
    std::vector<Cut> cuts;
    size_t faces;
    std::vector<int32_t> faceCounts;  // empty: not checked
    int32_t lastNeighbour;            // -2: not checked
};

class ConvexCellClip : public testing::TestWithParam<ClipCase> {};

TEST_P(ConvexCellClip, LeavesTheExpectedFaces) {
    const ClipCase& c = GetParam();
    ConvexCell cell;
    cell.initBox(kUnit);
    for (const Cut& cut : c.cuts) {
        // Copied out because clip changes the cell in place. The later comparison is exact, so a
        // clip that shifts even one coordinate has to answer true.
        const std::vector<double> before = flatPoints(cell);
        const size_t facesBefore = cell.faces().size();
        const bool changed = cell.clip(cut.plane, cut.eps);
        // The answer says whether anything of the cell moved or went.
        EXPECT_EQ(changed, flatPoints(cell) != before || cell.faces().size() != facesBefore);
    }
    // Fatal, because the checks below read faces().back(), which needs at least one face.
    ASSERT_EQ(cell.faces().size(), c.faces);
    EXPECT_EQ(cell.empty(), c.faces == 0);
    if (c.faces == 0) {
        EXPECT_TRUE(cell.points().empty());
        return;
    }
    expectWellFormed(cell);
    if (!c.faceCounts.empty()) {
        std::vector<int32_t> counts;
        for (const CellFace& f : cell.faces()) {
            counts.push_back(f.count);
        }
        EXPECT_EQ(counts, c.faceCounts);
    }
    if (c.lastNeighbour != -2) {
        EXPECT_EQ(cell.faces().back().neighbour, c.lastNeighbour);
    }
}

// A plane keeps the side where the normal times the point is at most offset. So "half" keeps x <=
// 0.5, "beyond" keeps x >= 2 and thus nothing, and "beyond_and_on" keeps x >= 1, where only a flat
// side of the box remains and counts as empty. In "touching" and "on_band_only" the plane is 1e-12
// and 1e-10 away from the side x = 1, both within the eps of 1e-9, so the box stays whole and its
// last face keeps neighbour -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvexCellClip,
    testing::Values(
        ClipCase{"box", {}, 6, {4, 4, 4, 4, 4, 4}, -1},
        ClipCase{"half", {{plane(1, 0, 0, 0.5)}}, 6, {4, 4, 4, 4, 4, 4}, 7},
        ClipCase{"touching", {{plane(1, 0, 0, 1.0 + 1e-12)}}, 6, {4, 4, 4, 4, 4, 4}, -1},
        ClipCase{"on_band_only", {{plane(1, 0, 0, 1.0 - 1e-10)}}, 6, {4, 4, 4, 4, 4, 4}, -1},
        ClipCase{"beyond", {{plane(-1, 0, 0, -2)}}, 0, {}, -2},
        ClipCase{"beyond_and_on", {{plane(-1, 0, 0, -1)}}, 0, {}, -2},
        // The corner (1, 1, 1) cut off: three faces lose it to a pentagon,
        // a triangular cap.
        ClipCase{"corner", {{plane(1, 1, 1, 2.5 / std::sqrt(3.0))}}, 7, {4, 5, 4, 5, 4, 5, 3}, 7},
        // Through the corners (1, 0, 0), (0, 1, 0), (0, 0, 1): the cap
        // merges their repeated copies into a triangle.
        ClipCase{"through_corners", {{plane(1, 1, 1, 1 / std::sqrt(3.0))}}, 4, {3, 3, 3, 3}, 7},
        // A slab 1e-8 thin cut across with eps 1e-6: its cap would have two
        // distinct points and is not made; the y-max face is gone.
        ClipCase{"thin_cap",
                 {{plane(1, 0, 0, 1e-8, 3), 1e-12}, {plane(0, 1, 0, 0.5), 1e-6}},
                 5,
                 {4, 4, 4, 4, 4},
                 3},
        ClipCase{"empty_stays", {{plane(-1, 0, 0, -2)}, {plane(1, 0, 0, 0.5)}}, 0, {}, -2},
        ClipCase{"slab", {{plane(1, 0, 0, 0.75)}, {plane(-1, 0, 0, -0.25, 3)}}, 6, {4, 4, 4, 4, 4, 4}, 3}),
    [](const testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

TEST(ConvexCell, HalfBoxKeepsTheOrderAndMakesTheCapCounterClockwiseFromPlusX) {
    ConvexCell cell;
    cell.initBox(kUnit);
    cell.clip(plane(1, 0, 0, 0.5), 1e-9);
    // The cut drops the x-max face and appends the cap, so the five surviving faces keep their box
    // label of -1 in front and the plane's 7 comes last.
    const std::vector<int32_t> neighbours{-1, -1, -1, -1, -1, 7};
    std::vector<int32_t> got;
    for (const CellFace& f : cell.faces()) {
        got.push_back(f.neighbour);
    }
    EXPECT_EQ(got, neighbours);
    for (const CellPoint& p : cell.points()) {
        EXPECT_LE(p.x, 0.5);
    }
    const CellFace& cap = cell.faces().back();
    const CellPoint n = faceNormal(cell, cap);
    EXPECT_GT(n.x, 0);
    EXPECT_NEAR(n.y, 0, 1e-12);
    EXPECT_NEAR(n.z, 0, 1e-12);
    for (int32_t i = 0; i < cap.count; ++i) {
        EXPECT_DOUBLE_EQ(cell.points()[static_cast<size_t>(cap.first + i)].x, 0.5);
    }
    // The x-min face stays whole at x = 0.
    const CellFace& xmin = cell.faces()[4];
    for (int32_t i = 0; i < xmin.count; ++i) {
        EXPECT_EQ(cell.points()[static_cast<size_t>(xmin.first + i)].x, 0.0);
    }
}

// A corner just past eps is cut off, one within eps is not, both after an
// earlier cut changed the cell.
TEST(ConvexCell, CornerCutDependsOnlyOnEps) {
    struct Case {
        const char* what;
        // How far the corner sticks out past the plane, measured along the plane's normal; a
        // negative value puts the plane beyond the corner.
        double past;
        bool cuts;
    };
    const double eps = 1e-9;
    const Case cases[] = {
        {"three eps past", 3 * eps, true},
        {"half an eps past", 0.5 * eps, false},
        {"on the corner", 0, false},
        {"short of the corner", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConvexCell cell;
        cell.initBox(kUnit);
        // Moves the farthest corner along (1, 1, 1) from (1, 1, 1) to (1, 0.75, 1), so the second
        // cut meets a point that clipping made and not one of the box's own.
        ASSERT_TRUE(cell.clip(plane(0, 1, 0, 0.75), eps));
        // The corner (1, 0.75, 1) lies sqrt(3) * 2.75 / 3 along (1, 1, 1).
        const double corner = (1 + 0.75 + 1) / std::sqrt(3.0);
        const size_t faces = cell.faces().size();
        EXPECT_EQ(cell.clip(plane(1, 1, 1, corner - c.past), eps), c.cuts);
        // Cutting off a single corner takes no face away and adds one cap.
        EXPECT_EQ(cell.faces().size(), c.cuts ? faces + 1 : faces);
        expectWellFormed(cell);
    }
}

TEST(ConvexCell, InitBoxRestartsAUsedCell) {
    ConvexCell cell;
    cell.initBox(kUnit);
    // Keeps x >= 2, which leaves nothing of the unit box.
    cell.clip(plane(-1, 0, 0, -2), 1e-9);
    ASSERT_TRUE(cell.empty());
    const double box[6] = {-1, -2, -3, 1, 2, 3};
    cell.initBox(box);
    ASSERT_EQ(cell.faces().size(), 6u);
    // Points are not shared between faces: six faces with four corners each store 24.
    ASSERT_EQ(cell.points().size(), 24u);
    // z-min face: corners 0, 3, 2, 1.
    EXPECT_EQ(cell.points()[0].x, -1);
    // The face runs (-1, -2), (-1, 2), (1, 2), (1, -2) in x and y, which is clockwise from above,
    // so its normal points down and out of the box.
    EXPECT_EQ(cell.points()[0].y, -2);
    EXPECT_EQ(cell.points()[1].y, 2);
    EXPECT_EQ(cell.points()[2].x, 1);
    EXPECT_EQ(cell.points()[0].z, -3);
    expectWellFormed(cell);
}

TEST(KeyIndexOrder, SortsByKeyThenIndexWithNanLast) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    TrackedVector<KeyIndex> list{{nan, 1},  {2.0, 5}, {inf, 0}, {2.0, 3},
                                 {-inf, 9}, {nan, 0}, {0.5, 8}, {2.0, 4}};
    sortKeyIndex(list);
    // The first 0 belongs to the key infinity and the second to a not-a-number key. The three keys
    // of 2.0 were given with indices 5, 3, 4 and must come out as 3, 4, 5.
    const std::vector<int32_t> indices{9, 8, 3, 4, 5, 0, 0, 1};
    std::vector<int32_t> got;
    for (const KeyIndex& k : list) {
        got.push_back(k.index);
    }
    EXPECT_EQ(got, indices);
    EXPECT_TRUE(std::isnan(list[6].key));
    EXPECT_TRUE(std::isnan(list[7].key));
    // With a plain < on doubles, not-a-number would be neither less nor greater than any key and
    // so count as equal to all of them, which is no valid order for sorting.
    EXPECT_FALSE(keyIndexLess({nan, 2}, {1.0, 3}));
    EXPECT_TRUE(keyIndexLess({1.0, 3}, {nan, 2}));
    EXPECT_TRUE(keyIndexLess({nan, 2}, {nan, 3}));
}

TEST(KeyIndexOrder, ManyNanKeysStayInsideTheList) {
    TrackedVector<KeyIndex> list;
    // Every third key is not-a-number and the others repeat 17 values, so both kinds of tie occur
    // many times. A comparison that is no strict weak order may send a standard sort outside its
    // range on such input.
    for (int32_t i = 0; i < 2000; ++i) {
        list.push_back(
            {i % 3 == 0 ? std::numeric_limits<double>::quiet_NaN() : static_cast<double>(i % 17), i});
    }
    sortKeyIndex(list);
    for (size_t i = 1; i < list.size(); ++i) {
        EXPECT_FALSE(keyIndexLess(list[i], list[i - 1]));
    }
}

}  // namespace
}  // namespace zv::geo::fracture
