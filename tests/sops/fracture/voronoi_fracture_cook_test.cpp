/*
 * Cooks VoronoiFracture on closed meshes and judges the result by measuring it: volume, area,
 * closedness, nearest site, blended attributes and primitive counts. A test fills the two source
 * nodes first, sets parameters, and then calls cook(), which returns the node's own output. The
 * per-primitive cell, neighbour and interior arrays are read from the node's cook buffers, so they
 * describe the latest cook. Sites are mostly joined pair by pair with edges, so the cutting is
 * tested without depending on a triangulation to find neighbours.
 */
#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/memory_tracker.h"
#include "sops/fracture/voronoi_fracture.h"
#include "sops/generators/sphere.h"
#include "sops/sop_test_support.h"

namespace zv::sop_test {
namespace {

using Points = std::vector<std::array<double, 3>>;

// Sites whose every pair is joined by an edge: with "useexisting" every
// other site is a neighbour, always a correct neighbour list.
void setCookLinkedSites(geo::Detail& d, const Points& sites) {
    std::vector<std::vector<int64_t>> edges;
    // Starting b at a + 1 gives each pair one edge and joins no site to itself: 3 sites give
    // {0,1}, {0,2} and {1,2}, while a single site gives no edge.
    for (size_t a = 0; a < sites.size(); ++a) {
        for (size_t b = a + 1; b < sites.size(); ++b) {
            edges.push_back({static_cast<int64_t>(a), static_cast<int64_t>(b)});
        }
    }
    setPolylines(d, sites, edges, false);
}

// Draws x, y and z in that order from one generator, so the same seed, count and box give the same
// sites again within one build. The box bounds the sites, not the shape: in the thick tube a site
// may fall in the hole or outside the wall.
Points randomSites(uint32_t seed, int count, const PointBounds& box) {
    std::mt19937 rng(seed);
    Points sites;
    for (int i = 0; i < count; ++i) {
        std::array<double, 3> p{};
        for (int k = 0; k < 3; ++k) {
            p[k] = std::uniform_real_distribution<double>(box.min[k], box.max[k])(rng);
        }
        sites.push_back(p);
    }
    return sites;
}

// A closed tube of radii 1 and 0.5 along z in [0, 1], n segments.
void setThickTube(geo::Detail& d, int n) {
    Points points;
    // Rings 0 and 1 are the outer circle at z = 0 and z = 1, rings 2 and 3 the inner circle at the
    // same heights. Point i of a ring has index ring * n + i, which the quads below rely on.
    for (int ring = 0; ring < 4; ++ring) {
        const double r = ring < 2 ? 1.0 : 0.5;
        const double z = ring % 2;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n;
            points.push_back({r * std::cos(a), r * std::sin(a), z});
        }
    }
    // The modulo closes the tube: with n = 12, at(1, 12) gives 12, the first point of ring 1,
    // where a plain sum would give 24, the first point of ring 2.
    const auto at = [n](int ring, int i) {
        return static_cast<int64_t>(ring * n + (i % n));
    };
    std::vector<std::vector<int64_t>> quads;
    // Corner order matters: two quads that share an edge walk it in opposite directions, which a
    // consistently oriented surface needs. The outer wall runs from at(1, i) to at(1, i + 1), and
    // the top comes back from at(1, i + 1) to at(1, i). Turning one quad round breaks this on its
    // four edges.
    for (int i = 0; i < n; ++i) {
        quads.push_back({at(0, i), at(1, i), at(1, i + 1), at(0, i + 1)});  // outer wall
        quads.push_back({at(2, i), at(2, i + 1), at(3, i + 1), at(3, i)});  // inner wall
        quads.push_back({at(1, i), at(3, i), at(3, i + 1), at(1, i + 1)});  // top
        quads.push_back({at(0, i), at(0, i + 1), at(2, i + 1), at(2, i)});  // bottom
    }
    setPolylines(d, points, quads, true);
}

// Sums the cross products of consecutive corners; half the length of the sum is the area of a
// planar polygon, concave ones included. A unit square sums to length 2 and gives 1, and a
// primitive with fewer than three points adds 0. Widening one factor makes each product a double.
double surfaceArea(const geo::Detail& d) {
    double area = 0;
    for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
        const std::vector<int64_t> pts = primPoints(d, prim);
        std::array<double, 3> n{0, 0, 0};
        for (size_t k = 0; k < pts.size(); ++k) {
            const auto a = position(d, pts[k]);
            const auto b = position(d, pts[(k + 1) % pts.size()]);
            n[0] += double{a.y} * b.z - double{a.z} * b.y;
            n[1] += double{a.z} * b.x - double{a.x} * b.z;
            n[2] += double{a.x} * b.y - double{a.y} * b.x;
        }
        area += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    }
    return area;
}

// Wires both inputs and sets the triangulation menu to 3, the entry that takes neighbours from the
// edges between the sites. Tests only have to fill the two sources before they cook.
class VoronoiFractureCook : public testing::Test {
protected:
    VoronoiFractureCook()
        : source(&strings, 9), sites(&strings, 10), node(3, TrackedString("vf"), &strings, 0) {
        node.connect(0, &source, 0);
        node.connect(1, &sites, 0);
        setParm(node, "triangulation", 0, 3);
    }

    // A fatal assertion cannot be used in a function that returns a value, so a failed cook is
    // recorded and the test goes on. The reference is to the node's own output; a test that
    // compares two cooks copies the first result before it starts the second.
    const geo::Detail& cook() {
        EXPECT_EQ(cookFailure(node), "no failure");
        return *node.outputGeo(0);
    }

    // Every piece closed, the volume kept, every point in its own cell.
    void expectSoundPieces(const Points& cellSites, double tolerance) {
        const double volume = enclosedVolume(*source.output());
        const geo::Detail& out = cook();
        EXPECT_TRUE(closedAndConsistent(out));
        // The allowed error is 1e-6 up to a volume of 1 and grows with the volume beyond that: the
        // 12-segment tube encloses 2.25, so it may differ by 2.25e-6. The absolute value keeps the
        // tolerance positive if the orientation makes the volume negative.
        EXPECT_NEAR(enclosedVolume(out), volume, 1e-6 * std::max(1.0, std::fabs(volume)));
        const auto& cells = node.cookBuffers()->primitiveCells;
        // The loop indexes cells by primitive number, so a length mismatch has to stop the check
        // here.
        ASSERT_EQ(static_cast<int64_t>(cells.size()), out.primitiveCount());
        for (int64_t prim = 0; prim < out.primitiveCount(); ++prim) {
            const auto& own = cellSites[static_cast<size_t>(cells[static_cast<size_t>(prim)])];
            for (const int64_t p : primPoints(out, prim)) {
                const auto x = position(out, p);
                const auto distance = [&](const std::array<double, 3>& s) {
                    return std::sqrt((x.x - s[0]) * (x.x - s[0]) + (x.y - s[1]) * (x.y - s[1]) +
                                     (x.z - s[2]) * (x.z - s[2]));
                };
                for (const auto& other : cellSites) {
                    // A point on a cut is equally far from two sites, so rounding can put it
                    // slightly on the other side. Comparing distances rather than their squares
                    // makes the tolerance a length.
                    ASSERT_LE(distance(own) - distance(other), tolerance) << "primitive " << prim;
                }
            }
        }
    }

    // The string table comes first because the nodes are built with its address, and the fracture
    // node comes last so that it is destroyed before the sources it is connected to.
    StringsTable strings;
    SourceSop source;
    SourceSop sites;
    VoronoiFracture node;
};

TEST_F(VoronoiFractureCook, ClosedShapesCutByRandomSites) {
    Sphere sphere(11, TrackedString("sphere"), &strings, 0);
    struct Case {
        const char* what;
        int sites;
        uint32_t seed;
    };
    const Case cases[] = {{"box", 12, 1}, {"sphere", 10, 2}, {"thick tube", 9, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string what = c.what;
        if (what == "box") {
            setUnitCube(*source.output());
        } else if (what == "sphere") {
            sphere.cook();
            *source.output() = *sphere.outputGeo(0);
        } else {
            setThickTube(*source.output(), 12);
        }
        // The checks on the pieces only mean something for a closed input, so a broken test shape
        // ends the test before the fracture is blamed.
        ASSERT_TRUE(closedAndConsistent(*source.output()));
        const Points cellSites = randomSites(c.seed, c.sites, pointBounds(*source.output()));
        setCookLinkedSites(*sites.output(), cellSites);
        expectSoundPieces(cellSites, 1e-5);
    }
}

TEST_F(VoronoiFractureCook, BlendsFollowTheCutPositions) {
    // Point and vertex attributes linear in x, and a primitive attribute
    // per face. One bisector cuts each edge once, so every cut point and
    // vertex blends two sources and carries its own x (further cuts may
    // pass four sources and are no longer linear); every interior face
    // takes a mean of the face values.
    setThickTube(*source.output(), 12);
    geo::Detail& d = *source.output();
    geo::Attribute* px = d.addAttribute(geo::AttributeOwner::Point, "px", geo::Storage::Float, 1, 0, nullptr);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        px->setFromDouble(p, 0, position(d, p).x);
    }
    geo::Attribute* vx =
        d.addAttribute(geo::AttributeOwner::Vertex, "vx", geo::Storage::Double, 1, 0, nullptr);
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        vx->setFromDouble(v, 0, position(d, d.vertexPoint.get(v, 0)).x);
    }
    geo::Attribute* face =
        d.addAttribute(geo::AttributeOwner::Primitive, "face", geo::Storage::Float, 1, 0, nullptr);
    // Faces get the values 1 to 4 in turn, so a mean of them, however weighted, stays within 1 and
    // 4. That is the range checked on the output.
    for (int64_t f = 0; f < d.primitiveCount(); ++f) {
        face->setFromDouble(f, 0, 1.0 + static_cast<double>(f % 4));
    }
    setCookLinkedSites(*sites.output(), {{-0.3, 0.1, 0.4}, {0.4, -0.2, 0.6}});
    const geo::Detail& out = cook();
    const geo::Attribute* opx = out.findAttribute(geo::AttributeOwner::Point, "px");
    const geo::Attribute* ovx = out.findAttribute(geo::AttributeOwner::Vertex, "vx");
    const geo::Attribute* oface = out.findAttribute(geo::AttributeOwner::Primitive, "face");
    ASSERT_TRUE(opx && ovx && oface);
    for (int64_t p = 0; p < out.pointCount(); ++p) {
        ASSERT_NEAR(opx->getAsDouble(p, 0), position(out, p).x, 1e-5) << "point " << p;
    }
    for (int64_t v = 0; v < out.vertexCount(); ++v) {
        ASSERT_NEAR(ovx->getAsDouble(v, 0), position(out, out.vertexPoint.get(v, 0)).x, 1e-5)
            << "vertex " << v;
    }
    int64_t interior = 0;
    const auto& flags = node.cookBuffers()->interiorFlags;
    for (int64_t f = 0; f < out.primitiveCount(); ++f) {
        const double value = oface->getAsDouble(f, 0);
        EXPECT_GE(value, 1.0 - 1e-6);
        EXPECT_LE(value, 4.0 + 1e-6);
        interior += flags[static_cast<size_t>(f)];
    }
    // Makes sure the range check above has covered interior faces; without a cut it would pass on
    // copied input faces alone.
    EXPECT_GT(interior, 0);
}

// With interior surfaces off, the pieces are open shells that divide the input surface among them.
// Their areas must add up to the input area, so a lost or doubled part of a face shows, and no
// primitive may carry the interior flag.
TEST_F(VoronoiFractureCook, WithoutInteriorFacesTheSurfaceIsShared) {
    setThickTube(*source.output(), 10);
    const double area = surfaceArea(*source.output());
    setCookLinkedSites(*sites.output(), randomSites(4, 8, pointBounds(*source.output())));
    setParm(node, "createinteriorsurfaces", 0, 0);
    const geo::Detail& out = cook();
    EXPECT_NEAR(surfaceArea(out), area, 1e-5 * area);
    for (const uint8_t flag : node.cookBuffers()->interiorFlags) {
        EXPECT_EQ(flag, 0);
    }
}

TEST_F(VoronoiFractureCook, OneThreadGivesTheSameResult) {
    setThickTube(*source.output(), 16);
    setCookLinkedSites(*sites.output(), randomSites(5, 14, pointBounds(*source.output())));
    geo::Detail all(&strings);
    all = cook();
    {
        // Limits TBB to one thread until the end of this block, so the second cook runs serially
        // while the first ran with the default parallelism. The first result was copied because
        // cook() returns the node's own output.
        tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
        expectSameGeometry(cook(), all, 0);
    }
}

TEST_F(VoronoiFractureCook, NotANumberSitesChangeNothing) {
    setUnitCube(*source.output());
    Points cellSites = randomSites(6, 6, pointBounds(*source.output()));
    setCookLinkedSites(*sites.output(), cellSites);
    geo::Detail plain(&strings);
    plain = cook();
    // The bad sites go at the end so that the six good ones keep the numbers 0 to 5 and both
    // results can be compared directly. One is partly and one wholly not a number, and both are
    // linked to the good sites by edges.
    cellSites.push_back({NAN, 0.5, 0.5});
    cellSites.push_back({NAN, NAN, NAN});
    setCookLinkedSites(*sites.output(), cellSites);
    expectSameGeometry(cook(), plain, 0);
}

TEST_F(VoronoiFractureCook, KeptPartIsMergedBackAndCooksCounted) {
    // The cube's six faces: the group fractures the first three.
    setUnitCube(*source.output());
    // The bisector of these two sites is the plane x = 0.5. With interior surfaces off, the counts
    // below contain only input faces and their halves.
    setCookLinkedSites(*sites.output(), {{0.25, 0.5, 0.5}, {0.75, 0.5, 0.5}});
    setParm(node, "createinteriorsurfaces", 0, 0);
    const int32_t before = node.cookCount();
    setText(node, "group", "0-2");
    const geo::Detail& some = cook();
    EXPECT_EQ(node.cookCount(), before + 1);
    // Faces 0 and 1 (z-min, z-max) are cut in two; face 2 (y-min) too; the
    // three unselected faces follow whole.
    EXPECT_EQ(some.primitiveCount(), 6 + 3);
    // Every face: the four faces across x = 0.5 are cut in two.
    setText(node, "group", "*");
    // Four faces in two halves make 8, and the faces at x = 0 and x = 1 stay whole, which gives
    // 10.
    EXPECT_EQ(cook().primitiveCount(), 10);
    // A group of nothing: no pieces, the whole input comes back.
    setText(node, "group", "99");
    const geo::Detail& none = cook();
    EXPECT_EQ(none.primitiveCount(), 6);
    EXPECT_EQ(none.pointCount(), 8);
    EXPECT_EQ(node.cookCount(), before + 3);
}

// A single site has no pair and so no bisector: the cube keeps its six faces, and each has -1 as
// its neighbour because no other cell lies across it.
TEST_F(VoronoiFractureCook, NoNeighbourMeansAPlainCopy) {
    setUnitCube(*source.output());
    sites.setPoints({{0.5, 0.5, 0.5}});
    const geo::Detail& out = cook();
    EXPECT_EQ(out.primitiveCount(), 6);
    EXPECT_EQ(std::vector<int32_t>(node.cookBuffers()->primitiveNeighbours.begin(),
                                   node.cookBuffers()->primitiveNeighbours.end()),
              std::vector<int32_t>(6, -1));
}

}  // namespace
}  // namespace zv::sop_test
