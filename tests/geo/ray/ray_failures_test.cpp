/*
 * Feeds rayPoints an unsupported pattern, once for the collision and once for the points, and
 * checks that it returns the error text and leaves the output detail unchanged. The comparison
 * works on digests of the output and the input it was copied from.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/ray/ray.h"
#include "ray_fixture.h"
#include "support/detail_digest.h"

namespace zv {
namespace {

namespace gr = geo::ray;

// A refused collision or point pattern leaves the output as it came.
TEST(RayFailures, LeaveTheOutputAsItCame) {
    const struct {
        const char* collision;
        const char* group;
    } cases[] = {{"@bad", ""}, {"", "@bad"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.collision);
        ray_test::Soup soup;
        soup.add({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}});
        soup.commit();
        geo::Detail input(&soup.strings);
        input.setPointCount(2);
        input.P()->setFromDouble(0, 1, 1);
        input.P()->setFromDouble(1, 1, 2);
        geo::Detail out(&soup.strings);
        // Starting as a copy of the input makes the digests equal beforehand, so a later
        // difference can only come from rayPoints.
        out = input;
        gr::RaySettings settings;
        settings.collision = c.collision;
        settings.group = c.group;
        // Normals, distances and a hit group are requested so that output prepared before the
        // patterns are checked would show up in the digest.
        settings.putNormal = true;
        settings.putDist = true;
        settings.hitGroup = "hits";
        gr::Scratch scratch(&soup.strings);
        geo::ElementGroup points(nullptr, {}, geo::AttributeOwner::Point, 0, false, false);
        geo::PatternScratch patterns;
        TrackedString error;
        const char* failure = gr::rayPoints(out, input, soup.d, settings, scratch, points, patterns, error);
        // Success is a null return, so this has to stop the test before the text is compared.
        ASSERT_NE(failure, nullptr);
        EXPECT_STREQ(failure, "Unsupported group pattern: @bad");
        EXPECT_EQ(test::digestOf(out), test::digestOf(input));
    }
}

}  // namespace
}  // namespace zv
