/*
 * Checks how the Color node writes the Cd attribute: on which class of element, with which values,
 * and what becomes of a Cd that was there before. The fixture joins a source of six points to one
 * node; a test edits the source's detail and the node's parameters, cooks, then reads the output
 * detail. Some tests cook the same node again after a change, so a parameter set early stays in
 * force for the later cooks. Colours are compared exactly, with expected values rounded to float
 * where they have no exact float form.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/math/single.h"
#include "core/page_slot.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "geo/attributes/color_keys.h"
#include "sops/attributes/attrib_test_support.h"
#include "sops/attributes/color.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using attrib_test::cookFailure;
using attrib_test::setString;
using geo::AttributeOwner;
using geo::Storage;
using sop_test::setParm;

// The points lie at (i, i % 2, 0) for i from 0 to 5, so the bounding box measures 5 by 1 by 0. The
// bounding box test counts on these sizes, the flat z axis included.
class ColorTest : public testing::Test {
public:
    void SetUp() override {
        std::vector<std::array<double, 3>> points;
        for (int i = 0; i < 6; ++i) {
            points.push_back({double(i), double(i % 2), 0});
        }
        source.setPoints(points);
        ASSERT_TRUE(node.connect(0, &source, 0));
    }

    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }
    void set(const char* name, double v, int k = 0) { setParm(node, name, k, v); }
    std::array<double, 3> cd(int64_t e, AttributeOwner o = AttributeOwner::Point) const {
        return {attrib_test::valueOf(out(), o, "Cd", e, 0), attrib_test::valueOf(out(), o, "Cd", e, 1),
                attrib_test::valueOf(out(), o, "Cd", e, 2)};
    }
    // ASSERT needs a function that returns void, and on failure it leaves only this helper: the
    // test body goes on after the call.
    void cook() { ASSERT_EQ(cookFailure(node), "no failure"); }
    // Cd is stored as float and read back as double, so an expected value such as 0.2 has to
    // become the nearest float before an exact comparison can hold.
    static std::array<double, 3> rounded(const std::array<double, 3>& c) {
        return {math::nearestFloat(c[0]), math::nearestFloat(c[1]), math::nearestFloat(c[2])};
    }

    // Declared first because source and node take its address: members are built in this order and
    // destroyed in reverse.
    StringsTable strings;
    sop_test::SourceSop source{&strings};
    Color node{1, TrackedString("color1"), &strings, 0};
};

TEST_F(ColorTest, DefaultsWhitenEveryPointAndDropTheVertexColour) {
    input().addAttribute(AttributeOwner::Vertex, "Cd", Storage::Float, 3, 5, nullptr);
    cook();
    EXPECT_EQ(out().findAttribute(AttributeOwner::Vertex, "Cd"), nullptr);
    const geo::Attribute* a = out().findAttribute(AttributeOwner::Point, "Cd");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->typeInfo, geo::kTypeInfoColor);
    for (int64_t p = 0; p < 6; ++p) {
        EXPECT_EQ(cd(p), (std::array<double, 3>{1, 1, 1}));
    }
}

TEST_F(ColorTest, AConstantOverAllPointsIsStoredAsConstantPages) {
    // With 1024 points to a page, 5000 points take pages 0 to 4, and the last one is filled only
    // in part (4096 to 4999).
    input().setPointCount(5000);
    set("color", 0.25, 1);
    cook();
    const auto& store =
        std::get<geo::PageAttribute<float>>(out().findAttribute(AttributeOwner::Point, "Cd")->values);
    for (int64_t page = 0; page < 5; ++page) {
        EXPECT_TRUE(geo::isConstantSlot(store.slot(page))) << page;
    }
    EXPECT_EQ(store.get(4999, 1), 0.25f);
}

TEST_F(ColorTest, VertexClassDropsThePointColour) {
    input().addAttribute(AttributeOwner::Point, "Cd", Storage::Float, 3, 5, nullptr);
    set("class", 3);
    set("color", 0.5, 0);
    cook();
    EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "Cd"), nullptr);
    EXPECT_EQ(cd(2, AttributeOwner::Vertex)[0], 0.5);
}

TEST_F(ColorTest, DeleteAllWithEnableOffRemovesEveryCdOnly) {
    for (const AttributeOwner o :
         {AttributeOwner::Point, AttributeOwner::Vertex, AttributeOwner::Primitive, AttributeOwner::Detail}) {
        input().addAttribute(o, "Cd", Storage::Float, 3, 5, nullptr);
    }
    input().addAttribute(AttributeOwner::Point, "Cs", Storage::Float, 3, 5, nullptr);
    set("deleteallcolorattribs", 1);
    set("enable", 0);
    // With enable off no new Cd is written, so a Cd found below could only be one that the
    // deletion left behind.
    cook();
    for (const AttributeOwner o :
         {AttributeOwner::Point, AttributeOwner::Vertex, AttributeOwner::Primitive, AttributeOwner::Detail}) {
        EXPECT_EQ(out().findAttribute(o, "Cd"), nullptr);
    }
    EXPECT_NE(out().findAttribute(AttributeOwner::Point, "Cs"), nullptr);
}

TEST_F(ColorTest, AGroupColoursOnlyItsMembersAndAReplacedCdReadsWhite) {
    // The old Cd is Double, so the node puts a Float one in its place. The 0.1 at point 4 is a
    // marker: that point is outside the group and reads 1 afterwards, so old values are not
    // carried over.
    geo::Attribute* old = input().addAttribute(AttributeOwner::Point, "Cd", Storage::Double, 3, 5, nullptr);
    old->setFromDouble(4, 0, 0.1);
    setString(node, "group", "1 2");
    set("grouptype", 3);
    set("color", 0, 0);
    cook();
    EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "Cd")->storage, Storage::Float);
    EXPECT_EQ(cd(1), (std::array<double, 3>{0, 1, 1}));
    EXPECT_EQ(cd(4), (std::array<double, 3>{1, 1, 1}));
}

TEST_F(ColorTest, BoundingBoxPlacesPointsPrimitivesAndTheDetail) {
    set("colortype", 1);
    cook();
    EXPECT_EQ(cd(0), (std::array<double, 3>{0, 0, 0.5}));
    // Point 5 is the far corner in x and y. The box has no extent in z, and such an axis gives 0.5
    // instead of a division by zero.
    EXPECT_EQ(cd(5), (std::array<double, 3>{1, 1, 0.5}));
    set("class", 1);
    // For the primitive, x is 1 / 5 = 0.2, y is 1/3 of an extent of 1, and z takes the 0.5 of the
    // flat axis.
    cook();
    // The primitive over points 0, 1 and 2: mean (1, 1/3, 0).
    EXPECT_EQ(cd(0, AttributeOwner::Primitive), rounded({0.2, 1.0 / 3, 0.5}));
    set("class", 0);
    cook();
    EXPECT_EQ(cd(0, AttributeOwner::Detail), (std::array<double, 3>{0.5, 0.5, 0.5}));
}

TEST_F(ColorTest, RandomColoursFollowKeysAndTheSeedBits) {
    set("colortype", 2);
    cook();
    for (int64_t p = 0; p < 3; ++p) {
        EXPECT_EQ(cd(p), rounded(geo::attributes::randomColor(0, static_cast<uint64_t>(p)))) << p;
    }
    EXPECT_NE(cd(0), cd(1));
    set("seed", 1);
    cook();
    const std::array<double, 3> one = cd(0);
    set("seed", 1.5);
    cook();
    EXPECT_NE(cd(0), one);
    // 0x3FF0000000000000 is the bit pattern of the double 1.0: the seed enters by its bits, so 1
    // and 1.5 differ although both would be cut to the integer 1.
    EXPECT_EQ(one, rounded(geo::attributes::randomColor(0x3FF0000000000000ull, 0)));
}

TEST_F(ColorTest, RandomFromAttributeKeysEqualValuesAlikeWhateverTheStorage) {
    geo::Attribute* i = input().addAttribute(AttributeOwner::Point, "id", Storage::Int, 1, 0, nullptr);
    i->setFromDouble(0, 0, 3);
    i->setFromDouble(1, 0, 3);
    i->setFromDouble(2, 0, 4);
    set("colortype", 4);
    setString(node, "rampattribute", "id");
    cook();
    EXPECT_EQ(cd(0), cd(1));
    EXPECT_NE(cd(0), cd(2));
    const std::array<double, 3> fromInt = cd(0);
    input().attributes(AttributeOwner::Point).remove("id");
    // The same name now holds a float 3.0 where an int 3 was. The colour must match, so the key
    // follows the numeric value and not the stored bytes.
    input()
        .addAttribute(AttributeOwner::Point, "id", Storage::Float, 1, 0, nullptr)
        ->setFromDouble(0, 0, 3.0);
    cook();
    EXPECT_EQ(cd(0), fromInt);
    setString(node, "rampattribute", "missing");
    cook();
    // Without the attribute, points 0 and 3 share one key and so one colour.
    EXPECT_EQ(cd(0), cd(3));
}

TEST_F(ColorTest, RampFromAttributeReadsItsSourceAndTheOldCd) {
    geo::Attribute* s = input().addAttribute(AttributeOwner::Point, "s", Storage::Float, 1, 0, nullptr);
    s->setFromDouble(0, 0, 0.25);
    s->setFromDouble(1, 0, 2);
    set("colortype", 3);
    setString(node, "rampattribute", "s");
    cook();
    EXPECT_EQ(cd(0), (std::array<double, 3>{0.25, 0.25, 0.25}));
    EXPECT_EQ(cd(1), (std::array<double, 3>{1, 1, 1}));
    EXPECT_EQ(cd(2), (std::array<double, 3>{0, 0, 0}));

    geo::Attribute* old = input().addAttribute(AttributeOwner::Point, "Cd", Storage::Float, 3, 5, nullptr);
    old->setFromDouble(0, 0, 0.5);
    old->setFromDouble(0, 2, 0.75);
    setString(node, "rampattribute", "Cd");
    cook();
    // A source of three components is looked up channel by channel. Here it is the very Cd being
    // written, so the old values must be read before they are overwritten.
    EXPECT_EQ(cd(0), (std::array<double, 3>{0.5, 0, 0.75}));

    set("ramprange", 0, 1);
    cook();
    EXPECT_EQ(cd(0), (std::array<double, 3>{0, 0, 0}));
}

// Over several pages, one of them constant: the default ramp clamps each
// position to [0, 1]; a group keeps the old colours of the other points.
TEST_F(ColorTest, RampFromAttributeOverManyPages) {
    constexpr int64_t kPoints = 3500;
    input().setPointCount(kPoints);
    geo::Attribute* pair = input().addAttribute(AttributeOwner::Point, "pair", Storage::Float, 2, 0, nullptr);
    geo::Attribute* step = input().addAttribute(AttributeOwner::Point, "step", Storage::Int, 1, 0, nullptr);
    geo::Attribute* old = input().addAttribute(AttributeOwner::Point, "Cd", Storage::Float, 3, 5, nullptr);
    // Remainders 0 to 16 give -0.3 to 1.3, so the clamp is met at both ends: p = 5, k = 0 gives 15
    // / 10 - 0.3 = 1.2.
    auto value = [](int64_t p, int64_t k) {
        return static_cast<float>((p * (k + 3)) % 17) / 10.0f - 0.3f;
    };
    for (int64_t p = 0; p < kPoints; ++p) {
        for (int64_t k = 0; k < 3; ++k) {
            // Points 2048 to 3071 (page 2) are left unwritten and keep the default 0, which makes
            // this the constant page.
            if (k < 2 && p >> 10 != 2) {
                pair->setFromDouble(p, k, value(p, k));
            }
            old->setFromDouble(p, k, value(p, k + 1));
        }
        step->setFromDouble(p, 0, static_cast<double>(p % 3) - 1);
    }
    auto clamped = [](double v) {
        return static_cast<double>(static_cast<float>(std::clamp(v, 0.0, 1.0)));
    };
    struct Case {
        const char* attribute;
        const char* group;
        std::function<std::array<double, 3>(int64_t)> expected;
    };
    const Case cases[] = {
        {"pair", "",
         [&](int64_t p) {
             const double a = p >> 10 == 2 ? 0.0 : value(p, 0);
             const double b = p >> 10 == 2 ? 0.0 : value(p, 1);
             return std::array<double, 3>{clamped(a), clamped(b), 0};
         }},
        {"step", "",
         [&](int64_t p) {
             const double v = clamped(static_cast<double>(p % 3) - 1);
             return std::array<double, 3>{v, v, v};
         }},
        {"Cd", "",
         [&](int64_t p) {
             return std::array<double, 3>{clamped(value(p, 1)), clamped(value(p, 2)), clamped(value(p, 3))};
         }},
        {"Cd", "0-3499:3",
         [&](int64_t p) {
             std::array<double, 3> c;
             for (int64_t k = 0; k < 3; ++k) {
                 const double v = value(p, k + 1);
                 // The pattern picks points 0, 3, 6 and so on. Point 4 is outside it and keeps an
                 // unclamped 1.3 in its first channel, where a member would get 1.
                 c[k] = p % 3 == 0 ? clamped(v) : static_cast<double>(static_cast<float>(v));
             }
             return c;
         }},
    };
    set("colortype", 3);
    set("grouptype", 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        setString(node, "rampattribute", c.attribute);
        setString(node, "group", c.group);
        cook();
        for (int64_t p = 0; p < kPoints; ++p) {
            ASSERT_EQ(cd(p), c.expected(p)) << p;
        }
    }
}

TEST_F(ColorTest, ABadGroupFailsWithItsMessage) {
    setString(node, "group", "@x");
    EXPECT_EQ(cookFailure(node), "Unsupported group pattern: @x");
    Color lone(2, TrackedString("lone"), &strings, 0);
    EXPECT_EQ(cookFailure(lone), "Not enough sources specified.");
}

}  // namespace
}  // namespace zv
