/*
 * Moves the points of a fixed noisy torus with the peak node, once for each row, and compares a
 * digest of the output with the recorded one. A row chooses which kind of normals the input
 * carries as well as the parameter writes, because the direction of movement depends on both. The
 * input is rebuilt for every row, and its builder is shared, so altering a constant there can
 * invalidate many digests at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "geo/generators/torus.h"
#include "sops/deform/peak.h"
#include "sops/sop_digest.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::ParmWrite;
using Owner = geo::AttributeOwner;
using Storage = geo::Storage;

// The normals the input carries.
enum class Normals { None, Point, Vertex, IntegerPoint };

// Unlike the writes, the choice of normals acts on the source geometry and is applied before the
// node is connected.
struct PeakCase {
    const char* label;
    Normals normals;
    std::vector<ParmWrite> writes;
    uint64_t digest;
};

// A noisy 24 x 16 torus with a point vector "dir", a point "mask", a double
// point "heat", a point group "band" and the normals asked for.
void buildInput(geo::Detail& d, Normals normals) {
    geo::generators::TorusShape shape;
    shape.rows = 24;
    shape.cols = 16;
    geo::generators::TorusBuilder().build(d, shape, nullptr);
    geo::Attribute* P = d.P();
    geo::Attribute* dir =
        d.addAttribute(Owner::Point, "dir", Storage::Double, 3, geo::kTypeInfoVector, nullptr);
    geo::Attribute* mask = d.addAttribute(Owner::Point, "mask", Storage::Float, 1, 0, nullptr);
    geo::Attribute* heat = d.addAttribute(Owner::Point, "heat", Storage::Double, 1, 0, nullptr);
    geo::ElementGroup* band = d.addGroup(Owner::Point, "band", false, false);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        const double t = static_cast<double>(p);
        // Shifts y by at most 0.03, in a pattern that doesn't repeat from ring to ring, so normals
        // computed from the shape are irregular too.
        P->setFromDouble(p, 1, P->getAsDouble(p, 1) + 0.03 * std::sin(1.7 * t));
        // With y fixed at 2 the vector is never shorter than 2, so using it as it is and
        // normalising it give different movements.
        dir->setFromDouble(p, 0, std::cos(t));
        dir->setFromDouble(p, 1, 2);
        dir->setFromDouble(p, 2, std::sin(0.3 * t));
        // Runs from 0 to 1 in steps of an eighth and then starts again: point 4 gets 0.5, and
        // point 9 gets 0.
        mask->setFromDouble(p, 0, static_cast<double>(p % 9) / 8);
        // The plain point number, which soon goes far beyond 1. The row that uses it as a mask
        // therefore has a small distance of 0.01.
        heat->setFromDouble(p, 0, t);
        // Takes the first eight points of each run of 24: 0 to 7, 24 to 31 and so on.
        if (p % 24 < 8) {
            band->add(p);
        }
    }
    if (normals == Normals::Point || normals == Normals::IntegerPoint) {
        // The float and integer variants get the same components. These are only 0 and 1, so
        // integer storage holds them exactly and the rows differ by storage type, not by lost
        // fractions.
        const Storage storage = normals == Normals::Point ? Storage::Float : Storage::Int;
        geo::Attribute* n = d.addAttribute(Owner::Point, "N", storage, 3, geo::kTypeInfoNormal, nullptr);
        for (int64_t p = 0; p < d.pointCount(); ++p) {
            // Every third normal has x and y of (1, 1) and so isn't of unit length; the others
            // have (0, 1).
            n->setFromDouble(p, 0, p % 3 == 0 ? 1 : 0);
            n->setFromDouble(p, 1, 1);
        }
    } else if (normals == Normals::Vertex) {
        geo::Attribute* n =
            d.addAttribute(Owner::Vertex, "N", Storage::Float, 3, geo::kTypeInfoNormal, nullptr);
        for (int64_t v = 0; v < d.vertexCount(); ++v) {
            n->setFromDouble(v, 2, 1);
        }
    }
}

// The input for Normals::None has no "N" at all, so those rows must do without stored normals.
const std::vector<PeakCase>& peakCases() {
    // "vertex normals recomputed" and "missing peak N" share one digest on purpose: with vertex
    // normals only, asking for the default custom attribute must give the same result as not
    // asking. Update both together. "mask" in a write is the node's own number, while the point
    // attribute of that name takes part only once "enablemaskattrib" is on.
    static const std::vector<PeakCase> table = {
        {"along point normals", Normals::Point, {{"dist", 0, 0.2}}, 0x8d07e0eb9c0b7ef2},
        {"along computed normals", Normals::None, {{"dist", 0, -0.15}, {"mask", 0, 0.5}}, 0x2422b7aabdb9fe4c},
        {"vertex normals recomputed", Normals::Vertex, {{"dist", 0, 0.1}}, 0x1dfa0e77fe635ecd},
        {"integer normals", Normals::IntegerPoint, {{"dist", 0, 0.4}}, 0x73f08c2604d5665c},
        {"group, normals kept",
         Normals::Point,
         {{"dist", 0, 0.2}, {"group", 0, 0, "band"}, {"updatenmls", 0, 0}},
         0xb0e8695b00e1bd08},
        {"point numbers as a group",
         Normals::None,
         {{"dist", 0, 0.3}, {"group", 0, 0, "0-40 77"}, {"grouptype", 0, 2}},
         0x0a92f6ef1e070c01},
        {"peak attribute normalised, mask attribute",
         Normals::Point,
         {{"dist", 0, 0.1},
          {"usecustomattrib", 0, 1},
          {"customattrib", 0, 0, "dir"},
          {"enablemaskattrib", 0, 1}},
         0xafbb42fa516dfd65},
        {"peak attribute as it is",
         Normals::None,
         {{"dist", 0, 0.1},
          {"usecustomattrib", 0, 1},
          {"customattrib", 0, 0, "dir"},
          {"normalizeattrib", 0, 0}},
         0xb97283b9dabfb4a3},
        {"missing peak attribute",
         Normals::Point,
         {{"dist", 0, 0.1}, {"usecustomattrib", 0, 1}, {"customattrib", 0, 0, "nothing"}},
         0x69794230a2e8eeb4},
        {"missing peak N",
         Normals::Vertex,
         {{"dist", 0, 0.1}, {"usecustomattrib", 0, 1}},
         0x1dfa0e77fe635ecd},
        {"missing mask attribute",
         Normals::Point,
         {{"dist", 0, 0.1}, {"enablemaskattrib", 0, 1}, {"maskattrib", 0, 0, "nothing"}},
         0xcda7672479a67b2c},
        {"mask from a double",
         Normals::None,
         {{"dist", 0, 0.01}, {"enablemaskattrib", 0, 1}, {"maskattrib", 0, 0, "heat"}},
         0xa55becc5743fe4a2},
        {"breakpoints", Normals::Point, {{"dist", 0, 0.2}, {"grouptype", 0, 1}}, 0xd4bf709e2d57efee},
    };
    return table;
}

TEST(PeakDigest, OutputsStayBitForBit) {
    for (const PeakCase& c : peakCases()) {
        // Adds the row's label to any failure below, as all rows run inside a single test.
        SCOPED_TRACE(c.label);
        // Comes first because the source and the node keep its address and must be destroyed
        // before it.
        StringsTable strings;
        sop_test::SourceSop source{&strings};
        buildInput(*source.output(), c.normals);
        Peak node{1, TrackedString("peak1"), &strings, 0};
        ASSERT_TRUE(node.connect(0, &source, 0));
        // A write that can't be applied stops the test here, so a mistyped parameter name isn't
        // mistaken for a changed result.
        ASSERT_TRUE(sop_test::applyWrites(node, c.writes));
        ASSERT_EQ(sop_test::cookFailure(node), "no failure");
        // Not fatal, so the remaining rows still run and a single run shows every digest that
        // differs.
        EXPECT_EQ(sop_test::hexDigest(sop_test::geometryDigest(*node.outputGeo(0))),
                  sop_test::hexDigest(c.digest));
    }
}

}  // namespace
}  // namespace zv
