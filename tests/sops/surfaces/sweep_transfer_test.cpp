/*
 * Checks how attribute values and groups travel from the cross sections and the backbone onto a
 * swept surface. The fixture wires two polyline sources into a Sweep node; a test adds attributes
 * or groups to their outputs, sets parameters, cooks and reads the result through out().
 * Cross-section values are moved by the backbone's frames according to tuple size and type code,
 * while backbone values are copied as they are. With the fixture's own curves, output points 0 and
 * 1 form row 0 and points 2 and 3 form row 1, and many expected numbers rest on that layout. Where
 * a test replaces a source's polylines, it adds the attributes it needs there afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/math/quaternion.h"
#include "core/strings_table.h"
#include "sops/sop_test_support.h"
#include "sops/surfaces/sweep.h"

namespace zv {
namespace {

using sop_test::cookFailure;
using sop_test::setParm;
using sop_test::setPolylines;
using sop_test::setText;
using sop_test::tupleOf;

using geo::AttributeOwner;
using geo::Storage;

// Type codes passed as an attribute's info. Vectors go through the frame, normals through its
// normal matrix, colours are copied, and quaternions are multiplied with the frame's quaternion.
constexpr int32_t kInfoVector = 3;
constexpr int32_t kInfoNormal = 4;
constexpr int32_t kInfoColor = 5;
constexpr int32_t kInfoQuaternion = 6;

// Returns the attribute so that it can be filled in the same statement. With info left at 0 a
// triple counts as plain numbers, which the sweep copies without transforming.
geo::Attribute* add(geo::Detail& d, AttributeOwner owner, const char* name, Storage storage, int64_t size,
                    int32_t info = 0) {
    return d.addAttribute(owner, name, storage, size, info, nullptr);
}

// Writes the first v.size() components of element e, converted to the attribute's storage; v must
// not be longer than the tuple. Other elements are left alone.
void setTuple(geo::Attribute* a, int64_t e, const std::vector<double>& v) {
    for (size_t c = 0; c < v.size(); ++c) {
        a->setFromDouble(e, static_cast<int64_t>(c), v[c]);
    }
}

// Sizes are asserted first because the loop indexes both vectors. A failed assert leaves only this
// helper, not the calling test. A tolerance of 0 asks for equal values.
void expectTuple(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance,
                 const std::string& what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t c = 0; c < expected.size(); ++c) {
        EXPECT_NEAR(actual[c], expected[c], tolerance) << what << " component " << c;
    }
}

// A backbone of two points up z whose frames scale x by 3 (point
// transforms, tangents ignored), and one open cross section of two points
// along x.
class SweepTransferTest : public testing::Test {
protected:
    // Both sources are single open lines of one edge, so the surface starts out as one quad with
    // four points. Tests that need other curves replace the polylines and keep these connections.
    void SetUp() override {
        setPolylines(*backbone.output(), {{0, 0, 0}, {0, 0, 1}}, {{0, 1}});
        setPolylines(*cross.output(), {{0, 0, 0}, {1, 0, 0}}, {{0, 1}});
        node.connect(0, &backbone, 0);
        node.connect(1, &cross, 0);
        setParm(node, "tangenttype", 0, 4);
        setParm(node, "stretcharoundturns", 0, 0);
    }
    // Writes the same diagonal matrix to both backbone points. With an s of 3, section point (1,
    // 0, 0) lands at (3, 0, 0) in row 0, while a normal has its x divided by 3.
    void scaleFramesInX(double s) {
        geo::Attribute* t = add(*backbone.output(), AttributeOwner::Point, "transform", Storage::Float, 9, 7);
        for (int64_t p = 0; p < 2; ++p) {
            setTuple(t, p, {s, 0, 0, 0, 1, 0, 0, 0, 1});
        }
    }
    // Frames of a quarter turn about z; returns its quaternion.
    math::Quat quarterTurnFrames() {
        // Read with row vectors, x turns onto y and y onto -x.
        const double rows[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
        geo::Attribute* t = add(*backbone.output(), AttributeOwner::Point, "transform", Storage::Float, 9, 7);
        for (int64_t p = 0; p < 2; ++p) {
            setTuple(t, p, std::vector<double>(rows, rows + 9));
        }
        // Built from the same nine numbers as the attribute, so the expected values use the math
        // library's own quaternion for this matrix, sign included.
        math::Mat3<double> m;
        std::copy(rows, rows + 9, m.m);
        return math::quaternionOf(m);
    }
    // Fetched anew on each call, so after a second cook it reads the new result. It needs a cook
    // first.
    const geo::Detail& out() const { return *node.outputGeo(0); }

    StringsTable strings;
    sop_test::SourceSop backbone{&strings, 7};
    sop_test::SourceSop cross{&strings, 8};
    Sweep node{1, TrackedString("sweep1"), &strings, 0};
};

TEST_F(SweepTransferTest, FloatValuesFollowTheirKind) {
    scaleFramesInX(3);
    geo::Detail& c = *cross.output();
    // A normal needs the inverse transpose to stay perpendicular to a stretched surface, hence its
    // x is divided by 3 while the vector on the next line has its x multiplied by 3.
    setTuple(add(c, AttributeOwner::Point, "N", Storage::Float, 3, kInfoNormal), 0, {2, 0, 2});
    setTuple(add(c, AttributeOwner::Point, "v", Storage::Float, 3, kInfoVector), 0, {1, 1, 0});
    setTuple(add(c, AttributeOwner::Point, "Cd", Storage::Float, 3, kInfoColor), 0, {1, 0.5, 0.25});
    setTuple(add(c, AttributeOwner::Point, "d", Storage::Double, 3, kInfoVector), 0, {0.5, 0, 0});
    ASSERT_EQ(cookFailure(node), "no failure");
    ASSERT_EQ(out().pointCount(), 4);
    // The section's point 0 becomes output points 0 and 2 (rows 0 and 1);
    // the normal matrix scales x by 1/3 and the length is not restored.
    for (const int64_t p : {0, 2}) {
        const std::string at = "point " + std::to_string(p);
        expectTuple(tupleOf(out(), AttributeOwner::Point, "N", p), {2.0 / 3, 0, 2}, 1e-6, "N " + at);
        expectTuple(tupleOf(out(), AttributeOwner::Point, "v", p), {3, 1, 0}, 1e-6, "v " + at);
        expectTuple(tupleOf(out(), AttributeOwner::Point, "Cd", p), {1, 0.5, 0.25}, 0, "Cd " + at);
        expectTuple(tupleOf(out(), AttributeOwner::Point, "d", p), {1.5, 0, 0}, 1e-12, "d " + at);
    }
    // Positions are points under the frames.
    expectTuple(tupleOf(out(), AttributeOwner::Point, "P", 1), {3, 0, 0}, 1e-6, "P 1");
    expectTuple(tupleOf(out(), AttributeOwner::Point, "P", 3), {3, 0, 1}, 1e-6, "P 3");
    // The type code has to come along too, or nodes further down could no longer tell N from a
    // plain triple.
    EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "N")->typeInfo, kInfoNormal);
}

// Value kinds by tuple size and type under frames scaling x by 3 and
// moving row 1 up z: a point-typed triple is a point, nines and sixteens
// typed as matrices are matrices, everything else is copied.
TEST_F(SweepTransferTest, KindsByTupleSizeAndType) {
    scaleFramesInX(3);
    const std::vector<double> i3 = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const std::vector<double> m3 = {3, 0, 0, 0, 1, 0, 0, 0, 1};
    const std::vector<double> i4 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const std::vector<double> m4at0 = {3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Row vectors keep the translation in the last matrix row, so the move of 1 up z is the 1 at
    // component 14, the one place where this differs from m4at0.
    const std::vector<double> m4at1 = {3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1};
    // Size and code decide together: code 1 moves the triple pp but not the four numbers of p4,
    // and code 7 marks both a nine and a sixteen as matrices, while nine, with code 3, is copied.
    // row0 and row1 are what output points 0 and 2 must hold.
    const struct {
        const char* name;
        int32_t info;
        std::vector<double> value, row0, row1;
    } cases[] = {
        {"pp", 1, {1, 0, 0}, {3, 0, 0}, {3, 0, 1}},
        {"hp", 2, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}},
        {"p4", 1, {1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}},
        {"plain", 0, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}},
        {"st", 9, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}},
        {"mat", 8, i3, m3, m3},
        {"mat3", 7, i3, m3, m3},
        {"nine", 3, i3, i3, i3},
        {"mat4", 7, i4, m4at0, m4at1},
        {"sixteen", 0, i4, i4, i4},
    };
    // A case fills section point 0 only, and its tuple size follows from the length of its value.
    for (const auto& c : cases) {
        const auto size = static_cast<int64_t>(c.value.size());
        setTuple(add(*cross.output(), AttributeOwner::Point, c.name, Storage::Double, size, c.info), 0,
                 c.value);
    }
    ASSERT_EQ(cookFailure(node), "no failure");
    for (const auto& c : cases) {
        expectTuple(tupleOf(out(), AttributeOwner::Point, c.name, 0), c.row0, 1e-6,
                    std::string(c.name) + " row 0");
        expectTuple(tupleOf(out(), AttributeOwner::Point, c.name, 2), c.row1, 1e-6,
                    std::string(c.name) + " row 1");
    }
}

// The normal matrix diag(1/3, 1, 1) of frames scaling x by 3: normals of
// one source element keep the length it gives them, blended ones come out
// unit length, or zero.
TEST_F(SweepTransferTest, SingleNormalsKeepTheirLengthBlendedOnesAreUnit) {
    scaleFramesInX(3);
    geo::Detail& c = *cross.output();
    // The x of 3 is divided by 3, giving {1, 2, 0}; the length drops from sqrt(13) to sqrt(5) and
    // is not restored.
    setTuple(add(c, AttributeOwner::Point, "N", Storage::Float, 3, kInfoNormal), 0, {3, 2, 0});
    setTuple(add(c, AttributeOwner::Vertex, "vn", Storage::Float, 3, kInfoNormal), 1, {0, 0, 2});
    setTuple(add(c, AttributeOwner::Primitive, "pn", Storage::Float, 3, kInfoNormal), 0, {6, 0, 0});
    ASSERT_EQ(cookFailure(node), "no failure");
    for (const int64_t p : {0, 2}) {
        expectTuple(tupleOf(out(), AttributeOwner::Point, "N", p), {1, 2, 0}, 1e-6, "N " + std::to_string(p));
    }
    // Section vertex 0 was left at zero, so surface vertices taken from it read zero, and those
    // taken from vertex 1 read {0, 0, 2}, since scaling x leaves z alone. The count makes sure
    // that the zero alternative does not hide a value that never arrived.
    int sourced = 0;
    for (int64_t v = 0; v < out().vertexCount(); ++v) {
        const std::vector<double> t = tupleOf(out(), AttributeOwner::Vertex, "vn", v);
        EXPECT_TRUE(t == (std::vector<double>{0, 0, 2}) || t == (std::vector<double>{0, 0, 0})) << v;
        sourced += t[2] == 2 ? 1 : 0;
    }
    EXPECT_GT(sourced, 0);
    expectTuple(tupleOf(out(), AttributeOwner::Primitive, "pn", 0), {2, 0, 0}, 1e-6, "pn");
    // Two sections of 1 and 2 edges: the short one blends its ends at the
    // middle, output point 1.
    const struct {
        // For "turned" the halfway mean is {1, 1, 0}, the normal matrix makes it {1/3, 1, 0}, and
        // dividing by its length, sqrt(10) / 3, gives about {0.316, 0.949, 0}. For "opposite" the
        // mean is zero, has no direction to scale to unit length, and stays zero.
        const char* what;
        std::vector<double> a, b, blended;
    } cases[] = {
        {"turned", {0, 2, 0}, {2, 0, 0}, {1 / std::sqrt(10.0), 3 / std::sqrt(10.0), 0}},
        {"opposite", {0, 0, 2}, {0, 0, -2}, {0, 0, 0}},
    };
    for (const auto& k : cases) {
        // Only the cross sections are rebuilt; the backbone keeps its scaling frames. The short
        // section lands on row 0 and the long one on row 1, three columns each, hence six points.
        // Point 4 comes from section point 3 alone and so keeps its length of 4.
        setPolylines(c, {{0, 0, 0}, {2, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1}, {2, 3, 4}});
        geo::Attribute* n = add(c, AttributeOwner::Point, "N", Storage::Float, 3, kInfoNormal);
        setTuple(n, 0, k.a);
        setTuple(n, 1, k.b);
        for (int64_t p = 2; p < 5; ++p) {
            setTuple(n, p, {0, 4, 0});
        }
        setParm(node, "copyorder", 0, 2);
        ASSERT_EQ(cookFailure(node), "no failure");
        ASSERT_EQ(out().pointCount(), 6);
        expectTuple(tupleOf(out(), AttributeOwner::Point, "N", 1), k.blended, 1e-6, k.what);
        expectTuple(tupleOf(out(), AttributeOwner::Point, "N", 4), {0, 4, 0}, 1e-6, k.what);
    }
}

TEST_F(SweepTransferTest, QuaternionsComposeValueFirst) {
    const math::Quat frame = quarterTurnFrames();
    const double h = std::sqrt(0.5);
    // {h, 0, 0, h} is a quarter turn about x, with w last. It does not commute with the frame's
    // turn about z: swapping the factors flips the sign of y, so the wrong order would fail.
    setTuple(add(*cross.output(), AttributeOwner::Point, "orient", Storage::Float, 4, kInfoQuaternion), 0,
             {h, 0, 0, h});
    ASSERT_EQ(cookFailure(node), "no failure");
    const math::Quat q = math::multiply({h, 0, 0, h}, frame);
    expectTuple(tupleOf(out(), AttributeOwner::Point, "orient", 0), {q.x, q.y, q.z, q.w}, 1e-6, "orient");
}

// A blend of q and -q is q: the second is turned onto the first before
// the weights apply. The blend then takes the frame's quaternion on its
// left, where a single source takes it on its right.
TEST_F(SweepTransferTest, OppositeQuaternionsBlendToTheFirstFrameFirst) {
    const math::Quat frame = quarterTurnFrames();
    setPolylines(*cross.output(), {{0, 0, 0}, {2, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
                 {{0, 1}, {2, 3, 4}});
    const double h = std::sqrt(0.5);
    geo::Attribute* orient =
        add(*cross.output(), AttributeOwner::Point, "orient", Storage::Float, 4, kInfoQuaternion);
    for (int64_t p = 0; p < 5; ++p) {
        // Only point 1, the far end of the short section, is negated. Added as they are at equal
        // weights, q and -q would cancel to zero.
        const double sign = p == 1 ? -1 : 1;
        setTuple(orient, p, {sign * h, 0, 0, sign * h});
    }
    setParm(node, "copyorder", 0, 2);
    ASSERT_EQ(cookFailure(node), "no failure");
    ASSERT_EQ(out().pointCount(), 6);
    // Output point 0 sits on a section vertex and has a single source; point 1 lies midway between
    // two. The two expected products differ only in the order of their factors.
    const math::Quat single = math::multiply({h, 0, 0, h}, frame);
    const math::Quat blended = math::multiply(frame, {h, 0, 0, h});
    expectTuple(tupleOf(out(), AttributeOwner::Point, "orient", 0), {single.x, single.y, single.z, single.w},
                1e-6, "single");
    expectTuple(tupleOf(out(), AttributeOwner::Point, "orient", 1),
                {blended.x, blended.y, blended.z, blended.w}, 1e-6, "blend");
}

TEST_F(SweepTransferTest, OtherStoragesPickAVertex) {
    // Sections of 1 and 2 edges: output column 1 of the short one sits half
    // way between its two vertices.
    setPolylines(*cross.output(), {{0, 0, 0}, {2, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
                 {{0, 1}, {2, 3, 4}});
    geo::Detail& c = *cross.output();
    geo::Attribute* id = add(c, AttributeOwner::Point, "id", Storage::Int, 1);
    geo::Attribute* pair = add(c, AttributeOwner::Point, "pair", Storage::Int, 2);
    geo::Attribute* name = add(c, AttributeOwner::Point, "name", Storage::String, 1);
    for (int64_t p = 0; p < 5; ++p) {
        // The values name their source: an id of 10 means point 0, while a pair of {1, -1} or the
        // text n1 means point 1.
        id->setFromDouble(p, 0, 10 + static_cast<double>(p));
        setTuple(pair, p, {static_cast<double>(p), -static_cast<double>(p)});
        // String attributes store integer handles: addString gives the handle for the text, which
        // is then written to the page entry of point p.
        std::get<geo::PageAttribute<int>>(name->values).set(p, 0, name->addString("n" + std::to_string(p)));
    }
    setParm(node, "copyorder", 0, 2);
    ASSERT_EQ(cookFailure(node), "no failure");
    ASSERT_EQ(out().pointCount(), 6);
    // Nothing is averaged. At the exact midpoint the storages choose differently: the single
    // integer takes the first vertex, the integer pair and the string take the second.
    EXPECT_EQ(tupleOf(out(), AttributeOwner::Point, "id", 1), (std::vector<double>{10}));
    EXPECT_EQ(tupleOf(out(), AttributeOwner::Point, "pair", 1), (std::vector<double>{1, -1}));
    const geo::Attribute* names = out().findAttribute(AttributeOwner::Point, "name");
    ASSERT_NE(names, nullptr);
    std::string text;
    ASSERT_TRUE(strings.get(std::get<geo::PageAttribute<int>>(names->values).get(1, 0), text));
    EXPECT_EQ(text, "n1");
    // Point 4 lies on the middle vertex of the longer section, which is section point 3, so there
    // is nothing to choose.
    ASSERT_TRUE(strings.get(std::get<geo::PageAttribute<int>>(names->values).get(4, 0), text));
    EXPECT_EQ(text, "n3");
}

TEST_F(SweepTransferTest, BackboneValuesAndWhatTheSectionsBringWins) {
    geo::Detail& b = *backbone.output();
    geo::Attribute* heat = add(b, AttributeOwner::Point, "heat", Storage::Float, 1);
    heat->setFromDouble(0, 0, 1);
    heat->setFromDouble(1, 0, 2);
    setTuple(add(b, AttributeOwner::Primitive, "piece", Storage::Int, 1), 0, {7});
    // Cd sits on points here and on vertices in the cross section. The section's wins by name
    // although the owners differ, so the surface gets no point Cd.
    setTuple(add(b, AttributeOwner::Point, "Cd", Storage::Float, 3), 0, {9, 9, 9});
    setTuple(add(b, AttributeOwner::Detail, "label", Storage::Int, 1), 0, {4});
    setTuple(add(*cross.output(), AttributeOwner::Vertex, "Cd", Storage::Float, 3), 0, {1, 2, 3});
    setTuple(add(*cross.output(), AttributeOwner::Detail, "label", Storage::Int, 1), 0, {5});
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_EQ(tupleOf(out(), AttributeOwner::Point, "heat", 0), (std::vector<double>{1}));
    EXPECT_EQ(tupleOf(out(), AttributeOwner::Point, "heat", 3), (std::vector<double>{2}));
    EXPECT_EQ(tupleOf(out(), AttributeOwner::Primitive, "piece", 0), (std::vector<double>{7}));
    EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "Cd"), nullptr);
    EXPECT_EQ(tupleOf(out(), AttributeOwner::Vertex, "Cd", 0), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(tupleOf(out(), AttributeOwner::Detail, "label", 0), (std::vector<double>{5}));
    // Excluded by the default pattern: positions, transforms.
    EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "transform"), nullptr);
    // The ^ takes heat out of the backbone's list, and a section pattern of P no longer brings Cd.
    // With that rival gone the backbone's point Cd reaches the surface; output point 1 is in row 0
    // and so reads backbone point 0.
    setText(node, "attribsfrombackbone", "* ^heat");
    setText(node, "attribsfromcrosssection", "P");
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_EQ(tupleOf(out(), AttributeOwner::Point, "Cd", 1), (std::vector<double>{9, 9, 9}));
    EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "heat"), nullptr);
}

TEST_F(SweepTransferTest, BackboneValuesArriveUntransformed) {
    scaleFramesInX(3);
    geo::Detail& b = *backbone.output();
    setTuple(add(b, AttributeOwner::Point, "dir", Storage::Float, 3, kInfoVector), 0, {1, 0, 0});
    // Adding dir a second time has to hand back the attribute with element 0 intact, or row 0
    // would not read {1, 0, 0} below.
    setTuple(add(b, AttributeOwner::Point, "dir", Storage::Float, 3, kInfoVector), 1, {1, 0, 0});
    geo::Attribute* name = add(b, AttributeOwner::Point, "name", Storage::String, 1);
    // Point 0 gets no string, so both output points of row 0 must read as empty.
    std::get<geo::PageAttribute<int>>(name->values).set(1, 0, name->addString("top"));
    setTuple(add(b, AttributeOwner::Vertex, "tag", Storage::Int, 1), 1, {5});
    ASSERT_EQ(cookFailure(node), "no failure");
    // Typed as a vector, dir would become {3, 0, 0} if the frames were applied to it.
    for (int64_t p = 0; p < out().pointCount(); ++p) {
        EXPECT_EQ(tupleOf(out(), AttributeOwner::Point, "dir", p), (std::vector<double>{1, 0, 0})) << p;
    }
    const geo::Attribute* names = out().findAttribute(AttributeOwner::Point, "name");
    ASSERT_NE(names, nullptr);
    for (int64_t p = 0; p < out().pointCount(); ++p) {
        TrackedString text;
        // The result of get is not asserted, because row 0 has no string set; what counts there is
        // that text ends up empty.
        strings.get(std::get<geo::PageAttribute<int>>(names->values).get(p, 0), text);
        EXPECT_EQ(std::string(text.c_str()), p < 2 ? "" : "top") << p;
    }
    // Points only: vertex values are not copied.
    setParm(node, "surfacetype", 0, 0);
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_EQ(out().vertexCount(), 0);
    EXPECT_EQ(tupleOf(out(), AttributeOwner::Point, "dir", 3), (std::vector<double>{1, 0, 0}));
}

// Copy order "all": the three rows of each backbone vertex take its
// values, and grid cap rows those of the end they close.
TEST_F(SweepTransferTest, BackboneRowsOfCopyOrderAll) {
    setPolylines(*backbone.output(), {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}}, {{0, 1, 2, 3}});
    geo::Detail& b = *backbone.output();
    geo::Attribute* heat = add(b, AttributeOwner::Point, "heat", Storage::Float, 1);
    geo::Attribute* tag = add(b, AttributeOwner::Vertex, "tag", Storage::Int, 1);
    // heat runs from 10 to 13 and tag from 20 to 23, so an output value tells which backbone
    // vertex it came from.
    for (int64_t e = 0; e < 4; ++e) {
        heat->setFromDouble(e, 0, static_cast<double>(10 + e));
        tag->setFromDouble(e, 0, static_cast<double>(20 + e));
    }
    // The third section reuses the points of the first. Three sections at each of four backbone
    // vertices make twelve rows.
    setPolylines(*cross.output(), {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {2, 0, 0}, {0, 2, 0}, {-2, 0, 0}},
                 {{0, 1, 2}, {3, 4, 5}, {0, 1, 2}}, true);
    setParm(node, "tangenttype", 0, 0);
    setParm(node, "copyorder", 0, 0);
    setParm(node, "addptrow", 0, 1);
    setParm(node, "capdivs", 0, 2);
    // Without cap rows the surface has rows 0 to 11. With two at each end there are 2 + 12 + 2
    // rows, numbered 0 to 15.
    const struct {
        int capType;
        int64_t capRows;
        int64_t lastRow;
    } cases[] = {{0, 0, 11}, {2, 2, 15}};
    for (const auto& c : cases) {
        setParm(node, "endcaptype", 0, c.capType);
        ASSERT_EQ(cookFailure(node), "no failure");
        int64_t lastRow = 0;
        // Turns a point's ptrow into its backbone vertex and records the highest row seen on the
        // way. With two cap rows, row 5 gives (5 - 2) / 3 = 1, row 0 gives 0, and row 15 gives 13
        // / 3 = 4, clamped to 3, so cap rows join the end they close.
        const auto backboneIndex = [&](int64_t point) {
            const auto row = static_cast<int64_t>(tupleOf(out(), AttributeOwner::Point, "ptrow", point)[0]);
            lastRow = std::max(lastRow, row);
            return std::clamp<int64_t>((row - c.capRows) / 3, 0, 3);
        };
        for (int64_t p = 0; p < out().pointCount(); ++p) {
            EXPECT_EQ(tupleOf(out(), AttributeOwner::Point, "heat", p)[0], 10 + backboneIndex(p))
                << c.capType << " point " << p;
        }
        // Keeps the vertex loop from passing on a surface without vertices.
        ASSERT_GT(out().vertexCount(), 0);
        for (int64_t v = 0; v < out().vertexCount(); ++v) {
            EXPECT_EQ(tupleOf(out(), AttributeOwner::Vertex, "tag", v)[0],
                      20 + backboneIndex(out().vertexPoint.get(v, 0)))
                << c.capType << " vertex " << v;
        }
        // Checked after the loops, because backboneIndex fills lastRow while they run.
        EXPECT_EQ(lastRow, c.lastRow) << c.capType;
    }
}

// 1025 surface primitives: the last page, of one primitive, is written too.
TEST_F(SweepTransferTest, SectionPrimitiveValuesPastAPage) {
    std::vector<std::array<double, 3>> points;
    std::vector<int64_t> curve;
    // 1026 points leave 1025 edges, and a section of one edge gives one primitive along each.
    for (int64_t k = 0; k < 1026; ++k) {
        points.push_back({0, 0, static_cast<double>(k)});
        curve.push_back(k);
    }
    setPolylines(*backbone.output(), points, {curve});
    geo::Detail& c = *cross.output();
    setTuple(add(c, AttributeOwner::Primitive, "kind", Storage::Int, 1), 0, {7});
    setTuple(add(c, AttributeOwner::Primitive, "weight", Storage::Float, 2), 0, {2.5, -1});
    geo::Attribute* name = add(c, AttributeOwner::Primitive, "name", Storage::String, 1);
    std::get<geo::PageAttribute<int>>(name->values).set(0, 0, name->addString("side"));
    ASSERT_EQ(cookFailure(node), "no failure");
    ASSERT_EQ(out().primitiveCount(), 1025);
    const geo::Attribute* names = out().findAttribute(AttributeOwner::Primitive, "name");
    ASSERT_NE(names, nullptr);
    // The single section primitive is the source throughout, so its integer, float pair and string
    // must be found unchanged on each surface primitive, the one on the last page included.
    for (int64_t prim = 0; prim < out().primitiveCount(); ++prim) {
        EXPECT_EQ(tupleOf(out(), AttributeOwner::Primitive, "kind", prim), (std::vector<double>{7})) << prim;
        EXPECT_EQ(tupleOf(out(), AttributeOwner::Primitive, "weight", prim), (std::vector<double>{2.5, -1}))
            << prim;
        std::string text;
        ASSERT_TRUE(strings.get(std::get<geo::PageAttribute<int>>(names->values).get(prim, 0), text)) << prim;
        EXPECT_EQ(text, "side") << prim;
    }
}

TEST_F(SweepTransferTest, ClosedBackboneVerticesOnTheClosingRow) {
    setPolylines(*backbone.output(), {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {{0, 1, 2}}, true);
    geo::Attribute* tag = add(*backbone.output(), AttributeOwner::Vertex, "tag", Storage::Int, 1);
    for (int64_t v = 0; v < 3; ++v) {
        tag->setFromDouble(v, 0, 100 + static_cast<double>(v));
    }
    ASSERT_EQ(cookFailure(node), "no failure");
    // Three edges of the closed backbone times one section edge make three quads, and so the
    // twelve vertices read below.
    ASSERT_EQ(out().primitiveCount(), 3);
    // The last quad runs from row 2 back to row 0: its closing vertices take
    // the first backbone vertex.
    const std::vector<double> expected[] = {{100}, {100}, {101}, {101}, {101}, {101},
                                            {102}, {102}, {102}, {102}, {100}, {100}};
    // A quad takes two vertices from its own row and two from the next: quad 0 reads 100, 100,
    // 101, 101.
    for (int64_t v = 0; v < 12; ++v) {
        EXPECT_EQ(tupleOf(out(), AttributeOwner::Vertex, "tag", v), expected[v]) << v;
    }
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

TEST_F(SweepTransferTest, GroupsReachTheSurface) {
    // Two backbones; a primitive group on the second and a point group on
    // its last point; a cross-section group "top" that wins over the
    // backbones' and one whose name is no group name.
    setPolylines(*backbone.output(), {{0, 0, 0}, {0, 0, 1}, {5, 0, 0}, {5, 0, 1}}, {{0, 1}, {2, 3}});
    geo::Detail& b = *backbone.output();
    b.addGroup(AttributeOwner::Primitive, "second", false, false)->add(1);
    b.addGroup(AttributeOwner::Point, "tip", false, false)->add(3);
    b.addGroup(AttributeOwner::Primitive, "top", false, false)->add(0);
    geo::Detail& c = *cross.output();
    c.addGroup(AttributeOwner::Point, "start", false, false)->add(0);
    // This section primitive is swept along both backbones, so its group must hold surface
    // primitives 0 and 1; the backbone's own top would give primitive 0 alone.
    c.addGroup(AttributeOwner::Primitive, "top", true, false)->add(0);
    setParm(node, "endcaptype", 0, 0);
    ASSERT_EQ(cookFailure(node), "no failure");
    ASSERT_EQ(out().primitiveCount(), 2);
    EXPECT_EQ(sop_test::groupMembers(out(), AttributeOwner::Primitive, "second"), (std::vector<int64_t>{1}));
    // A backbone makes four output points here, so the second one has 4 to 7. Its last point
    // becomes the row of points 6 and 7, while section point 0 is the first column of the four
    // rows: 0, 2, 4 and 6.
    EXPECT_EQ(sop_test::groupMembers(out(), AttributeOwner::Point, "tip"), (std::vector<int64_t>{6, 7}));
    EXPECT_EQ(sop_test::groupMembers(out(), AttributeOwner::Point, "start"),
              (std::vector<int64_t>{0, 2, 4, 6}));
    EXPECT_EQ(sop_test::groupMembers(out(), AttributeOwner::Primitive, "top"), (std::vector<int64_t>{0, 1}));
    // The pattern filters groups as well as attributes: with second excluded, groupMembers returns
    // no value instead of a list.
    setText(node, "attribsfrombackbone", "* ^second");
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_FALSE(sop_test::groupMembers(out(), AttributeOwner::Primitive, "second").has_value());
}

}  // namespace
}  // namespace zv
