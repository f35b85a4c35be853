/*
 * Checks how texture attributes are chosen for the sides of an extrusion and how the distance
 * between two vertices is measured in them. The first test offers gatherUVAttribs candidates that
 * each miss or meet one of its conditions, and the second gives uvDistance vectors whose lengths
 * are whole numbers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "geo/extrude/side_uvs.h"

namespace zv::geo::extrude {
namespace {

TEST(ExtrudeSideUVs, TextureAttributesQualifyByStorageSizeAndType) {
    StringsTable strings;
    Detail input(&strings);
    input.setPointCount(1);
    input.setVertexAndPrimitiveCounts(1, 1);
    struct Candidate {
        const char* name;
        Storage storage;
        int64_t size;
        int32_t typeInfo;
    };
    // "uv2" fails by its size of 2, "text" by its string storage and "Cd" by its type. Double, int
    // and float storage all qualify, as does a size above 3.
    const Candidate candidates[] = {
        {"uvw", Storage::Double, 4, kTypeInfoTexture},  {"uv2", Storage::Float, 2, kTypeInfoTexture},
        {"text", Storage::String, 3, kTypeInfoTexture}, {"Cd", Storage::Float, 3, kTypeInfoColor},
        {"iuv", Storage::Int, 3, kTypeInfoTexture},     {"uv", Storage::Float, 3, kTypeInfoTexture},
    };
    for (const Candidate& c : candidates) {
        input.addAttribute(AttributeOwner::Vertex, c.name, c.storage, c.size, c.typeInfo, nullptr);
    }
    // Has the right storage, size and type but belongs to points, so it must not be found.
    input.addAttribute(AttributeOwner::Point, "puv", Storage::Float, 3, kTypeInfoTexture, nullptr);
    TrackedVector<const Attribute*> found;
    gatherUVAttribs(input, true, found);
    std::vector<std::string> names;
    for (const Attribute* a : found) {
        std::string name;
        strings.get(a->nameId, name);
        names.push_back(name);
    }
    // The names come in the order in which the attributes were added.
    EXPECT_EQ(names, (std::vector<std::string>{"uvw", "iuv", "uv"}));
    // The same vector is passed again to show that a call with false empties it.
    gatherUVAttribs(input, false, found);
    EXPECT_TRUE(found.empty());
}

TEST(ExtrudeSideUVs, DistanceUsesTheFirstThreeComponents) {
    StringsTable strings;
    Detail d(&strings);
    d.setPointCount(2);
    d.setVertexAndPrimitiveCounts(2, 1);
    Attribute* uvw =
        d.addAttribute(AttributeOwner::Vertex, "uvw", Storage::Double, 4, kTypeInfoTexture, nullptr);
    Attribute* iuv =
        d.addAttribute(AttributeOwner::Vertex, "iuv", Storage::Int, 3, kTypeInfoTexture, nullptr);
    // The first three components differ by (1, 2, 2), which is 3 long. The fourth differs by 200
    // and would show at once if it were counted.
    const double a[4] = {1, 2, 3, 100};
    const double b[4] = {2, 4, 5, -100};
    for (int64_t k = 0; k < 4; ++k) {
        uvw->setFromDouble(0, k, a[k]);
        uvw->setFromDouble(1, k, b[k]);
    }
    // Vertex 0 and the middle component are never set and are expected to read as 0, so the
    // difference is (3, 0, -4), 5 long.
    iuv->setFromDouble(1, 0, 3);
    iuv->setFromDouble(1, 2, -4);
    EXPECT_DOUBLE_EQ(uvDistance(*uvw, 0, 1), 3.0);
    EXPECT_DOUBLE_EQ(uvDistance(*uvw, 1, 0), 3.0);
    EXPECT_DOUBLE_EQ(uvDistance(*iuv, 0, 1), 5.0);
    EXPECT_DOUBLE_EQ(uvDistance(*iuv, 1, 1), 0.0);
}

}  // namespace
}  // namespace zv::geo::extrude
