/*
 * Cooks a Chain on a piece and curves simple enough to work out the result by hand, and checks
 * point counts, positions, output attributes and primitive order. The fixture wires both sources
 * to the node before each test; a test then replaces the curves if it needs others, sets
 * parameters, cooks through cookFailure and reads the node's output. Several tests cook the same
 * node more than once, so they also cover what an earlier cook might leave behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "geo/deform/chain_test_geometry.h"
#include "sops/deform/chain.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

// A unit quad of depth 1 along Z as the piece, and straight polylines along
// X of the given lengths as the curves; a piece fits while it ends short of
// the length, so 4.5 takes four.
class ChainNodeTest : public testing::Test {
protected:
    // The members below are already built when this body runs, so it can fill the sources and
    // connect them. The curve defaults to the single 4.5 line, which gives four pieces and 16
    // points before fusing.
    ChainNodeTest() {
        geo::Detail& p = *shapes.output();
        chain_test::buildPolygons(p, 4, {{0, 1, 2, 3}});
        const double xz[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int64_t i = 0; i < 4; ++i) {
            p.P()->setFromDouble(i, 0, xz[i][0]);
            p.P()->setFromDouble(i, 2, xz[i][1]);
        }
        setCurves({4.5});
        node.connect(0, &shapes, 0);
        node.connect(1, &paths, 0);
    }

    // Line i uses points 2i and 2i + 1 and runs from x = 0 to its length at y = i, so the lines
    // are parallel and 1 apart. Tests may call it again after the constructor, and line numbers
    // then count from 0 within the new list.
    void setCurves(const std::vector<double>& lengths) {
        geo::Detail& c = *paths.output();
        std::vector<std::vector<int64_t>> lines;
        for (size_t i = 0; i < lengths.size(); ++i) {
            lines.push_back({static_cast<int64_t>(2 * i), static_cast<int64_t>(2 * i + 1)});
        }
        chain_test::buildPolygons(c, static_cast<int64_t>(2 * lengths.size()), lines);
        for (size_t i = 0; i < lengths.size(); ++i) {
            const auto a = static_cast<int64_t>(2 * i);
            // The lines have to be open, or each would also run back from its end to its start.
            c.primClosed.set(static_cast<int64_t>(i), 0, 0);
            c.P()->setFromDouble(a, 0, 0);
            c.P()->setFromDouble(a + 1, 0, lengths[i]);
            c.P()->setFromDouble(a, 1, static_cast<double>(i));
            c.P()->setFromDouble(a + 1, 1, static_cast<double>(i));
        }
    }

    // Reads the first component of a point attribute in point order. A missing attribute gives an
    // empty vector, so callers that index the result compare its size first.
    std::vector<double> pointValues(const char* name) {
        std::vector<double> out;
        const geo::Detail& d = *node.output();
        if (const geo::Attribute* a = d.findAttribute(geo::AttributeOwner::Point, name)) {
            for (int64_t p = 0; p < d.pointCount(); ++p) {
                out.push_back(a->getAsDouble(p, 0));
            }
        }
        return out;
    }

    // Order matters here: the table outlives the sources and the node that are given its address,
    // and the node is destroyed before the sources connected to it.
    StringsTable strings;
    sop_test::SourceSop shapes{&strings, 7};
    sop_test::SourceSop paths{&strings, 8};
    Chain node{1, TrackedString("chain1"), &strings, 0};
};

TEST_F(ChainNodeTest, FusingJoinsTheSeamsOfAStrip) {
    struct Case {
        const char* what;
        bool fuse;
        bool deform;
        int64_t points;
    };
    // Four quads have 16 points. Fusing merges two pairs at each of the three seams, which leaves
    // 16 - 6 = 10, with or without deformation; the primitive count stays at four because only
    // points are merged.
    const Case cases[] = {
        {"fused along the curve", true, true, 10},
        {"fused on the straight chain", true, false, 10},
        {"not fused", false, true, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sop_test::setParm(node, "fuserepeats", 0, c.fuse ? 1 : 0);
        sop_test::setParm(node, "enabledeformation", 0, c.deform ? 1 : 0);
        ASSERT_EQ(sop_test::cookFailure(node), "no failure");
        EXPECT_EQ(node.output()->pointCount(), c.points);
        EXPECT_EQ(node.output()->primitiveCount(), 4);
    }
}

TEST_F(ChainNodeTest, WithoutDeformationTheChainStaysOnZ) {
    sop_test::setParm(node, "enabledeformation", 0, 0);
    sop_test::setParm(node, "fuserepeats", 0, 0);
    ASSERT_EQ(sop_test::cookFailure(node), "no failure");
    const geo::Detail& d = *node.output();
    ASSERT_EQ(d.pointCount(), 16);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        const math::Vec3<float> at = sop_test::position(d, p);
        EXPECT_EQ(at[1], 0.0f) << p;
        EXPECT_GE(at[2], 0.0f) << p;
        // Four pieces of depth 1 laid end to end finish at z = 4, not at the curve's 4.5, and no
        // point leaves the plane y = 0.
        EXPECT_LE(at[2], 4.0f) << p;
    }
}

TEST_F(ChainNodeTest, CurveNumberIsTheInputPrimitive) {
    setCurves({1, 1, 4.5, 1, 1, 2.5});
    // Only curves 2 and 5 are used. Numbers counted within the group would be 0 and 1, so the test
    // tells them from the input's primitive numbers.
    sop_test::setText(node, "curvegroup", "2 5");
    sop_test::setParm(node, "fuserepeats", 0, 0);
    sop_test::setParm(node, "outputcurvenum", 0, 1);
    sop_test::setText(node, "curvenumattrib", "curvenum");
    ASSERT_EQ(sop_test::cookFailure(node), "no failure");
    // The 4.5 line takes four pieces, giving 16 points numbered 2, and the 2.5 line takes two,
    // giving 8 points numbered 5.
    std::vector<double> expected(16, 2.0);
    expected.insert(expected.end(), 8, 5.0);
    EXPECT_EQ(pointValues("curvenum"), expected);
}

TEST_F(ChainNodeTest, IndexAlongTheCurve) {
    sop_test::setParm(node, "fuserepeats", 0, 0);
    sop_test::setParm(node, "outputspotidx", 0, 1);
    sop_test::setText(node, "spotidx", "spot");
    ASSERT_EQ(sop_test::cookFailure(node), "no failure");
    std::vector<double> expected;
    // Each piece has four points, and all of them carry the piece's place on the curve.
    for (double i : {0, 1, 2, 3}) {
        expected.insert(expected.end(), 4, i);
    }
    EXPECT_EQ(pointValues("spot"), expected);
    // An output name equal to the working name leaves no attribute behind. The second check makes
    // sure that the attribute of the previous cook is gone as well.
    sop_test::setText(node, "spotidx", "__index");
    ASSERT_EQ(sop_test::cookFailure(node), "no failure");
    EXPECT_EQ(node.output()->findAttribute(geo::AttributeOwner::Point, "__index"), nullptr);
    EXPECT_EQ(node.output()->findAttribute(geo::AttributeOwner::Point, "spot"), nullptr);
}

TEST_F(ChainNodeTest, NoWorkingNameIsLeft) {
    // The incoming piece already has an attribute with a working name, which must be missing from
    // the output too.
    chain_test::setNumbers(*shapes.output(), geo::AttributeOwner::Point, "__type", geo::Storage::Int,
                           {1, 1, 1, 1});
    const char* const names[] = {
        "__class",       "__chunklen", "__fuse_match_attrib", "__type",      "__upos",
        "__rigid_piece", "__index",    "__curve_num_chain",   "__class_raw", "__capture_start",
        "__capture_end", "__curveu"};
    const char* const groups[] = {"__tmp_group",  "__rigid_group",  "__fuse_group", "__fuse_end",
                                  "__fuse_start", "__bounds_group", "__chain_piece"};
    // 2 * 3 * 2 * 2 = 24 combinations cooked on one node, so a name left over from an earlier
    // combination would also be caught.
    for (int globalMode = 0; globalMode <= 1; ++globalMode) {
        for (int fuseMethod = 0; fuseMethod <= 2; ++fuseMethod) {
            for (const bool deform : {true, false}) {
                for (const bool rigid : {true, false}) {
                    SCOPED_TRACE(std::to_string(globalMode) + " " + std::to_string(fuseMethod) +
                                 (deform ? " deformed" : "") + (rigid ? " rigid" : ""));
                    sop_test::setParm(node, "globalmode", 0, globalMode);
                    sop_test::setParm(node, "fusemethod", 0, fuseMethod);
                    sop_test::setParm(node, "enabledeformation", 0, deform ? 1 : 0);
                    sop_test::setParm(node, "enablerigidity", 0, rigid ? 1 : 0);
                    // The rigid method follows the rigid switch, so both go back to 0 together
                    // when the loop turns rigidity off.
                    sop_test::setParm(node, "rigidmethod", 0, rigid ? 1 : 0);
                    ASSERT_EQ(sop_test::cookFailure(node), "no failure");
                    const geo::Detail& d = *node.output();
                    // Without points the checks for missing names would say little.
                    EXPECT_GT(d.pointCount(), 0);
                    for (const char* name : names) {
                        EXPECT_EQ(d.findAttribute(geo::AttributeOwner::Point, name), nullptr) << name;
                        EXPECT_EQ(d.findAttribute(geo::AttributeOwner::Primitive, name), nullptr) << name;
                    }
                    for (const char* name : groups) {
                        EXPECT_EQ(d.groupTables[0].find(name), nullptr) << name;
                        EXPECT_EQ(d.groupTables[2].find(name), nullptr) << name;
                    }
                }
            }
        }
    }
}

TEST_F(ChainNodeTest, ClippedChainsStayInCurveOrder) {
    // Pieces reach past both ends of the curves, which clip them.
    setCurves({4.5, 2.5, 3.5});
    sop_test::setParm(node, "fuserepeats", 0, 0);
    sop_test::setParm(node, "numrepeatsmethod", 0, 1);
    // Six pieces of depth 1 need a length of 6, more than the longest curve has.
    sop_test::setParm(node, "numrepeats", 0, 6);
    sop_test::setParm(node, "posoffsetunit", 0, 2);
    sop_test::setParm(node, "posoffset", 0, -0.5);
    sop_test::setParm(node, "outputcurvenum", 0, 1);
    sop_test::setText(node, "curvenumattrib", "curvenum");
    // 0 clips the start only, 1 the end only and 2 both; a behaviour of 2 is the clipping one.
    for (const int clip : {0, 1, 2}) {
        SCOPED_TRACE(clip);
        sop_test::setParm(node, "startbehavior", 0, clip == 0 || clip == 2 ? 2 : 0);
        sop_test::setParm(node, "endbehavior", 0, clip >= 1 ? 2 : 0);
        ASSERT_EQ(sop_test::cookFailure(node), "no failure");
        const geo::Detail& d = *node.output();
        const std::vector<double> curves = pointValues("curvenum");
        // Also catches a missing curve number attribute, which would make the lookups by point
        // below run out of bounds.
        ASSERT_EQ(curves.size(), static_cast<size_t>(d.pointCount()));
        EXPECT_TRUE(std::is_sorted(curves.begin(), curves.end()));
        // Primitives by curve, and along each curve by their centres in X.
        double lastCurve = -1;
        float lastX = 0;
        for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
            const std::vector<int64_t> points = sop_test::primPoints(d, prim);
            ASSERT_FALSE(points.empty());
            const double curve = curves[static_cast<size_t>(points[0])];
            float x = 0;
            for (const int64_t point : points) {
                // A primitive must not mix points of two curves; the points are compared with the
                // first one's curve.
                EXPECT_EQ(curves[static_cast<size_t>(point)], curve) << prim;
                // Dividing each term by the point count adds up to the mean X of the corners.
                x += sop_test::position(d, point)[0] / static_cast<float>(points.size());
            }
            EXPECT_GE(curve, lastCurve) << prim;
            // X starts again near 0 on each curve, so centres are compared only between primitives
            // of the same curve.
            if (curve == lastCurve) {
                EXPECT_GT(x, lastX) << prim;
            }
            lastCurve = curve;
            lastX = x;
        }
        // The last curve must still have pieces after clipping.
        EXPECT_EQ(lastCurve, 2.0);
    }
}

TEST_F(ChainNodeTest, EveryCookCountsOnce) {
    ASSERT_EQ(sop_test::cookFailure(node), "no failure");
    // A parameter changes between the cooks, so the second has new work to do; the count must end
    // at exactly 2.
    sop_test::setParm(node, "fuserepeats", 0, 0);
    ASSERT_EQ(sop_test::cookFailure(node), "no failure");
    EXPECT_EQ(node.cookCount(), 2);
}

}  // namespace
}  // namespace zv
