/*
 * Cooks a Chain node on small fixed geometry and checks how the cook ends. The first test builds a
 * new rig for each table row, applies the row's change and cooks once: a row with a message must
 * fail with it and keep the earlier output, while a row without one must succeed and leave no
 * working attributes or groups behind. Several rows set a second condition that would fail if
 * reached, which pins down the order of the node's checks. The second test looks at point
 * positions, to see that a copied piece points along the curve.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
        // Points 0 to 3 span z from 0 to 1 and points 4 to 7 from 0 to 2, which gives the two
        // pieces different lengths.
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
        // The output starts with a triangle of 3 points as a marker. A failed cook must leave it
        // there, which the failure rows check by its counts.
        chain_test::buildPolygons(*node.output(), 3, {{0, 1, 2}});
    }

    // New instances keep their default piece name and weight, so a row that needs other values
    // sets them after this call.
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

// The working names that geometry still holds, each with its owner.
std::string workingNames(const geo::Detail& d) {
    const char* const names[] = {"__class",
                                 "__chunklen",
                                 "__fuse_match_attrib",
                                 "__guide_geo",
                                 "__modfactor",
                                 "__tangent",
                                 "__type",
                                 "__curvelen",
                                 "__upos",
                                 "__rigid_piece",
                                 "__index",
                                 "__curve_num_chain",
                                 "__class_str_unique",
                                 "__class_bbox_width",
                                 "__class_raw",
                                 "__weight",
                                 "__class_bbox_offset",
                                 "__capture_start",
                                 "__capture_end",
                                 "__pts",
                                 "__prims",
                                 "__tmp_group",
                                 "__rigid_group",
                                 "__fuse_group",
                                 "__fuse_end",
                                 "__fuse_start",
                                 "__bounds_group",
                                 "__chain_piece",
                                 "__curveu"};
    // Hits are appended with a leading space, as in " point __class primitive group __prims", so
    // an empty result means that none of the names was found and a failed check shows which ones
    // were.
    std::string found;
    for (const char* name : names) {
        // The four lookups are independent, because one name may exist on several owners at once.
        if (d.findAttribute(geo::AttributeOwner::Point, name)) {
            found += std::string(" point ") + name;
        }
        if (d.findAttribute(geo::AttributeOwner::Primitive, name)) {
            found += std::string(" primitive ") + name;
        }
        if (d.groupTables[0].find(name)) {
            found += std::string(" point group ") + name;
        }
        if (d.groupTables[2].find(name)) {
            found += std::string(" primitive group ") + name;
        }
    }
    return found;
}

TEST(ChainCookTest, FailuresLeaveThePreviousOutput) {
    StringsTable strings;
    const struct {
        const char* what;
        std::function<void(ChainRig&)> set;
        // Null means that the cook must succeed.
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
             // Both settings are bad on their own, as other rows show. Getting the pattern message
             // proves that the pattern is checked before the curve group is parsed.
             sop_test::setParm(t.node, "repeatpatterntype", 0, 4);
             sop_test::setText(t.node, "curvegroup", "@c");
         },
         "Unable to create pattern. All pattern pieces have zero width."},
        {"too many explicit pieces",
         [](ChainRig& t) {
             // This count is refused here; later rows reuse it to show that the check is not
             // reached when a curve gets no pieces.
             sop_test::setParm(t.node, "numrepeatsmethod", 0, 1);
             sop_test::setParm(t.node, "numrepeats", 0, 10000001);
         },
         "Too many pieces along the curve."},
        {"defaults", [](ChainRig&) {}, nullptr},
        {"between pivots", [](ChainRig& t) { sop_test::setParm(t.node, "globalmode", 0, 1); }, nullptr},
        {"between pivots without deformation",
         [](ChainRig& t) {
             sop_test::setParm(t.node, "globalmode", 0, 1);
             sop_test::setParm(t.node, "enabledeformation", 0, 0);
         },
         nullptr},
        {"weighted random without weights",
         [](ChainRig& t) { sop_test::setParm(t.node, "repeatpatterntype", 0, 3); },
         "Unable to create pattern. All pattern pieces have zero width."},
        {"weighted random with a weight for a missing class",
         [](ChainRig& t) {
             sop_test::setParm(t.node, "repeatpatterntype", 0, 3);
             t.setWeights(1);
             // The rig's two quads form classes 0 and 1, so a weight for class 5 leaves both
             // without one.
             sop_test::setText(t.node, "piece1", "5");
         },
         "Unable to create pattern. All pattern pieces have zero width."},
        {"weighted random with the default weight of piece 1",
         [](ChainRig& t) {
             sop_test::setParm(t.node, "repeatpatterntype", 0, 3);
             // The instance names piece 1 by default, which is a class the rig has, and its
             // default weight is enough to build a pattern.
             t.setWeights(1);
         },
         nullptr},
        {"weighted random with weight 0 for piece 1",
         [](ChainRig& t) {
             sop_test::setParm(t.node, "repeatpatterntype", 0, 3);
             t.setWeights(1);
             // The single listed class now weighs 0 and class 0 has no entry, so nothing can be
             // picked.
             sop_test::setParm(t.node, "weight1", 0, 0);
         },
         "Unable to create pattern. All pattern pieces have zero width."},
        {"no scale leaves the curve without pieces",
         [](ChainRig& t) {
             sop_test::setParm(t.node, "numrepeatsmethod", 0, 1);
             sop_test::setParm(t.node, "numrepeats", 0, 10000001);
             // At scale 0 the curve takes no pieces, so the count that fails above passes here.
             sop_test::setParm(t.node, "uniformscale", 0, 0);
         },
         nullptr},
        {"scale attribute of the curves",
         [](ChainRig& t) {
             // The zero scale now comes from the curve primitive itself. If the override were
             // ignored, the large count would make the cook fail.
             chain_test::setNumbers(*t.paths.output(), geo::AttributeOwner::Primitive, "uniformscale",
                                    geo::Storage::Float, {0});
             sop_test::setParm(t.node, "numrepeatsmethod", 0, 1);
             sop_test::setParm(t.node, "numrepeats", 0, 10000001);
             sop_test::setParm(t.node, "uniformscaleoverride", 0, 1);
         },
         nullptr},
        {"curve group selecting nothing",
         [](ChainRig& t) {
             sop_test::setParm(t.node, "numrepeatsmethod", 0, 1);
             sop_test::setParm(t.node, "numrepeats", 0, 10000001);
             // The curve input holds one primitive, number 0, so group "5" selects no curve and
             // the large count is not applied.
             sop_test::setText(t.node, "curvegroup", "5");
         },
         nullptr},
        {"cap classes excluded from the pattern",
         [](ChainRig& t) {
             sop_test::setParm(t.node, "usestartcap", 0, 1);
             sop_test::setParm(t.node, "useendcap", 0, 1);
             // The end cap takes class 1 and the start cap the other one, so no class is left for
             // the pattern between them.
             sop_test::setText(t.node, "endcapclass", "1");
         },
         "Unable to create pattern. All pattern pieces have zero width."},
        {"rigid names by piece attribute",
         [](ChainRig& t) {
             sop_test::setParm(t.node, "enablerigidity", 0, 1);
             sop_test::setParm(t.node, "rigidmethod", 0, 1);
         },
         nullptr},
        {"private path deformer failure",
         [](ChainRig& t) {
             sop_test::setParm(t.node, "outputupos", 0, 1);
             // The name starts with a digit and is rejected by the path deformer that the node
             // runs internally; its message must come out as the node's own failure.
             sop_test::setText(t.node, "uposattrib", "1bad");
         },
         "Invalid attribute name \"1bad\"."},
        {"path deformer unused without deformation",
         [](ChainRig& t) {
             sop_test::setParm(t.node, "enabledeformation", 0, 0);
             sop_test::setParm(t.node, "outputupos", 0, 1);
             // The same bad name does no harm here, because without deformation the path deformer
             // is not run.
             sop_test::setText(t.node, "uposattrib", "1bad");
         },
         nullptr},
        {"clipped ends",
         [](ChainRig& t) {
             sop_test::setParm(t.node, "startbehavior", 0, 2);
             sop_test::setParm(t.node, "endbehavior", 0, 2);
         },
         nullptr},
        {"classes by a point attribute",
         [](ChainRig& t) {
             // The values repeat the split that connectivity gives, four points for each quad, and
             // classattrib stays at its default.
             chain_test::setNumbers(*t.shapes.output(), geo::AttributeOwner::Point, "class",
                                    geo::Storage::Int, {0, 0, 0, 0, 1, 1, 1, 1});
             sop_test::setParm(t.node, "geoclassmethod", 0, 1);
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new rig for each row keeps settings from carrying over and starts the cook count at 0.
        ChainRig rig(&strings);
        c.set(rig);
        if (!c.failure) {
            EXPECT_EQ(sop_test::cookFailure(rig.node), "no failure");
            EXPECT_EQ(rig.node.cookCount(), 1);
            EXPECT_EQ(workingNames(*rig.node.output()), "");
            continue;
        }
        EXPECT_EQ(sop_test::cookFailure(rig.node), c.failure);
        // A failed cook is not counted, and the 3 points and 1 primitive below are those of the
        // marker triangle.
        EXPECT_EQ(rig.node.cookCount(), 0);
        EXPECT_EQ(rig.node.output()->pointCount(), 3);
        EXPECT_EQ(rig.node.output()->primitiveCount(), 1);
    }
}

// The triangle (0,0,0) (2,0,0) (0,1,0), forward along X, copied along a
// straight curve on Z: the forward direction runs along the curve whether or
// not the up direction lies along it.
TEST(ChainCookTest, ForwardRunsAlongTheCurveWhateverTheUp) {
    for (const int up : {1, 0}) {
        StringsTable strings;
        ChainRig t(&strings);
        geo::Detail& piece = *t.shapes.output();
        chain_test::buildPolygons(piece, 3, {{0, 1, 2}});
        piece.P()->setFromDouble(1, 0, 2);
        piece.P()->setFromDouble(2, 0, 0);
        piece.P()->setFromDouble(2, 1, 1);
        geo::Detail& curve = *t.paths.output();
        // Turn the rig's curve from X to Z: the 10 it set in x goes back to 0 and z takes it, so
        // the length stays 10.
        curve.P()->setFromDouble(1, 0, 0);
        curve.P()->setFromDouble(1, 2, 10);
        // With deformation off, the result shows how a copy is placed without the path deformer
        // taking part.
        sop_test::setParm(t.node, "enabledeformation", 0, 0);
        sop_test::setParm(t.node, "geo_controlaxis", 0, 0);
        sop_test::setParm(t.node, "geo_controlup", 0, up);
        ASSERT_EQ(sop_test::cookFailure(t.node), "no failure") << up;
        const geo::Detail& out = *t.node.outputGeo(0);
        // Guards the reads below, which take the first three points as the first copy.
        ASSERT_GE(out.pointCount(), 3) << up;
        std::vector<double> z;
        for (int64_t p = 0; p < 3; ++p) {
            z.push_back(out.P()->getAsDouble(p, 2));
        }
        // The piece has x values 0, 2, 0, and these must turn up as z. Point 2 is 1 high in y, and
        // a piece turned the wrong way would bring that height into z.
        EXPECT_EQ(z, (std::vector<double>{0, 2, 0})) << "up " << up;
    }
}

}  // namespace
}  // namespace zv
