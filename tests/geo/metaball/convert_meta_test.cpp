/*
 * Runs the metaball conversion on one small input, a triangle plus two overlapping balls, and
 * checks what is kept, what is replaced by surface and when the conversion fails or stops.
 * buildInput makes the input and steps the settings, while failure turns a thrown CookError into
 * text, so that the output can still be examined afterwards. Most checks use primitive counts: 1
 * means that only the triangle is there, and a larger count means that a surface was added.
 */
#include "geo/metaball/convert_meta.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "core/cook_error.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "support/detail_digest.h"
#include "support/stop_requests.h"

namespace zv::metaball {
namespace {

using geo::AttributeOwner;

// A triangle over points 0-2, then two metaballs of radius 0.5 and weight 2
// at x = 3 and x = 3.5 that no vertex uses.
void buildInput(geo::Detail& d) {
    d.setPointCount(5);
    d.setVertexAndPrimitiveCounts(3, 1);
    for (int64_t v = 0; v < 3; ++v) {
        d.setVertexPoint(v, v);
    }
    d.setPrimitive(0, 0, 3, true);
    d.P()->setFromDouble(1, 0, 1);
    d.P()->setFromDouble(2, 1, 1);
    d.P()->setFromDouble(3, 0, 3);
    d.P()->setFromDouble(4, 0, 3.5);
    geo::Attribute* t = d.addAttribute(AttributeOwner::Point, "metatransform", geo::Storage::Float, 9,
                                       geo::kTypeInfoMatrix3, nullptr);
    // The weight comes from the attribute's default value, so it is not set point by point below.
    const double two[] = {2};
    d.addAttribute(AttributeOwner::Point, "metaweight", geo::Storage::Float, 1, 0, two);
    geo::ElementGroup* group = d.addGroup(AttributeOwner::Point, "metaball", false, false);
    for (const int64_t p : {3, 4}) {
        // Components 0, 4 and 8 are the diagonal of the 3x3 matrix, so this scales a unit ball to
        // radius 0.5.
        for (int k = 0; k < 3; ++k) {
            t->setFromDouble(p, 4 * k, 0.5);
        }
        group->add(p);
    }
}

ConvertSettings steps(double x, double y, double z) {
    ConvertSettings settings;
    settings.spacing[0].step = x;
    settings.spacing[1].step = y;
    settings.spacing[2].step = z;
    return settings;
}

// Returns the error's message, an empty string when the error has none, or "no failure" when the
// conversion returns normally. Exceptions of other types pass through to the test.
std::string failure(geo::Detail& out, const geo::Detail& in, const geo::ElementGroup* selection,
                    const ConvertSettings& settings) {
    ConvertMetaScratch s;
    try {
        convertMetaballs(out, in, selection, settings, s);
    } catch (const CookError& e) {
        return e.message ? e.message : "";
    }
    return "no failure";
}

TEST(ConvertMetaballs, AStepThatIsNotPositiveFailsAfterTheKeptGeometry) {
    StringsTable strings;
    geo::Detail in(&strings);
    buildInput(in);
    // NaN is in the list because a plain "step <= 0" comparison is false for it and would let it
    // through.
    for (const double bad : {0.0, -0.1, std::nan("")}) {
        geo::Detail out(&strings);
        EXPECT_EQ(failure(out, in, nullptr, steps(0.1, bad, 0.1)), "Invalid step size.") << bad;
        // The triangle is already in the output when the error is thrown, without the balls'
        // points and without metaweight.
        EXPECT_EQ(out.pointCount(), 3);
        EXPECT_EQ(out.primitiveCount(), 1);
        EXPECT_EQ(out.findAttribute(AttributeOwner::Point, "metaweight"), nullptr);
    }
    // An axis that uses divisions does not need a valid step, so the 0 on y is accepted here.
    ConvertSettings divisions = steps(0.1, 0, 0.1);
    divisions.spacing[1].divisions = true;
    divisions.spacing[1].count = 8;
    geo::Detail out(&strings);
    EXPECT_EQ(failure(out, in, nullptr, divisions), "no failure");
    EXPECT_GT(out.primitiveCount(), 10);
}

TEST(ConvertMetaballs, UnselectedBallsStayAsPointsAndNoBallsMeansNoCheck) {
    StringsTable strings;
    geo::Detail in(&strings);
    buildInput(in);
    // An empty selection differs from a null one: null converts both balls, empty converts none.
    geo::ElementGroup none(nullptr, {}, AttributeOwner::Point, in.pointCount(), false, false);
    geo::Detail out(&strings);
    // Zero steps pass because there is nothing to convert, and all five points and the group stay.
    EXPECT_EQ(failure(out, in, &none, steps(0, 0, 0)), "no failure");
    EXPECT_EQ(out.pointCount(), 5);
    EXPECT_EQ(out.primitiveCount(), 1);
    EXPECT_NE(out.groupTables[0].find("metaball"), nullptr);

    geo::ElementGroup second(nullptr, {}, AttributeOwner::Point, in.pointCount(), false, false);
    second.add(4);
    // The output still holds the previous result here, so this also relies on a conversion
    // replacing old content. Ball 4 becomes surface and ball 3 keeps its point number.
    EXPECT_EQ(failure(out, in, &second, steps(0.1, 0.1, 0.1)), "no failure");
    EXPECT_EQ(out.primitiveInfo(0).vertexCount, 3);
    EXPECT_GT(out.primitiveCount(), 10);
    const geo::ElementGroup* left = out.groupTables[0].find("metaball");
    ASSERT_NE(left, nullptr);
    EXPECT_TRUE(left->contains(3));
}

TEST(ConvertMetaballs, TheSettingsStopEndsTheConversionAndOneNeverRequestedChangesNothing) {
    StringsTable strings;
    geo::Detail in(&strings);
    buildInput(in);
    const zv::test::StopAfterPolls asked(0);
    // A step of 0.004 puts 250 steps across a ball of diameter 1, which makes this a long
    // conversion to interrupt.
    ConvertSettings settings = steps(0.004, 0.004, 0.004);
    settings.stop = asked.stop();
    geo::Detail out(&strings);
    ConvertMetaScratch s;
    EXPECT_TRUE(zv::test::stopsInterrupted([&] { convertMetaballs(out, in, nullptr, settings, s); }));

    // Assigning fresh settings also drops the stop. The scratch and output left by the interrupted
    // run are reused on purpose, and they must not affect the later results.
    settings = steps(0.02, 0.02, 0.02);
    convertMetaballs(out, in, nullptr, settings, s);
    const uint64_t plain = zv::test::digestOf(out);
    const zv::test::StopAfterPolls never(1 << 30);
    settings.stop = never.stop();
    convertMetaballs(out, in, nullptr, settings, s);
    EXPECT_EQ(zv::test::digestOf(out), plain);
    // Ensures that the equal digests above describe a real surface and not two nearly empty
    // outputs.
    EXPECT_GT(out.primitiveCount(), 1000);
}

}  // namespace
}  // namespace zv::metaball
