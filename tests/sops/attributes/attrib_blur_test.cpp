/*
 * Checks the blur node against a small independent calculation on a 4 x 4 grid with a single
 * raised point. Most tests share a source and a node: they edit the input geometry or the
 * parameters, cook again and compare one component of all points with the reference or with values
 * worked out by hand. State stays in the shared node between cooks in a test, so later steps build
 * on the settings made before. Tests that need default settings for each case make a new node on
 * the same source. The last test cooks the node outside the fixture, on an internal source.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "nodes/internal_source.h"
#include "sops/attributes/attrib_blur.h"
#include "sops/attributes/attrib_test_support.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using attrib_test::cookFailure;
using attrib_test::setString;
using attrib_test::valueOf;
using geo::AttributeOwner;
using geo::Storage;
using sop_test::setParm;

// With side 4 the interior points are 5, 6, 9 and 10, and the tests use these numbers directly, so
// another size would break them.
constexpr int kSide = 4;
constexpr int kPoints = kSide * kSide;

// A flat 4 x 4 grid of points under 3 x 3 quads wound the same way; point
// x + 4y at (x, y, 0).
void buildGrid(geo::Detail& d) {
    d.clear();
    d.setPointCount(kPoints);
    for (int p = 0; p < kPoints; ++p) {
        d.P()->setFromDouble(p, 0, p % kSide);
        // Integer division gives the row: point 6 is at x = 2, y = 1. The z values are not written
        // and are taken to be 0.
        d.P()->setFromDouble(p, 1, p / kSide);
    }
    const int quads = (kSide - 1) * (kSide - 1);
    d.setVertexAndPrimitiveCounts(4 * quads, quads);
    int q = 0;
    for (int y = 0; y + 1 < kSide; ++y) {
        for (int x = 0; x + 1 < kSide; ++x, ++q) {
            const int p = x + kSide * y;
            // The corners run around the quad; the first quad uses points 0, 1, 5 and 4.
            const int corners[] = {p, p + 1, p + 1 + kSide, p + kSide};
            d.setPrimitive(q, 4 * q, 4, true);
            for (int k = 0; k < 4; ++k) {
                d.setVertexPoint(4 * q + k, corners[k]);
            }
        }
    }
}

// Tells which points stay in place while the border is pinned.
bool onBorder(int p) {
    const int x = p % kSide;
    const int y = p / kSide;
    return x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1;
}

// The grid's own 4-neighbourhoods, uniform weights: `passes` alternating
// steps over one component, moving only the points that mobile() allows.
template <class Mobile>
std::vector<double> reference(std::vector<double> v, std::vector<double> steps, int iterations,
                              Mobile mobile) {
    for (int it = 0; it < iterations; ++it) {
        for (const double step : steps) {
            // A step reads from v and writes to next, so a point already moved does not affect its
            // neighbours in the same step. With z = 1 at point 5 and steps of 0.5, the first step
            // gives 0.5 there and 0.125 at points 6 and 9. In the second, the neighbour average is
            // 0.25 / 4 = 0.0625, and point 5 becomes (0.0625 - 0.5) * 0.5 + 0.5 = 0.28125, the
            // value used in several tests.
            std::vector<double> next = v;
            for (int p = 0; p < kPoints; ++p) {
                if (!mobile(p)) {
                    continue;
                }
                const int x = p % kSide;
                const int y = p / kSide;
                double sum = 0;
                int count = 0;
                for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                    // Neighbours outside the grid are left out of both the sum and the count, so a
                    // corner averages two points and an edge point three.
                    if (x + dx >= 0 && x + dx < kSide && y + dy >= 0 && y + dy < kSide) {
                        sum += v[(x + dx) + kSide * (y + dy)];
                        ++count;
                    }
                }
                next[p] = (sum / count - v[p]) * step + v[p];
            }
            v = next;
        }
    }
    return v;
}

// The grid with point 5 raised to z = 1 and a float "f" equal to z.
class AttribBlurTest : public testing::Test {
public:
    void SetUp() override {
        buildGrid(input());
        // The one raised point makes each result easy to trace, as all other z values start at 0.
        input().P()->setFromDouble(5, 2, 1);
        geo::Attribute* f = input().addAttribute(AttributeOwner::Point, "f", Storage::Double, 1, 0, nullptr);
        f->setFromDouble(5, 0, 1);
        ASSERT_TRUE(node.connect(0, &source, 0));
    }

    // Writable, because tests change the source between cooks and expect the next cook to pick the
    // change up.
    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }
    void set(const char* name, double v) { setParm(node, name, 0, v); }
    // Reads one component of a cooked attribute for all 16 points; the height in P is component 2.
    std::vector<double> column(const char* name, int k = 0) const {
        std::vector<double> v;
        for (int p = 0; p < kPoints; ++p) {
            v.push_back(valueOf(out(), AttributeOwner::Point, name, p, k));
        }
        return v;
    }
    // Reads the same from the source. Cooking must leave the source as it was, since several tests
    // take their starting values from it after a cook.
    std::vector<double> inputColumn(const char* name, int k = 0) {
        std::vector<double> v;
        for (int p = 0; p < kPoints; ++p) {
            v.push_back(valueOf(input(), AttributeOwner::Point, name, p, k));
        }
        return v;
    }
    // A fatal assertion leaves just this helper, so after a failed cook the test carries on with
    // its next line.
    void cook() { ASSERT_EQ(cookFailure(node), "no failure"); }

    // The source and the node both take the address of this table, so it has to be declared before
    // them and is destroyed after them.
    StringsTable strings;
    sop_test::SourceSop source{&strings};
    AttribBlur node{1, TrackedString("attribblur1"), &strings, 0};
};

void expectNear(const std::vector<double>& actual, const std::vector<double>& expected, const char* what) {
    // Fatal, so that vectors of different length are not indexed below.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-6) << what << " point " << i;
    }
}

// Runs each step mode through a new node and compares the heights with the reference. One
// iteration is two steps, an odd and an even one, which is why each case lists two sizes.
TEST_F(AttribBlurTest, StepModesGroupsAndPinning) {
    const auto interior = [](int p) {
        return !onBorder(p);
    };
    const std::vector<double> z = inputColumn("P", 2);
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, double>> numbers;
        const char* group;
        std::vector<double> steps;
        int iterations;
        bool pinned;
        bool onlyPoint5;
    };
    // In the volume preserving rows the second step is negative and undoes most of the shrinking
    // of the first. The reciprocals of the two steps add up to the frequency: 1.583786 - 1.483786
    // = 0.1 in the first row, and 0 in the row that sets it to 0. The custom row sets the even
    // step alone, so its first step of 0.5 is the default.
    const Case cases[] = {
        {"defaults", {}, "", {0.5, 0.5}, 1, true, false},
        {"three iterations of 0.3", {{"iterations", 3}, {"stepsize", 0.3}}, "", {0.3, 0.3}, 3, true, false},
        {"volume preserving", {{"mode", 1}}, "", {0.6313984, -0.6739516}, 1, true, false},
        {"volume preserving at 0",
         {{"mode", 1}, {"frequency", 0}},
         "",
         {0.6324555, -0.6324555},
         1,
         true,
         false},
        {"custom", {{"mode", 2}, {"evenstepsize", -0.5}, {"iterations", 2}}, "", {0.5, -0.5}, 2, true, false},
        {"unpinned", {{"pinborder", 0}}, "", {0.5, 0.5}, 1, false, false},
        {"group of one point", {}, "5", {0.5, 0.5}, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AttribBlur fresh(2, TrackedString("attribblur2"), &strings, 0);
        ASSERT_TRUE(fresh.connect(0, &source, 0));
        for (const auto& [name, value] : c.numbers) {
            setParm(fresh, name, 0, value);
        }
        setString(fresh, "group", c.group);
        ASSERT_EQ(cookFailure(fresh), "no failure");
        const std::vector<double> expected = reference(z, c.steps, c.iterations, [&](int p) {
            // A group replaces the set of moving points by point 5 alone; otherwise the interior
            // moves, or all points when the border is not pinned.
            return c.onlyPoint5 ? p == 5 : !c.pinned || interior(p);
        });
        std::vector<double> actual;
        for (int p = 0; p < kPoints; ++p) {
            actual.push_back(valueOf(*fresh.outputGeo(0), AttributeOwner::Point, "P", p, 2));
        }
        expectNear(actual, expected, c.what);
        // Comes last because the heights above are read from the cooked output.
        fresh.releaseCookBuffers();
    }
}

// Integer attributes, unknown names and an empty list must cook without failure and leave the
// values exactly as they were, hence the exact comparison.
TEST_F(AttribBlurTest, NamesThatSmoothNothing) {
    input().addAttribute(AttributeOwner::Point, "k", Storage::Int, 1, 0, nullptr)->setFromDouble(5, 0, 9);
    for (const char* names : {"k", "nothing here", "", "k P4"}) {
        setString(node, "attributes", names);
        cook();
        EXPECT_EQ(column("P", 2), inputColumn("P", 2)) << names;
        EXPECT_EQ(column("k"), inputColumn("k")) << names;
    }
    // A valid name with 0 iterations must give the same unchanged result.
    setString(node, "attributes", "P");
    set("iterations", 0);
    cook();
    EXPECT_EQ(column("P", 2), inputColumn("P", 2));
    // A double attribute listed twice is smoothed twice.
    set("iterations", 1);
    // A tab separates names as a space does. The second pass starts from the result of the first,
    // so the result equals that of two iterations.
    setString(node, "attributes", "f\tf");
    cook();
    expectNear(column("f"), reference(inputColumn("f"), {0.5, 0.5}, 2, [](int p) { return !onBorder(p); }),
               "twice");
}

TEST_F(AttribBlurTest, WeightAttributeScalesMobility) {
    geo::Attribute* w = input().addAttribute(AttributeOwner::Point, "w", Storage::Float, 1, 0, nullptr);
    // The other points keep weight 0. The weight multiplies the step, so 0.5 * 0.5 = 0.25 is used:
    // point 5 goes from 1 to 0.75 and then to 0.5625, with its neighbours fixed at 0.
    w->setFromDouble(5, 0, 0.5);
    setString(node, "weightattrib", "w");
    cook();
    // Only point 5 has a weight: it moves half as far, the others stay.
    const std::vector<double> expected =
        reference(inputColumn("P", 2), {0.25, 0.25}, 1, [](int p) { return p == 5; });
    expectNear(column("P", 2), expected, "weighted");
    // A weight name that does not exist is ignored without failure, and the plain blur result
    // returns.
    setString(node, "weightattrib", "missing");
    cook();
    EXPECT_NEAR(column("P", 2)[5], 0.28125, 1e-6);
}

TEST_F(AttribBlurTest, Blending) {
    set("enableblending", 1);
    const std::vector<double> original = inputColumn("P", 2);
    cook();
    const std::vector<double> blurred = column("P", 2);
    // Turning blending on with its default amounts gives the plain blur, so the result is taken
    // wholly from the smoothed values.
    EXPECT_NEAR(blurred[5], 0.28125, 1e-6);
    set("originalblend", 1);
    set("blurblend", 0);
    cook();
    // Amounts 1 and 0 must return the input exactly, without rounding.
    EXPECT_EQ(column("P", 2), original);
    // Without iterations both amounts 1 double every selected value.
    set("iterations", 0);
    set("blurblend", 1);
    setString(node, "group", "5 6");
    cook();
    std::vector<double> doubled = original;
    // Here 1 * 1 + 1 * 1 = 2. Point 6 is selected too, but its height is 0 and stays 0.
    doubled[5] = 2;
    EXPECT_EQ(column("P", 2), doubled);
    // Integers: trunc(1.5) + trunc(2.5) = 3 times the value; halves count 0.
    input().addAttribute(AttributeOwner::Point, "k", Storage::Int, 1, 0, nullptr)->setFromDouble(5, 0, 7);
    // Spaces around the name must not count as further names, since blending accepts just one.
    setString(node, "attributes", " k ");
    setString(node, "group", "");
    set("iterations", 1);
    set("originalblend", 1.5);
    set("blurblend", 2.5);
    cook();
    // Integers are not smoothed, so the original and the blurred value are both 7 and the result
    // is 1 * 7 + 2 * 7 = 21.
    EXPECT_EQ(column("k")[5], 21);
    set("originalblend", 0.5);
    set("blurblend", 0.5);
    cook();
    EXPECT_EQ(column("k")[5], 0);
}

// Blending matches points by their id attribute when there is one, and a repeated id leads to the
// first point that carries it.
TEST_F(AttribBlurTest, BlendingPairsRepeatedIdsWithTheirFirstPoint) {
    geo::Attribute* id = input().addAttribute(AttributeOwner::Point, "id", Storage::Int, 1, 0, nullptr);
    for (int p = 0; p < kPoints; ++p) {
        id->setFromDouble(p, 0, p == 10 ? 5 : p);
    }
    set("enableblending", 1);
    cook();
    const std::vector<double> z = column("P", 2);
    EXPECT_NEAR(z[5], 0.28125, 1e-6);
    // Point 10 shares id 5 and so takes the smoothed value of point 5. By its own neighbours it
    // would have come to 0.03125.
    EXPECT_EQ(z[10], z[5]);
    // An id that occurs once leads back to its own point, so point 6 keeps its usual result.
    EXPECT_NEAR(z[6], 0.125, 1e-6);
}

TEST_F(AttribBlurTest, Alpha) {
    geo::Attribute* a = input().addAttribute(AttributeOwner::Point, "a", Storage::Float, 1, 0, nullptr);
    for (int p = 0; p < kPoints; ++p) {
        a->setFromDouble(p, 0, 1);
    }
    // Two special alphas among ones: a negative value outside the group and a zero at the raised
    // point.
    a->setFromDouble(0, 0, -2);
    a->setFromDouble(5, 0, 0);
    set("enablealpha", 1);
    setString(node, "alphaattrib", "a");
    setString(node, "attributes", "f");
    // Point 6 alone is smoothed, so its result depends directly on how much its neighbour 5 is
    // allowed to contribute.
    setString(node, "group", "6");
    cook();
    // Point 0 is outside the group: its negative alpha leaves as 0.
    EXPECT_EQ(column("a")[0], 0);
    EXPECT_FLOAT_EQ(column("a")[1], 1);
    // Point 5 of alpha 0 hardly pulls its neighbour 6 and keeps its value.
    EXPECT_LT(std::fabs(column("f")[6]), 1e-5);
    EXPECT_NEAR(column("f")[5], 1, 1e-6);
    set("enablealpha", 0);
    cook();
    // With alpha off, point 5 counts fully and stays at 1. Point 6 sees an average of 0.25 in both
    // steps and goes to 0.125 and then to (0.25 - 0.125) * 0.5 + 0.125 = 0.1875.
    EXPECT_NEAR(column("f")[6], 0.1875, 1e-6);
}

// The alpha attribute is smoothed along with the blur anyway, and naming it in the list adds
// another full round that starts from the first result.
TEST_F(AttribBlurTest, AlphaListedAsAnAttributeIsSmoothedTwice) {
    geo::Attribute* a = input().addAttribute(AttributeOwner::Point, "a", Storage::Float, 1, 0, nullptr);
    a->setFromDouble(5, 0, 1);
    set("enablealpha", 1);
    setString(node, "alphaattrib", "a");
    setString(node, "attributes", "a");
    cook();
    expectNear(column("a"), reference(inputColumn("a"), {0.5, 0.5}, 2, [](int p) { return !onBorder(p); }),
               "alpha twice");
}

TEST_F(AttribBlurTest, RestGeometrySuppliesTheNeighbourhoods) {
    // Input 0 keeps its points but loses its polygons; input 1 is the grid.
    sop_test::SourceSop rest(&strings, 10);
    buildGrid(*rest.output());
    const std::vector<double> z = inputColumn("P", 2);
    input().setVertexAndPrimitiveCounts(0, 0);
    cook();
    // Without polygons and without a rest geometry no point has neighbours, so the cook succeeds
    // and the heights stay as they were.
    EXPECT_EQ(column("P", 2), z);
    ASSERT_TRUE(node.connect(1, &rest, 0));
    cook();
    expectNear(column("P", 2), reference(z, {0.5, 0.5}, 1, [](int p) { return !onBorder(p); }), "rest");

    // Eight smoothed points under the 16 of the rest: the neighbours 9 and
    // 10 of points 5 and 6 are left out of the sums but count in 1/d.
    input().setPointCount(8);
    cook();
    // The first step gives 0.5 at point 5 and 0.125 at point 6. In the second, the sum is 0.125
    // but is still divided by 4, so point 5 becomes (0.03125 - 0.5) * 0.5 + 0.5 = 0.265625.
    EXPECT_FLOAT_EQ(static_cast<float>(column("P", 2)[5]), 0.265625f);
    EXPECT_FLOAT_EQ(static_cast<float>(column("P", 2)[6]), 0.125f);
    input().setPointCount(kPoints);
    // Point 13 is point 5 moved on by 8, so raising it gives the upper two rows the same heights
    // as the lower two. The comparison of the two halves depends on this.
    input().P()->setFromDouble(13, 2, 1);

    // A rest of 8 points, the open polyline 4-5-6-7, under 16: points 8 to
    // 15 take the runs of rest points 0 to 7, so rows 2 and 3 follow rows 0
    // and 1.
    geo::Detail& r = *rest.output();
    r.setPointCount(8);
    // The counts are reset before the vertices are rewired, so nothing of the nine quads remains
    // in the rest.
    r.setVertexAndPrimitiveCounts(4, 1);
    for (int k = 0; k < 4; ++k) {
        r.setVertexPoint(k, 4 + k);
    }
    r.setPrimitive(0, 0, 4, false);
    set("pinborder", 0);
    cook();
    const std::vector<double> tiled = column("P", 2);
    for (int p = 0; p < 8; ++p) {
        EXPECT_EQ(tiled[p + 8], tiled[p]) << p;
    }
    // Point 5 now has the neighbours 4 and 6. The first step gives 0.5, 0.5 and 0.25 for points 4,
    // 5 and 6, and the second gives (0.375 - 0.5) * 0.5 + 0.5 = 0.4375. Point 4 has to move for
    // this, so pinning is off.
    EXPECT_FLOAT_EQ(static_cast<float>(tiled[5]), 0.4375f);
}

// Each case breaks one setting on a new node and expects the exact failure text. Four of them
// share a text, because blending asks for exactly one existing numeric attribute.
TEST_F(AttribBlurTest, FailureTexts) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> strings;
        std::vector<std::pair<const char*, double>> numbers;
        const char* text;
    };
    input().addAttribute(AttributeOwner::Point, "v3", Storage::Float, 3, 0, nullptr);
    input().addAttribute(AttributeOwner::Point, "s", Storage::String, 1, 0, nullptr);
    const char* blendText = "Blending needs Attributes to name one existing numeric point attribute.";
    const Case cases[] = {
        {"two names", {{"attributes", "P f"}}, {{"enableblending", 1}}, blendText},
        {"no name", {{"attributes", "  "}}, {{"enableblending", 1}}, blendText},
        {"unknown", {{"attributes", "nope"}}, {{"enableblending", 1}}, blendText},
        {"string", {{"attributes", "s"}}, {{"enableblending", 1}}, blendText},
        {"missing alpha",
         {{"alphaattrib", "nope"}},
         {{"enablealpha", 1}},
         "Provided alpha attribute 'nope' does not exist."},
        {"vector alpha",
         {{"alphaattrib", "v3"}},
         {{"enablealpha", 1}},
         "Provided alpha attribute must be of type float"},
        {"bad group", {{"group", "@x"}}, {}, "Unsupported group pattern: @x"},
    };
    for (const Case& c : cases) {
        AttribBlur fresh(2, TrackedString("attribblur2"), &strings, 0);
        ASSERT_TRUE(fresh.connect(0, &source, 0));
        for (const auto& [name, text] : c.strings) {
            setString(fresh, name, text);
        }
        for (const auto& [name, value] : c.numbers) {
            setParm(fresh, name, 0, value);
        }
        EXPECT_EQ(cookFailure(fresh), c.text) << c.what;
        // A failed cook still leaves an output with all the points of the input.
        EXPECT_EQ(fresh.outputGeo(0)->pointCount(), kPoints) << c.what;
    }
    AttribBlur alone(3, TrackedString("attribblur3"), &strings, 0);
    EXPECT_EQ(cookFailure(alone), "Not enough sources specified.");
    // A connected source without geometry must give the same text as no connection. This comes
    // last because it alters the source that the cases above share.
    source.setHasGeometry(false);
    EXPECT_EQ(cookFailure(node), "Not enough sources specified.");
}

// Cooks the node directly through the internal cook call, without the fixture.
TEST(AttribBlurPrivate, SmoothsNormalsFiveIterationsWithoutPinning) {
    StringsTable strings;
    // The node gets a raw pointer to this source, so the source is declared first and outlives it.
    TrackedPtr<InternalSource> input = makeInternalSource(1, &strings);
    geo::Detail& d = *input->output();
    buildGrid(d);
    geo::Attribute* n = d.addAttribute(AttributeOwner::Point, "N", Storage::Float, 3, 4, nullptr);
    std::vector<double> nz(kPoints, 0.0);
    for (int p = 0; p < kPoints; ++p) {
        // Heights of 0, 1 and 2 in turn, in the z component alone, so most neighbours differ.
        nz[p] = p % 3;
        n->setFromDouble(p, 2, nz[p]);
    }
    AttribBlur inner(2, TrackedString("__internal"), &strings, -1);
    ASSERT_TRUE(inner.connect(0, input.get(), 0));
    setString(inner, "attributes", "N");
    setParm(inner, "iterations", 0, 5);
    setParm(inner, "pinborder", 0, 0);
    TrackedString failText;
    ASSERT_TRUE(runInternalCook(inner, failText)) << failText;
    // Ten steps with all points moving, as the border is not pinned. The expected values are plain
    // averages, so the smoothed normals must not be scaled back to unit length.
    const std::vector<double> expected = reference(nz, {0.5, 0.5}, 5, [](int) { return true; });
    std::vector<double> actual;
    for (int p = 0; p < kPoints; ++p) {
        actual.push_back(valueOf(*inner.outputGeo(0), AttributeOwner::Point, "N", p, 2));
    }
    expectNear(actual, expected, "N");
    // The five iterations happen inside one cook.
    EXPECT_EQ(inner.cookCount(), 1);
}

}  // namespace
}  // namespace zv
