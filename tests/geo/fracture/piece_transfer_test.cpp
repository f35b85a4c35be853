/*
 * These tests join per-cell pieces into one Detail and carry the source part's attributes and
 * groups over to it. assemblePieces comes first: it uses up buffers.cells and leaves source and
 * weight lists for the new points, vertices and primitives. transferAttributes and transferGroups
 * read those lists, and writeExactPositions runs last because it overwrites the blended positions
 * and releases the lists. The fixture supplies a unit cube with attributes of several storage
 * types, an empty cell 0 and a hand-built cell 1 whose entries cover the blending cases.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "detail_fixtures.h"
#include "geo/fracture/piece_assembly.h"
#include "geo/fracture/piece_transfer.h"
#include "support/detail_digest.h"
#include "support/stop_requests.h"

namespace zv::geo::fracture {
namespace {

// Two to the 53rd plus one is the first whole number a double cannot hold. Adding 2 * p keeps the
// value odd, so a copy that passes through double changes it and fails the test.
constexpr long long kBig = (1LL << 53) + 1;

// Fills the slots in the given order and counts them. The weights are stored as given and need not
// add up to one, and the list must fit the entry's fixed slots.
SourceEntry entry(const std::vector<std::pair<int32_t, float>>& slots) {
    SourceEntry e;
    for (const auto& [source, weight] : slots) {
        e.source[e.count] = source;
        e.weight[e.count] = weight;
        ++e.count;
    }
    return e;
}

// The list argument is an index into the piece's interiorSources, or -1 for a primitive that takes
// its values from its single source.
PiecePrimitive primitive(int32_t first, int32_t count, int32_t source, int32_t neighbour, bool interior,
                         int32_t list) {
    return {first, count, source, neighbour, 1, static_cast<uint8_t>(interior ? 1 : 0), 0, list};
}

// A cell whose vertices are listed in another order than its primitives: the
// interior face's vertices come first.
CellPiece handBuiltPiece() {
    // The five points are a 0.25/0.75 blend, an even blend, a single source of weight 0.5, no
    // source at all, and a source paired with a zero weight.
    CellPiece piece;
    const std::vector<SourceEntry> points = {entry({{0, 0.25f}, {1, 0.75f}}), entry({{0, 0.5f}, {1, 0.5f}}),
                                             entry({{2, 0.5f}}), SourceEntry{},
                                             entry({{0, 1.0f}, {1, 0.0f}})};
    for (size_t i = 0; i < points.size(); ++i) {
        // The third coordinate is closer to 1 than a float can tell, so it shows where the double
        // position is narrowed.
        piece.points.push_back({{0.1 + static_cast<double>(i), 0.2, 1.0 + 1e-10}, points[i]});
    }
    // Each pair is a point of this piece and the source vertices behind it. The fourth vertex is
    // the one that blends two sources.
    const std::vector<std::pair<int32_t, SourceEntry>> vertices = {
        {0, entry({{0, 1}})}, {1, entry({{1, 1}})},
        {2, entry({{2, 1}})}, {3, entry({{3, 0.25f}, {4, 0.75f}})},
        {4, entry({{5, 1}})}, {0, entry({{6, 1}})}};
    for (const auto& [point, sources] : vertices) {
        piece.vertices.push_back({point, sources});
    }
    // The outer face comes first but uses vertices 3 to 5, so assembly has to reorder the
    // vertices. The interior face uses 0 to 2, borders cell 7 and blends through list 0.
    piece.primitives.push_back(primitive(3, 3, 4, -1, false, -1));
    piece.primitives.push_back(primitive(0, 3, 1, 7, true, 0));
    // The blended source primitives 2 and 5 differ from the face's own source 1, so a test can
    // tell which of them a value came from.
    piece.interiorSources.push_back(PrimitiveWeights{{2, 0.25f}, {5, 0.75f}});
    return piece;
}

class PieceTransfer : public testing::Test {
protected:
    PieceTransfer() : part(&strings), pieces(&strings) {
        test::setUnitCube(part);
        // The default for f is not zero, so a point without a source can be told from one that was
        // merely cleared.
        const double seven = 7;
        Attribute* f = part.addAttribute(AttributeOwner::Point, "f", Storage::Float, 1, 0, &seven);
        Attribute* i = part.addAttribute(AttributeOwner::Point, "i", Storage::Int, 1, 0, nullptr);
        Attribute* s = part.addAttribute(AttributeOwner::Point, "s", Storage::String, 1, 0, nullptr);
        Attribute* big = part.addAttribute(AttributeOwner::Point, "big", Storage::Int64, 1, 0, nullptr);
        for (int64_t p = 0; p < part.pointCount(); ++p) {
            f->setFromDouble(p, 0, 10.0 * static_cast<double>(p) + 1);
            i->setFromDouble(p, 0, 100.0 + static_cast<double>(p));
            // String attributes store an index into the shared table, so the text is added first
            // and its index written to the page.
            std::get<PageAttribute<int>>(s->values).set(p, 0, s->addString("s" + std::to_string(p)));
            // Written straight to the typed page, because setFromDouble would round these values.
            std::get<PageAttribute<long long>>(big->values).set(p, 0, kBig + 2 * p);
        }
        Attribute* uv = part.addAttribute(AttributeOwner::Vertex, "uv", Storage::Float, 1, 0, nullptr);
        for (int64_t v = 0; v < part.vertexCount(); ++v) {
            uv->setFromDouble(v, 0, static_cast<double>(v));
        }
        Attribute* pf = part.addAttribute(AttributeOwner::Primitive, "pf", Storage::Double, 2, 0, nullptr);
        Attribute* pi = part.addAttribute(AttributeOwner::Primitive, "pi", Storage::Int, 1, 0, nullptr);
        for (int64_t k = 0; k < part.primitiveCount(); ++k) {
            // Values follow from the element number, 10 * k here, so an expected result can be
            // worked out from the source indices alone.
            pf->setFromDouble(k, 0, 10.0 * static_cast<double>(k));
            pf->setFromDouble(k, 1, -1.0);
            // Int storage drops the fraction: primitive 4 is set to 4.5 and reads back as 4.
            pi->setFromDouble(k, 0, static_cast<double>(k) + 0.5);
        }
        Attribute* d = part.addAttribute(AttributeOwner::Detail, "d", Storage::String, 1, 0, nullptr);
        std::get<PageAttribute<int>>(d->values).set(0, 0, d->addString("whole"));
        // Points 0 and 2 are members and 1 is not, so a blend of 0 and 1 mixes a member with a
        // non-member.
        ElementGroup* g = part.addGroup(AttributeOwner::Point, "g", false, false);
        g->add(0);
        g->add(2);
        // Members are added against index order, so the group's own order differs from a walk over
        // the points.
        ElementGroup* og = part.addGroup(AttributeOwner::Point, "og", true, false);
        og->add(2);
        og->add(0);
        part.addGroup(AttributeOwner::Primitive, "pg", false, false)
            ->setRange(0, part.primitiveCount(), true);
        part.addGroup(AttributeOwner::Vertex, "vg", false, false)->add(3);
        // Edge groups survive when the part is copied whole but not when pieces are assembled. Two
        // tests below rely on this group for that.
        part.edgeGroups.create("edges", false);
        // Cell 0 stays empty, so the results must name cell 1 and not simply the first cell that
        // has content.
        buffers.cells.resize(2);
        buffers.cells[1] = handBuiltPiece();
    }

    // The attribute holds a table index, small enough to pass through double unchanged.
    std::string text(const Attribute* a, int64_t e) const {
        TrackedString out;
        strings.get(static_cast<int32_t>(a->getAsDouble(e, 0)), out);
        return std::string(out);
    }

    // Lists members in rising index order, whatever order the group keeps. A missing group and an
    // empty one both give an empty list, so a test that must tell them apart looks in the group
    // table as well.
    std::vector<int64_t> members(AttributeOwner owner, const char* name) const {
        const ElementGroup* g = pieces.groupTables[static_cast<size_t>(owner)].find(name);
        std::vector<int64_t> out;
        if (!g) {
            return out;
        }
        const int64_t n = owner == AttributeOwner::Point    ? pieces.pointCount()
                          : owner == AttributeOwner::Vertex ? pieces.vertexCount()
                                                            : pieces.primitiveCount();
        for (int64_t e = 0; e < n; ++e) {
            if (g->contains(e)) {
                out.push_back(e);
            }
        }
        return out;
    }

    // Declared before the details because both are constructed with its address. Members are built
    // in declaration order and destroyed in reverse, so the table also outlives them.
    StringsTable strings;
    Detail part;
    Detail pieces;
    CookBuffers buffers;
};

TEST_F(PieceTransfer, AssemblyLaysOutCellsInOrder) {
    ASSERT_TRUE(assemblePieces(buffers, part, &strings, pieces));
    // Assembly uses up the cells, so a second call needs them filled again.
    EXPECT_TRUE(buffers.cells.empty());
    ASSERT_EQ(pieces.pointCount(), 5);
    ASSERT_EQ(pieces.vertexCount(), 6);
    ASSERT_EQ(pieces.primitiveCount(), 2);
    std::vector<long long> vertexPoints;
    for (int64_t v = 0; v < 6; ++v) {
        vertexPoints.push_back(pieces.vertexPoint.get(v, 0));
    }
    // Vertices are laid out primitive by primitive. The outer face brings its vertices 3, 4 and 5,
    // on points 3, 4 and 0, and the interior face follows with points 0, 1 and 2.
    EXPECT_EQ(vertexPoints, (std::vector<long long>{3, 4, 0, 0, 1, 2}));
    // The sources move with the vertices: output vertex 0 was vertex 3 of the piece, whose second
    // source is 4.
    EXPECT_EQ(buffers.vertexSources[0].source[1], 4);
    EXPECT_EQ(std::vector<int32_t>(buffers.primitiveCells.begin(), buffers.primitiveCells.end()),
              (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(std::vector<int32_t>(buffers.primitiveNeighbours.begin(), buffers.primitiveNeighbours.end()),
              (std::vector<int32_t>{-1, 7}));
    EXPECT_EQ(std::vector<uint8_t>(buffers.interiorFlags.begin(), buffers.interiorFlags.end()),
              (std::vector<uint8_t>{0, 1}));
    ASSERT_EQ(buffers.interiorBlends.size(), 1u);
    // The blend names the output primitive, not the list index it had inside the piece.
    EXPECT_EQ(buffers.interiorBlends[0].primitive, 1);
    EXPECT_EQ(buffers.interiorBlends[0].weights.size(), 2u);
}

// Cells of varied size, some empty, whose primitives take their vertices
// out of order, spread over several pages of every column.
TEST_F(PieceTransfer, AssemblyAcrossPagesFollowsEachCellsPrimitives) {
    // The expected columns are built next to the cells, in the order assembly should produce, and
    // compared entry by entry afterwards.
    constexpr int32_t kCells = 700;
    buffers.cells.assign(kCells, CellPiece{});
    std::vector<long long> points;
    std::vector<long long> starts;
    std::vector<long long> counts;
    std::vector<long long> closed;
    long long pointBase = 0;
    for (int32_t c = 0; c < kCells; ++c) {
        CellPiece& piece = buffers.cells[static_cast<size_t>(c)];
        // An empty cell must add nothing and leave the point offset of the next cell unchanged.
        if (c % 9 == 4) {
            continue;
        }
        const int32_t primitives = 1 + c % 4;
        const int32_t cellPoints = 3 + c % 5;
        for (int32_t k = 0; k < cellPoints; ++k) {
            piece.points.push_back({{static_cast<double>(k), 0, 0}, singleEntry(0)});
        }
        for (int32_t f = 0; f < primitives; ++f) {
            // In every third cell that has a second primitive, that primitive has no vertices. Its
            // start then equals the start of the primitive after it.
            const int32_t n = f == 1 && c % 3 == 0 ? 0 : 3 + (c + f) % 3;
            piece.primitives.push_back({0, n, 0, -1, static_cast<uint8_t>((c + f) % 2), 0, 0, -1});
        }
        // The primitives' vertices lie in reverse primitive order.
        for (int32_t f = primitives - 1; f >= 0; --f) {
            PiecePrimitive& prim = piece.primitives[static_cast<size_t>(f)];
            // Set here and not when the primitive was created, because the start depends on how
            // many vertices the later primitives have already added.
            prim.firstVertex = static_cast<int32_t>(piece.vertices.size());
            for (int32_t j = 0; j < prim.vertexCount; ++j) {
                // The remainder keeps the point inside the cell. Repeats are allowed: with three
                // points, primitive 1 puts all its vertices on point 7 % 3 = 1.
                piece.vertices.push_back({(f * 7 + j * 3) % cellPoints, singleEntry(0)});
            }
        }
        for (const PiecePrimitive& prim : piece.primitives) {
            starts.push_back(static_cast<long long>(points.size()));
            counts.push_back(prim.vertexCount);
            closed.push_back(prim.closed);
            for (int32_t j = 0; j < prim.vertexCount; ++j) {
                // Point indices are local to the cell, so the number of points in the cells before
                // is added.
                points.push_back(pointBase + piece.vertices[static_cast<size_t>(prim.firstVertex + j)].point);
            }
        }
        pointBase += cellPoints;
    }
    // Guards the premise of the test: with fewer vertices the columns might not reach past one
    // page.
    ASSERT_GT(points.size(), 2048u);
    ASSERT_TRUE(assemblePieces(buffers, part, &strings, pieces));
    ASSERT_EQ(pieces.pointCount(), pointBase);
    ASSERT_EQ(pieces.vertexCount(), static_cast<int64_t>(points.size()));
    ASSERT_EQ(pieces.primitiveCount(), static_cast<int64_t>(starts.size()));
    for (size_t v = 0; v < points.size(); ++v) {
        ASSERT_EQ(pieces.vertexPoint.get(static_cast<int64_t>(v), 0), points[v]) << v;
    }
    for (size_t f = 0; f < starts.size(); ++f) {
        const auto at = static_cast<int64_t>(f);
        ASSERT_EQ(pieces.primStart.get(at, 0), starts[f]) << f;
        ASSERT_EQ(pieces.primVertexCount.get(at, 0), counts[f]) << f;
        ASSERT_EQ(pieces.primClosed.get(at, 0), closed[f]) << f;
    }
}

TEST_F(PieceTransfer, WithoutPrimitivesThePartIsCopied) {
    // With both cells empty there is nothing to assemble. The call returns false and pieces
    // becomes a copy of the cube, with no neighbours and no interior faces.
    buffers.cells[1] = CellPiece{};
    EXPECT_FALSE(assemblePieces(buffers, part, &strings, pieces));
    EXPECT_EQ(pieces.primitiveCount(), 6);
    EXPECT_EQ(pieces.pointCount(), 8);
    EXPECT_EQ(std::vector<int32_t>(buffers.primitiveNeighbours.begin(), buffers.primitiveNeighbours.end()),
              std::vector<int32_t>(6, -1));
    EXPECT_EQ(std::vector<uint8_t>(buffers.interiorFlags.begin(), buffers.interiorFlags.end()),
              std::vector<uint8_t>(6, 0));
    EXPECT_NE(pieces.edgeGroups.find("edges"), nullptr);
}

TEST_F(PieceTransfer, WholeCurvesGetTheirCurveRecordInEveryCell) {
    test::setGeometry(part, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {{{0, 1, 2, 3}, false}});
    // Eight knots for four points of order 4, one for each point plus the order.
    const double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
    part.setCurvePrimitive(0, 1, 0, 4, false, 4, knots, 8);
    CellPiece whole;
    for (int32_t p = 0; p < 4; ++p) {
        whole.points.push_back({{static_cast<double>(p), 0, 0}, singleEntry(p)});
        whole.vertices.push_back({p, singleEntry(p)});
    }
    // The seventh value, 1, marks the primitive as an uncut curve that takes over its source's
    // curve record. The helper above leaves it 0.
    whole.primitives.push_back({0, 4, 0, -1, 0, 0, 1, -1});
    buffers.cells.assign(2, whole);
    ASSERT_TRUE(assemblePieces(buffers, part, &strings, pieces));
    ASSERT_EQ(pieces.primitiveCount(), 2);
    for (int64_t f = 0; f < 2; ++f) {
        EXPECT_EQ(pieces.primitiveKind(f), 1);
        EXPECT_EQ(pieces.primitiveOrder(f), 4);
        // Each cell gets its own copy of the eight knots, so the starts are 0 and 8 and the total
        // is 16.
        EXPECT_EQ(pieces.primKnotStart.get(f, 0), 8 * f);
    }
    EXPECT_EQ(pieces.knots.size(), 16);
}

TEST_F(PieceTransfer, AttributesFollowTheirSources) {
    ASSERT_TRUE(assemblePieces(buffers, part, &strings, pieces));
    transferAttributes(pieces, part, buffers);
    // The interior blend lists are released once the attributes have been written.
    EXPECT_TRUE(buffers.interiorBlends.empty());
    const Attribute* f = pieces.findAttribute(AttributeOwner::Point, "f");
    const Attribute* i = pieces.findAttribute(AttributeOwner::Point, "i");
    const Attribute* s = pieces.findAttribute(AttributeOwner::Point, "s");
    const Attribute* big = pieces.findAttribute(AttributeOwner::Point, "big");
    ASSERT_TRUE(f && i && s && big);
    // Expected values for one output point. Source p has f = 10 * p + 1, so the first row is 0.25
    // * 1 + 0.75 * 11 = 8.5 and the second 0.5 * 1 + 0.5 * 11 = 6. Integers and strings cannot be
    // blended and follow the heavier source, or the first one on a tie.
    struct Row {
        double f;
        double i;
        const char* s;
        long long big;
    };
    // 0.25/0.75: floats blended, the rest from b; 0.5/0.5: from a; one
    // source of 0.5: unscaled; no source: defaults; a zero weight ignored.
    const Row rows[] = {{8.5, 101, "s1", kBig + 2},
                        {6, 100, "s0", kBig},
                        {21, 102, "s2", kBig + 4},
                        {7, 0, "", 0},
                        {1, 100, "s0", kBig}};
    for (int64_t p = 0; p < 5; ++p) {
        SCOPED_TRACE(p);
        const Row& r = rows[p];
        EXPECT_FLOAT_EQ(static_cast<float>(f->getAsDouble(p, 0)), static_cast<float>(r.f));
        EXPECT_EQ(i->getAsDouble(p, 0), r.i);
        EXPECT_EQ(text(s, p), r.s);
        // Read from the typed page, since getAsDouble would hide a rounded value.
        EXPECT_EQ(std::get<PageAttribute<long long>>(big->values).get(p, 0), r.big);
    }
    const Attribute* uv = pieces.findAttribute(AttributeOwner::Vertex, "uv");
    ASSERT_NE(uv, nullptr);
    // Output vertex 0 blends source vertices 3 and 4: 0.25 * 3 + 0.75 * 4 = 3.75.
    EXPECT_FLOAT_EQ(static_cast<float>(uv->getAsDouble(0, 0)), 3.75f);
    EXPECT_FLOAT_EQ(static_cast<float>(uv->getAsDouble(3, 0)), 0.0f);
    // The interior face blends its list; its integers come from its source.
    const Attribute* pf = pieces.findAttribute(AttributeOwner::Primitive, "pf");
    const Attribute* pi = pieces.findAttribute(AttributeOwner::Primitive, "pi");
    ASSERT_TRUE(pf && pi);
    EXPECT_EQ(pf->getAsDouble(0, 0), 40.0);
    // The list gives 42.5. Taking the face's own source 1 would give 10.
    EXPECT_EQ(pf->getAsDouble(1, 0), 0.25 * 20 + 0.75 * 50);
    EXPECT_EQ(pf->getAsDouble(1, 1), -1.0);
    EXPECT_EQ(pi->getAsDouble(0, 0), 4.0);
    EXPECT_EQ(pi->getAsDouble(1, 0), 1.0);
    const Attribute* d = pieces.findAttribute(AttributeOwner::Detail, "d");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(text(d, 0), "whole");
}

TEST_F(PieceTransfer, GroupsFollowTheirSources) {
    ASSERT_TRUE(assemblePieces(buffers, part, &strings, pieces));
    // Output point 2 comes from member 2, and point 4 from member 0 with a zero weight on point 1.
    // Points 0 and 1 mix in non-member 1, and point 3 has no source to inherit from.
    transferGroups(pieces, part, buffers);
    // A blend with a non-member is out; a zero weight does not count.
    EXPECT_EQ(members(AttributeOwner::Point, "g"), (std::vector<int64_t>{2, 4}));
    // Interior faces join no carried primitive group.
    EXPECT_EQ(members(AttributeOwner::Primitive, "pg"), (std::vector<int64_t>{0}));
    // Output vertex 0 blends source vertices 3 and 4: out.
    EXPECT_TRUE(members(AttributeOwner::Vertex, "vg").empty());
    // The group is carried over even though none of its members are, which the empty list alone
    // cannot show.
    ASSERT_NE(pieces.groupTables[1].find("vg"), nullptr);
    const ElementGroup* og = pieces.groupTables[0].find("og");
    ASSERT_NE(og, nullptr);
    EXPECT_TRUE(og->ordered);
    std::vector<int64_t> order;
    for (const int64_t e : og->order) {
        // Negative entries in the order list name no element, so they are left out before
        // comparing.
        if (e >= 0) {
            order.push_back(e);
        }
    }
    // Source order is 2 then 0. Output point 2 comes from source 2 and point 4 from source 0.
    EXPECT_EQ(order, (std::vector<int64_t>{2, 4}));
    EXPECT_TRUE(pieces.edgeGroups.live.empty());
}

TEST_F(PieceTransfer, ExactPositionsReplaceTheBlend) {
    ASSERT_TRUE(assemblePieces(buffers, part, &strings, pieces));
    transferAttributes(pieces, part, buffers);
    // Must follow the attribute transfer, which still needs the source lists that this call
    // releases.
    writeExactPositions(pieces, buffers);
    for (int64_t p = 0; p < 5; ++p) {
        EXPECT_EQ(pieces.positions().get(p, 0), static_cast<float>(0.1 + static_cast<double>(p)));
        // One plus a ten-billionth is stored as 1.
        EXPECT_EQ(pieces.positions().get(p, 2), 1.0f);
    }
    EXPECT_TRUE(buffers.pointSources.empty());
    EXPECT_TRUE(buffers.vertexSources.empty());
    EXPECT_TRUE(buffers.pointPositions.empty());
    EXPECT_TRUE(buffers.primitiveSources.empty());
    // The cells of the primitives are kept, because the piece numbering reads them later.
    EXPECT_EQ(buffers.primitiveCells.size(), 2u);
}

// The assembly looks at the stop by the cells and what they hold; one never
// requested changes nothing.
TEST_F(PieceTransfer, ARequestedStopEndsTheAssembly) {
    // Builds fresh buffers before each run, because an assembly uses up the cells and a stopped
    // one may leave them partly used.
    const auto many = [&] {
        buffers = CookBuffers();
        buffers.cells.resize(17000);
        for (CellPiece& cell : buffers.cells) {
            cell = handBuiltPiece();
        }
    };
    many();
    const zv::test::StopAfterPolls asked(0);
    EXPECT_TRUE(
        zv::test::stopsInterrupted([&] { assemblePieces(buffers, part, &strings, pieces, asked.stop()); }));
    many();
    ASSERT_TRUE(assemblePieces(buffers, part, &strings, pieces));
    // The digest stands for the assembled detail, so the two runs can be compared without walking
    // 34000 primitives.
    const uint64_t plain = zv::test::digestOf(pieces);
    many();
    const zv::test::StopAfterPolls never(1 << 30);
    ASSERT_TRUE(assemblePieces(buffers, part, &strings, pieces, never.stop()));
    EXPECT_EQ(zv::test::digestOf(pieces), plain);
    EXPECT_EQ(pieces.primitiveCount(), 34000);
}

}  // namespace
}  // namespace zv::geo::fracture
