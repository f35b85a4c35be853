/*
 * Runs the path deformer over one fixed stretched torus and two fixed curves, once for each row of
 * parameter writes, and compares a digest of the output with the recorded one. The two builders
 * fill the source nodes, the row's writes go onto a newly made deformer, and the cooked output is
 * hashed. The inputs carry more attributes than any single row uses, so every row can share them.
 * The digests are tied to these exact inputs: changing a constant in a builder can invalidate the
 * whole table, not just one row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "geo/curve/curve_test_geometry.h"
#include "geo/deform/chain_test_geometry.h"
#include "geo/generators/torus.h"
#include "sops/deform/path_deform.h"
#include "sops/sop_digest.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::ParmWrite;
using Owner = geo::AttributeOwner;

// The writes go onto a new node, so a parameter that a row leaves out keeps its default. The label
// serves only to name the row in a failure message.
struct PathDeformCase {
    const char* label;
    std::vector<ParmWrite> writes;
    uint64_t digest;
};

// A 24 x 12 torus stretched along Z, its primitives named "a" then "b",
// with normals, colours and fraction and mask attributes.
void buildGeometry(geo::Detail& d) {
    // The builder must run before the attributes are added, since the loop below sizes itself by
    // the points it made and reads their positions back.
    geo::generators::TorusShape shape;
    shape.rows = 24;
    shape.cols = 12;
    shape.orient = 0;
    geo::generators::TorusBuilder().build(d, shape, nullptr);
    geo::Attribute* P = d.P();
    geo::Attribute* n =
        d.addAttribute(Owner::Point, "N", geo::Storage::Float, 3, geo::kTypeInfoNormal, nullptr);
    geo::Attribute* cd =
        d.addAttribute(Owner::Point, "Cd", geo::Storage::Float, 3, geo::kTypeInfoColor, nullptr);
    geo::Attribute* frac = d.addAttribute(Owner::Point, "geo_frac", geo::Storage::Float, 1, 0, nullptr);
    geo::Attribute* mask =
        d.addAttribute(Owner::Point, "rigid_mask_attrib", geo::Storage::Float, 1, 0, nullptr);
    // Values come from the point number or position alone, with no random source, so each run
    // feeds the node the same input.
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        // Stretches z by three and then shifts it by one, so a point at z = 0.5 ends at 2.5.
        P->setFromDouble(p, 2, 3 * P->getAsDouble(p, 2) + 1);
        // The normal takes the point's x and y as they are, without being normalised, so the
        // lengths vary over the torus.
        n->setFromDouble(p, 0, P->getAsDouble(p, 0));
        n->setFromDouble(p, 1, P->getAsDouble(p, 1));
        cd->setFromDouble(p, 1, 0.01 * static_cast<double>(p));
        // Cycles through 0, 0.25, 0.5, 0.75 and 1. The cast comes before the division; in integers
        // all but the last would be 0.
        frac->setFromDouble(p, 0, static_cast<double>(p % 5) / 4);
        // Cycles through 0, 0.5 and 1. Its period of 3 shares no factor with the 5 above, so all
        // fifteen pairs of fraction and mask occur.
        mask->setFromDouble(p, 0, static_cast<double>(p % 3) / 2);
    }
    std::vector<std::string> names;
    for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
        // The halving is in integers, so with an odd number of primitives "b" would get the extra
        // one. The names match those of the curves, which is what the piece rows rely on.
        names.push_back(prim < d.primitiveCount() / 2 ? "a" : "b");
    }
    chain_test::setTexts(d, Owner::Primitive, "name", names);
}

// A bent polyline of 10 points named "a" and an open NURBS curve of order 4
// named "b", with point normals and taper and twist values, and primitive
// values for every overridable mapping.
void buildCurves(geo::Detail& d) {
    std::vector<math::Vec3d> points;
    for (int i = 0; i < 10; ++i) {
        // The angle runs from 0 to 2.7 radians, tracing an arc of radius 6 in x and z that starts
        // at the origin, while y climbs from 0 to 1.35.
        const double t = 0.3 * i;
        points.push_back({6 * std::sin(t), 0.5 * t, 6 - 6 * std::cos(t)});
    }
    for (int i = 0; i < 6; ++i) {
        // These become points 10 to 15, stepping from x = -3 to x = -8, so the second curve lies
        // apart from the first.
        points.push_back({-3.0 - i, 2 * std::sin(1.0 * i), 0.5 * i});
    }
    // The NURBS entry needs as many knots as control points plus order, here 6 + 4 = 10. Repeating
    // the end knots four times, the order, makes the curve start and end on its outer control
    // points. Change points, order and knots together.
    curve_test::build(d, points,
                      {{0, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
                       {1, false, {10, 11, 12, 13, 14, 15}, 4, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}}});
    geo::Attribute* n =
        d.addAttribute(Owner::Point, "N", geo::Storage::Float, 3, geo::kTypeInfoNormal, nullptr);
    geo::Attribute* taper = d.addAttribute(Owner::Point, "taper", geo::Storage::Float, 1, 0, nullptr);
    geo::Attribute* rotate = d.addAttribute(Owner::Point, "rotate", geo::Storage::Float, 1, 0, nullptr);
    // Point numbers run on across both curves, so the second doesn't start from neutral values:
    // its first point, 10, gets taper 1.5 and rotation 100, while point 0 gets 1 and 0.
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        n->setFromDouble(p, 1, 1);
        // The normals lean further towards x as the number grows, from straight up at point 0 to
        // (1.5, 1) in x and y at point 15, and are left unnormalised.
        n->setFromDouble(p, 0, 0.1 * static_cast<double>(p));
        taper->setFromDouble(p, 0, 1 + 0.05 * static_cast<double>(p));
        rotate->setFromDouble(p, 0, 10.0 * static_cast<double>(p));
    }
    chain_test::setTexts(d, Owner::Primitive, "name", {"a", "b"});
    // In each of these lists the first number belongs to curve "a" and the second to "b". They
    // differ throughout, so swapping the curves or reading one value for both would change the
    // mapping.
    chain_test::setNumbers(d, Owner::Primitive, "capturestart", geo::Storage::Float, {0.1, 0.2});
    chain_test::setNumbers(d, Owner::Primitive, "captureend", geo::Storage::Float, {0.9, 0.7});
    chain_test::setNumbers(d, Owner::Primitive, "endpos", geo::Storage::Float, {0.8, 0.5});
    chain_test::setNumbers(d, Owner::Primitive, "posoffset", geo::Storage::Float, {0.1, -0.2});
    chain_test::setNumbers(d, Owner::Primitive, "uncapture_scale", geo::Storage::Float, {0.5, 1.5});
    chain_test::setNumbers(d, Owner::Primitive, "uniformscale", geo::Storage::Float, {1.2, 0.8});
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<PathDeformCase>& pathDeformCases() {
    // A write holds a parameter name, a component index, a number and, for text parameters, a
    // string; the number is then a mere 0. For example {"curve_upcustom", 1, 0.2} sets the second
    // component, and {"rigid_group", 0, 0, "0-60"} sets a text. An option usually needs its
    // enabling toggle in the same row: "soften_radius" stands beside "soften_enable".
    static const std::vector<PathDeformCase> table = {
        {"default", {}, 0xa77571cf328baa75},
        {"by piece",
         {{"usepiece", 0, 1}, {"outputupos", 0, 1}, {"outputcurvenum", 0, 1}},
         0x2193ec558197ec0a},
        {"rigid group softened by ramp",
         {{"rigid_enable", 0, 1},
          {"rigid_group", 0, 0, "0-60"},
          {"soften_enable", 0, 1},
          {"soften_radius", 0, 0.7},
          {"soften_enableramp", 0, 1},
          {"soften_fallofframp2value", 0, 0.3}},
         0x51cf2bd7dfe7e6d1},
        {"rigid points softened",
         {{"rigid_enable", 0, 1},
          {"rigid_group", 0, 0, "5-90"},
          {"rigid_grouptype", 0, 1},
          {"soften_enable", 0, 1}},
         0xa176ab20e1fa80ab},
        {"rigid by piece attribute",
         {{"rigid_enable", 0, 1}, {"rigid_method", 0, 2}, {"usepiece", 0, 1}},
         0x8b380a8533ffaf4c},
        {"rigid by fraction with a mask",
         {{"rigid_enable", 0, 1},
          {"rigid_method", 0, 1},
          {"rigid_enablemask", 0, 1},
          {"rigid_maskattribscale", 0, 1},
          {"rigid_allowstretch", 0, 1}},
         0xdcce1b226014b734},
        {"clipped and stretched ends",
         {{"startbehavior", 0, 2},
          {"endbehavior", 0, 1},
          {"curve_posoffset", 0, -0.05},
          {"curve_posend", 0, 1.2},
          {"outputupos", 0, 1}},
         0x9087bf89982fc885},
        {"mappings from curve attributes",
         {{"usepiece", 0, 1},
          {"geo_capturestartoverride", 0, 1},
          {"geo_captureendoverride", 0, 1},
          {"curve_posendoverride", 0, 1},
          {"curve_posoffsetoverride", 0, 1},
          {"geo_uncapturedscaleoverride", 0, 1},
          {"uniformscaleoverride", 0, 1},
          {"geo_endrelativetostart", 0, 1},
          {"geo_capturestartregion", 0, 1}},
         0x13d6210cce106179},
        {"capture and offsets by distance",
         {{"geo_offsetunit", 0, 1},
          {"geo_captureend", 0, 2},
          {"curve_endunit", 0, 0},
          {"curve_posend", 0, 4},
          {"curve_posoffsetunit", 0, 1},
          {"curve_posoffset", 0, 0.5}},
         0x1440e93e90f1c706},
        {"taper and twist",
         {{"taper_enable", 0, 1},
          {"taper_factor", 0, 0.5},
          {"taper_enableramp", 0, 1},
          {"taper_ramp1value", 0, 0.2},
          {"rotate_enable", 0, 1},
          {"rotate_angle", 0, 90},
          {"rotate_attribscale", 0, 1},
          {"preservevolume", 0, 1}},
         0x5e35f8835fe87faa},
        {"taper by attribute, twist by ramp",
         {{"taper_enable", 0, 1},
          {"taper_attribscale", 0, 1},
          {"rotate_enable", 0, 1},
          {"rotate_enableramp", 0, 1},
          {"rotate_angle", 0, 30}},
         0xea267664bf11f969},
        {"reversed curves with blended tangents",
         {{"curve_reverse", 0, 1},
          {"enabletangentblend", 0, 1},
          {"tangentblendstrength", 0, 3},
          {"curve_orthotangent", 0, 1},
          {"curve_controlatend", 0, 1}},
         0x2ebff7cba17a8cb8},
        {"constant custom up",
         {{"curve_constantup", 0, 1},
          {"curve_controlup", 0, 4},
          {"curve_upcustom", 0, 1},
          {"curve_upcustom", 1, 0.2}},
         0x8aa9b9da4919bba9},
        {"custom origin off the curve",
         {{"geo_origin", 0, 1},
          {"geo_originpos", 1, 0.5},
          {"geo_originpos", 2, -1},
          {"geo_centeroncurve", 0, 0}},
         0x5d614484ea375f36},
        {"point group, normals recomputed",
         {{"group", 0, 0, "0-150"},
          {"grouptype", 0, 1},
          {"recomputeN", 0, 1},
          {"attribs", 0, 0, "Cd"},
          {"preserveNlength", 0, 0}},
         0x5683ece63aa473bf},
        {"custom forward and up",
         {{"geo_controlaxis", 0, 3},
          {"geo_axisvector", 0, 0.2},
          {"geo_axisvector", 2, 1},
          {"geo_controlup", 0, 0},
          {"curvegroup", 0, 0, "1"}},
         0xf47dcec720469f72},
    };
    return table;
}

// A digest has no tolerance, so even reordering floating-point sums inside the node can fail a row
// although the shape looks the same.
TEST(PathDeformDigest, OutputsStayBitForBit) {
    for (const PathDeformCase& c : pathDeformCases()) {
        SCOPED_TRACE(c.label);
        // Declared before the sources and the node, which hold its address, so that it is
        // destroyed after them.
        StringsTable strings;
        sop_test::SourceSop geometry{&strings, 7};
        sop_test::SourceSop curves{&strings, 8};
        buildGeometry(*geometry.output());
        buildCurves(*curves.output());
        PathDeform node{1, TrackedString("pathdeform1"), &strings, 0};
        // Input 0 is the geometry to deform and input 1 the curves. A fatal assertion here or
        // below ends the whole test, so later rows don't run.
        ASSERT_TRUE(node.connect(0, &geometry, 0));
        ASSERT_TRUE(node.connect(1, &curves, 0));
        ASSERT_TRUE(sop_test::applyWrites(node, c.writes));
        // Checked before the output is read, so a failed cook is reported by its message and not
        // as a puzzling digest mismatch.
        ASSERT_EQ(sop_test::cookFailure(node), "no failure");
        // Guards against recording or accepting the digest of an almost empty result.
        EXPECT_GT(node.outputGeo(0)->pointCount(), 10);
        // Both digests are turned into text so that a mismatch prints them in the same form. The
        // check is not fatal, so one run lists every row whose digest has changed.
        EXPECT_EQ(sop_test::hexDigest(sop_test::geometryDigest(*node.outputGeo(0))),
                  sop_test::hexDigest(c.digest));
    }
}

}  // namespace
}  // namespace zv
