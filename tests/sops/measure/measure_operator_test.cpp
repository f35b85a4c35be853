/*
 * Cooks a Measure node on small geometry with known answers and checks attribute values, names,
 * groups, failure messages and repeatability. The fixture owns a source node whose output each
 * test edits directly before cooking, and it reads results only from the measuring node's own
 * output. Most expectations can be worked out by hand from a unit cube or from squares of growing
 * side. Parameters keep their values between cooks within a test, so later steps build on the
 * settings of earlier ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <tbb/global_control.h>

#include "core/cook_error.h"
#include "core/strings_table.h"
#include "geo/normals/normals_test_geometry.h"
#include "nodes/params/parm.h"
#include "nodes/params/type_codes.h"
#include "sops/measure/measure.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using sop_test::cookFailure;
using sop_test::setParm;

// Measure parameter values used below.
constexpr int kPoints = 0;
constexpr int kCurvature = 4;
constexpr int kBoundaryIntegral = 7;
constexpr int kGradient = 5;

class MeasureOperatorTest : public testing::Test {
public:
    // Also called by hand from the failure test, once per case, to rebuild the cube and connect
    // the source again.
    void SetUp() override {
        normals_test::buildCube(input());
        ASSERT_TRUE(measure.connect(0, &source, 0));
    }

    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *measure.outputGeo(0); }

    // The assertion returns from this helper alone; after a throw the calling test carries on and
    // reads whatever output is there.
    void cook() { ASSERT_NO_THROW(measure.cook()); }

    std::string failure() { return cookFailure(measure); }

    void set(const char* name, double value, int component = 0) { setParm(measure, name, component, value); }

    // Writes component 0. An unknown name fails the test and returns before the null parameter is
    // used.
    void setString(const char* name, const char* text) {
        params::Parm* parm = measure.findParm(name);
        ASSERT_NE(parm, nullptr) << name;
        parm->setString(0, TrackedString(text));
    }

    void addPointAttribute(const char* name, geo::Storage storage, int64_t size) {
        input().addAttribute(AttributeOwner::Point, name, storage, size, 0, nullptr);
    }

    // Separate squares in the XY plane, square r of side r + 1 at x = 10 r.
    void buildSeparateSquares(int count) {
        // Square 2, for example, has side 3 and spans x from 20 to 23, so its area is 9. No points
        // are shared between squares, which makes every one a separate piece.
        std::vector<math::Vec3<float>> points;
        std::vector<normals_test::Prim> prims;
        for (int r = 0; r < count; ++r) {
            const auto side = static_cast<float>(r + 1);
            const auto x = static_cast<float>(10 * r);
            // Taken before the insert, so it is the index of this square's first corner: 0, 4, 8
            // and so on.
            const int64_t first = static_cast<int64_t>(points.size());
            points.insert(points.end(), {{x, 0, 0}, {x + side, 0, 0}, {x + side, side, 0}, {x, side, 0}});
            prims.push_back({{first, first + 1, first + 2, first + 3}});
        }
        normals_test::build(input(), points, prims);
    }

    double value(AttributeOwner owner, int64_t element, const char* name, int64_t k = 0) const {
        const geo::Attribute* a = out().findAttribute(owner, name);
        // A missing attribute gives a huge negative number that no expected value comes near, so
        // the comparison fails without a null being dereferenced.
        return a ? a->getAsDouble(element, k) : -1e300;
    }

    // The source and the node both take a pointer to the strings table, so it is declared first
    // and destroyed last. The source likewise outlives the node connected to it.
    StringsTable strings;
    sop_test::SourceSop source{&strings};
    Measure measure{3, TrackedString("measure1"), &strings, 0};
};

TEST_F(MeasureOperatorTest, DefaultsWriteEachPrimitiveArea) {
    cook();
    const geo::Attribute* area = out().findAttribute(AttributeOwner::Primitive, "area");
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->storage, geo::Storage::Float);
    EXPECT_EQ(area->tupleSize, 1);
    for (int64_t r = 0; r < 6; ++r) {
        EXPECT_FLOAT_EQ(value(AttributeOwner::Primitive, r, "area"), 1);
    }
    EXPECT_EQ(out().findAttribute(AttributeOwner::Detail, "totalarea"), nullptr);
    // Only the single cook above is counted; connecting the input does not cook the node.
    EXPECT_EQ(measure.cookCount(), 1);
}

TEST_F(MeasureOperatorTest, WidthDefaultsToSixAndClampsAtZero) {
    const params::Parm* width = measure.findParm("width");
    ASSERT_NE(width, nullptr);
    // The stored value is read directly here, while the check after the write goes through
    // evalNumeric, where -3 comes out as 0.
    EXPECT_EQ(width->values[0], 6);
    setParm(measure, "width", 0, -3);
    EXPECT_EQ(width->evalNumeric(0), 0);
}

TEST_F(MeasureOperatorTest, EachFailureHasItsMessage) {
    struct Case {
        const char* name;
        void (*setup)(MeasureOperatorTest&);
        const char* message;
    };
    // Each setup changes just what its failure needs. The string attribute for positions has three
    // components, so its storage is what gets it refused and not its size.
    const Case cases[] = {
        {"custom position missing",
         [](MeasureOperatorTest& t) {
             t.set("usecustompos", 1);
             t.setString("posattrib", "rest");
         },
         "Invalid position attribute 'rest'."},
        {"custom position too short",
         [](MeasureOperatorTest& t) {
             t.addPointAttribute("uv", geo::Storage::Float, 2);
             t.set("usecustompos", 1);
             t.setString("posattrib", "uv");
         },
         "Invalid position attribute 'uv'."},
        {"custom position of strings",
         [](MeasureOperatorTest& t) {
             t.addPointAttribute("name", geo::Storage::String, 3);
             t.set("usecustompos", 1);
             t.setString("posattrib", "name");
         },
         "Invalid position attribute 'name'."},
        {"source missing",
         [](MeasureOperatorTest& t) {
             t.set("measure", kGradient);
             t.setString("srcattrib", "heat");
         },
         "Invalid source attribute 'heat'."},
        {"source of strings",
         [](MeasureOperatorTest& t) {
             t.addPointAttribute("name", geo::Storage::String, 1);
             t.set("measure", kGradient);
             t.setString("srcattrib", "name");
         },
         "Invalid source attribute 'name'."},
        {"tangent part of a two-component source",
         [](MeasureOperatorTest& t) {
             // Component 3 selects the whole attribute instead of one component. With
             // integrationmode 1 the whole must be a three-component vector, so two components
             // fail here, while the same source in mode 0 cooks and gives one value.
             t.addPointAttribute("uv", geo::Storage::Float, 2);
             t.set("measure", kBoundaryIntegral);
             t.set("integrationmode", 1);
             t.set("srccomp", 3);
             t.setString("srcattrib", "uv");
         },
         "Source attribute must be vector3. "},
        {"bad group pattern", [](MeasureOperatorTest& t) { t.setString("group", "@x"); },
         "Unsupported group pattern: @x"},
    };
    for (const Case& c : cases) {
        // Parameters outlive a case, so the switches are put back before the next setup runs.
        // Otherwise the custom position of an early case would still fail first and hide the
        // message of a later one.
        SetUp();
        set("usecustompos", 0);
        set("measure", 1);
        set("integrationmode", 0);
        set("srccomp", 0);
        setString("group", "");
        c.setup(*this);
        EXPECT_EQ(failure(), c.message) << c.name;
        // The output keeps the copied input without the measured attribute.
        EXPECT_EQ(out().primitiveCount(), 6) << c.name;
        EXPECT_EQ(out().findAttribute(AttributeOwner::Primitive, "area"), nullptr) << c.name;
    }

    // A second node without any connection, because the fixture's own node is connected in SetUp.
    Measure unconnected{4, TrackedString("measure2"), &strings, 0};
    EXPECT_EQ(cookFailure(unconnected), "Not enough sources specified.");
}

TEST_F(MeasureOperatorTest, TwoComponentSourceGivesOneValueFromComponentZero) {
    geo::Attribute* uv =
        input().addAttribute(AttributeOwner::Point, "uv", geo::Storage::Float, 2, 0, nullptr);
    // The two components hold different constants on all eight cube points, so the result tells
    // which one was read: 3 comes from component 0, 5 would come from component 1.
    for (int64_t p = 0; p < 8; ++p) {
        uv->setFromDouble(p, 0, 3);
        uv->setFromDouble(p, 1, 5);
    }
    set("measure", kBoundaryIntegral);
    set("srccomp", 3);
    setString("srcattrib", "uv");
    cook();
    const geo::Attribute* a = out().findAttribute(AttributeOwner::Primitive, "area");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->tupleSize, 1);
    EXPECT_FLOAT_EQ(value(AttributeOwner::Primitive, 2, "area"), 3);
}

TEST_F(MeasureOperatorTest, OutputAndTotalNames) {
    struct Case {
        const char* output;
        const char* total;
        bool outputWritten;
        bool totalWritten;
    };
    // The two names are judged separately and a refused name is skipped without failing the cook.
    // "P" is refused for the primitive output yet accepted for the detail total, and "size" is
    // written although "bad name" beside it is not.
    const Case cases[] = {
        {"area", "totalarea", true, true}, {"P", "P", false, true},   {"", "sum_1", false, true},
        {"1a", "1a", false, false},        {"a-b", "", false, false}, {"size", "bad name", true, false},
    };
    set("usetotalattrib", 1);
    for (const Case& c : cases) {
        setString("attribname", c.output);
        setString("totalattribname", c.total);
        cook();
        EXPECT_EQ(out().findAttribute(AttributeOwner::Primitive, c.output) != nullptr, c.outputWritten)
            << c.output;
        const geo::Attribute* total = out().findAttribute(AttributeOwner::Detail, c.total);
        EXPECT_EQ(total != nullptr, c.totalWritten) << c.total;
        if (total && c.totalWritten) {
            // Six unit faces add up to 6. The sum is also right in rows where the per-primitive
            // output is refused, so the total does not depend on that attribute being written.
            EXPECT_FLOAT_EQ(static_cast<float>(total->getAsDouble(0, 0)), 6) << c.total;
        }
    }
    // Points also drop a vertex attribute of the output name.
    input().addAttribute(AttributeOwner::Vertex, "area", geo::Storage::Float, 1, 0, nullptr);
    set("grouptype", kPoints);
    setString("attribname", "area");
    cook();
    EXPECT_EQ(out().findAttribute(AttributeOwner::Vertex, "area"), nullptr);
    EXPECT_NE(out().findAttribute(AttributeOwner::Point, "area"), nullptr);
}

TEST_F(MeasureOperatorTest, RangeGroupAddsToAnExistingGroup) {
    buildSeparateSquares(4);  // areas 1, 4, 9, 16
    geo::ElementGroup* existing = input().addGroup(AttributeOwner::Primitive, "inrange", false, false);
    ASSERT_NE(existing, nullptr);
    // Square 0 has area 1, outside the range 3 to 10 set below, so it can be in the result only
    // because it was a member beforehand.
    existing->add(0);
    set("userangegroup", 1);
    set("usecenterwidth", 0);
    set("userangemin", 1);
    set("rangemin", 3);
    set("userangemax", 1);
    set("rangemax", 10);
    cook();
    // Index 2 is the table of primitive groups.
    const geo::ElementGroup* group = out().groupTables[2].find("inrange");
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->contains(0));
    // Areas 4 and 9 lie between 3 and 10 and join the group; 16 stays out.
    EXPECT_TRUE(group->contains(1));
    EXPECT_TRUE(group->contains(2));
    EXPECT_FALSE(group->contains(3));

    // A new group by centre and width: median 9, MAD 5 (deviations 8, 5, 0, 7).
    setString("rangegroup", "middle");
    set("userangemin", 0);
    set("userangemax", 0);
    set("usecenterwidth", 1);
    set("width", 1);
    cook();
    const geo::ElementGroup* middle = out().groupTables[2].find("middle");
    ASSERT_NE(middle, nullptr);
    EXPECT_FALSE(middle->contains(0));
    // Area 4 would pass the earlier limits of 3 and 10, so its absence shows that they no longer
    // count once both switches are off.
    EXPECT_FALSE(middle->contains(1));
    EXPECT_TRUE(middle->contains(2));
    EXPECT_FALSE(middle->contains(3));
}

TEST_F(MeasureOperatorTest, BakeClampsAndRemapsTheRange) {
    buildSeparateSquares(4);  // areas 1, 4, 9, 16
    set("bakeintooutput", 1);
    set("usecenterwidth", 0);
    set("userangemin", 1);
    set("rangemin", 2);
    set("userangemax", 1);
    set("rangemax", 10);
    cook();
    // Area 1 is raised to 2 and 16 is lowered to 10, while 4 and 9 are already inside and stay.
    const double clamped[] = {2, 4, 9, 10};
    for (int64_t r = 0; r < 4; ++r) {
        EXPECT_FLOAT_EQ(value(AttributeOwner::Primitive, r, "area"), clamped[r]) << r;
    }
    // Observed range [2, 10] onto [0, 1].
    set("useremaprange", 1);
    cook();
    // Each clamped value v becomes (v - 2) / 8: 4 gives 2 / 8 = 0.25 and 9 gives 7 / 8. The areas
    // are measured again from the input, so the previous bake leaves no trace.
    const double remapped[] = {0, 0.25, 7.0 / 8, 1};
    for (int64_t r = 0; r < 4; ++r) {
        EXPECT_FLOAT_EQ(value(AttributeOwner::Primitive, r, "area"), remapped[r]) << r;
    }
    // The centroid has no range: nothing is baked.
    set("measure", 3);
    setString("attribname", "c");
    cook();
    // Square 3 spans x from 30 to 34, so its centre is at 32. Clamping would have given 10 and
    // remapping at most 1.
    EXPECT_FLOAT_EQ(value(AttributeOwner::Primitive, 3, "c", 0), 32);
}

TEST_F(MeasureOperatorTest, CurvatureIsTheSameOnOneThreadAndOnAll) {
    // A displaced grid large enough to split into many tasks.
    constexpr int kSide = 120;
    std::vector<math::Vec3<float>> points;
    for (int j = 0; j <= kSide; ++j) {
        for (int i = 0; i <= kSide; ++i) {
            const float x = static_cast<float>(i) / kSide;
            const float y = static_cast<float>(j) / kSide;
            // The waves bend the sheet differently from place to place; a flat grid would have
            // zero curvature everywhere and leave nothing to compare.
            points.push_back({x, y, 0.1f * std::sin(7 * x) * std::cos(5 * y)});
        }
    }
    std::vector<normals_test::Prim> prims;
    for (int j = 0; j < kSide; ++j) {
        for (int i = 0; i < kSide; ++i) {
            // A row holds kSide + 1 = 121 points, so the quad at i = 2, j = 1 starts at 123 and
            // uses 123, 124, 245 and 244, going round its border.
            const int64_t a = j * (kSide + 1) + i;
            prims.push_back({{a, a + 1, a + kSide + 2, a + kSide + 1}});
        }
    }
    normals_test::build(input(), points, prims);
    set("measure", kCurvature);
    for (const int type : {1, 2}) {
        for (const int grouptype : {0, 1}) {
            set("curvaturetype", type);
            set("grouptype", grouptype);
            set("principalreportas", type == 2 ? 2 : 0);
            const AttributeOwner owner = grouptype == 0 ? AttributeOwner::Point : AttributeOwner::Primitive;
            std::vector<float> one;
            {
                // The limit holds while this object lives. The block ends before the second cook,
                // which then runs with the usual number of threads.
                tbb::global_control single(tbb::global_control::max_allowed_parallelism, 1);
                cook();
                const auto& a =
                    std::get<geo::PageAttribute<float>>(out().findAttribute(owner, "area")->values);
                for (int64_t e = 0; e < out().attributes(owner).elementCount; ++e) {
                    for (int k = 0; k < a.tupleSize(); ++k) {
                        // The values are copied because the next cook writes the node's output
                        // again.
                        one.push_back(a.get(e, k));
                    }
                }
            }
            cook();
            // Looked up afresh, since a reference taken before the cook may no longer point at the
            // current attribute. Asking for float pages throws if the output has another storage.
            const auto& a = std::get<geo::PageAttribute<float>>(out().findAttribute(owner, "area")->values);
            size_t i = 0;
            bool nonZero = false;
            for (int64_t e = 0; e < out().attributes(owner).elementCount; ++e) {
                for (int k = 0; k < a.tupleSize(); ++k, ++i) {
                    const float v = a.get(e, k);
                    // Comparing bytes is stricter than comparing floats: 0 and -0 count as
                    // different, and a NaN matches only the same bit pattern. The index i follows
                    // the element and component order in which the first run was stored.
                    ASSERT_EQ(std::memcmp(&v, &one[i], sizeof v), 0) << "type " << type << " element " << e;
                    nonZero = nonZero || v != 0;
                }
            }
            // Two outputs full of zeros would match as well, so at least one value must differ
            // from zero.
            EXPECT_TRUE(nonZero);
        }
    }
}

TEST_F(MeasureOperatorTest, ReleasedBuffersAreMadeAgain) {
    set("measure", kCurvature);
    cook();
    measure.releaseCookBuffers();
    // The null pointer confirms that the release took effect; the cook after it therefore has to
    // work without the old buffers.
    EXPECT_EQ(measure.patternScratch(), nullptr);
    cook();
    EXPECT_NE(out().findAttribute(AttributeOwner::Primitive, "area"), nullptr);
}

}  // namespace
}  // namespace zv
