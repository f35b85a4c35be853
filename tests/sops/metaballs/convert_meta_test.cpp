/*
 * Checks the behaviour of ConvertMeta on small inputs: its error messages, which points survive,
 * the shape of the surface, the blending of point attributes and the memory it gives back. A
 * shared rig connects a source to the node; a test fills the source's geometry, sets parameters,
 * cooks through cookFailure and then reads the output. That call returns "no failure" on success,
 * so good and bad cooks are checked alike. The input must be complete before the cook, and
 * pointers into the output are looked up again after a new one.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/attribute.h"
#include "core/detail.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "sops/metaballs/convert_meta.h"
#include "sops/metaballs/metaball.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::cookFailure;
using sop_test::setParm;
using sop_test::setText;

// These attributes are expected to come and go together with the "metaball" group;
// hasMetaballItems checks that.
constexpr const char* kMetaAttributes[] = {"metatransform", "metaweight", "metakernel", "metaexpxy",
                                           "metaexpz"};

// Weight stands before radius, so {{5, 0, 0}, 0, 1} is a ball of radius 1 with weight 0, not a
// ball of radius 0.
struct BallSpec {
    std::array<double, 3> center;
    double weight;
    double radius;
};

// A ConvertMeta node on a source whose output the test fills.
struct Rig {
    // The body runs after the members declared below are built, so both ends of the connection
    // exist. EXPECT is used because the ASSERT macros return from the function, which a
    // constructor does not allow.
    Rig() { EXPECT_TRUE(node.connect(0, &source, 0)); }

    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }

    // Appends one metaball point per spec, in the group "metaball".
    void addBalls(const std::vector<BallSpec>& balls) {
        geo::Detail& d = input();
        const int64_t first = d.pointCount();
        d.setPointCount(first + static_cast<int64_t>(balls.size()));
        const double identity[] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        // Points that existed before the balls take the defaults passed to these calls: an
        // identity transform, weight 1 and exponents 1. What sets the new points apart is that
        // they alone are added to the group.
        geo::Attribute* t = d.addAttribute(geo::AttributeOwner::Point, "metatransform", geo::Storage::Float,
                                           9, geo::kTypeInfoMatrix3, identity);
        const double one[] = {1};
        geo::Attribute* w = d.addAttribute(geo::AttributeOwner::Point, "metaweight", geo::Storage::Float, 1,
                                           geo::kTypeInfoNone, one);
        for (const char* name : {"metaexpxy", "metaexpz"}) {
            d.addAttribute(geo::AttributeOwner::Point, name, geo::Storage::Float, 1, geo::kTypeInfoNone, one);
        }
        d.addAttribute(geo::AttributeOwner::Point, "metakernel", geo::Storage::String, 1, geo::kTypeInfoNone,
                       nullptr);
        geo::ElementGroup* group = d.groupTables[0].find("metaball");
        if (!group) {
            group = d.addGroup(geo::AttributeOwner::Point, "metaball", false, false);
        }
        // The group must cover the appended points before they are added to it, also when it was
        // found rather than created.
        group->resize(d.pointCount());
        for (size_t i = 0; i < balls.size(); ++i) {
            const int64_t p = first + static_cast<int64_t>(i);
            for (int k = 0; k < 3; ++k) {
                d.P()->setFromDouble(p, k, balls[i].center[k]);
                t->setFromDouble(p, 4 * k, balls[i].radius);
            }
            w->setFromDouble(p, 0, balls[i].weight);
            group->add(p);
        }
    }

    // Outer index is the point, inner index the component. Points beyond the end of values keep
    // the attribute's default, so an empty list only creates the attribute.
    geo::Attribute* addPointAttribute(const char* name, geo::Storage storage, int64_t size,
                                      const std::vector<std::vector<double>>& values) {
        geo::Attribute* a = input().addAttribute(geo::AttributeOwner::Point, name, storage, size,
                                                 geo::kTypeInfoNone, nullptr);
        for (size_t p = 0; p < values.size(); ++p) {
            for (size_t k = 0; k < values[p].size(); ++k) {
                a->setFromDouble(static_cast<int64_t>(p), static_cast<int64_t>(k), values[p][k]);
            }
        }
        return a;
    }

    bool hasPointAttribute(const char* name) const {
        return out().findAttribute(geo::AttributeOwner::Point, name) != nullptr;
    }
    // Returns whether the group exists and reports a failure for each attribute that disagrees
    // with it. A half-removed set therefore fails the test even if the caller expects the returned
    // value.
    bool hasMetaballItems() const {
        bool any = out().groupTables[0].find("metaball") != nullptr;
        for (const char* name : kMetaAttributes) {
            EXPECT_EQ(hasPointAttribute(name), any) << name;
        }
        return any;
    }

    // Declared first, and so destroyed last, because the source and the node both keep a pointer
    // to it.
    StringsTable strings;
    sop_test::SourceSop source{&strings, 9};
    ConvertMeta node{11, TrackedString("convertmeta1"), &strings, 0};
};

class ConvertMetaTest : public testing::Test, public Rig {};

TEST_F(ConvertMetaTest, NoInputFails) {
    ConvertMeta lone{12, TrackedString("convertmeta2"), &strings, 0};
    EXPECT_EQ(cookFailure(lone), "Not enough sources specified.");
    // A missing input is refused before a cook is counted, unlike the unsupported styles in the
    // next test, which count one cook each.
    EXPECT_EQ(lone.cookCount(), 0);
    // A connected source without geometry must give the same message as no connection.
    source.setHasGeometry(false);
    EXPECT_EQ(cookFailure(node), "Not enough sources specified.");
}

TEST_F(ConvertMetaTest, LodAndSectionsFail) {
    addBalls({{{0, 0, 0}, 2, 1}});
    for (int style : {2, 3}) {
        setParm(node, "style1", 0, style);
        EXPECT_EQ(cookFailure(node), "LOD and Sections conversion are not supported.") << style;
    }
    EXPECT_EQ(node.cookCount(), 2);
}

TEST_F(ConvertMetaTest, InputWithoutMetaballsIsCopied) {
    source.setPoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}});
    // A zero step is an error when there is a ball to convert. Success here shows that an input
    // without balls is passed through before the step is looked at.
    setParm(node, "s", 0, 0);
    ASSERT_EQ(cookFailure(node), "no failure");
    sop_test::expectSameGeometry(out(), input(), 0);
    EXPECT_FALSE(hasPointAttribute("N"));
}

TEST_F(ConvertMetaTest, ADefaultBallBecomesAClosedSphere) {
    Metaball ball{13, TrackedString("metaball1"), &strings, 0};
    ASSERT_EQ(cookFailure(ball), "no failure");
    // Copies the other node's result into the source, so the conversion runs on a ball with that
    // node's default settings.
    input() = *ball.outputGeo(0);
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_FALSE(hasMetaballItems());
    ASSERT_GT(out().pointCount(), 100);
    EXPECT_TRUE(sop_test::closedAndConsistent(out()));
    const geo::Attribute* n = out().findAttribute(geo::AttributeOwner::Point, "N");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->typeInfo, geo::kTypeInfoNormal);
    for (int64_t p = 0; p < out().pointCount(); ++p) {
        const math::Vec3f pos = sop_test::position(out(), p);
        const double r = std::sqrt(pos.x * pos.x + pos.y * pos.y + pos.z * pos.z);
        ASSERT_NEAR(r, 0.5, 2e-7);
        // For a unit normal, dot / r is the cosine of the angle between the normal and the outward
        // radius. A value near 1 thus checks direction and sign together; an inward normal would
        // give -1.
        const double dot =
            (pos.x * n->getAsDouble(p, 0) + pos.y * n->getAsDouble(p, 1) + pos.z * n->getAsDouble(p, 2));
        ASSERT_NEAR(dot / r, 1, 1e-3);
    }
    // Inscribed in the sphere of radius 0.5, and close to it.
    const double volume = std::abs(sop_test::enclosedVolume(out()));
    EXPECT_LT(volume, 4.18879 * 0.125);
    EXPECT_GT(volume, 0.5);
}

TEST_F(ConvertMetaTest, KeptAndRemovedBallPoints) {
    struct Case {
        const char* name;
        std::function<void(Rig&)> setUp;
        // Number of input points expected at the start of the output, under their old numbers.
        int64_t keptPoints;
        bool metaballItems;
        bool surface;
    };
    const Case cases[] = {
        {"a ball used by a polygon stays",
         [](Rig& t) {
             t.source.setPoints({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}});
             t.addBalls({{{0, 0, 0}, 2, 1}});
             // Vertex 0 moves from point 0 to the ball at point 3. The ball is now a polygon
             // corner, so it must survive conversion, and the three plain points stay too.
             t.input().setVertexPoint(0, 3);
         },
         4, true, true},
        {"a pattern that excludes a ball",
         [](Rig& t) {
             t.addBalls({{{0, 0, 0}, 2, 1}, {{5, 0, 0}, 2, 1}});
             // The pattern names point 1, so the ball at point 0 is not converted. It stays as a
             // point, and the group and attributes stay with it.
             setText(t.node, "group", "1");
         },
         1, true, true},
        {"singular and zero-weight balls",
         [](Rig& t) {
             // Radius 0 makes the transform a zero matrix, and the second ball has weight 0.
             // Neither yields a surface, yet both points are removed.
             t.addBalls({{{0, 0, 0}, 2, 0}, {{5, 0, 0}, 0, 1}});
         },
         0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A separate rig for each case, because the fixture's own would carry points and
        // parameters from one case to the next.
        Rig t;
        c.setUp(t);
        ASSERT_EQ(cookFailure(t.node), "no failure");
        const geo::Detail& d = t.out();
        EXPECT_EQ(t.hasMetaballItems(), c.metaballItems);
        // Surface points follow the kept ones, so any excess over keptPoints comes from the
        // conversion.
        const int64_t newPoints = d.pointCount() - c.keptPoints;
        EXPECT_EQ(newPoints > 0, c.surface);
        if (c.keptPoints > 0) {
            for (int64_t p = 0; p < c.keptPoints; ++p) {
                EXPECT_EQ(sop_test::position(d, p), sop_test::position(t.input(), p)) << p;
            }
        }
    }
}

TEST_F(ConvertMetaTest, StepAndDivisions) {
    addBalls({{{0, 0, 0}, 2, 1}});
    // One zero component is enough to make the step invalid; the other two keep their defaults.
    setParm(node, "s", 1, 0);
    EXPECT_EQ(cookFailure(node), "Invalid step size.");
    EXPECT_EQ(out().pointCount(), 0) << "the ball point is already removed";
    // With this style the divisions set the grid, so the cook succeeds although the zero step is
    // still in place.
    setParm(node, "style1", 0, 1);
    setParm(node, "div", 0, 4);
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_GT(out().pointCount(), 0);
}

TEST_F(ConvertMetaTest, NormalsAndBlendedAttributes) {
    source.setPoints({{3, 0, 0}, {4, 0, 0}, {3, 1, 0}});
    addBalls({{{-0.3, 0, 0}, 2, 1}, {{0.3, 0, 0}, 2, 1}});
    // Points 0 to 2 are the plain triangle, 3 and 4 the balls. The balls differ in components 0
    // and 2, so a blended value shows directly how much each ball contributed.
    addPointAttribute("N", geo::Storage::Float, 3, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    addPointAttribute("Cd", geo::Storage::Double, 3, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    addPointAttribute("count", geo::Storage::Int, 1, {{7}, {7}, {7}, {1}, {2}});
    geo::Attribute* label = addPointAttribute("label", geo::Storage::String, 1, {});
    // The string is stored as its index in the table, passed as a number.
    label->setFromDouble(3, 0, label->addString("ball"));

    setParm(node, "nml", 0, 0);
    ASSERT_EQ(cookFailure(node), "no failure");
    const geo::Detail& d = out();
    ASSERT_GT(d.pointCount(), 3);
    const geo::Attribute* n = d.findAttribute(geo::AttributeOwner::Point, "N");
    const geo::Attribute* cd = d.findAttribute(geo::AttributeOwner::Point, "Cd");
    const geo::Attribute* count = d.findAttribute(geo::AttributeOwner::Point, "count");
    const geo::Attribute* text = d.findAttribute(geo::AttributeOwner::Point, "label");
    ASSERT_TRUE(n && cd && count && text);
    for (int64_t p = 3; p < d.pointCount(); ++p) {
        // The blend weights sum to 1: shares of 0.75 and 0.25 give (0.75, 0, 0.25). With normals
        // switched off, N is blended like Cd and not rescaled to unit length, which would make
        // this sum about 1.26.
        EXPECT_NEAR(n->getAsDouble(p, 0) + n->getAsDouble(p, 2), 1, 1e-6);
        EXPECT_NEAR(n->getAsDouble(p, 0), cd->getAsDouble(p, 0), 1e-6);
        // Integers are not blended: new points get 0, although the balls hold 1 and 2 and the
        // triangle holds 7. Strings are not taken from the balls either.
        EXPECT_EQ(count->getAsDouble(p, 0), 0);
        // Starts with a marker text, so a lookup that writes nothing cannot pass for a match.
        std::string s = "unset";
        d.strings()->get(static_cast<int32_t>(text->getAsDouble(p, 0)), s);
        EXPECT_EQ(s, "");
    }

    // Without an input N, the node has to compute normals, and it does so for the kept triangle as
    // well as for the surface.
    input().attributes(geo::AttributeOwner::Point).remove("N");
    setParm(node, "nml", 0, 1);
    ASSERT_EQ(cookFailure(node), "no failure");
    const geo::Attribute* normals = out().findAttribute(geo::AttributeOwner::Point, "N");
    ASSERT_NE(normals, nullptr);
    for (int64_t p = 0; p < 3; ++p) {
        // The triangle lies in the plane z = 0, so its normal is along z; the sign depends on the
        // winding and is left open.
        EXPECT_NEAR(std::abs(normals->getAsDouble(p, 2)), 1, 1e-6) << "kept point " << p;
    }
    for (int64_t p = 3; p < out().pointCount(); ++p) {
        const double len =
            std::hypot(normals->getAsDouble(p, 0), normals->getAsDouble(p, 1), normals->getAsDouble(p, 2));
        ASSERT_NEAR(len, 1, 1e-6);
    }
}

// The output holds the same geometry after each successful cook; whatever
// the failed cooks between them allocated is given back. After each cook the
// buffers are released and the output tidied as the session does. The
// node's error text stays allocated, so the failures run once before.
TEST_F(ConvertMetaTest, TrackedBytesReturnAfterCooks) {
    const auto release = [this] {
        node.releaseCookBuffers();
        node.output()->purgeRetired();
        node.output()->compact();
    };
    addBalls({{{0, 0, 0}, 2, 1}, {{0.7, 0, 0}, 1.5, 0.8}});
    struct Failing {
        double step;
        const char* failure;
    };
    // The first step is refused as a value, the second for its grid: at 1e-7, a single unit of
    // length already takes ten million divisions.
    const Failing failing[] = {{0, "Invalid step size."}, {1e-7, "Too many grid divisions."}};
    // A failing cook followed by a good one, each with its release, so a cycle ends in the same
    // state whichever failure it used. The ASSERT leaves only this lambda, which must return void
    // for it to compile.
    const auto cycle = [&](const Failing& f) {
        setParm(node, "s", 0, f.step);
        EXPECT_EQ(cookFailure(node), f.failure);
        release();
        setParm(node, "s", 0, 0.05);
        ASSERT_EQ(cookFailure(node), "no failure");
        release();
    };
    // Warm-up: both failures run once before the baseline is read, so memory that is allocated
    // once and then kept is already part of it.
    for (const Failing& f : failing) {
        cycle(f);
    }
    const uint64_t start = MemoryTracker::liveBytes();
    for (const Failing& f : failing) {
        SCOPED_TRACE(f.failure);
        cycle(f);
        // Compared after each cycle, so the trace names the failure whose cook kept memory.
        EXPECT_EQ(MemoryTracker::liveBytes(), start);
    }
}

}  // namespace
}  // namespace zv
