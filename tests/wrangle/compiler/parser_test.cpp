/*
 * Parses snippets and compares the tree, printed as text in prefix form, or the error with its
 * position. Further tests look directly into the tree, for the positions of nodes and for the
 * shape of a very long sum. Nesting is probed from both sides with generated sources: extreme
 * depth must end in an error message, and moderate depth must parse.
 */
#include "wrangle/compiler/parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wrangle/compiler/ast_printer.h"

namespace zv::wrangle {
namespace {

using testing::printAst;

// In the printed form the operator comes first, "-" stands for an absent for clause and (;) for an
// empty statement.
struct TreeCase {
    std::string source;
    std::string tree;
};

// Several spellings share one tree: the cast (float)i prints as the call float(i), adjacent
// strings are joined, and const, export and function leave no mark. In a parameter list a name
// without a type takes the one before it, so "float a, b; int c" gives two floats and an int.
TEST(WrangleParser, TreeTable) {
    // Precedence follows C: x << 1 + 1 shifts by the sum, and a & b == c compares first. A cast
    // binds tighter than division but looser than a subscript, so (float)x[0] converts the
    // element. An else belongs to the nearest if. Words such as while act as keywords where a
    // statement starts, yet are plain names inside an expression, as in y = while + do.
    const std::vector<TreeCase> cases = {
        {"", ""},
        {"// only\n/* comments */", ""},
        // Function definitions and parameter groups.
        {"float f(float a, b; int c) {return a;}",
         "(function float f (float a) (float b) (int c) {(return a)})"},
        {"float f(float a, int c) {}", "(function float f (float a) (int c) {})"},
        {"function float g() {return 1;}", "(function float g {(return 1)})"},
        {"vector[] f(const vector p[], export int n) {}", "(function vector[] f (vector[] p) (int n) {})"},
        {"void h() {} h();", "(function void h {}) (call h)"},
        // Declarations.
        {"int a[3] = {1, 2, 3}, b;", "(int a[]=({} 1 2 3) b)"},
        {"int[] c;", "(int c[])"},
        {"const export float x = 1;", "(float x=1)"},
        {"string s = \"ab\" \"cd\";", "(string s=\"abcd\")"},
        // Statements.
        {"foreach (int i; vector p; arr) ;", "(foreach i vector p arr (;))"},
        {"foreach (vector p; arr) {}", "(foreach vector p arr {})"},
        {"if (a) if (b) x(); else y();", "(if a (if b (call x) (call y)))"},
        {"if (a) ; else if (b) ; else {}", "(if a (;) (if b (;) {}))"},
        {"for (;;) ;", "(for - - - (;))"},
        {"for (int i = 0, j; i < n; i++) {break; continue;}",
         "(for (int i=0 j) (< i n) (post++ i) {(break) (continue)})"},
        {"for (i = 0; ; ) x;", "(for (= i 0) - - x)"},
        {"while (1) {}", "(while 1 {})"},
        {"do x++; while (x < 3);", "(do (post++ x) (< x 3))"},
        {"return; return 1 + 2;", "(return) (return (+ 1 2))"},
        {"{ ; }", "{(;)}"},
        {"y = while + do;", "(= y (+ while do))"},
        // Expressions.
        {"1 + 2 * 3;", "(+ 1 (* 2 3))"},
        {"a - b - c;", "(- (- a b) c)"},
        {"x << 1 + 1;", "(<< x (+ 1 1))"},
        {"1 < 2 < 3;", "(< (< 1 2) 3)"},
        {"a & b == c;", "(& a (== b c))"},
        {"a || b && c;", "(|| a (&& b c))"},
        {"a | b ^ c & d;", "(| a (^ b (& c d)))"},
        {"a % b / c * d;", "(* (/ (% a b) c) d)"},
        {"a >= b != c <= d;", "(!= (>= a b) (<= c d))"},
        {"-2 * 3;", "(* (u- 2) 3)"},
        {"-a[0];", "(u- ([] a 0))"},
        {"!f() + ~+x;", "(+ (u! (call f)) (u~ (u+ x)))"},
        {"++a; --b;", "(pre++ a) (pre-- b)"},
        {"a = b += c;", "(= a (+= b c))"},
        {"a -= 1; a *= 2; a /= 3; a %= 4; a &= 5; a |= 6; a ^= 7;",
         "(-= a 1) (*= a 2) (/= a 3) (%= a 4) (&= a 5) (|= a 6) (^= a 7)"},
        {"c ? x : y = 1;", "(? c x (= y 1))"},
        {"a || b ? c : d;", "(? (|| a b) c d)"},
        {"a ? b : c ? d : e;", "(? a b (? c d e))"},
        {"(float)i / 2;", "(/ (call float i) 2)"},
        {"(float)(i / 2);", "(call float (/ i 2))"},
        {"(float)x[0];", "(call float ([] x 0))"},
        {"((vector)v).x;", "(.x (call vector v))"},
        {"f();", "(call f)"},
        {"vector(1, 2.5, 3);", "(call vector 1 2.5f 3)"},
        {"x = {1, 2, 3,};", "(= x ({} 1 2 3))"},
        {"x = {};", "(= x ({}))"},
        {"a[i].x; f(x)[0]; p.x++; a++--;",
         "(.x ([] a i)) ([] (call f x) 0) (post++ (.x p)) (post-- (post++ a))"},
        {"v@N = @P * f[]@w + 1e3;", "(= vector@N (+ (* @P float[]@w) 1000f))"},
    };
    for (const TreeCase& c : cases) {
        SCOPED_TRACE("source: " + c.source);
        Ast ast;
        ParseError error;
        // A failure here ends the whole table, because the assertion returns from the test itself;
        // the trace names the source at fault.
        ASSERT_TRUE(parse(c.source, ast, error)) << error.message << " at " << error.loc.column;
        EXPECT_EQ(printAst(ast), c.tree);
    }
}

// Later messages can use these positions, so they are pinned to the operator and not to the start
// of the left operand: the assignment sits at the "=" in column 3, although its text begins with x
// in column 1.
TEST(WrangleParser, PositionsAreThoseOfTheOperatorToken) {
    Ast ast;
    ParseError error;
    ASSERT_TRUE(parse("x = a ? (float)b[1] : -c.y;\n{ ; }", ast, error));
    ASSERT_EQ(ast.body.size(), 2u);
    const Stmt* stmt = ast.body[0];
    const Expr* assign = stmt->expr;
    EXPECT_EQ(stmt->loc.column, 1);
    EXPECT_EQ(assign->loc.column, 3);
    // For an assignment args[0] is the target and args[1] the value. For the conditional the three
    // arguments are the condition and then the two branches, in source order.
    const Expr* cond = assign->args[1];
    EXPECT_EQ(cond->loc.column, 7);
    EXPECT_EQ(cond->args[1]->loc.column, 9);            // the cast at its "("
    EXPECT_EQ(cond->args[1]->args[0]->loc.column, 17);  // the index at its "["
    EXPECT_EQ(cond->args[2]->loc.column, 23);           // the unary minus
    EXPECT_EQ(cond->args[2]->args[0]->loc.column, 25);  // the member at its "."
    EXPECT_EQ(ast.body[1]->loc.line, 2);
    EXPECT_EQ(ast.body[1]->stmts[0]->loc.column, 3);  // the empty statement at its ";"
}

struct ErrorCase {
    std::string source;
    std::string message;
    int32_t line;
    int32_t column;
};

// Builds the message for places where one particular token must follow. Where many could follow,
// the parser names just the token it found, and those rows spell the text out.
std::string unexpected(const char* found, const char* expected) {
    return std::string("Syntax error, unexpected ") + found + ", expecting " + expected;
}

TEST(WrangleParser, ErrorTable) {
    // Some rows depend on how the lexer splits the text: in p.5 the ".5" is a float token, so the
    // parser sees a name followed by a number and reports column 2, not a bad component name.
    const std::vector<ErrorCase> cases = {
        {"x = 1 $", "Unexpected character", 1, 7},
        {"{ int f() {} }", "Function definitions are only allowed at the top level", 1, 3},
        {"{ x;\n", "Syntax error, unexpected end of code, expecting '}'", 2, 1},
        {"int a[n];", unexpected("identifier", "']'"), 1, 7},
        {"foreach (float i; vector p; arr) ;", "The index of foreach must be an int", 1, 19},
        {"foreach (int[] i; vector p; arr) ;", "The index of foreach must be an int", 1, 19},
        {"foreach (vector ; arr) ;", "Expected a variable name", 1, 17},
        {"foreach (x p; arr) ;", "Expected a type name", 1, 10},
        {"int 5;", "Syntax error, unexpected type name 'int'", 1, 1},
        {"int a, 5;", "Expected a variable name", 1, 8},
        {"if = 2;", unexpected("'='", "'('"), 1, 4},
        {"else x;", "Syntax error, unexpected 'else'", 1, 1},
        {"a = 1 b = 2;", unexpected("identifier", "';'"), 1, 7},
        {"do x; until (1);", "Expected 'while' after the body of 'do'", 1, 7},
        {"float f(float 1) {}", "Expected a parameter name", 1, 15},
        {"float f(a) {}", "Expected a type name", 1, 9},
        {"float f() return 1;", "Expected '{' to begin the function body", 1, 11},
        {"float f(float a float b) {}", unexpected("identifier", "')'"), 1, 17},
        {"if a) x;", unexpected("identifier", "'('"), 1, 4},
        {"while (a x;", unexpected("identifier", "')'"), 1, 10},
        {"for (i = 0, i < 3; ) ;", unexpected("','", "';'"), 1, 11},
        {"break", unexpected("end of code", "';'"), 1, 6},
        {"f(a,);", "Syntax error, unexpected ')'", 1, 5},
        {"vector v + 1;", unexpected("'+'", "';'"), 1, 10},
        {"x = vector;", "Syntax error, unexpected type name 'vector'", 1, 5},
        {"p.;", "Expected component names after '.'", 1, 3},
        {"p.5;", unexpected("float", "';'"), 1, 2},
        {"x =", "Syntax error, unexpected end of code", 1, 4},
        {"a ? b c;", unexpected("identifier", "':'"), 1, 7},
        {"a[1;", unexpected("';'", "']'"), 1, 4},
        {"x = {1 2};", unexpected("integer", "'}'"), 1, 8},
        {"(int[])x;", "Syntax error, unexpected type name 'int'", 1, 2},
        {"x = 1; ) y = 2;", "Syntax error, unexpected ')'", 1, 8},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE("source: " + c.source);
        Ast ast;
        ParseError error;
        EXPECT_FALSE(parse(c.source, ast, error));
        EXPECT_EQ(error.message, c.message);
        EXPECT_EQ(error.loc.line, c.line);
        EXPECT_EQ(error.loc.column, c.column);
    }
}

std::string repeat(const std::string& part, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += part;
    }
    return text;
}

// A plain function pointer is enough because the lambdas below capture nothing.
struct NestingCase {
    const char* what;
    std::string (*make)(int depth);
};

// The order matters: ModerateNestingParses takes the first three entries by index and asks more of
// them, so a new form belongs at the end.
const NestingCase kNesting[] = {
    {"parentheses",
     [](int n) {
         return "x = " + repeat("(", n) + "1" + repeat(")", n) + ";";
     }},
    {"blocks",
     [](int n) {
         return repeat("{", n) + repeat("}", n);
     }},
    {"else-if chains",
     [](int n) {
         // The text looks flat, but each else holds the next if as its statement, so the tree gets
         // one level deeper with every repetition.
         return repeat("if (a) x = 1; else ", n) + "x = 2;";
     }},
    {"not chains",
     [](int n) {
         return "x = " + repeat("!", n) + "a;";
     }},
    {"subscripts",
     [](int n) {
         // Nests inside the brackets: a depth of 2 gives x = a[a[0]];
         return "x = " + repeat("a[", n) + "0" + repeat("]", n) + ";";
     }},
    {"brace lists",
     [](int n) {
         return "x = " + repeat("{", n) + repeat("}", n) + ";";
     }},
    {"casts",
     [](int n) {
         return "x = " + repeat("(int)", n) + "a;";
     }},
    {"postfix chains",
     [](int n) {
         // Here the depth grows on the left without brackets: each ++ wraps the expression before
         // it.
         return "x = a" + repeat("++", n) + ";";
     }},
};

// A recursive parser without a limit could exhaust the stack on such input and end the process.
// The limit turns that into an ordinary error, the same one for each form.
TEST(WrangleParser, DeepNestingFailsWithOneMessage) {
    for (const NestingCase& c : kNesting) {
        SCOPED_TRACE(c.what);
        Ast ast;
        ParseError error;
        EXPECT_FALSE(parse(c.make(10000), ast, error));
        EXPECT_EQ(error.message, "Nesting deeper than 256 levels is not supported");
    }
}

// Guards the limit from the other side: lowering it, or charging more levels for each repetition,
// could make these reasonable depths fail.
TEST(WrangleParser, ModerateNestingParses) {
    for (const NestingCase& c : kNesting) {
        SCOPED_TRACE(c.what);
        Ast ast;
        ParseError error;
        EXPECT_TRUE(parse(c.make(120), ast, error)) << error.message;
    }
    // Parentheses, blocks and else-if chains must also reach 200, closer to the limit of 256.
    for (int i = 0; i < 3; ++i) {
        Ast ast;
        ParseError error;
        EXPECT_TRUE(parse(kNesting[i].make(200), ast, error)) << kNesting[i].what << ": " << error.message;
    }
}

// A sum of 50001 terms is far longer than the nesting limit yet must parse, so repeated operators
// of one precedence may not count as nesting. The tree still becomes that deep, and code that
// walks it must not assume a depth of 256.
TEST(WrangleParser, LongSumsBuildLeftDeepTrees) {
    std::string source = "x = 1";
    for (int i = 0; i < 50000; ++i) {
        source += " + 1";
    }
    source += ";";
    Ast ast;
    ParseError error;
    ASSERT_TRUE(parse(source, ast, error)) << error.message;
    const Expr* e = ast.body[0]->expr->args[1];
    int depth = 0;
    // Follows the left operands down to the first literal, in a loop because the chain is long.
    // For 1 + 1 + 1 it would count 2, one for each plus sign.
    while (e->kind == ExprKind::Binary) {
        e = e->args[0];
        ++depth;
    }
    EXPECT_EQ(depth, 50000);
}

}  // namespace
}  // namespace zv::wrangle
