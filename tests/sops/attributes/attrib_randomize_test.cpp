/*
 * Checks the random values that the randomize node writes, and the parameters that shape or
 * restrict them. The fixture connects ten points to the node. A table of edge cases pairs a setup
 * with either an expected error or a check of the output, and one parameterized test runs them
 * all. Several expected values come from calling random01 with seed, element and component, so
 * they follow the generator; a few are fixed numbers that pin it down. The last tests cover thread
 * counts and the pages left untouched by a group.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <tbb/global_control.h>

#include "core/math/single.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "geo/attributes/randomize.h"
#include "sops/attributes/attrib_randomize.h"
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

class AttribRandomizeTest : public testing::Test {
public:
    void SetUp() override {
        std::vector<std::array<double, 3>> points;
        for (int i = 0; i < 10; ++i) {
            points.push_back({double(i), 0, 0});
        }
        source.setPoints(points);
        ASSERT_TRUE(node.connect(0, &source, 0));
    }

    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }
    void set(const char* name, double v, int k = 0) { setParm(node, name, k, v); }
    // Reads the cooked output, so it has to come after a successful cook. A missing attribute
    // gives -1e300.
    double at(const char* name, int64_t e, int64_t k = 0, AttributeOwner o = AttributeOwner::Point) const {
        return valueOf(out(), o, name, e, k);
    }

    StringsTable strings;
    sop_test::SourceSop source{&strings};
    AttribRandomize node{1, TrackedString("attribrandomize1"), &strings, 0};
};

TEST_F(AttribRandomizeTest, DefaultsGiveTheReferenceColours) {
    ASSERT_EQ(cookFailure(node), "no failure");
    const geo::Attribute* cd = out().findAttribute(AttributeOwner::Point, "Cd");
    ASSERT_NE(cd, nullptr);
    EXPECT_EQ(cd->tupleSize, 3);
    EXPECT_EQ(cd->typeInfo, geo::kTypeInfoColor);
    // The references are doubles, but the attribute stores floats, so they are rounded to the
    // nearest float before the exact comparison.
    EXPECT_EQ(at("Cd", 0, 0), math::nearestFloat(0.6524484863740322));
    EXPECT_EQ(at("Cd", 0, 1), math::nearestFloat(0.36818951565166946));
    EXPECT_EQ(at("Cd", 1, 0), math::nearestFloat(0.6263198237992851));
    set("seed", 1);
    ASSERT_EQ(cookFailure(node), "no failure");
    // The same element and component must give another number once the seed is 1.
    EXPECT_EQ(at("Cd", 0, 0), math::nearestFloat(0.23918534387514856));
}

TEST_F(AttribRandomizeTest, AddedPointsLeaveTheOldValuesAlone) {
    ASSERT_EQ(cookFailure(node), "no failure");
    const double before = at("Cd", 7, 2);
    // A value depends on the element number and not on the number of elements, so growing from 10
    // to 3000 points must leave point 7 as it was.
    input().setPointCount(3000);
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_EQ(at("Cd", 7, 2), before);
}

// A null failure means that the cook has to succeed and check is called. With a failure text the
// test ends after comparing it, so check may be null.
struct RandomizeCase {
    const char* what;
    std::function<void(AttribRandomizeTest&)> setup;
    const char* failure;
    std::function<void(AttribRandomizeTest&)> check;
};

const RandomizeCase kCases[] = {
    {"empty name ignores the distribution",
     [](AttribRandomizeTest& t) {
         setString(t.node, "name", "");
         t.set("distribution", 0);
     },
     nullptr,
     [](AttribRandomizeTest& t) {
         EXPECT_EQ(t.out().findAttribute(AttributeOwner::Point, "Cd"), nullptr);
     }},
    {"constant distribution", [](AttribRandomizeTest& t) { t.set("distribution", 0); },
     "Only the Uniform (Continuous) distribution is supported yet.", nullptr},
    {"invalid name", [](AttribRandomizeTest& t) { setString(t.node, "name", "a b"); },
     "Invalid attribute name.", nullptr},
    {"string attribute",
     [](AttribRandomizeTest& t) {
         // The attribute has the node's default output name, so the node meets an existing string
         // attribute in place of creating its own.
         t.input().addAttribute(AttributeOwner::Point, "Cd", Storage::String, 1, 0, nullptr);
     },
     "Attribute Randomize works on numeric attributes only.", nullptr},
    {"allsame",
     [](AttribRandomizeTest& t) {
         t.set("allsame", 1);
         t.set("min", 2, 0);
         // Component 1 gets the range 5 to 9, which allsame must ignore: its values have to fall
         // within 2 to 3, the range of component 0.
         t.set("min", 5, 1);
         t.set("max", 3, 0);
         t.set("max", 9, 1);
     },
     nullptr,
     [](AttribRandomizeTest& t) {
         for (int64_t p = 0; p < 10; ++p) {
             for (int64_t k = 0; k < 3; ++k) {
                 EXPECT_GE(t.at("Cd", p, k), 2);
                 EXPECT_LE(t.at("Cd", p, k), 3);
             }
             // The components share a range but not a random number, so they still differ.
             EXPECT_NE(t.at("Cd", p, 0), t.at("Cd", p, 1));
         }
     }},
    {"normalize in 3 dimensions",
     [](AttribRandomizeTest& t) {
         t.set("normalize", 1);
         for (int k = 0; k < 3; ++k) {
             // With the maximum left at 1 the components run from -1 to 1, so the vectors point in
             // various directions before they are brought to length 1.
             t.set("min", -1, k);
         }
     },
     nullptr,
     [](AttribRandomizeTest& t) {
         for (int64_t p = 0; p < 10; ++p) {
             const double x = t.at("Cd", p, 0), y = t.at("Cd", p, 1), z = t.at("Cd", p, 2);
             // The tolerance allows for the rounding of three float components.
             EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), 1.0, 1e-6);
         }
     }},
    {"normalize in 1 dimension",
     [](AttribRandomizeTest& t) {
         t.set("normalize", 1);
         t.set("dimensions", 1);
         setString(t.node, "name", "w");
     },
     nullptr,
     [](AttribRandomizeTest& t) {
         for (int64_t p = 0; p < 10; ++p) {
             // A single component divided by its own length leaves just the sign, and the default
             // range gives positive numbers, hence 1.
             EXPECT_EQ(t.at("w", p), 1);
         }
     }},
    {"int attribute",
     [](AttribRandomizeTest& t) {
         t.input().addAttribute(AttributeOwner::Point, "n", Storage::Int, 1, 0, nullptr);
         setString(t.node, "name", "n");
         t.set("dimensions", 1);
         t.set("max", 10, 0);
     },
     nullptr,
     [](AttribRandomizeTest& t) {
         EXPECT_EQ(t.out().findAttribute(AttributeOwner::Point, "n")->storage, Storage::Int);
         for (int64_t p = 0; p < 10; ++p) {
             // The attribute stays an int, and the scaled number is cut off, not rounded: for
             // point 0, 10 * 0.652 = 6.52 becomes 6.
             EXPECT_EQ(t.at("n", p), std::trunc(10 * geo::attributes::random01(0, p, 0)));
         }
     }},
    {"add with scale 0",
     [](AttribRandomizeTest& t) {
         t.input()
             .addAttribute(AttributeOwner::Point, "Cd", Storage::Float, 3, 5, nullptr)
             ->setFromDouble(2, 1, 0.5);
         t.set("operation", 1);
         t.set("scale", 0);
     },
     nullptr,
     [](AttribRandomizeTest& t) {
         // The random amount is multiplied by 0 before it is added, so the old value remains.
         EXPECT_EQ(t.at("Cd", 2, 1), 0.5);
     }},
    {"mult with scale 0",
     [](AttribRandomizeTest& t) {
         t.input()
             .addAttribute(AttributeOwner::Point, "Cd", Storage::Float, 3, 5, nullptr)
             ->setFromDouble(2, 1, 0.5);
         t.set("operation", 4);
         t.set("scale", 0);
     },
     nullptr,
     [](AttribRandomizeTest& t) {
         // Here the scaled random number is a factor, so scale 0 wipes out the old 0.5.
         EXPECT_EQ(t.at("Cd", 2, 1), 0);
     }},
    {"4 components with dimensions 3",
     [](AttribRandomizeTest& t) {
         t.input()
             .addAttribute(AttributeOwner::Point, "Cd", Storage::Float, 4, 5, nullptr)
             ->setFromDouble(3, 3, 7);
     },
     nullptr,
     [](AttribRandomizeTest& t) {
         // Only the first three components are randomized. The fourth keeps its 7, and the
         // attribute is not cut down to three.
         EXPECT_EQ(t.at("Cd", 3, 3), 7);
         EXPECT_EQ(t.at("Cd", 3, 0), math::nearestFloat(geo::attributes::random01(0, 3, 0)));
     }},
    {"uv widened to texture",
     [](AttribRandomizeTest& t) {
         // The two components are widened to the default three, and the new third one is filled
         // with random numbers too. The type becomes texture, not the colour that Cd gets.
         t.input().addAttribute(AttributeOwner::Point, "uv", Storage::Float, 2, 0, nullptr);
         setString(t.node, "name", "uv");
     },
     nullptr,
     [](AttribRandomizeTest& t) {
         const geo::Attribute* uv = t.out().findAttribute(AttributeOwner::Point, "uv");
         EXPECT_EQ(uv->tupleSize, 3);
         EXPECT_EQ(uv->typeInfo, geo::kTypeInfoTexture);
         EXPECT_EQ(t.at("uv", 1, 2), math::nearestFloat(geo::attributes::random01(0, 1, 2)));
     }},
    {"seed attribute with equal ids",
     [](AttribRandomizeTest& t) {
         geo::Attribute* id =
             t.input().addAttribute(AttributeOwner::Point, "id", Storage::Int, 1, 0, nullptr);
         // Points 1 and 6 share the id 5 and the others stay at 0, so these two must agree with
         // each other and differ from point 2.
         id->setFromDouble(1, 0, 5);
         id->setFromDouble(6, 0, 5);
         t.set("useseedattrib", 1);
     },
     nullptr,
     [](AttribRandomizeTest& t) {
         // The id enters the generator as the bit pattern of its double value, not as the integer
         // 5, and takes the place of the element number.
         const uint64_t five = std::bit_cast<uint64_t>(5.0);
         EXPECT_EQ(t.at("Cd", 1, 0), t.at("Cd", 6, 0));
         EXPECT_EQ(t.at("Cd", 6, 2), math::nearestFloat(geo::attributes::random01(0, int64_t(five), 2)));
         EXPECT_NE(t.at("Cd", 1, 0), t.at("Cd", 2, 0));
     }},
    {"detail class ignores the group",
     [](AttribRandomizeTest& t) {
         t.set("class", 0);
         // This pattern makes the cook fail for points, as the last case shows. The detail has one
         // element, which gets the same number as point 0 with the default class.
         setString(t.node, "group", "@bad");
     },
     nullptr,
     [](AttribRandomizeTest& t) {
         EXPECT_EQ(t.at("Cd", 0, 0, AttributeOwner::Detail), math::nearestFloat(0.6524484863740322));
     }},
    {"group selecting nothing",
     [](AttribRandomizeTest& t) {
         t.input()
             .addAttribute(AttributeOwner::Point, "Cd", Storage::Float, 1, 5, nullptr)
             ->setFromDouble(4, 0, 0.5);
         setString(t.node, "group", "^*");
         t.set("grouptype", 3);
     },
     nullptr,
     [](AttribRandomizeTest& t) {
         // The attribute is widened from one component to three even though no point is selected.
         // Old values stay and the added components are 0.
         EXPECT_EQ(t.out().findAttribute(AttributeOwner::Point, "Cd")->tupleSize, 3);
         EXPECT_EQ(t.at("Cd", 4, 0), 0.5);
         EXPECT_EQ(t.at("Cd", 4, 1), 0);
     }},
    {"bad group", [](AttribRandomizeTest& t) { setString(t.node, "group", "@bad"); },
     "Unsupported group pattern: @bad", nullptr},
};

class AttribRandomizeCases : public AttribRandomizeTest, public testing::WithParamInterface<RandomizeCase> {};

TEST_P(AttribRandomizeCases, Cook) {
    const RandomizeCase& c = GetParam();
    // The fixture is new for each case, so changes made by one setup do not reach another. Setup
    // has to run before the cook, since it edits the input and the parameters.
    c.setup(*this);
    const std::string result = cookFailure(node);
    if (c.failure) {
        EXPECT_EQ(result, c.failure);
        return;
    }
    ASSERT_EQ(result, "no failure");
    c.check(*this);
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, AttribRandomizeCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RandomizeCase>& info) {
                             // Labels contain spaces, which test names may not, so "bad group"
                             // becomes bad_group. Labels must still differ after this replacement.
                             return attrib_test::caseName(info.param.what);
                         });

TEST_F(AttribRandomizeTest, OneThreadAndAllThreadsAgreeBitForBit) {
    input().setPointCount(50000);
    auto run = [&](int threads) {
        tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
        EXPECT_EQ(cookFailure(node), "no failure");
        std::vector<float> values;
        const auto& store =
            std::get<geo::PageAttribute<float>>(out().findAttribute(AttributeOwner::Point, "Cd")->values);
        for (int64_t p = 0; p < 50000; ++p) {
            for (int64_t k = 0; k < 3; ++k) {
                values.push_back(store.get(p, k));
            }
        }
        return values;
    };
    EXPECT_EQ(run(1), run(16));
}

TEST_F(AttribRandomizeTest, PagesOutsideASmallGroupStayShared) {
    input().setPointCount(10000);
    geo::Attribute* cd = input().addAttribute(AttributeOwner::Point, "Cd", Storage::Float, 3, 5, nullptr);
    for (int64_t p = 0; p < 10000; ++p) {
        // Component 0 holds the point number, far above the default random range of 0 to 1 for the
        // points in the group, so an overwritten value is easy to tell.
        cd->setFromDouble(p, 0, double(p));
    }
    setString(node, "group", "5000-5010");
    set("grouptype", 3);
    // Taken before the cook, so that the next check can show that the input attribute itself was
    // not modified.
    const int64_t inputId = cd->dataId();
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_EQ(cd->dataId(), inputId);
    const auto& before = std::get<geo::PageAttribute<float>>(cd->values);
    const auto& after =
        std::get<geo::PageAttribute<float>>(out().findAttribute(AttributeOwner::Point, "Cd")->values);
    for (int64_t page = 0; page < 10; ++page) {
        // The group 5000-5010 lies within page 4. That page must differ between input and output,
        // while the other nine must still be the same.
        const bool touched = page == 4;
        EXPECT_EQ(geo::PageAttribute<float>::pageValues(before.slot(page)) ==
                      geo::PageAttribute<float>::pageValues(after.slot(page)),
                  !touched)
            << page;
    }
    // Point 4999 borders the group on the page that was written, so it must have kept its value
    // there.
    EXPECT_EQ(after.get(4999, 0), 4999);
    EXPECT_NE(after.get(5000, 0), 5000);
}

}  // namespace
}  // namespace zv
