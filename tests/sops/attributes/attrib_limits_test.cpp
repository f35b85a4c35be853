// Attribute operators asked for more values, neighbours or samples than the
// element bound allows fail with "Too many elements." before they allocate
// them: each row reaches one of the operators' checks.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/type_info.h"
#include "sops/limit_case_rig.h"
#include "sops/sop_factories.h"

namespace zv {
namespace {

using sop_test::LimitCase;
using sop_test::LimitInputs;

// 2^31, one more than the largest int32_t. It is a double because the rows give parameter values
// as doubles, and a double holds it exactly.
constexpr double kOnePast = 2147483648.0;
// The same number for element counts. The shift is done in int64_t because 2^31 does not fit in an
// int.
constexpr int64_t kPastBound = int64_t{1} << 31;

void emptyInput(LimitInputs&) {}

void points(geo::Detail& d, int64_t n) {
    d.setPointCount(n);
}

// One closed polygon of n vertices, all on one point.
void pinchedPolygon(geo::Detail& d, int64_t n) {
    // With a single point and n vertices, the vertex and edge counts grow while the point count
    // stays far below the bound, so a refusal cannot come from the points.
    d.setPointCount(1);
    d.setVertexAndPrimitiveCounts(n, 1);
    // The count is narrowed to int32_t, so n must fit; the largest used in the table is 2^30 + 1.
    d.setPrimitive(0, 0, static_cast<int32_t>(n), true);
}

// Gives a transfer source a point attribute besides P to carry over.
void addPointColour(geo::Detail& d) {
    d.addAttribute(geo::AttributeOwner::Point, "Cd", geo::Storage::Float, 3, geo::kTypeInfoColor, nullptr);
}

// n primitives of one vertex each on point 0, with an integer "id".
void singleVertexPrims(geo::Detail& d, int64_t n) {
    d.setPointCount(1);
    d.setVertexAndPrimitiveCounts(n, n);
    for (int64_t q = 0; q < n; ++q) {
        // Primitive q starts at vertex q and has length 1, so the vertex and primitive counts must
        // be equal.
        d.setPrimitive(q, q, 1, false);
    }
    d.addAttribute(geo::AttributeOwner::Primitive, "id", geo::Storage::Int, 1, 0, nullptr);
}

// A row holds a description, the operator's factory, parameter values, a function that fills the
// inputs, and the expected message. Some rows exceed the bound with one count, others with a
// product whose factors are each within it: 2^20 components on 4096 points, or 2^11 on 2^21
// vertices, both make 2^32. With no points that product is 0, so the second row shows that the
// tuple size is also checked by itself.
const LimitCase kLimitCases[] = {
    {"create, a detail tuple past the bound",
     makeAttribCreate,
     {{"class1", 0}, {"size1", kOnePast}},
     emptyInput,
     "Too many elements."},
    {"create, a point tuple past the bound on no points",
     makeAttribCreate,
     {{"class1", 2}, {"size1", kOnePast}},
     emptyInput,
     "Too many elements."},
    {"create, 2^20 components on 4096 points",
     makeAttribCreate,
     {{"class1", 2}, {"size1", 1 << 20}},
     [](LimitInputs& in) { points(in.first, 4096); },
     "Too many elements."},
    {"create, 2^11 components on 2^21 vertices",
     makeAttribCreate,
     {{"class1", 3}, {"size1", 1 << 11}},
     [](LimitInputs& in) { pinchedPolygon(in.first, int64_t{1} << 21); },
     "Too many elements."},
    {"blur, points past the bound",
     makeAttribBlur,
     {},
     [](LimitInputs& in) { points(in.first, kPastBound); },
     "Too many elements."},
    {"blur, rest points past the bound",
     makeAttribBlur,
     {},
     [](LimitInputs& in) {
         // Three points keep the first input well within the bound, so the refusal has to come
         // from the second.
         points(in.first, 3);
         points(in.second, kPastBound);
     },
     "Too many elements."},
    {"blur, a polygon with more edge ends than the bound",
     makeAttribBlur,
     {{"pinborder", 0}},
     [](LimitInputs& in) { pinchedPolygon(in.first, (int64_t{1} << 30) + 1); },
     "Too many elements."},
    {"blur, rest neighbourhoods repeated past the bound",
     makeAttribBlur,
     {{"pinborder", 0}, {"influencetype", 1}, {"maxneigh", 1024}, {"proxrad", 1}},
     [](LimitInputs& in) {
         // Up to 1024 neighbours for each of 2^22 points would make 2^32 entries, although neither
         // input is large enough to be refused alone.
         points(in.first, int64_t{1} << 22);
         points(in.second, 1024);
     },
     "Too many elements."},
    {"blur, blending points past the bound",
     makeAttribBlur,
     {{"iterations", 0}, {"enableblending", 1}},
     [](LimitInputs& in) { points(in.first, kPastBound); },
     "Too many elements."},
    {"transfer, source points past the bound",
     makeAttribTransfer,
     {},
     [](LimitInputs& in) {
         points(in.first, 3);
         points(in.second, kPastBound);
     },
     "Too many elements."},
    {"transfer, destination vertices past the bound",
     makeAttribTransfer,
     {},
     [](LimitInputs& in) {
         // Vertices without any primitive are enough here, as it is the vertex count that passes
         // the bound.
         in.first.setVertexAndPrimitiveCounts(kPastBound, 0);
         points(in.second, 3);
     },
     "Too many elements."},
    {"transfer, point samples past the bound",
     makeAttribTransfer,
     {{"maxsamplecount", 1024}},
     [](LimitInputs& in) {
         // 2^21 points with up to 1024 samples each come to exactly 2^31, the first count past the
         // bound.
         points(in.first, int64_t{1} << 21);
         points(in.second, 1024);
         addPointColour(in.second);
     },
     "Too many elements."},
    {"transfer, primitive samples past the bound",
     makeAttribTransfer,
     {{"maxsamplecount", 1024}},
     [](LimitInputs& in) {
         // Uses the same product as the point row, but counted over primitives on both sides.
         singleVertexPrims(in.first, int64_t{1} << 21);
         singleVertexPrims(in.second, 1024);
     },
     "Too many elements."},
};

class AttribLimits : public testing::TestWithParam<LimitCase> {};

TEST_P(AttribLimits, RefuseBeforeAllocating) {
    // The shared helper runs the row and checks its outcome, so a new case needs a table row and
    // no further code.
    sop_test::expectLimitOutcome(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Requests, AttribLimits, testing::ValuesIn(kLimitCases),
                         [](const testing::TestParamInfo<LimitCase>& info) {
                             // Tests are named by position, Row0 onwards, so inserting a row
                             // renames those after it; a filter that picks a row by name must
                             // follow.
                             return "Row" + std::to_string(info.index);
                         });

}  // namespace
}  // namespace zv
