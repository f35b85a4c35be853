#include "sops/points/points_from_volume.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/memory_tracker.h"
#include "geo/volume/field.h"
#include "geo/volume/jitter.h"
#include "geo/volume/sdf.h"
#include "geo/volume/volume_fixture.h"
#include "nodes/params/builders.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::cookFailure;
using sop_test::position;

class PointsFromVolumeTest : public testing::Test {
protected:
    void SetUp() override {
        sop_test::setUnitCube(in());
        ASSERT_TRUE(node.connect(0, &source, 0));
    }
    geo::Detail& in() { return *source.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }
    const geo::Detail& cook() {
        EXPECT_EQ(cookFailure(node), "no failure");
        return out();
    }
    void set(const char* name, double value, int component = 0) {
        sop_test::setParm(node, name, component, value);
    }
    void text(const char* name, const char* value) { sop_test::setText(node, name, value); }
    std::vector<float> positions() const {
        std::vector<float> p;
        for (int64_t i = 0; i < out().pointCount(); ++i) {
            const math::Vec3f q = position(out(), i);
            p.insert(p.end(), {q.x, q.y, q.z});
        }
        return p;
    }
    void scaleInput(double s, double dx = 0) {
        for (int64_t p = 0; p < in().pointCount(); ++p) {
            for (int a = 0; a < 3; ++a) {
                const double v = in().P()->getAsDouble(p, a) * s;
                in().P()->setFromDouble(p, a, a == 0 ? v + dx : v);
            }
        }
    }

    StringsTable strings;
    sop_test::SourceSop source{&strings, 7};
    PointsFromVolume node{3, TrackedString("pointsfromvolume1"), &strings, 0};
};

TEST_F(PointsFromVolumeTest, FailureTexts) {
    const int64_t filled = cook().pointCount();
    ASSERT_GT(filled, 0);
    const std::vector<float> first = positions();
    const int32_t cooks = node.cookCount();
    struct Case {
        const char* name;
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {"particlesep", 0, "Point Separation must be greater than zero."},
        {"particlesep", -1, "Point Separation must be greater than zero."},
        {"newg", 1, "No name has been specified for the renaming of the group."},
        {"particlesep", 1e-5, "The volume is too large for this Point Separation."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double old = node.findParm(c.name)->evalNumeric(0);
        set(c.name, c.value);
        EXPECT_EQ(cookFailure(node), c.expected);
        EXPECT_EQ(positions(), first);
        set(c.name, old);
    }
    // The dense lattice over an empty field counts its candidates first.
    set("source", 2);
    set("pointmethod", 0);
    set("particlesep", 1e-4);
    EXPECT_EQ(cookFailure(node), "Too many points.");
    EXPECT_EQ(positions(), first);
    set("pointmethod", 1);
    set("particlesep", 0.1);
    set("invert", 1);
    EXPECT_EQ(cookFailure(node), "No volume to invert: the input has no Fog or SDF volume.");
    EXPECT_EQ(node.cookCount(), cooks);
    set("invert", 0);
    set("source", 0);

    set("newg", 1);
    text("outputgroup", "1st");
    EXPECT_EQ(cookFailure(node), "Invalid output group name.");
    EXPECT_EQ(out().pointCount(), filled);
    EXPECT_EQ(out().groupTables[0].find("1st"), nullptr);
    EXPECT_EQ(node.cookCount(), cooks);

    node.disconnectAll();
    EXPECT_EQ(cookFailure(node), "Not enough sources specified.");
    ASSERT_TRUE(node.connect(0, &source, 0));
    source.setHasGeometry(false);
    EXPECT_EQ(cookFailure(node), "Not enough sources specified.");
}

TEST_F(PointsFromVolumeTest, FloatParametersReadAsShortDecimals) {
    struct Case {
        double stored;
        double read;
    };
    const Case cases[] = {
        {0.10000000149011612, 0.1},
        {0.1, 0.1},
        {0.3333333432674408, 0.33333334},
        {0.3333333333333333, 0.3333333333333333},  // not a float: unchanged
        {0, 0},
        {-2.5, -2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        set("jitterscale", c.stored);
        ASSERT_EQ(node.findParm("jitterscale")->evalNumeric(0), c.stored);
        EXPECT_EQ(evalFloatParm(node, "jitterscale", 0), c.read);
    }
    set("offset", static_cast<float>(0.7), 2);
    EXPECT_EQ(evalFloatParm(node, "offset", 2), 0.7);
    EXPECT_EQ(evalFloatParm(node, "offset", 3), 0.0);
    EXPECT_EQ(evalFloatParm(node, "offset", -1), 0.0);
    EXPECT_EQ(evalFloatParm(node, "relaxiterations", 0), 0.0);  // an integer
    EXPECT_EQ(evalFloatParm(node, "outputgroup", 0), 0.0);
    EXPECT_EQ(evalFloatParm(node, "nothing", 0), 0.0);
}

}  // namespace
}  // namespace zv
