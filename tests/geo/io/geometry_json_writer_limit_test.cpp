// The geometry document's length limit: a text that would pass it is not
// written, and what the output held before stays.
#include <gtest/gtest.h>

#include <string>

#include "core/detail.h"
#include "core/detail_test_support.h"
#include "geo/io/geometry_json.h"

namespace zv::geo {
namespace {

class GeometryJsonWriterLimitTest : public testing::ContainerTest {
protected:
    // A triangle on 3 points with a string attribute and a point group.
    void fill(Detail& d) {
        d.setPointCount(3);
        d.setVertexAndPrimitiveCounts(3, 1);
        for (int64_t v = 0; v < 3; ++v) {
            d.setVertexPoint(v, v);
        }
        d.setPrimitive(0, 0, 3, true);
        d.addAttribute(AttributeOwner::Primitive, "name", Storage::String, 1, 0, nullptr);
    }
};

TEST_F(GeometryJsonWriterLimitTest, TheLimitCountsTheWholeOutputToTheByte) {
    Detail d(&strings);
    fill(d);
    TrackedString whole = "prefix ";
    ASSERT_TRUE(writeGeometryJson(whole, d));
    ASSERT_GT(whole.size(), 7u);
    for (const size_t limit : {whole.size(), whole.size() + 1}) {
        TrackedString out = "prefix ";
        EXPECT_TRUE(writeGeometryJson(out, d, limit)) << limit;
        EXPECT_EQ(out, whole);
    }
    for (const size_t limit : {whole.size() - 1, size_t{10}, size_t{7}, size_t{3}}) {
        TrackedString out = "prefix ";
        EXPECT_FALSE(writeGeometryJson(out, d, limit)) << limit;
        EXPECT_EQ(out, "prefix ") << limit;
    }
}

// Counts whose shortest text passes the limit are refused before any of it
// is written (the points' positions alone take 9 bytes each).
TEST_F(GeometryJsonWriterLimitTest, HugeCountsAreRefusedAtOnce) {
    const struct {
        int64_t points;
        size_t limit;
    } cases[] = {
        {2147483647, kLongestDocumentText},
        {1660868927, kLongestDocumentText},
        {238609295, kLongestDocumentText},
        {1000, 8998},
    };
    for (const auto& c : cases) {
        Detail d(&strings);
        ASSERT_TRUE(d.setPointCount(c.points));
        TrackedString out = "kept";
        EXPECT_FALSE(writeGeometryJson(out, d, c.limit)) << c.points;
        EXPECT_EQ(out, "kept") << c.points;
    }
}

}  // namespace
}  // namespace zv::geo
