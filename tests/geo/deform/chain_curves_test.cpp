/*
 * Checks that selecting input polylines copies just those curves into a second geometry, while the
 * numbers vector keeps each output curve's source primitive number.
 */
#include "geo/deform/chain_curves.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "geo/deform/chain_test_geometry.h"

namespace zv::geo::deform {
namespace {

TEST(ChainCurves, SelectedCurvesAreNumberedInTheirOrder) {
    StringsTable strings;
    Detail input(&strings);
    chain_test::buildPolygons(input, 6, {{0, 1}, {2, 3}, {4, 5}});
    Detail curves(&strings);
    TrackedVector<int64_t> numbers;
    TrackedString error;
    ASSERT_TRUE(extractChainCurves(curves, input, "0 2", numbers, nullptr, error)) << error.c_str();
    EXPECT_EQ(std::vector<int64_t>(numbers.begin(), numbers.end()), (std::vector<int64_t>{0, 2}));
    ASSERT_EQ(curves.primitiveCount(), 2);
    EXPECT_EQ(curves.pointCount(), 4);
    const Attribute* num = curves.findAttribute(AttributeOwner::Primitive, "__curve_num_chain");
    ASSERT_NE(num, nullptr);
    // The attribute holds the position in the output, not the source number: output curve 1 came
    // from primitive 2, which only numbers[1] records.
    EXPECT_EQ(num->getAsDouble(1, 0), 1);
    EXPECT_EQ(curves.groupTables[2].find("__chain_curves"), nullptr);

    ASSERT_TRUE(extractChainCurves(curves, input, "", numbers, nullptr, error));
    // Three entries rather than five show that the second call replaces the numbers of the first.
    EXPECT_EQ(numbers.size(), 3u);

    EXPECT_FALSE(extractChainCurves(curves, input, "@bad", numbers, nullptr, error));
    EXPECT_EQ(std::string(error.c_str()), "Unsupported group pattern: @bad");
}

}  // namespace
}  // namespace zv::geo::deform
