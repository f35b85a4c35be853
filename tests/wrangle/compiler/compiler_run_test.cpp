/*
 * Runs snippets from source text to attribute values and checks the rules of the language by their
 * results. Constructing a SnippetRun compiles the snippet; attributes are then set lane by lane,
 * run executes the stated number of lanes and the getters read one lane's results. Lanes with
 * different inputs take different branches or leave loops at different times, which shows whether
 * one lane's control flow disturbs another's.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "wrangle/compiler/compile_rig.h"

namespace zv::wrangle {
namespace {

using testing::SnippetRun;
using Floats = std::vector<float>;

TEST(WrangleCompiledRun, IntegerDivisionAndRemainder) {
    // The remainder -7 % 2 is 1, not -1 as in C++, and division by zero gives 0. The shift count
    // wraps at 32, so 1 << 33 shifts by 1.
    SnippetRun run("i@a = 7 / 2; i@b = -7 % 2; i@c = 7 / 0; f@d = 7.0 / 2; i@e = 1 << 33;");
    ASSERT_TRUE(run.ok()) << run.error();
    run.run(1);
    EXPECT_EQ(run.getInt("a", 0), 3);
    EXPECT_EQ(run.getInt("b", 0), 1);
    EXPECT_EQ(run.getInt("c", 0), 0);
    EXPECT_FLOAT_EQ(run.getFloat("d", 0), 3.5f);
    EXPECT_EQ(run.getInt("e", 0), 2);
}

TEST(WrangleCompiledRun, NanComparisons) {
    // Vector '!=' is the inverse of '==', so a NaN makes it true. Lane 1 holds 2 to show that an
    // ordinary value in the same run is unaffected.
    SnippetRun run(
        "float x = @x; i@eq = x == x; i@ne = x != x; i@lt = x < 1; vector v = x; i@veq = v == v; "
        "i@vne = v != v; i@t = x ? 1 : 0;");
    ASSERT_TRUE(run.ok()) << run.error();
    run.setFloat("x", 0, std::numeric_limits<float>::quiet_NaN());
    run.setFloat("x", 1, 2.0f);
    run.run(2);
    EXPECT_EQ(run.getInt("eq", 0), 0);
    EXPECT_EQ(run.getInt("ne", 0), 1);
    EXPECT_EQ(run.getInt("lt", 0), 0);
    EXPECT_EQ(run.getInt("veq", 0), 0);
    EXPECT_EQ(run.getInt("vne", 0), 1);
    EXPECT_EQ(run.getInt("t", 0), 1);  // NaN counts as true
    EXPECT_EQ(run.getInt("eq", 1), 1);
    EXPECT_EQ(run.getInt("ne", 1), 0);
    EXPECT_EQ(run.getInt("vne", 1), 0);
}

TEST(WrangleCompiledRun, VectorResizingAndMixedArithmetic) {
    // A vector widened to vector4 gets w = 1, so r ends with 1 + 1 = 2; narrowing drops the extra
    // components.
    SnippetRun run("p@q = @P; u@t = @P; v@s = u@t + @P; p@r = @P + p@q; v@back = p@q;");
    ASSERT_TRUE(run.ok()) << run.error();
    run.setFloats("P", 0, {1, 2, 3});
    run.run(1);
    EXPECT_EQ(run.getFloats("q", 0), (Floats{1, 2, 3, 1}));
    EXPECT_EQ(run.getFloats("t", 0), (Floats{1, 2}));
    EXPECT_EQ(run.getFloats("s", 0), (Floats{2, 4, 3}));  // vector2 z taken as 0
    EXPECT_EQ(run.getFloats("r", 0), (Floats{2, 4, 6, 2}));
    EXPECT_EQ(run.getFloats("back", 0), (Floats{1, 2, 3}));
}

TEST(WrangleCompiledRun, MatrixProducts) {
    SnippetRun run(
        "v@a = @P * 4@M; v@b = 4@M * @P; 3@n = {1, 2, 3, 4, 5, 6, 7, 8, 10}; v@c = @P * 3@n; "
        "3@id = 1; i@isId = 3@id == 1; 3@sq = 3@n * 3@n;");
    ASSERT_TRUE(run.ok()) << run.error();
    run.setFloats("P", 0, {1, 2, 3});
    Floats m(16, 0.0f);
    for (int i = 0; i < 4; ++i) {
        m[i * 4 + i] = 2.0f;
    }
    // Elements 12 to 14 belong to row 3, the translation, so a.x is 1 * 2 + 10 = 12. Element 15 is
    // 2, yet the result is not divided by it.
    m[12] = 10;
    m[13] = 20;
    m[14] = 30;
    run.setFloats("M", 0, m);
    run.run(1);
    EXPECT_EQ(run.getFloats("a", 0), (Floats{12, 24, 36}));
    EXPECT_EQ(run.getFloats("b", 0), run.getFloats("a", 0));
    EXPECT_EQ(run.getFloats("c", 0), (Floats{30, 36, 45}));
    EXPECT_EQ(run.getInt("isId", 0), 1);
    const Floats sq = run.getFloats("sq", 0);
    EXPECT_EQ(sq[0], 1 * 1 + 2 * 4 + 3 * 7);
    EXPECT_EQ(sq[8], 7 * 3 + 8 * 6 + 10 * 10);
}

TEST(WrangleCompiledRun, SwizzlesAndComponents) {
    // v.yx must be read completely before v.xy is written, or both components would end up as 2.
    // w.zyx.x is the z of w, and @N.b reads that third component after the store.
    SnippetRun run("vector v = @P; v.xy = v.yx; @P = v; vector w = @N; w.zyx.x = 9; @N = w; f@z = @N.b;");
    ASSERT_TRUE(run.ok()) << run.error();
    run.setFloats("P", 0, {1, 2, 3});
    run.setFloats("N", 0, {4, 5, 6});
    run.run(1);
    EXPECT_EQ(run.getFloats("P", 0), (Floats{2, 1, 3}));
    EXPECT_EQ(run.getFloats("N", 0), (Floats{4, 5, 9}));
    EXPECT_EQ(run.getFloat("z", 0), 9.0f);
}

TEST(WrangleCompiledRun, DynamicSubscripts) {
    SnippetRun run("vector v = {1, 2, 3}; int k = i@k; f@a = v[k]; v[k] = 9; @P = v;");
    ASSERT_TRUE(run.ok()) << run.error();
    // Indexes 5 and -1 are out of range: such a read gives the first component and such a store
    // does nothing. Unlike with arrays, -1 does not count from the end.
    const int ks[] = {0, 1, 2, 5, -1};
    for (int lane = 0; lane < 5; ++lane) {
        run.setInt("k", lane, ks[lane]);
    }
    run.run(5);
    const Floats reads = {1, 2, 3, 1, 1};
    const std::vector<Floats> stores = {{9, 2, 3}, {1, 9, 3}, {1, 2, 9}, {1, 2, 3}, {1, 2, 3}};
    for (int lane = 0; lane < 5; ++lane) {
        SCOPED_TRACE(lane);
        EXPECT_EQ(run.getFloat("a", lane), reads[lane]);
        EXPECT_EQ(run.getFloats("P", lane), stores[lane]);
    }
}

TEST(WrangleCompiledRun, ArraysAndStrings) {
    // a[-1] is the last element and a[7] reads as 0, so n is 2 + 5 + 0. Storing to a[6] grows the
    // array past its five elements and leaves a[5] at 0.
    SnippetRun run(
        "int a[] = {1, 2, 3, 4, 5}; i@n = a[1] + a[-1] + a[7]; float b[] = {1, 2.5, 3, 4, 5}; f@b = b[1]; "
        "string s = \"ab\" + \"cd\"; i@l = s[1] == \"b\"; i@e = s < \"b\"; string z; i@z = z == \"\"; "
        "a[6] = 7; i@g = a[6] + a[5];");
    ASSERT_TRUE(run.ok()) << run.error();
    run.run(1);
    EXPECT_EQ(run.getInt("n", 0), 7);
    EXPECT_EQ(run.getFloat("b", 0), 2.5f);
    EXPECT_EQ(run.getInt("l", 0), 1);
    EXPECT_EQ(run.getInt("e", 0), 1);
    EXPECT_EQ(run.getInt("z", 0), 1);
    EXPECT_EQ(run.getInt("g", 0), 7);
}

TEST(WrangleCompiledRun, IfElseWritesEachLaneOnce) {
    // The counter tells failures apart: 3 would mean that a lane ran both branches, 0 that it ran
    // neither.
    SnippetRun run(
        "if (@P.y > 0) @Cd = {1,0,0}; else @Cd = {0,0,1}; i@c = 0; if (@P.y > 0) i@c += 1; else i@c += 2;");
    ASSERT_TRUE(run.ok()) << run.error();
    run.setFloats("P", 0, {0, 1, 0});
    run.setFloats("P", 1, {0, -1, 0});
    run.setFloats("Cd", 0, {5, 5, 5});
    run.setFloats("Cd", 1, {5, 5, 5});
    run.run(2);
    EXPECT_EQ(run.getFloats("Cd", 0), (Floats{1, 0, 0}));
    EXPECT_EQ(run.getFloats("Cd", 1), (Floats{0, 0, 1}));
    EXPECT_EQ(run.getInt("c", 0), 1);
    EXPECT_EQ(run.getInt("c", 1), 2);
}

TEST(WrangleCompiledRun, LoopsWithLanesFinishingApart) {
    SnippetRun run(
        "int c = 0; for (int i = 0; i < i@n; i++) c += 1; i@c = c; int w = 0; while (w < i@n * 2) w += 3; "
        "i@w = w; int d = 0; do { d += 1; } while (0); i@d = d;");
    ASSERT_TRUE(run.ok()) << run.error();
    for (int lane = 0; lane < 6; ++lane) {
        run.setInt("n", lane, lane);
    }
    run.run(6);
    for (int lane = 0; lane < 6; ++lane) {
        SCOPED_TRACE(lane);
        EXPECT_EQ(run.getInt("c", lane), lane);
        // w climbs by 3 to the first multiple not below 2n: lane 4 goes 0, 3, 6, 9, and (8 + 2) /
        // 3 * 3 = 9.
        EXPECT_EQ(run.getInt("w", lane), (lane * 2 + 2) / 3 * 3);
        EXPECT_EQ(run.getInt("d", lane), 1);
    }
}

TEST(WrangleCompiledRun, BreakInOneLaneContinueInAnother) {
    // At i == 2 lane 0 leaves the loop, lane 1 skips one addition and lane 2 carries on. The
    // skipping lane must still reach i++, or its i would stay 2 and the loop would not end.
    SnippetRun run(
        "int s = 0; for (int i = 0; i < 5; i++) { if (i == 2 && i@k == 0) break; if (i == 2 && i@k == 1) "
        "continue; s += 1; } i@s = s; int o = 0; for (int j = 0; j < 3; j++) { for (int m = 0; m < 10; m++) "
        "{ "
        "if (m == 2) break; o += 1; } o += 100; } i@o = o;");
    ASSERT_TRUE(run.ok()) << run.error();
    for (int lane = 0; lane < 3; ++lane) {
        run.setInt("k", lane, lane);
    }
    run.run(3);
    EXPECT_EQ(run.getInt("s", 0), 2);
    EXPECT_EQ(run.getInt("s", 1), 4);
    EXPECT_EQ(run.getInt("s", 2), 5);
    EXPECT_EQ(run.getInt("o", 0), 306);  // the inner break keeps the outer loop going
}

TEST(WrangleCompiledRun, TopLevelReturnMasksLaterStores) {
    // The return stops lane 1 only: its P keeps 5, while N, stored earlier, still holds the new
    // value.
    SnippetRun run("@N = {7, 7, 7}; if (i@k == 1) return; @P = {1, 1, 1};");
    ASSERT_TRUE(run.ok()) << run.error();
    run.setInt("k", 0, 0);
    run.setInt("k", 1, 1);
    run.setFloats("P", 1, {5, 5, 5});
    run.run(2);
    EXPECT_EQ(run.getFloats("P", 0), (Floats{1, 1, 1}));
    EXPECT_EQ(run.getFloats("P", 1), (Floats{5, 5, 5}));
    EXPECT_EQ(run.getFloats("N", 1), (Floats{7, 7, 7}));
}

TEST(WrangleCompiledRun, ForeachReadsTheLengthOnce) {
    // The first loop runs three times although its body appends a fourth element, so s is 1 + 2 +
    // 3. A float element given to the vector v fills all three components. In the last loop 2 is
    // skipped and 4 ends it, leaving 1 + 3.
    SnippetRun run(
        "float a[] = {1, 2, 3}; float s = 0; foreach (float x; a) { s += x; a[3] = 5; } f@s = s; "
        "int t = 0; foreach (int i; float y; a) t += i; i@t = t; vector acc = 0; foreach (vector v; {1.0, "
        "2.0, "
        "3.0, 4.0, 5.0}) acc += v; @P = acc; int n = 0; foreach (int e; {1, 2, 3, 4, 5}) { if (e == 2) "
        "continue; "
        "if (e == 4) break; n += e; } i@n = n;");
    ASSERT_TRUE(run.ok()) << run.error();
    run.run(1);
    EXPECT_EQ(run.getFloat("s", 0), 6.0f);
    EXPECT_EQ(run.getInt("t", 0), 0 + 1 + 2 + 3);  // the grown array has four elements
    EXPECT_EQ(run.getFloats("P", 0), (Floats{15, 15, 15}));
    EXPECT_EQ(run.getInt("n", 0), 4);
}

TEST(WrangleCompiledRun, DeclarationsAssignmentsAndIncrements) {
    // i++ yields 5 and leaves 6, so ++i gives 7. Both arms of ?: take a common type, float, or 2.5
    // would lose its fraction. matrix3 m = {2} fills the diagonal, so m.yy + m.xy is 2 + 0.
    SnippetRun run(
        "float a, b = 2; f@a = a; f@b = b; int x, y; x = y = 3; i@x = x + y; int i = 5; i@post = i++; "
        "i@pre = ++i; i@i = i; vector v = 1; v.x++; @P = v; f@c = i@k ? 1 : 2.5; matrix3 m = {2}; f@m = m.yy "
        "+ m.xy;");
    ASSERT_TRUE(run.ok()) << run.error();
    run.setInt("k", 0, 1);
    run.setInt("k", 1, 0);
    run.run(2);
    EXPECT_EQ(run.getFloat("a", 0), 0.0f);
    EXPECT_EQ(run.getFloat("b", 0), 2.0f);
    EXPECT_EQ(run.getInt("x", 0), 6);
    EXPECT_EQ(run.getInt("post", 0), 5);
    EXPECT_EQ(run.getInt("pre", 0), 7);
    EXPECT_EQ(run.getInt("i", 0), 7);
    EXPECT_EQ(run.getFloats("P", 0), (Floats{2, 1, 1}));
    EXPECT_EQ(run.getFloat("c", 0), 1.0f);
    EXPECT_EQ(run.getFloat("c", 1), 2.5f);
    EXPECT_EQ(run.getFloat("m", 0), 2.0f);
}

TEST(WrangleCompiledRun, ShadowingAndNamedConstants) {
    // The initializer of the inner x still sees the outer one, so inner is 1 + 1, and the outer x
    // is unchanged after the block.
    SnippetRun run("int x = 1; { int x = x + 1; i@inner = x; } i@outer = x; f@pi = M_PI; i@t = XFORM_TRS;");
    ASSERT_TRUE(run.ok()) << run.error();
    run.run(1);
    EXPECT_EQ(run.getInt("inner", 0), 2);
    EXPECT_EQ(run.getInt("outer", 0), 1);
    EXPECT_FLOAT_EQ(run.getFloat("pi", 0), 3.14159265f);
    EXPECT_EQ(run.getInt("t", 0), 5);
}

}  // namespace
}  // namespace zv::wrangle
