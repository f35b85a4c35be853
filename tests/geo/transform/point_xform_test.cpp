/*
 * Checks how a point's attributes are chosen and combined into one transform of twelve numbers: a
 * 3x3 matrix by rows, then a translation. OnePoint holds a detail with a single point, and its
 * map() sends a source point through the transform built for it. The attributes are looked up
 * afresh in map(), so a case can add one between two calls and see its effect. Expected positions
 * are worked out by hand and compared within 1e-7.
 */
#include "geo/transform/point_xform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/strings_table.h"

namespace zv::geo {
namespace {

constexpr double kH = 0.70710678118654752;

// One point with the given attributes (each a name, storage and values).
struct OnePoint {
    StringsTable strings;
    // The detail is given the address of strings, so strings has to be declared first: it is then
    // built before d and destroyed after it.
    Detail d{&strings};
    OnePoint() { d.setPointCount(1); }
    // The number of values sets the tuple size, so {1, 0} makes a two-component attribute. String
    // attributes get no values written.
    void add(const std::string& name, Storage storage, const std::vector<double>& values) {
        Attribute* a = d.changeAttribute(AttributeOwner::Point, name, storage,
                                         static_cast<int64_t>(values.size()), 0, nullptr);
        for (std::size_t c = 0; c < values.size() && storage != Storage::String; ++c) {
            a->setFromDouble(0, static_cast<int64_t>(c), values[c]);
        }
    }
    // Where source point x lands for a target at position pos.
    std::vector<double> map(const std::vector<double>& x, const std::vector<double>& pos = {0, 0, 0},
                            const double* fallback = nullptr, bool rigid = false) const {
        PointXformAttribs attribs = findPointXformAttribs(d);
        attribs.rigid = rigid;
        PointXform t;
        attribs.transformOf(fallback, 0, pos.data(), t);
        std::vector<double> out(3);
        for (int c = 0; c < 3; ++c) {
            // The source point is a row vector: x[0] scales the first row of the matrix, and m[9]
            // to m[11] are added last.
            out[c] = x[0] * t.m[c] + x[1] * t.m[3 + c] + x[2] * t.m[6 + c] + t.m[9 + c];
        }
        return out;
    }
};

void expectNear(const std::vector<double>& got, const std::vector<double>& want) {
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(got[c], want[c], 1e-7) << c;
    }
}

TEST(FindPointXformAttribs, Selection) {
    OnePoint p;
    // Two components do not make a direction, so N is passed over and v is chosen.
    p.add("N", Storage::Float, {1, 0});
    p.add("v", Storage::Double, {0, 1, 0});
    // Eight components fit neither the 3x3 form nor the 4x4 form.
    p.add("transform", Storage::Float, {1, 2, 3, 4, 5, 6, 7, 8});
    p.add("pscale", Storage::String, {});
    const PointXformAttribs a = findPointXformAttribs(p.d);
    ASSERT_NE(a.direction, nullptr);
    EXPECT_EQ(a.direction, p.d.findAttribute(AttributeOwner::Point, "v"));
    EXPECT_EQ(a.transform3, nullptr);
    EXPECT_EQ(a.transform4, nullptr);
    EXPECT_EQ(a.pscale, nullptr);
    EXPECT_FALSE(a.rigid);

    OnePoint q;
    q.add("N", Storage::String, {});
    q.add("transform", Storage::Double, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    const PointXformAttribs b = findPointXformAttribs(q.d);
    EXPECT_EQ(b.direction, nullptr);
    EXPECT_NE(b.transform3, nullptr);

    Detail bare(nullptr);
    const PointXformAttribs none = findPointXformAttribs(bare);
    EXPECT_EQ(none.direction, nullptr);
    EXPECT_EQ(none.transform4, nullptr);
}

TEST(PointXformAttribs, TransformCases) {
    {
        OnePoint p;
        p.add("pscale", Storage::Int, {2});
        expectNear(p.map({1, 1, 1}), {2, 2, 2});
    }
    {
        OnePoint p;
        p.add("pivot", Storage::Float, {1, 0, 0});
        p.add("scale", Storage::Float, {2, 2, 2});
        // The pivot is taken off before scaling and the target position added after it: (1 - 1) *
        // 2 + 5 = 5, and below (2 - 1) * 2 + 5 = 7.
        expectNear(p.map({1, 0, 0}, {5, 0, 0}), {5, 0, 0});
        expectNear(p.map({2, 0, 0}, {5, 0, 0}), {7, 0, 0});
    }
    {
        OnePoint p;
        // A quarter turn about z, which takes precedence over the N and up added after it.
        p.add("orient", Storage::Float, {0, 0, kH, kH});
        p.add("N", Storage::Float, {1, 0, 0});
        p.add("up", Storage::Float, {0, 0, 1});
        expectNear(p.map({1, 0, 0}), {0, 1, 0});
        expectNear(p.map({0, 1, 0}), {-1, 0, 0});
        p.add("rot", Storage::Float, {kH, 0, 0, kH});
        // orient takes x to y, then rot, a quarter turn about x, takes y to z. The opposite order
        // would give (0, 1, 0).
        expectNear(p.map({1, 0, 0}), {0, 0, 1});
    }
    {
        OnePoint p;
        p.add("N", Storage::Float, {1, 0, 0});
        p.add("up", Storage::Float, {0, 1, 0});
        // The source z axis goes to N and y to up, which leaves x going to up cross N = (0, 0,
        // -1).
        expectNear(p.map({0, 0, 1}), {1, 0, 0});
        expectNear(p.map({1, 0, 0}), {0, 0, -1});
        expectNear(p.map({0, 1, 0}), {0, 1, 0});
    }
    // Each row is direction, source point, expected point. Without up, z turns to the direction by
    // the shortest arc, so a direction along y leaves x alone. For the opposite direction a half
    // turn about y is expected, and a zero direction turns nothing.
    for (const auto& [dir, x, want] :
         std::vector<std::tuple<std::vector<double>, std::vector<double>, std::vector<double>>>{
             {{1, 0, 0}, {0, 0, 1}, {1, 0, 0}},
             {{1, 0, 0}, {1, 0, 0}, {0, 0, -1}},
             {{0, 1, 0}, {0, 0, 1}, {0, 1, 0}},
             {{0, 1, 0}, {0, 1, 0}, {0, 0, -1}},
             {{0, 1, 0}, {1, 0, 0}, {1, 0, 0}},
             {{0, 0, -1}, {1, 2, 3}, {-1, 2, -3}},
             {{0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
         }) {
        OnePoint p;
        p.add("N", Storage::Double, dir);
        expectNear(p.map(x), want);
    }
    {
        OnePoint p;
        std::vector<double> m = {0, 1, 0, 9, -1, 0, 0, 9, 0, 0, 1, 9, 10, 20, 30, 1};
        p.add("transform", Storage::Double, m);
        p.add("scale", Storage::Float, {5, 5, 5});
        p.add("orient", Storage::Float, {kH, 0, 0, kH});
        p.add("trans", Storage::Float, {1, 1, 1});
        // Matrix, trans and position add up while scale and orient are ignored: x gives 0 + 10 + 1
        // + 100 = 111, y gives 1 + 20 + 1 = 22. The nines in the fourth column have no effect.
        expectNear(p.map({1, 0, 0}, {100, 0, 0}), {111, 22, 31});
    }
    {
        OnePoint p;
        p.add("N", Storage::String, {});
        const double fallback[3] = {0, 1, 0};
        // A string N gives no direction, so the fallback is used and z goes to y.
        expectNear(p.map({0, 0, 1}, {0, 0, 0}, fallback), {0, 1, 0});
    }
    {
        OnePoint p;
        p.add("transform", Storage::Double, {-1, 0, 0, 0, 1, 0, 0, 0, 1});
        PointXformAttribs a = findPointXformAttribs(p.d);
        a.rigid = true;
        PointXform t;
        const double origin[3] = {0, 0, 0};
        a.transformOf(nullptr, 0, origin, t);
        const double det = t.m[0] * (t.m[4] * t.m[8] - t.m[5] * t.m[7]) -
                           t.m[1] * (t.m[3] * t.m[8] - t.m[5] * t.m[6]) +
                           t.m[2] * (t.m[3] * t.m[7] - t.m[4] * t.m[6]);
        // The input mirrors x, with determinant -1. A rigid result must be a pure rotation, and
        // the expected entries 1 and -1 match the input with its signs flipped.
        EXPECT_NEAR(det, 1.0, 1e-9);
        EXPECT_NEAR(t.m[0], 1.0, 1e-9);
        EXPECT_NEAR(t.m[4], -1.0, 1e-9);
    }
}

}  // namespace
}  // namespace zv::geo
