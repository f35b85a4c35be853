/*
 * Builds a small grid, hangs groups and attributes on it, extrudes its quads and looks up where
 * each group member and value landed in the output. The tests share one fixture whose rig holds
 * input, output, face set and settings, so the input and the selection must be complete before
 * extrude() runs. Expected numbers follow from the output order: kept points come first and new
 * rings after them, the front quad comes before the side quads.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <variant>
#include <vector>

#include "core/element_group.h"
#include "geo/extrude/extrude_rig.h"
#include "geo/extrude/face_path.h"

namespace zv::geo::extrude::test {
namespace {

// Lists the members in ascending order. A null group gives an empty list, so a group missing from
// the output shows up as a mismatch and not as a crash.
std::vector<int64_t> members(const ElementGroup* g) {
    std::vector<int64_t> out;
    for (int64_t i = 0; g && i < g->bits.size(); ++i) {
        if (g->contains(i)) {
            out.push_back(i);
        }
    }
    return out;
}

class ExtrudeTransfer : public testing::Test {
public:
    // A failed ASSERT_EQ returns from this helper only; the test body that called it runs on.
    void extrude() {
        ASSERT_EQ(extrudeFaces(rig.output, rig.input, rig.fs, rig.s, rig.message), FacePathResult::Done);
    }
    Rig rig;
};

TEST_F(ExtrudeTransfer, OrderedPointGroupFollowsItsSourceOrder) {
    // Points 3 and 7 of a 3x2 grid; the right column of quads is selected.
    setGrid(rig.input, 3, 2);
    rig.select({2, 5});
    ElementGroup* g = rig.input.addGroup(AttributeOwner::Point, "ordered", true, false);
    // Added against index order, so an output that merely sorted its members would fail.
    g->add(7);
    g->add(3);
    rig.fs.distance = 1;
    extrude();
    const ElementGroup* out = rig.output.groupTables[0].find("ordered");
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(out->ordered);
    std::vector<int64_t> order;
    for (const int64_t e : out->order) {
        if (e >= 0) {
            order.push_back(e);
        }
    }
    // Every point stays; the front points follow the quads' corners 2, 3,
    // 7, 6, 11, 10, so 7 has front point 12 + 2 and 3 has 12 + 1.
    ASSERT_EQ(rig.s.keptPoints.size(), 12u);
    EXPECT_EQ(order, (std::vector<int64_t>{7, 14, 3, 13}));
}

TEST_F(ExtrudeTransfer, PrimitiveGroupsReachFrontAndBackOnly) {
    setGrid(rig.input, 1, 1);
    rig.select();
    rig.input.addGroup(AttributeOwner::Primitive, "faces", false, false)->add(0);
    rig.fs.distance = 1;
    rig.fs.outputBack = true;
    // Two divisions along four edges make eight side quads, none of which may join the group.
    rig.fs.divisions = 2;
    extrude();
    EXPECT_EQ(members(rig.output.groupTables[2].find("faces")), (std::vector<int64_t>{0, 1}));
}

TEST_F(ExtrudeTransfer, IntegerStringAndDetailValuesOnEveryRing) {
    setGrid(rig.input, 1, 1);
    rig.select();
    Attribute* id = rig.input.addAttribute(AttributeOwner::Point, "id", Storage::Int, 1, 0, nullptr);
    Attribute* name = rig.input.addAttribute(AttributeOwner::Point, "name", Storage::String, 1, 0, nullptr);
    const char* texts[] = {"a", "b", "c", "d"};
    for (int64_t p = 0; p < 4; ++p) {
        id->setFromDouble(p, 0, 10 + static_cast<double>(p));
        // A string attribute stores an int per point, the index that addString returned for the
        // text.
        std::get<PageAttribute<int>>(name->values).set(p, 0, name->addString(texts[p]));
    }
    rig.input.addAttribute(AttributeOwner::Detail, "seed", Storage::Float, 1, 0, nullptr)
        ->setFromDouble(0, 0, 7);
    rig.fs.distance = 1;
    rig.fs.divisions = 3;
    extrude();
    const Attribute* outId = rig.output.findAttribute(AttributeOwner::Point, "id");
    const Attribute* outName = rig.output.findAttribute(AttributeOwner::Point, "name");
    ASSERT_NE(outId, nullptr);
    ASSERT_NE(outName, nullptr);
    ASSERT_EQ(rig.output.pointCount(), 16);
    for (int64_t p = 0; p < 16; ++p) {
        // The quad's corners run over the points 0, 1, 3, 2.
        const int64_t source = p < 4 ? p : std::array<int64_t, 4>{0, 1, 3, 2}[static_cast<size_t>(p % 4)];
        EXPECT_EQ(outId->getAsDouble(p, 0), 10 + static_cast<double>(source)) << p;
        std::string text;
        outName->strings->get(std::get<PageAttribute<int>>(outName->values).get(p, 0), text);
        EXPECT_EQ(text, texts[source]) << p;
    }
    EXPECT_EQ(rig.output.findAttribute(AttributeOwner::Detail, "seed")->getAsDouble(0, 0), 7);
}

TEST_F(ExtrudeTransfer, SideQuadVerticesCopyTheirEdgesVertices) {
    setGrid(rig.input, 1, 1);
    rig.select();
    Attribute* uv = rig.input.addAttribute(AttributeOwner::Vertex, "tag", Storage::Float, 1, 0, nullptr);
    for (int64_t v = 0; v < 4; ++v) {
        uv->setFromDouble(v, 0, static_cast<double>(v));
    }
    rig.fs.distance = 1;
    rig.fs.divisions = 2;
    extrude();
    const Attribute* out = rig.output.findAttribute(AttributeOwner::Vertex, "tag");
    // Front quad, then two rows of four side quads.
    ASSERT_EQ(rig.output.vertexCount(), 4 + 32);
    for (int64_t q = 0; q < 8; ++q) {
        const int64_t e = q % 4;
        // Quad 7 stands on edge 3, from corner 3 back to corner 0, so its vertices 32 to 35 hold
        // 3, 0, 0, 3.
        const double corners[] = {double(e), double((e + 1) % 4), double((e + 1) % 4), double(e)};
        for (int64_t c = 0; c < 4; ++c) {
            EXPECT_EQ(out->getAsDouble(4 + 4 * q + c, 0), corners[c]) << q << " " << c;
        }
    }
}

TEST_F(ExtrudeTransfer, MismatchedOutputAttributeIsReplaced) {
    setGrid(rig.input, 1, 1);
    rig.select();
    rig.input.addAttribute(AttributeOwner::Point, "w", Storage::Float, 1, 0, nullptr);
    // Same name but another storage and tuple size than the input's; the output must end up with
    // the input's.
    rig.output.addAttribute(AttributeOwner::Point, "w", Storage::Int, 2, 0, nullptr);
    rig.fs.distance = 1;
    extrude();
    const Attribute* w = rig.output.findAttribute(AttributeOwner::Point, "w");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->storage, Storage::Float);
    EXPECT_EQ(w->tupleSize, 1);
}

}  // namespace
}  // namespace zv::geo::extrude::test
