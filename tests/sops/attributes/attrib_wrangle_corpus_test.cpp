/*
 * Feeds 2000 generated snippets both to the wrangle compiler directly and to a node, and requires
 * the two to agree. If the compiler accepts a snippet, the cook must succeed and leave consistent
 * topology; if not, the cook must fail with the compiler's first diagnostic in formatted form. One
 * rig serves the whole run, so the node also has to recover from each failed cook.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sops/attributes/snippet_grammar.h"
#include "sops/attributes/wrangle_node_rig.h"
#include "wrangle/compiler/compile.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using geo::Storage;
using wrangle_test::addTexts;
using wrangle_test::addValues;
using wrangle_test::kNoFailure;
using wrangle_test::SnippetGrammar;
using wrangle_test::twoTriangles;
using wrangle_test::WrangleNodeRig;

constexpr int kSnippets = 2000;

// The two triangles with every attribute and group the grammar binds.
void corpusInput(geo::Detail& d) {
    // The lists below rely on the shape this builds: four points, two primitives and six vertices.
    // They include awkward values on purpose, such as 1e20, which no int can hold, a zero "N", and
    // the text "%s".
    twoTriangles(d);
    addValues(d, AttributeOwner::Point, "ia", Storage::Int, 1, {1, -2, 3, 0});
    addValues(d, AttributeOwner::Point, "fa", Storage::Float, 1, {0.5, -1.5, 2, 1e20});
    addValues(d, AttributeOwner::Point, "N", Storage::Float, 3, {0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0});
    addTexts(d, AttributeOwner::Point, "name", {"a", "", "piece", "%s"});
    addValues(d, AttributeOwner::Primitive, "fb", Storage::Double, 1, {4, -4});
    addValues(d, AttributeOwner::Vertex, "ib", Storage::Int64, 1, {1, 2, 3, 4, 5, 6});
    d.addGroup(AttributeOwner::Point, "g", false, false)->add(2);
}

// Every primitive's vertices lie in the vertex table one after the other and
// every vertex names a point.
void expectSoundTopology(const geo::Detail& d) {
    // Holds the start the next primitive must have. Two triangles start at 0 and 3 and end at 6,
    // which must equal the vertex count, so gaps, overlaps and leftover vertices all show up.
    int64_t next = 0;
    for (int64_t p = 0; p < d.primitiveCount(); ++p) {
        const geo::PrimitiveInfo info = d.primitiveInfo(p);
        ASSERT_EQ(info.start, next) << "primitive " << p;
        ASSERT_GE(info.vertexCount, 0) << "primitive " << p;
        next += info.vertexCount;
    }
    ASSERT_EQ(next, d.vertexCount());
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        const int64_t point = d.vertexPoint.get(v, 0);
        ASSERT_TRUE(point >= 0 && point < d.pointCount()) << "vertex " << v << " point " << point;
    }
}

std::string formatted(const wrangle::Diagnostic& d) {
    return "(" + std::to_string(d.loc.line) + "," + std::to_string(d.loc.column) + ") " + d.message;
}

// Every generated snippet that compiles cooks to a result over every class,
// over all elements or a range of them; every other one fails the cook with
// its first diagnostic.
TEST(WrangleCorpus, GeneratedSnippetsCookOrFailWithTheirDiagnostic) {
    WrangleNodeRig rig;
    corpusInput(rig.in());
    // The same source also feeds the second input, so snippets that read input 1 find geometry
    // there.
    ASSERT_TRUE(rig.node.connect(1, &rig.source, 0));
    SnippetGrammar grammar(20261227);
    int accepted = 0;
    for (int i = 0; i < kSnippets; ++i) {
        const std::string snippet = grammar.snippet();
        // 5 and 3 have no common factor, so any 15 snippets in a row pair each class with both
        // group settings.
        const int runOver = i % 5;
        SCOPED_TRACE(testing::Message() << "snippet " << i << " over class " << runOver << ":\n" << snippet);
        wrangle::Program program;
        std::vector<wrangle::Diagnostic> diagnostics;
        wrangle::CompileOptions options;
        // The class must match the one passed to cook() below, so that both sides judge the same
        // program.
        options.runOver = static_cast<uint8_t>(runOver);
        const bool compiles = wrangle::compile(snippet, options, program, diagnostics);
        rig.setText("group", i % 3 == 0 ? "1-2" : "");
        const std::string result = rig.cook(snippet, runOver);
        if (compiles) {
            ++accepted;
            ASSERT_EQ(result, kNoFailure);
            expectSoundTopology(rig.out());
        } else {
            // front() needs at least one entry, so a rejection without a diagnostic has to stop
            // the test here.
            ASSERT_FALSE(diagnostics.empty());
            ASSERT_EQ(result, formatted(diagnostics.front()));
        }
    }
    // More than 1500 snippets must compile; otherwise the run would mostly exercise the failure
    // path.
    EXPECT_GT(accepted, kSnippets * 3 / 4);
    ASSERT_EQ(rig.cook("i@ia = 5;"), kNoFailure);
    EXPECT_EQ(rig.value(AttributeOwner::Point, "ia", 3), 5);
}

}  // namespace
}  // namespace zv
