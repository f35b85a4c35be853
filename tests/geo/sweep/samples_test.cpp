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
        setCurves(backbones, 2, {run(0, 2)});
        int64_t points = 0;
        for (const auto& c : sections) {
            for (const int64_t p : c) {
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
    plan({run(0, 3), run(3, 5)}, {false, false});
    expectRow(0, false, false, {{0, -1, 0, 0}, {0, 1, 1, 0.5}, {1, -1, 0, 0}, {1, 2, 1, 0.5}, {2, -1, 0, 0}});
    // The full section copies vertex for vertex.
    expectRow(1, false, false, {{3, -1, 0, 0}, {4, -1, 0, 0}, {5, -1, 0, 0}, {6, -1, 0, 0}, {7, -1, 0, 0}});
}

TEST_F(SweepSamplesTest, ClosedSectionsBlendAcrossTheClosingEdge) {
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
    plan({run(0, 4), run(4, 4)}, {true, true});
    // Points keep column 0 on the first vertex; vertices mark it as the
    // closing position and end on the first vertex.
    expectRow(0, true, false, {{0, -1, 0, 0}, {3, -1, 0, 0}, {2, -1, 0, 0}, {1, -1, 0, 0}, {0, -1, 0, 0}});
    expectRow(0, true, true, {{0, -1, 2, 0}, {3, -1, 0, 0}, {2, -1, 0, 0}, {1, -1, 0, 0}, {0, -1, 0, 0}});
}

TEST_F(SweepSamplesTest, OnePointSectionsGiveTheirVertex) {
    plan({{0}, run(1, 3)}, {false, false});
    expectRow(0, false, false, {{0, -1, 0, 0}, {0, -1, 0, 0}, {0, -1, 0, 0}});
}

}  // namespace
}  // namespace zv::geo::sweep
