/*
 * Compiles small snippets that call the random and noise builtins and checks the values they give
 * and the calls they compile to. Constructing a SnippetRun compiles the source, so ok and error
 * can be read at once; inputs are then set per lane, run executes the given number of lanes and
 * the getters read the results. The noise tests also inspect the CallDesc in the compiled program,
 * since the result type depends on where the value goes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wrangle/compiler/compile_rig.h"
#include "wrangle/runtime/runtime.h"

namespace zv::wrangle {
namespace {

using testing::SnippetRun;
using Floats = std::vector<float>;

// Compared directly with CallDesc::types below, so these have to equal the compiler's own type
// codes.
constexpr Type kFloat = 2, kVec2 = 3, kVec = 4, kVec4 = 5;

struct RandCase {
    std::string source;  // sets r
    Floats value;
};

// An int argument gives the same value as the equal float, so rand(1) matches rand(1.0). The
// assigned variable picks the result type, and the first component of a vector result equals the
// float result for the same argument.
TEST(WrangleRandomBuiltins, RandHashesTheArgumentBits) {
    const std::vector<RandCase> cases = {
        {"f@r = rand(0.0);", {0.19176078f}},
        {"f@r = rand(1.0);", {0.70672452f}},
        {"f@r = rand(1);", {0.70672452f}},
        {"f@r = random(1.0);", {0.70672452f}},
        {"f@r = rand(0.0, 1.0);", {0.41740048f}},
        {"vector v = rand(1.0); v@r = v;", {0.70672452f, 0.84557688f, 0.31891906f}},
        {"v@r = rand(1.0);", {0.70672452f, 0.84557688f, 0.31891906f}},
    };
    for (const RandCase& c : cases) {
        SCOPED_TRACE(c.source);
        SnippetRun run(c.source);
        ASSERT_TRUE(run.ok()) << run.error();
        run.run(3);
        for (int lane = 0; lane < 3; ++lane) {
            const Floats r = run.getFloats("r", lane);
            ASSERT_EQ(r.size(), c.value.size());
            for (size_t i = 0; i < r.size(); ++i) {
                EXPECT_FLOAT_EQ(r[i], c.value[i]) << "lane " << lane << " component " << i;
            }
        }
    }
}

TEST(WrangleRandomBuiltins, RandPerLaneStaysInTheUnitRange) {
    SnippetRun run("f@r = rand(f@x); f@s = rand(f@x, 1.0); v@t = rand(@P, f@x);");
    ASSERT_TRUE(run.ok()) << run.error();
    constexpr int kLanes = 256;
    for (int lane = 0; lane < kLanes; ++lane) {
        // x alternates between 0 and 1, so lanes 0 and 2 must agree in r, and lanes 0 and 1 must
        // reproduce the constants of the test above.
        run.setFloat("x", lane, static_cast<float>(lane % 2));
        run.setFloats("P", lane, {static_cast<float>(lane), 0.5f, -2.0f});
    }
    run.run(kLanes);
    EXPECT_FLOAT_EQ(run.getFloat("r", 0), 0.19176078f);
    EXPECT_FLOAT_EQ(run.getFloat("r", 1), 0.70672452f);
    EXPECT_FLOAT_EQ(run.getFloat("s", 0), 0.41740048f);
    EXPECT_FLOAT_EQ(run.getFloat("r", 2), run.getFloat("r", 0));
    for (int lane = 0; lane < kLanes; ++lane) {
        for (const float v : run.getFloats("t", lane)) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LT(v, 1.0f);
        }
    }
    // Lanes 4 and 6 both have x = 0 and differ only in P.x, so this fails if the vector argument
    // is left out of the hash.
    EXPECT_NE(run.getFloats("t", 4), run.getFloats("t", 6));
}

struct RandomErrorCase {
    std::string source;
    std::string message;
};

TEST(WrangleRandomBuiltins, ArgumentErrors) {
    // The message uses the name as written, random as well as rand. An int target is refused for
    // rand, although noise accepts one. An undefined variable is reported as such, not as an
    // invalid argument.
    const std::vector<RandomErrorCase> cases = {
        {"int i = rand(1);", "Invalid arguments for function rand()"},
        {"float a[] = rand(1);", "Invalid arguments for function rand()"},
        {"string s = random(1);", "Invalid arguments for function random()"},
        {"f@r = rand();", "Invalid arguments for function rand()"},
        {"f@r = rand(1, 2, 3);", "Invalid arguments for function rand()"},
        {"f@r = rand(\"a\");", "Invalid arguments for function rand()"},
        {"float a[]; f@r = rand(a);", "Invalid arguments for function rand()"},
        {"f@r = noise();", "Invalid arguments for function noise()"},
        {"f@r = snoise(1, 2);", "Invalid arguments for function snoise()"},
        {"f@r = anoise(\"a\");", "Invalid arguments for function anoise()"},
        {"matrix3 m; f@r = xnoise(m);", "Invalid arguments for function xnoise()"},
        {"float a[]; f@r = onoise(a);", "Invalid arguments for function onoise()"},
        {"f@r = pnoise(nothing);", "Undefined variable 'nothing'"},
    };
    for (const RandomErrorCase& c : cases) {
        SCOPED_TRACE(c.source);
        SnippetRun run(c.source);
        EXPECT_FALSE(run.ok());
        EXPECT_EQ(run.error(), c.message);
    }
}

struct NoiseCase {
    std::string source;
    int32_t cls;
    Type result;
    Type argument;
};

TEST(WrangleRandomBuiltins, NoiseCallsTakeTheExpectedType) {
    // noise and pnoise share code 0. A float or vector target sets the result type; an int or
    // matrix3 target, or none at all, falls back to float. An int argument such as pnoise(1) is
    // passed as a float.
    const std::vector<NoiseCase> cases = {
        {"float r = noise(1.0);", 0, kFloat, kFloat}, {"float r = pnoise(1);", 0, kFloat, kFloat},
        {"vector r = snoise(1.0);", 1, kVec, kFloat}, {"vector2 r = anoise({1, 2});", 2, kVec2, kVec2},
        {"vector4 r = xnoise(@P);", 3, kVec4, kVec},  {"vector r = onoise(p@q);", 4, kVec, kVec4},
        {"int r = noise(1.0);", 0, kFloat, kFloat},   {"matrix3 r = noise(1.0);", 0, kFloat, kFloat},
        {"p@q = 1; noise(p@q);", 0, kFloat, kVec4},
    };
    for (const NoiseCase& c : cases) {
        SCOPED_TRACE(c.source);
        SnippetRun run(c.source);
        ASSERT_TRUE(run.ok()) << run.error();
        ASSERT_EQ(run.program().calls.size(), 1u);
        const CallDesc& call = run.program().calls[0];
        EXPECT_EQ(call.fn, rt::noise);
        EXPECT_EQ(call.cls, c.cls);
        EXPECT_EQ(call.types, (std::vector<Type>{c.result, c.argument}));
        // One starting register for the result and one for the argument, whatever their component
        // counts.
        ASSERT_EQ(call.regs.size(), 2u);
        EXPECT_NE(call.regs[0], call.regs[1]);
        EXPECT_EQ(call.nameIsOperand, 0);
        EXPECT_TRUE(call.name.empty());
    }
    SnippetRun bound("v@r = noise(@P);");
    ASSERT_TRUE(bound.ok()) << bound.error();
    // The attribute's own register is passed, with no copy made first.
    EXPECT_EQ(bound.program().calls[0].regs[1], bound.binding("P")->reg);
    EXPECT_EQ(bound.program().calls[0].loc.line, 1);
    EXPECT_EQ(bound.program().calls[0].loc.column, 7);
}

TEST(WrangleRandomBuiltins, NoiseKindsRunByTheirCodes) {
    SnippetRun run("f@n = noise(f@x); f@p = pnoise(f@x); f@o = onoise(f@x); f@s = snoise(f@x);");
    ASSERT_TRUE(run.ok()) << run.error();
    const Floats xs = {0.3f, 1.7f, -4.2f};
    for (int lane = 0; lane < 3; ++lane) {
        run.setFloat("x", lane, xs[lane]);
    }
    run.run(3);
    for (int lane = 0; lane < 3; ++lane) {
        const float n = run.getFloat("n", lane);
        // Exact equality is meant: pnoise is the same noise, and onoise shifts 0.5 to zero and
        // doubles the distance, so n = 0.75 gives 0.5.
        EXPECT_EQ(run.getFloat("p", lane), n);
        EXPECT_EQ(run.getFloat("o", lane), (n - 0.5f) + (n - 0.5f));
    }
    // The checks above would also hold for a noise that ignored its argument.
    EXPECT_NE(run.getFloat("n", 0), run.getFloat("n", 1));
    EXPECT_NE(run.getFloat("s", 0), run.getFloat("n", 0));
}

}  // namespace
}  // namespace zv::wrangle
