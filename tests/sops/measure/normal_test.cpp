/*
 * Checks the Normal node on a cube whose face and corner normals are known exactly. Input geometry
 * is edited on a source node, the node under test cooks from it, and expectations are read from
 * that node's output. The cases cover computing normals for each kind of owner, limiting the work
 * to a group, treating zero results, and changing an existing attribute without computing.
 * Parameters persist from one cook to the next inside a test, so the order of the steps matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/cook_error.h"
#include "core/strings_table.h"
#include "geo/normals/normals_test_geometry.h"
#include "sops/measure/normal.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using sop_test::cookFailure;
using sop_test::setParm;

// One over the square root of three, about 0.577, and not a third: it is each component of the
// unit vector along a cube's diagonal, the normal where three perpendicular faces meet with equal
// weight.
const double kThird = 1.0 / std::sqrt(3.0);

class NormalTest : public testing::Test {
protected:
    void SetUp() override {
        normals_test::buildCube(*source.output());
        ASSERT_TRUE(normal.connect(0, &source, 0));
    }

    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *normal.outputGeo(0); }

    void cook() { ASSERT_NO_THROW(normal.cook()); }

    // Gives the message of the failed cook, or "no failure" when the cook succeeds.
    std::string failure() { return cookFailure(normal); }

    void setString(const char* name, const char* text) {
        params::Parm* parm = normal.findParm(name);
        ASSERT_NE(parm, nullptr);
        parm->setString(0, TrackedString(text));
    }

    // An attribute on the input with every element set to values.
    void addInput(AttributeOwner owner, const char* name, geo::Storage storage,
                  const std::vector<double>& values) {
        // The number of values sets the tuple size. Only elements that exist now are filled, so
        // primitives must be in place before this is called.
        geo::Attribute* a =
            input().addAttribute(owner, name, storage, static_cast<int64_t>(values.size()), 0, nullptr);
        for (int64_t e = 0; e < input().attributes(owner).elementCount; ++e) {
            for (size_t k = 0; k < values.size(); ++k) {
                a->setFromDouble(e, static_cast<int64_t>(k), values[k]);
            }
        }
    }

    // A missing attribute gives an empty vector, which the size check in expectValue then reports.
    std::vector<double> value(AttributeOwner owner, int64_t element, const char* name = "N") const {
        const geo::Attribute* a = out().findAttribute(owner, name);
        std::vector<double> v;
        if (a) {
            for (int64_t k = 0; k < a->tupleSize; ++k) {
                v.push_back(a->getAsDouble(element, k));
            }
        }
        return v;
    }

    void expectValue(AttributeOwner owner, int64_t element, const std::vector<double>& expected,
                     const char* name = "N") const {
        const std::vector<double> v = value(owner, element, name);
        // Stops here on a size mismatch, so the loop below cannot index past the end of the
        // expected values.
        ASSERT_EQ(v.size(), expected.size()) << name << " " << element;
        for (size_t k = 0; k < v.size(); ++k) {
            EXPECT_NEAR(v[k], expected[k], 1e-6) << name << " element " << element << " component " << k;
        }
    }

    // The strings table comes first because the source and the node keep using its address;
    // members are destroyed in reverse order.
    StringsTable strings;
    sop_test::SourceSop source{&strings};
    Normal normal{3, TrackedString("normal1"), &strings, 0};
};

TEST_F(NormalTest, DefaultsGiveEachFaceItsOwnVertexNormals) {
    cook();
    const geo::Attribute* n = out().findAttribute(AttributeOwner::Vertex, "N");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->typeInfo, 4);
    EXPECT_EQ(n->storage, geo::Storage::Float);
    // One normal per primitive, in primitive order. Every face has four vertices numbered in
    // sequence, so vertex v belongs to primitive v / 4: vertex 20 is on primitive 5, facing +x.
    const std::vector<std::vector<double>> faces = {{0, 0, -1}, {0, 0, 1},  {0, -1, 0},
                                                    {0, 1, 0},  {-1, 0, 0}, {1, 0, 0}};
    for (int64_t v = 0; v < 24; ++v) {
        expectValue(AttributeOwner::Vertex, v, faces[v / 4]);
    }
    EXPECT_EQ(normal.inputLabel(0), "Geometry to add normals to");
}

struct OwnerCase {
    const char* name;
    int type;
    AttributeOwner owner;
    int64_t element;
    std::vector<double> expected;
};

class NormalOwnerTest : public NormalTest, public testing::WithParamInterface<OwnerCase> {};

TEST_P(NormalOwnerTest, WritesOnlyTheChosenOwner) {
    const OwnerCase& c = GetParam();
    // Old values of 7 sit on two owners at once. The chosen one must be overwritten and the other
    // removed, since a leftover attribute of the same name would compete with the new normals.
    addInput(AttributeOwner::Point, "N", geo::Storage::Float, {7, 7, 7});
    addInput(AttributeOwner::Vertex, "N", geo::Storage::Float, {7, 7, 7});
    setParm(normal, "type", 0, c.type);
    cook();
    expectValue(c.owner, c.element, c.expected);
    for (const AttributeOwner owner :
         {AttributeOwner::Point, AttributeOwner::Vertex, AttributeOwner::Primitive, AttributeOwner::Detail}) {
        EXPECT_EQ(out().findAttribute(owner, "N") != nullptr, owner == c.owner) << static_cast<int>(owner);
    }
}

// Points 0 and 6 are opposite corners, hence the opposite signs. The detail normal of a closed
// cube is zero because its faces cancel in pairs.
INSTANTIATE_TEST_SUITE_P(
    Owners, NormalOwnerTest,
    testing::Values(OwnerCase{"Points", 0, AttributeOwner::Point, 0, {-kThird, -kThird, -kThird}},
                    OwnerCase{"PointsFar", 0, AttributeOwner::Point, 6, {kThird, kThird, kThird}},
                    OwnerCase{"Vertices", 1, AttributeOwner::Vertex, 20, {1, 0, 0}},
                    OwnerCase{"Primitives", 2, AttributeOwner::Primitive, 3, {0, 1, 0}},
                    OwnerCase{"DetailOfAClosedCube", 3, AttributeOwner::Detail, 0, {0, 0, 0}}),
    [](const testing::TestParamInfo<OwnerCase>& info) { return info.param.name; });

TEST_F(NormalTest, ZeroComputedNormalsKeepOrReverseTheOldValue) {
    // A polyline after the cube has no face normal.
    normals_test::setPrims(input(), {{{0, 1, 2, 3}}, {{4, 7, 6, 5}}, {{0, 1}, false}});
    // Added after the primitives were replaced, so that the polyline, primitive 2, has an old
    // value to keep.
    addInput(AttributeOwner::Primitive, "N", geo::Storage::Float, {5, 5, 5});
    addInput(AttributeOwner::Detail, "N", geo::Storage::Float, {1, 2, 3});
    struct Case {
        int type;
        bool keep, reverse;
        AttributeOwner owner;
        int64_t element;
        std::vector<double> expected;
    };
    // Keeping applies only where the computed normal is zero, and reversal comes on top of either
    // value. Primitive 1 has a real normal of (0, 0, 1), so keep and reverse give (0, 0, -1) and
    // its old 5s are ignored. The detail is zero because the two faces point in opposite ways.
    const Case cases[] = {
        {2, true, false, AttributeOwner::Primitive, 2, {5, 5, 5}},
        {2, true, true, AttributeOwner::Primitive, 2, {-5, -5, -5}},
        {2, false, false, AttributeOwner::Primitive, 2, {0, 0, 0}},
        {2, true, true, AttributeOwner::Primitive, 1, {0, 0, -1}},
        {3, true, false, AttributeOwner::Detail, 0, {1, 2, 3}},
        {3, true, true, AttributeOwner::Detail, 0, {-1, -2, -3}},
        {3, false, false, AttributeOwner::Detail, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "type " << c.type << " keep " << c.keep << " reverse " << c.reverse);
        setParm(normal, "type", 0, c.type);
        setParm(normal, "origifzero", 0, c.keep);
        setParm(normal, "reverse", 0, c.reverse);
        cook();
        expectValue(c.owner, c.element, c.expected);
    }
}

TEST_F(NormalTest, DetailOfAnOpenBoxIsItsMissingSide) {
    normals_test::setPrims(input(),
                           {{{0, 1, 2, 3}}, {{0, 4, 5, 1}}, {{3, 2, 6, 7}}, {{0, 3, 7, 4}}, {{1, 5, 6, 2}}});
    setParm(normal, "type", 0, 3);
    setParm(normal, "method", 0, 2);
    cook();
    // The four sides cancel in pairs and leave the normal of primitive 0, (0, 0, -1). That is also
    // the negative of the absent face's normal, as all six would sum to zero.
    expectValue(AttributeOwner::Detail, 0, {0, 0, -1});
}

TEST_F(NormalTest, AttributeNames) {
    struct Case {
        bool override;
        const char* name;
        const char* failure;
    };
    // The name is checked only while the override is on, so "my-N" passes with it off. The
    // accepted "myN" has to stay last, because the check after the loop reads the output of the
    // final cook.
    const Case cases[] = {{true, "", "Invalid attribute name."},
                          {true, "1N", "Invalid attribute name."},
                          {true, "my-N", "Invalid attribute name."},
                          {false, "my-N", "no failure"},
                          {true, "myN", "no failure"}};
    for (const Case& c : cases) {
        setParm(normal, "overridenormal", 0, c.override);
        setString("normalattrib", c.name);
        EXPECT_EQ(failure(), c.failure) << c.name;
    }
    EXPECT_NE(out().findAttribute(AttributeOwner::Vertex, "myN"), nullptr);
    // A failed cook leaves the input's copy unchanged.
    setString("normalattrib", "1N");
    // Called for its effect on the output; the message was already compared in the loop.
    failure();
    EXPECT_EQ(out().findAttribute(AttributeOwner::Vertex, "myN"), nullptr);
    EXPECT_EQ(out().pointCount(), 8);
}

TEST_F(NormalTest, MissingInputFails) {
    Normal alone{4, TrackedString("normal2"), &strings, 0};
    EXPECT_EQ(cookFailure(alone), "Not enough sources specified.");
    // With nothing to copy, the output stays empty.
    EXPECT_EQ(alone.outputGeo(0)->pointCount(), 0);
}

TEST_F(NormalTest, PositionsCanBeOverwritten) {
    setParm(normal, "overridenormal", 0, 1);
    setString("normalattrib", "P");
    setParm(normal, "type", 0, 0);
    cook();
    // Point 6 gets the same diagonal as when the result goes to "N", so the normals were computed
    // from the positions as they were on the input.
    expectValue(AttributeOwner::Point, 6, {kThird, kThird, kThird}, "P");
}

TEST_F(NormalTest, VertexGroupChangesOnlyItsMembers) {
    // The vertices of primitive 0.
    setString("group", "0");
    setParm(normal, "grouptype", 0, 4);
    // A new attribute: members get their face's normal, the others their
    // point's normal.
    cook();
    // Vertex 0 is a member and gets the flat normal of its face. Vertices 4 and 20 are the first
    // corners of primitives 1 and 5, and get the diagonal normals of their points.
    expectValue(AttributeOwner::Vertex, 0, {0, 0, -1});
    expectValue(AttributeOwner::Vertex, 4, {-kThird, -kThird, kThird});
    expectValue(AttributeOwner::Vertex, 20, {kThird, -kThird, -kThird});
    // An existing attribute: the others keep their values.
    addInput(AttributeOwner::Vertex, "N", geo::Storage::Float, {9, 9, 9});
    cook();
    // Vertex 3 is the last corner of primitive 0 and vertex 4 the first of primitive 1, so the two
    // checks sit on either side of the group's border.
    expectValue(AttributeOwner::Vertex, 3, {0, 0, -1});
    expectValue(AttributeOwner::Vertex, 4, {9, 9, 9});
}

TEST_F(NormalTest, ExistingVertexNormalsSmoothOnlyAcrossSelectedPrimitives) {
    setParm(normal, "type", 0, 2);
    cook();
    std::vector<std::vector<double>> faces;
    for (int64_t prim = 0; prim < 6; ++prim) {
        // Face normals are copied out of a first cook to serve as the reference, before the next
        // cook replaces the output.
        faces.push_back(value(AttributeOwner::Primitive, prim));
    }
    setParm(normal, "type", 0, 1);
    // At 180 degrees no edge is sharp enough to split, so only the selection limits which faces
    // are averaged.
    setParm(normal, "cuspangle", 0, 180);
    addInput(AttributeOwner::Vertex, "N", geo::Storage::Float, {9, 9, 9});
    // Three faces of a cube: at least two share an edge.
    const int64_t selected[] = {0, 1, 2};
    setString("group", "0 1 2");
    setParm(normal, "grouptype", 0, 4);
    cook();
    // Tells whether a primitive touches a point by walking its run of vertices and looking up the
    // point of each. Corners of different faces are separate vertices, so only their points can be
    // compared.
    const auto hasPoint = [&](int64_t prim, int64_t point) {
        const geo::PrimitiveInfo info = out().primitiveInfo(prim);
        for (int32_t i = 0; i < info.vertexCount; ++i) {
            if (out().vertexPoint.get(info.start + i, 0) == point) {
                return true;
            }
        }
        return false;
    };
    for (int64_t prim = 0; prim < 6; ++prim) {
        const geo::PrimitiveInfo info = out().primitiveInfo(prim);
        for (int32_t i = 0; i < info.vertexCount; ++i) {
            const int64_t v = info.start + i;
            if (prim > 2) {
                expectValue(AttributeOwner::Vertex, v, {9, 9, 9});
                continue;
            }
            // The expected normal adds the selected faces that meet at this vertex's point. At
            // point 0 these are primitives 0 and 2, so (0, 0, -1) + (0, -1, 0) has length √2 and
            // gives about (0, -0.707, -0.707).
            std::vector<double> sum(3, 0.0);
            for (const int64_t q : selected) {
                if (hasPoint(q, out().vertexPoint.get(v, 0))) {
                    for (int k = 0; k < 3; ++k) {
                        sum[k] += faces[q][k];
                    }
                }
            }
            // Cannot be zero: the vertex's own face is always in the sum, and the only opposite
            // pair, primitives 0 and 1, shares no point.
            const double length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
            expectValue(AttributeOwner::Vertex, v, {sum[0] / length, sum[1] / length, sum[2] / length});
        }
    }
}

TEST_F(NormalTest, BadGroupFailsWithTheSelectionsMessage) {
    setString("group", "@x");
    setParm(normal, "grouptype", 0, 3);
    setParm(normal, "type", 0, 0);
    EXPECT_EQ(failure(), "Unsupported group pattern: @x");
    EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "N"), nullptr);
}

TEST_F(NormalTest, ModifyingInPlace) {
    struct Case {
        const char* name;
        geo::Storage storage;
        std::vector<double> before;
        bool normalize, reverse;
        std::vector<double> after;
    };
    // Reversal covers all components, the fourth included. Normalizing divides by the length, so
    // (3, 0, 4) of length 5 becomes (0.6, 0, 0.8); a zero vector is left as it is, and so are
    // integers. With both switches on, (0, 2, 0) ends as (0, -1, 0).
    const Case cases[] = {
        {"ReverseFourFloats", geo::Storage::Float, {1, 2, 3, 4}, false, true, {-1, -2, -3, -4}},
        {"IntegerStays", geo::Storage::Int, {1, 2, 3}, true, true, {1, 2, 3}},
        {"NormalizeDouble", geo::Storage::Double, {3, 0, 4}, true, false, {0.6, 0, 0.8}},
        {"ZeroStaysZero", geo::Storage::Float, {0, 0, 0}, true, false, {0, 0, 0}},
        {"NormalizeAndReverse", geo::Storage::Float, {0, 2, 0}, true, true, {0, -1, 0}},
        {"NeitherChangesNothing", geo::Storage::Float, {3, 0, 4}, false, false, {3, 0, 4}},
    };
    setParm(normal, "docompute", 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Storage and tuple size change from case to case, so the old attribute is removed before
        // one of the new kind is added.
        input().attributes(AttributeOwner::Point).remove("N");
        addInput(AttributeOwner::Point, "N", c.storage, c.before);
        setParm(normal, "normalize", 0, c.normalize);
        setParm(normal, "reverse", 0, c.reverse);
        cook();
        for (int64_t p = 0; p < 8; ++p) {
            expectValue(AttributeOwner::Point, p, c.after);
        }
        EXPECT_EQ(out().findAttribute(AttributeOwner::Vertex, "N"), nullptr);
    }
}

TEST_F(NormalTest, ModifyingFindsTheOwnerAndHonoursTheGroup) {
    setParm(normal, "docompute", 0, 0);
    setParm(normal, "reverse", 0, 1);
    cook();
    // Without any normal attribute to modify, the cook succeeds and creates none.
    EXPECT_EQ(out().findAttribute(AttributeOwner::Vertex, "N"), nullptr);
    // The type parameter is still at its default, which computes vertex normals, yet the attribute
    // is found on the primitives.
    addInput(AttributeOwner::Primitive, "N", geo::Storage::Float, {1, 0, 0});
    setString("group", "2 4");
    setParm(normal, "grouptype", 0, 4);
    cook();
    for (int64_t prim = 0; prim < 6; ++prim) {
        expectValue(AttributeOwner::Primitive, prim, {prim == 2 || prim == 4 ? -1.0 : 1.0, 0, 0});
    }
}

TEST_F(NormalTest, ReleasedBuffersAreRebuilt) {
    cook();
    normal.releaseCookBuffers();
    EXPECT_EQ(normal.patternScratch(), nullptr);
    setParm(normal, "reverse", 0, 1);
    cook();
    // Reversing in between makes the expected value differ from the first cook's (0, 0, -1), so a
    // stale output would not pass.
    expectValue(AttributeOwner::Vertex, 0, {0, 0, 1});
}

}  // namespace
}  // namespace zv
