/*
 * Checks the attribute that createWrangleAttribute makes on a geo::Detail for a given owner, name
 * and type number. The first test runs a table of name and type pairs; the second passes explicit
 * defaults, then moves one name between owners. Both declare the StringsTable before the Detail
 * that takes its address, so the table is destroyed last.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/detail.h"
#include "core/strings_table.h"
#include "wrangle/batches/wrangle_attribute.h"

namespace zv::wrangle {
namespace {

using geo::AttributeOwner;
using geo::Storage;

TEST(WrangleAttribute, TypeAndNameGiveStorageTupleDefaultsAndTypeInfo) {
    // typeInfo depends on name and type together: "transform" expects 7 for type 7, 8 for type 8,
    // but 0 for type 5.
    const struct {
        const char* name;
        Type type;
        Storage storage;
        int64_t tuple;
        int32_t typeInfo;
        double defaultValue;
    } cases[] = {
        {"i", 1, Storage::Int, 1, 0, 0},
        {"Alpha", 2, Storage::Float, 1, 0, 1},
        {"uv", 3, Storage::Float, 2, 0, 0},
        {"N", 4, Storage::Float, 3, 4, 0},
        {"v", 4, Storage::Float, 3, 3, 0},
        {"up", 4, Storage::Float, 3, 3, 0},
        {"Cd", 4, Storage::Float, 3, 5, 1},
        {"uv", 4, Storage::Float, 3, 13, 0},
        {"orient", 5, Storage::Float, 4, 6, 0},
        {"orient", 6, Storage::Float, 4, 6, 0},
        {"transform", 7, Storage::Float, 9, 7, 0},
        {"transform", 8, Storage::Float, 16, 8, 0},
        {"transform", 5, Storage::Float, 4, 0, 0},
        {"name", 9, Storage::String, 1, 0, 0},
        {"list", static_cast<Type>(1 | kArrayFlag), Storage::Float, 1, 0, 0},
        {"odd", 0, Storage::Float, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StringsTable strings;
        geo::Detail d(&strings);
        d.setPointCount(2);
        const geo::Attribute* a = createWrangleAttribute(d, AttributeOwner::Point, c.name, c.type);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->storage, c.storage);
        EXPECT_EQ(a->tupleSize, c.tuple);
        EXPECT_EQ(a->typeInfo, c.typeInfo);
        if (c.storage != Storage::String) {
            // Reads the last component of the second point, so a default that reached only the
            // first element or component would fail.
            EXPECT_EQ(a->getAsDouble(1, c.tuple - 1), c.defaultValue);
        }
    }
}

TEST(WrangleAttribute, GivenDefaultsAndOneOwnerPerName) {
    StringsTable strings;
    geo::Detail d(&strings);
    d.setPointCount(1);
    d.setVertexAndPrimitiveCounts(1, 1);
    // The other thirteen entries are zero; type 4 has three components, so index 2 must read 0.75.
    const double defaults[16] = {0.25, 0.5, 0.75};
    createWrangleAttribute(d, AttributeOwner::Point, "Cd", 4, defaults);
    EXPECT_EQ(d.findAttribute(AttributeOwner::Point, "Cd")->getAsDouble(0, 2), 0.75);

    // The new owner starts from the built-in default 1.0, not the 0.25 given to the point
    // attribute it replaces.
    const geo::Attribute* vertexCd = createWrangleAttribute(d, AttributeOwner::Vertex, "Cd", 4);
    EXPECT_EQ(d.findAttribute(AttributeOwner::Point, "Cd"), nullptr);
    EXPECT_EQ(vertexCd->getAsDouble(0, 0), 1.0);
    createWrangleAttribute(d, AttributeOwner::Point, "Cd", 4);
    EXPECT_EQ(d.findAttribute(AttributeOwner::Vertex, "Cd"), nullptr);

    // A vertex "P" leaves the point positions alone; point "P" is returned as it is.
    createWrangleAttribute(d, AttributeOwner::Vertex, "P", 4);
    EXPECT_NE(d.findAttribute(AttributeOwner::Point, "P"), nullptr);
    // Type 1 gives a new name Int storage, yet here the existing attribute must come back.
    EXPECT_EQ(createWrangleAttribute(d, AttributeOwner::Point, "P", 1), d.P());
}

}  // namespace
}  // namespace zv::wrangle
