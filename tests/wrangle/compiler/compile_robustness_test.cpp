/*
 * Feeds the compiler damaged and concurrent input and checks that it still ends in one of two
 * clean outcomes. The prefix and mutation tests derive texts from the long corpus snippet and pass
 * each to checkCompile, which counts failures so that a broken compiler stops the loop early
 * instead of flooding the log. The thread test compiles the whole corpus serially, then on eight
 * threads at once, and compares the program texts.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "wrangle/compiler/compile.h"
#include "wrangle/compiler/compile_corpus.h"
#include "wrangle/compiler/verify_program.h"

namespace zv::wrangle {
namespace {

using testing::corpus;
using testing::corpusSnippet;
using testing::programText;

// Compiles one text: true and a runnable program, or false and exactly one
// diagnostic. Returns the number of failed checks.
int checkCompile(const std::string& source) {
    Program program;
    std::vector<Diagnostic> diagnostics;
    bool ok = false;
    // An exception is turned into a counted failure, so the calling loop can go on and still name
    // the prefix or round that caused it.
    try {
        ok = compile(source, CompileOptions{}, program, diagnostics);
    } catch (...) {
        ADD_FAILURE() << "compile threw";
        return 1;
    }
    if (!ok) {
        // No diagnostic at all is as wrong as two: the failure must be reported, and only once.
        return diagnostics.size() == 1 ? 0 : 1;
    }
    std::string error;
    // Success with a diagnostic counts as a failure too. Warnings are held in program.warnings and
    // are not looked at here.
    return diagnostics.empty() && verifyProgram(program, error) ? 0 : 1;
}

TEST(WrangleCompileRobustness, EveryPrefix) {
    const std::string snippet = corpusSnippet();
    int failures = 0;
    // Both ends are included, so the empty text and the whole snippet are tried as well.
    for (size_t n = 0; n <= snippet.size(); ++n) {
        const int failed = checkCompile(snippet.substr(0, n));
        EXPECT_EQ(failed, 0) << "prefix of " << n << " bytes";
        failures += failed;
        if (failures > 10) {
            break;
        }
    }
}

TEST(WrangleCompileRobustness, SeededMutations) {
    const std::string snippet = corpusSnippet();
    // The seed is fixed and the standard defines the output of mt19937, so a round number from a
    // failure names the same text on the next run. Adding or reordering draws changes the texts of
    // the rounds that follow.
    std::mt19937 random(20261227u);
    int failures = 0;
    for (int round = 0; round < 10000 && failures <= 10; ++round) {
        std::string text = snippet;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            // The position may equal the size, which is valid for an insertion at the end;
            // overwriting and erasing skip it, since there is no byte there.
            const size_t at = random() % (text.size() + 1);
            const char byte = static_cast<char>(random() % 256);
            switch (random() % 3) {
                case 0:
                    if (at < text.size()) {
                        text[at] = byte;
                    }
                    break;
                case 1:
                    text.insert(at, 1, byte);
                    break;
                default:
                    if (at < text.size()) {
                        text.erase(at, 1);
                    }
                    break;
            }
        }
        const int failed = checkCompile(text);
        EXPECT_EQ(failed, 0) << "round " << round;
        failures += failed;
    }
}

TEST(WrangleCompileRobustness, ThreadsGiveTheSerialResults) {
    const std::vector<std::string> sources = corpus();
    std::vector<std::string> serial;
    for (const std::string& source : sources) {
        Program program;
        std::vector<Diagnostic> diagnostics;
        compile(source, CompileOptions{}, program, diagnostics);
        serial.push_back(programText(program));
    }
    // Sized before the threads start, so each thread appends to its own element and no lock is
    // needed.
    std::vector<std::vector<std::string>> results(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int pass = 0; pass < 4; ++pass) {
                for (const std::string& source : sources) {
                    Program program;
                    std::vector<Diagnostic> diagnostics;
                    compile(source, CompileOptions{}, program, diagnostics);
                    // Only the last pass is kept, which leaves one text per source in corpus
                    // order, the same shape as serial. The earlier passes are there to keep the
                    // compiles overlapping.
                    if (pass == 3) {
                        results[t].push_back(programText(program));
                    }
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < 8; ++t) {
        EXPECT_EQ(results[t], serial) << "thread " << t;
    }
}

}  // namespace
}  // namespace zv::wrangle
