// Every output bit of Scatter over a spread of settings, pinned by digest:
// any change to its passes that moves a point, reorders the points or
// changes a value, an attribute or a group shows here.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "sops/points/scatter.h"
#include "sops/sop_test_support.h"
#include "support/detail_digest.h"

namespace zv::sop_test {
namespace {

using geo::AttributeOwner;

// A bumpy 9 x 6 grid of quads, the last row split into triangles, with
// point normals, vertex uvs, a primitive colour and count, a detail value
// and groups of primitives and points.
void setSurface(geo::Detail& d) {
    // Seven rows of ten points, stored row by row, so the point at column i and row j has index j
    // * 10 + i. The polygons below rely on that layout.
    std::vector<std::array<double, 3>> points;
    for (int j = 0; j <= 6; ++j) {
        for (int i = 0; i <= 9; ++i) {
            points.push_back({double(i), double(j), 0});
        }
    }
    std::vector<std::vector<int64_t>> polygons;
    for (int j = 0; j < 6; ++j) {
        for (int i = 0; i < 9; ++i) {
            // Lower left corner of the cell; a + 1 is to its right, a + 10 above it and a + 11
            // diagonally opposite. Cell (2, 1) has a = 12 and uses points 12, 13, 23 and 22.
            const int64_t a = j * 10 + i;
            if (j < 5) {
                polygons.push_back({a, a + 1, a + 11, a + 10});
            } else {
                // Both triangles share the diagonal from a to a + 11 and run in the same direction
                // as the quads. The five quad rows give primitives 0 to 44 and this row gives 45
                // to 62.
                polygons.push_back({a, a + 1, a + 11});
                polygons.push_back({a + 11, a + 10, a});
            }
        }
    }
    setPolylines(d, points, polygons, true);
    geo::Attribute* n = d.addAttribute(AttributeOwner::Point, "N", geo::Storage::Float, 3, 0, nullptr);
    geo::ElementGroup* low = d.addGroup(AttributeOwner::Point, "low", false, false);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        const double x = d.P()->getAsDouble(p, 0);
        const double y = d.P()->getAsDouble(p, 1);
        // Only z is changed, after x and y have been read, so the tests on y here and the uvs
        // below still see the flat grid.
        d.P()->setFromDouble(p, 2, 0.5 * std::sin(0.8 * x) * std::cos(1.1 * y));
        n->setFromDouble(p, 0, 0.1 * x);
        n->setFromDouble(p, 2, 1);
        if (y < 2) {
            low->add(p);
        }
    }
    geo::Attribute* uv = d.addAttribute(AttributeOwner::Vertex, "uv", geo::Storage::Float, 2, 0, nullptr);
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        // The uv comes from the vertex's point, so polygons that meet at a point agree there and
        // the texture has no seams. Dividing by 9 and 6 maps the grid onto the unit square.
        const int64_t p = d.vertexPoint.get(v, 0);
        uv->setFromDouble(v, 0, d.P()->getAsDouble(p, 0) / 9);
        uv->setFromDouble(v, 1, d.P()->getAsDouble(p, 1) / 6);
    }
    geo::Attribute* cd = d.addAttribute(AttributeOwner::Primitive, "Cd", geo::Storage::Float, 3, 0, nullptr);
    geo::Attribute* count =
        d.addAttribute(AttributeOwner::Primitive, "count", geo::Storage::Int, 1, 0, nullptr);
    geo::ElementGroup* left = d.addGroup(AttributeOwner::Primitive, "left", false, false);
    for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
        cd->setFromDouble(prim, 0, 0.01 * static_cast<double>(prim));
        cd->setFromDouble(prim, 1, 0.5);
        // The counts cycle through 0 to 4, so primitives 0, 5, 10 and so on ask for no points and
        // have to be passed over. The 63 counts add up to 123.
        count->setFromDouble(prim, 0, static_cast<double>(prim % 5));
        // In the quad rows this picks the four leftmost columns. The triangle row has 18
        // primitives, so there it picks 45 to 48 and 54 to 57, which are two separate stretches.
        if (prim % 9 < 4) {
            left->add(prim);
        }
    }
    geo::Attribute* scale =
        d.addAttribute(AttributeOwner::Detail, "scale", geo::Storage::Double, 1, 0, nullptr);
    scale->setFromDouble(0, 0, 2.5);
}

// An open polyline of 160 points, a closed polygon of 9 and a segment of
// 2, with an interpolated point value, a string per point, vertex uvs, a
// primitive colour and count, and a group of points.
void setCurves(geo::Detail& d) {
    std::vector<std::array<double, 3>> points;
    std::vector<int64_t> line;
    for (int k = 0; k < 160; ++k) {
        const double t = 0.05 * k;
        line.push_back(static_cast<int64_t>(points.size()));
        points.push_back({t, std::sin(2 * t), 0.3 * std::cos(3 * t)});
    }
    std::vector<int64_t> polygon;
    // Nine steps of 0.6981317 add up to 6.283, one full turn. The radius alternates between 1.7
    // and 1.0, which makes the outline concave, and the rising z keeps it from being flat.
    for (int k = 0; k < 9; ++k) {
        const double a = 0.6981317 * k;
        const double r = k % 2 ? 1.0 : 1.7;
        polygon.push_back(static_cast<int64_t>(points.size()));
        points.push_back({3 + r * std::cos(a), 4 + r * std::sin(a), 0.1 * k});
    }
    // The indices are taken before the two points are appended, so they name the points about to
    // be added: 169 and 170.
    const std::vector<int64_t> segment = {static_cast<int64_t>(points.size()),
                                          static_cast<int64_t>(points.size()) + 1};
    points.push_back({0, 5, 1});
    points.push_back({2, 6, 0});
    setPolylines(d, points, {line, polygon, segment});
    // Closes the polygon that was just built as an open line. Its vertices start at 160, right
    // after those of the long polyline, so changing that length means changing this number too.
    d.setPrimitive(1, 160, 9, true);
    geo::Attribute* w = d.addAttribute(AttributeOwner::Point, "w", geo::Storage::Float, 1, 0, nullptr);
    geo::Attribute* name = d.addAttribute(AttributeOwner::Point, "name", geo::Storage::String, 1, 0, nullptr);
    // A string attribute holds an integer per point that refers to a string added to the
    // attribute. Both strings are added once, and the loop stores only their references.
    auto& names = std::get<geo::PageAttribute<int>>(name->values);
    const int32_t labels[] = {name->addString("even"), name->addString("odd")};
    geo::ElementGroup* far = d.addGroup(AttributeOwner::Point, "far", false, false);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        w->setFromDouble(p, 0, 0.25 * static_cast<double>(p % 7));
        names.set(p, 0, labels[p % 2]);
        if (d.P()->getAsDouble(p, 0) > 2.5) {
            far->add(p);
        }
    }
    geo::Attribute* uv = d.addAttribute(AttributeOwner::Vertex, "uv", geo::Storage::Float, 2, 0, nullptr);
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        // Only the first component is written. It runs over all 171 vertices from 0 to 1.7, so it
        // leaves the unit range and goes on rising from one primitive to the next.
        uv->setFromDouble(v, 0, 0.01 * static_cast<double>(v));
    }
    geo::Attribute* cd = d.addAttribute(AttributeOwner::Primitive, "Cd", geo::Storage::Float, 3, 0, nullptr);
    geo::Attribute* count =
        d.addAttribute(AttributeOwner::Primitive, "count", geo::Storage::Int, 1, 0, nullptr);
    for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
        cd->setFromDouble(prim, 0, 0.3 * static_cast<double>(prim));
        // The polyline, the polygon and the segment ask for 40, 70 and 100 points, so the shortest
        // primitive is the most crowded.
        count->setFromDouble(prim, 0, static_cast<double>(40 + 30 * prim));
    }
}

// One cook to pin: the parameters that differ from the node's defaults, numbers apart from texts
// because they are set by different calls, and the digest expected of the output. The name only
// labels failures.
struct Case {
    const char* name;
    std::vector<std::pair<const char*, double>> numbers;
    std::vector<std::pair<const char*, const char*>> texts;
    uint64_t digest;
};

const std::vector<std::pair<const char*, double>> kEveryOutput = {{"useprimnumattrib", 1},
                                                                  {"useprimuvwattrib", 1},
                                                                  {"useoutputdensityattrib", 1},
                                                                  {"useoutputradiusattrib", 1},
                                                                  {"useoutputidattrib", 1}};

// Takes its list by value and appends to that copy. The output switches come last, so they win
// over an entry of the same name when the numbers are applied in order.
std::vector<std::pair<const char*, double>> withEveryOutput(std::vector<std::pair<const char*, double>> v) {
    v.insert(v.end(), kEveryOutput.begin(), kEveryOutput.end());
    return v;
}

// Cooks each case on the surface that build makes, twice: the second cook
// reuses the scratch of the first and gives the same bits.
template <size_t N>
void expectDigests(const Case (&cases)[N], void (*build)(geo::Detail&)) {
    for (const Case& c : cases) {
        // Built anew for each case, so no setting, scratch or output carries over. The table is
        // declared first because source and node are given its address, and it must outlive both.
        StringsTable strings;
        SourceSop source(&strings);
        Scatter node(12, TrackedString("scatter1"), &strings, 0);
        ASSERT_TRUE(node.connect(0, &source, 0));
        build(*source.output());
        for (const auto& [name, value] : c.numbers) {
            setParm(node, name, 0, value);
        }
        for (const auto& [name, text] : c.texts) {
            setText(node, name, text);
        }
        // An assertion that fails here returns from the function and skips the remaining cases,
        // while a wrong digest below is only recorded, so one run reports every digest that
        // changed.
        ASSERT_EQ(cookFailure(node), "no failure") << c.name;
        // Guards against pinning the digest of an empty output.
        EXPECT_GT(node.outputGeo(0)->pointCount(), 0) << c.name;
        // Must be taken before the second cook, which writes to the same output.
        const uint64_t first = test::digestOf(*node.outputGeo(0));
        EXPECT_EQ(first, c.digest) << c.name;
        ASSERT_EQ(cookFailure(node), "no failure") << c.name;
        // Compared with the first cook and not with the pinned value, so a fault in reusing the
        // scratch shows up separately from a changed result.
        EXPECT_EQ(test::digestOf(*node.outputGeo(0)), first) << c.name;
    }
}

TEST(ScatterDigest, OutputsStayBitForBit) {
    // A deliberate change to the node's output needs new digests here, and the failure message
    // prints the value that was found. Parameters, attributes and groups named in the cases must
    // match what setSurface builds, such as count, left and uv.
    const Case cases[] = {
        {"defaults", {}, {}, 9382515454864506262ull},
        {"count, ids and radii, unrelaxed",
         {{"relaxpoints", 0}, {"npts", 5000}, {"useoutputidattrib", 1}, {"useoutputradiusattrib", 1}},
         {},
         13288075391898084311ull},
        {"every output, in order",
         withEveryOutput({{"relaxpoints", 0}, {"randomizeorder", 0}, {"npts", 3000}}),
         {},
         9077698509249339407ull},
        {"density",
         withEveryOutput({{"forcetotal", 0}, {"densityscale", 40}, {"relaxpoints", 0}}),
         {},
         14295012297731566488ull},
        {"count per primitive",
         {{"generateby", 1}, {"relaxiterations", 3}},
         {{"primcountattrib", "count"}},
         17638328722176657969ull},
        {"a group, seeded",
         withEveryOutput({{"seed", 3.5}, {"npts", 2000}}),
         {{"group", "left"},
          {"pointattribs", "N"},
          {"vertattribs", "uv"},
          {"primattribs", "*"},
          {"detailattribs", "*"}},
         11953851807782869745ull},
        {"texture space",
         {{"generateby", 2}, {"relaxpoints", 0}, {"npts", 1500}},
         {},
         18381633340155565000ull},
    };
    expectDigests(cases, setSurface);
}

TEST(ScatterDigest, CurvesAndPolygonsStayBitForBit) {
    // The same kinds of settings on curves, where length takes the place of area, beside a closed
    // polygon. Asking for all point attributes brings in the strings and the interpolated w
    // together.
    const Case cases[] = {
        {"defaults", {}, {}, 12858823179811138767ull},
        {"every output, unrelaxed, in order",
         withEveryOutput({{"relaxpoints", 0}, {"randomizeorder", 0}, {"npts", 2500}}),
         {{"pointattribs", "*"}, {"vertattribs", "*"}, {"primattribs", "*"}},
         9938545153465409481ull},
        {"every output, relaxed",
         withEveryOutput({{"npts", 1200}, {"relaxiterations", 4}}),
         {{"pointattribs", "*"}, {"vertattribs", "*"}, {"primattribs", "*"}},
         6697459983444422829ull},
        {"count per primitive",
         {{"generateby", 1}, {"relaxiterations", 3}},
         {{"primcountattrib", "count"}},
         17362914103135762163ull},
    };
    expectDigests(cases, setCurves);
}

}  // namespace
}  // namespace zv::sop_test
