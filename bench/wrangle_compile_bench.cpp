// Compiling generated wrangle snippets, against tokenizing the same text, and
// at ten times the length to show that compiling stays near linear; a
// snippet that calls every builtin in turn; many user functions; and a
// snippet whose inlined size doubles per level until the size cap stops it.
#include <benchmark/benchmark.h>

#include <span>
#include <string>
#include <vector>

#include "wrangle/compiler/compile.h"
#include "wrangle/compiler/lexer.h"

namespace {

using namespace zv::wrangle;

// Blocks of 20 lines: declarations, vector arithmetic, if/else, a for loop,
// attribute reads and writes, with literals from a small set.
std::string generatedSnippet(int lines) {
    // The braces give each block its own scope, so repeating it can declare p, s, n, d and t again
    // without a clash.
    static const char* const kBlock[] = {
        "{",
        "    vector p = @P;",
        "    float s = f@pscale;",
        "    int n = i@count;",
        "    vector d = p * 0.5 + {1, 2, 3};",
        "    if (p.y > s) {",
        "        p.y -= 1;",
        "        @Cd = {1, 0, 0};",
        "    } else {",
        "        p *= 2;",
        "    }",
        "    for (int i = 0; i < n; i++) {",
        "        d += p * i;",
        "    }",
        "    float t = d.x * d.y + d.z;",
        "    i@flag = n > 2 && t < 0.25;",
        "    @N = d - p;",
        "    @P = p + d * 0.25;",
        "    f@len = t * s;",
        "}",
    };
    // Taken from the table itself, so adding or removing a line keeps the wrap-around below right.
    constexpr int kBlockLines = sizeof(kBlock) / sizeof(kBlock[0]);
    std::string text;
    for (int line = 0; line < lines; ++line) {
        // Starts the block again after its last line. A length that is no multiple of 20 would end
        // inside an open block; 10000 lines make 500 whole blocks and 100000 make 5000.
        text += kBlock[line % kBlockLines];
        text += '\n';
    }
    return text;
}

void BM_WrangleTokenize(benchmark::State& state) {
    const std::string source = generatedSnippet(static_cast<int>(state.range(0)));
    // Lives outside the loop so that the token count of the last iteration can be reported
    // afterwards.
    size_t count = 0;
    for (auto _ : state) {
        // A fresh list each time, as a compile tokenizes into one.
        TokenList tokens;
        std::string error;
        SourceLoc loc;
        const bool ok = tokenize(source, tokens, error, loc);
        benchmark::DoNotOptimize(ok);
        count = tokens.size();
    }
    state.counters["tokens"] = static_cast<double>(count);
}
// Uses the same 10000 lines as the smaller compile run, so the two times can be set against each
// other directly.
BENCHMARK(BM_WrangleTokenize)->Arg(10000)->Unit(benchmark::kMillisecond);

// Counters of a compiled program, with the time per emitted instruction.
void programCounters(benchmark::State& state, const Program& program) {
    const double instructions = static_cast<double>(program.instrs.size());
    state.counters["instructions"] = instructions;
    state.counters["registers"] = static_cast<double>(program.registerCount);
    state.counters["warnings"] = static_cast<double>(program.warnings.size());
    // The rate flag divides the total by the elapsed seconds and the invert flag turns that into
    // seconds per instruction. With 1000 instructions, 10 iterations and 0.02 s, the rate is
    // 500000 per second and the counter shows 2 microseconds. It must be set after the loop, when
    // the iteration count is final.
    state.counters["per_instruction"] =
        benchmark::Counter(instructions * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Compiles source in every iteration; fails the run on a diagnostic.
void compileEach(benchmark::State& state, const std::string& source) {
    // Declared outside the loop, so every compile writes into the same two objects and the program
    // of the last one is there for the counters.
    Program program;
    std::vector<Diagnostic> diagnostics;
    for (auto _ : state) {
        if (!compile(source, CompileOptions{}, program, diagnostics)) {
            // A failure without any diagnostic still needs a text. Returning here also leaves out
            // the counters, which would describe no valid program.
            state.SkipWithError(diagnostics.empty() ? "compile failed" : diagnostics[0].message.c_str());
            return;
        }
    }
    programCounters(state, program);
}

void BM_WrangleCompile(benchmark::State& state) {
    // The snippet is generated before compileEach starts its loop, so building the text is not
    // timed.
    compileEach(state, generatedSnippet(static_cast<int>(state.range(0))));
}
// The second length is ten times the first. If compiling is near linear, the time grows about
// tenfold while per_instruction stays roughly level.
BENCHMARK(BM_WrangleCompile)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One call of every builtin with a valid argument list, on the variables of
// the builtin snippet's first lines.
constexpr const char* kBuiltinCalls[] = {
    // Unary math.
    "floor(f);",
    "ceil(f);",
    "frac(f);",
    "rint(f);",
    "trunc(f);",
    "sqrt(f);",
    "exp(f);",
    "log(f);",
    "log10(f);",
    "sin(f);",
    "cos(f);",
    "tan(f);",
    "asin(f);",
    "acos(f);",
    "sinh(f);",
    "cosh(f);",
    "tanh(f);",
    // Further math.
    "abs(f);",
    "sign(i);",
    "radians(f);",
    "degrees(f);",
    "isnan(f);",
    "isfinite(f);",
    "atan(f);",
    "atan2(f, 2.0);",
    "atan(f, 2.0);",
    "pow(f, 2.0);",
    "min(f, 1.0);",
    "max(v, w);",
    "clamp(f, 0.0, 1.0);",
    "lerp(v, w, f);",
    "fit(f, 0.0, 1.0, 2.0, 3.0);",
    "efit(f, 0.0, 1.0, 2.0, 3.0);",
    "fit01(f, 2.0, 3.0);",
    "fit10(f, 2.0, 3.0);",
    "fit11(f, 2.0, 3.0);",
    "smooth(0.0, 1.0, f);",
    "dot(v, w);",
    "length(v);",
    "length2(v);",
    "normalize(v);",
    "distance(v, w);",
    "distance2(v, w);",
    "cross(v, w);",
    "reflect(v, w);",
    "avg(f, 1.0, 2.0);",
    "sum(v);",
    // Components, matrices and quaternions.
    "set(f, 1.0, 2.0);",
    "getcomp(v, 1);",
    "setcomp(v, f, 2);",
    "ident();",
    "transpose(m);",
    "determinant(m);",
    "invert(m);",
    "translate(m, v);",
    "scale(m, w);",
    "rotate(m, f, w);",
    "quaternion(f, w);",
    "qmultiply(q, q);",
    "qrotate(q, v);",
    "qconvert(q);",
    // Random values and noise.
    "rand(f);",
    "random(v);",
    "noise(v);",
    "snoise(v);",
    "anoise(v);",
    "xnoise(v);",
    "onoise(v);",
    "pnoise(v);",
    // Strings and arrays.
    "strlen(s);",
    "len(ia);",
    "concat(s, \"x\");",
    "sprintf(\"%d\", i);",
    "error(\"e %d\", i);",
    "warning(\"w %d\", i);",
    "printf(\"p %d\", i);",
    "itoa(i);",
    "atoi(s);",
    "atof(s);",
    "tolower(s);",
    "toupper(s);",
    "startswith(s, \"a\");",
    "endswith(s, \"b\");",
    "replace(s, \"a\", \"c\");",
    "strip(s);",
    "trim(s);",
    "split(s);",
    "join(sa, \",\");",
    "array(1, 2, 3);",
    "push(ia, 4);",
    "append(ia, 5);",
    "insert(ia, 0, 6);",
    "resize(ia, 4);",
    "pop(ia);",
    "removeindex(ia, 0);",
    "removevalue(ia, 2);",
    "find(ia, 1);",
    "reverse(ia);",
    "sort(fa);",
    "argsort(fa);",
    "isvalidindex(ia, 1);",
    // Channels.
    "ch(\"a\");",
    "chf(\"a\");",
    "chi(\"a\");",
    "chv(\"a\");",
    "chp(\"a\");",
    "chu(\"a\");",
    "ch2(\"a\");",
    "ch3(\"a\");",
    "ch4(\"a\");",
    "chs(\"a\");",
    "chramp(\"r\", f);",
    // Geometry.
    "npoints(0);",
    "nprims(0);",
    "nvertices(0);",
    "nprimitives(0);",
    "point(0, \"P\", i);",
    "prim(0, \"Cd\", i);",
    "vertex(0, \"uv\", i);",
    "detail(0, \"count\");",
    "attrib(0, \"point\", \"P\", i);",
    "primattrib(0, \"Cd\", i, k);",
    "pointattrib(0, \"P\", i, k);",
    "vertexattrib(0, \"uv\", i, k);",
    "detailattrib(0, \"count\", 0, k);",
    "haspointattrib(0, \"P\");",
    "hasprimattrib(0, \"Cd\");",
    "hasvertexattrib(0, \"uv\");",
    "hasdetailattrib(0, \"count\");",
    "inpointgroup(0, \"g\", i);",
    "inprimgroup(0, \"g\", i);",
    "invertexgroup(0, \"g\", i);",
    "npointsgroup(0, \"g\");",
    "nprimsgroup(0, \"g\");",
    "nverticesgroup(0, \"g\");",
    "primpoint(0, i, 0);",
    "primvertex(0, i, 0);",
    "vertexindex(0, i, 0);",
    "primvertexcount(0, i);",
    "vertexpoint(0, i);",
    "vertexprim(0, i);",
    "vertexprimindex(0, i);",
    "pointvertex(0, i);",
    "primpoints(0, i);",
    "primvertices(0, i);",
    "pointprims(0, i);",
    "pointvertices(0, i);",
    "getbbox_min(0);",
    "getbbox_max(0);",
    "getbbox_center(0);",
    "getbbox_size(0);",
    "getpointbbox_min(0);",
    "getpointbbox_max(0);",
    "getpointbbox_center(0);",
    "getpointbbox_size(0);",
    "geoself();",
    "addpointattrib(0, \"a\", 0.0);",
    "addprimattrib(0, \"b\", 1);",
    "addvertexattrib(0, \"c\", {0, 0, 0});",
    "adddetailattrib(0, \"d\", \"x\");",
    "addattrib(0, \"point\", \"e\", 1.0);",
    "expandpointgroup(0, \"g\");",
    "expandprimgroup(0, \"g\");",
    "expandvertexgroup(0, \"g\");",
    "neighbours(0, i);",
    "neighbourcount(0, i);",
    "neighbors(0, i);",
    "neighborcount(0, i);",
    "pcfind(0, \"P\", v, 1.0, 10);",
    "pcfind_radius(0, \"P\", \"pscale\", 1.0, v, 1.0, 10);",
    "getbbox(0, v, w);",
    "getpointbbox(0, v, w);",
    "relbbox(0, v);",
    "nearpoint(0, v);",
    "nearpoints(0, v, 1.0);",
    "setpointattrib(0, \"Cd\", i, v);",
    "setprimattrib(0, \"Cd\", i, v);",
    "setvertexattrib(0, \"uv\", i, 0, v);",
    "setdetailattrib(0, \"count\", i);",
    "setpointgroup(0, \"g\", i, 1);",
    "setprimgroup(0, \"g\", i, 1);",
    "setvertexgroup(0, \"g\", i, 0, 1);",
    "addpoint(0, v);",
    "addprim(0, \"polyline\", i, i);",
    "addvertex(0, i, i);",
    "removepoint(0, i);",
    "removeprim(0, i, 1);",
};

// The variables the calls use, then lines of builtin calls taking the
// builtins in turn.
std::string builtinSnippet(int lines) {
    // Every name used in the call table must be declared here with a fitting type: v and w
    // vectors, f a float, i and k integers, s a string, ia, fa and sa arrays, m a matrix and q a
    // quaternion. A new call that needs another variable needs it added here. These three lines
    // come on top of the requested count.
    std::string text =
        "vector v = @P; vector w = @N; float f = @P.x; int i = i@id; int k = 0; string s = \"a b\";\n"
        "int ia[] = {1, 2, 3}; float fa[] = {2.0, 1.0}; string sa[] = {\"a\", \"b\"};\n"
        "matrix m = ident(); vector4 q = {0, 0, 0, 1};\n";
    const std::span<const char* const> calls(kBuiltinCalls);
    for (int line = 0; line < lines; ++line) {
        // Each entry is a complete statement whose result is dropped. The snippet is only compiled
        // and never run, so calls that would resize arrays or remove points have no effect on
        // later lines.
        text += calls[static_cast<size_t>(line) % calls.size()];
        text += '\n';
    }
    return text;
}

void BM_WrangleTokenizeBuiltins(benchmark::State& state) {
    // Same text and length as the builtin compile below, so the tokenizer's share of that time can
    // be read off.
    const std::string source = builtinSnippet(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TokenList tokens;
        std::string error;
        SourceLoc loc;
        benchmark::DoNotOptimize(tokenize(source, tokens, error, loc));
    }
    // The number of table entries, not of distinct names: atan, for one, is listed with one
    // argument and with two.
    state.counters["builtins"] = static_cast<double>(std::size(kBuiltinCalls));
}
BENCHMARK(BM_WrangleTokenizeBuiltins)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_WrangleCompileBuiltins(benchmark::State& state) {
    // All calls are expected to compile; a single rejected entry fails the whole run with its
    // message.
    compileEach(state, builtinSnippet(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_WrangleCompileBuiltins)->Arg(10000)->Unit(benchmark::kMillisecond);

// count functions, each called once from the main code.
std::string userFunctionSnippet(int count) {
    // For a count of 2 the text defines user0 and user1, sets t from @P.x, runs t = user0(t) and t
    // = user1(t), and writes t back.
    std::string text;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        // The added constant is the function's own number, so no two bodies are the same.
        text += "float user" + n + "(float x) { return x * 0.5 + " + n + "; }\n";
    }
    text += "float t = @P.x;\n";
    for (int i = 0; i < count; ++i) {
        // Each call takes the result of the one before it, and the last line stores the final
        // value, so every call contributes to the output.
        text += "t = user" + std::to_string(i) + "(t);\n";
    }
    return text + "@P.x = t;\n";
}

void BM_WrangleCompileUserFunctions(benchmark::State& state) {
    compileEach(state, userFunctionSnippet(static_cast<int>(state.range(0))));
}
// Ten times the functions also means ten times the calls, so a name lookup that slows down with
// the number of functions would show as a rising time per instruction.
BENCHMARK(BM_WrangleCompileUserFunctions)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// f_k calls f_(k-1) twice, so that inlining f_levels doubles the code per level.
std::string doublingSnippet(int levels) {
    // The base case, the only function without calls. With zero levels the main line calls it
    // directly.
    std::string text = "float f_0(float x) { return x * 2 + 1; }\n";
    for (int k = 1; k <= levels; ++k) {
        const std::string prev = "f_" + std::to_string(k - 1);
        // Level 1 reads "return f_0(x) + f_0(x * 0.5);". The two arguments differ, so the calls
        // are not the same expression. Fully inlined, f_12 holds 2^12 = 4096 copies of f_0 and
        // f_16 holds 65536, while f_40 would need about 1.1 million million.
        text += "float f_" + std::to_string(k) + "(float x) { return " + prev + "(x) + " + prev +
                "(x * 0.5); }\n";
    }
    return text + "@P.x = f_" + std::to_string(levels) + "(@P.x);\n";
}

// Below the cap the snippet compiles; at 40 levels the compile must stop
// with the size error. Either way the time per emitted instruction is given.
void BM_WrangleCompileDoubling(benchmark::State& state) {
    const int levels = static_cast<int>(state.range(0));
    const std::string source = doublingSnippet(levels);
    Program program;
    std::vector<Diagnostic> diagnostics;
    // This loop does not go through compileEach, because here a failed compile can be the expected
    // outcome and must not end the run.
    bool ok = true;
    for (auto _ : state) {
        // The source never changes, so the result of the last iteration is taken to stand for all
        // of them.
        ok = compile(source, CompileOptions{}, program, diagnostics);
    }
    // Only the size error, as the first diagnostic, is accepted as a stop; anything else fails the
    // run. The text is compared exactly, so rewording that message in the compiler means changing
    // it here too.
    if (!ok && (diagnostics.empty() || diagnostics[0].message != "Program too large")) {
        state.SkipWithError(diagnostics.empty() ? "compile failed" : diagnostics[0].message.c_str());
        return;
    }
    // Also reached after a stop, in which case the counters describe what the compile left in
    // program when it gave up.
    programCounters(state, program);
    // Tells the two outcomes apart in the results: 1 when the size cap ended the compile, 0 when
    // it finished.
    state.counters["stopped"] = ok ? 0 : 1;
}
// Each level doubles the code, so 16 levels give about 16 times the inlined size of 12.
BENCHMARK(BM_WrangleCompileDoubling)->Arg(12)->Arg(16)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace
