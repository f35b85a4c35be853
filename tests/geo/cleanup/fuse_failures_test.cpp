/*
 * Runs fusePoints with one bad setting at a time and expects a failure message and an unchanged
 * output. Each case starts from the same base settings, which its change function then spoils. The
 * output begins as a copy of the input, so equal digests afterwards mean that the failure left it
 * as it was.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/cleanup/fuse.h"
#include "support/detail_digest.h"

namespace zv {
namespace {

namespace gc = geo::cleanup;
using Owner = geo::AttributeOwner;

struct FailureCase {
    const char* label;
    void (*change)(gc::FuseSettings&);
    // The exact message, or null where only the prefix of a group pattern failure is compared.
    const char* failure;
};

// Two pairs of close points under one quad, with an integer "snap_to" and
// a string "label".
void buildInput(geo::Detail& d) {
    const double xs[] = {0, 0.0001, 1, 1.0001};
    d.setPointCount(4);
    for (int64_t p = 0; p < 4; ++p) {
        d.P()->setFromDouble(p, 0, xs[p]);
    }
    d.setVertexAndPrimitiveCounts(4, 1);
    for (int64_t v = 0; v < 4; ++v) {
        d.setVertexPoint(v, v);
    }
    d.setPrimitive(0, 0, 4, true);
    geo::Attribute* snapTo = d.addAttribute(Owner::Point, "snap_to", geo::Storage::Int, 1, 0, nullptr);
    snapTo->setFromDouble(1, 0, 0);
    // This attribute exists, so the cases that name it fail on an attribute that is present, not
    // on a missing name.
    d.addAttribute(Owner::Point, "label", geo::Storage::String, 1, 0, nullptr);
}

// Every failure but the refused concatenation leaves the output as it came.
TEST(FuseFailures, LeaveTheOutputAsItCame) {
    const FailureCase cases[] = {
        {"position attribute", [](gc::FuseSettings& s) { s.positionName = "label"; },
         "Invalid attribute specification: \"label\"."},
        {"query group", [](gc::FuseSettings& s) { s.queryGroup = "@bad"; }, nullptr},
        {"target group",
         [](gc::FuseSettings& s) {
             s.useTargetGroup = true;
             s.targetGroup = "@bad";
         },
         nullptr},
        {"target class",
         [](gc::FuseSettings& s) {
             s.snapType = gc::kSnapSpecified;
             s.targetClass = 1;
         },
         "Target Class other than Points is not supported."},
        {"target points attribute",
         [](gc::FuseSettings& s) {
             s.snapType = gc::kSnapSpecified;
             s.targetPointsName = "label";
         },
         "Invalid attribute specification: \"label\"."},
        {"snapped attribute name",
         [](gc::FuseSettings& s) {
             // The pairs lie 0.0001 apart, inside the snap distance of 0.01, so there are points
             // to snap when the name, which starts with a digit, is refused.
             s.snapDistance = 0.01;
             s.createAttrib = true;
             s.createGroup = true;
             s.attribName = "1abc";
         },
         "Invalid attribute name: \"1abc\"."},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.label);
        StringsTable strings;
        geo::Detail input(&strings);
        buildInput(input);
        geo::Detail out(&strings);
        out = input;
        gc::FuseSettings settings;
        settings.positionName = "P";
        settings.targetPointsName = "snap_to";
        // The change comes after the base names, or these would overwrite the bad ones.
        c.change(settings);
        gc::FuseScratch scratch;
        geo::PatternScratch patterns;
        TrackedString error;
        const char* failure = gc::fusePoints(out, input, nullptr, settings, scratch, patterns, error);
        // A null has to end the case here, since building a std::string from a null pointer below
        // is undefined.
        ASSERT_NE(failure, nullptr);
        if (c.failure) {
            EXPECT_STREQ(failure, c.failure);
        } else {
            // rfind with position 0 can match only at the start, so a result of 0 means the text
            // begins with the prefix.
            EXPECT_EQ(std::string(failure).rfind("Unsupported group pattern: ", 0), 0u) << failure;
        }
        EXPECT_EQ(test::digestOf(out), test::digestOf(input));
    }
}

}  // namespace
}  // namespace zv
