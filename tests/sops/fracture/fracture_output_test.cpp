/*
 * Runs the Voronoi fracture operator on small inputs and checks the names, groups, normals, copied
 * attributes and constraint network it produces. The fixture feeds geometry to input 0 and cell
 * sites to input 1. A test changes inputs or parameters, calls cook(), then reads the pieces from
 * output 0 and the network from output 1. The cook buffers tell which cell an output face belongs
 * to and whether it lies on a cut, so they are read after the cook they describe.
 */
#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/element_group.h"
#include "sops/fracture/voronoi_fracture.h"
#include "sops/sop_test_support.h"

namespace zv::sop_test {
namespace {

using Points = std::vector<std::array<double, 3>>;
using geo::AttributeOwner;

// Links each pair of sites once, lower index first: three sites give (0,1), (0,2) and (1,2), and a
// single site gives no line. Sites whose cells don't touch are therefore linked in the input too.
void setLinkedSites(geo::Detail& d, const Points& sites) {
    std::vector<std::vector<int64_t>> edges;
    for (size_t a = 0; a < sites.size(); ++a) {
        for (size_t b = a + 1; b < sites.size(); ++b) {
            edges.push_back({static_cast<int64_t>(a), static_cast<int64_t>(b)});
        }
    }
    setPolylines(d, sites, edges, false);
}

// A string attribute stores an index into the strings table, so the number has to be looked up
// there. A missing attribute or one of another storage gives an empty text.
std::string textOf(const geo::Detail& d, AttributeOwner owner, const char* name, int64_t element) {
    const geo::Attribute* a = d.findAttribute(owner, name);
    std::string text;
    if (a && a->storage == geo::Storage::String) {
        d.strings()->get(static_cast<int32_t>(a->getAsDouble(element, 0)), text);
    }
    return text;
}

// Sets up one cut: the sites at x = 0.25 and x = 0.75 split the unit cube at the plane x = 0.5,
// with cell 0 on the low side and cell 1 on the high side. Tests without sites of their own rely
// on these numbers.
class FractureOutput : public testing::Test {
protected:
    FractureOutput() : source(&strings, 9), sites(&strings, 10), node(3, TrackedString("vf"), &strings, 0) {
        node.connect(0, &source, 0);
        node.connect(1, &sites, 0);
        setParm(node, "triangulation", 0, 3);
        setUnitCube(*source.output());
        setLinkedSites(*sites.output(), {{0.25, 0.5, 0.5}, {0.75, 0.5, 0.5}});
    }

    // A failed cook is recorded but doesn't end the test. The result is a reference, not a copy,
    // so tests finish reading it before they cook again.
    const geo::Detail& cook() {
        EXPECT_EQ(cookFailure(node), "no failure");
        return *node.outputGeo(0);
    }

    std::vector<int64_t> facesWhere(bool interior) const {
        std::vector<int64_t> out;
        const auto& flags = node.cookBuffers()->interiorFlags;
        for (size_t p = 0; p < flags.size(); ++p) {
            if ((flags[p] != 0) == interior) {
                out.push_back(static_cast<int64_t>(p));
            }
        }
        return out;
    }

    void addInputGroup(const char* name, int64_t primitive) {
        geo::ElementGroup* g = source.output()->addGroup(AttributeOwner::Primitive, name, false, false);
        g->add(primitive);
    }

    StringsTable strings;
    SourceSop source;
    SourceSop sites;
    VoronoiFracture node;
};

TEST_F(FractureOutput, NumbersNamesAndTheNetworkOfOneCut) {
    for (const int interior : {1, 0}) {
        SCOPED_TRACE(interior);
        setParm(node, "createinteriorsurfaces", 0, interior);
        const geo::Detail& out = cook();
        const auto& buffers = *node.cookBuffers();
        for (int64_t p = 0; p < out.primitiveCount(); ++p) {
            const int32_t piece = buffers.primitivePieces[static_cast<size_t>(p)];
            EXPECT_EQ(piece, buffers.primitiveCells[static_cast<size_t>(p)]);
            EXPECT_EQ(textOf(out, AttributeOwner::Primitive, "name", p), "piece" + std::to_string(piece));
        }
        const geo::Detail& network = *node.outputGeo(1);
        ASSERT_EQ(network.pointCount(), 2);
        ASSERT_EQ(network.primitiveCount(), 1);
        const double x0 = network.P()->getAsDouble(0, 0);
        const double x1 = network.P()->getAsDouble(1, 0);
        // Closed halves by volume at 0.25 and 0.75, open boxes by area at 1/6
        // and 5/6.
        const double length = interior ? 0.5 : 2.0 / 3;
        // An open half has an end face of area 1 at x = 0 and four sides of area 0.5 centred at x
        // = 0.25, so its centre is (1 * 0 + 2 * 0.25) / 3 = 1/6. By symmetry the other is at 5/6,
        // which makes the distance 4/6. The absolute value leaves the order of the two points
        // open.
        EXPECT_NEAR(std::fabs(x1 - x0), length, 1e-6);
        EXPECT_NEAR(network.findAttribute(AttributeOwner::Primitive, "restlength")->getAsDouble(0, 0), length,
                    1e-6);
        EXPECT_EQ(textOf(network, AttributeOwner::Point, "name", 1), "piece1");
    }
}

// The cuts lie halfway between the sites, at x = 0.3 and x = 0.7, so cells 0 and 2 don't touch.
// The input lines do link those two, so the test also shows that the network doesn't just repeat
// the input lines.
TEST_F(FractureOutput, ThreeCellsInARowLinkNeighboursOnly) {
    setLinkedSites(*sites.output(), {{0.1, 0.5, 0.5}, {0.5, 0.5, 0.5}, {0.9, 0.5, 0.5}});
    cook();
    const geo::Detail& network = *node.outputGeo(1);
    ASSERT_EQ(network.primitiveCount(), 2);
    std::vector<std::pair<int64_t, int64_t>> links;
    for (int64_t m = 0; m < 2; ++m) {
        links.emplace_back(network.vertexPoint.get(2 * m, 0), network.vertexPoint.get(2 * m + 1, 0));
    }
    EXPECT_EQ(links, (std::vector<std::pair<int64_t, int64_t>>{{0, 1}, {1, 2}}));
}

TEST_F(FractureOutput, InteriorAndExteriorGroups) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, double>> numbers;
        std::vector<std::pair<const char*, const char*>> texts;
        const char* inputGroup;
        const char* inside;
        const char* outside;
        bool insideCarried;
        bool outsideUntouched;
    };
    const Case cases[] = {
        {"defaults", {}, {}, nullptr, "inside", "outside", false, false},
        {"existing inside gains the faces", {}, {}, "inside", "inside", "outside", true, false},
        {"existing outside kept when merging", {}, {}, "outside", "inside", "outside", false, true},
        {"existing outside replaced", {{"mergegroups", 0}}, {}, "outside", "inside", "outside", false, false},
        {"prefix", {}, {{"attribnameprefix", "frac_"}}, nullptr, "frac_inside", "frac_outside", false, false},
        {"digit-leading name", {}, {{"interiorgroup", "1in"}}, nullptr, nullptr, "outside", false, false},
        {"temporary name taken", {}, {}, "__vf_inside", "inside", "outside", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setUnitCube(*source.output());
        // Face 0 goes into "mark" in every case, and into the case's own input group if it has
        // one. The output members of "mark" thus show what an input group on face 0 carries over.
        addInputGroup("mark", 0);
        if (c.inputGroup) {
            addInputGroup(c.inputGroup, 0);
        }
        for (const auto& [name, value] : c.numbers) {
            setParm(node, name, 0, value);
        }
        for (const auto& [name, text] : c.texts) {
            setText(node, name, text);
        }
        const geo::Detail& out = cook();
        // Input face 0 (z = 0) lies in both cells.
        const std::vector<int64_t> carried = *groupMembers(out, AttributeOwner::Primitive, "mark");
        std::vector<int64_t> inside = facesWhere(true);
        std::vector<int64_t> outside = facesWhere(false);
        // The existing group keeps its carried faces and gains the cut faces. The carried ones are
        // appended at the end, so the list is sorted again to match the ascending group members.
        if (c.insideCarried) {
            inside.insert(inside.end(), carried.begin(), carried.end());
            std::sort(inside.begin(), inside.end());
        }
        // With merging on, an existing outside group keeps just the parts of face 0 and doesn't
        // gain the other outer faces.
        if (c.outsideUntouched) {
            outside = carried;
        }
        if (c.inside) {
            EXPECT_EQ(groupMembers(out, AttributeOwner::Primitive, c.inside), inside);
        } else {
            EXPECT_EQ(groupMembers(out, AttributeOwner::Primitive, "inside"), std::nullopt);
            EXPECT_EQ(groupMembers(out, AttributeOwner::Primitive, "1in"), std::nullopt);
        }
        EXPECT_EQ(groupMembers(out, AttributeOwner::Primitive, c.outside), outside);
        // The name "__vf_inside" may be on the output only if the input brought it. An input group
        // of that name must survive, and no numbered variant may be left behind.
        const bool inputTemporary = c.inputGroup && std::string(c.inputGroup) == "__vf_inside";
        EXPECT_EQ(groupMembers(out, AttributeOwner::Primitive, "__vf_inside").has_value(), inputTemporary);
        EXPECT_EQ(groupMembers(out, AttributeOwner::Primitive, "__vf_inside1"), std::nullopt);
        if (inputTemporary) {
            EXPECT_EQ(carried.size(), 2u);
        }
        // The node is shared by all cases and keeps its parameters, while the source is rebuilt at
        // the top of the loop. Without this reset a case would pass its merge setting, prefix or
        // group name on to the next.
        for (const auto& [name, value] : c.numbers) {
            setParm(node, name, 0, 1);
        }
        setText(node, "attribnameprefix", "");
        setText(node, "interiorgroup", "inside");
    }
}

TEST_F(FractureOutput, WithoutInteriorSurfacesEveryFaceIsOutside) {
    setParm(node, "createinteriorsurfaces", 0, 0);
    const geo::Detail& out = cook();
    EXPECT_EQ(groupMembers(out, AttributeOwner::Primitive, "inside"), std::nullopt);
    EXPECT_EQ(groupMembers(out, AttributeOwner::Primitive, "outside")->size(),
              static_cast<size_t>(out.primitiveCount()));
}

TEST_F(FractureOutput, InteriorNormalsOnTheCutFacesOnly) {
    geo::Detail& d = *source.output();
    geo::Attribute* n = d.addAttribute(AttributeOwner::Vertex, "N", geo::Storage::Float, 3, 0, nullptr);
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        // A component of 7 can't come from a computed unit normal, so a 7 on the output marks a
        // normal that was carried over.
        n->setFromDouble(v, 2, 7);
    }
    const geo::Detail& out = cook();
    const geo::Attribute* on = out.findAttribute(AttributeOwner::Vertex, "N");
    ASSERT_TRUE(on);
    const auto& flags = node.cookBuffers()->interiorFlags;
    int64_t interiorVertices = 0;
    for (int64_t p = 0; p < out.primitiveCount(); ++p) {
        const geo::PrimitiveInfo info = out.primitiveInfo(p);
        for (int32_t k = 0; k < info.vertexCount; ++k) {
            const int64_t v = info.start + k;
            if (flags[static_cast<size_t>(p)]) {
                ++interiorVertices;
                // The cut is at right angles to x, so its normals are (1, 0, 0) or (-1, 0, 0). The
                // two pieces face each other there, hence the absolute value.
                EXPECT_NEAR(std::fabs(on->getAsDouble(v, 0)), 1, 1e-6) << "vertex " << v;
                EXPECT_NEAR(on->getAsDouble(v, 2), 0, 1e-6) << "vertex " << v;
            } else {
                EXPECT_EQ(on->getAsDouble(v, 2), 7) << "vertex " << v;
            }
        }
    }
    EXPECT_GT(interiorVertices, 0);
}

TEST_F(FractureOutput, OutputAttributes) {
    setParm(node, "outputpieceattrib", 0, 1);
    setParm(node, "outputcellptattrib", 0, 1);
    setParm(node, "outputclippieceattrib", 0, 1);
    setText(node, "attribnameprefix", "frac_");
    const geo::Detail& out = cook();
    const auto& buffers = *node.cookBuffers();
    const geo::Attribute* piece = out.findAttribute(AttributeOwner::Primitive, "frac_piece");
    const geo::Attribute* cell = out.findAttribute(AttributeOwner::Primitive, "frac_cellpt");
    const geo::Attribute* clip = out.findAttribute(AttributeOwner::Primitive, "frac_clippiece");
    ASSERT_TRUE(piece && cell && clip);
    for (int64_t p = 0; p < out.primitiveCount(); ++p) {
        const size_t i = static_cast<size_t>(p);
        EXPECT_EQ(piece->getAsDouble(p, 0), buffers.primitivePieces[i]);
        EXPECT_EQ(cell->getAsDouble(p, 0), buffers.primitiveCells[i]);
        // A cut face holds the cell on its other side: with two cells that is 1 - 0 = 1 for cell 0
        // and 1 - 1 = 0 for cell 1. Outer faces hold -1.
        EXPECT_EQ(clip->getAsDouble(p, 0), buffers.interiorFlags[i] ? 1 - buffers.primitiveCells[i] : -1);
    }
    // The attribute's own toggle is still on, yet without interior surfaces it must not appear.
    setParm(node, "createinteriorsurfaces", 0, 0);
    EXPECT_EQ(cook().findAttribute(AttributeOwner::Primitive, "frac_clippiece"), nullptr);
}

TEST_F(FractureOutput, CellPointAttributesReachPiecesAndConstraints) {
    geo::Attribute* cd =
        sites.output()->addAttribute(AttributeOwner::Point, "Cd", geo::Storage::Float, 3, 0, nullptr);
    cd->setFromDouble(0, 0, 0.25);
    cd->setFromDouble(1, 0, 0.75);
    setParm(node, "copycellattribs", 0, 1);
    setText(node, "ptattributes", "Cd");
    setText(node, "primattributes", "Cd");
    setText(node, "constraintptattributes", "Cd");
    const geo::Detail& out = cook();
    const auto& cells = node.cookBuffers()->primitiveCells;
    const geo::Attribute* primCd = out.findAttribute(AttributeOwner::Primitive, "Cd");
    const geo::Attribute* pointCd = out.findAttribute(AttributeOwner::Point, "Cd");
    ASSERT_TRUE(primCd && pointCd);
    for (int64_t p = 0; p < out.primitiveCount(); ++p) {
        const double expected = cells[static_cast<size_t>(p)] == 0 ? 0.25 : 0.75;
        EXPECT_EQ(primCd->getAsDouble(p, 0), expected);
        // This holds only if the cells share no points: a point on the cut used by both would need
        // 0.25 and 0.75 at once.
        for (const int64_t pt : primPoints(out, p)) {
            EXPECT_EQ(pointCd->getAsDouble(pt, 0), expected);
        }
    }
    const geo::Attribute* constraintCd = node.outputGeo(1)->findAttribute(AttributeOwner::Point, "Cd");
    ASSERT_TRUE(constraintCd);
    EXPECT_EQ(constraintCd->getAsDouble(1, 0), 0.75);

    // No cell meets the geometry: nothing is copied.
    setLinkedSites(*sites.output(), {{20, 0, 0}});
    sites.output()->addAttribute(AttributeOwner::Point, "Cd", geo::Storage::Float, 3, 0, nullptr);
    const geo::Detail& copy = cook();
    EXPECT_EQ(copy.findAttribute(AttributeOwner::Point, "Cd"), nullptr);
    EXPECT_EQ(node.outputGeo(1)->findAttribute(AttributeOwner::Point, "Cd"), nullptr);
    EXPECT_EQ(node.outputGeo(1)->pointCount(), 1);
}

TEST_F(FractureOutput, SplitCellsByPartitionMode) {
    // Two unit cubes apart in one cell.
    geo::Detail& d = *source.output();
    setUnitCube(d);
    geo::Detail second(&strings);
    setUnitCube(second);
    Points points;
    std::vector<std::vector<int64_t>> faces;
    for (int copy = 0; copy < 2; ++copy) {
        for (int64_t p = 0; p < 8; ++p) {
            // The second cube is moved by 3 in x to span 3 to 4, leaving a gap of 2. Its points
            // follow the first eight, so point 5 of the second cube becomes 5 + 8 = 13 in the face
            // lists.
            const auto x = position(second, p);
            points.push_back({x.x + 3.0 * copy, x.y, x.z});
        }
        for (int64_t f = 0; f < 6; ++f) {
            std::vector<int64_t> ids = primPoints(second, f);
            for (int64_t& id : ids) {
                id += 8 * copy;
            }
            faces.push_back(ids);
        }
    }
    setPolylines(d, points, faces, true);
    setLinkedSites(*sites.output(), {{0.5, 0.5, 0.5}});
    struct Case {
        int mode;
        int64_t constraintPoints;
        std::set<std::string> names;
    };
    // Mode 0 keeps both cubes as one piece with one network point; modes 1 and 2 give each cube
    // its own name and point. The cubes don't touch, so no mode gives a link.
    const Case cases[] = {{0, 1, {"piece0"}}, {1, 2, {"piece0", "piece1"}}, {2, 2, {"piece0", "piece1"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        setParm(node, "connectivitypartition", 0, c.mode);
        const geo::Detail& out = cook();
        std::set<std::string> names;
        for (int64_t p = 0; p < out.primitiveCount(); ++p) {
            names.insert(textOf(out, AttributeOwner::Primitive, "name", p));
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(node.outputGeo(1)->pointCount(), c.constraintPoints);
        EXPECT_EQ(node.outputGeo(1)->primitiveCount(), 0);
    }
}

// A single site makes no cut, so the six faces come out whole. The inside group must still exist,
// without members, and the old normals must stay. An empty group selects no face and must not be
// treated like a null group, which selects all of them.
TEST_F(FractureOutput, NormalsRunOnAnEmptyGroupWithoutInteriorFaces) {
    geo::Detail& d = *source.output();
    geo::Attribute* n = d.addAttribute(AttributeOwner::Vertex, "N", geo::Storage::Float, 3, 0, nullptr);
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        n->setFromDouble(v, 2, 7);
    }
    setLinkedSites(*sites.output(), {{0.5, 0.5, 0.5}});
    const geo::Detail& out = cook();
    ASSERT_EQ(out.primitiveCount(), 6);
    EXPECT_EQ(groupMembers(out, AttributeOwner::Primitive, "inside"), std::vector<int64_t>{});
    const geo::Attribute* on = out.findAttribute(AttributeOwner::Vertex, "N");
    ASSERT_TRUE(on);
    for (int64_t v = 0; v < out.vertexCount(); ++v) {
        EXPECT_EQ(on->getAsDouble(v, 2), 7) << "vertex " << v;
    }
}

TEST_F(FractureOutput, OneThreadGivesTheSameOutput) {
    setParm(node, "triangulation", 0, 0);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0, 1);
    Points cellSites;
    for (int i = 0; i < 12; ++i) {
        cellSites.push_back({unit(rng), unit(rng), unit(rng)});
    }
    setLinkedSites(*sites.output(), cellSites);
    // Copies names, network positions and link ends into plain vectors, so the first result stays
    // as it was when the node cooks again.
    const auto snapshot = [&] {
        const geo::Detail& out = cook();
        std::vector<std::string> names;
        for (int64_t p = 0; p < out.primitiveCount(); ++p) {
            names.push_back(textOf(out, AttributeOwner::Primitive, "name", p));
        }
        const geo::Detail& network = *node.outputGeo(1);
        std::vector<double> values;
        for (int64_t p = 0; p < network.pointCount(); ++p) {
            for (int k = 0; k < 3; ++k) {
                values.push_back(network.P()->getAsDouble(p, k));
            }
        }
        for (int64_t v = 0; v < network.vertexCount(); ++v) {
            values.push_back(static_cast<double>(network.vertexPoint.get(v, 0)));
        }
        return std::make_pair(names, values);
    };
    const auto all = snapshot();
    // A plain chain of 12 cells would have 11 links, so more than that means a network with
    // branches or loops, a harder test of a stable order.
    EXPECT_GT(node.outputGeo(1)->primitiveCount(), 11);
    // The limit lasts as long as this object lives, so it has to be created after the first
    // snapshot and before the second.
    const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
    EXPECT_EQ(snapshot(), all);
}

}  // namespace
}  // namespace zv::sop_test
