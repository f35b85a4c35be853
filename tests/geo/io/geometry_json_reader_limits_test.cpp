// Counts and tuple sizes beyond the container's 32-bit reach are refused
// before anything is allocated for them.
#include <gtest/gtest.h>

#include <string>

#include "core/memory_tracker.h"
#include "geometry_json_reader_support.h"

namespace zv::geo {
namespace {

class GeometryJsonLimitsTest : public GeometryJsonReaderTest {
protected:
    // The message of a failing read and the bytes the tracker handed out meanwhile.
    std::string refusal(const std::string& json, uint64_t& allocated) {
        const uint64_t before = MemoryTracker::allocated_bytes.load();
        const std::string message = failure(json);
        allocated = MemoryTracker::allocated_bytes.load() - before;
        return message;
    }
};

TEST_F(GeometryJsonLimitsTest, OversizedCountsAndSizesAreRefusedWithoutAllocating) {
    constexpr uint64_t kSmall = 1 << 20;
    const struct {
        std::string json;
        std::string message;
    } cases[] = {
        {R"({"points": 1000000000000})", "\"points\" must be a non-negative integer."},
        {R"({"points": 4000000000})", "\"points\" must be a non-negative integer."},
        {R"({"points": 2147483648})", "\"points\" must be a non-negative integer."},
        {R"({"points": 1, "attributes": {"point": [{"name": "big", "size": 2000000000}]}})",
         "point attribute 0: invalid size."},
        {R"({"attributes": {"detail": [{"name": "big", "size": 16777217}]}})",
         "detail attribute 0: invalid size."},
    };
    for (const auto& c : cases) {
        uint64_t allocated = 0;
        EXPECT_EQ(refusal(c.json, allocated), c.message) << c.json;
        EXPECT_LT(allocated, kSmall) << c.json;
    }
}

TEST_F(GeometryJsonLimitsTest, LargestCountIsRead) {
    Detail many(&strings);
    std::string message;
    ASSERT_TRUE(read(R"({"points": 2147483647})", many, message)) << message;
    EXPECT_EQ(many.pointCount(), 2147483647);
}

}  // namespace
}  // namespace zv::geo
