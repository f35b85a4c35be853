/*
 * Runs PolyExtrude on requests whose output would be enormous or whose divisions scale is not a
 * number, and compares each outcome with the one its table row expects. Each row names a node
 * factory, the parameters to set, a builder that fills the inputs, and either an error text or a
 * null pointer. The builders stack: unitQuad makes one face, scaledQuad adds a scale attribute to
 * it, and the argument-free wrappers fix that scale. The single test passes the rows one by one to
 * expectLimitOutcome.
 */
#include <gtest/gtest.h>

#include <limits>

#include "sops/limit_case_rig.h"
#include "sops/sop_factories.h"

namespace zv::sop_test {
namespace {

void unitQuad(LimitInputs& in) {
    setPolylines(in.first, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}, true);
}

void cube(LimitInputs& in) {
    setUnitCube(in.first);
}

// Needs the quad first: the attribute has one element per primitive, so element 0 exists only
// because unitQuad made one face.
void scaledQuad(LimitInputs& in, double scale) {
    unitQuad(in);
    geo::Attribute* a = in.first.addAttribute(geo::AttributeOwner::Primitive, "divsscale",
                                              geo::Storage::Double, 1, 0, nullptr);
    a->setFromDouble(0, 0, scale);
}

// Fixes the scale in a function of its own, because a table row's builder receives nothing but the
// inputs.
void hugeScale(LimitInputs& in) {
    scaledQuad(in, 1e30);
}

void nanScale(LimitInputs& in) {
    scaledQuad(in, std::numeric_limits<double>::quiet_NaN());
}

// 2^29 points in uniform pages and one quad over the first four.
void twoPointCurve(LimitInputs& in) {
    setPolylines(in.first, {{0, 0, 0}, {1, 0, 0}}, {{0, 1}}, false);
}

void scaledCurve(LimitInputs& in) {
    twoPointCurve(in);
    geo::Attribute* a = in.first.addAttribute(geo::AttributeOwner::Primitive, "divsscale",
                                              geo::Storage::Double, 1, 0, nullptr);
    a->setFromDouble(0, 0, 1e30);
}

// Raises the count to 536870912 after the quad is built, so the face still uses points 0 to 3 and
// the others belong to no polygon. Its row sets only a distance, so the size comes from the input
// and not from the divisions.
void tooManyPoints(LimitInputs& in) {
    unitQuad(in);
    in.first.setPointCount(int64_t{1} << 29);
}

TEST(PolyExtrudeLimits, RefusalsCostNoMemory) {
    // 2147483647 is the largest 32-bit signed value, so even adding one to it in that type would
    // overflow.
    const LimitCase cases[] = {
        {"largest divisions on a quad",
         &makePolyExtrude,
         {{"dist", 1}, {"divs", 2147483647}},
         &unitQuad,
         "Too many elements."},
        {"closed cube at two billion divisions",
         &makePolyExtrude,
         {{"dist", 1}, {"divs", 2000000000}},
         &cube,
         nullptr},
        {"divisions scale 1e30",
         &makePolyExtrude,
         {{"dist", 1}, {"uselocaldivsattrib", 1}},
         &hugeScale,
         "Too many elements."},
        {"divisions scale NaN",
         &makePolyExtrude,
         {{"dist", 1}, {"uselocaldivsattrib", 1}},
         &nanScale,
         nullptr},
        {"largest divisions on a curve",
         &makePolyExtrude,
         {{"dist", 1}, {"divs", 2147483647}},
         &twoPointCurve,
         "Too many elements."},
        {"divisions scale 1e30 on a curve",
         &makePolyExtrude,
         {{"dist", 1}, {"uselocaldivsattrib", 1}},
         &scaledCurve,
         "Too many elements."},
        {"input of 2^29 points", &makePolyExtrude, {{"dist", 1}}, &tooManyPoints, "Too many elements."},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.what);
        expectLimitOutcome(c);
    }
}

}  // namespace
}  // namespace zv::sop_test
