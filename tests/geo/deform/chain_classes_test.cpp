/*
 * Pins down connectivityClasses, which numbers primitives by the set of joined points they belong
 * to, and the two functions that read an attribute value as text or as a double. The fixture holds
 * one detail that is rebuilt from a list of polygons and then, for the value tests, given the
 * attribute to read.
 */
#include "geo/deform/chain_classes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "geo/deform/chain_test_geometry.h"

namespace zv::geo::deform {
namespace {

using chain_test::buildPolygons;

class ChainClassesTest : public testing::Test {
protected:
    std::vector<int32_t> classesOf(int64_t points, const std::vector<std::vector<int64_t>>& polygons) {
        buildPolygons(d, points, polygons);
        TrackedVector<int32_t> classes;
        connectivityClasses(d, classes);
        return {classes.begin(), classes.end()};
    }

    StringsTable strings;
    Detail d{&strings};
};

// Points that no polygon uses are sets of their own and take up numbers: with 0, 1 and 2 loose,
// the sets of 3 and 6 become classes 3 and 4. In the last row {1, 5} joins the two sets before it,
// so the three polygons share class 0. A primitive without vertices gets 0.
TEST_F(ChainClassesTest, ConnectivityNumbersSetsByTheirLowestPoint) {
    const struct {
        const char* what;
        int64_t points;
        std::vector<std::vector<int64_t>> polygons;
        std::vector<int32_t> classes;
    } cases[] = {
        {"loose points come first", 9, {{3, 4, 5}, {6, 7, 8}}, {3, 4}},
        // Points 0, 1, 3 and 4 are roots before the set of 5, 2, 7, 9; 6 and
        // 8 follow it, so a single vertex on point 8 is class 6.
        {"joined through a shared point", 10, {{5, 2, 7}, {2, 9}, {8}}, {4, 4, 6}},
        {"a primitive without vertices", 3, {{0, 1}, {}, {2}}, {0, 0, 1}},
        {"no primitives", 4, {}, {}},
        {"chained through later polygons", 6, {{4, 5}, {0, 1}, {1, 5}}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(classesOf(c.points, c.polygons), c.classes) << c.what;
    }
}

TEST_F(ChainClassesTest, ValuesAsTexts) {
    buildPolygons(d, 1, {});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        Storage storage;
        double value;
        const char* text;
        // Keeps the fraction that the text drops. The float row writes 2.7f here because the
        // widened float differs from the double 2.7.
        double asDouble;
    } cases[] = {
        {"int", Storage::Int, -42, "-42", -42},
        {"float truncates toward zero", Storage::Float, 2.7f, "2", 2.7f},
        {"negative float truncates toward zero", Storage::Float, -0.5, "0", -0.5},
        {"negative double", Storage::Double, -2.7, "-2", -2.7},
        {"NaN gives 0", Storage::Double, nan, "0", nan},
        {"large float saturates", Storage::Float, 1e30f, "9223372036854775807", 1e30f},
        {"large negative double saturates", Storage::Double, -1e300, "-9223372036854775808", -1e300},
    };
    for (const auto& c : cases) {
        chain_test::setNumbers(d, AttributeOwner::Point, "v", c.storage, {c.value});
        const Attribute& a = *d.findAttribute(AttributeOwner::Point, "v");
        EXPECT_EQ(attributeValueText(strings, a, 0), c.text) << c.what;
        // NaN compares unequal even to itself, so EXPECT_EQ would fail on a correct result.
        if (std::isnan(c.asDouble)) {
            EXPECT_TRUE(std::isnan(attributeValueAsDouble(a, 0))) << c.what;
        } else {
            EXPECT_EQ(attributeValueAsDouble(a, 0), c.asDouble) << c.what;
        }
    }
}

TEST_F(ChainClassesTest, WideIntegersAndStringsKeepTheirValue) {
    buildPolygons(d, 2, {});
    Attribute* wide = d.addAttribute(AttributeOwner::Point, "wide", Storage::Int64, 1, 0, nullptr);
    // This is 2^53 + 1, which a double rounds to 9007199254740992, so the text has to come from
    // the integer itself.
    std::get<PageAttribute<long long>>(wide->values).set(1, 0, 9007199254740993LL);
    EXPECT_EQ(attributeValueText(strings, *wide, 1), "9007199254740993");
    EXPECT_EQ(attributeValueText(strings, *wide, 0), "0");
    chain_test::setTexts(d, AttributeOwner::Point, "name", {"piece_a", ""});
    const Attribute& name = *d.findAttribute(AttributeOwner::Point, "name");
    EXPECT_EQ(attributeValueText(strings, name, 0), "piece_a");
    EXPECT_EQ(attributeValueText(strings, name, 1), "");
    EXPECT_EQ(attributeValueAsDouble(name, 0), 0.0);
}

}  // namespace
}  // namespace zv::geo::deform
