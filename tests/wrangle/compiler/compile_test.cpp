/*
 * Checks the compiler's contract from the outside: what a finished program looks like, what is
 * left after an error, and where the size and nesting limits lie. Most tests go through
 * compileText, which compiles into a new Result, while the tests on reuse compile again into the
 * same one. expectInvariants gathers the rules that hold for a finished program and ends with the
 * verifier. The last test also runs its programs, to check the computed sums.
 */
#include "wrangle/compiler/compile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "support/stop_requests.h"

#include "wrangle/compiler/compile_corpus.h"
#include "wrangle/compiler/compile_rig.h"
#include "wrangle/compiler/compiler.h"
#include "wrangle/compiler/verify_program.h"

namespace zv::wrangle {
namespace {

using testing::corpus;
using testing::listing;
using testing::programText;
using Lines = std::vector<std::string>;

// Holds the output of one compile. message() gives the first diagnostic, or an empty text when
// there is none, so it can be streamed into an assertion either way.
struct Result {
    bool ok = false;
    Program program;
    std::vector<Diagnostic> diagnostics;
    std::string message() const { return diagnostics.empty() ? "" : diagnostics[0].message; }
};

Result compileText(const std::string& source) {
    Result r;
    r.ok = compile(source, CompileOptions{}, r.program, r.diagnostics);
    return r;
}

// The same on a thread of default stack size, as a cook thread would compile.
Result compileOnThread(const std::string& source) {
    Result r;
    // The thread writes r by reference; joining before the return ends that write and keeps the
    // reference valid.
    std::thread([&] { r = compileText(source); }).join();
    return r;
}

// Register numbers from kPermanentBase up are the compiler's numbering for permanent registers
// before relocation. One that remains in a finished program was missed by the relocation.
bool permanent(int32_t reg) {
    return reg >= kPermanentBase;
}

// No register of a finished program is permanent or past registerCount.
void expectInvariants(const Program& p) {
    const auto inside = [&](int32_t reg) {
        return reg >= 0 && reg < p.registerCount && !permanent(reg);
    };
    for (const Instr& in : p.instrs) {
        if (in.kind == static_cast<uint16_t>(Op::Kernel)) {
            // All four operands are checked, so a kernel that needs fewer must still fill its
            // spare slots with a real register, as the "kMov t1 m m m" of the empty snippet does.
            EXPECT_TRUE(inside(in.dst) && inside(in.a) && inside(in.b) && inside(in.c));
        }
        if (in.kind == static_cast<uint16_t>(Op::JumpIfNone)) {
            // Only a is checked for this jump; its other fields are not held to the register rule.
            EXPECT_TRUE(inside(in.a));
        }
    }
    for (const CallDesc& call : p.calls) {
        for (const int32_t reg : call.regs) {
            // An absent operand, which has a negative register, would fail here. A corpus entry
            // whose calls leave operands out would need this check relaxed.
            EXPECT_TRUE(inside(reg));
        }
    }
    for (const Binding& b : p.bindingList) {
        // A binding occupies consecutive registers, and the last must fit as well: a vector at
        // register 5 takes 5 to 7 and needs a registerCount of at least 8.
        EXPECT_TRUE(inside(b.reg) && b.reg + registersOf(b.type) <= p.registerCount);
    }
    for (const ConstReg& c : p.constants) {
        EXPECT_TRUE(inside(c.reg));
    }
    // This has to be an ASSERT, because back() on an empty list is undefined.
    ASSERT_FALSE(p.instrs.empty());
    EXPECT_EQ(p.instrs.back().kind, static_cast<uint16_t>(Op::End));
    std::string error;
    EXPECT_TRUE(verifyProgram(p, error)) << error;
}

TEST(WrangleCompile, EmptySnippet) {
    for (const char* source : {"", "// nothing\n/* at all */"}) {
        const Result r = compileText(source);
        ASSERT_TRUE(r.ok);
        // Even a snippet without statements gets the instruction that sets up the live mask in t1,
        // then End. This is the fixed cost that the bound tests below count in.
        EXPECT_EQ(listing(r.program), (Lines{"kMov t1 m m m", "End"}));
        EXPECT_EQ(r.program.registerCount, 2);
        EXPECT_TRUE(r.diagnostics.empty());
    }
}

TEST(WrangleCompile, CorpusKeepsTheProgramInvariants) {
    for (const std::string& source : corpus()) {
        // The trace is cut to 60 characters because the last corpus entry is hundreds of lines
        // long.
        SCOPED_TRACE(source.substr(0, 60));
        const Result r = compileText(source);
        ASSERT_TRUE(r.ok) << r.message() << " at " << r.diagnostics[0].loc.line << ":"
                          << r.diagnostics[0].loc.column;
        expectInvariants(r.program);
    }
}

TEST(WrangleCompile, RelocationPlacesPermanentsAfterTemporaries) {
    const Result r = compileText("@P = @P * 2.5;");
    ASSERT_TRUE(r.ok);
    // P is the first permanent register; the constant 2.5 the next.
    const int32_t first = r.program.bindingList[0].reg;
    ASSERT_EQ(r.program.constants.size(), 1u);
    // P is a vector at first to first + 2, so the constant follows at first + 3 and the count is
    // one past it, first + 4. Nothing may lie between or after them.
    EXPECT_EQ(r.program.constants[0].reg, first + 3);
    EXPECT_EQ(r.program.registerCount, first + 4);
    // The product is written over P in place.
    EXPECT_EQ(listing(r.program, 1).front(), "kFMul t" + std::to_string(first) + " t" +
                                                 std::to_string(first) + " t" + std::to_string(first + 3) +
                                                 " m");
}

TEST(WrangleCompile, SyntaxErrorLeavesAFreshProgram) {
    Result r = compileText("@P = 1; string s = \"x\";");
    ASSERT_TRUE(r.ok);
    // Compiles into the Result that still holds the first program. The binding and the string of
    // that program must be gone, which the comparison with a default Program shows.
    r.ok = compile("int a = ;", CompileOptions{}, r.program, r.diagnostics);
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.diagnostics.size(), 1u);
    EXPECT_EQ(programText(r.program), programText(Program{}));
}

TEST(WrangleCompile, RecompileKeepsNothingOfTheLastResult) {
    Result r = compileText(testing::corpusSnippet());
    ASSERT_TRUE(r.ok);
    r.ok = compile("i@x = 1;", CompileOptions{}, r.program, r.diagnostics);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(programText(r.program), programText(compileText("i@x = 1;").program));
    // An undefined name is found while code is being generated, not while parsing, so unlike after
    // a syntax error the program is not empty here: it already holds the binding of P.
    r.ok = compile("int a = q; @P = 1;", CompileOptions{}, r.program, r.diagnostics);
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.diagnostics.size(), 1u);
    EXPECT_EQ(r.message(), "Undefined variable 'q'");
    EXPECT_TRUE(r.program.warnings.empty());
    // The second statement is not compiled: nothing writes P.
    const int32_t p = r.program.bindingList.at(0).reg;
    // Comparing dst with the first register of P is enough, since a store to the vector would
    // write that one too.
    for (const Instr& in : r.program.instrs) {
        EXPECT_NE(in.dst, p);
    }
}

TEST(WrangleCompile, SnippetLengthBound) {
    // The limit is inclusive: exactly kMaxSnippetBytes compiles and one more byte fails. Blanks
    // keep every other limit out of play. The error is placed at the start of the text, not at the
    // byte that passes the limit.
    const Result atBound = compileText(std::string(kMaxSnippetBytes, ' '));
    EXPECT_TRUE(atBound.ok);
    const Result over = compileText(std::string(kMaxSnippetBytes + 1, ' '));
    EXPECT_FALSE(over.ok);
    ASSERT_EQ(over.diagnostics.size(), 1u);
    EXPECT_EQ(over.message(), "Snippet too long");
    EXPECT_EQ(over.diagnostics[0].loc.line, 1);
    EXPECT_EQ(over.diagnostics[0].loc.column, 1);
}

TEST(WrangleCompile, RegisterBound) {
    // The live mask, 16 registers per matrix, one per int and the constant 0.
    std::string source;
    // One declaration per line, so that the line of the error tells which declaration passed the
    // limit.
    for (int i = 0; i < 4095; ++i) {
        source += "matrix a" + std::to_string(i) + ";\n";
    }
    for (int i = 0; i < 13; ++i) {
        source += "int b" + std::to_string(i) + ";\n";
    }
    const Result below = compileText(source);
    ASSERT_TRUE(below.ok) << below.message();
    // The program lands exactly on the limit, which is why a single further int must fail. If the
    // fixed registers of a program change in number, the 13 has to change with them.
    EXPECT_EQ(below.program.registerCount, kMaxCompiledRegisters);
    expectInvariants(below.program);
    const Result over = compileText(source + "int c;\n");
    EXPECT_FALSE(over.ok);
    ASSERT_EQ(over.diagnostics.size(), 1u);
    EXPECT_EQ(over.message(), "Program too large");
    EXPECT_EQ(over.diagnostics[0].loc.line, 4095 + 13 + 1);
    // Bindings of a function that is never called count as well.
    std::string bindings = "void f() {\n";
    for (int i = 0; i < 22000; ++i) {
        bindings += "v@a" + std::to_string(i) + ";\n";
    }
    const Result uncalled = compileText(bindings + "}");
    EXPECT_FALSE(uncalled.ok);
    EXPECT_EQ(uncalled.message(), "Program too large");
    // 1 + 3 * 21846 registers pass the bound at the 21846th binding, on line 21847.
    EXPECT_EQ(uncalled.diagnostics.at(0).loc.line, 21847);
}

TEST(WrangleCompile, InstructionBound) {
    // 1 for the live mask, 16 for the declaration, 80 per product and store.
    const auto snippet = [](int products) {
        std::string source = "matrix m;\n";
        for (int i = 0; i < products; ++i) {
            source += "m = m * m;\n";
        }
        return source;
    };
    const Result below = compileText(snippet(52428));
    ASSERT_TRUE(below.ok) << below.message();
    // The last 1 is End. That makes 1 + 16 + 4,194,240 + 1 = 4,194,258 instructions, and one more
    // product adds 80, so the limit lies within those 80. A change in the cost of a matrix product
    // means choosing new counts.
    EXPECT_EQ(below.program.instrs.size(), 1u + 16u + 80u * 52428u + 1u);
    const Result over = compileText(snippet(52429));
    EXPECT_FALSE(over.ok);
    EXPECT_EQ(over.message(), "Program too large");
}

std::string repeat(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += text;
    }
    return out;
}

// The compile looks at the stop as its code grows; a stop that never comes
// leaves every program as a compile without one makes it.
TEST(WrangleCompile, LooksAtTheStopAsTheCodeGrows) {
    // About 80 instructions a product: 56,000 in all.
    const std::string large = "matrix m;\n" + repeat("m = m * m;\n", 700);
    // The later the stop comes, the longer the compile must still be running to see it; a much
    // shorter snippet could finish before the tenth look.
    for (const int64_t polls : {0, 1, 10}) {
        SCOPED_TRACE(polls);
        const zv::test::StopAfterPolls stop(polls);
        CompileOptions options;
        options.stop = stop.stop();
        Program program;
        std::vector<Diagnostic> diagnostics;
        EXPECT_TRUE(zv::test::stopsInterrupted([&] { compile(large, options, program, diagnostics); }));
    }
    std::vector<std::string> sources = corpus();
    // Adds a program of about 9,600 instructions, far larger than the short corpus entries, to
    // those compiled under a stop that does not come.
    sources.push_back("matrix m;\n" + repeat("m = m * m;\n", 120));
    for (const std::string& source : sources) {
        const zv::test::StopAfterPolls never(std::numeric_limits<int64_t>::max());
        CompileOptions options;
        options.stop = never.stop();
        Result watched;
        watched.ok = compile(source, options, watched.program, watched.diagnostics);
        const Result plain = compileText(source);
        ASSERT_TRUE(watched.ok && plain.ok) << source;
        EXPECT_EQ(programText(watched.program), programText(plain.program));
    }
}

TEST(WrangleCompile, NestingBound) {
    const std::string message = "Nesting deeper than 256 levels is not supported";
    const std::vector<std::string> cases = {"parentheses", "blocks", "else-if chains"};
    // Any name other than the first two builds the else-if chain, where each else holds the next
    // if and so adds a level.
    const auto build = [](const std::string& name, int depth) {
        if (name == "parentheses") {
            return "f@x = " + repeat("(", depth) + "1" + repeat(")", depth) + ";";
        }
        if (name == "blocks") {
            return repeat("{", depth) + "f@x = 1;" + repeat("}", depth);
        }
        return repeat("if (@a) f@x = 1; else ", depth) + "f@x = 2;";
    };
    for (const std::string& name : cases) {
        SCOPED_TRACE(name);
        // 200 levels must both pass the limit of 256 and fit the default stack of a new thread. At
        // 10000 the depth check has to end the recursion before the stack runs out.
        const Result shallow = compileOnThread(build(name, 200));
        EXPECT_TRUE(shallow.ok) << shallow.message();
        const Result deep = compileOnThread(build(name, 10000));
        EXPECT_FALSE(deep.ok);
        ASSERT_EQ(deep.diagnostics.size(), 1u);
        EXPECT_EQ(deep.message(), message);
    }
    // Other ways to nest: prefix operators, an index inside an index, indexing the result of an
    // index, and braces in an initializer. Each must be counted, and must give one error and not
    // one per level.
    const std::vector<std::string> deep = {
        "f@x = " + repeat("!", 10000) + "1;",
        "int a[]; f@x = " + repeat("a[", 10000) + "0" + repeat("]", 10000) + ";",
        "int a[]; f@x = a" + repeat("[0]", 10000) + ";",
        "int a[] = " + repeat("{", 10000) + repeat("}", 10000) + ";",
    };
    for (const std::string& source : deep) {
        SCOPED_TRACE(source.substr(0, 30));
        const Result r = compileOnThread(source);
        EXPECT_FALSE(r.ok);
        ASSERT_EQ(r.diagnostics.size(), 1u);
        EXPECT_EQ(r.message(), message);
    }
}

TEST(WrangleCompile, CompilerNestingBound) {
    // Each level is two expressions for the compiler but one for the parser.
    const auto source = [](int depth) {
        return "f@x = " + repeat("1 + 2 * (", depth) + "1" + repeat(")", depth) + ";";
    };
    // 120 levels are 240 expressions for the compiler, under 256. 200 levels are 400 for the
    // compiler but still only 200 for the parser, so that failure can come only from the
    // compiler's own count.
    const Result within = compileOnThread(source(120));
    EXPECT_TRUE(within.ok) << within.message();
    const Result r = compileOnThread(source(200));
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.diagnostics.size(), 1u);
    EXPECT_EQ(r.message(), "Nesting deeper than 256 levels is not supported");
}

TEST(WrangleCompile, LongSumCompiles) {
    const std::string source = "i@x = i@y" + repeat(" + 1", 50000) + ";";
    const Result r = compileText(source);
    ASSERT_TRUE(r.ok) << r.message();
    // A long sum is not nesting: 50000 terms pass although the depth limit is 256. The exact count
    // also shows that the constants are not folded together.
    EXPECT_EQ(testing::countKernel(r.program, Kernel::kIAdd), 50000);
}

// A chain gives its temporaries back as it goes, so terms that need
// conversions fit as well as plain ones, and the sum is right.
TEST(WrangleCompile, LongChainsOfEveryTermKindFitInFewRegisters) {
    // With y = 0.5 and n = 2, the product row gives 0.5 + 20000 * 4 = 80000.5. Every partial sum
    // is a multiple of 0.25 below 131072, which a float holds exactly, so the results can be
    // compared for equality.
    const struct {
        const char* what;
        std::string source;
        float expected;
    } rows[] = {
        {"int literals into a float sum", "f@x = f@y" + repeat(" + 1", 50000) + ";", 50000.5f},
        {"float literals", "f@x = f@y" + repeat(" + 0.25", 50000) + ";", 12500.5f},
        {"int attributes into a float sum", "f@x = f@y" + repeat(" + i@n", 50000) + ";", 100000.5f},
        {"products in a sum", "f@x = f@y" + repeat(" + 2 * i@n", 20000) + ";", 80000.5f},
        {"vector components", "vector v = {1, 2, 3}; f@x = f@y" + repeat(" + v.y", 50000) + ";", 100000.5f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        testing::SnippetRun run(row.source);
        ASSERT_TRUE(run.ok()) << run.error();
        // Without reuse of temporaries the count would grow with the number of terms, 20000 or
        // more in each row.
        EXPECT_LT(run.program().registerCount, 1024);
        run.setFloat("y", 0, 0.5f);
        // Only two of the rows use i@n; setting it in the others would report a missing binding.
        if (run.binding("n")) {
            run.setInt("n", 0, 2);
        }
        run.run(1);
        EXPECT_EQ(run.getFloat("x", 0), row.expected);
    }
}

}  // namespace
}  // namespace zv::wrangle
