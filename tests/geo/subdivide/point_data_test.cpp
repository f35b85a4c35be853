/*
 * Checks how point attributes of a Detail are packed into one table of doubles, a row per level
 * point with a channel per attribute. setStrip fills the Detail, buildLevelZero picks the points
 * that faces use, and stagePointData then reads both, so the level must be built first. Since
 * input point 0 lies on no face, each test also covers the shift from input to level numbering.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/subdivide/level_zero.h"
#include "geo/subdivide/point_data.h"

namespace zv::geo::subdivide {
namespace {

struct ChannelRow {
    std::string name;
    // Both count doubles within one row of the values, not bytes.
    int offset, size;
    bool operator==(const ChannelRow&) const = default;
};

std::vector<ChannelRow> channelRows(const PointData& data) {
    std::vector<ChannelRow> rows;
    for (const PointChannel& c : data.channels) {
        rows.push_back({std::string(c.name.c_str()), c.offset, c.size});
    }
    return rows;
}

// n points on a line, point p at (p, 2p, 3p); a strip of quads over all but
// the first point, so level point k comes from input point k + 1.
void setStrip(Detail& d, int n) {
    d.clear();
    d.setPointCount(n);
    for (int p = 0; p < n; ++p) {
        for (int k = 0; k < 3; ++k) {
            d.P()->setFromDouble(p, k, (k + 1) * p);
        }
    }
    // An odd n puts all points but the first on faces: n = 5 gives 1 quad over points 1 to 4, n =
    // 2001 gives 999 quads reaching point 2000. An even n leaves the last point off the faces too.
    const int quads = (n - 1) / 2 - 1;
    d.setVertexAndPrimitiveCounts(4 * quads, quads);
    for (int q = 0; q < quads; ++q) {
        const int corners[] = {1 + 2 * q, 2 + 2 * q, 4 + 2 * q, 3 + 2 * q};
        for (int k = 0; k < 4; ++k) {
            d.setVertexPoint(4 * q + k, corners[k]);
        }
        d.setPrimitive(q, 4 * q, 4, true);
    }
}

class SubdivisionPointDataTest : public testing::Test {
public:
    // Declared before d, which is given its address on construction.
    StringsTable strings;
    Detail d{&strings};
    Level level;
    PointData data;
};

TEST_F(SubdivisionPointDataTest, StagesFloatingAttributesInListOrder) {
    setStrip(d, 5);
    d.addAttribute(AttributeOwner::Point, "id", Storage::Int, 1, 0, nullptr);
    d.addAttribute(AttributeOwner::Point, "N", Storage::Float, 3, 0, nullptr)->setFromDouble(2, 1, 0.5);
    d.addAttribute(AttributeOwner::Point, "label", Storage::String, 1, 0, nullptr);
    d.addAttribute(AttributeOwner::Point, "w", Storage::Double, 1, 0, nullptr)->setFromDouble(4, 0, 7);
    buildLevelZero(d, nullptr, Scheme::CatmullClark, false, level);
    ASSERT_EQ(level.numPoints, 4);
    struct Case {
        bool skipNormals;
        std::vector<ChannelRow> channels;
        std::vector<double> lastRow;
    };
    // The Int and String attributes get no channel. Leaving out N moves w from offset 6 to 3 and
    // shrinks the row from 7 to 4 doubles. The last row is input point 4, which holds w = 7.
    const Case cases[] = {
        {false, {{"P", 0, 3}, {"N", 3, 3}, {"w", 6, 1}}, {4, 8, 12, 0, 0, 0, 7}},
        {true, {{"P", 0, 3}, {"w", 3, 1}}, {4, 8, 12, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skipNormals);
        // The second case reuses data, so staging has to replace the earlier channels and values
        // rather than append to them.
        stagePointData(d, level, c.skipNormals, data);
        EXPECT_EQ(channelRows(data), c.channels);
        EXPECT_EQ(data.normalsSkipped, c.skipNormals);
        const int stride = data.stride;
        ASSERT_EQ(data.values.size(), static_cast<size_t>(4 * stride));
        EXPECT_EQ(std::vector<double>(data.values.end() - stride, data.values.end()), c.lastRow);
    }
    stagePointData(d, level, false, data);
    // Input point 2 is level point 1: its row starts at 7, N at offset 3, and component 1 gives
    // index 11.
    EXPECT_EQ(data.values[1 * 7 + 4], 0.5);
}

TEST_F(SubdivisionPointDataTest, NormalsOfOtherSizesAreStaged) {
    setStrip(d, 5);
    d.addAttribute(AttributeOwner::Point, "N", Storage::Float, 2, 0, nullptr);
    buildLevelZero(d, nullptr, Scheme::CatmullClark, false, level);
    // Skipping is requested, yet an N of two components is kept as a plain channel and the flag
    // stays false.
    stagePointData(d, level, true, data);
    EXPECT_EQ(channelRows(data), (std::vector<ChannelRow>{{"P", 0, 3}, {"N", 3, 2}}));
    EXPECT_FALSE(data.normalsSkipped);
}

TEST_F(SubdivisionPointDataTest, ManyPointsTakeTheirOwnRows) {
    setStrip(d, 2001);
    buildLevelZero(d, nullptr, Scheme::CatmullClark, false, level);
    ASSERT_EQ(level.numPoints, 2000);
    stagePointData(d, level, true, data);
    for (int k = 0; k < level.numPoints; ++k) {
        for (int j = 0; j < 3; ++j) {
            // Level point k is input point k + 1, so the last row, k = 1999, holds (2000, 4000,
            // 6000).
            ASSERT_EQ(data.values[static_cast<size_t>(3 * k + j)], (j + 1) * (k + 1)) << k;
        }
    }
}

}  // namespace
}  // namespace zv::geo::subdivide
