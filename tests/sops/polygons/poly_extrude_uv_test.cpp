/*
 * Checks the texture coordinates that an extrusion writes on its side quads against values worked
 * out by hand. A test builds a small input with known coordinates, sets the style, scaling and
 * distance, cooks, and reads the vertices of the last output primitives, where the sides are
 * expected. Small helpers lay out the expected numbers in the same vertex order: component 0 runs
 * from the source ring to the front, component 1 runs around the ring. Further tests cover
 * degenerate loops, attributes that must be left alone, the caps, and open curves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory_tracker.h"
#include "core/type_info.h"
#include "sops/polygons/poly_extrude.h"
#include "sops/polygons/poly_extrude_fixture.h"
#include "sops/sop_test_support.h"

namespace zv::sop_test {
namespace {

using Row = std::vector<double>;

// How the source's vertex attribute "uv" is made.
enum class UVSource {
    TwicePosition,      // 3 floats, twice the point's position
    SharedNeighbour,    // as TwicePosition, plus a neighbour quad at six times
    Constant2,          // 2 floats, (7, 7)
    IntegerTwice,       // 3 ints, twice the point's position
    ConstantNoTexture,  // 3 floats (7, 7, 7) without the texture type
};

class PolyExtrudeUVTest : public polyextrude_test::PolyExtrudeFixture {
public:
    // Every test starts from distance 1 with coordinate generation, sides and front switched on,
    // and changes only what it is about. The back stays unset here, and the test of the caps turns
    // it on for itself.
    void SetUp() override {
        ASSERT_TRUE(node.connect(0, &source, 0));
        set("dist", 1);
        set("genuvs", 1);
        set("outputside", 1);
        set("outputfront", 1);
    }

    // "uv" of every input vertex: its point's position times scale, or
    // times neighbourScale on primitives other than the first; 7 in every
    // component when scale is 0.
    void addUV(geo::Storage storage, int64_t size, int32_t typeInfo, double scale, double neighbourScale) {
        // The input must already have its primitives, because the loop below fills only the
        // vertices that exist now. With a scale other than 0, size may be at most 3, the length of
        // xyz.
        geo::Attribute* a =
            input().addAttribute(geo::AttributeOwner::Vertex, "uv", storage, size, typeInfo, nullptr);
        for (int64_t p = 0; p < input().primitiveCount(); ++p) {
            const geo::PrimitiveInfo info = input().primitiveInfo(p);
            for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
                const math::Vec3<float> pos = position(input(), input().vertexPoint.get(v, 0));
                const double f = p == 0 ? scale : neighbourScale;
                const double xyz[3] = {pos.x * f, pos.y * f, pos.z * f};
                for (int64_t k = 0; k < size; ++k) {
                    // The constant 7 is no multiple of a corner position, so a value carried over
                    // from the source is easy to tell from a generated one.
                    a->setFromDouble(v, k, scale == 0 ? 7.0 : xyz[k]);
                }
            }
        }
    }

    // The unit square in z = 0 (selected), with a unit quad beside it on
    // its edge x = 1 for SharedNeighbour.
    void setSquare(UVSource uv) {
        if (uv == UVSource::SharedNeighbour) {
            // The second quad runs 1, 4, 5, 2 and so shares points 1 and 2 with the first. That
            // makes x = 1 the one edge of the selected square with a neighbour.
            setPolylines(input(), {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}},
                         {{0, 1, 2, 3}, {1, 4, 5, 2}}, true);
        } else {
            setPolylines(input(), {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}, true);
        }
        // Selects the first quad alone, so the neighbour can affect the scale of the wall without
        // growing walls of its own.
        setText(node, "group", "0");
        switch (uv) {
            case UVSource::TwicePosition:
                addUV(geo::Storage::Float, 3, geo::kTypeInfoTexture, 2, 2);
                break;
            case UVSource::SharedNeighbour:
                addUV(geo::Storage::Float, 3, geo::kTypeInfoTexture, 2, 6);
                break;
            case UVSource::Constant2:
                addUV(geo::Storage::Float, 2, geo::kTypeInfoTexture, 0, 0);
                break;
            case UVSource::IntegerTwice:
                addUV(geo::Storage::Int, 3, geo::kTypeInfoTexture, 2, 2);
                break;
            case UVSource::ConstantNoTexture:
                addUV(geo::Storage::Float, 3, geo::kTypeInfoNone, 0, 0);
                break;
        }
    }

    // "uv" of the vertices of the last `quads` primitives, quad by quad.
    std::vector<Row> sideUVs(int64_t quads) const {
        std::vector<Row> rows;
        // Counts back from the end, so the result does not depend on how many cap primitives come
        // before the sides. It relies on the sides being the last primitives of the output.
        for (int64_t p = out().primitiveCount() - quads; p < out().primitiveCount(); ++p) {
            const geo::PrimitiveInfo info = out().primitiveInfo(p);
            for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
                rows.push_back(tupleOf(out(), geo::AttributeOwner::Vertex, "uv", v));
            }
        }
        return rows;
    }
};

// The four vertices of each of the quads between two rings: component 0
// at u0 and u1, component 1 from lower[e] to lower[e + 1] and back along
// upper.
std::vector<Row> expectedWall(double u0, double u1, const Row& lower, const Row& upper) {
    std::vector<Row> rows;
    // A ring of n edges needs n + 1 values, because the closing vertex has one coordinate where
    // the wall starts and another where it ends. Five values therefore give the four quads of a
    // square. Writing the test as e + 1 < size also keeps an empty row from wrapping below zero.
    for (size_t e = 0; e + 1 < lower.size(); ++e) {
        rows.push_back({u0, lower[e], 0});
        rows.push_back({u0, lower[e + 1], 0});
        rows.push_back({u1, upper[e + 1], 0});
        rows.push_back({u1, upper[e], 0});
    }
    return rows;
}

// divisions rows of quads with the same values across on every ring and
// component 0 rising evenly to front.
std::vector<Row> expectedStack(int divisions, double front, const Row& across) {
    std::vector<Row> rows;
    for (int r = 0; r < divisions; ++r) {
        // With 2 divisions and a front of 1 the rows span 0 to 0.5 and 0.5 to 1. The upper edge of
        // one row equals the lower edge of the next.
        for (const Row& row :
             expectedWall(front * r / divisions, front * (r + 1) / divisions, across, across)) {
            rows.push_back(row);
        }
    }
    return rows;
}

void expectRows(const std::vector<Row>& actual, const std::vector<Row>& expected) {
    // The size checks are fatal because the loops index both lists together. They leave only this
    // function, so a calling test goes on with its next case.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        ASSERT_EQ(actual[i].size(), expected[i].size()) << "vertex " << i;
        for (size_t k = 0; k < actual[i].size(); ++k) {
            // The tolerance allows for rounding in float storage and for expected values such as
            // 2/3 that have no exact binary form.
            EXPECT_NEAR(actual[i][k], expected[i][k], 1e-5) << "vertex " << i << " component " << k;
        }
    }
}

// One row of the table below: the parameters to set and the coordinates expected from them. Base
// and top differ only where the inset makes the front ring shorter than the source ring.
struct SquareWall {
    const char* name;
    UVSource uv;
    int style;
    int scaling;
    double dist;
    double inset;
    double front;  // component 0 at the front ring
    Row base;      // component 1 around the source ring
    Row top;       // component 1 around the front ring
};

TEST_F(PolyExtrudeUVTest, SquareWalls) {
    // The perimeter of 4 fitted to a width of 1, which puts a corner at every quarter.
    const Row unit = {0, 0.25, 0.5, 0.75, 1};
    // True lengths centred on 0.5: the perimeter of 4 reaches from 0.5 - 2 to 0.5 + 2 in steps of
    // 1.
    const Row scene = {-1.5, -0.5, 0.5, 1.5, 2.5};
    // In the long rectangular row the distance 8 exceeds the perimeter 4, so everything is scaled
    // by 1/8 and the ring covers 0.5 - 0.25 to 0.5 + 0.25. An inset of 0.25 halves the front edges
    // to 0.5, so the proportional top spans half the width of the base. With incident scale each
    // unit edge has texture length 2, which doubles the scene values. The shared edge counts (3 *
    // 2 + 6) / 4 = 3, so the scale is (2 + 2 + 2 + 3) / 4 = 2.25. Integer storage cuts toward
    // zero: -1.5 becomes -1 and -0.5 becomes 0.
    const SquareWall walls[] = {
        {"unit square fitted", UVSource::TwicePosition, 0, 0, 1, 0, 1, unit, unit},
        {"unit square in scene units", UVSource::TwicePosition, 0, 1, 1, 0, 4, scene, scene},
        {"rectangular in scene units", UVSource::TwicePosition, 1, 1, 1, 0, 1, scene, scene},
        {"long rectangular fitted",
         UVSource::TwicePosition,
         1,
         0,
         8,
         0,
         1,
         {0.25, 0.375, 0.5, 0.625, 0.75},
         {0.25, 0.375, 0.5, 0.625, 0.75}},
        {"proportional with an inset front",
         UVSource::TwicePosition,
         2,
         0,
         1,
         0.25,
         0.25,
         unit,
         {0.25, 0.375, 0.5, 0.625, 0.75}},
        {"out-of-menu values as proportional in scene units",
         UVSource::TwicePosition,
         7,
         5,
         1,
         0.25,
         1,
         scene,
         {-0.5, 0, 0.5, 1, 1.5}},
        {"incident scale of unshared edges",
         UVSource::TwicePosition,
         0,
         2,
         1,
         0,
         8,
         {-3.5, -1.5, 0.5, 2.5, 4.5},
         {-3.5, -1.5, 0.5, 2.5, 4.5}},
        {"incident scale with a shared edge",
         UVSource::SharedNeighbour,
         0,
         2,
         1,
         0,
         9,
         {-4, -1.75, 0.5, 2.75, 5},
         {-4, -1.75, 0.5, 2.75, 5}},
        {"integer storage truncated",
         UVSource::IntegerTwice,
         0,
         1,
         1,
         0,
         4,
         {-1, 0, 0, 1, 2},
         {-1, 0, 0, 1, 2}},
    };
    // Every row sets all four parameters and rebuilds the input, so the order of the rows does not
    // matter.
    for (const SquareWall& w : walls) {
        SCOPED_TRACE(w.name);
        setSquare(w.uv);
        set("uvstyle", w.style);
        set("uvscaling", w.scaling);
        set("dist", w.dist);
        set("inset", w.inset);
        cook();
        expectRows(sideUVs(4), expectedWall(0, w.front, w.base, w.top));
    }
}

// Faces extruded one by one must find the same scales as a connected piece. The expected numbers
// equal those of the two incident rows in the table of square walls.
TEST_F(PolyExtrudeUVTest, IncidentScaleOfFacesAlone) {
    struct Case {
        const char* what;
        UVSource uv;
        double front;
        Row across;
    };
    const Case cases[] = {
        {"unshared edges", UVSource::TwicePosition, 8, {-3.5, -1.5, 0.5, 2.5, 4.5}},
        {"a shared edge", UVSource::SharedNeighbour, 9, {-4, -1.75, 0.5, 2.75, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setSquare(c.uv);
        set("splittype", 0);
        set("uvstyle", 0);
        set("uvscaling", 2);
        cook();
        expectRows(sideUVs(4), expectedWall(0, c.front, c.across, c.across));
    }
}

// Two divisions over four edges give 8 side quads, listed ring by ring from the source to the
// front.
TEST_F(PolyExtrudeUVTest, DivisionRowsFollowTheRings) {
    setSquare(UVSource::TwicePosition);
    set("uvstyle", 0);
    set("uvscaling", 0);
    set("divs", 2);
    cook();
    expectRows(sideUVs(8), expectedStack(2, 1, {0, 0.25, 0.5, 0.75, 1}));
}

TEST_F(PolyExtrudeUVTest, EveryLoopHasItsOwnWall) {
    // Squares of side 1 and 2 apart, each its own piece.
    setPolylines(input(),
                 {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 0, 0}, {7, 0, 0}, {7, 2, 0}, {5, 2, 0}},
                 {{0, 1, 2, 3}, {4, 5, 6, 7}}, true);
    addUV(geo::Storage::Float, 3, geo::kTypeInfoTexture, 2, 2);
    set("uvstyle", 0);
    set("uvscaling", 1);
    cook();
    // Each loop is measured on its own: the perimeter 4 gives a front of 4 and the perimeter 8 a
    // front of 8, both centred on 0.5. The four quads of the first loop must come before those of
    // the second.
    std::vector<Row> expected = expectedWall(0, 4, {-1.5, -0.5, 0.5, 1.5, 2.5}, {-1.5, -0.5, 0.5, 1.5, 2.5});
    for (const Row& r : expectedWall(0, 8, {-3.5, -1.5, 0.5, 2.5, 4.5}, {-3.5, -1.5, 0.5, 2.5, 4.5})) {
        expected.push_back(r);
    }
    expectRows(sideUVs(8), expected);
}

TEST_F(PolyExtrudeUVTest, ZeroLengthLoopCollapsesToTheMiddle) {
    // Without a normal the front stays on the base: every length is 0 and
    // so is the fitting scale.
    setPolylines(input(), {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}}, {{0, 1, 2}}, true);
    addUV(geo::Storage::Float, 3, geo::kTypeInfoTexture, 2, 2);
    set("uvstyle", 1);
    set("uvscaling", 0);
    cook();
    // Fitting has no length to divide by here, so the expected scale is 0. Component 0 stays at 0
    // and component 1 at the centre 0.5, with no infinity or NaN.
    expectRows(sideUVs(3), expectedWall(0, 0, {0.5, 0.5, 0.5, 0.5}, {0.5, 0.5, 0.5, 0.5}));
}

TEST_F(PolyExtrudeUVTest, EveryTextureAttributeGetsThreeComponents) {
    setSquare(UVSource::TwicePosition);
    // A second texture attribute with double storage and a fourth component. The 9 in that
    // component must reach the sides untouched while the first three are replaced.
    geo::Attribute* uvw = input().addAttribute(geo::AttributeOwner::Vertex, "uvw", geo::Storage::Double, 4,
                                               geo::kTypeInfoTexture, nullptr);
    for (int64_t v = 0; v < 4; ++v) {
        uvw->setFromDouble(v, 3, 9);
    }
    set("uvstyle", 0);
    set("uvscaling", 0);
    cook();
    const std::vector<Row> expected = expectedWall(0, 1, {0, 0.25, 0.5, 0.75, 1}, {0, 0.25, 0.5, 0.75, 1});
    expectRows(sideUVs(4), expected);
    const int64_t first = out().primitiveInfo(out().primitiveCount() - 4).start;
    for (size_t i = 0; i < expected.size(); ++i) {
        Row row = expected[i];
        row.push_back(9);
        // Exact comparison works because 0, 0.25, 0.5, 0.75 and 1 have exact binary forms.
        // Stepping on from the first vertex relies on the 16 side vertices being stored in one
        // run.
        EXPECT_EQ(tupleOf(out(), geo::AttributeOwner::Vertex, "uvw", first + static_cast<int64_t>(i)), row)
            << i;
    }
}

TEST_F(PolyExtrudeUVTest, SidesKeepTransferredValuesWhenNothingQualifies) {
    struct Case {
        const char* name;
        UVSource uv;
        const char* toggle;
        // An empty row marks the case with generation switched off, where the expected values vary
        // by vertex instead of being one constant.
        Row value;
    };
    const Case cases[] = {
        {"two components", UVSource::Constant2, "genuvs", {7, 7}},
        {"not a texture attribute", UVSource::ConstantNoTexture, "genuvs", {7, 7, 7}},
        {"generation off", UVSource::TwicePosition, "genuvs", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSquare(c.uv);
        set("genuvs", c.value.empty() ? 0 : 1);
        set("uvstyle", 0);
        set("uvscaling", 0);
        cook();
        const std::vector<Row> rows = sideUVs(4);
        ASSERT_EQ(rows.size(), 16u);
        for (size_t i = 0; i < rows.size(); ++i) {
            if (c.value.empty()) {
                // Each side vertex holds the value of its source vertex:
                // twice a corner of the square.
                ASSERT_EQ(rows[i].size(), 3u);
                // A generated wall would fail here, since the fitted ring has values such as 0.25
                // and 0.75 in component 1.
                EXPECT_TRUE(rows[i][0] == 0 || rows[i][0] == 2) << i;
                EXPECT_TRUE(rows[i][1] == 0 || rows[i][1] == 2) << i;
            } else {
                EXPECT_EQ(rows[i], c.value) << i;
            }
        }
    }
}

TEST_F(PolyExtrudeUVTest, CapsKeepTheirTransferredValues) {
    setSquare(UVSource::TwicePosition);
    set("uvstyle", 0);
    set("uvscaling", 0);
    set("outputback", 1);
    cook();
    // The back and the front copy keep twice their source positions.
    for (int64_t p = 0; p < 2; ++p) {
        // Primitives 0 and 1 are the two caps, as the sides follow them.
        const geo::PrimitiveInfo info = out().primitiveInfo(p);
        for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
            const Row uv = tupleOf(out(), geo::AttributeOwner::Vertex, "uv", v);
            ASSERT_EQ(uv.size(), 3u);
            // The source square lies in z = 0. Coordinates taken from the moved front, one unit
            // away, would not have 0 here.
            EXPECT_EQ(uv[2], 0);
            EXPECT_TRUE(uv[0] == 0 || uv[0] == 2);
        }
    }
}

class PolyExtrudeCurveUVTest : public PolyExtrudeUVTest {
public:
    // The polyline 0 -> (1, 0, 0) -> (3, 0, 0) after `leading` one-point
    // curves at the origin, all selected; with neighbour an unselected
    // polyline over the curve's second segment whose "uv" is six times its
    // positions.
    void setCurve(int leading, bool neighbour) {
        std::vector<std::vector<int64_t>> curves;
        for (int i = 0; i < leading; ++i) {
            curves.push_back({0});
        }
        curves.push_back({0, 1, 2});
        std::string group;
        // Names the leading curves and the polyline but not the neighbour, so two leading curves
        // give "0 1 2".
        for (int i = 0; i <= leading; ++i) {
            group += (i ? " " : "") + std::to_string(i);
        }
        if (neighbour) {
            curves.push_back({1, 2});
        }
        setPolylines(input(), {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}, curves);
        setText(node, "group", group.c_str());
        geo::Attribute* a = input().addAttribute(geo::AttributeOwner::Vertex, "uv", geo::Storage::Float, 3,
                                                 geo::kTypeInfoTexture, nullptr);
        for (int64_t p = 0; p < input().primitiveCount(); ++p) {
            const geo::PrimitiveInfo info = input().primitiveInfo(p);
            // The neighbour, when present, was added last, so it is the last primitive.
            const double f = neighbour && p == input().primitiveCount() - 1 ? 6 : 2;
            for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
                // Only component 0 is written, because the points all lie on the x axis.
                a->setFromDouble(v, 0, f * position(input(), input().vertexPoint.get(v, 0)).x);
            }
        }
    }
};

TEST_F(PolyExtrudeCurveUVTest, StripsRunFromTheLastVertexToTheFirst) {
    struct Case {
        const char* name;
        int leading;
        bool neighbour;
        int style;
        int scaling;
        int divs;
        double front;
        Row across;
    };
    // Fractions 0, 2/3, 1 from the last vertex; length 3 on the source.
    const Case cases[] = {
        {"fitted", 0, false, 0, 0, 1, 1, {0, 2.0 / 3, 1}},
        {"after one-point curves", 2, false, 0, 0, 1, 1, {0, 2.0 / 3, 1}},
        {"two rows", 0, false, 0, 0, 2, 1, {0, 2.0 / 3, 1}},
        {"scene units", 0, false, 0, 1, 1, 3, {-1, 1, 2}},
        {"rectangular in scene units", 0, false, 1, 1, 1, 1, {-1, 1, 2}},
        // Texture length 6 over 3: twice the scene units.
        {"incident scale of unshared segments", 0, false, 1, 2, 1, 2, {-2.5, 1.5, 3.5}},
        // The outer segment blends 4 with the neighbour's 12 to (12 + 12) / 4:
        // texture length 8 over 3.
        {"incident scale with a shared segment", 0, true, 1, 2, 1, 8.0 / 3, {-3.5, 0.5 + 4.0 / 3, 4.5}},
    };
    // Going backwards, the segment of length 2 comes before the one of length 1. In scene units
    // that gives 0.5 - 1.5 = -1, then 1, then 2. At scale 2 the same steps give -2.5, 1.5 and 3.5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setCurve(c.leading, c.neighbour);
        set("uvstyle", c.style);
        set("uvscaling", c.scaling);
        set("divs", c.divs);
        cook();
        expectRows(sideUVs(2 * c.divs), expectedStack(c.divs, c.front, c.across));
        // The first quad starts on the last vertex, at x = 3, towards x = 1.
        const int64_t first = out().primitiveInfo(out().primitiveCount() - 2 * c.divs).start;
        // The coordinates alone would not show a strip whose quads sit on the wrong points, so the
        // positions of the first edge are checked as well.
        EXPECT_EQ(position(out(), out().vertexPoint.get(first, 0)).x, 3);
        EXPECT_EQ(position(out(), out().vertexPoint.get(first + 1, 0)).x, 1);
    }
}

}  // namespace
}  // namespace zv::sop_test
