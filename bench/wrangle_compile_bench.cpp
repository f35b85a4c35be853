// Compiling generated wrangle snippets, against tokenizing the same text, and
// at ten times the length to show that compiling stays near linear.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "wrangle/compile.h"
#include "wrangle/lexer.h"

namespace {

using namespace zv::wrangle;

// Blocks of 20 lines: declarations, vector arithmetic, if/else, a for loop,
// attribute reads and writes, with literals from a small set.
std::string generatedSnippet(int lines) {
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
    constexpr int kBlockLines = sizeof(kBlock) / sizeof(kBlock[0]);
    std::string text;
    for (int line = 0; line < lines; ++line) {
        text += kBlock[line % kBlockLines];
        text += '\n';
    }
    return text;
}

void BM_WrangleTokenize(benchmark::State& state) {
    const std::string source = generatedSnippet(static_cast<int>(state.range(0)));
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
BENCHMARK(BM_WrangleTokenize)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_WrangleCompile(benchmark::State& state) {
    const std::string source = generatedSnippet(static_cast<int>(state.range(0)));
    Program program;
    std::vector<Diagnostic> diagnostics;
    for (auto _ : state) {
        if (!compile(source, CompileOptions{}, program, diagnostics)) {
            state.SkipWithError(diagnostics.empty() ? "compile failed" : diagnostics[0].message.c_str());
            break;
        }
    }
    state.counters["instructions"] = static_cast<double>(program.instrs.size());
    state.counters["registers"] = static_cast<double>(program.registerCount);
}
BENCHMARK(BM_WrangleCompile)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
