#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wrangle/compiler/compile.h"
#include "wrangle/compiler/compiler.h"

namespace zv::wrangle {
namespace {

using Lines = std::vector<std::string>;

// kind:name:type:input and the flags r (read), w (written), t (typed).
std::string bindingText(const Binding& b) {
    std::string text = std::to_string(b.kind) + ":" + b.name + ":" + std::string(typeName(b.type)) + ":" +
                       std::to_string(b.input) + ":";
    text += b.read ? "r" : "";
    text += b.written ? "w" : "";
    text += b.typed ? "t" : "";
    return text;
}

struct BindingCase {
    std::string source;
    Lines bindings;
    std::string error = "";
};

TEST(WrangleCompilerBindings, Table) {
    const std::vector<BindingCase> cases = {
        {"", {}},
        {"@P;", {"0:P:vector:0:r"}},
        {"@P = 1;", {"0:P:vector:0:w"}},
        {"@P; f@P;", {"0:P:float:0:rt"}},
        {"f@P; v@P;", {}, "Attribute @P is used with different types (float and vector)"},
        {"@foo;", {"0:foo:float:0:r"}},
        {"i@foo; @foo;", {"0:foo:int:0:rt"}},
        {"@foo; s@foo;", {"0:foo:string:0:rt"}},
        {"@name; @id; @orient;", {"0:name:string:0:r", "0:id:int:0:r", "0:orient:vector4:0:r"}},
        {"@group_sel;", {"1:sel:int:0:rt"}},
        {"@group_;", {"0:group_:int:0:r"}},
        {"@opinput1_P;", {"2:P:vector:1:r"}},
        {"@opinput_P; @opinput1P; @opinput1_;",
         {"0:opinput_P:float:0:r", "0:opinput1P:float:0:r", "0:opinput1_:float:0:r"}},
        {"@opinput01_P; @opinput1_P;", {"2:P:vector:1:r"}},
        {"@opinput99999999999999_N;", {"2:N:vector:2147483647:r"}},
        {"f@Time; i@ptnum; v@ptnum;", {"11:Time:float:0:rt", "3:ptnum:int:0:rt"}},
        {"@Frame; @TimeInc; @numpt; @numprim; @numvtx; @primnum; @vtxnum; @elemnum; @numelem;",
         {"12:Frame:float:0:rt", "13:TimeInc:float:0:rt", "8:numpt:int:0:rt", "9:numprim:int:0:rt",
          "10:numvtx:int:0:rt", "4:primnum:int:0:rt", "5:vtxnum:int:0:rt", "6:elemnum:int:0:rt",
          "7:numelem:int:0:rt"}},
        {"@Time; @time;", {"11:Time:float:0:rt", "0:time:float:0:r"}},
        {"i[]@list;", {}, "Array attributes are not supported: @list"},
        {"if (1) @P = 1;", {"0:P:vector:0:rw"}},
        {"@P.x = 1;", {"0:P:vector:0:rw"}},
        {"return; @P = 0;", {"0:P:vector:0:rw"}},
        {"@N = @P;", {"0:N:vector:0:w", "0:P:vector:0:r"}},
        // Prescan order: declarators, expression, then nested statements; functions last.
        {"float g() { return @B; } int a = @A; if (@C) @D = 1; else @E = 2;",
         {"0:A:float:0:r", "0:C:float:0:r", "0:D:float:0:rw", "0:E:float:0:rw", "0:B:float:0:"}},
        {"for (int i = @I; i < @C; i += @S) @B = 1;",
         {"0:C:float:0:r", "0:I:float:0:r", "0:S:float:0:r", "0:B:float:0:rw"}},
        {"@ptnum = 1;", {}, "Assignment to the read-only variable 'ptnum'"},
        {"@opinput1_P = 1;", {}, "Assignment to the read-only variable 'P'"},
    };
    for (const BindingCase& c : cases) {
        SCOPED_TRACE(c.source);
        Program program;
        std::vector<Diagnostic> diagnostics;
        const bool ok = compile(c.source, CompileOptions{}, program, diagnostics);
        EXPECT_EQ(ok, c.error.empty());
        EXPECT_EQ(diagnostics.empty() ? "" : diagnostics[0].message, c.error);
        if (!ok) {
            continue;
        }
        Lines texts;
        for (const Binding& b : program.bindingList) {
            texts.push_back(bindingText(b));
        }
        EXPECT_EQ(texts, c.bindings);
    }
}

TEST(WrangleCompilerBindings, RegistersTimeAndPlaces) {
    Program program;
    std::vector<Diagnostic> diagnostics;
    ASSERT_TRUE(compile("@N = @P;\n  float t = @Time;", CompileOptions{}, program, diagnostics));
    ASSERT_EQ(program.bindingList.size(), 3u);
    const Binding& n = program.bindingList[0];
    const Binding& p = program.bindingList[1];
    const Binding& time = program.bindingList[2];
    // Bindings take the first permanent registers, placed after the temporaries.
    EXPECT_EQ(p.reg, n.reg + 3);
    EXPECT_EQ(time.reg, p.reg + 3);
    EXPECT_EQ(time.loc.line, 2);
    EXPECT_EQ(time.loc.column, 13);
    EXPECT_TRUE(program.usesTime);
    ASSERT_TRUE(compile("@P;", CompileOptions{}, program, diagnostics));
    EXPECT_FALSE(program.usesTime);
}

TEST(WrangleCompilerBindings, ReadOnlyStoreEmitsNothing) {
    Program program;
    std::vector<Diagnostic> diagnostics;
    EXPECT_FALSE(compile("@ptnum = 1;", CompileOptions{}, program, diagnostics));
    for (const Instr& in : program.instrs) {
        EXPECT_NE(in.dst, program.bindingList[0].reg);
    }
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics[0].loc.column, 8);
}

TEST(WrangleCompilerBindings, KnownAttributeTable) {
    BaseType base = BaseType::Void;
    EXPECT_TRUE(knownAttribType("Cd", base));
    EXPECT_EQ(base, BaseType::Vector);
    EXPECT_TRUE(knownAttribType("group_x", base));
    EXPECT_EQ(base, BaseType::Int);
    EXPECT_TRUE(knownAttribType("instance", base));
    EXPECT_EQ(base, BaseType::String);
    EXPECT_FALSE(knownAttribType("cd", base));
    EXPECT_FALSE(knownAttribType("Time", base));
}

}  // namespace
}  // namespace zv::wrangle
