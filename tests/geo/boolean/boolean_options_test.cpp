/*
 * Checks how the user's boolean choices become options for the mesh boolean: which parts are built
 * and in what order, and how numeric settings are clamped and rounded. Each table row fills a
 * Choices, passes it to chooseOptions and compares the resulting options. The options are given
 * wrong values beforehand where a setting left untouched could otherwise pass.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geo/boolean/boolean_options.h"

namespace zv::geo::boolean {
namespace {

using meshbool::Part;

// Subtract and shatter choices count only under their own operation; some rows set the other one
// to show it is ignored. Values outside 0..2 act like 2. Shattering one input adds the
// intersection unless the other input is a surface: pieces of A with B a surface give just A minus
// B. Shattering both keeps all three parts even then.
TEST(BooleanOptions, PartsFollowTheOperationAndItsChoice) {
    const struct {
        const char* what;
        int64_t operation;
        int64_t subtract;
        int64_t shatter;
        bool aSurface;
        bool bSurface;
        std::vector<Part> parts;
    } cases[] = {
        {"union", kUnion, 0, 0, false, false, {Part::Union}},
        {"intersect", kIntersect, 2, 2, false, true, {Part::Intersect}},
        {"A - B", kSubtract, 0, 1, false, false, {Part::AMinusB}},
        {"B - A", kSubtract, 1, 0, true, false, {Part::BMinusA}},
        {"both", kSubtract, 2, 0, false, false, {Part::AMinusB, Part::BMinusA}},
        {"subtract choice 7", kSubtract, 7, 0, false, false, {Part::AMinusB, Part::BMinusA}},
        {"subtract choice -1", kSubtract, -1, 0, false, false, {Part::AMinusB, Part::BMinusA}},
        {"pieces of A", kShatter, 1, 0, false, false, {Part::AMinusB, Part::Intersect}},
        {"pieces of A, B a surface", kShatter, 0, 0, false, true, {Part::AMinusB}},
        {"pieces of A, A a surface", kShatter, 0, 0, true, false, {Part::AMinusB, Part::Intersect}},
        {"pieces of B", kShatter, 0, 1, false, false, {Part::BMinusA, Part::Intersect}},
        {"pieces of B, A a surface", kShatter, 0, 1, true, false, {Part::BMinusA}},
        {"both pieces", kShatter, 0, 2, false, true, {Part::AMinusB, Part::BMinusA, Part::Intersect}},
        {"shatter choice 9", kShatter, 0, 9, false, false, {Part::AMinusB, Part::BMinusA, Part::Intersect}},
    };
    for (const auto& c : cases) {
        Choices choices;
        choices.operation = c.operation;
        choices.subtract = c.subtract;
        choices.shatter = c.shatter;
        choices.aSurface = c.aSurface;
        choices.bSurface = c.bSurface;
        meshbool::Options options;
        // Two stale entries, so parts that were appended instead of replaced would fail.
        options.parts = {Part::Union, Part::Union};
        chooseOptions(choices, options);
        // Compares order as well as content, since both sides are sequences.
        EXPECT_EQ(std::vector<Part>(options.parts.begin(), options.parts.end()), c.parts) << c.what;
    }
}

// Detriangulation is clamped to 0..2, so 5 gives 2 and -1 gives 0. The length is rounded to float
// and held as double; negative, NaN or switched-off lengths give 0, and 1e300 exceeds the float
// range and becomes infinity.
TEST(BooleanOptions, ValuesAreClampedAndRounded) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    const struct {
        int64_t detriangulate;
        bool collapse;
        double threshold;
        int detriangulated;
        double length;
    } cases[] = {
        {5, true, -1, 2, 0},
        {-1, true, 0.1, 0, static_cast<double>(0.1f)},
        {1, false, 0.1, 1, 0},
        {2, true, kNaN, 2, 0},
        {0, true, 1e300, 0, std::numeric_limits<double>::infinity()},
        {2, true, 0.25, 2, 0.25},
    };
    for (const auto& c : cases) {
        Choices choices;
        choices.detriangulate = c.detriangulate;
        choices.collapseTinyEdges = c.collapse;
        choices.lengthThreshold = c.threshold;
        // The two flags get opposite values, so mixing them up would fail in every row.
        choices.uniqueSeams = c.collapse;
        choices.removeInlinePoints = !c.collapse;
        meshbool::Options options;
        // A nonzero start shows that 0 is really written when collapsing is off.
        options.collapseLength = 3;
        chooseOptions(choices, options);
        EXPECT_EQ(options.detriangulate, c.detriangulated) << c.detriangulate;
        EXPECT_EQ(options.collapseLength, c.length) << c.threshold;
        EXPECT_EQ(options.uniqueSeams, c.collapse);
        EXPECT_EQ(options.removeInlinePoints, !c.collapse);
    }
    Choices choices;
    choices.collapseTinyEdges = true;
    choices.lengthThreshold = 0.1;
    meshbool::Options options;
    chooseOptions(choices, options);
    // The float nearest 0.1 is about 0.1000000015, just above the double 0.1, so an unrounded
    // length would fail here.
    EXPECT_GT(options.collapseLength, 0.1);
}

}  // namespace
}  // namespace zv::geo::boolean
