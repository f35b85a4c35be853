/*
 * Guards the baked pixels against the smallest change by hashing whole bakes and comparing the
 * hashes with recorded ones. setGrid() builds a flat low mesh and a lifted high mesh,
 * renderImages() fills the node's planes at 8 x 8, and planesDigest() folds them into one number.
 * A change that is meant to alter the output needs new digests.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "sops/bake/maps_baker.h"
#include "sops/sop_digest.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using sop_test::Digest;
using sop_test::setParm;
using sop_test::setText;

// d becomes an n x n grid of quads over [0, 1]^2 lifted by lift(x, y), with
// point uvs (x, y) scaled by uvScale, point colours and a float "mass".
void setGrid(geo::Detail& d, int n, const std::function<double(double, double)>& lift, double uvScale) {
    std::vector<std::array<double, 3>> points;
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            const double x = static_cast<double>(i) / n;
            // The cast keeps the division in floating point; integer division would give 0 for all
            // but the last row.
            const double y = static_cast<double>(j) / n;
            points.push_back({x, y, lift(x, y)});
        }
    }
    std::vector<std::vector<int64_t>> quads;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            // Points are numbered row by row, n + 1 to a row. With n = 3, i = 1 and j = 2, a is 9
            // and the quad is 9, 10, 14, 13.
            const int64_t a = j * (n + 1) + i;
            quads.push_back({a, a + 1, a + n + 2, a + n + 1});
        }
    }
    sop_test::setPolylines(d, points, quads, true);
    // uv and cd are written after further attributes have been added, so their addresses must
    // survive later addAttribute() calls.
    geo::Attribute* uv = d.addAttribute(AttributeOwner::Point, "uv", geo::Storage::Float, 2, 0, nullptr);
    geo::Attribute* cd = d.addAttribute(AttributeOwner::Point, "Cd", geo::Storage::Float, 3, 0, nullptr);
    geo::Attribute* mass = d.addAttribute(AttributeOwner::Point, "mass", geo::Storage::Float, 1, 0, nullptr);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        const double x = points[static_cast<size_t>(p)][0];
        const double y = points[static_cast<size_t>(p)][1];
        uv->setFromDouble(p, 0, x * uvScale);
        uv->setFromDouble(p, 1, y * uvScale);
        cd->setFromDouble(p, 0, x);
        cd->setFromDouble(p, 1, y);
        cd->setFromDouble(p, 2, 0.5);
        mass->setFromDouble(p, 0, x * y);
    }
}

struct BakeCase {
    const char* label;
    std::vector<sop_test::ParmWrite> writes;
    bool withHigh;
    double uvScale;
    uint64_t digest;
};

// Writes are laid over the defaults. The ray counts drop to 6, from 50 for numrays, which shortens
// the bake. A uvScale of 0.9 leaves a strip of the image uncovered, where the background colour
// can show, and 1.6 carries the uvs past 1 in both directions, into tiles 1001, 1002, 1011 and
// 1012.
const std::vector<BakeCase>& bakeCases() {
    static const std::vector<BakeCase> table = {
        {"self bake, defaults", {}, false, 1, 0xaedbcf9493d121f1},
        {"every generated map from a bumpy high",
         {{"bNormal", 0, 1},
          {"bThickness", 0, 1},
          {"bCurvature", 0, 1},
          {"bWorldNormal", 0, 1},
          {"bHeight", 0, 1},
          {"bAlpha", 0, 1},
          {"bPos", 0, 1},
          {"numrays", 0, 6},
          {"numrays2", 0, 6},
          {"iNumRaysCurvature", 0, 6}},
         true,
         1,
         0x56a286ce31bd71f4},
        {"flipped tangents, float height, background, supersampled",
         {{"bNormal", 0, 1},
          {"bHeight", 0, 1},
          {"sHeightFormat", 0, 1},
          {"bFlipTangentX", 0, 1},
          {"bFlipTangentY", 0, 1},
          {"addbckcolor", 0, 1},
          {"bckcolor", 0, 0.2},
          {"samplesscalar", 0, 2},
          {"bAO", 0, 0}},
         true,
         0.9,
         0x81c695d750edbe25},
        {"udim tiles",
         {{"outputudims", 0, 1}, {"bNormal", 0, 1}, {"bAO", 0, 0}},
         true,
         1.6,
         0xd766116adeb9d16c},
    };
    return table;
}

uint64_t planesDigest(const MapsBaker& node) {
    Digest d;
    d.add(static_cast<uint64_t>(node.bakedWidth()));
    d.add(static_cast<uint64_t>(node.bakedHeight()));
    for (const ImagePlane& plane : node.planes()) {
        d.add(std::string_view(plane.name));
        d.add(static_cast<uint64_t>(plane.integer));
        d.add(static_cast<uint64_t>(plane.pixels.size()));
        for (const float v : plane.pixels) {
            // Widening a float to double is exact, so no pixel bit is lost before hashing. The
            // names and sizes added above make a renamed, reordered or resized plane change the
            // digest too.
            d.add(static_cast<double>(v));
        }
    }
    return d.value();
}

TEST(MapsBakerDigest, PlanesStayBitForBit) {
    for (const BakeCase& c : bakeCases()) {
        SCOPED_TRACE(c.label);
        StringsTable strings;
        sop_test::SourceSop low{&strings, 9};
        sop_test::SourceSop high{&strings, 8};
        setGrid(
            *low.output(), 3, [](double, double) { return 0.0; }, c.uvScale);
        setGrid(
            *high.output(), 6, [](double x, double y) { return 0.08 * std::sin(7 * x) * std::cos(5 * y); },
            c.uvScale);
        MapsBaker node{11, TrackedString("maps_baker1"), &strings, 0};
        ASSERT_TRUE(node.connect(0, &low, 0));
        if (c.withHigh) {
            ASSERT_TRUE(node.connect(1, &high, 0));
        }
        setParm(node, "i2Resolution", 0, 8);
        setParm(node, "i2Resolution", 1, 8);
        // Applied after the resolution, so a case may override the 8 x 8 size.
        ASSERT_TRUE(sop_test::applyWrites(node, c.writes));
        TrackedString message;
        ASSERT_TRUE(node.renderImages(-1, message)) << message;
        EXPECT_FALSE(node.planes().empty());
        // Compared as hex text, so that a failure prints the digest in the form the table uses.
        // The high mesh is built with std::sin and std::cos, whose last bits can differ between
        // math libraries.
        EXPECT_EQ(sop_test::hexDigest(planesDigest(node)), sop_test::hexDigest(c.digest));
    }
}

// The custom attribute map, from the high mesh's point "mass".
TEST(MapsBakerDigest, CustomAttributePlaneStaysBitForBit) {
    StringsTable strings;
    sop_test::SourceSop low{&strings, 9};
    sop_test::SourceSop high{&strings, 8};
    setGrid(
        *low.output(), 2, [](double, double) { return 0.0; }, 1);
    setGrid(
        *high.output(), 5, [](double x, double) { return 0.05 * x; }, 1);
    MapsBaker node{11, TrackedString("maps_baker1"), &strings, 0};
    ASSERT_TRUE(node.connect(0, &low, 0));
    ASSERT_TRUE(node.connect(1, &high, 0));
    setParm(node, "i2Resolution", 0, 8);
    setParm(node, "i2Resolution", 1, 8);
    setParm(node, "bAO", 0, 0);
    int32_t folder = -1;
    for (int32_t i = 0; i < node.parms().count(); ++i) {
        if (node.parms().parmAt(i) && node.parms().parmAt(i)->name == "folder3") {
            folder = i;
        }
    }
    // The multiparm starts with no instances and sCustomAttribute1 exists only once the count is
    // 1, so this must come before the setText() below. The count is set by parameter index, hence
    // the search by name above.
    ASSERT_TRUE(node.parms().setInstanceCount(folder, 1));
    setText(node, "sCustomAttribute1", "mass");
    TrackedString message;
    ASSERT_TRUE(node.renderImages(-1, message)) << message;
    // Colour, which is on by default, and the custom map; ao was switched off.
    EXPECT_EQ(node.planes().size(), 2u);
    EXPECT_EQ(sop_test::hexDigest(planesDigest(node)), sop_test::hexDigest(0x8fddac87af2058ef));
}

}  // namespace
}  // namespace zv
