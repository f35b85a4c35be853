/*
 * Checks how channel reads compile: a literal name becomes an entry in the program's channelRefs
 * with registers of its own, while a computed name, and chramp in general, becomes a runtime call.
 * The tests look at the reference list, at the call records and at the error texts. The last one
 * executes a snippet with no host attached to see what the calls deliver then.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wrangle/compiler/builtin_cases.h"
#include "wrangle/runtime/runtime.h"

namespace zv::wrangle {
namespace {

using testing::expectFailures;
using testing::expectRecords;
using testing::invalidArguments;
using testing::SnippetRun;

// Instructions that read register reg.
int readsOf(const Program& program, int32_t reg) {
    int count = 0;
    for (const Instr& in : program.instrs) {
        // The three operands are joined with ||, so an instruction that uses the register twice
        // counts once. Operands of runtime calls are not counted, because only Kernel instructions
        // are looked at.
        count += in.kind == static_cast<uint16_t>(Op::Kernel) && (in.a == reg || in.b == reg || in.c == reg);
    }
    return count;
}

TEST(WrangleChannelBuiltins, LiteralNamesBecomeChannelReferences) {
    struct RefCase {
        std::string source;
        Type type;
    };
    // Plain ch() takes its type from where the value goes: float when nothing asks for one, int
    // for int n, string for string s. The other names fix the type themselves, so they need no
    // target here.
    const std::vector<RefCase> cases = {
        {"ch('x');", kFloatType},
        {"int n = ch('x');", kIntType},
        {"matrix3 m = ch('x');", typeOf(BaseType::Matrix3)},
        {"string s = ch('x');", kStringType},
        {"chf('x');", kFloatType},
        {"chi('x');", kIntType},
        {"chv('x');", typeOf(BaseType::Vector)},
        {"chp('x');", typeOf(BaseType::Vector4)},
        {"chu('x');", typeOf(BaseType::Vector2)},
        {"ch2('x');", typeOf(BaseType::Matrix2)},
        {"ch3('x');", typeOf(BaseType::Matrix3)},
        {"ch4('x');", typeOf(BaseType::Matrix)},
        {"chs('x');", kStringType},
    };
    for (const RefCase& c : cases) {
        SCOPED_TRACE(c.source);
        SnippetRun run(c.source);
        ASSERT_TRUE(run.ok()) << run.error();
        EXPECT_TRUE(run.program().calls.empty());
        ASSERT_EQ(run.program().channelRefs.size(), 1u);
        const ChannelRef& ref = run.program().channelRefs[0];
        EXPECT_EQ(ref.name, "x");
        EXPECT_EQ(ref.type, c.type);
        EXPECT_EQ(ref.isString, c.type == kStringType);
        EXPECT_GE(ref.reg, 1);
        // All registers of the value must fit in the program's register file: a matrix3 starting
        // at register 1 takes 1 to 9 and needs a registerCount of at least 10.
        EXPECT_LE(ref.reg + registersOf(c.type), run.program().registerCount);
    }
}

TEST(WrangleChannelBuiltins, ReferencesAreSharedPerNameAndType) {
    SnippetRun same("f@a = chf('scale'); f@b = chf('scale');");
    ASSERT_TRUE(same.ok()) << same.error();
    ASSERT_EQ(same.program().channelRefs.size(), 1u);
    // The shared reference keeps the place of its first use. Column 11 is the opening quote of the
    // first 'scale', not the c of chf at column 7.
    const ChannelRef& ref = same.program().channelRefs[0];
    EXPECT_EQ(ref.loc.line, 1);
    EXPECT_EQ(ref.loc.column, 11);
    EXPECT_EQ(readsOf(same.program(), ref.reg), 2);

    // The same name read as vector and as float needs two references, since sharing goes by name
    // and type together. The list follows the order of first use, which the indices below rely on.
    SnippetRun two("v@a = ch('scale'); f@b = chf('scale'); f@c = chf('size');");
    ASSERT_TRUE(two.ok()) << two.error();
    const std::vector<ChannelRef>& refs = two.program().channelRefs;
    ASSERT_EQ(refs.size(), 3u);
    EXPECT_EQ(refs[0].type, typeOf(BaseType::Vector));
    EXPECT_EQ(refs[1].type, kFloatType);
    EXPECT_EQ(refs[1].name, "scale");
    EXPECT_EQ(refs[2].name, "size");
    // The vector's three registers are its own.
    EXPECT_TRUE(refs[1].reg < refs[0].reg || refs[1].reg >= refs[0].reg + 3);
}

TEST(WrangleChannelBuiltins, CallRecords) {
    // A variable counts as a computed name even when it was just set to a literal. chramp comes in
    // a float and a vector form only: u@a and p@a take the vector result, i@a the float one, and
    // the assignment converts afterwards. The position is a float, so the int 1 goes through a
    // temporary first.
    expectRecords({
        {"string n = 'scale'; f@a = chf(n);", {{rt::chDynamic, "float t1, string t2", 0}}},
        {"s@a = chs(s@n);", {{rt::chDynamic, "string t1, string @n", 0}}},
        {"v@a = chv(concat('a', 'b'));",
         {{rt::strConcat, "string t1, string 'a', string 'b'", 0},
          {rt::chDynamic, "vector t2, string t1", 0}}},
        {"f@a = chramp('r', 0.5);", {{rt::chRamp, "float t1, string 'r', float 0.5", 0}}},
        {"v@a = chramp('r', 0.5);", {{rt::chRamp, "vector t1, string 'r', float 0.5", 0}}},
        {"u@a = chramp('r', f@x);", {{rt::chRamp, "vector t1, string 'r', float @x", 0}}},
        {"p@a = chramp(s@n, 1);", {{rt::chRamp, "vector t1, string @n, float t2", 0}}},
        {"i@a = chramp('r', 0.5);", {{rt::chRamp, "float t1, string 'r', float 0.5", 0}}},
    });
}

TEST(WrangleChannelBuiltins, Failures) {
    // The last case has a valid count and a string name, so it gets past the argument check and
    // fails later, when the position is converted to float.
    expectFailures({
        {"ch();", invalidArguments("ch")},
        {"chf('a', 'b');", invalidArguments("chf")},
        {"chi(1);", invalidArguments("chi")},
        {"string n[]; chs(n);", invalidArguments("chs")},
        {"int a[] = ch('x');", invalidArguments("ch")},
        {"chramp('r');", invalidArguments("chramp")},
        {"chramp(1, 0.5);", invalidArguments("chramp")},
        {"chramp('r', 'p');", "Cannot convert string to float"},
    });
}

TEST(WrangleChannelBuiltins, WithoutAHostReadsGiveZero) {
    // The name sits in a variable so that chf also goes through the runtime. The outputs start at
    // 5 because a zero then proves that the snippet wrote them, which untouched attributes could
    // not show.
    SnippetRun run("string n = 'scale'; f@a = chf(n); f@b = chramp(n, 0.5); v@c = chramp(n, 0.5);");
    ASSERT_TRUE(run.ok()) << run.error();
    run.setFloat("a", 0, 5);
    run.setFloat("b", 0, 5);
    run.setFloats("c", 0, {5, 5, 5});
    run.run(1);
    EXPECT_EQ(run.getFloat("a", 0), 0.0f);
    EXPECT_EQ(run.getFloat("b", 0), 0.0f);
    EXPECT_EQ(run.getFloats("c", 0), (std::vector<float>{0, 0, 0}));
}

}  // namespace
}  // namespace zv::wrangle
