#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "core/strings_table.h"
#include "geo/deform/chain_test_geometry.h"
#include "sops/deform/chain.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

// Two quads of depths 1 and 2 along Z as the pieces and one straight
// polyline of length 10 as the curve.
struct ChainRig {
    explicit ChainRig(StringsTable* strings)
        : shapes(strings, 7), paths(strings, 8), node(1, TrackedString("chain1"), strings, 0) {
        geo::Detail& p = *shapes.output();
        chain_test::buildPolygons(p, 8, {{0, 1, 2, 3}, {4, 5, 6, 7}});
        const float z[] = {0, 0, 1, 1, 0, 0, 2, 2};
        for (int64_t i = 0; i < 8; ++i) {
            p.P()->setFromDouble(i, 2, z[i]);
        }
        geo::Detail& c = *paths.output();
        chain_test::buildPolygons(c, 2, {{0, 1}});
        c.primClosed.set(0, 0, 0);
        c.P()->setFromDouble(1, 0, 10);
        node.connect(0, &shapes, 0);
        node.connect(1, &paths, 0);
        chain_test::buildPolygons(*node.output(), 3, {{0, 1, 2}});
    }

    void setWeights(int32_t count) {
        params::ParmsList& list = node.parms();
        for (int32_t i = 0; i < list.count(); ++i) {
            if (list.templateAt(i)->name == "numweights") {
                ASSERT_TRUE(list.setInstanceCount(i, count));
            }
        }
    }

    sop_test::SourceSop shapes;
    sop_test::SourceSop paths;
    Chain node;
};

TEST(ChainCookTest, FailuresLeaveThePreviousOutput) {
    StringsTable strings;
    const struct {
        const char* what;
        std::function<void(ChainRig&)> set;
        const char* failure;
    } cases[] = {
        {"no curves", [](ChainRig& t) { t.node.disconnect(1); }, "Not enough sources specified."},
        {"curves without geometry", [](ChainRig& t) { t.paths.setHasGeometry(false); },
         "Not enough sources specified."},
        {"bad pieces group", [](ChainRig& t) { sop_test::setText(t.node, "group", "@bad"); },
         "Unsupported group pattern: @bad"},
        {"bad bounds group", [](ChainRig& t) { sop_test::setText(t.node, "boundsgroup", "@bad"); },
         "Unsupported group pattern: @bad"},
        {"bad fuse group",
         [](ChainRig& t) {
             sop_test::setParm(t.node, "fusemethod", 0, 0);
             sop_test::setText(t.node, "fusegroup", "@f");
         },
         "Unsupported group pattern: @f"},
        {"bad curve group", [](ChainRig& t) { sop_test::setText(t.node, "curvegroup", "@c"); },
         "Unsupported group pattern: @c"},
        {"weights from a missing attribute",
         [](ChainRig& t) { sop_test::setParm(t.node, "repeatpatterntype", 0, 4); },
         "Unable to create pattern. All pattern pieces have zero width."},
        {"pattern checked before the curve group",
         [](ChainRig& t) {
             sop_test::setParm(t.node, "repeatpatterntype", 0, 4);
             sop_test::setText(t.node, "curvegroup", "@c");
         },
         "Unable to create pattern. All pattern pieces have zero width."},
        {"too many explicit pieces",
         [](ChainRig& t) {
             sop_test::setParm(t.node, "numrepeatsmethod", 0, 1);
             sop_test::setParm(t.node, "numrepeats", 0, 10000001);
         },
         "Too many pieces along the curve."},
        {"the copy stages are missing", [](ChainRig&) {}, "Chain cannot cook yet."},
        {"weighted random without weights",
         [](ChainRig& t) { sop_test::setParm(t.node, "repeatpatterntype", 0, 3); },
         "Unable to create pattern. All pattern pieces have zero width."},
        {"weighted random with a weight for a missing class",
         [](ChainRig& t) {
             sop_test::setParm(t.node, "repeatpatterntype", 0, 3);
             t.setWeights(1);
             sop_test::setText(t.node, "piece1", "5");
         },
         "Unable to create pattern. All pattern pieces have zero width."},
        {"weighted random with the default weight of piece 1",
         [](ChainRig& t) {
             sop_test::setParm(t.node, "repeatpatterntype", 0, 3);
             t.setWeights(1);
         },
         "Chain cannot cook yet."},
        {"weighted random with weight 0 for piece 1",
         [](ChainRig& t) {
             sop_test::setParm(t.node, "repeatpatterntype", 0, 3);
             t.setWeights(1);
             sop_test::setParm(t.node, "weight1", 0, 0);
         },
         "Unable to create pattern. All pattern pieces have zero width."},
        {"no scale leaves the curve without pieces",
         [](ChainRig& t) {
             sop_test::setParm(t.node, "numrepeatsmethod", 0, 1);
             sop_test::setParm(t.node, "numrepeats", 0, 10000001);
             sop_test::setParm(t.node, "uniformscale", 0, 0);
         },
         "Chain cannot cook yet."},
        {"scale attribute of the curves",
         [](ChainRig& t) {
             chain_test::setNumbers(*t.paths.output(), geo::AttributeOwner::Primitive, "uniformscale",
                                    geo::Storage::Float, {0});
             sop_test::setParm(t.node, "numrepeatsmethod", 0, 1);
             sop_test::setParm(t.node, "numrepeats", 0, 10000001);
             sop_test::setParm(t.node, "uniformscaleoverride", 0, 1);
         },
         "Chain cannot cook yet."},
        {"curve group selecting nothing",
         [](ChainRig& t) {
             sop_test::setParm(t.node, "numrepeatsmethod", 0, 1);
             sop_test::setParm(t.node, "numrepeats", 0, 10000001);
             sop_test::setText(t.node, "curvegroup", "5");
         },
         "Chain cannot cook yet."},
        {"cap classes excluded from the pattern",
         [](ChainRig& t) {
             sop_test::setParm(t.node, "usestartcap", 0, 1);
             sop_test::setParm(t.node, "useendcap", 0, 1);
             sop_test::setText(t.node, "endcapclass", "1");
         },
         "Unable to create pattern. All pattern pieces have zero width."},
        {"rigid names by piece attribute",
         [](ChainRig& t) {
             sop_test::setParm(t.node, "enablerigidity", 0, 1);
             sop_test::setParm(t.node, "rigidmethod", 0, 1);
         },
         "Chain cannot cook yet."},
        {"private path deformer failure",
         [](ChainRig& t) {
             sop_test::setParm(t.node, "outputupos", 0, 1);
             sop_test::setText(t.node, "uposattrib", "1bad");
         },
         "Invalid attribute name \"1bad\"."},
        {"path deformer not used without deformation",
         [](ChainRig& t) {
             sop_test::setParm(t.node, "enabledeformation", 0, 0);
             sop_test::setParm(t.node, "outputupos", 0, 1);
             sop_test::setText(t.node, "uposattrib", "1bad");
         },
         "Chain cannot cook yet."},
        {"clipped ends",
         [](ChainRig& t) {
             sop_test::setParm(t.node, "startbehavior", 0, 2);
             sop_test::setParm(t.node, "endbehavior", 0, 2);
         },
         "Chain cannot cook yet."},
        {"classes by a point attribute",
         [](ChainRig& t) {
             chain_test::setNumbers(*t.shapes.output(), geo::AttributeOwner::Point, "class",
                                    geo::Storage::Int, {0, 0, 0, 0, 1, 1, 1, 1});
             sop_test::setParm(t.node, "geoclassmethod", 0, 1);
         },
         "Chain cannot cook yet."},
    };
    for (const auto& c : cases) {
        ChainRig rig(&strings);
        c.set(rig);
        EXPECT_EQ(sop_test::cookFailure(rig.node), c.failure) << c.what;
        EXPECT_EQ(rig.node.output()->pointCount(), 3) << c.what;
        EXPECT_EQ(rig.node.output()->primitiveCount(), 1) << c.what;
    }
}

}  // namespace
}  // namespace zv
