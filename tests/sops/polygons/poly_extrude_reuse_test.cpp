/*
 * Cooks PolyExtrude nodes repeatedly and checks that an earlier cook leaves no trace in the
 * output, in the data ids or in the tracked memory. One test compares a reused node with a new one
 * by turning both outputs into text with describe; another watches the id of the vertex counts
 * while the primitive count stays equal; the last measures live bytes around a node used
 * privately. The reused nodes release their cook buffers after each cook, so the next one starts
 * from that state.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/memory_tracker.h"
#include "sops/internal_node.h"
#include "sops/polygons/poly_extrude.h"
#include "sops/sop_test_support.h"

namespace zv::sop_test {
namespace {

// Everything a host can read of a geometry: counts, topology, every live
// attribute's values and every group's members, by name.
std::vector<std::string> describe(const geo::Detail& d) {
    // Lines keep the order of the tables and are not sorted, so two geometries match only if their
    // attributes and groups also come in the same order.
    std::vector<std::string> lines;
    lines.push_back(std::to_string(d.pointCount()) + " " + std::to_string(d.vertexCount()) + " " +
                    std::to_string(d.primitiveCount()));
    for (int64_t p = 0; p < d.primitiveCount(); ++p) {
        std::string line = "prim";
        for (const int64_t point : primPoints(d, p)) {
            line += " " + std::to_string(point);
        }
        lines.push_back(line);
    }
    for (int32_t o = 0; o < 4; ++o) {
        const geo::AttributeSet& set = d.attributes(static_cast<geo::AttributeOwner>(o));
        for (const auto& a : set.live) {
            std::string name;
            d.strings()->get(a->nameId, name);
            // The storage type is part of the line, so equal numbers held in different types still
            // count as a difference.
            std::string line =
                std::to_string(o) + " " + name + " " + std::to_string(static_cast<int>(a->storage));
            // Owner 3 is read as one element, whatever its element count says.
            const int64_t n = o == 3 ? 1 : set.elementCount;
            for (int64_t e = 0; e < n; ++e) {
                for (int64_t c = 0; c < a->tupleSize; ++c) {
                    // std::to_string prints six decimals, so smaller differences between two
                    // values do not show.
                    line += " " + std::to_string(a->getAsDouble(e, c));
                }
            }
            lines.push_back(line);
        }
    }
    for (int32_t o = 0; o < 3; ++o) {
        for (const auto& g : d.groupTables[static_cast<size_t>(o)].live) {
            std::string name;
            d.strings()->get(g->nameId, name);
            std::string line = "group " + std::to_string(o) + " " + name;
            // Writes one digit per element: a group of four holding only element 1 ends in 0100.
            for (int64_t e = 0; e < g->bits.size(); ++e) {
                line += g->contains(e) ? "1" : "0";
            }
            lines.push_back(line);
        }
    }
    return lines;
}

TEST(PolyExtrudeReuse, OutputAfterOtherCooksEqualsAFreshNodes) {
    StringsTable strings;
    SourceSop source(&strings, 9);
    PolyExtrude node(11, TrackedString("polyextrude1"), &strings, 0);
    ASSERT_TRUE(node.connect(0, &source, 0));
    // A first cook of a cube with attributes and groups the later input lacks.
    setUnitCube(*source.output());
    // The later input has neither "uv" nor "corner", so both must vanish from the output, and "w"
    // returns as two floats instead of one integer, so an attribute kept from this cook would have
    // the wrong shape.
    source.output()->addAttribute(geo::AttributeOwner::Vertex, "uv", geo::Storage::Float, 3, 13, nullptr);
    source.output()->addAttribute(geo::AttributeOwner::Primitive, "w", geo::Storage::Int, 1, 0, nullptr);
    source.output()->addGroup(geo::AttributeOwner::Point, "corner", false, false)->add(1);
    setParm(node, "dist", 0, 1);
    setParm(node, "divs", 0, 4);
    setParm(node, "splittype", 0, 0);
    setParm(node, "outputback", 0, 1);
    ASSERT_EQ(cookFailure(node), "no failure");
    node.releaseCookBuffers();

    // The later input: a grid with a differently shaped "w" and a group.
    setQuadGrid(*source.output(), 2, 2);
    source.output()->addAttribute(geo::AttributeOwner::Primitive, "w", geo::Storage::Float, 2, 0, nullptr);
    source.output()->addGroup(geo::AttributeOwner::Primitive, "left", false, false)->add(0);
    setParm(node, "divs", 0, 2);
    setParm(node, "splittype", 0, 1);
    setParm(node, "outputback", 0, 0);
    setParm(node, "inset", 0, 0.1);
    ASSERT_EQ(cookFailure(node), "no failure");
    node.releaseCookBuffers();

    PolyExtrude fresh(12, TrackedString("polyextrude2"), &strings, 0);
    ASSERT_TRUE(fresh.connect(0, &source, 0));
    // Copies the settings from the reused node. The list has to name every parameter set on that
    // node above, or the two cooks would differ for a reason that has nothing to do with reuse.
    for (const char* name : {"dist", "divs", "splittype", "outputback", "inset"}) {
        setParm(fresh, name, 0, node.findParm(name)->evalNumeric(0));
    }
    ASSERT_EQ(cookFailure(fresh), "no failure");
    EXPECT_EQ(describe(*node.outputGeo(0)), describe(*fresh.outputGeo(0)));
}

// Two cooks of the same primitive count, where the second's side quads take
// the places of the first's triangle fronts: the vertex counts change, so
// their data id must too (hosts keep drawn topology by it).
TEST(PolyExtrudeReuse, SidesInPlaceOfFrontsRenewTheVertexCountsId) {
    StringsTable strings;
    SourceSop source(&strings, 9);
    PolyExtrude node(11, TrackedString("polyextrude1"), &strings, 0);
    ASSERT_TRUE(node.connect(0, &source, 0));
    // A 4 x 4 grid cut into 32 triangles: 16 boundary edges.
    std::vector<std::array<double, 3>> points;
    for (int j = 0; j <= 4; ++j) {
        for (int i = 0; i <= 4; ++i) {
            points.push_back({double(i), double(j), 0.0});
        }
    }
    std::vector<std::vector<int64_t>> triangles;
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            // Rows hold five points, so a + 5 lies directly above a. Cell 0 becomes the triangles
            // 0, 1, 6 and 0, 6, 5.
            const int64_t a = j * 5 + i;
            triangles.push_back({a, a + 1, a + 6});
            triangles.push_back({a, a + 6, a + 5});
        }
    }
    setPolylines(*source.output(), points, triangles, true);
    setParm(node, "dist", 0, 1);
    setParm(node, "splittype", 0, 1);
    setParm(node, "divs", 0, 1);
    ASSERT_EQ(cookFailure(node), "no failure");
    node.releaseCookBuffers();
    // This reference is read again after the second cook, so the test relies on the node keeping
    // the same output object.
    const geo::Detail& out = *node.outputGeo(0);
    // 32 triangle fronts and one side quad for each of the 16 boundary edges.
    ASSERT_EQ(out.primitiveCount(), 48);
    EXPECT_EQ(out.primitiveInfo(0).vertexCount, 3);
    const int64_t first = out.primVertexCount.dataId();

    // Without fronts, 16 edges times 3 divisions again make 48 primitives, now all quads. The
    // primitive count alone therefore cannot reveal the change, though the vertices grow from 160
    // to 192.
    setParm(node, "outputfront", 0, 0);
    setParm(node, "divs", 0, 3);
    ASSERT_EQ(cookFailure(node), "no failure");
    node.releaseCookBuffers();
    ASSERT_EQ(out.primitiveCount(), 48);
    for (int64_t p = 0; p < out.primitiveCount(); ++p) {
        ASSERT_EQ(out.primitiveInfo(p).vertexCount, 4) << p;
    }
    EXPECT_NE(out.primVertexCount.dataId(), first);
}

TEST(PolyExtrudeReuse, PrivateUseReturnsItsMemory) {
    StringsTable strings;
    geo::Detail quad(&strings);
    setPolylines(quad, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}, true);
    // The inner node lives only inside the lambda, so its destructor has run before the bytes are
    // read.
    const auto useOnce = [&] {
        InternalNode<PolyExtrude> inner(5, &strings, 1);
        inner.setInput(0, quad);
        ASSERT_TRUE(inner.setFloat("dist", 0, 1));
        ASSERT_TRUE(inner.setInt("divs", 0, 3));
        TrackedString text("kept");
        ASSERT_TRUE(inner.cook(text)) << text;
        ASSERT_NE(inner.output(), nullptr);
        // Three divisions put four rings of four points along the extrusion, 16 in all; four sides
        // of three quads plus the front make 13 primitives.
        EXPECT_EQ(inner.output()->pointCount(), 16);
        EXPECT_EQ(inner.output()->primitiveCount(), 13);
        EXPECT_EQ(inner.node.parentId(), -1);
    };
    // A first round lets anything that is allocated once and then kept, such as entries in the
    // shared string table, settle before the count is taken. Only the second round has to return
    // every byte.
    useOnce();
    const uint64_t start = MemoryTracker::liveBytes();
    useOnce();
    EXPECT_EQ(MemoryTracker::liveBytes(), start);
}

}  // namespace
}  // namespace zv::sop_test
