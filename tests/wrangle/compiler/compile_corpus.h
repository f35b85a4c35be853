// Snippets that compile, for the driver's invariants, the robustness tests
// and the thread test, and a whole-program text to compare compiles by.
#pragma once

#include <string>
#include <vector>

#include "wrangle/compiler/compiler_listing.h"
#include "wrangle/compiler/program.h"

namespace zv::wrangle::testing {

// About 30 lines that use every statement and most operators.
inline const char* corpusBlock() {
    // The braces give each copy of the block its own scope, so corpusSnippet() can repeat it
    // without p, count or the other locals colliding. The raw string ends with a newline, which
    // keeps the copies on separate lines.
    return R"({
    vector p = @P;
    int count = i@count;
    float weights[] = {0.5, 1.5, 2.5};
    string label = "pt" + s@name;
    if (p.y > 0.5) {
        p.y -= 1;
        @Cd = {1, 0, 0};
    } else if (p.y < -0.5) {
        p *= 0.5;
    } else {
        @Cd = p.zyx;
    }
    for (int i = 0; i < count; i++) {
        if (i == 3) continue;
        p += {0.1, 0.2, 0.3} * i;
        if (i > 7) break;
    }
    float total = 0;
    foreach (int k; float w; weights) {
        total += w * k;
    }
    int j = 0;
    while (j < 4) { j += 2; }
    do { j--; } while (j > 0);
    matrix3 m = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    vector4 q = p;
    q.w = total;
    p = p * m + q.xyz;
    f@total = total > 1 ? total : -total;
    i@flag = (count & 3) | (j << 2) ^ ~count;
    @group_hit = label == "pt" || !(p.x >= 0) && @opinput1_P.x != 0;
    @P = p;
    if (@ptnum % 2 == 0) return;
    @N = p / 3 - @N * weights[1];
}
)";
}

// A function definition and nine blocks: a little over 300 lines.
inline std::string corpusSnippet() {
    // The function stands before the blocks and outside their braces. The line comment needs its
    // newline, or it would swallow the opening brace of the first block.
    std::string text = "float scale(float x) { return x * 2; }\n// the blocks\n";
    for (int i = 0; i < 9; ++i) {
        text += corpusBlock();
    }
    return text;
}

// Each entry must compile, because the invariant test asserts success for each of them. Besides
// the empty and comment-only texts they cover array loops, swizzle assignment, string indexing,
// shadowing of a local and overloads that differ in parameter type.
inline std::vector<std::string> corpus() {
    return {
        "",
        "// only a comment",
        "@P = @P + {0, 1, 0};",
        "int a[] = {1, 2, 3}; foreach (int x; a) i@s += x;",
        "vector v = @N; v.xy = v.yx; @N = v; matrix m = 1; @P *= m;",
        "string s = \"a\"; s = s + \"b\"; i@n = s[0] == \"a\";",
        "for (int i = 0; i < 10; i++) { if (i == 5) break; f@x += i; }",
        "if (@Time > 1) return; @Cd = {@Frame, @TimeInc, 0};",
        "int x = 3; { int x = x + 1; i@y = x; } p@o = @P; u@t = @P;",
        "float f(float x) {return x;} float f(int x) {return x;} @v = 1;",
        corpusSnippet(),
    };
}

// Everything a compile writes into a program, as text.
inline std::string programText(const Program& p) {
    // Entries are written in the order the program stores them, so two programs with the same
    // contents in another order give different texts. A field that is not written here can differ
    // without a test that compares these texts noticing.
    std::string text = "registers " + std::to_string(p.registerCount) + "\n";
    for (const std::string& line : listing(p)) {
        text += line + "\n";
    }
    for (const CallDesc& call : p.calls) {
        text += "call " + std::to_string(call.cls) + " " + std::to_string(call.nameIsOperand) + " " +
                call.name + " " + std::to_string(call.loc.line) + ":" + std::to_string(call.loc.column);
        for (const Type type : call.types) {
            text += " " + std::to_string(type);
        }
        text += "\n";
    }
    for (const ConstReg& c : p.constants) {
        // The raw word is written instead of a float value, so constants that compare equal but
        // differ in bits, such as 0.0 and -0.0, stay distinct.
        text += "const " + std::to_string(c.reg) + " " + std::to_string(c.bits) + "\n";
    }
    for (const std::string& s : p.strings) {
        text += "string " + s + "\n";
    }
    for (const Binding& b : p.bindingList) {
        // The three flags are written without separators: a binding that is read and written but
        // not typed shows as 110.
        text += "binding " + std::to_string(b.kind) + " " + b.name + " " + std::to_string(b.type) + " " +
                std::to_string(b.reg) + " " + std::to_string(b.input) + " " + std::to_string(b.read) +
                std::to_string(b.written) + std::to_string(b.typed) + " " + std::to_string(b.loc.line) + ":" +
                std::to_string(b.loc.column) + "\n";
    }
    for (const Diagnostic& w : p.warnings) {
        text += "warning " + std::to_string(w.loc.line) + ":" + std::to_string(w.loc.column) + " " +
                w.message + "\n";
    }
    // The flags add a line only when set, so a default-constructed Program has neither line, which
    // the test for syntax errors compares against.
    text += p.usesTime ? "time\n" : "";
    text += p.editsGeometry ? "edits\n" : "";
    return text;
}

}  // namespace zv::wrangle::testing
