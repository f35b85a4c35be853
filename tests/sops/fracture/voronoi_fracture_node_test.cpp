/*
 * Checks the node from outside and through its cook buffers: parameter ranges, menu conditions,
 * outputs, failure messages, how sites are read, and which cells become neighbours in each
 * triangulation mode. Most tests are tables of rows that set parameters or inputs, cook, and
 * compare the failure text or the buffers. cookFailure runs the cook and gives its message, with
 * "no failure" for success, so buffers are read after it. Neighbours are worked out from the
 * interior faces of the cut rather than from a stored list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/memory_tracker.h"
#include "nodes/params/parm.h"
#include "nodes/params/type_codes.h"
#include "sops/fracture/voronoi_fracture.h"
#include "sops/sop_test_support.h"

namespace zv::sop_test {
namespace {

// The node starts unconnected here, because some tests need it that way; a test that cooks real
// input calls connectBoth first.
class VoronoiFractureNodeTest : public testing::Test {
protected:
    VoronoiFractureNodeTest()
        : source(&strings, 9), sites(&strings, 10), node(3, TrackedString("voronoifracture1"), &strings, 0) {}

    // Gives both sources small placeholder geometry and wires them. Tests put their own points or
    // mesh in afterwards, and calling it again resets the geometry as well, which the limit test
    // does for each row.
    void connectBoth() {
        source.setPoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        sites.setPoints({{0, 0, 0}, {1, 1, 1}});
        node.connect(0, &source, 0);
        node.connect(1, &sites, 0);
    }

    // The nodes are built with the address of the string table, so it is declared before them and
    // destroyed after them.
    StringsTable strings;
    SourceSop source;
    SourceSop sites;
    VoronoiFracture node;
};

TEST_F(VoronoiFractureNodeTest, FloatRanges) {
    struct Case {
        const char* name;
        double set, stored;
    };
    // The two cusp angles are clamped to 0 to 180 when set, so 200 reads back as 180. The cut
    // plane offset has no such clamp: -2 and 25 come back unchanged.
    const Case cases[] = {{"interiorcuspangle", -5, 0}, {"interiorcuspangle", 200, 180},
                          {"exteriorcuspangle", -1, 0}, {"exteriorcuspangle", 181, 180},
                          {"cutplaneoffset", -2, -2},   {"cutplaneoffset", 25, 25}};
    for (const Case& c : cases) {
        setParm(node, c.name, 0, c.set);
        EXPECT_EQ(node.findParm(c.name)->evalNumeric(0), c.stored) << c.name << " " << c.set;
    }
}

TEST_F(VoronoiFractureNodeTest, ConditionsFollowTheirParameters) {
    struct Case {
        const char* parm;
        double value;
        const char* of;
        bool disable;
        // The result of the chosen condition, not the state of the control: true means disabled
        // when disable is set, and hidden otherwise.
        bool expected;
    };
    // Applied in order on one node: each row sees the writes above it.
    const Case cases[] = {
        {"namemethod", 0, "fracturenamespace", true, true},
        {"namemethod", 1, "fracturenamespace", true, false},
        {"computeinteriornormals", 0, "interiorcuspangle", false, true},
        {"computeinteriornormals", 1, "interiorcuspangle", false, false},
        {"computeexteriornormals", 2, "exteriorcuspangle", true, true},
        {"computeexteriornormals", 1, "exteriorcuspangle", true, false},
        {"outputinteriorgroup", 0, "mergegroups", false, false},
        {"outputinteriorgroup", 0, "attribnameprefix", true, false},
        {"outputexteriorgroup", 0, "mergegroups", false, true},
        {"outputexteriorgroup", 0, "attribnameprefix", true, true},
        {"outputpieceattrib", 1, "attribnameprefix", true, false},
        {"outputpieceattrib", 0, "pieceattrib", true, true},
        {"outputcellptattrib", 1, "cellptattrib", true, false},
        {"createinteriorsurfaces", 0, "clippieceattrib", true, true},
        {"createinteriorsurfaces", 0, "outputinteriorgroup", true, true},
        {"createinteriorsurfaces", 1, "outputinteriorgroup", true, false},
        {"copycellattribs", 0, "constraintptattributes", false, true},
        {"copycellattribs", 1, "ptattributes", true, false},
    };
    // Row order carries state. Switching off the interior group leaves attribnameprefix enabled
    // because the exterior group is still on; switching that off too disables it, and the next row
    // enables it again through outputpieceattrib. Moving a row can change what later rows should
    // expect.
    for (const Case& c : cases) {
        setParm(node, c.parm, 0, c.value);
        const params::Template* t = templateNamed(node.parms(), c.of);
        // A name in the table that matches no parameter stops here instead of being dereferenced
        // below.
        ASSERT_NE(t, nullptr);
        const TrackedString& condition = c.disable ? t->disableWhen : t->hideWhen;
        EXPECT_EQ(node.parms().evalCondition(condition), c.expected)
            << c.parm << " = " << c.value << ", " << c.of;
    }
}

// Both outputs exist before the first cook, the second one empty, and they are separate objects.
// The two accessors must agree on them, and an index outside 0 to 1 gives null.
TEST_F(VoronoiFractureNodeTest, TwoOutputs) {
    EXPECT_EQ(node.outputCount(), 2);
    ASSERT_NE(node.outputGeo(1), nullptr);
    EXPECT_EQ(node.outputGeo(1)->pointCount(), 0);
    EXPECT_NE(node.outputGeo(1), node.outputGeo(0));
    EXPECT_EQ(node.outputDetail(1).get(), node.outputGeo(1));
    EXPECT_EQ(node.outputDetail(0).get(), node.outputGeo(0));
    EXPECT_EQ(node.outputGeo(2), nullptr);
    EXPECT_EQ(node.outputDetail(-1), nullptr);
}

TEST_F(VoronoiFractureNodeTest, FailsWithoutBothSources) {
    struct Case {
        const char* what;
        bool connectSource, connectSites, sourceGeometry, siteGeometry;
    };
    const Case cases[] = {{"nothing connected", false, false, true, true},
                          {"only input 0", true, false, true, true},
                          {"only input 1", false, true, true, true},
                          {"input 0 without geometry", true, true, false, true},
                          {"input 1 without geometry", true, true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new node for each row keeps connections from an earlier row out of the next. The
        // sources are shared, so both of their geometry flags are set again each time.
        VoronoiFracture fracture(4, TrackedString("voronoifracture2"), &strings, 0);
        source.setHasGeometry(c.sourceGeometry);
        sites.setHasGeometry(c.siteGeometry);
        if (c.connectSource) {
            fracture.connect(0, &source, 0);
        }
        if (c.connectSites) {
            fracture.connect(1, &sites, 0);
        }
        EXPECT_EQ(cookFailure(fracture), "Not enough sources specified.");
    }
}

TEST_F(VoronoiFractureNodeTest, RejectsABadGroupPattern) {
    connectBoth();
    setText(node, "group", "2a");
    EXPECT_EQ(cookFailure(node), "Unsupported group pattern: 2a");
    // The buffers outlive a failed cook and can still be inspected; they go away only when
    // releaseCookBuffers is called.
    ASSERT_NE(node.cookBuffers(), nullptr);
    node.releaseCookBuffers();
    EXPECT_EQ(node.cookBuffers(), nullptr);
}

TEST_F(VoronoiFractureNodeTest, ReadsSitesAndCutsAlongExistingEdges) {
    connectBoth();
    setUnitCube(*source.output());
    sites.setPoints({{0.25, 0.25, 0.5}, {0.75, 0.25, 0.5}, {0.25, 0.75, 0.5}});
    // A menu value past its end reads as the last entry, Use Existing.
    for (const double triangulation : {3.0, 9.0}) {
        SCOPED_TRACE(triangulation);
        setParm(node, "triangulation", 0, triangulation);
        ASSERT_EQ(cookFailure(node), "no failure");
        const VoronoiFracture::CookBuffers* buffers = node.cookBuffers();
        ASSERT_NE(buffers, nullptr);
        // Sites are stored flat as x, y, z triples, so three sites make nine numbers. Nothing is
        // flattened in this mode, so the working copy is equal, and the neighbour buffer stays
        // empty.
        EXPECT_EQ(std::vector<double>(buffers->sites.begin(), buffers->sites.end()),
                  (std::vector<double>{0.25, 0.25, 0.5, 0.75, 0.25, 0.5, 0.25, 0.75, 0.5}));
        EXPECT_EQ(buffers->workSites, buffers->sites);
        EXPECT_TRUE(buffers->neighbours.empty());
        // The triangle's edges make every site a neighbour of the others.
        std::vector<int32_t> cells(buffers->primitiveCells.begin(), buffers->primitiveCells.end());
        // unique drops only adjacent repeats, so getting exactly 0, 1, 2 also shows that the
        // primitives are grouped by cell in ascending order.
        cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
        EXPECT_EQ(cells, (std::vector<int32_t>{0, 1, 2}));
        std::vector<int32_t> across;
        for (size_t f = 0; f < buffers->primitiveNeighbours.size(); ++f) {
            if (buffers->interiorFlags[f]) {
                // Packs a pair into one number: 12 is cell 1 facing cell 2, and 21 is the same cut
                // seen from cell 2. Repeats are kept, so the six expected values also show one
                // interior face per cell and neighbour. This works while cell numbers have one
                // digit.
                across.push_back(buffers->primitiveCells[f] * 10 + buffers->primitiveNeighbours[f]);
            }
        }
        std::sort(across.begin(), across.end());
        EXPECT_EQ(across, (std::vector<int32_t>{1, 2, 10, 12, 20, 21}));
        EXPECT_NEAR(enclosedVolume(*node.outputGeo(0)), 1.0, 1e-6);
        EXPECT_TRUE(isClosedOrientedSurface(*node.outputGeo(0)));
    }
}

TEST_F(VoronoiFractureNodeTest, FlatModeFlattensOnlyTheWorkingSites) {
    connectBoth();
    const std::vector<double> read = {0, 0, 0, 2, 0, 0, 0, 2, 0, 1, 1, 0.5};
    // The fourth site lies off the plane z = 0 of the other three, so flattening has something to
    // move. Mode 1 must change the working sites, mode 2 must not, and the sites as read stay the
    // same in both.
    sites.setPoints({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1, 1, 0.5}});
    for (const double mode : {1.0, 2.0}) {
        SCOPED_TRACE(mode);
        setParm(node, "triangulation", 0, mode);
        // The outcome of the cook is not checked, since only the site buffers matter to this test.
        cookFailure(node);
        const VoronoiFracture::CookBuffers& buffers = *node.cookBuffers();
        EXPECT_EQ(std::vector<double>(buffers.sites.begin(), buffers.sites.end()), read);
        EXPECT_EQ(buffers.workSites != buffers.sites, mode == 1.0);
    }
}

TEST_F(VoronoiFractureNodeTest, NeighboursByTriangulationMode) {
    using Lists = std::vector<std::vector<int32_t>>;
    enum Mode { kAuto = 0, kFlat = 1, kSpace = 2 };
    const std::vector<std::array<double, 3>> square = {
        {0.25, 0.25, 0.25}, {0.75, 0.25, 0.25}, {0.25, 0.75, 0.25}, {0.75, 0.75, 0.25}};
    const std::vector<std::array<double, 3>> line = {{0.25, 0.25, 0.25}, {0.5, 0.5, 0.5}, {0.75, 0.75, 0.75}};
    const std::vector<std::array<double, 3>> corner = {
        {0.25, 0.25, 0.25}, {0.75, 0.25, 0.25}, {0.25, 0.75, 0.25}, {0.25, 0.25, 0.75}};
    // The diagonals of the square meet its cells along a line only.
    const Lists squareLists = {{1, 2}, {0, 3}, {0, 3}, {1, 2}};
    struct Case {
        const char* what;
        std::vector<std::array<double, 3>> points;
        int mode;
        Lists expected;
    };
    // Expected lists are indexed by site, and Lists(4) means four sites without neighbours, so the
    // cube stays uncut. Flat input in 3D mode and collinear input in 2D or 3D mode end like that,
    // while Auto Detect still finds the square's sides and links the three collinear sites in a
    // chain, 0 to 1 to 2.
    const Case cases[] = {
        {"one site", {{0.25, 0.25, 0.25}}, kAuto, {{}}},
        {"one site in 3D", {{0.25, 0.25, 0.25}}, kSpace, {{}}},
        {"coplanar in 3D", square, kSpace, Lists(4)},
        {"coplanar found by Auto Detect", square, kAuto, squareLists},
        {"coplanar in 2D", square, kFlat, squareLists},
        {"collinear in 2D", line, kFlat, Lists(3)},
        {"collinear found by Auto Detect", line, kAuto, {{1}, {0, 2}, {1}}},
        {"collinear in 3D", line, kSpace, Lists(3)},
        {"tetrahedron in 3D", corner, kSpace, {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}}},
        {"tetrahedron flattened in 2D", corner, kFlat, {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}}},
    };
    connectBoth();
    // The neighbours of each site as the cut shows them: the cells named
    // across its interior faces.
    setUnitCube(*source.output());
    const auto listsOf = [&](const std::vector<std::array<double, 3>>& points, int mode) {
        sites.setPoints(points);
        setParm(node, "triangulation", 0, mode);
        EXPECT_EQ(cookFailure(node), "no failure");
        const VoronoiFracture::CookBuffers& buffers = *node.cookBuffers();
        // One set per site removes repeats and sorts the neighbours, so the lists compare directly
        // with the table. A site without interior faces keeps an empty list.
        std::vector<std::set<int32_t>> across(points.size());
        for (size_t f = 0; f < buffers.interiorFlags.size(); ++f) {
            if (buffers.interiorFlags[f]) {
                across[static_cast<size_t>(buffers.primitiveCells[f])].insert(buffers.primitiveNeighbours[f]);
            }
        }
        Lists got;
        for (const auto& l : across) {
            got.emplace_back(l.begin(), l.end());
        }
        return got;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(listsOf(c.points, c.mode), c.expected);
        // A site that is not a number changes nothing and gets no neighbour.
        std::vector<std::array<double, 3>> withNan = c.points;
        // Putting the bad site at index 1 moves the later sites up by one, so the test also covers
        // the numbering around a skipped site. With a single site it goes at the end.
        withNan.insert(withNan.begin() + 1, {std::nan(""), 0.5, 0.5});
        Lists expected = c.expected;
        for (auto& l : expected) {
            for (int32_t& j : l) {
                // Renumbers for the inserted site: 0 stays and 1 or more goes up by one. The
                // square's lists {1,2}, {0,3}, {0,3}, {1,2} become {2,3}, {0,4}, {0,4}, {2,3}, and
                // the bad site then gets an empty list at index 1.
                j += j >= 1 ? 1 : 0;
            }
        }
        expected.insert(expected.begin() + 1, std::vector<int32_t>{});
        EXPECT_EQ(listsOf(withNan, c.mode), expected);
    }
}

TEST_F(VoronoiFractureNodeTest, LimitChecksPointAndPrimitiveCounts) {
    struct Case {
        int64_t points, primitives, sites;
        bool fails;
    };
    // The largest count that passes is 536870910, which is 2^29 - 2; one more fails. The last
    // three rows reach the limit through the points of input 0, its primitives and the number of
    // sites in turn.
    const Case cases[] = {
        {536870910, 0, 2, false}, {536870911, 0, 2, true}, {3, 536870911, 2, true}, {3, 0, 536870911, true}};
    // Without normals to compute, a passing count costs only the selection.
    setParm(node, "computeinteriornormals", 0, 0);
    for (const Case& c : cases) {
        connectBoth();
        // Clears what connectBoth has just put in, so that the counts set below are the only
        // content.
        source.output()->clear();
        source.output()->setPointCount(c.points);
        source.output()->setVertexAndPrimitiveCounts(0, c.primitives);
        sites.output()->clear();
        sites.output()->setPointCount(c.sites);
        const std::string failure = cookFailure(node);
        // A passing row only requires that this message is absent. The text of any other outcome
        // is printed if the check fails.
        EXPECT_EQ(failure == "Too much geometry to fracture.", c.fails)
            << c.points << " " << c.primitives << " " << c.sites << ": " << failure;
    }
}

}  // namespace
}  // namespace zv::sop_test
