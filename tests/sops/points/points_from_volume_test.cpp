/*
 * Cooks a PointsFromVolume node on a unit cube and checks the points it makes: where they lie, how
 * many there are, their scale and group, and which errors stop a cook. The fixture keeps one
 * source and one node, so parameters set in a test stay in force for its later cooks, and the
 * order of those settings matters. Results are copied out as flat position lists, which lets a
 * test compare one cook with another exactly. Further tests vary the thread count, release the
 * buffers, move the input far away and watch the count of live bytes after failures.
 */
#include "sops/points/points_from_volume.h"

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/memory_tracker.h"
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
    // The returned reference is to the node's own output, which the next cook changes. A failed
    // cook is recorded but does not stop the test, so the caller then sees whatever the output
    // holds.
    const geo::Detail& cook() {
        EXPECT_EQ(cookFailure(node), "no failure");
        return out();
    }
    // The value comes before the component here, the reverse of sop_test::setParm.
    void set(const char* name, double value, int component = 0) {
        sop_test::setParm(node, name, component, value);
    }
    void text(const char* name, const char* value) { sop_test::setText(node, name, value); }
    // Flattens the points to x, y, z triples, so point i starts at index 3 * i. The copy stays
    // valid after later cooks.
    std::vector<float> positions() const {
        std::vector<float> p;
        for (int64_t i = 0; i < out().pointCount(); ++i) {
            const math::Vec3f q = position(out(), i);
            p.insert(p.end(), {q.x, q.y, q.z});
        }
        return p;
    }
    // Works on the current positions, so repeated calls build on one another. The shift dx applies
    // to x alone and is added after the scaling.
    void scaleInput(double s, double dx = 0) {
        for (int64_t p = 0; p < in().pointCount(); ++p) {
            for (int a = 0; a < 3; ++a) {
                const double v = in().P()->getAsDouble(p, a) * s;
                in().P()->setFromDouble(p, a, a == 0 ? v + dx : v);
            }
        }
    }

    // Source and node take the address of this table, so it is declared first and destroyed last.
    StringsTable strings;
    sop_test::SourceSop source{&strings, 7};
    PointsFromVolume node{3, TrackedString("pointsfromvolume1"), &strings, 0};
};

TEST_F(PointsFromVolumeTest, FailureTexts) {
    // A successful cook first, whose points and cook count serve as the state that the failures
    // below must leave alone.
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
        {"offset", std::numeric_limits<double>::quiet_NaN(), "Grid Offset must be finite."},
        {"offset", std::numeric_limits<double>::infinity(), "Grid Offset must be finite."},
        {"offset", -std::numeric_limits<double>::infinity(), "Grid Offset must be finite."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old value is put back after each case, so that just one parameter is wrong at a
        // time.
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
    // At a separation of 1e-4 a unit cube has about 10,000 lattice steps per axis, or 10^12
    // candidates. The limit has to be applied to that number before points are allocated.
    EXPECT_EQ(cookFailure(node), "Too many points.");
    EXPECT_EQ(positions(), first);
    set("pointmethod", 1);
    set("particlesep", 0.1);
    set("invert", 1);
    EXPECT_EQ(cookFailure(node), "No volume to invert: the input has no Fog or SDF volume.");
    // The failed cooks so far have not raised the count, in contrast to a successful one.
    EXPECT_EQ(node.cookCount(), cooks);
    set("invert", 0);
    set("source", 0);

    set("newg", 1);
    text("outputgroup", "1st");
    EXPECT_EQ(cookFailure(node), "Invalid output group name.");
    EXPECT_EQ(out().pointCount(), filled);
    // The cook stops without leaving a group of the refused name in the output.
    EXPECT_EQ(out().groupTables[0].find("1st"), nullptr);
    EXPECT_EQ(node.cookCount(), cooks);

    node.disconnectAll();
    EXPECT_EQ(cookFailure(node), "Not enough sources specified.");
    ASSERT_TRUE(node.connect(0, &source, 0));
    // An input that is connected but has no geometry gives the same message as no input at all.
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
        // The stored value itself is unchanged. The shortening happens in evalFloatParm.
        ASSERT_EQ(node.findParm("jitterscale")->evalNumeric(0), c.stored);
        EXPECT_EQ(evalFloatParm(node, "jitterscale", 0), c.read);
    }
    set("offset", static_cast<float>(0.7), 2);
    EXPECT_EQ(evalFloatParm(node, "offset", 2), 0.7);
    // A component outside 0 to 2 reads as 0, and so do parameters that are not floats and names
    // that do not exist.
    EXPECT_EQ(evalFloatParm(node, "offset", 3), 0.0);
    EXPECT_EQ(evalFloatParm(node, "offset", -1), 0.0);
    EXPECT_EQ(evalFloatParm(node, "relaxiterations", 0), 0.0);  // an integer
    EXPECT_EQ(evalFloatParm(node, "outputgroup", 0), 0.0);
    EXPECT_EQ(evalFloatParm(node, "nothing", 0), 0.0);
}

// Whether p lies in the unit cube widened by margin on every side.
bool inCube(const float* p, double margin) {
    for (int a = 0; a < 3; ++a) {
        // Written as a negated range test so that a NaN coordinate, for which both comparisons are
        // false, counts as outside.
        if (!(p[a] >= -margin && p[a] <= 1 + margin)) {
            return false;
        }
    }
    return true;
}

// Distance of p from the unit cube's surface.
double faceDistance(const float* p) {
    double inside = HUGE_VAL;
    double outside = 0;
    for (int a = 0; a < 3; ++a) {
        // For a point inside, the nearest of the six faces decides: (0.5, 0.5, 0.9) gives 0.1.
        inside = std::min({inside, static_cast<double>(p[a]), 1.0 - p[a]});
        // The amount by which a coordinate leaves 0..1, or 0 if it does not. For (1.3, 1.4, 0.5)
        // the squares add up to 0.09 + 0.16, so the distance is 0.5.
        const double o = std::max({0.0, -static_cast<double>(p[a]), p[a] - 1.0});
        outside += o * o;
    }
    // As soon as one coordinate lies outside, the inside value can be negative, so the outside
    // distance takes over.
    return outside > 0 ? std::sqrt(outside) : inside;
}

TEST_F(PointsFromVolumeTest, MethodsScaleAndGroup) {
    set("addscale", 1);
    set("newg", 1);
    text("outputgroup", "filled");
    struct Case {
        const char* name;
        int method;
        bool invert;
        bool convertToFog;
    };
    const Case cases[] = {
        {"sparse", 1, false, true},
        {"dense, fog test", 0, false, true},
        {"dense, crossing test", 0, false, false},
        {"dense inverted", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set("pointmethod", c.method);
        set("invert", c.invert ? 1 : 0);
        set("converttofog", c.convertToFog ? 1 : 0);
        const geo::Detail& d = cook();
        ASSERT_GT(d.pointCount(), 0);
        const std::vector<float> p = positions();
        for (int64_t i = 0; i < d.pointCount(); ++i) {
            const float* q = &p[static_cast<size_t>(3 * i)];
            if (c.invert) {
                // Inverted output may touch a face, where the distance is 0, but must not lie
                // strictly within the cube.
                EXPECT_FALSE(inCube(q, 0) && faceDistance(q) > 0) << i;
            } else {
                ASSERT_TRUE(inCube(q, 1e-5)) << i;
            }
        }
        const geo::Attribute* pscale = d.findAttribute(geo::AttributeOwner::Point, "pscale");
        ASSERT_NE(pscale, nullptr);
        EXPECT_EQ(pscale->storage, geo::Storage::Float);
        // The attribute is stored as float, so the expected value has to be 0.2f widened to
        // double. The double 0.2 would not compare equal.
        EXPECT_EQ(pscale->getAsDouble(0, 0), static_cast<double>(0.2f));
        EXPECT_EQ(pscale->getAsDouble(d.pointCount() - 1, 0), static_cast<double>(0.2f));
        const auto members = sop_test::groupMembers(d, geo::AttributeOwner::Point, "filled");
        ASSERT_TRUE(members.has_value());
        // For the inverted case the group must exist and yet be empty, although points were
        // output.
        EXPECT_EQ(static_cast<int64_t>(members->size()), c.invert ? 0 : d.pointCount());
    }
    // The crossing test keeps no lattice point of a face: 9 per axis inside.
    set("invert", 0);
    // The dense method with the fog conversion off is still set from the last case. The lattice
    // values 0.1 to 0.9 remain on each axis, which makes 729 points.
    EXPECT_EQ(cook().pointCount(), 9 * 9 * 9);
}

TEST_F(PointsFromVolumeTest, DitherAngleOfHalfATurnIgnoresTheNormal) {
    set("jitterscale", 0.5);
    // The comma operator finishes the cook before positions reads the output.
    const std::vector<float> plain = (cook(), positions());
    set("dodither", 1);
    set("ditherangle", 180);
    const std::vector<float> dithered = (cook(), positions());
    EXPECT_NE(dithered, plain);
    for (int axis : {0, 1, 2}) {
        for (double sign : {-1.0, 1.0}) {
            // Numbers the six directions 0 to 5: axis 1 with a positive sign gives 3.
            SCOPED_TRACE(axis * 2 + (sign > 0));
            for (int a = 0; a < 3; ++a) {
                set("dithernormal", a == axis ? sign : 0.0, a);
            }
            cook();
            // An angle of 180 degrees takes in every direction, so turning the normal must not
            // change a single coordinate.
            EXPECT_EQ(positions(), dithered);
        }
    }
    // A narrow cone: only the faces facing the normal are dithered.
    set("ditherangle", 10);
    cook();
    EXPECT_NE(positions(), dithered);
    EXPECT_NE(positions(), plain);
}

TEST_F(PointsFromVolumeTest, DetailAttributesAreCopied) {
    const double weight[] = {2.5, -1};
    geo::Attribute* a =
        in().addAttribute(geo::AttributeOwner::Detail, "weight", geo::Storage::Double, 2, 0, nullptr);
    a->setFromDouble(0, 0, weight[0]);
    a->setFromDouble(0, 1, weight[1]);
    const geo::Detail& d = cook();
    const geo::Attribute* b = d.findAttribute(geo::AttributeOwner::Detail, "weight");
    ASSERT_NE(b, nullptr);
    // Storage and values must come through without a detour over float, hence the exact
    // comparisons.
    EXPECT_EQ(b->storage, geo::Storage::Double);
    EXPECT_EQ(b->getAsDouble(0, 0), weight[0]);
    EXPECT_EQ(b->getAsDouble(0, 1), weight[1]);
}

TEST_F(PointsFromVolumeTest, ScatterBranch) {
    struct Case {
        const char* name;
        double iso;
        // An iso value of -0.2 moves the surface 0.2 away from the faces. faceDistance gives the
        // distance on either side as a positive number.
        double surface;  // distance of the scattered points from the faces
    };
    const Case cases[] = {{"on the input", 0, 0}, {"on the iso-surface", -0.2, 0.2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set("iso", c.iso);
        set("doscatter", 0);
        // Cooking without scattering first gives the count at which the scattered points begin in
        // the second cook.
        const int64_t generated = cook().pointCount();
        const std::vector<float> lattice = positions();
        set("doscatter", 1);
        const geo::Detail& d = cook();
        ASSERT_GT(d.pointCount(), generated);
        const std::vector<float> p = positions();
        // The lattice points must come first and unchanged, with the scattered ones appended after
        // them.
        EXPECT_TRUE(std::equal(lattice.begin(), lattice.end(), p.begin()));
        int64_t onSurface = 0;
        for (int64_t i = generated; i < d.pointCount(); ++i) {
            const double dist = faceDistance(&p[static_cast<size_t>(3 * i)]);
            // A hard limit of 0.1 holds for each scattered point. The tighter 0.03 counted below
            // has to be met by more than 85 percent of them.
            ASSERT_LT(std::fabs(dist - c.surface), 0.1) << i;
            onSurface += std::fabs(dist - c.surface) < 0.03 ? 1 : 0;
        }
        // Only near edges and corners does the level set leave the faces.
        const auto scattered = static_cast<double>(d.pointCount() - generated);
        EXPECT_GT(static_cast<double>(onSurface), 0.85 * scattered);
    }
    // Dense and inverted: the scattered points are dropped again.
    set("iso", 0);
    set("pointmethod", 0);
    set("invert", 1);
    set("doscatter", 0);
    const std::vector<float> inverted = (cook(), positions());
    set("doscatter", 1);
    cook();
    // With inversion, turning on scattering must make no difference to the output.
    EXPECT_EQ(positions(), inverted);
    // No scattering without a mesh source.
    set("invert", 0);
    set("source", 2);
    set("doscatter", 0);
    // Inversion had to be switched off before this cook, because source 2 without a volume in the
    // input fails when it is on.
    const std::vector<float> fog = (cook(), positions());
    set("doscatter", 1);
    cook();
    EXPECT_EQ(positions(), fog);
    set("pointmethod", 1);
    // The sparse method finds nothing to fill here, and that is an empty result and not an error.
    EXPECT_EQ(cook().pointCount(), 0);
}

TEST_F(PointsFromVolumeTest, PrivateScatterFailureIsPassedThrough) {
    set("doscatter", 1);
    set("scatter", 1e12);
    // The message comes from the scatter step inside the node and must reach the caller word for
    // word.
    EXPECT_EQ(cookFailure(node), "Too many points to scatter.");
    EXPECT_EQ(out().pointCount(), 0);
    set("scatter", 1);
    // A sensible value makes the same node cook again, so the failure leaves nothing behind that
    // blocks it.
    EXPECT_GT(cook().pointCount(), 0);
}

TEST_F(PointsFromVolumeTest, OversamplingRounds) {
    set("pointmethod", 0);
    set("jitterscale", 0.5);
    const int64_t base = cook().pointCount();
    const std::vector<float> basePoints = positions();
    set("dooversampling", 1);
    std::vector<int64_t> added;
    // The results are later read by index, so added[0] to added[3] belong to the factors 1, 2, 2.5
    // and 3 in this order.
    for (double factor : {1.0, 2.0, 2.5, 3.0}) {
        SCOPED_TRACE(factor);
        set("oversampling", factor);
        const int64_t n = cook().pointCount();
        const std::vector<float> p = positions();
        ASSERT_GE(n, base);
        // The lattice points stay first (the field's inner band changed,
        // the crossing of the lattice did not).
        EXPECT_TRUE(std::equal(basePoints.begin(), basePoints.end(), p.begin()));
        for (int64_t i = base; i < n; ++i) {
            const float* q = &p[static_cast<size_t>(3 * i)];
            ASSERT_TRUE(inCube(q, 1e-5)) << i;
            // Added points have to stay in a layer 0.15 deep below the faces, while lattice points
            // may lie deeper.
            EXPECT_LE(faceDistance(q), 0.1 + 0.05 + 1e-5) << i;
        }
        added.push_back(n - base);
    }
    // Factor 1 means no extra round, and factor 2 means one, which is the unit for the comparisons
    // below.
    EXPECT_EQ(added[0], 0);
    EXPECT_GT(added[1], 0);
    // 2.5: two rounds each keeping about three in four of the accepted.
    EXPECT_GT(added[2], added[1]);
    EXPECT_LT(added[2], 2 * added[1]);
    // Two rounds at three quarters each make 2 * 0.75 = 1.5 times the single round. The choice is
    // random per point, so a deviation of 0.15 times that round is allowed.
    EXPECT_NEAR(static_cast<double>(added[2]), 1.5 * static_cast<double>(added[1]),
                0.15 * static_cast<double>(added[1]));
    // 3: two full rounds.
    EXPECT_GT(added[3], added[2]);
}

// With jitter, scattering, oversampling and dithering on, the same settings must give the same
// floats each time. The result may depend neither on kept buffers nor on how the work is split
// among threads.
TEST_F(PointsFromVolumeTest, CooksRepeatWithAndWithoutReleasedBuffersOnAnyThreadCount) {
    set("jitterscale", 1);
    set("doscatter", 1);
    set("dooversampling", 1);
    set("dodither", 1);
    for (int method : {0, 1}) {
        SCOPED_TRACE(method);
        set("pointmethod", method);
        const std::vector<float> first = (cook(), positions());
        EXPECT_TRUE(node.hasScratch());
        const std::vector<float> second = (cook(), positions());
        // The third cook has to build its buffers anew, while the second could use those of the
        // first.
        node.releaseCookBuffers();
        EXPECT_FALSE(node.hasScratch());
        const std::vector<float> third = (cook(), positions());
        std::vector<float> serial;
        {
            // The limit to one thread lasts as long as this object lives, so the inner block ends
            // it before the next method runs.
            const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
            serial = (cook(), positions());
        }
        // Empty lists would be equal as well, so the comparisons mean something only if there are
        // points.
        EXPECT_FALSE(first.empty());
        EXPECT_EQ(second, first);
        EXPECT_EQ(third, first);
        EXPECT_EQ(serial, first);
    }
}

TEST_F(PointsFromVolumeTest, HugeAndFarInputs) {
    scaleInput(1e30);
    EXPECT_EQ(cookFailure(node), "The volume is too large for this Point Separation.");
    set("pointmethod", 0);
    EXPECT_EQ(cookFailure(node), "The volume is too large for this Point Separation.");
    set("pointmethod", 1);
    // Brings the cube back to about unit size before it is shifted, since scaleInput works on what
    // is already there.
    scaleInput(1e-30);
    // At separation 1 the lattice numbers near x = 3e9 go beyond 2147483647, the largest signed
    // 32-bit integer.
    scaleInput(1, 3e9);
    set("particlesep", 1);
    for (int method : {0, 1}) {
        SCOPED_TRACE(method);
        set("pointmethod", method);
        const geo::Detail& d = cook();
        for (int64_t i = 0; i < d.pointCount(); ++i) {
            // Neighbouring floats near 3e9 are 256 apart, so the tolerance of 1024 is four such
            // steps.
            EXPECT_NEAR(position(d, i).x, 3e9, 1024);
        }
    }
}

// Each case makes a node fail at a different stage, from the first checks to the naming of the
// group, and destroys it. The tracked memory must then be back at exactly the earlier count.
TEST_F(PointsFromVolumeTest, LiveBytesReturnAfterFailures) {
    struct Setting {
        const char* name;
        double value;
    };
    struct Case {
        // Names the stage at which the cook is meant to stop, and is used for the trace alone.
        const char* step;
        std::vector<Setting> settings;
        const char* group;
        const char* failure;
    };
    const std::vector<Case> cases = {
        {"validation", {{"particlesep", 0}}, "", "Point Separation must be greater than zero."},
        {"the field", {{"particlesep", 1e-5}}, "", "The volume is too large for this Point Separation."},
        {"the dense lattice",
         {{"source", 2}, {"pointmethod", 0}, {"particlesep", 1e-4}},
         "",
         "Too many points."},
        {"no volume to invert",
         {{"source", 2}, {"invert", 1}},
         "",
         "No volume to invert: the input has no Fog or SDF volume."},
        {"the oversampling rounds",
         {{"pointmethod", 0}, {"dooversampling", 1}, {"oversampling", 1e9}},
         "",
         "Too many points."},
        {"the private Scatter", {{"doscatter", 1}, {"scatter", 1e12}}, "", "Too many points to scatter."},
        {"the output group",
         {{"doscatter", 1}, {"addscale", 1}, {"newg", 1}},
         "1st",
         "Invalid output group name."},
    };
    // A first node and cooks make what stays for the process (the names in
    // the string table, caches).
    {
        PointsFromVolume warm{4, TrackedString("probe"), &strings, 0};
        ASSERT_TRUE(warm.connect(0, &source, 0));
        sop_test::setParm(warm, "doscatter", 0, 1);
        sop_test::setParm(warm, "addscale", 0, 1);
        EXPECT_EQ(cookFailure(warm), "no failure");
        // The second cook of this node takes the late failure path, so what that path keeps for
        // good exists before the first measurement.
        sop_test::setParm(warm, "newg", 0, 1);
        sop_test::setText(warm, "outputgroup", "1st");
        EXPECT_EQ(cookFailure(warm), "Invalid output group name.");
        warm.disconnectAll();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // Read after the warm-up, or the lasting allocations would look like bytes lost by the
        // first case.
        const uint64_t before = MemoryTracker::liveBytes();
        {
            // The inner block destroys the probe before the bytes are compared, so memory the node
            // still held after its failure counts as returned.
            PointsFromVolume probe{4, TrackedString("probe"), &strings, 0};
            ASSERT_TRUE(probe.connect(0, &source, 0));
            for (const Setting& s : c.settings) {
                sop_test::setParm(probe, s.name, 0, s.value);
            }
            sop_test::setText(probe, "outputgroup", c.group);
            EXPECT_EQ(cookFailure(probe), c.failure);
            // Removes the link from the shared source, which lives on through the following cases.
            probe.disconnectAll();
        }
        EXPECT_EQ(MemoryTracker::liveBytes(), before);
    }
}

}  // namespace
}  // namespace zv
