/*
 * Checks how per-primitive results are written onto a Detail: piece names as strings and piece
 * numbers as integers. Each test fills a Detail with one-point primitives, optionally adds an
 * attribute that already has the target name, calls the writer, and reads the primitive attribute
 * back. The earlier attribute matters because it may supply part of the new name, be replaced, or
 * be reused. The values handed to a writer run parallel to the primitives.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "detail_fixtures.h"
#include "geo/fracture/output_attributes.h"
#include "geo/fracture/piece_names.h"

namespace zv::geo::fracture {
namespace {

// count one-point primitives on their own points.
void setLonePoints(Detail& d, int count) {
    std::vector<std::array<double, 3>> points;
    std::vector<test::Primitive> prims;
    for (int i = 0; i < count; ++i) {
        points.push_back({static_cast<double>(i), 0, 0});
        prims.push_back({{i}});
    }
    test::setGeometry(d, points, prims);
}

// Reads the names in primitive order; each value is an index into the detail's string table. The
// checks are EXPECT because ASSERT cannot be used in a function that returns a value, so the loop
// tests the pointer again and a missing attribute gives an empty list.
std::vector<std::string> names(const Detail& d) {
    const Attribute* a = d.findAttribute(AttributeOwner::Primitive, "name");
    EXPECT_TRUE(a && a->storage == Storage::String && a->tupleSize == 1);
    std::vector<std::string> out;
    for (int64_t p = 0; a && p < d.primitiveCount(); ++p) {
        std::string text;
        d.strings()->get(static_cast<int32_t>(a->getAsDouble(p, 0)), text);
        out.push_back(text);
    }
    return out;
}

// Gives every component of a primitive the same string. There must be no more names than
// primitives, and the values are written as int because string attributes store table indices.
void setOldNames(Detail& d, const std::vector<std::string>& old, int64_t tupleSize) {
    Attribute* a = d.addAttribute(AttributeOwner::Primitive, "name", Storage::String, tupleSize, 0, nullptr);
    for (size_t p = 0; p < old.size(); ++p) {
        for (int64_t c = 0; c < tupleSize; ++c) {
            std::get<PageAttribute<int>>(a->values).set(static_cast<int64_t>(p), c, a->addString(old[p]));
        }
    }
}

// When appending, a name is namespace, old name, prefix and piece number, and the old name comes
// from the piece's first primitive. With pieces 12, 12, 3 over rock, pebble, stone, primitive 1
// becomes frac_rockpiece12, and pebble is not used. When overwriting, both the old name and the
// namespace are left out. A numeric name attribute counts as no old name, and the result has one
// component even if the old attribute had two.
TEST(PieceNamesTest, NamesByMethod) {
    enum class Old { None, Strings, PairOfStrings, Number };
    struct Case {
        const char* what;
        PieceNaming naming;
        Old old;
        std::vector<int32_t> pieces;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"overwrite", {false, "", "piece"}, Old::Strings, {0, 1, -1}, {"piece0", "piece1", "piece-1"}},
        {"empty prefix", {false, "ns_", ""}, Old::None, {0, 1, 1}, {"0", "1", "1"}},
        {"append with namespace",
         {true, "frac_", "piece"},
         Old::Strings,
         {12, 12, 3},
         {"frac_rockpiece12", "frac_rockpiece12", "frac_stonepiece3"}},
        {"append without namespace",
         {true, "", "piece"},
         Old::Strings,
         {12, 3, 3},
         {"rockpiece12", "pebblepiece3", "pebblepiece3"}},
        {"append without old names",
         {true, "ns_", "piece"},
         Old::None,
         {4, 5, 4},
         {"ns_piece4", "ns_piece5", "ns_piece4"}},
        {"append on a numeric name", {true, "ns_", "p"}, Old::Number, {4, 5, 4}, {"ns_p4", "ns_p5", "ns_p4"}},
        {"append on a two-component name",
         {true, "", "p"},
         Old::PairOfStrings,
         {7, 7, 8},
         {"rockp7", "rockp7", "stonep8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the detail that points to it, so that it is destroyed after it.
        StringsTable strings;
        Detail d(&strings);
        setLonePoints(d, 3);
        const std::vector<std::string> old = {"rock", "pebble", "stone"};
        if (c.old == Old::Strings || c.old == Old::PairOfStrings) {
            setOldNames(d, old, c.old == Old::Strings ? 1 : 2);
        } else if (c.old == Old::Number) {
            // The value 7 must not turn up in the expected names.
            d.addAttribute(AttributeOwner::Primitive, "name", Storage::Float, 1, 0, nullptr)
                ->setFromDouble(0, 0, 7);
        }
        const TrackedVector<int32_t> pieces(c.pieces.begin(), c.pieces.end());
        writePieceNames(d, pieces, c.naming);
        EXPECT_EQ(names(d), c.expected);
    }
}

// The accepted names start with a letter or underscore and go on with letters, digits or
// underscores. Any other name must leave the detail without such an attribute, and the write
// simply does nothing.
TEST(OutputAttributesTest, WritesValidNamesOnly) {
    struct Case {
        const char* name;
        bool written;
    };
    const Case cases[] = {{"piece", true},   {"frac_cellpt", true}, {"_x9", true},    {"", false},
                          {"9piece", false}, {"pie ce", false},     {"pi-ece", false}};
    const TrackedVector<int32_t> values = {4, -1, 7};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StringsTable strings;
        Detail d(&strings);
        setLonePoints(d, 3);
        writePrimitiveIntAttribute(d, c.name, values);
        const Attribute* a = d.findAttribute(AttributeOwner::Primitive, c.name);
        ASSERT_EQ(a != nullptr, c.written);
        // Rejected names get here with a null pointer, as the assertion above has already matched
        // it to the case.
        if (a) {
            EXPECT_EQ(a->storage, Storage::Int);
            EXPECT_EQ(a->tupleSize, 1);
            for (int64_t p = 0; p < 3; ++p) {
                EXPECT_EQ(a->getAsDouble(p, 0), values[static_cast<size_t>(p)]);
            }
        }
    }
}

// A float attribute in the way is replaced by an integer one, while an existing integer attribute
// is reused.
TEST(OutputAttributesTest, ReplacesAnotherStorageAndKeepsIntegers) {
    StringsTable strings;
    Detail d(&strings);
    setLonePoints(d, 2);
    d.addAttribute(AttributeOwner::Primitive, "piece", Storage::Float, 1, 0, nullptr)
        ->setFromDouble(0, 0, 0.5);
    // Created with 3 where the other calls pass 0, to show below that the write leaves typeInfo at
    // 0.
    Attribute* kept = d.addAttribute(AttributeOwner::Primitive, "cellpt", Storage::Int, 1, 3, nullptr);
    writePrimitiveIntAttribute(d, "piece", {1, 2});
    writePrimitiveIntAttribute(d, "cellpt", {5, 6});
    const Attribute* piece = d.findAttribute(AttributeOwner::Primitive, "piece");
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->storage, Storage::Int);
    EXPECT_EQ(piece->getAsDouble(0, 0), 1);
    // The same address means the attribute was filled in place, so pointers to it stay usable,
    // even after the other attribute was replaced.
    EXPECT_EQ(d.findAttribute(AttributeOwner::Primitive, "cellpt"), kept);
    EXPECT_EQ(kept->typeInfo, 0);
    EXPECT_EQ(kept->getAsDouble(1, 0), 6);
}

}  // namespace
}  // namespace zv::geo::fracture
