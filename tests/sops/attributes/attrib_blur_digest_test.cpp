// Every output bit of AttribBlur over a spread of settings, pinned by digest,
// on a mesh of several pieces: a closed torus of quads, a bordered grid of
// quads and triangles, a fan, an open polyline, a polygon with a repeated
// point and a few points in no primitive.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/strings_table.h"
#include "sops/attributes/attrib_blur.h"
#include "sops/sop_digest.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::ParmWrite;
using Owner = geo::AttributeOwner;

// One primitive as point numbers from the builder's list; closed is false for an open polyline.
struct Poly {
    std::vector<int64_t> points;
    bool closed;
};

// Collects points and polygons first and writes them to a detail in one go, because the detail
// needs its total counts before its elements can be filled in.
class MeshBuilder {
public:
    // Returns the new point's number. Numbers run in the order of the calls, so the shape
    // functions below can work out neighbours by adding offsets to the first one.
    int64_t addPoint(double x, double y, double z) {
        points_.push_back({x, y, z});
        return static_cast<int64_t>(points_.size()) - 1;
    }
    void addPoly(std::vector<int64_t> points, bool closed = true) {
        polys_.push_back({std::move(points), closed});
    }

    // Replaces whatever the detail held. The builder itself is not changed.
    void build(geo::Detail& d) const {
        d.clear();
        d.setPointCount(static_cast<int64_t>(points_.size()));
        for (size_t i = 0; i < points_.size(); ++i) {
            for (int k = 0; k < 3; ++k) {
                d.P()->setFromDouble(static_cast<int64_t>(i), k, points_[i][k]);
            }
        }
        int64_t vertices = 0;
        for (const Poly& p : polys_) {
            vertices += static_cast<int64_t>(p.points.size());
        }
        // Vertices are counted per polygon corner, so a point shared by four quads accounts for
        // four vertices.
        d.setVertexAndPrimitiveCounts(vertices, static_cast<int64_t>(polys_.size()));
        int64_t v = 0;
        for (size_t prim = 0; prim < polys_.size(); ++prim) {
            const Poly& p = polys_[prim];
            // Here v is still the polygon's first vertex; the loop below moves it on. A quad
            // followed by a triangle gives start vertices 0 and 4.
            d.setPrimitive(static_cast<int64_t>(prim), v, static_cast<int32_t>(p.points.size()), p.closed);
            for (const int64_t point : p.points) {
                d.setVertexPoint(v++, point);
            }
        }
    }

private:
    std::vector<std::array<double, 3>> points_;
    std::vector<Poly> polys_;
};

void addTorus(MeshBuilder& m, int rows, int cols) {
    // The point at the origin belongs to no primitive. It takes the number before the torus, so
    // the ring points start one later.
    const int64_t first = m.addPoint(0, 0, 0) + 1;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const double u = 2 * M_PI * r / rows;
            const double v = 2 * M_PI * c / cols;
            // The small ripple makes the edges uneven, so that weighting by edge length gives
            // something other than plain averages.
            const double ring = 3 + std::cos(v) + 0.05 * std::sin(7.0 * (r + c));
            m.addPoint(ring * std::cos(u), std::sin(v), ring * std::sin(u));
        }
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // Wraps both directions, so the last row joins the first and the last column joins
            // column 0. That closes the surface and leaves it without a border.
            const auto at = [&](int rr, int cc) {
                return first + (rr % rows) * cols + cc % cols;
            };
            m.addPoly({at(r, c), at(r, c + 1), at(r + 1, c + 1), at(r + 1, c)});
        }
    }
}

// Every third quad split into two triangles, alternating the diagonal.
void addGrid(MeshBuilder& m, int nx, int ny) {
    // Another point in no primitive, placed before the grid's own points.
    const int64_t first = m.addPoint(10, 10, 10) + 1;
    for (int j = 0; j <= ny; ++j) {
        for (int i = 0; i <= nx; ++i) {
            m.addPoint(10 + 0.3 * i, 0.2 * std::sin(0.7 * i + 1.3 * j), 0.3 * j + 0.01 * (i % 3));
        }
    }
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const int64_t a = first + j * (nx + 1) + i;
            // The corners run around the quad. With nx = 40 a row has 41 points, so from corner a
            // the others are at +1, +42 and +41.
            const int64_t b = a + 1, c = a + nx + 2, d = a + nx + 1;
            const int q = j * nx + i;
            // Quad 0 is split along a-c and quad 3 along b-d, while quads 1 and 2 stay whole.
            // Points therefore differ in their number of neighbours.
            if (q % 3 != 0) {
                m.addPoly({a, b, c, d});
            } else if (q % 2 == 0) {
                m.addPoly({a, b, c});
                m.addPoly({a, c, d});
            } else {
                m.addPoly({a, b, d});
                m.addPoly({b, c, d});
            }
        }
    }
}

// Triangles around one centre point, which is joined to each rim point; the rim is the border.
void addFan(MeshBuilder& m, int spokes) {
    const int64_t centre = m.addPoint(-5, 1, 0);
    for (int k = 0; k < spokes; ++k) {
        const double a = 2 * M_PI * k / spokes;
        // Odd spokes are a tenth longer and each rim point sits higher than the one before, so the
        // spokes differ in length.
        m.addPoint(-5 + std::cos(a) * (1 + 0.1 * (k % 2)), 1 + std::sin(a), 0.1 * k);
    }
    for (int k = 0; k < spokes; ++k) {
        // The modulo joins the last spoke back to the first.
        m.addPoly({centre, centre + 1 + k, centre + 1 + (k + 1) % spokes});
    }
}

void addPolylineAndOddPolygon(MeshBuilder& m) {
    std::vector<int64_t> line;
    for (int k = 0; k < 12; ++k) {
        // The height grows with the square of k, so the segments get longer along the line.
        line.push_back(m.addPoint(0.5 * k, -4 + 0.1 * k * k, 2));
    }
    m.addPoly(line, false);
    const int64_t a = m.addPoint(1, 1, -3), b = m.addPoint(2, 1, -3), c = m.addPoint(2, 2, -3);
    // Repeats b in the middle and a at both ends, which gives two edges that run from a point to
    // itself, with zero length.
    m.addPoly({a, b, b, c, a});
    // Two last points in no primitive.
    m.addPoint(7, 7, 7);
    m.addPoint(-7, 7, 7);
}

// Builds the mesh of 2388 points and gives it attributes of 1, 2, 3, 4, 9 and 16 components. The
// order of the shapes is part of the test: the torus ends at point 1080 and the grid at 2352, and
// the group ranges in the case table refer to these numbers. Moving a shape or adding a point
// changes the digests.
void buildInput(geo::Detail& d) {
    MeshBuilder m;
    addTorus(m, 36, 30);
    addGrid(m, 40, 30);
    addFan(m, 17);
    addPolylineAndOddPolygon(m);
    m.build(d);
    const int64_t n = d.pointCount();
    const auto wave = [](int64_t p, int k) {
        return std::sin(0.37 * static_cast<double>(p) + 1.1 * k);
    };
    geo::Attribute* normal = d.addAttribute(Owner::Point, "N", geo::Storage::Float, 3, 0, nullptr);
    geo::Attribute* f = d.addAttribute(Owner::Point, "f", geo::Storage::Double, 1, 0, nullptr);
    geo::Attribute* v2 = d.addAttribute(Owner::Point, "v2", geo::Storage::Float, 2, 0, nullptr);
    geo::Attribute* c4 = d.addAttribute(Owner::Point, "c4", geo::Storage::Float, 4, 0, nullptr);
    geo::Attribute* m9 = d.addAttribute(Owner::Point, "m9", geo::Storage::Double, 9, 0, nullptr);
    geo::Attribute* m16 = d.addAttribute(Owner::Point, "m16", geo::Storage::Float, 16, 0, nullptr);
    geo::Attribute* w = d.addAttribute(Owner::Point, "w", geo::Storage::Float, 1, 0, nullptr);
    geo::Attribute* alpha = d.addAttribute(Owner::Point, "alpha", geo::Storage::Float, 1, 0, nullptr);
    geo::Attribute* id = d.addAttribute(Owner::Point, "id", geo::Storage::Int, 1, 0, nullptr);
    for (int64_t p = 0; p < n; ++p) {
        for (int k = 0; k < 3; ++k) {
            normal->setFromDouble(p, k, wave(p, k));
        }
        // Runs through 13 values between 0 and 1.2 in a jumping order, so neighbouring points
        // differ: points 0, 1 and 2 get 0, 0.2 and 0.4, and point 7 gets 0.1.
        f->setFromDouble(p, 0, static_cast<double>((p * 7919) % 13) * 0.1);
        for (int k = 0; k < 2; ++k) {
            v2->setFromDouble(p, k, wave(p, k + 3));
        }
        for (int k = 0; k < 4; ++k) {
            c4->setFromDouble(p, k, wave(3 * p, k));
        }
        for (int k = 0; k < 9; ++k) {
            m9->setFromDouble(p, k, wave(p + k, k));
        }
        for (int k = 0; k < 16; ++k) {
            m16->setFromDouble(p, k, wave(5 * p, k));
        }
        // The weights stay between 0 and 1.
        w->setFromDouble(p, 0, 0.5 + 0.5 * std::cos(0.11 * static_cast<double>(p)));
        // Shifted down by 0.2, so the values run from about -1.2 to 0.8 and include negative
        // alphas.
        alpha->setFromDouble(p, 0, wave(p, 9) - 0.2);
        // Taken modulo 2383, which leaves the last five points with ids already in use: point 2383
        // gets 0 like point 0, and point 2384 gets 31 like point 1.
        id->setFromDouble(p, 0, static_cast<double>((p * 31) % (n - 5)));
    }
}

// Parameter writes on top of the node's defaults, with the digest of the geometry they must give.
// Setting rest connects a second geometry to input 1.
struct BlurCase {
    const char* label;
    std::vector<ParmWrite> writes;
    bool rest;
    uint64_t digest;
};

// The attributes to smooth, covering the different tuple sizes; the id, weight and alpha
// attributes are left out.
constexpr const char* kAll = "P N f v2 c4 m9 m16";

// The table is built on the first call and shared afterwards. A digest covers the whole output
// geometry, so a change meant to alter the results needs new values here for the cases it touches.
const std::vector<BlurCase>& blurCases() {
    static const std::vector<BlurCase> table = {
        {"defaults", {}, false, 0xf41dca23769963ae},
        {"normals five iterations unpinned",
         {{"attributes", 0, 0, "N"}, {"iterations", 0, 5}, {"pinborder", 0, 0}},
         false,
         0x615e313e47a20e5e},
        {"every tuple size pinned",
         {{"attributes", 0, 0, kAll}, {"iterations", 0, 3}},
         false,
         0xcf5a674ec1a2274e},
        {"volume preserving",
         {{"attributes", 0, 0, kAll}, {"mode", 0, 1}, {"iterations", 0, 4}},
         false,
         0x19775a95ab5f9d5b},
        {"custom steps, group and weights",
         {{"attributes", 0, 0, "N f"},
          {"mode", 0, 2},
          {"oddstepsize", 0, 0.7},
          {"evenstepsize", 0, -0.4},
          {"group", 0, 0, "0-900 1500-2100"},
          {"weightattrib", 0, 0, "w"},
          {"iterations", 0, 3}},
         false,
         0x31cdb6e7f712ec20},
        {"edge length",
         {{"attributes", 0, 0, kAll}, {"method", 0, 1}, {"iterations", 0, 2}, {"pinborder", 0, 0}},
         false,
         0xd5e2e83e479b1e87},
        {"proximity",
         {{"attributes", 0, 0, "N f m16"},
          {"influencetype", 0, 1},
          {"proxrad", 0, 0.6},
          {"maxneigh", 0, 8},
          {"iterations", 0, 2}},
         false,
         0x62bce7d5ac22ec0a},
        {"proximity edge length",
         {{"attributes", 0, 0, "N"},
          {"influencetype", 0, 1},
          {"method", 0, 1},
          {"proxrad", 0, 1.5},
          {"iterations", 0, 2}},
         false,
         0x01af31fde3205d4e},
        {"alpha",
         {{"attributes", 0, 0, "N c4"},
          {"enablealpha", 0, 1},
          {"alphaattrib", 0, 0, "alpha"},
          {"iterations", 0, 2}},
         false,
         0x9ade68b2f2b9c347},
        {"blending",
         {{"attributes", 0, 0, "N"},
          {"enableblending", 0, 1},
          {"originalblend", 0, 0.3},
          {"blurblend", 0, 0.8},
          {"iterations", 0, 3},
          {"group", 0, 0, "10-2000"}},
         false,
         0xfc9ba2a7d97a2fc0},
        {"rest geometry tiled",
         {{"attributes", 0, 0, "N f"}, {"iterations", 0, 2}, {"pinborder", 0, 0}},
         true,
         0x22ef129376f7542d},
    };
    return table;
}

TEST(AttribBlurDigest, OutputsStayBitForBit) {
    for (const BlurCase& c : blurCases()) {
        SCOPED_TRACE(c.label);
        // Each case gets its own string table, sources and node, so no cooked state or parameter
        // carries over. The node is declared after both sources and is therefore destroyed before
        // the geometry it is connected to.
        StringsTable strings;
        sop_test::SourceSop source{&strings};
        buildInput(*source.output());
        sop_test::SourceSop rest{&strings, 10};
        AttribBlur blur{1, TrackedString("attribblur1"), &strings, 0};
        ASSERT_TRUE(blur.connect(0, &source, 0));
        if (c.rest) {
            // The torus alone, under all the points.
            MeshBuilder m;
            // Gives 1081 points against the 2388 of the input, so the rest has to serve more
            // points than it has.
            addTorus(m, 36, 30);
            m.build(*rest.output());
            ASSERT_TRUE(blur.connect(1, &rest, 0));
        }
        // The writes come before the cook, so the one cook sees the complete settings.
        ASSERT_TRUE(sop_test::applyWrites(blur, c.writes));
        ASSERT_EQ(sop_test::cookFailure(blur), "no failure");
        // Guards against pinning a blur that did nothing, for example because an attribute name no
        // longer matches.
        EXPECT_NE(sop_test::geometryDigest(*blur.outputGeo(0)), sop_test::geometryDigest(*source.output()));
        // Compared as hexadecimal text, so a failure prints the value in nearly the form the table
        // uses.
        EXPECT_EQ(sop_test::hexDigest(sop_test::geometryDigest(*blur.outputGeo(0))),
                  sop_test::hexDigest(c.digest));
    }
}

}  // namespace
}  // namespace zv
