/*
 * Tests two parts of the mountain deformer: writeNormals, which fills a point attribute from a
 * flat float array, and mountainNoise, whose results must stay within the range its settings
 * allow.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/attribute.h"
#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/deform/mountain.h"

namespace zv::geo {
namespace {

TEST(MountainNormals, WritesFloatAndDoubleTriplesOnly) {
    StringsTable strings;
    Detail d(&strings);
    // Two full pages of 1024 points and a third holding two.
    const int64_t n = 2050;
    d.setPointCount(n);
    std::vector<float> values(static_cast<size_t>(n) * 3);
    for (size_t i = 0; i < values.size(); ++i) {
        // Multiples of 0.25 up to about 1537 are exact in float, so the values can be compared
        // with EXPECT_EQ.
        values[i] = static_cast<float>(i) * 0.25f;
    }
    const struct {
        const char* name;
        Storage storage;
        int size;
        bool written;
    } cases[] = {
        {"f", Storage::Float, 3, true},
        {"d", Storage::Double, 3, true},
        {"i", Storage::Int, 3, false},
        {"f4", Storage::Float, 4, false},
    };
    for (const auto& c : cases) {
        Attribute* a = d.attributes(AttributeOwner::Point).create(c.name, c.storage, c.size, 0, nullptr);
        // A changed data id shows that the attribute was written; a rejected type or size must
        // leave both id and zeros alone.
        const int64_t before = a->dataId();
        deform::writeNormals(*a, n, values.data());
        EXPECT_EQ(a->dataId() != before, c.written) << c.name;
        // The first and last points and both sides of the first page border.
        for (const int64_t e : {int64_t{0}, int64_t{1023}, int64_t{1024}, n - 1}) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(a->getAsDouble(e, k), c.written ? values[e * 3 + k] : 0) << c.name << " " << e;
            }
        }
    }
}

TEST(MountainNormals, ClippingAndCentringShapeTheNoise) {
    // The centre is added after clipping: 0.4 - 0.5 = -0.1. Clip bounds also hold for the
    // complement, so 0.4 does not become 0.6.
    const struct {
        float clipMin;
        float clipMax;
        float centre;
        bool complement;
        float low;
        float high;
    } cases[] = {
        {0.4f, 0.4f, -0.5f, false, -0.1f, -0.1f}, {0.4f, 0.4f, 0, true, 0.4f, 0.4f},
        {0, 1, -0.5f, false, -0.5f, 0.5f},        {0, 1, 0, true, 0, 1},
        {0.45f, 0.55f, 0, false, 0.45f, 0.55f},
    };
    for (const auto& c : cases) {
        deform::MountainSettings s;
        s.clipMin = c.clipMin;
        s.clipMax = c.clipMax;
        s.centre = c.centre;
        s.complement = c.complement;
        for (int i = 0; i < 50; ++i) {
            const float v = deform::mountainNoise(s, i * 0.37f, i * -0.11f, i * 0.05f);
            EXPECT_GE(v, c.low - 1e-6f) << i;
            EXPECT_LE(v, c.high + 1e-6f) << i;
        }
    }
}

}  // namespace
}  // namespace zv::geo
