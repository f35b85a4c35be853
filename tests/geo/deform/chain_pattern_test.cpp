/*
 * Checks how planChain fills curves with pieces: it measures each class along z, chooses classes
 * by a repeating pattern or at random, lays placements end to end along the curves, and lists the
 * kept ones by curve and class. It returns null on success and a message on failure. The fixture
 * supplies two classes and two curves; a test changes the settings, plans, and compares the plan
 * through kept or keptBySorting. Other tests interrupt long plans with a poll-counting stop. The
 * remaining ones cover curveLength and the random number functions on their own.
 */
#include "geo/deform/chain_pattern.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/strings_table.h"
#include "geo/curve/curve_test_geometry.h"
#include "geo/deform/chain_test_geometry.h"
#include "support/stop_requests.h"

namespace zv::geo::deform {
namespace {

// A placement flattened for comparison: the curve's own number, the class, the position in the
// chain and the distance of the piece's middle along the curve.
struct Kept {
    int32_t curve;
    int32_t cls;
    int32_t index;
    float centre;

    // Centres are compared exactly. This works because the expected values are multiples of 0.25,
    // which a float holds without rounding.
    bool operator==(const Kept&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Kept& k) {
    return os << "{curve " << k.curve << ", class " << k.cls << ", index " << k.index << ", centre "
              << k.centre << "}";
}

// Two pieces along Z, classes 0 and 1 of depths 1 and 2, and two straight
// polylines of lengths 10 and 9.
class ChainPatternTest : public testing::Test {
protected:
    void SetUp() override {
        chain_test::buildPolygons(pieces, 8, {{0, 1, 2, 3}, {4, 5, 6, 7}});
        const float z[] = {0, 0, 1, 1, 0, 0, 2, 2};
        for (int64_t p = 0; p < 8; ++p) {
            pieces.P()->setFromDouble(p, 2, z[p]);
        }
        chain_test::setNumbers(pieces, AttributeOwner::Primitive, "__class", Storage::Int, {0, 1});
        chain_test::setTexts(pieces, AttributeOwner::Primitive, "__class_raw", {"0", "1"});
        chain_test::buildPolygons(curves, 4, {{0, 1}, {2, 3}});
        // Open curves: a closed one would also count the way back, making the first 20 long
        // instead of 10.
        curves.primClosed.set(0, 0, 0);
        curves.primClosed.set(1, 0, 0);
        const double x[] = {0, 10, 0, 9};
        for (int64_t p = 0; p < 4; ++p) {
            curves.P()->setFromDouble(p, 0, x[p]);
            curves.P()->setFromDouble(p, 1, static_cast<double>(p / 2));
        }
        // A scale of 0 on the second curve keeps pieces off it; tests name this attribute in
        // scaleAttrib to look at the first curve alone.
        chain_test::setNumbers(curves, AttributeOwner::Primitive, "first_only", Storage::Float, {1, 0});
        settings.curveLengthFraction = 1;
        settings.uniformScale = 1;
    }

    std::vector<Kept> kept() const {
        std::vector<Kept> out;
        for (const ChainKept& k : plan.kept) {
            // There are two levels of index: k.curve is a position in plan.curves, whose entry
            // holds the actual curve number, and k.placement is a position in plan.placements.
            const ChainPlacement& p = plan.placements[k.placement];
            out.push_back({plan.curves[k.curve].curve, p.cls, p.index, p.centre});
        }
        return out;
    }

    StringsTable strings;
    Detail pieces{&strings};
    Detail curves{&strings};
    ChainPatternSettings settings;
    ChainPlan plan;
};

TEST_F(ChainPatternTest, KeptPlacementsInOrder) {
    using Set = std::function<void(ChainPatternSettings&)>;
    // The count covers the whole chain, caps included, and the curve length no longer limits it.
    const auto exact = [](ChainPatternSettings& s, int64_t n) {
        s.explicitCount = true;
        s.numRepeats = n;
    };
    // Without an explicit count, a piece is laid only if it ends short of the curve's end. On
    // length 10 the cycle of widths 1 and 2 reaches 9 after six pieces, and a seventh ending at
    // exactly 10 is left out. Offsets wrap at the pattern length, so -1 and the largest int64_t,
    // which is odd, both act as 1. Keeping only full patterns leaves two of them on length 9,
    // because the third would end exactly at 9.
    const struct {
        const char* what;
        Set set;
        bool bothCurves;
        std::vector<Kept> kept;
    } cases[] = {
        {"cycle",
         [](ChainPatternSettings&) {},
         false,
         {{0, 0, 0, 0.5f}, {0, 0, 2, 3.5f}, {0, 0, 4, 6.5f}, {0, 1, 1, 2}, {0, 1, 3, 5}, {0, 1, 5, 8}}},
        {"only full patterns on lengths 10 and 9",
         [](ChainPatternSettings& s) { s.exactPatternLength = true; },
         true,
         {{0, 0, 0, 0.5f},
          {0, 0, 2, 3.5f},
          {0, 0, 4, 6.5f},
          {0, 1, 1, 2},
          {0, 1, 3, 5},
          {0, 1, 5, 8},
          {1, 0, 0, 0.5f},
          {1, 0, 2, 3.5f},
          {1, 1, 1, 2},
          {1, 1, 3, 5}}},
        {"pattern offset 1",
         [](ChainPatternSettings& s) { s.patternOffset = 1; },
         false,
         {{0, 0, 1, 2.5f}, {0, 0, 3, 5.5f}, {0, 0, 5, 8.5f}, {0, 1, 0, 1}, {0, 1, 2, 4}, {0, 1, 4, 7}}},
        {"pattern offset -1 wraps like 1",
         [](ChainPatternSettings& s) { s.patternOffset = -1; },
         false,
         {{0, 0, 1, 2.5f}, {0, 0, 3, 5.5f}, {0, 0, 5, 8.5f}, {0, 1, 0, 1}, {0, 1, 2, 4}, {0, 1, 4, 7}}},
        {"the largest offset",
         [](ChainPatternSettings& s) { s.patternOffset = std::numeric_limits<int64_t>::max(); },
         false,
         {{0, 0, 1, 2.5f}, {0, 0, 3, 5.5f}, {0, 0, 5, 8.5f}, {0, 1, 0, 1}, {0, 1, 2, 4}, {0, 1, 4, 7}}},
        {"the most negative explicit count leaves only the caps",
         [&](ChainPatternSettings& s) {
             // Subtracting the two caps from the smallest int64_t would overflow, so this case
             // guards that arithmetic; the result is the two caps with no pattern piece between
             // them.
             exact(s, std::numeric_limits<int64_t>::min());
             s.useStartCap = s.useEndCap = true;
             s.startCapClass = "1";
             s.endCapClass = "0";
         },
         false,
         {{0, 0, 1, 2.5f}, {0, 1, 0, 1}}},
        {"explicit count between both caps",
         [&](ChainPatternSettings& s) {
             // Five pieces in all: cap 1 from 0 to 2, then three pattern pieces of classes 0, 1, 0
             // up to 6, then cap 0 centred at 6.5. The pattern starts from its first entry after
             // the start cap.
             exact(s, 5);
             s.useStartCap = s.useEndCap = true;
             s.startCapClass = "1";
             s.endCapClass = "0";
         },
         false,
         {{0, 0, 1, 2.5f}, {0, 0, 3, 5.5f}, {0, 0, 4, 6.5f}, {0, 1, 0, 1}, {0, 1, 2, 4}}},
        {"explicit count of 1 leaves only the caps",
         [&](ChainPatternSettings& s) {
             exact(s, 1);
             s.useStartCap = s.useEndCap = true;
             s.startCapClass = "1";
             s.endCapClass = "0";
         },
         false,
         {{0, 0, 1, 2.5f}, {0, 1, 0, 1}}},
        {"start cap",
         [](ChainPatternSettings& s) {
             // The start cap takes index 0 and the first 2 units; the pattern then begins with
             // class 0 at 2.5, so the chain equals the one with offset 1.
             s.useStartCap = true;
             s.startCapClass = "1";
         },
         false,
         {{0, 0, 1, 2.5f}, {0, 0, 3, 5.5f}, {0, 0, 5, 8.5f}, {0, 1, 0, 1}, {0, 1, 2, 4}, {0, 1, 4, 7}}},
        {"start cap excluded from the pattern",
         [](ChainPatternSettings& s) {
             // Taking the cap's class out of the pattern leaves class 0 alone, which fills 2 to 9
             // with seven pieces.
             s.useStartCap = s.ignoreStartEnd = true;
             s.startCapClass = "1";
         },
         false,
         {{0, 0, 1, 2.5f},
          {0, 0, 2, 3.5f},
          {0, 0, 3, 4.5f},
          {0, 0, 4, 5.5f},
          {0, 0, 5, 6.5f},
          {0, 0, 6, 7.5f},
          {0, 0, 7, 8.5f},
          {0, 1, 0, 1}}},
        {"end cap within the fitted length",
         [](ChainPatternSettings& s) {
             // Room for the cap comes off the length: 10 minus its width 2 leaves 8, which five
             // pieces fill up to 7, and the cap covers 7 to 9. The result matches the plain cycle,
             // although its last piece is now the cap.
             s.useEndCap = true;
             s.endCapClass = "1";
         },
         false,
         {{0, 0, 0, 0.5f}, {0, 0, 2, 3.5f}, {0, 0, 4, 6.5f}, {0, 1, 1, 2}, {0, 1, 3, 5}, {0, 1, 5, 8}}},
        {"end cap after trimming",
         [](ChainPatternSettings& s) {
             // The five fitted pieces end at 7; trimming removes the unfinished third pattern, and
             // the cap then starts at 6, which puts its centre at 7 and gives it index 4.
             s.useEndCap = s.exactPatternLength = true;
             s.endCapClass = "1";
         },
         false,
         {{0, 0, 0, 0.5f}, {0, 0, 2, 3.5f}, {0, 1, 1, 2}, {0, 1, 3, 5}, {0, 1, 4, 7}}},
        {"end cap past the end",
         [&](ChainPatternSettings& s) {
             // Seven pattern pieces end at 10 and the cap covers 10 to 12, beyond the curve, since
             // an explicit count is not cut to the length.
             exact(s, 8);
             s.useEndCap = true;
             s.endCapClass = "1";
         },
         false,
         {{0, 0, 0, 0.5f},
          {0, 0, 2, 3.5f},
          {0, 0, 4, 6.5f},
          {0, 0, 6, 9.5f},
          {0, 1, 1, 2},
          {0, 1, 3, 5},
          {0, 1, 5, 8},
          {0, 1, 7, 11}}},
        {"uniform scale 0", [](ChainPatternSettings& s) { s.uniformScale = 0; }, true, {}},
        {"uniform scale 0.5",
         [&](ChainPatternSettings& s) {
             exact(s, 3);
             s.uniformScale = 0.5f;
         },
         false,
         {{0, 0, 0, 0.25f}, {0, 0, 2, 1.75f}, {0, 1, 1, 1}}},
        {"class pattern 2 x 0",
         [&](ChainPatternSettings& s) {
             // Tokens are split at spaces and tabs, and the text x, which is not a number, counts
             // as class 0. Class 2 has no pieces and gets width 0, so it is placed at 0 and again
             // at 2 without using any length.
             exact(s, 4);
             s.repeat = kRepeatClasses;
             s.classPattern = "2 x\t0";
         },
         false,
         {{0, 0, 1, 0.5f}, {0, 0, 2, 1.5f}, {0, 2, 0, 0}, {0, 2, 3, 2}}},
        {"weighted random by the weight list",
         [](ChainPatternSettings& s) {
             // Only class 1 has an entry in the list, so class 0 is not drawn. Four pieces of
             // width 2 reach 8; a fifth would end exactly at 10.
             s.repeat = kRepeatWeighted;
             s.weights.push_back({TrackedString("1"), 2.0f});
         },
         false,
         {{0, 1, 0, 1}, {0, 1, 1, 3}, {0, 1, 2, 5}, {0, 1, 3, 7}}},
        {"piece spacing 0.5",
         [](ChainPatternSettings& s) { s.pieceSpacing = 0.5f; },
         false,
         {{0, 0, 0, 0.75f}, {0, 0, 2, 4.75f}, {0, 0, 4, 8.75f}, {0, 1, 1, 2.75f}, {0, 1, 3, 6.75f}}},
        {"random with seed 0",
         [](ChainPatternSettings& s) { s.repeat = kRepeatRandom; },
         false,
         {{0, 0, 0, 0.5f},
          {0, 0, 1, 1.5f},
          {0, 0, 2, 2.5f},
          {0, 0, 3, 3.5f},
          {0, 0, 6, 8.5f},
          {0, 1, 4, 5},
          {0, 1, 5, 7}}},
        {"random with seed 1",
         [](ChainPatternSettings& s) {
             s.repeat = kRepeatRandom;
             s.seed = 1;
         },
         false,
         {{0, 0, 1, 2.5f},
          {0, 0, 3, 5.5f},
          {0, 0, 4, 6.5f},
          {0, 0, 5, 7.5f},
          {0, 0, 6, 8.5f},
          {0, 1, 0, 1},
          {0, 1, 2, 4}}},
        {"kept order puts the end cap last in its class",
         [&](ChainPatternSettings& s) {
             // The fourth piece is the cap, of class 0 like the second, so both fall into one run
             // of the kept list and the cap follows by creation order.
             exact(s, 4);
             s.repeat = kRepeatClasses;
             s.classPattern = "1 0";
             s.useEndCap = true;
             s.endCapClass = "0";
         },
         false,
         {{0, 0, 1, 2.5f}, {0, 0, 3, 5.5f}, {0, 1, 0, 1}, {0, 1, 2, 4}}},
    };
    for (const auto& c : cases) {
        settings = ChainPatternSettings();
        settings.curveLengthFraction = 1;
        settings.uniformScale = 1;
        settings.scaleAttrib = c.bothCurves ? "" : "first_only";
        c.set(settings);
        // The same plan object is reused for each case, so planChain has to discard the earlier
        // plan's contents.
        ASSERT_EQ(planChain(pieces, curves, settings, plan), nullptr) << c.what;
        EXPECT_EQ(kept(), c.kept) << c.what;
    }
}

// The kept placements in creation order, sorted stably by class and then
// stably by curve number.
std::vector<std::pair<int32_t, int32_t>> keptBySorting(const ChainPlan& plan) {
    // Ownership is rebuilt from the lists in plan.curves and from the end caps. The value -1 marks
    // a placement that no curve owns, and those are skipped below.
    std::vector<int32_t> curveOf(plan.placements.size(), -1);
    for (size_t r = 0; r < plan.curves.size(); ++r) {
        for (const int32_t index : plan.curves[r].placements) {
            curveOf[static_cast<size_t>(index)] = static_cast<int32_t>(r);
        }
        // plan.endCaps runs parallel to plan.curves, with a negative entry for a curve that has no
        // end cap.
        if (plan.endCaps[r] >= 0) {
            curveOf[static_cast<size_t>(plan.endCaps[r])] = static_cast<int32_t>(r);
        }
    }
    std::vector<std::pair<int32_t, int32_t>> kept;
    for (size_t i = 0; i < plan.placements.size(); ++i) {
        // Removed placements stay in the list with a flag, so the indices of the others do not
        // shift.
        if (!plan.placements[i].removed && curveOf[i] >= 0) {
            kept.emplace_back(static_cast<int32_t>(i), curveOf[i]);
        }
    }
    std::stable_sort(kept.begin(), kept.end(), [&](const auto& a, const auto& b) {
        return plan.placements[static_cast<size_t>(a.first)].cls <
               plan.placements[static_cast<size_t>(b.first)].cls;
    });
    // The less significant key was sorted first. Stability now leaves the placements of one curve
    // in class order, and those of one class in creation order.
    std::stable_sort(kept.begin(), kept.end(), [&](const auto& a, const auto& b) {
        return plan.curves[static_cast<size_t>(a.second)].curve <
               plan.curves[static_cast<size_t>(b.second)].curve;
    });
    return kept;
}

TEST_F(ChainPatternTest, KeptOrderIsThatOfTheTwoStableSorts) {
    using Set = std::function<void(ChainPatternSettings&)>;
    const Set caps = [](ChainPatternSettings& s) {
        s.useStartCap = s.useEndCap = true;
        s.startCapClass = "1";
        s.endCapClass = "0";
    };
    const struct {
        const char* what;
        Set set;
    } cases[] = {
        {"cycle",
         [](ChainPatternSettings&) {
         }},
        {"cycle with both caps", caps},
        {"class pattern with an end cap of its first class",
         [&](ChainPatternSettings& s) {
             caps(s);
             s.repeat = kRepeatClasses;
             s.classPattern = "1 0 1 1";
         }},
        {"trimmed to full patterns",
         [&](ChainPatternSettings& s) {
             caps(s);
             s.repeat = kRepeatClasses;
             s.classPattern = "1 0 0";
             s.exactPatternLength = true;
         }},
        {"explicit count",
         [&](ChainPatternSettings& s) {
             caps(s);
             s.explicitCount = true;
             s.numRepeats = 9;
         }},
        {"random, seed 0",
         [](ChainPatternSettings& s) {
             s.repeat = kRepeatRandom;
         }},
        {"random, seed 3, both caps",
         [&](ChainPatternSettings& s) {
             caps(s);
             s.repeat = kRepeatRandom;
             s.seed = 3;
             // Negative spacing overlaps the pieces: the widths shrink to 0.5 and 1.5.
             s.pieceSpacing = -0.5f;
         }},
        {"second curve without pieces",
         [](ChainPatternSettings& s) {
             s.scaleAttrib = "first_only";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings = ChainPatternSettings();
        settings.curveLengthFraction = 1;
        settings.uniformScale = 1;
        c.set(settings);
        ASSERT_EQ(planChain(pieces, curves, settings, plan), nullptr);
        std::vector<std::pair<int32_t, int32_t>> kept;
        for (const ChainKept& k : plan.kept) {
            kept.emplace_back(k.placement, k.curve);
        }
        EXPECT_EQ(kept, keptBySorting(plan));
        // Two empty lists would also be equal, so this makes sure that the case laid something.
        EXPECT_FALSE(kept.empty());
    }
}

TEST_F(ChainPatternTest, ClassTableMeasuresAlongZ) {
    chain_test::setTexts(pieces, AttributeOwner::Primitive, "__class_raw", {"stud", "link"});
    // Class 0 now reaches from z -1 to 1, so the centre of its points is 0.
    pieces.P()->setFromDouble(0, 2, -1);
    ElementGroup* bounds = pieces.addGroup(AttributeOwner::Primitive, "__bounds_group", false, false);
    bounds->add(1);
    settings.pieceSpacing = 0.25f;
    ASSERT_EQ(planChain(pieces, curves, settings, plan), nullptr);
    ASSERT_EQ(plan.classes.size(), 2u);
    // Class 0 is outside the bounds group: no bounds, so its width is the
    // spacing and its offset the centre of all its points.
    EXPECT_EQ(plan.classes[0].name, "stud");
    EXPECT_FLOAT_EQ(plan.classes[0].width, 0.25f);
    EXPECT_FLOAT_EQ(plan.classes[0].offset, 0.0f);
    EXPECT_EQ(plan.classes[1].name, "link");
    EXPECT_FLOAT_EQ(plan.classes[1].width, 2.25f);
    EXPECT_FLOAT_EQ(plan.classes[1].offset, 0.0f);
}

TEST_F(ChainPatternTest, ClassesWithoutTextsAreNamedByTheirNumbers) {
    // Removes the texts that SetUp added, which leaves the class numbers as the source of the
    // names.
    pieces.attributes(AttributeOwner::Primitive).remove("__class_raw");
    ASSERT_EQ(planChain(pieces, curves, settings, plan), nullptr);
    ASSERT_EQ(plan.classes.size(), 2u);
    EXPECT_EQ(plan.classes[0].name, "0");
    EXPECT_EQ(plan.classes[1].name, "1");
}

TEST_F(ChainPatternTest, Failures) {
    // Maps only the texts 0 and 1, so the class pattern "a b" finds no class and ends up with no
    // width.
    const ChainClassMap map = {{TrackedString("0"), 0}, {TrackedString("1"), 1}};
    const char* const kNoPattern = "Unable to create pattern. All pattern pieces have zero width.";
    const struct {
        const char* what;
        std::function<void(ChainPatternSettings&)> set;
        const char* failure;
    } cases[] = {
        {"weights from a missing attribute",
         [](ChainPatternSettings& s) {
             s.repeat = kRepeatAttribute;
             s.weightAttrib = "w";
         },
         kNoPattern},
        {"unknown class texts",
         [&](ChainPatternSettings& s) {
             s.repeat = kRepeatClasses;
             s.byAttribute = true;
             s.classMap = &map;
             s.classPattern = "a b";
         },
         kNoPattern},
        {"only zero widths",
         [](ChainPatternSettings& s) {
             s.repeat = kRepeatClasses;
             // Neither class exists among the pieces, so both have width 0. A pattern without
             // width would never advance along the curve, so it could not be fitted to a length.
             s.classPattern = "5 7";
         },
         kNoPattern},
        {"every class is a cap",
         [](ChainPatternSettings& s) {
             s.useStartCap = s.useEndCap = s.ignoreStartEnd = true;
             s.startCapClass = "0";
             s.endCapClass = "1";
         },
         kNoPattern},
        {"too many explicit pieces",
         [](ChainPatternSettings& s) {
             s.explicitCount = true;
             s.numRepeats = kMaxChainPlacements + 1;
         },
         "Too many pieces along the curve."},
    };
    for (const auto& c : cases) {
        settings = ChainPatternSettings();
        settings.uniformScale = 1;
        settings.curveLengthFraction = 1;
        c.set(settings);
        const char* failure = planChain(pieces, curves, settings, plan);
        ASSERT_NE(failure, nullptr) << c.what;
        EXPECT_STREQ(failure, c.failure) << c.what;
    }
}

// Layouts that would run into the bound, piece by piece, are refused before
// the first piece; one just long enough to take pieces is laid as before.
TEST_F(ChainPatternTest, LayoutsCertainToPassTheBoundAreRefusedAtOnce) {
    const struct {
        float fraction;
        float scale;
    } cases[] = {{1e30f, 1.0f}, {1e9f, 1.0f}, {1.0f, 1e-30f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fraction << " " << c.scale);
        settings = ChainPatternSettings();
        settings.curveLengthFraction = c.fraction;
        settings.uniformScale = c.scale;
        // Starts with a new plan, as the capacity checked below could otherwise survive from an
        // earlier call.
        plan = ChainPlan();
        const char* failure = planChain(pieces, curves, settings, plan);
        ASSERT_NE(failure, nullptr);
        EXPECT_STREQ(failure, "Too many pieces along the curve.");
        // The message alone would also fit a plan that had laid pieces up to the bound first; the
        // small capacity shows that the refusal came before that.
        EXPECT_LT(plan.placements.capacity(), 1024u);
    }
    settings = ChainPatternSettings();
    settings.curveLengthFraction = 1;
    settings.uniformScale = 1;
    plan = ChainPlan();
    ASSERT_EQ(planChain(pieces, curves, settings, plan), nullptr);
    EXPECT_FALSE(plan.placements.empty());
    // A scale that makes every width infinite lays no piece.
    settings.uniformScale = std::numeric_limits<float>::infinity();
    plan = ChainPlan();
    ASSERT_EQ(planChain(pieces, curves, settings, plan), nullptr);
    EXPECT_TRUE(plan.placements.empty());
}

// Many short curves of one piece each: the curves and the placements laid
// count towards the looks at the stop.
TEST_F(ChainPatternTest, StopsAlongManyShortCurves) {
    constexpr int64_t kCurves = 10000;
    std::vector<std::vector<int64_t>> lines;
    for (int64_t c = 0; c < kCurves; ++c) {
        lines.push_back({2 * c, 2 * c + 1});
    }
    chain_test::buildPolygons(curves, 2 * kCurves, lines);
    for (int64_t c = 0; c < kCurves; ++c) {
        curves.primClosed.set(c, 0, 0);
        // The first end keeps x = 2c from the helper, so each curve is 1.5 long: a piece of width
        // 1 fits and the following one of width 2 does not.
        curves.P()->setFromDouble(2 * c + 1, 0, static_cast<double>(2 * c) + 1.5);
    }
    ASSERT_EQ(planChain(pieces, curves, settings, plan), nullptr);
    const std::vector<Kept> whole = kept();
    ASSERT_EQ(whole.size(), static_cast<size_t>(kCurves));
    const zv::test::StopAfterPolls asked(0);
    settings.stop = asked.stop();
    plan = ChainPlan();
    EXPECT_TRUE(zv::test::stopsInterrupted([&] { planChain(pieces, curves, settings, plan); }));
    const zv::test::StopAfterPolls never(1000);
    settings.stop = never.stop();
    plan = ChainPlan();
    ASSERT_EQ(planChain(pieces, curves, settings, plan), nullptr);
    EXPECT_EQ(kept(), whole);
}

// Random choices walk the pattern: with 2000 classes of depth 1 along one
// curve of length 2000 they walk about two million records for far fewer
// placements than are laid between two looks, and the walk looks at the
// stop on its own.
TEST_F(ChainPatternTest, StopsWhileRandomChoicesWalkThePattern) {
    constexpr int64_t kClasses = 2000;
    std::vector<std::vector<int64_t>> quads;
    std::vector<double> classes;
    for (int64_t c = 0; c < kClasses; ++c) {
        quads.push_back({4 * c, 4 * c + 1, 4 * c + 2, 4 * c + 3});
        classes.push_back(static_cast<double>(c));
    }
    chain_test::buildPolygons(pieces, 4 * kClasses, quads);
    for (int64_t c = 0; c < kClasses; ++c) {
        // Moves two corners of each quad to z 1, giving each class depth 1.
        pieces.P()->setFromDouble(4 * c + 2, 2, 1);
        pieces.P()->setFromDouble(4 * c + 3, 2, 1);
    }
    chain_test::setNumbers(pieces, AttributeOwner::Primitive, "__class", Storage::Int, classes);
    chain_test::buildPolygons(curves, 2, {{0, 1}});
    curves.primClosed.set(0, 0, 0);
    curves.P()->setFromDouble(1, 0, static_cast<double>(kClasses));
    settings.repeat = kRepeatRandom;
    ASSERT_EQ(planChain(pieces, curves, settings, plan), nullptr);
    const std::vector<Kept> whole = kept();
    // Both limits guard the setup: enough pieces to make the walk long, yet few enough that
    // counting placements alone should not lead to a look at the stop.
    ASSERT_GT(whole.size(), 1000u);
    ASSERT_LT(whole.size(), 4096u);
    const zv::test::StopAfterPolls inWalk(0);
    settings.stop = inWalk.stop();
    plan = ChainPlan();
    EXPECT_TRUE(zv::test::stopsInterrupted([&] { planChain(pieces, curves, settings, plan); }));
    const zv::test::StopAfterPolls never(1000);
    settings.stop = never.stop();
    plan = ChainPlan();
    ASSERT_EQ(planChain(pieces, curves, settings, plan), nullptr);
    EXPECT_EQ(kept(), whole);
}

TEST(ChainCurveLengthTest, PolygonsAlongTheirVertices) {
    StringsTable strings;
    Detail d{&strings};
    chain_test::buildPolygons(d, 4, {{0, 1, 2, 3}, {0, 1, 2, 3}, {2}});
    d.primClosed.set(1, 0, 0);
    const double xy[][2] = {{0, 0}, {3, 0}, {3, 4}, {0, 4}};
    for (int64_t p = 0; p < 4; ++p) {
        d.P()->setFromDouble(p, 0, xy[p][0]);
        d.P()->setFromDouble(p, 1, xy[p][1]);
    }
    // The rectangle has sides 3 and 4. Its open outline measures 3 + 4 + 3 = 10, the closing edge
    // adds 4, and a polygon with a single point has no length.
    EXPECT_FLOAT_EQ(curveLength(d, 0), 14.0f);
    EXPECT_FLOAT_EQ(curveLength(d, 1), 10.0f);
    EXPECT_FLOAT_EQ(curveLength(d, 2), 0.0f);
}

TEST(ChainCurveLengthTest, CurvesAtTheirSamples) {
    StringsTable strings;
    Detail d{&strings};
    using curve_test::Prim;
    curve_test::build(d, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 4, 0}, {3, 4, 12}},
                      {
                          {1, false, {0, 1, 2, 3}, 4, {0, 0, 0, 0, 1, 1, 1, 1}},
                          {2, false, {3, 4, 5}, 2, {0, 1, 2}},
                          {0, false, {3, 4, 5}},
                          {1, false, {0, 1}, 1, {0, 1, 2}},
                      });
    // The points run along straight segments parallel to the axes, so the lengths can be summed by
    // hand. The second and third primitives pass through points 3, 4 and 5, which gives 4 + 12 =
    // 16.
    EXPECT_FLOAT_EQ(curveLength(d, 0), 3.0f);
    EXPECT_FLOAT_EQ(curveLength(d, 1), 16.0f);
    EXPECT_FLOAT_EQ(curveLength(d, 2), 16.0f);
    EXPECT_FLOAT_EQ(curveLength(d, 3), 0.0f);
}

TEST(ChainRandomTest, Lowbias32) {
    // The mixing steps of this hash map 0 to 0, so a zero count with a zero seed gives exactly 0.
    EXPECT_EQ(lowbias32(0), 0u);
    EXPECT_EQ(unitRandom(0, 0), 0.0f);
    for (uint32_t count = 0; count < 64; ++count) {
        const float u = unitRandom(count, 0x9E3779B9u);
        EXPECT_GE(u, 0.0f);
        // The bound is strict: converting a 32-bit hash near its maximum to float rounds up to
        // 2^32, and dividing that by 2^32 would give exactly 1.
        EXPECT_LT(u, 1.0f);
    }
}

}  // namespace
}  // namespace zv::geo::deform
