/*
 * Checks the hash behind the random values against fixed numbers, then checks that the two ways of
 * filling an attribute agree. For a given case, a fresh detail with one point attribute is
 * randomized twice, once with the fast flag and once without, and read back as a flat list of
 * doubles. Both lists must be equal to the last bit, because the seed and ranges are the same.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/attributes/randomize.h"

namespace zv::geo::attributes {
namespace {

TEST(Random01, GivesTheReferenceValues) {
    EXPECT_EQ(random01(0, 0, 0), 0.6524484863740322);
    EXPECT_EQ(random01(0, 1, 0), 0.6263198237992851);
    EXPECT_EQ(random01(0, 0, 1), 0.36818951565166946);
    EXPECT_EQ(random01(1065353216, 0, 0), 0.23918534387514856);
}

struct SetCase {
    Storage storage;
    int64_t dimensions;
    double min;
    double max;
    double scale;
    uint64_t seed;
};

// Every value of the attribute as a double, element by element.
std::vector<double> randomized(const SetCase& c, bool fast) {
    StringsTable strings;
    Detail d(&strings);
    d.setPointCount(2500);
    Attribute* a = d.addAttribute(AttributeOwner::Point, "v", c.storage, c.dimensions, 0, nullptr);
    RandomizeContext context;
    context.attribute = a;
    context.dimensions = c.dimensions;
    for (int64_t k = 0; k < c.dimensions; ++k) {
        // The range widens by one at both ends for each further component, so components cannot be
        // swapped unnoticed. With min -3 and max 5, component 0 gets -3 to 5 and component 1 gets
        // -4 to 6.
        context.min[k] = c.min - static_cast<double>(k);
        context.max[k] = c.max + static_cast<double>(k);
    }
    context.seedBits = c.seed;
    context.scale = c.scale;
    context.fast = fast;
    randomizeAttribute(context, d.pointCount());
    std::vector<double> values;
    for (int64_t e = 0; e < d.pointCount(); ++e) {
        for (int64_t k = 0; k < c.dimensions; ++k) {
            values.push_back(a->getAsDouble(e, k));
        }
    }
    return values;
}

// The whole-page set loop against the element-by-element one.
TEST(RandomizeAttribute, PageSetLoopMatchesTheElementLoop) {
    const SetCase cases[] = {
        {Storage::Float, 1, 0, 1, 1, 0},          {Storage::Float, 2, -3, 5, 0.5, 7},
        {Storage::Float, 3, 0, 1, 1, 1065353216}, {Storage::Float, 4, -1e-3, 1e6, 3, 2},
        {Storage::Double, 3, -2, 2, 1.5, 11},     {Storage::Int, 2, -100, 100, 1, 5},
        {Storage::Int64, 4, -1e12, 1e12, 2, 9},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "storage " << static_cast<int>(c.storage) << ", dimensions "
                                        << c.dimensions << ", seed " << c.seed);
        const std::vector<double> fast = randomized(c, true);
        const std::vector<double> general = randomized(c, false);
        ASSERT_EQ(fast.size(), general.size());
        EXPECT_EQ(fast, general);
        // Equality alone would also hold if both loops wrote one constant, so the values must vary
        // too.
        EXPECT_GT(std::set<double>(fast.begin(), fast.end()).size(), 100u);
    }
}

}  // namespace
}  // namespace zv::geo::attributes
