/*
 * Checks which cross-section vertices feed a given row and column of a planned piece, and which
 * row transform goes with them. A plan is made first, because crossSample reads the pieces,
 * section lists and row starts in the scratch. Sections with fewer vertices than the widest one
 * are stretched over its columns by blending neighbours. The frame index is tested apart from the
 * vertices, since it depends on whether row translations are present.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/sweep/planning.h"
#include "geo/sweep/samples.h"
#include "sweep_fixture.h"

namespace zv::geo::sweep {
namespace {

using test::run;
using test::setCurves;
using test::SettingsRig;

// The expected part of a sample: first vertex a, second vertex b with its weight, and the code.
// When nothing is blended, b is -1 and the weight 0. In the rows below, code 1 goes with a blend,
// 5 with a blend over the closing edge and 2 with the closing position.
struct Expected {
    int32_t a, b;
    uint8_t code;
    double weight;
};

class SweepSamplesTest : public testing::Test {
protected:
    // One backbone of two points; row 0 takes cross section 0, row 1
    // cross section 1.
    void plan(const std::vector<std::vector<int64_t>>& sections, const std::vector<bool>& closed) {
        // Two backbone vertices cycled over two sections make one piece that uses both, so the row
        // number passed to expectRow also chooses the section.
        setCurves(backbones, 2, {run(0, 2)});
        int64_t points = 0;
        for (const auto& c : sections) {
            for (const int64_t p : c) {
                // The detail needs a point for the highest number used, so the count is the
                // maximum plus one.
                points = std::max(points, p + 1);
            }
        }
        setCurves(cross, points, sections, closed);
        rig.select(&backbones, &cross);
        rig.settings.copyOrder = kOrderCycleVertex;
        planPieces(rig.settings, rig.scratch, totals, false);
        ASSERT_EQ(rig.scratch.pieces.size(), 1u);
    }
    void expectRow(int64_t row, bool reversed, bool wrapped, const std::vector<Expected>& expected) {
        for (size_t q = 0; q < expected.size(); ++q) {
            const CsSample s =
                crossSample(rig.scratch, rig.settings, 0, row, static_cast<int64_t>(q), 1, reversed, wrapped);
            const Expected& e = expected[q];
            EXPECT_EQ(s.a, e.a) << "column " << q;
            EXPECT_EQ(s.b, e.b) << "column " << q;
            EXPECT_EQ(s.code, e.code) << "column " << q;
            EXPECT_DOUBLE_EQ(s.weight, e.weight) << "column " << q;
            // No row translations were prepared in these tests, so there is no transform to refer
            // to and the frame is -1.
            EXPECT_EQ(s.frame, -1) << "column " << q;
        }
    }

    StringsTable strings;
    Detail backbones{&strings};
    Detail cross{&strings};
    SettingsRig rig;
    Totals totals;
};

TEST_F(SweepSamplesTest, ShortOpenSectionsBlendAtTheOddColumns) {
    // The wider section has 4 edges and the short one 2, so a column advances half an edge on the
    // short one. Odd columns fall halfway between two vertices and even ones hit a vertex exactly.
    plan({run(0, 3), run(3, 5)}, {false, false});
    expectRow(0, false, false, {{0, -1, 0, 0}, {0, 1, 1, 0.5}, {1, -1, 0, 0}, {1, 2, 1, 0.5}, {2, -1, 0, 0}});
    // The full section copies vertex for vertex.
    expectRow(1, false, false, {{3, -1, 0, 0}, {4, -1, 0, 0}, {5, -1, 0, 0}, {6, -1, 0, 0}, {7, -1, 0, 0}});
}

TEST_F(SweepSamplesTest, ClosedSectionsBlendAcrossTheClosingEdge) {
    // Three edges are spread over 6 columns. Column 5 is at 2.5, halfway from vertex 2 back to
    // vertex 0, and column 6 is the first vertex again. The expected a and b are vertex numbers of
    // the whole detail, so the second section starts at 3.
    plan({run(0, 3), run(3, 6)}, {true, true});
    expectRow(0, false, false,
              {{0, -1, 0, 0},
               {0, 1, 1, 0.5},
               {1, -1, 0, 0},
               {1, 2, 1, 0.5},
               {2, -1, 0, 0},
               {2, 0, 5, 0.5},
               {0, -1, 2, 0}});
    expectRow(1, false, false,
              {{3, -1, 0, 0},
               {4, -1, 0, 0},
               {5, -1, 0, 0},
               {6, -1, 0, 0},
               {7, -1, 0, 0},
               {8, -1, 0, 0},
               {3, -1, 2, 0}});
}

TEST_F(SweepSamplesTest, ReversedClosedSections) {
    // Walking backwards from the first vertex gives 0, 3, 2, 1 and then 0 again. The two calls
    // differ just in the last flag, which moves the closing mark to column 0 and leaves the
    // vertices as they were.
    plan({run(0, 4), run(4, 4)}, {true, true});
    // Points keep column 0 on the first vertex; vertices mark it as the
    // closing position and end on the first vertex.
    expectRow(0, true, false, {{0, -1, 0, 0}, {3, -1, 0, 0}, {2, -1, 0, 0}, {1, -1, 0, 0}, {0, -1, 0, 0}});
    expectRow(0, true, true, {{0, -1, 2, 0}, {3, -1, 0, 0}, {2, -1, 0, 0}, {1, -1, 0, 0}, {0, -1, 0, 0}});
}

TEST_F(SweepSamplesTest, OnePointSectionsGiveTheirVertex) {
    // The lone vertex has no neighbour to blend with, so it is repeated over the three columns of
    // the wider section.
    plan({{0}, run(1, 3)}, {false, false});
    expectRow(0, false, false, {{0, -1, 0, 0}, {0, -1, 0, 0}, {0, -1, 0, 0}});
}

// Copy order "all" over an open backbone of 4 vertices and 3 closed
// sections: each vertex's rows share one row transform, cap rows have one
// each; single caps add no rows.
TEST_F(SweepSamplesTest, RowTransformsOfCopyOrderAll) {
    // With 2 grid divisions there are 2 cap rows, 4 times 3 section rows and 2 more cap rows, 16
    // in all. The caps take transforms 0, 1, 6 and 7, and backbone vertex v takes 2 + v. The
    // division count is set for the other types too and must not affect them.
    const struct {
        int32_t capType;
        std::vector<int32_t> frames;
    } cases[] = {
        {kCapNone, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3}},
        {kCapSingle, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3}},
        {kCapGrid, {0, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 7}},
    };
    for (const auto& c : cases) {
        setCurves(backbones, 4, {run(0, 4)});
        setCurves(cross, 9, {run(0, 3), run(3, 3), run(6, 3)}, {true, true, true});
        rig.select(&backbones, &cross);
        rig.settings.copyOrder = kOrderAll;
        rig.settings.endCapType = c.capType;
        rig.settings.capDivisions = 2;
        rig.scratch.pieces.clear();
        totals = Totals{};
        planPieces(rig.settings, rig.scratch, totals, false);
        ASSERT_EQ(rig.scratch.pieces.size(), 1u);
        ASSERT_EQ(rig.scratch.pieces[0].rows + 1, static_cast<int64_t>(c.frames.size())) << c.capType;
        // Setting the piece's first transform to 10 shows that the start is added to the index
        // within the piece. The translations just have to be non-empty for indices to be given;
        // their values are not read here.
        rig.scratch.rowStart.assign(1, 10);
        rig.scratch.rowTranslations.resize(3);
        for (size_t r = 0; r < c.frames.size(); ++r) {
            const CsSample s =
                crossSample(rig.scratch, rig.settings, 0, static_cast<int64_t>(r), 0, 3, false, false);
            EXPECT_EQ(s.frame, 10 + c.frames[r]) << c.capType << " row " << r;
        }
        // Clearing the translations takes the transforms away again, and the same plan then
        // answers -1 although the row start is still 10.
        rig.scratch.rowTranslations.clear();
        EXPECT_EQ(crossSample(rig.scratch, rig.settings, 0, 1, 0, 3, false, false).frame, -1) << c.capType;
    }
}

}  // namespace
}  // namespace zv::geo::sweep
