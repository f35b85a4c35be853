// Documents written from containers read back to containers that write the
// same text.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <variant>

#include "geo/io/geometry_json_reader_support.h"

namespace zv::geo {
namespace {

// Writes containers to JSON text, reads the text back and checks that nothing was lost. The
// fixture fills a container with many kinds of primitive, attribute and group, using helpers that
// pass one running vertex index from primitive to primitive. Two tests compare the text before and
// after a read and a second write; the others also look into the container that was read, since
// equal texts alone cannot show what the writer left out or renumbered. The string table of the
// base fixture serves the containers on both sides.
class GeometryJsonRoundTripTest : public GeometryJsonReaderTest {
protected:
    // Fills the store tuple by tuple: with a tuple size of 3, value 4 goes to element 1, component
    // 1. T has to be the exact type of the attribute's storage, as std::get throws on any other. A
    // list shorter than the attribute leaves the remaining elements at their defaults, which
    // several attributes below rely on.
    template <class T>
    static void setValues(Attribute* a, std::initializer_list<T> values) {
        auto& store = std::get<PageAttribute<T>>(a->values);
        int64_t i = 0;
        for (T v : values) {
            store.set(i / a->tupleSize, i % a->tupleSize, v);
            ++i;
        }
    }

    // A string attribute stores int ids, so each text is first added through the attribute and the
    // id it returns is stored.
    static void setStrings(Attribute* a, std::initializer_list<std::string_view> texts) {
        auto& ids = std::get<PageAttribute<int>>(a->values);
        int64_t i = 0;
        for (std::string_view t : texts) {
            ids.set(i / a->tupleSize, i % a->tupleSize, a->addString(t));
            ++i;
        }
    }

    // Primitive p over the next count vertices from v, their points given.
    static void polygon(Detail& d, int64_t p, int64_t& v, std::initializer_list<int64_t> points,
                        bool closed) {
        // v is a reference and moves past the vertices used here, so the start has to be kept
        // before the loop.
        const int64_t start = v;
        for (int64_t point : points) {
            d.setVertexPoint(v++, point);
        }
        d.setPrimitive(p, start, static_cast<int32_t>(points.size()), closed);
    }

    // Kind 1 is written as "nurbs" and kind 2 as "bezier"; polygons read back as kind 0. The
    // caller gives knots that fit: an open NURBS curve has CVs + order of them, 5 + 4 = 9, and a
    // closed one order - 1 more, 4 + 3 + 2 = 9. A Bezier curve has one per segment end, so 5 open
    // CVs of order 3 make 2 segments and 3 knots.
    static void curve(Detail& d, int64_t p, int64_t& v, int32_t kind, int32_t order, bool closed,
                      std::initializer_list<int64_t> points, std::initializer_list<double> knots) {
        const int64_t start = v;
        for (int64_t point : points) {
            d.setVertexPoint(v++, point);
        }
        d.setCurvePrimitive(p, kind, start, static_cast<int32_t>(points.size()), closed, order, knots.begin(),
                            static_cast<int64_t>(knots.size()));
    }

    // A 3 x 3 grid of quads with a polyline and curves of every kind over
    // its points, attributes of every owner and storage, and groups.
    void buildGrid(Detail& d) {
        d.setPointCount(9);
        // The counts are set up front and have to match the calls below: 4 x 4 + 3 vertices for
        // the quads and the polyline, 5 + 5 + 4 + 5 + 6 for the curves and 8 for the last polygon
        // make 52.
        d.setVertexAndPrimitiveCounts(52, 11);
        int64_t v = 0;
        polygon(d, 0, v, {0, 1, 4, 3}, true);
        polygon(d, 1, v, {1, 2, 5, 4}, true);
        polygon(d, 2, v, {3, 4, 7, 6}, true);
        polygon(d, 3, v, {4, 5, 8, 7}, true);
        polygon(d, 4, v, {0, 4, 8}, false);
        curve(d, 5, v, 1, 4, false, {0, 1, 2, 5, 8}, {0, 0, 0, 0, 0.5, 2, 2, 2, 2});
        curve(d, 6, v, 1, 4, false, {6, 7, 8, 5, 2}, {0, 0, 0, 0, 1, 2, 2, 2, 2});
        curve(d, 7, v, 1, 3, true, {0, 2, 8, 6}, {0, 0, 1, 2, 3, 4, 5, 6, 6});
        curve(d, 8, v, 2, 3, false, {0, 3, 6, 7, 8}, {0, 0.25, 1});
        curve(d, 9, v, 2, 4, true, {0, 1, 2, 5, 8, 7}, {0, 1, 2});
        polygon(d, 10, v, {2, 1, 0, 3, 6, 7, 8, 5}, true);
        // A failure here returns from buildGrid but not from the test that called it.
        ASSERT_EQ(v, 52);

        Attribute* p = d.P();
        // Component 1 is not set and keeps its default. Point 5 gets 2 * 0.1 and 1 * 1.5 - 3.0 =
        // -1.5; steps of 0.1 have no exact binary form, so the written digits have to be enough to
        // restore them.
        for (int64_t i = 0; i < 9; ++i) {
            p->setFromDouble(i, 0, static_cast<double>(i % 3) * 0.1);
            p->setFromDouble(i, 2, static_cast<double>(i / 3) * 1.5 - 3.0);
        }
        setValues<float>(
            d.addAttribute(AttributeOwner::Point, "N", Storage::Float, 3, 4, nullptr),
            {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0.5f, 1e-30f});
        const double white[] = {1, 1, 1};
        // One tuple is given, so the other 8 points stay at the white defaults.
        Attribute* cd = d.addAttribute(AttributeOwner::Point, "Cd", Storage::Float, 3, 5, white);
        setValues<float>(cd, {0.25f, 0.5f, 3.4e38f});
        setValues<int>(
            d.addAttribute(AttributeOwner::Point, "id", Storage::Int, 1, 0, nullptr),
            {std::numeric_limits<int>::min(), -1, 0, 1, 2, 3, 4, 5, std::numeric_limits<int>::max()});
        const double seven[] = {7};
        // Four of 9 points are given and the rest read 7. 2^53 + 1 is the first whole number a
        // double cannot hold, so a value passing through a double on the way would come back
        // changed.
        setValues<long long>(d.addAttribute(AttributeOwner::Point, "big", Storage::Int64, 1, 0, seven),
                             {std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max(),
                              (1LL << 53) + 1, -((1LL << 60) + 3)});
        setValues<double>(d.addAttribute(AttributeOwner::Point, "mass", Storage::Double, 1, 0, nullptr),
                          {0.1, 1e-300, 1e300, -2.5, 1.0 / 3.0, 0, 0, 0, 123456789.123456789});
        // Two strings per point, so the seven texts end at component 0 of point 3. The text with
        // the NUL inside needs its length of 8 spelled out, as a plain literal would end at the
        // NUL.
        setStrings(d.addAttribute(AttributeOwner::Point, "name", Storage::String, 2, 0, nullptr),
                   {"a", "", "quote \" back \\ tab \t", "line\nfeed", std::string_view("nul\0byte", 8),
                    "\x01\x7f", "\xc3\xa9t\xc3\xa9"});
        const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // No values are set, so each element holds the defaults.
        d.addAttribute(AttributeOwner::Point, "xform", Storage::Float, 16, 8, identity);

        setValues<float>(d.addAttribute(AttributeOwner::Vertex, "uv", Storage::Float, 2, 13, nullptr),
                         {0, 0, 1, 0, 1, 1, 0, 1, 0.5f, 0.5f});
        setStrings(d.addAttribute(AttributeOwner::Vertex, "tag", Storage::String, 1, 0, nullptr),
                   {"v0", "v1"});
        // The rule that P has size 3 is for points; a vertex attribute of that name may have size
        // 2.
        setValues<float>(d.addAttribute(AttributeOwner::Vertex, "P", Storage::Float, 2, 0, nullptr),
                         {9, 8, 7});

        const double piece[] = {0, 0, 1};
        setValues<int>(d.addAttribute(AttributeOwner::Primitive, "piece", Storage::Int, 3, 0, piece),
                       {5, 6, 7});
        setStrings(d.addAttribute(AttributeOwner::Primitive, "label", Storage::String, 1, 0, nullptr),
                   {"face", "face", "face", "face", "line", "nurbs"});
        setValues<double>(d.addAttribute(AttributeOwner::Primitive, "area", Storage::Double, 1, 10, nullptr),
                          {1, 1, 1, 1});

        setValues<double>(d.addAttribute(AttributeOwner::Detail, "scale", Storage::Double, 1, 0, nullptr),
                          {2.5});
        setStrings(d.addAttribute(AttributeOwner::Detail, "note", Storage::String, 1, 0, nullptr),
                   {"made \"here\""});
        setValues<long long>(d.addAttribute(AttributeOwner::Detail, "count", Storage::Int64, 2, 0, nullptr),
                             {-(1LL << 62), 42});

        // Added out of numerical order on purpose: an ordered group has to keep 8, 0, 2, 6 as its
        // sequence.
        ElementGroup* corners = d.addGroup(AttributeOwner::Point, "corners", true, false);
        for (int64_t i : {8, 0, 2, 6}) {
            corners->add(i);
        }
        d.addGroup(AttributeOwner::Point, "inner", false, false)->add(4);
        // A group created with true as the last argument does not come back from the document; the
        // same goes for the edge group seams.
        d.addGroup(AttributeOwner::Point, "scratch", false, true)->add(1);
        ElementGroup* firstQuad = d.addGroup(AttributeOwner::Vertex, "firstQuad", false, false);
        for (int64_t i : {3, 0, 1, 2}) {
            firstQuad->add(i);
        }
        ElementGroup* faces = d.addGroup(AttributeOwner::Primitive, "faces", false, false);
        for (int64_t i : {0, 1, 2, 3, 10}) {
            faces->add(i);
        }
        ElementGroup* curves = d.addGroup(AttributeOwner::Primitive, "curves", true, false);
        for (int64_t i : {9, 8, 7, 6, 5}) {
            curves->add(i);
        }
        EdgeGroup* border = d.edgeGroups.create("border", false);
        border->add(0, 1);
        border->add(1, 2);
        border->add(2, 5);
        d.edgeGroups.create("seams", true)->add(3, 4);
    }
};

TEST_F(GeometryJsonRoundTripTest, WorkedExampleReadsBackToTheSameLine) {
    // The line has to be in the exact form the writer produces, down to spaces and key order.
    // Values equal to the reader's defaults are left out, such as the size of P and "closed" for
    // the triangle, while the open polyline has to state it.
    const std::string line =
        R"({"points": 3, "primitives": [{"type": "polygon", "counts": [3], "vertices": [0, 1, 2]}, )"
        R"({"type": "polygon", "closed": false, "counts": [2], "vertices": [2, 0]}, )"
        R"({"type": "bezier", "order": 3, "counts": [3], "vertices": [0, 1, 2], "knots": [[0, 1]]}], )"
        R"("attributes": {"point": [{"name": "P", "values": [0, 0, 0, 1, 0, 0, 0, 1, 0]}, )"
        R"({"name": "Cd", "size": 3, "typeinfo": "color", "defaults": [1, 1, 1], )"
        R"("values": [1, 0, 0, 0, 1, 0, 0.5, 0.5, 1]}], )"
        R"("primitive": [{"name": "name", "type": "string", "values": ["face", "edge", "arc"]}], )"
        R"("detail": [{"name": "scale", "type": "float64", "values": [2.5]}]}, )"
        R"("groups": {"point": [{"name": "ends", "ordered": true, "elements": [2, 0]}], )"
        R"("primitive": [{"name": "open", "elements": [1, 2]}], "edge": [{"name": "rim", "edges": [0, 1, 1, 2]}]}})";
    EXPECT_EQ(rewrite(line), line);
}

TEST_F(GeometryJsonRoundTripTest, GridWithEveryOwnerStorageAndGroupKindReadsBackUnchanged) {
    std::string text;
    {
        // The inner scope destroys the container before the text is read, so that the text is all
        // that is left of it.
        Detail d(&strings);
        buildGrid(d);
        text = write(d);
    }
    // Neighbouring primitives of the same type, order and closedness share one entry: primitives 5
    // and 6 give the counts [5, 5], and primitive 7, closed and of order 3, starts the next.
    ASSERT_NE(text.find(R"("type": "nurbs", "order": 4, "counts": [5, 5])"), std::string::npos) << text;
    // The third number is 2^53 + 1, which has to appear with its last digit intact.
    ASSERT_NE(text.find("-9223372036854775808, 9223372036854775807, 9007199254740993"), std::string::npos)
        << text;
    EXPECT_EQ(rewrite(text), text);
}

TEST_F(GeometryJsonRoundTripTest, ReadContainerHoldsTheWrittenValues) {
    std::string text;
    {
        Detail d(&strings);
        buildGrid(d);
        text = write(d);
    }
    Detail back(&strings);
    std::string message;
    ASSERT_TRUE(read(text, back, message)) << message;
    // A successful read must not touch the message.
    EXPECT_EQ(message, kUntouched);
    EXPECT_EQ(back.pointCount(), 9);
    EXPECT_EQ(back.vertexCount(), 52);
    ASSERT_EQ(back.primitiveCount(), 11);
    EXPECT_EQ(back.primitiveKind(7), 1);
    EXPECT_TRUE(back.primitiveInfo(7).closed);
    EXPECT_EQ(back.primitiveOrder(9), 4);
    EXPECT_EQ(back.primitiveKind(10), 0);

    const auto& big =
        std::get<PageAttribute<long long>>(back.findAttribute(AttributeOwner::Point, "big")->values);
    EXPECT_EQ(big.get(2, 0), (1LL << 53) + 1);
    EXPECT_EQ(big.get(3, 0), -((1LL << 60) + 3));
    // Point 8 was given no value, so this is the default carried through the document.
    EXPECT_EQ(big.get(8, 0), 7);
    const Attribute* name = back.findAttribute(AttributeOwner::Point, "name");
    TrackedString nul;
    // Text 4 of the list, hence point 2, component 0. It is compared by length, because a
    // comparison of C strings would stop at the NUL.
    ASSERT_TRUE(strings.get(std::get<PageAttribute<int>>(name->values).get(2, 0), nul));
    EXPECT_EQ(std::string_view(nul.data(), nul.size()), std::string_view("nul\0byte", 8));

    // Table 0 holds the point groups and table 1 the vertex groups.
    const ElementGroup* corners = back.groupTables[0].find("corners");
    ASSERT_NE(corners, nullptr);
    EXPECT_TRUE(corners->ordered);
    EXPECT_EQ(corners->order, (TrackedVector<int64_t>{8, 0, 2, 6}));
    EXPECT_EQ(back.groupTables[0].find("scratch"), nullptr);
    EXPECT_EQ(back.edgeGroups.find("seams"), nullptr);
    ASSERT_NE(back.edgeGroups.find("border"), nullptr);
    // The edge was added as 2-5; the order of its ends does not matter.
    EXPECT_TRUE(back.edgeGroups.find("border")->contains(5, 2));
}

TEST_F(GeometryJsonRoundTripTest, VerticesFollowDocumentOrderAndUnusedOnesAreDropped) {
    std::string text;
    {
        Detail d(&strings);
        d.setPointCount(4);
        d.setVertexAndPrimitiveCounts(8, 2);
        // Primitive 0 uses vertices 5..7, primitive 1 vertices 1..4; vertex 0 is unused.
        const int64_t points[] = {3, 0, 1, 2, 3, 2, 1, 0};
        for (int64_t v = 0; v < 8; ++v) {
            d.setVertexPoint(v, points[v]);
        }
        // The primitives take their vertices in reverse order of storage, so the document lists
        // old vertices 5, 6, 7 and then 1, 2, 3, 4.
        d.setPrimitive(0, 5, 3, true);
        d.setPrimitive(1, 1, 4, true);
        Attribute* id = d.addAttribute(AttributeOwner::Vertex, "vid", Storage::Int, 1, 0, nullptr);
        for (int64_t v = 0; v < 8; ++v) {
            // Each vertex records its old index, which shows after the read where it came from.
            id->setFromDouble(v, 0, static_cast<double>(v));
        }
        ElementGroup* g = d.addGroup(AttributeOwner::Vertex, "picked", false, false);
        for (int64_t v : {0, 2, 6}) {
            g->add(v);
        }
        text = write(d);
    }
    Detail back(&strings);
    std::string message;
    ASSERT_TRUE(read(text, back, message)) << message;
    ASSERT_EQ(back.vertexCount(), 7);
    const Attribute* id = back.findAttribute(AttributeOwner::Vertex, "vid");
    const double expected[] = {5, 6, 7, 1, 2, 3, 4};
    for (int64_t v = 0; v < 7; ++v) {
        EXPECT_EQ(id->getAsDouble(v, 0), expected[v]) << v;
    }
    // The three vertices of primitive 0 come first, so primitive 1 now starts at 3 and no longer
    // at 1.
    EXPECT_EQ(back.primitiveInfo(1).start, 3);
    const ElementGroup* picked = back.groupTables[1].find("picked");
    ASSERT_NE(picked, nullptr);
    // Group members are renumbered with their vertices: old 6 becomes 1, old 2 becomes 4, and old
    // 0 is dropped with its vertex. The new vertex 0 is old 5, which was not picked.
    EXPECT_FALSE(picked->contains(0));
    EXPECT_TRUE(picked->contains(1));
    EXPECT_TRUE(picked->contains(4));
    // The vertices are now in document order, so another round trip has nothing left to renumber.
    const std::string normalised = write(back);
    EXPECT_EQ(rewrite(normalised), normalised);
}

}  // namespace
}  // namespace zv::geo
