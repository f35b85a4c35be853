// What the reader makes of documents that differ from what the writer emits:
// absent keys, other number forms, generated knots, guessed type info and
// the conversion of values.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "core/type_info.h"
#include "geo/io/geometry_json_reader_support.h"

namespace zv::geo {
namespace {

// Each test reads a document given as text and inspects the resulting Detail. accept covers the
// reading step, while knotsOf and valuesOf flatten stored data into plain vectors, so one
// comparison covers both length and content.
class GeometryJsonRulesTest : public GeometryJsonReaderTest {
protected:
    // Reads a document that must be accepted.
    void accept(const std::string& json, Detail& d) {
        // read overwrites this string with what the reader left in its own text, so comparing it
        // with kUntouched shows that a successful read reports nothing.
        std::string message;
        // A failed ASSERT returns from accept but not from the calling test, so a test that goes
        // on to index or dereference needs its own ASSERT.
        ASSERT_TRUE(read(json, d, message)) << json << "\n" << message;
        EXPECT_EQ(message, kUntouched);
    }

    // The knots of the primitives share one array. primKnotStart gives the offset of primitive p
    // in it and primKnotCount the length, so a start of 9 with a count of 6 reads entries 9 to 14.
    static std::vector<double> knotsOf(const Detail& d, int64_t p) {
        std::vector<double> knots;
        const int64_t start = d.primKnotStart.get(p, 0);
        for (int64_t i = 0; i < d.primKnotCount.get(p, 0); ++i) {
            knots.push_back(d.knots.get(start + i, 0));
        }
        return knots;
    }

    // Components of one element stay together: three elements of size 2 give e0c0, e0c1, e1c0 and
    // so on. Values pass through double, so integers beyond 2^53 must be compared in their own
    // storage instead.
    static std::vector<double> valuesOf(const Attribute* a) {
        std::vector<double> values;
        // The storage type is known only at run time, so the visitor asks whichever alternative is
        // held for its size. That size counts elements, not components, hence the inner loop over
        // tupleSize.
        const int64_t count = std::visit([](const auto& s) { return s.size(); }, a->values);
        for (int64_t e = 0; e < count; ++e) {
            for (int64_t c = 0; c < a->tupleSize; ++c) {
                values.push_back(a->getAsDouble(e, c));
            }
        }
        return values;
    }
};

TEST_F(GeometryJsonRulesTest, EmptyObjectGivesAnEmptyContainer) {
    Detail d(&strings);
    accept("{}", d);
    EXPECT_EQ(d.pointCount(), 0);
    EXPECT_EQ(d.primitiveCount(), 0);
    // The one live attribute is the position P, which a new container already holds before
    // anything is read.
    EXPECT_EQ(d.attributes(AttributeOwner::Point).live.size(), 1u);
    EXPECT_NE(d.P(), nullptr);
}

// An explicit count wins. Without one, the number of points follows from the values of P, three to
// a point.
TEST_F(GeometryJsonRulesTest, PointCountFromIntegralDoubleOrFromTheLastPValues) {
    struct Case {
        const char* json;
        int64_t points;
    };
    // A repeated "points" key takes its first value, 2 and not 5. Six P values give 6 / 3 = 2
    // points. In the last case the second P entry has no values and leaves the count at 3 / 3 = 1,
    // which also fits the single value of Q.
    const Case cases[] = {
        {R"({"points": 3.0})", 3},
        {R"({"points": 2, "points": 5})", 2},
        {R"({"attributes": {"point": [{"name": "P", "values": [0, 0, 0, 1, 1, 1]}]}})", 2},
        {R"({"attributes": {"point": [{"name": "P", "values": [1, 2, 3]}, {"name": "P"}, {"name": "Q", "values": [7]}]}})",
         1},
    };
    for (const Case& c : cases) {
        Detail d(&strings);
        accept(c.json, d);
        EXPECT_EQ(d.pointCount(), c.points) << c.json;
    }
}

// Keys that are missing, or hold a value of the wrong kind, fall back to a default instead of
// failing the read. A polygon is closed by default and a curve open. Keys that mean nothing for a
// polygon, such as "order" and "knots", are passed over.
TEST_F(GeometryJsonRulesTest, AbsentPrimitiveKeysTakeTheirDefaults) {
    Detail d(&strings);
    accept(
        R"({"points": 4, "primitives": [{"counts": [4.0], "vertices": [0.0, 1, 2, 3.0], "order": 12},)"
        R"( {"type": "polygon", "closed": "yes", "counts": [2], "vertices": [3, 0]},)"
        R"( {"type": "polygon", "closed": false, "counts": [2], "vertices": [1, 2], "knots": 5},)"
        R"( {"type": 7, "counts": [3], "vertices": [1, 2, 3]}, {"type": "nurbs", "counts": [4], "vertices": [0, 1, 2, 3]}]})",
        d);
    ASSERT_EQ(d.primitiveCount(), 5);
    // The counts of the five entries add up: 4 + 2 + 2 + 3 + 4 = 15.
    EXPECT_EQ(d.vertexCount(), 15);
    // These three have no type, the string "yes" for closed and the number 7 for type. Each ends
    // as a closed polygon, kind 0.
    for (int64_t p : {0, 1, 3}) {
        EXPECT_EQ(d.primitiveKind(p), 0) << p;
        EXPECT_TRUE(d.primitiveInfo(p).closed) << p;
    }
    EXPECT_FALSE(d.primitiveInfo(2).closed);
    // Primitives 0 to 2 take 4 + 2 + 2 = 8 vertices, so primitive 3 starts at vertex 8. Vertex 9
    // is then its second one, which refers to point 2.
    EXPECT_EQ(d.primitiveInfo(3).start, 8);
    EXPECT_EQ(d.vertexPoint.get(9, 0), 2);
    EXPECT_EQ(d.primitiveKind(4), 1);
    // The entry gives no order, so the NURBS curve takes 4, and its four vertices are just enough
    // for that.
    EXPECT_EQ(d.primitiveOrder(4), 4);
    EXPECT_FALSE(d.primitiveInfo(4).closed);
}

// Knots are generated from kind, order, closed flag and vertex count when the document has none.
TEST_F(GeometryJsonRulesTest, CurvesWithoutKnotsGetTheDefaultKnots) {
    struct Case {
        const char* entry;
        std::vector<double> knots;
    };
    // Bezier knots number the segment ends: order 4 with 7 open vertices has (7 - 1) / 3 = 2
    // segments, and 6 closed ones 6 / 3 = 2, so both get 0, 1, 2. An open NURBS has count + order
    // knots with each end repeated order times, here 5 + 4 = 9. A closed one has order - 1 more, 5
    // + 3 + 4 = 12, and doubles just its first and last knot. The last case gives its knots, with
    // true read as 1.
    const Case cases[] = {
        {R"({"type": "bezier", "counts": [7], "vertices": [0, 1, 2, 3, 4, 5, 6]})", {0, 1, 2}},
        {R"({"type": "bezier", "closed": true, "counts": [6], "vertices": [0, 1, 2, 3, 4, 5]})", {0, 1, 2}},
        {R"({"type": "bezier", "order": 2, "counts": [3], "vertices": [0, 1, 2]})", {0, 1, 2}},
        {R"({"type": "nurbs", "counts": [5], "vertices": [0, 1, 2, 3, 4]})", {0, 0, 0, 0, 1, 2, 2, 2, 2}},
        {R"({"type": "nurbs", "order": 3, "counts": [3], "vertices": [0, 1, 2]})", {0, 0, 0, 1, 1, 1}},
        {R"({"type": "nurbs", "closed": true, "counts": [5], "vertices": [0, 1, 2, 3, 4]})",
         {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9}},
        {R"({"type": "nurbs", "order": 2, "closed": true, "counts": [3], "vertices": [0, 1, 2]})",
         {0, 0, 1, 2, 3, 3}},
        {R"({"type": "bezier", "order": 2, "counts": [3], "vertices": [0, 1, 2], "knots": [[0, true, 2]]})",
         {0, 1, 2}},
    };
    for (const Case& c : cases) {
        Detail d(&strings);
        // Seven points cover the highest index used by the cases, 6.
        accept(std::string(R"({"points": 7, "primitives": [)") + c.entry + "]}", d);
        ASSERT_EQ(d.primitiveCount(), 1) << c.entry;
        EXPECT_EQ(knotsOf(d, 0), c.knots) << c.entry;
    }
}

// The guess needs the exact name, case included, together with a fitting size. A match on one of
// the two alone gives no type info.
TEST_F(GeometryJsonRulesTest, GuessTypeInfoByWholeNameAndSize) {
    struct Case {
        const char* name;
        long long size;
        int32_t typeInfo;
    };
    // "uv" fits sizes 2 and 3 but "uvw" just 3. P changes its meaning with its size, from point at
    // 3 to homogeneous point at 4. "Cdx" and "n" guard against matching by prefix or without
    // regard to case.
    const Case cases[] = {
        {"uv", 2, geo::kTypeInfoTexture},
        {"uv", 3, geo::kTypeInfoTexture},
        {"uvw", 3, geo::kTypeInfoTexture},
        {"uvw", 2, geo::kTypeInfoNone},
        {"P", 3, geo::kTypeInfoPoint},
        {"P", 4, geo::kTypeInfoHPoint},
        {"Pw", 4, geo::kTypeInfoHPoint},
        {"Pw", 1, geo::kTypeInfoNone},
        {"N", 3, geo::kTypeInfoNormal},
        {"N", 4, geo::kTypeInfoNone},
        {"n", 3, geo::kTypeInfoNone},
        {"Cd", 3, geo::kTypeInfoColor},
        {"Cs", 3, geo::kTypeInfoColor},
        {"Cr", 3, geo::kTypeInfoColor},
        {"Ct", 3, geo::kTypeInfoColor},
        {"Ce", 3, geo::kTypeInfoColor},
        {"Cl", 3, geo::kTypeInfoColor},
        {"Cd", 4, geo::kTypeInfoNone},
        {"Cdx", 3, geo::kTypeInfoNone},
        {"rot", 4, geo::kTypeInfoQuaternion},
        {"orient", 4, geo::kTypeInfoQuaternion},
        {"orient", 3, geo::kTypeInfoNone},
        {"v", 3, geo::kTypeInfoNone},
        {"P", 1, geo::kTypeInfoNone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(guessTypeInfo(c.name, c.size), c.typeInfo) << c.name << " " << c.size;
    }
}

// A recognised type info name takes precedence over the guess, and an integer attribute gets no
// guess even when name and size would fit.
TEST_F(GeometryJsonRulesTest, TypeInfoIsGuessedForFloatsOnlyAndNamedOneWins) {
    Detail d(&strings);
    accept(
        R"({"points": 1, "attributes": {"vertex": [{"name": "Cd", "size": 3}, {"name": "N", "type": "float64", "size": 3},)"
        R"( {"name": "uv", "type": "int", "size": 2}, {"name": "rot", "size": 4, "typeinfo": "hidden"},)"
        R"( {"name": "orient", "size": 4, "typeinfo": 6}],)"
        R"( "point": [{"name": "P", "typeinfo": "color", "type": "int", "defaults": [1, 2, 3], "values": [1.5, 2, 3]}]}})",
        d);
    // "uv" is an int attribute, so it stays without type info. "rot" would be guessed a quaternion
    // but names "hidden". "orient" carries a number instead of a name and still ends as the
    // quaternion its name and size suggest.
    const struct {
        const char* name;
        int32_t typeInfo;
    } expected[] = {{"Cd", geo::kTypeInfoColor},
                    {"N", geo::kTypeInfoNormal},
                    {"uv", geo::kTypeInfoNone},
                    {"rot", geo::kTypeInfoHidden},
                    {"orient", geo::kTypeInfoQuaternion}};
    for (const auto& e : expected) {
        const Attribute* a = d.findAttribute(AttributeOwner::Vertex, e.name);
        ASSERT_NE(a, nullptr) << e.name;
        EXPECT_EQ(a->typeInfo, e.typeInfo) << e.name;
    }
    // The guess applies to float64 as well as to float, so "N" has both double storage and the
    // normal type info.
    EXPECT_EQ(d.findAttribute(AttributeOwner::Vertex, "N")->storage, Storage::Double);
    // Point "P" keeps its float storage, type info and zero defaults.
    const Attribute* p = d.P();
    EXPECT_EQ(p->storage, Storage::Float);
    EXPECT_EQ(p->typeInfo, geo::kTypeInfoPoint);
    EXPECT_EQ(std::get<PageAttribute<float>>(p->values).defaults(), (TrackedVector<float>{0, 0, 0}));
    // The 1.5 shows that the entry's int type was not used, since conversion to int would have
    // left 1.
    EXPECT_EQ(valuesOf(p), (std::vector<double>{1.5, 2, 3}));
}

// The same kinds of JSON number go into four storages. Integer storages cut off the fraction
// towards zero and clamp what lies out of range, floating ones round, and booleans become 1 or 0.
TEST_F(GeometryJsonRulesTest, NumbersConvertToTheStorage) {
    Detail d(&strings);
    accept(
        R"({"points": 6, "attributes": {"point": [)"
        R"({"name": "i", "type": "int", "values": [2.7, -2.7, true, false, 4294967296, -1e300]},)"
        R"( {"name": "l", "type": "int64", "values": [2.7, -2.7, 18446744073709551615, 9007199254740993, -9223372036854775808, 1e300]},)"
        R"( {"name": "f", "values": [0.1, 16777217, true, 1e-50, -0.5, 3]},)"
        R"( {"name": "d", "type": "float64", "values": [0.1, 16777217, false, 1e-300, -0.5, 9007199254740993]}]}})",
        d);
    const auto& i = std::get<PageAttribute<int>>(d.findAttribute(AttributeOwner::Point, "i")->values);
    // 2.7 and -2.7 become 2 and -2. 4294967296 and -1e300 are clamped to the ends of the int
    // range. The lowest int is written as a difference because 2147483648 by itself does not fit
    // an int.
    const int ints[] = {2, -2, 1, 0, 2147483647, -2147483647 - 1};
    for (int64_t e = 0; e < 6; ++e) {
        EXPECT_EQ(i.get(e, 0), ints[e]) << e;
    }
    const auto& l = std::get<PageAttribute<long long>>(d.findAttribute(AttributeOwner::Point, "l")->values);
    // 9007199254740993 is 2^53 + 1, which double cannot hold, so its exact arrival shows that
    // integers do not pass through double. The largest unsigned 64-bit value and 1e300 both clamp
    // to the signed maximum.
    const long long longs[] = {
        2, -2, 9223372036854775807LL, 9007199254740993LL, -9223372036854775807LL - 1, 9223372036854775807LL};
    for (int64_t e = 0; e < 6; ++e) {
        EXPECT_EQ(l.get(e, 0), longs[e]) << e;
    }
    const auto& f = std::get<PageAttribute<float>>(d.findAttribute(AttributeOwner::Point, "f")->values);
    // 16777217 is 2^24 + 1 and rounds to the even neighbour 16777216. 1e-50 lies below the
    // smallest float and becomes 0.
    const float floats[] = {0.1f, 16777216.0f, 1.0f, 0.0f, -0.5f, 3.0f};
    for (int64_t e = 0; e < 6; ++e) {
        EXPECT_EQ(f.get(e, 0), floats[e]) << e;
    }
    const auto& g = std::get<PageAttribute<double>>(d.findAttribute(AttributeOwner::Point, "d")->values);
    // Double keeps 16777217 and 1e-300, which float could not, but rounds 2^53 + 1 down to 2^53.
    const double doubles[] = {0.1, 16777217.0, 0.0, 1e-300, -0.5, 9007199254740992.0};
    for (int64_t e = 0; e < 6; ++e) {
        EXPECT_EQ(g.get(e, 0), doubles[e]) << e;
    }
}

// An attribute without "values" still has one element per point, each filled with the defaults.
// Defaults of a string attribute have no effect, and its components read as empty text.
TEST_F(GeometryJsonRulesTest, DefaultsFillElementsWithoutValues) {
    Detail d(&strings);
    accept(R"({"points": 3, "attributes": {"point": [{"name": "w", "size": 2, "defaults": [1.5, true]},)"
           R"( {"name": "big", "type": "int64", "defaults": [9007199254740993]},)"
           R"( {"name": "s", "type": "string", "size": 2, "defaults": [4, 5]}]}})",
           d);
    EXPECT_EQ(valuesOf(d.findAttribute(AttributeOwner::Point, "w")),
              (std::vector<double>{1.5, 1, 1.5, 1, 1.5, 1}));
    // The stored integers are read directly, because valuesOf would round this number to
    // 9007199254740992 and hide a loss.
    const auto& big =
        std::get<PageAttribute<long long>>(d.findAttribute(AttributeOwner::Point, "big")->values);
    EXPECT_EQ(big.defaults(), (TrackedVector<long long>{9007199254740993LL}));
    EXPECT_EQ(big.get(2, 0), 9007199254740993LL);
    const Attribute* s = d.findAttribute(AttributeOwner::Point, "s");
    // The text starts filled, so the comparison with the empty string can pass only if the lookup
    // really wrote to it.
    TrackedString text("not empty");
    ASSERT_TRUE(strings.get(std::get<PageAttribute<int>>(s->values).get(1, 1), text));
    EXPECT_EQ(text, "");
}

// String attributes store integer ids into the shared pool. Equal texts get equal ids, both within
// one attribute and between the point and detail attributes that share the name "s".
TEST_F(GeometryJsonRulesTest, StringValuesAreInternedPerAttribute) {
    Detail d(&strings);
    accept(
        R"({"points": 3, "attributes": {"point": [{"name": "s", "type": "string", "values": ["a", "b", "a"]}],)"
        R"( "detail": [{"name": "s", "type": "string", "size": 2, "values": ["a", ""]}]}})",
        d);
    const Attribute* s = d.findAttribute(AttributeOwner::Point, "s");
    const auto& ids = std::get<PageAttribute<int>>(s->values);
    EXPECT_EQ(ids.get(0, 0), ids.get(2, 0));
    EXPECT_NE(ids.get(0, 0), ids.get(1, 0));
    EXPECT_EQ(ids.get(0, 0), strings.find("a"));
    const auto& detailIds =
        std::get<PageAttribute<int>>(d.findAttribute(AttributeOwner::Detail, "s")->values);
    EXPECT_EQ(detailIds.get(0, 0), strings.find("a"));
    EXPECT_EQ(detailIds.get(0, 1), strings.find(""));
}

// A second P entry writes over the first instead of adding another attribute, so the later values
// stay. P is special on points alone: on vertices it is an ordinary attribute that may have size
// 2.
TEST_F(GeometryJsonRulesTest, RepeatedPWritesItsValuesAgain) {
    Detail d(&strings);
    accept(
        R"({"points": 1, "attributes": {"point": [{"name": "P", "values": [1, 2, 3]}, {"name": "P", "values": [4, 5, 6]}],)"
        R"( "vertex": [{"name": "P", "size": 2}]}})",
        d);
    EXPECT_EQ(valuesOf(d.P()), (std::vector<double>{4, 5, 6}));
    EXPECT_EQ(d.attributes(AttributeOwner::Point).live.size(), 1u);
    EXPECT_EQ(d.findAttribute(AttributeOwner::Vertex, "P")->tupleSize, 2);
}

// Repeated elements count once, at their first place. Unknown keys in the groups object and in a
// group entry do not make the read fail.
TEST_F(GeometryJsonRulesTest, ElementGroupsKeepTheDocumentOrderOfOrderedGroups) {
    Detail d(&strings);
    accept(
        R"({"points": 5, "primitives": [{"counts": [3], "vertices": [0, 1, 2]}], "groups": {)"
        R"("point": [{"name": "ord", "ordered": true, "elements": [3, 0, 3, 4]}, {"name": "set", "ordered": 1, "elements": [4, 1, 1]}],)"
        R"( "vertex": [{"name": "v", "elements": [2]}], "detail": 5, "faces": [1],)"
        R"( "primitive": [{"name": "all", "elements": [0], "extra": {}}]}})",
        d);
    // The group tables are indexed by owner: 0 holds point groups, 1 vertex groups and 2 primitive
    // groups.
    const ElementGroup* ord = d.groupTables[0].find("ord");
    ASSERT_NE(ord, nullptr);
    EXPECT_TRUE(ord->ordered);
    // The document lists 3, 0, 3, 4. The second 3 is dropped without moving the first.
    EXPECT_EQ(ord->order, (TrackedVector<int64_t>{3, 0, 4}));
    ElementGroup* set = d.groupTables[0].find("set");
    ASSERT_NE(set, nullptr);
    // "ordered" was the number 1 and not a boolean, so the group is unordered. Its list 4, 1, 1
    // leaves two members.
    EXPECT_FALSE(set->ordered);
    EXPECT_EQ(set->memberCount(), 2);
    EXPECT_TRUE(set->contains(1));
    EXPECT_TRUE(d.groupTables[1].find("v")->contains(2));
    EXPECT_TRUE(d.groupTables[2].find("all")->contains(0));
    EXPECT_FALSE(ord->internal);
}

// The flat list is taken two numbers at a time. An edge has no direction, and a pair that joins a
// point to itself is left out without an error.
TEST_F(GeometryJsonRulesTest, EdgeGroupsTakePairsAndPassOverDegenerateOnes) {
    Detail d(&strings);
    accept(R"({"points": 4, "groups": {"edge": [{"name": "e", "edges": [0, 1, 1, 1, 1.0, 0, 3, 2]},)"
           R"( {"name": "none", "edges": [1, 1]}]}})",
           d);
    const EdgeGroup* e = d.edgeGroups.find("e");
    ASSERT_NE(e, nullptr);
    // Of the pairs 0-1, 1-1, 1-0 and 3-2, the second is degenerate and the third repeats the
    // first, so two edges remain.
    EXPECT_EQ(e->count(), 2);
    EXPECT_TRUE(e->contains(0, 1));
    EXPECT_TRUE(e->contains(2, 3));
    EXPECT_FALSE(e->internal());
    // A group whose pairs were all passed over is still created, just empty.
    ASSERT_NE(d.edgeGroups.find("none"), nullptr);
    EXPECT_EQ(d.edgeGroups.find("none")->count(), 0);
}

// A wrong kind of value for a whole section skips that section, and an unknown top-level key is
// ignored. The point count is still taken.
TEST_F(GeometryJsonRulesTest, AttributesAndGroupsThatAreNoObjectsAreIgnored) {
    Detail d(&strings);
    accept(R"({"points": 1, "attributes": [5], "groups": "none", "ui": {"x": 1}})", d);
    EXPECT_EQ(d.pointCount(), 1);
    EXPECT_EQ(d.attributes(AttributeOwner::Point).live.size(), 1u);
}

TEST_F(GeometryJsonRulesTest, ArraysBeyondTheParsersSaturatedCountAreCountedWhole) {
    // 0xFFFFFF + 1 entries: the parser's own element count stops one short.
    constexpr int64_t kSize = 0x1000000;
    // The size in this text must equal kSize, because the one detail element takes the whole array
    // as its components.
    std::string json =
        R"({"attributes": {"detail": [{"name": "many", "type": "int", "size": 16777216, "values": [)";
    // An entry takes at most two bytes, and the 8 spare ones cover the closing brackets, so the
    // text of about 32 MB is built without reallocating.
    json.reserve(json.size() + 2 * kSize + 8);
    for (int64_t i = 0; i < kSize; ++i) {
        // The last entry has no comma, as JSON forbids a trailing one. It is also the sole nonzero
        // value, so a reader that stopped one short could not give the 9 expected below.
        json += i + 1 < kSize ? "0," : "9";
    }
    json += "]}]}}";
    Detail d(&strings);
    accept(json, d);
    const auto& many = std::get<PageAttribute<int>>(d.findAttribute(AttributeOwner::Detail, "many")->values);
    EXPECT_EQ(many.get(0, kSize - 1), 9);
}

}  // namespace
}  // namespace zv::geo
