/*
 * Checks the stored triangle tables of a toy figure at three levels of detail. One test generates
 * the table files again and compares them with the files in the source tree. The others read kLods
 * directly and check counts, topology, winding, volume, quantised ranges and colours for each
 * level. Positions are 16-bit numbers that need a step and an origin per axis to become
 * coordinates.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../../../tools/toy_figure/toy_figure_generator.h"
#include "geo/generators/toy_figure.h"

namespace zv::toy {
namespace {

using Vec = std::array<double, 3>;

std::string repositoryRoot() {
    return ZV_SOURCE_ROOT;
}

TEST(ToyFigureTables, MatchWhatTheGeneratorWrites) {
    for (const toy_figure::GeneratedFile& file : toy_figure::generateFiles(toy_figure::buildLevels())) {
        // Binary mode keeps line ends untranslated, so the comparison is byte for byte.
        std::ifstream in(repositoryRoot() + "/" + file.path, std::ios::binary);
        ASSERT_TRUE(in) << file.path;
        std::stringstream committed;
        committed << in.rdbuf();
        // Comparing inside EXPECT_TRUE makes a failure print the path and the hint instead of two
        // whole files.
        EXPECT_TRUE(committed.str() == file.text)
            << file.path << " differs; run scripts/generate-toy-figure.sh";
    }
}

struct Level {
    int index;
    int32_t points;
};

class ToyFigureTest : public testing::TestWithParam<Level> {
protected:
    const LodMesh& mesh() const { return kLods[GetParam().index]; }

    Vec position(int64_t p) const {
        const LodMesh& m = mesh();
        Vec v;
        for (int k = 0; k < 3; ++k) {
            // A stored 0 decodes to the origin of its axis and 65535 to origin + 65535 * step.
            v[k] = static_cast<float>(m.positions[3 * p + k]) * m.step[k] + m.origin[k];
        }
        return v;
    }

    int32_t corner(int64_t t, int k) const { return mesh().triangles[3 * t + k]; }
};

Vec sub(const Vec& a, const Vec& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Vec cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const Vec& a, const Vec& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

TEST_P(ToyFigureTest, CountsAndIndices) {
    const LodMesh& m = mesh();
    EXPECT_EQ(m.pointCount, GetParam().points);
    // A closed sphere of V points has 2V - 4 triangles and a torus 2V. Six spheres and one torus
    // thus give 2V - 24, or 63,976 for 32,000 points.
    EXPECT_EQ(m.triangleCount, 2 * m.pointCount - 24);
    for (int64_t t = 0; t < m.triangleCount; ++t) {
        ASSERT_LT(corner(t, 0), m.pointCount);
        ASSERT_LT(corner(t, 1), m.pointCount);
        ASSERT_LT(corner(t, 2), m.pointCount);
        // A triangle that names a point twice has no area and would upset the edge counts in the
        // next test.
        ASSERT_TRUE(corner(t, 0) != corner(t, 1) && corner(t, 1) != corner(t, 2) &&
                    corner(t, 0) != corner(t, 2))
            << "triangle " << t;
    }
}

TEST_P(ToyFigureTest, SevenClosedPiecesSixSpheresAndOneTorus) {
    const LodMesh& m = mesh();
    // Every directed edge once, and its reverse once.
    std::map<std::pair<int32_t, int32_t>, int> directed;
    for (int64_t t = 0; t < m.triangleCount; ++t) {
        for (int k = 0; k < 3; ++k) {
            ++directed[{corner(t, k), corner(t, (k + 1) % 3)}];
        }
    }
    for (const auto& [edge, count] : directed) {
        ASSERT_EQ(count, 1) << edge.first << " " << edge.second;
        ASSERT_EQ(directed.count({edge.second, edge.first}), 1u) << edge.first << " " << edge.second;
    }
    std::vector<int32_t> parent(static_cast<size_t>(m.pointCount));
    std::iota(parent.begin(), parent.end(), 0);
    // Finds the representative of a point's piece and shortens the path on the way, so that later
    // lookups stay quick.
    auto root = [&](int32_t p) {
        while (parent[p] != p) {
            p = parent[p] = parent[parent[p]];
        }
        return p;
    };
    for (int64_t t = 0; t < m.triangleCount; ++t) {
        for (int k = 1; k < 3; ++k) {
            // Joining corners 1 and 2 to corner 0 merges everything a triangle touches. All
            // merging has to be done before the counts below, which use the root as the key of a
            // piece.
            parent[root(corner(t, k))] = root(corner(t, 0));
        }
    }
    // Euler characteristic V - E + F per piece.
    std::map<int32_t, std::array<int64_t, 3>> pieces;
    for (int32_t p = 0; p < m.pointCount; ++p) {
        ++pieces[root(p)][0];
    }
    for (const auto& [edge, count] : directed) {
        // Directed edges are counted here, so each real edge comes up twice; the halving below
        // makes up for it.
        ++pieces[root(edge.first)][1];
    }
    for (int64_t t = 0; t < m.triangleCount; ++t) {
        ++pieces[root(corner(t, 0))][2];
    }
    // A point that no triangle uses would form a piece of its own and break this count.
    ASSERT_EQ(pieces.size(), 7u);
    int spheres = 0, tori = 0;
    for (const auto& [r, c] : pieces) {
        // A tetrahedron, for example, gives 4 - 12 / 2 + 4 = 2, the value of a sphere, while a
        // torus gives 0.
        const int64_t euler = c[0] - c[1] / 2 + c[2];
        spheres += euler == 2;
        tori += euler == 0;
    }
    EXPECT_EQ(spheres, 6);
    EXPECT_EQ(tori, 1);
}

TEST_P(ToyFigureTest, WindingNormalsAndVolume) {
    const LodMesh& m = mesh();
    double volume = 0;
    for (int64_t t = 0; t < m.triangleCount; ++t) {
        const Vec a = position(corner(t, 0)), b = position(corner(t, 1)), c = position(corner(t, 2));
        // Triangles run clockwise seen from outside, so this product points into the body and must
        // oppose the sum of the three stored normals.
        const Vec inward = cross(sub(b, a), sub(c, a));
        Vec stored{};
        for (int k = 0; k < 3; ++k) {
            for (int axis = 0; axis < 3; ++axis) {
                stored[axis] += m.normals[3 * corner(t, k) + axis];
            }
        }
        ASSERT_LT(dot(inward, stored), 0) << "triangle " << t;
        // Each triangle spans a signed tetrahedron with the coordinate origin. The clockwise order
        // makes the total of a closed body negative, so subtracting yields a positive volume.
        volume -= dot(a, cross(b, c)) / 6;
    }
    EXPECT_NEAR(volume, 0.097, 0.005);
    for (int64_t p = 0; p < m.pointCount; ++p) {
        const int16_t* n = m.normals + 3 * p;
        // The factors 1.0 move the sum into double, as three squares of 16-bit values can reach
        // 3.2e9 and overflow an int.
        const double length = std::sqrt(1.0 * n[0] * n[0] + 1.0 * n[1] * n[1] + 1.0 * n[2] * n[2]);
        ASSERT_GE(length, 32766) << p;
        ASSERT_LE(length, 32768) << p;
    }
}

TEST_P(ToyFigureTest, FullRangeOnEveryAxisWithinTheFiguresBox) {
    const LodMesh& m = mesh();
    const Vec lo = {-0.642, 0, -0.257}, hi = {0.262, 1.054, 0.322};
    EXPECT_EQ(m.origin[1], 0.0f);
    for (int k = 0; k < 3; ++k) {
        // The limits start reversed so that the first point sets both.
        uint16_t qmin = 65535, qmax = 0;
        for (int64_t p = 0; p < m.pointCount; ++p) {
            qmin = std::min(qmin, m.positions[3 * p + k]);
            qmax = std::max(qmax, m.positions[3 * p + k]);
        }
        EXPECT_EQ(qmin, 0) << k;
        EXPECT_EQ(qmax, 65535) << k;
        EXPECT_NEAR(m.origin[k], lo[k], 0.01) << k;
        // On the x axis 0.904 units are spread over 65535 steps, about 1.4e-5 each.
        EXPECT_NEAR(m.origin[k] + 65535.0 * m.step[k], hi[k], 0.01) << k;
    }
}

TEST_P(ToyFigureTest, EveryPaletteColourUsedSkinMostOften) {
    const LodMesh& m = mesh();
    std::array<int64_t, kPaletteSize> uses{};
    for (int64_t t = 0; t < m.triangleCount; ++t) {
        // This has to stop the test before an index outside the palette reaches the array.
        ASSERT_LT(m.colours[t], kPaletteSize);
        ++uses[m.colours[t]];
    }
    for (int i = 0; i < kPaletteSize; ++i) {
        EXPECT_GT(uses[i], 0) << "colour " << i;
        if (i > 0) {
            // Colour 0 must lead each other colour strictly; a tie fails.
            EXPECT_GT(uses[0], uses[i]) << "colour " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ToyFigureTest,
                         testing::Values(Level{0, 32000}, Level{1, 12000}, Level{2, 4000}),
                         [](const testing::TestParamInfo<Level>& info) {
                             // The point count serves as the test's suffix, so levels need
                             // different counts.
                             return std::to_string(info.param.points);
                         });

}  // namespace
}  // namespace zv::toy
