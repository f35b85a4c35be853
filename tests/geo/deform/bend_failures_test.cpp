/*
 * Feeds bendGeometry a group pattern or a capture name that it refuses, on a small detail of three
 * points spaced along z. A digest of the detail taken before the call is compared with one taken
 * after it, next to the message that comes back as a plain C string. The error argument is passed
 * but not looked at.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/deform/bend.h"
#include "support/detail_digest.h"

namespace zv {
namespace {

namespace gd = geo::deform;

// A refused group pattern or capture name leaves the geometry as it came,
// with no capture attribute made.
TEST(BendFailures, LeaveTheGeometryAsItCame) {
    const struct {
        const char* group;
        const char* capture;
        const char* failure;
    } cases[] = {
        {"@x", "capture", "Unsupported group pattern: @x"},
        {"", "P", "Invalid attribute name."},
        {"", "9lives", "Invalid attribute name."},
        {"0-1", "bent-over", "Invalid attribute name."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capture);
        StringsTable strings;
        geo::Detail d(&strings);
        d.setPointCount(3);
        for (int64_t p = 0; p < 3; ++p) {
            d.P()->setFromDouble(p, 2, static_cast<double>(p) * 0.5);
        }
        // Taken after the points are placed and right before the settings are built, so the
        // comparison at the end covers just what bendGeometry does to the detail.
        const uint64_t before = test::digestOf(d);
        gd::BendDeformSettings settings;
        settings.bend.frame = gd::captureFrame({0, 0, 1}, 1, {0, 1, 0}, 0);
        settings.bend.frameTransposed = math::transposed(settings.bend.frame);
        settings.bend.bend.angle = 90;
        settings.group = c.group;
        settings.groupType = 3;
        settings.captureName = c.capture;
        settings.attributes = "*";
        gd::BendScratch scratch;
        geo::PatternScratch patterns;
        TrackedString error;
        const char* failure = gd::bendGeometry(d, settings, scratch, patterns, error);
        ASSERT_NE(failure, nullptr);
        EXPECT_STREQ(failure, c.failure);
        EXPECT_EQ(test::digestOf(d), before);
    }
}

}  // namespace
}  // namespace zv
