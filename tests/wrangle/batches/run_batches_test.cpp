/*
 * Compiles small snippets, runs them over geometry in batches of 1024 elements and checks the
 * registers, the attributes and the records each batch leaves. BatchRig carries the state: a test
 * fills the geometry, the run group and the program in any order, and plan() then derives slots,
 * counts and empty results from them. The batches reach all of this through pointers into the rig.
 * An ordered run leaves its executor in the pool, which is how tests read lane registers
 * afterwards. Some tests bypass the compiler with a hand-built program, and others plan first and
 * start the parallel run themselves.
 */
#include "wrangle/batches/run_batches.h"

#include <gtest/gtest.h>

#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/attribute.h"
#include "core/detail.h"
#include "core/element_group.h"
#include "core/strings_table.h"
#include "wrangle/base_context.h"
#include "wrangle/compiler/compile.h"
#include "wrangle/compiler/verify_program.h"
#include "wrangle/geo_read_rig.h"
#include "wrangle/program_builder.h"
#include "wrangle/runtime/runtime.h"
#include "wrangle/runtime_rig.h"

namespace zv::wrangle {
namespace {

using geo::AttributeOwner;
using geo::Storage;

// The values double as indexes into the table of counts in plan(), so their order has to match it.
constexpr int32_t kDetail = 0, kPrims = 1, kPoints = 2, kVertices = 3;

// A run class outside the three named ones falls back to the detail.
AttributeOwner ownerOfRun(int32_t runClass) {
    switch (runClass) {
        case kPrims:
            return AttributeOwner::Primitive;
        case kPoints:
            return AttributeOwner::Point;
        case kVertices:
            return AttributeOwner::Vertex;
        default:
            return AttributeOwner::Detail;
    }
}

// An output geometry, a compiled snippet and the records of one cook, with
// the binding slots planned as the node plans them.
class BatchRig {
public:
    explicit BatchRig(int32_t runClass = kPoints) : runClass(runClass) {}

    // A failed assertion leaves only this helper, not the test that called it. The first
    // diagnostic is read only on failure, so an empty list does no harm after a successful
    // compile.
    void compileSnippet(std::string_view source) {
        std::vector<Diagnostic> diagnostics;
        ASSERT_TRUE(compile(source, CompileOptions{}, program, diagnostics)) << diagnostics.front().message;
        std::string error;
        ASSERT_TRUE(verifyProgram(program, error)) << error;
    }

    geo::Attribute* addAttribute(AttributeOwner owner, const char* name, Storage storage, int64_t tuple,
                                 std::vector<double> defaults = {}) {
        // Padding with zeros to 16 values gives the pointer below a default for every component of
        // a tuple up to that size, however short the given list is.
        defaults.resize(16, 0.0);
        return out.addAttribute(owner, name, storage, tuple, 0, defaults.data());
    }

    // Slots, counts and the ledger, as the cook fills them before the batches.
    void plan() {
        // Whatever an earlier plan left is reset, so one rig can run twice. The executor pool is
        // left alone on purpose: a second run is meant to find the executor of the first.
        buffers.bindingSlots.clear();
        buffers.vertexPrimitives.clear();
        buffers.nextBatch = 0;
        buffers.printTotal = 0;
        buffers.firstSuppressed = CookBuffers::kNotSuppressed;
        buffers.linesKept = false;
        const AttributeOwner owner = ownerOfRun(runClass);
        // The slots keep the addresses of these bindings, so the program must not be replaced
        // between planning and running.
        for (const Binding& b : program.bindingList) {
            BindingSlot& slot = buffers.bindingSlots.emplace_back();
            slot.binding = &b;
            slot.owner = static_cast<int32_t>(owner);
            const bool isP = b.name == "P";
            if (b.kind == 1) {
                // A group that does not exist leaves the slot without one, and write-back stays
                // off even if the snippet assigns to it.
                slot.group = out.groupTables[static_cast<size_t>(owner)].find(b.name);
                slot.writeBack = b.written && slot.group;
            } else if (b.kind == 0 && isP && runClass == kPrims) {
                // Primitives have no position of their own, so the slot asks for the centroid and
                // gets neither a target nor write-back.
                slot.centroidP = 1;
            } else if (b.kind == 0 || b.kind == 2) {
                // In a vertex run, P belongs to the point under each vertex. The slot therefore
                // names the point owner and is marked to go through the point number, while other
                // names stay on the vertices.
                const AttributeOwner valueOwner =
                    isP && runClass == kVertices ? AttributeOwner::Point : owner;
                slot.owner = static_cast<int32_t>(valueOwner);
                slot.throughPoint = isP && runClass == kVertices;
                if (b.kind == 2) {
                    // An input that is not connected, or lacks the attribute, leaves a null
                    // source. The loop then moves on, so a binding to an input never gets a target
                    // to write.
                    slot.source =
                        inputs[b.input] ? inputs[b.input]->findAttribute(valueOwner, b.name) : nullptr;
                    continue;
                }
                slot.target = out.findAttribute(valueOwner, b.name);
                // A value is written back only if the attribute has room for all its components. A
                // vector fits a tuple of 4 and leaves the last one as it was, but it is not stored
                // into a tuple of 2.
                if (b.written && slot.target && slot.target->tupleSize >= registersOf(b.type)) {
                    slot.writeBack = 1;
                    // Texts are marked for later, which is why the string test finds them in the
                    // batch result and not in the attribute.
                    slot.deferString = slot.target->storage == Storage::String;
                }
            }
        }
        const int64_t counts[] = {1, out.primitiveCount(), out.pointCount(), out.vertexCount()};
        // For a run class beyond the four in the table the count is left as it is, which also
        // keeps the index in bounds.
        if (runClass < 4) {
            count = counts[runClass];
        }
        startCounts[0] = static_cast<int32_t>(out.pointCount());
        startCounts[1] = static_cast<int32_t>(out.primitiveCount());
        startCounts[2] = static_cast<int32_t>(out.vertexCount());
        batches = batchCountOf(count);
        buffers.batchResults.clear();
        buffers.batchResults.resize(static_cast<size_t>(batches));
        // -1 marks a batch that has not reported. A batch that ran reports 0 or more, so tests can
        // tell silence from not having run.
        buffers.batchPrintCounts.assign(static_cast<size_t>(batches), -1);
        // Lists the primitive of each vertex. Two triangles give 0 0 0 1 1 1. The position in the
        // list serves as the vertex number, so vertices must be stored in primitive order.
        if (runClass == kVertices) {
            for (int64_t p = 0; p < out.primitiveCount(); ++p) {
                for (int32_t i = 0; i < out.primitiveInfo(p).vertexCount; ++i) {
                    buffers.vertexPrimitives.push_back(static_cast<int32_t>(p));
                }
            }
        }
    }

    // Holds addresses of the rig's members, so the rig has to stay in place for as long as
    // executors made from this are in use.
    ExecutorSetup setup() {
        return {&buffers, &program, &context, &numeric, &text, &count, startCounts, &time, &fps};
    }
    // The run group and the position attribute are looked up at this moment, so call it once the
    // geometry and the group are final.
    BatchJob job() {
        return {&count, runGroup, &buffers, &batches, &program, &runClass, &out, out.P(), inputs};
    }

    // Pools an executor whose binding registers hold garbage in every lane.
    void poisonPool() {
        TrackedPtr<Executor> executor = acquireExecutor(setup());
        for (const Binding& b : program.bindingList) {
            for (int c = 0; c < registersOf(b.type); ++c) {
                // A lane or component that a load forgets to fill keeps this pattern and fails the
                // comparison, where a fresh register might happen to hold the expected 0.
                std::fill_n(executor->reg(b.reg + c), Executor::kLanes, 0xDEADBEEFu);
            }
        }
        releaseExecutor(buffers, std::move(executor));
    }

    // One executor for every batch, in order; it stays in the pool.
    void runSequential() {
        // Planning leaves the pool as it is, so an executor poisoned beforehand is the one picked
        // up here.
        plan();
        const ExecutorSetup s = setup();
        TrackedPtr<Executor> executor = acquireExecutor(s);
        for (int64_t b = 0; b < batches; ++b) {
            runBatch(job(), *executor, b);
        }
        releaseExecutor(buffers, std::move(executor));
    }

    void runParallel() {
        plan();
        const ExecutorSetup s = setup();
        const BatchJob j = job();
        // With a grain of 1 the ranges may be split down to single batches. With no batches the
        // range is empty and the body is not called.
        tbb::parallel_for(
            tbb::blocked_range<int64_t>(0, batches, 1),
            [&](const tbb::blocked_range<int64_t>& range) { batchBody(j, s, range); },
            tbb::auto_partitioner());
    }

    // After reporting a missing name it still has to return a reference, so it gives the first
    // binding. The program must therefore have at least one.
    const Binding& binding(std::string_view name) const {
        for (const Binding& b : program.bindingList) {
            if (b.name == name) {
                return b;
            }
        }
        ADD_FAILURE() << "no binding " << name;
        return program.bindingList.front();
    }
    // Component c of a binding in lane k of the pooled executor.
    uint32_t word(std::string_view name, int lane, int c = 0) {
        // Needs an executor in the pool, so call it after an ordered run. If there were several
        // batches, the registers show the last one.
        return buffers.executorPool.front()->reg(binding(name).reg + c)[lane];
    }

    StringsTable strings;
    geo::Detail out{&strings};
    // A null entry means that the input is not connected.
    const geo::Detail* inputs[4] = {};
    Program program;
    CookBuffers buffers;
    TrackedVector<NumericUniform> numeric;
    TrackedVector<StringUniform> text;
    testing::BaseContext context{0, 0, 0};
    // A null group runs every element.
    const geo::ElementGroup* runGroup = nullptr;
    int32_t runClass;
    int64_t count = 0;
    int32_t startCounts[3] = {};
    int64_t batches = 0;
    double time = 0.0;
    double fps = 24.0;
};

float asFloat(uint32_t word) {
    return std::bit_cast<float>(word);
}

// A batch holds up to 1024 elements and a started one counts in full, so 1025 elements take 2
// batches and none take 0.
TEST(RunBatches, BatchCountsFollowPages) {
    EXPECT_EQ(batchCountOf(0), 0);
    EXPECT_EQ(batchCountOf(1), 1);
    EXPECT_EQ(batchCountOf(1024), 1);
    EXPECT_EQ(batchCountOf(1025), 2);
}

// The second batch holds the single point 1024, whose value is 2048 + 1025 = 3073. The total
// number of points has to be the same in both batches, not the number in the batch.
TEST(RunBatches, ParallelBatchesWriteEveryElementOnce) {
    BatchRig rig;
    rig.out.setPointCount(1025);
    geo::Attribute* k = rig.addAttribute(AttributeOwner::Point, "k", Storage::Int, 1);
    // The id has to change with the run, otherwise anything that compares ids would take the old
    // values for current.
    const int64_t before = k->dataId();
    rig.compileSnippet("i@k = @ptnum * 2 + @numpt;");
    rig.runParallel();
    ASSERT_EQ(rig.batches, 2);
    for (int64_t p = 0; p < 1025; ++p) {
        ASSERT_EQ(k->getAsDouble(p, 0), p * 2 + 1025) << p;
    }
    EXPECT_NE(k->dataId(), before);
    for (const BatchResult& result : rig.buffers.batchResults) {
        EXPECT_EQ(result.edits, nullptr);
        EXPECT_TRUE(result.elements.empty());
        EXPECT_TRUE(result.stringWrites.empty());
    }
    // 0 instead of -1 shows that both batches ran and printed nothing.
    EXPECT_EQ(rig.buffers.batchPrintCounts, (TrackedVector<int32_t>{0, 0}));
}

// Executors whose registers take much of the budget: a quarter of it holds
// two, and no more than two exist while all batches run, however many cores
// there are.
TEST(RunBatches, LargeRegisterFilesLimitTheExecutorsAtOnce) {
    BatchRig rig;
    rig.out.setPointCount(32 * 1024);
    geo::Attribute* r = rig.addAttribute(AttributeOwner::Point, "r", Storage::Float, 1);
    std::string snippet;
    for (int i = 0; i < 200; ++i) {
        snippet += "matrix m" + std::to_string(i) + " = " + std::to_string(i) + "; ";
    }
    rig.compileSnippet(snippet + "f@r = m199.xx + @ptnum;");
    // A quarter of this budget is two footprints plus 256 KiB. The limit of two therefore also
    // needs one footprint to be larger than 256 KiB, which the 200 matrices are there to provide.
    MemoryBudget budget(8 * Executor::footprint(rig.program) + (1 << 20));
    rig.plan();
    ExecutorSetup s = rig.setup();
    s.budget = &budget;
    EXPECT_EQ(executorLimit(s), 2);
    runBatchesInParallel(rig.job(), s);
    // The pool is counted after the run, when the executors have been handed back, so its size
    // shows how many were made.
    EXPECT_LE(rig.buffers.executorPool.size(), 2u);
    EXPECT_GE(rig.buffers.executorPool.size(), 1u);
    for (const int64_t p : {int64_t{0}, int64_t{1023}, int64_t{1024}, int64_t{32767}}) {
        EXPECT_EQ(r->getAsDouble(p, 0), 199.0 + static_cast<double>(p)) << p;
    }
    // 32 * 1024 points make 32 batches, and each has to have reported a print count of 0.
    EXPECT_EQ(std::count(rig.buffers.batchPrintCounts.begin(), rig.buffers.batchPrintCounts.end(), 0), 32);
}

// With nothing to run, not even an executor is created.
TEST(RunBatches, NoElementsRunNoBatch) {
    BatchRig rig;
    rig.compileSnippet("i@k = 1;");
    rig.runParallel();
    EXPECT_EQ(rig.batches, 0);
    EXPECT_TRUE(rig.buffers.batchResults.empty());
    EXPECT_TRUE(rig.buffers.executorPool.empty());
}

// Both members lie in the second batch, which covers points 1024 to 2047. The first batch still
// reports a print count of 0, and points next to the members keep their value.
TEST(RunBatches, RunGroupLeavesABatchWithoutMembersEmpty) {
    BatchRig rig;
    rig.out.setPointCount(2048);
    geo::Attribute* k = rig.addAttribute(AttributeOwner::Point, "k", Storage::Int, 1);
    geo::ElementGroup* group = rig.out.addGroup(AttributeOwner::Point, "sel", false, false);
    group->add(1500);
    group->add(1700);
    rig.runGroup = group;
    // The element number is the point's own number, not its place in the group, so the first
    // member gets 1500 and not 0.
    rig.compileSnippet("i@k = @elemnum; printf(\"%d\\n\", @ptnum);");
    rig.runSequential();
    EXPECT_EQ(rig.buffers.batchPrintCounts, (TrackedVector<int32_t>{0, 2}));
    EXPECT_TRUE(rig.buffers.batchResults[0].printLines.empty());
    EXPECT_EQ(rig.buffers.batchResults[1].printLines, (TrackedVector<TrackedString>{"1500\n", "1700\n"}));
    for (const int64_t p : {0, 1024, 1499, 1501, 2047}) {
        EXPECT_EQ(k->getAsDouble(p, 0), 0) << p;
    }
    EXPECT_EQ(k->getAsDouble(1500, 0), 1500);
    EXPECT_EQ(k->getAsDouble(1700, 0), 1700);
}

struct LoadCase {
    const char* label;
    Storage storage;
    int64_t tuple;
    std::vector<double> value;  // empty: no attribute; for strings the id source
    const char* snippet;
    std::vector<uint32_t> words;  // expected register words
};

// Registers hold raw 32-bit words. This keeps a float's bits, and the next helper wraps an
// integer, so -1 becomes 0xFFFFFFFF.
uint32_t f(float v) {
    return std::bit_cast<uint32_t>(v);
}
uint32_t i(int32_t v) {
    return static_cast<uint32_t>(v);
}

// Loading a number into an integer cuts towards zero, so -2.7 gives -2, unlike the rounding used
// for stores. Values out of range saturate and NaN gives 0, but 64-bit integers keep their low
// bits: 4294967301 is 2^32 + 5 and gives 5. One number fills all components of a vector, a shorter
// tuple is padded with 0, and a longer one is cut. A text that cannot be read is -1.
TEST(RunBatches, LoadsConvertByStorageAndBindingType) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<LoadCase> cases = {
        {"float as int", Storage::Float, 1, {2.7}, "int x = i@a;", {i(2)}},
        {"negative float as int", Storage::Float, 1, {-2.7}, "int x = i@a;", {i(-2)}},
        {"double as int", Storage::Double, 1, {-7.9}, "int x = i@a;", {i(-7)}},
        {"int as float", Storage::Int, 1, {7}, "float x = f@a;", {f(7.0f)}},
        {"int64 low bits", Storage::Int64, 1, {4294967301.0}, "int x = i@a;", {i(5)}},
        {"int64 as float", Storage::Int64, 1, {-3}, "float x = f@a;", {f(-3.0f)}},
        {"double rounds to float", Storage::Double, 1, {0.1}, "float x = f@a;", {f(0.1f)}},
        {"NaN as int", Storage::Double, 1, {nan}, "int x = i@a;", {i(0)}},
        {"huge as int", Storage::Double, 1, {1e20}, "int x = i@a;", {i(std::numeric_limits<int32_t>::max())}},
        {"-huge as int",
         Storage::Float,
         1,
         {-1e20},
         "int x = i@a;",
         {i(std::numeric_limits<int32_t>::min())}},
        {"infinity as int",
         Storage::Float,
         1,
         {inf},
         "int x = i@a;",
         {i(std::numeric_limits<int32_t>::max())}},
        {"scalar into vector", Storage::Float, 1, {1.5}, "vector x = v@a;", {f(1.5f), f(1.5f), f(1.5f)}},
        {"vector2 into vector", Storage::Float, 2, {1, 2}, "vector x = v@a;", {f(1), f(2), f(0)}},
        {"vector4 into vector", Storage::Float, 4, {1, 2, 3, 4}, "vector x = v@a;", {f(1), f(2), f(3)}},
        {"vector into vector4", Storage::Double, 3, {1, 2, 3}, "vector4 x = p@a;", {f(1), f(2), f(3), f(0)}},
        {"absent number", Storage::Float, 1, {}, "vector x = v@a;", {f(0), f(0), f(0)}},
        {"absent string", Storage::String, 1, {}, "string x = s@a;", {i(-1)}},
        {"string as number", Storage::String, 1, {1}, "vector x = v@a;", {f(0), f(0), f(0)}},
        {"number as string", Storage::Float, 1, {3}, "string x = s@a;", {i(-1)}},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.label);
        BatchRig rig;
        rig.out.setPointCount(3);
        if (!c.value.empty()) {
            geo::Attribute* a = rig.addAttribute(AttributeOwner::Point, "a", c.storage, c.tuple, c.value);
            if (c.storage == Storage::String) {
                for (int64_t p = 0; p < 3; ++p) {
                    std::get<geo::PageAttribute<int>>(a->values).set(p, 0, a->addString("hi"));
                }
            }
        }
        rig.compileSnippet(c.snippet);
        // The registers are filled with garbage before the run, so the expected zeros and -1 prove
        // that the load wrote them.
        rig.poisonPool();
        rig.runSequential();
        for (int lane = 0; lane < 3; ++lane) {
            for (size_t j = 0; j < c.words.size(); ++j) {
                EXPECT_EQ(rig.word("a", lane, static_cast<int>(j)), c.words[j]) << lane << " " << j;
            }
        }
    }
}

// The lanes are the output's 6 vertices, and their numbers are used to read another geometry.
// Vertex attributes go by vertex number, so lanes 4 and 5 lie past the input's 4 vertices. P goes
// by the output's point number, so lane 5 asks for point 3, which the input lacks.
TEST(RunBatches, InputBindingsReadAnotherGeometryPerLane) {
    BatchRig rig(kVertices);
    testing::buildTwoTriangles(rig.out);
    geo::Detail input(&rig.strings);
    input.setPointCount(3);  // one point fewer than the output
    geo::Attribute* w = input.addAttribute(AttributeOwner::Vertex, "w", Storage::Double, 1, 0, nullptr);
    input.setVertexAndPrimitiveCounts(4, 0);
    for (int64_t v = 0; v < 4; ++v) {
        w->setFromDouble(v, 0, 1.5 * static_cast<double>(v));
    }
    geo::Attribute* tag = input.addAttribute(AttributeOwner::Vertex, "tag", Storage::String, 1, 0, nullptr);
    // Only vertex 1 has a text. The vertices without one and the lanes past the input's end both
    // read as empty.
    std::get<geo::PageAttribute<int>>(tag->values).set(1, 0, tag->addString("one"));
    for (int64_t p = 0; p < 3; ++p) {
        input.positions().set(p, 1, static_cast<float>(p + 1));
    }
    rig.inputs[1] = &input;
    rig.compileSnippet("float a = f@opinput1_w; vector b = @opinput1_P; string c = s@opinput1_tag;");
    rig.poisonPool();
    rig.runSequential();
    const Executor& ex = *rig.buffers.executorPool.front();
    const std::vector<float> w6 = {0, 1.5f, 3, 4.5f, 0, 0};  // vertices past the input's four read 0
    const std::vector<float> y6 = {1, 2, 3, 1, 3, 0};        // points 0 1 2 0 2 3; point 3 is absent
    const std::vector<const char*> tags = {"", "one", "", "", "", ""};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(asFloat(rig.word("w", k)), w6[k]) << k;
        EXPECT_EQ(asFloat(rig.word("P", k, 1)), y6[k]) << k;
        EXPECT_EQ(asFloat(rig.word("P", k, 0)), 0.0f) << k;
        EXPECT_EQ(ex.strings.get(static_cast<int32_t>(rig.word("tag", k))), tags[k]) << k;
    }
}

// The lanes hold indexes into the executor's own string table. Equal texts get the same index, so
// four points add just two entries, and an id that names no string gives -1.
TEST(RunBatches, StringLoadsShareOneEntryPerText) {
    BatchRig rig;
    rig.out.setPointCount(4);
    geo::Attribute* name = rig.addAttribute(AttributeOwner::Point, "name", Storage::String, 1);
    auto& ids = std::get<geo::PageAttribute<int>>(name->values);
    const char* texts[] = {"left", "right", "left", ""};
    for (int64_t p = 0; p < 3; ++p) {
        ids.set(p, 0, name->addString(texts[p]));
    }
    ids.set(3, 0, 123456);  // no such string
    rig.compileSnippet("string x = s@name;");
    rig.runSequential();
    const Executor& ex = *rig.buffers.executorPool.front();
    const auto lane = [&](int k) {
        return static_cast<int32_t>(rig.word("name", k));
    };
    EXPECT_EQ(ex.strings.get(lane(0)), "left");
    EXPECT_EQ(ex.strings.get(lane(1)), "right");
    EXPECT_EQ(lane(2), lane(0));
    EXPECT_EQ(lane(3), -1);
    // The base count covers the strings that were in the table before the batch, so the remainder
    // is "left" and "right".
    EXPECT_EQ(ex.strings.size(), static_cast<size_t>(ex.baseStringCount) + 2);
}

struct StoreCase {
    const char* label;
    Storage storage;
    int64_t tuple;
    std::vector<double> initial;
    double src;  // the float attribute "src"
    const char* snippet;
    std::vector<double> expected;
};

// Storing a float into an integer rounds half up, as the floor of the value plus 0.5: 2.5 gives 3,
// -2.5 gives -2 and -2.7 gives -3. NaN gives 0 and large values stop at the limits of the storage.
// A vector stored into a tuple of 4 leaves the fourth component alone.
TEST(RunBatches, StoresConvertByStorageAndKeepLaterComponents) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double int64Min = static_cast<double>(std::numeric_limits<int64_t>::min());
    const std::vector<StoreCase> cases = {
        {"2.5 rounds up", Storage::Int, 1, {0}, 2.5, "f@a = f@src;", {3}},
        {"-2.5 rounds up", Storage::Int, 1, {0}, -2.5, "f@a = f@src;", {-2}},
        {"-2.7 rounds down", Storage::Int64, 1, {0}, -2.7, "f@a = f@src;", {-3}},
        {"NaN gives 0", Storage::Int, 1, {5}, nan, "f@a = f@src;", {0}},
        {"huge saturates", Storage::Int, 1, {0}, 1e20, "f@a = f@src;", {std::numeric_limits<int32_t>::max()}},
        {"-huge saturates 64", Storage::Int64, 1, {0}, -1e20, "f@a = f@src;", {int64Min}},
        {"int into float", Storage::Float, 1, {0}, 0, "i@a = 7;", {7}},
        {"int into double", Storage::Double, 1, {0}, 0, "i@a = -3;", {-3}},
        {"int sign extends", Storage::Int64, 1, {0}, 0, "i@a = -3;", {-3}},
        {"float widens", Storage::Double, 1, {0}, 0.1, "f@a = f@src;", {static_cast<double>(0.1f)}},
        {"vector4 keeps w", Storage::Float, 4, {1, 2, 3, 4}, 0, "v@a = v@a * 2;", {2, 4, 6, 4}},
        {"vector into doubles", Storage::Double, 3, {1, 2, 3}, 0, "v@a = {5, 6, 7};", {5, 6, 7}},
    };
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.label);
        BatchRig rig;
        rig.out.setPointCount(3);
        // The source is a float attribute, so 0.1 is already rounded to a float before the snippet
        // reads it. That is why the widened result is compared with 0.1f.
        rig.addAttribute(AttributeOwner::Point, "src", Storage::Float, 1, {c.src});
        geo::Attribute* a = rig.addAttribute(AttributeOwner::Point, "a", c.storage, c.tuple, c.initial);
        rig.compileSnippet(c.snippet);
        rig.runSequential();
        for (int64_t p = 0; p < 3; ++p) {
            for (size_t j = 0; j < c.expected.size(); ++j) {
                EXPECT_EQ(a->getAsDouble(p, static_cast<int64_t>(j)), c.expected[j]) << p << " " << j;
            }
        }
    }
}

// The frame is time * fps + 1, so 1.5 seconds at 24 give 37. The time step is 1 / fps, with 0 for
// a rate of 0 instead of a division by zero.
TEST(RunBatches, TimeAndCountsFillEveryLane) {
    struct Case {
        double time;
        double fps;
        const char* name;
        float expected;
    };
    const Case cases[] = {
        {0.0, 24.0, "Frame", 1.0f},           {1.5, 24.0, "Frame", 37.0f}, {1.5, 24.0, "Time", 1.5f},
        {0.0, 24.0, "TimeInc", 1.0f / 24.0f}, {0.0, 0.0, "TimeInc", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BatchRig rig;
        rig.out.setPointCount(2);
        rig.time = c.time;
        rig.fps = c.fps;
        rig.compileSnippet(std::string("float x = @") + c.name + ";");
        rig.runSequential();
        EXPECT_EQ(asFloat(rig.word(c.name, 0)), c.expected);
        // Lane 1023 is checked although there are only two points: a value shared by all lanes
        // fills the whole register.
        EXPECT_EQ(asFloat(rig.word(c.name, 1023)), c.expected);
    }
}

// A number that has no meaning in a run class reads -1. A point run knows no primitive or vertex,
// and a detail run knows only element 0.
TEST(RunBatches, ElementNumbersFollowTheRunClass) {
    struct Case {
        int32_t runClass;
        std::vector<int32_t> ptnum, primnum, vtxnum, elemnum;
    };
    const Case cases[] = {
        {kVertices, {0, 1, 2, 0, 2, 3}, {0, 0, 0, 1, 1, 1}, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}},
        {kPoints, {0, 1, 2, 3}, {-1, -1, -1, -1}, {-1, -1, -1, -1}, {0, 1, 2, 3}},
        {kPrims, {-1, -1}, {0, 1}, {-1, -1}, {0, 1}},
        {kDetail, {-1}, {-1}, {-1}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runClass);
        BatchRig rig(c.runClass);
        testing::buildTwoTriangles(rig.out);
        // The sum itself is not checked. It names the variables so that each becomes a binding
        // whose register can be read.
        rig.compileSnippet("int a = @ptnum + @primnum + @vtxnum + @elemnum + @numelem;");
        rig.runSequential();
        for (size_t k = 0; k < c.elemnum.size(); ++k) {
            const int lane = static_cast<int>(k);
            EXPECT_EQ(static_cast<int32_t>(rig.word("ptnum", lane)), c.ptnum[k]) << k;
            EXPECT_EQ(static_cast<int32_t>(rig.word("primnum", lane)), c.primnum[k]) << k;
            EXPECT_EQ(static_cast<int32_t>(rig.word("vtxnum", lane)), c.vtxnum[k]) << k;
            EXPECT_EQ(static_cast<int32_t>(rig.word("elemnum", lane)), c.elemnum[k]) << k;
        }
        // The element count fills the whole register, so the last lane has it even for a handful
        // of elements.
        EXPECT_EQ(rig.word("numelem", 1023), c.elemnum.size());
    }
}

// The two triangles share points 0 and 2. Point 0 is written by vertices 0 and 3 and keeps 3, and
// point 2 is written by vertices 2 and 4 and keeps 4. Reads go through the same point numbers, so
// both vertices of a shared point see the same position.
TEST(RunBatches, VerticesWritePointsWithTheLaterLaneWinning) {
    BatchRig rig(kVertices);
    testing::buildTwoTriangles(rig.out);
    geo::Attribute* seen = rig.addAttribute(AttributeOwner::Vertex, "seen", Storage::Float, 1);
    rig.compileSnippet("f@seen = @P.x + 10 * @P.y; @P.z = @vtxnum;");
    rig.runSequential();
    const std::vector<double> z = {3, 1, 4, 5};  // vertices 0 1 2 0 2 3
    for (int64_t p = 0; p < 4; ++p) {
        EXPECT_EQ(rig.out.P()->getAsDouble(p, 2), z[p]) << p;
    }
    const std::vector<double> seenValues = {0, 1, 11, 0, 11, 10};
    for (int64_t v = 0; v < 6; ++v) {
        EXPECT_EQ(seen->getAsDouble(v, 0), seenValues[v]) << v;
    }
}

// The first primitive averages its three points to (1, 2, 1), and the last one averages two points
// to (1.5, 3, 1.5). The middle one has no points and must give 0 without dividing by zero.
TEST(RunBatches, PrimitivesReadTheCentroidOfTheirPoints) {
    BatchRig rig(kPrims);
    testing::buildMesh(rig.out, {{0, 0, 0}, {3, 0, 0}, {0, 6, 3}}, {{{0, 1, 2}}, {{}}, {{2, 1}}});
    // The default of 7 shows that the empty primitive was really written with zeros and not
    // skipped.
    geo::Attribute* c = rig.addAttribute(AttributeOwner::Primitive, "c", Storage::Float, 3, {7, 7, 7});
    rig.compileSnippet("v@c = @P;");
    rig.runSequential();
    const std::vector<std::vector<double>> expected = {{1, 2, 1}, {0, 0, 0}, {1.5, 3, 1.5}};
    for (int64_t p = 0; p < 3; ++p) {
        for (int64_t j = 0; j < 3; ++j) {
            EXPECT_EQ(c->getAsDouble(p, j), expected[p][j]) << p << " " << j;
        }
    }
}

// The group starts with points 1 and 2, and the snippet wants 1 and 3. Only the differences are
// recorded: point 2 leaves and point 3 joins, while points 0 and 1 produce no record. The group
// itself is unchanged after the run, since the records are applied later.
TEST(RunBatches, GroupBindingsReadMembersAndDeferChanges) {
    BatchRig rig;
    rig.out.setPointCount(4);
    geo::ElementGroup* group = rig.out.addGroup(AttributeOwner::Point, "odd", false, false);
    group->add(1);
    group->add(2);
    geo::Attribute* was = rig.addAttribute(AttributeOwner::Point, "was", Storage::Int, 1);
    rig.compileSnippet("i@was = @group_odd; @group_odd = @ptnum % 2;");
    rig.runSequential();
    for (int64_t p = 0; p < 4; ++p) {
        EXPECT_EQ(was->getAsDouble(p, 0), p == 1 || p == 2 ? 1 : 0) << p;
    }
    const TrackedVector<GroupWrite>& writes = rig.buffers.batchResults[0].groupWrites;
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].element, 2);
    EXPECT_FALSE(writes[0].member);
    EXPECT_EQ(writes[1].element, 3);
    EXPECT_TRUE(writes[1].member);
    EXPECT_TRUE(group->contains(2));
    EXPECT_FALSE(group->contains(3));
}

// Each vertex leaves one record, in element order, even where neighbouring vertices get the same
// text.
TEST(RunBatches, StringWritesWaitInTheResult) {
    BatchRig rig(kVertices);
    testing::buildTwoTriangles(rig.out);
    rig.addAttribute(AttributeOwner::Vertex, "tag", Storage::String, 1);
    rig.compileSnippet("s@tag = @vtxnum < 3 ? \"a\" : \"b\";");
    rig.runSequential();
    const TrackedVector<StringWrite>& writes = rig.buffers.batchResults[0].stringWrites;
    ASSERT_EQ(writes.size(), 6u);
    for (int32_t v = 0; v < 6; ++v) {
        EXPECT_EQ(writes[v].element, v);
        EXPECT_EQ(writes[v].value, v < 3 ? "a" : "b");
    }
}

// Running only the even points makes the elements non-contiguous, so values are stored lane by
// lane. Storing a value that is already there must not touch the page: "c" stays constant, and the
// first page of "s" stays shared with the source. Point 1030 lies in the second page, and its one
// real change gives that page a private copy.
TEST(RunBatches, PerLaneStoresOfEqualValuesKeepConstantAndSharedPages) {
    BatchRig rig;
    geo::Detail source(&rig.strings);
    source.setPointCount(2048);
    const std::vector<double> ones(16, 1.0);
    source.addAttribute(AttributeOwner::Point, "c", Storage::Float, 1, 0, ones.data());
    geo::Attribute* s = source.addAttribute(AttributeOwner::Point, "s", Storage::Float, 1, 0, nullptr);
    for (int64_t p = 0; p < 2048; ++p) {
        s->setFromDouble(p, 0, static_cast<double>(p));
    }
    // After the assignment both geometries use the same pages, which the comparison of the slots
    // below depends on.
    rig.out = source;
    geo::ElementGroup* even = rig.out.addGroup(AttributeOwner::Point, "even", false, false);
    for (int64_t p = 0; p < 2048; p += 2) {
        even->add(p);
    }
    rig.runGroup = even;
    rig.compileSnippet("f@c = 1.0; f@s = @ptnum; if (@ptnum == 1030) { f@s = -1; }");
    rig.runSequential();
    const auto& c =
        std::get<geo::PageAttribute<float>>(rig.out.findAttribute(AttributeOwner::Point, "c")->values);
    const auto& shared = std::get<geo::PageAttribute<float>>(s->values);
    const auto& written =
        std::get<geo::PageAttribute<float>>(rig.out.findAttribute(AttributeOwner::Point, "s")->values);
    EXPECT_TRUE(geo::isConstantSlot(c.slot(0)));
    EXPECT_TRUE(geo::isConstantSlot(c.slot(1)));
    EXPECT_EQ(written.slot(0).word, shared.slot(0).word);  // still shared
    EXPECT_NE(written.slot(1).word, shared.slot(1).word);  // made private by the one change
    EXPECT_EQ(written.get(1030, 0), -1.0f);
    EXPECT_EQ(written.get(1028, 0), 1028.0f);
    // The source must keep its value, which shows that the page was copied before the write.
    EXPECT_EQ(shared.get(1030, 0), 1030.0f);
}

// Here every point runs, so the lanes are contiguous, and three of the four components are
// replaced. The new page needs the old fourth component carried over, and the source geometry must
// keep all its values.
TEST(RunBatches, ContiguousStoresCopySharedPagesOnWrite) {
    BatchRig rig;
    geo::Detail source(&rig.strings);
    source.setPointCount(1500);
    geo::Attribute* a = source.addAttribute(AttributeOwner::Point, "a", Storage::Float, 4, 0, nullptr);
    for (int64_t p = 0; p < 1500; ++p) {
        for (int64_t j = 0; j < 4; ++j) {
            a->setFromDouble(p, j, static_cast<double>(p * 4 + j));
        }
    }
    rig.out = source;
    rig.compileSnippet("v@a = {-1, -2, -3};");
    rig.runSequential();
    const geo::Attribute* out = rig.out.findAttribute(AttributeOwner::Point, "a");
    // These are the first and last points of the two pages.
    for (const int64_t p : {0, 1023, 1024, 1499}) {
        EXPECT_EQ(out->getAsDouble(p, 0), -1) << p;
        EXPECT_EQ(out->getAsDouble(p, 2), -3) << p;
        EXPECT_EQ(out->getAsDouble(p, 3), static_cast<double>(p * 4 + 3)) << p;
        EXPECT_EQ(a->getAsDouble(p, 0), static_cast<double>(p * 4)) << p;
    }
}

// The budget is 1000 lines. Batch 0 keeps 600, and batch 1 starts below the budget and keeps its
// 600 as well, which brings the total to 1200, so batch 2 drops everything. A single batch with
// 1024 lines stops at 1000 and drops 24.
TEST(RunBatches, PrintLinesAreBudgetedInBatchOrder) {
    struct Case {
        std::vector<int64_t> membersPerBatch;
        std::vector<size_t> kept;
        std::vector<int64_t> dropped;
        // The first batch that may no longer print. It can lie one past the end: a single batch
        // that uses up the budget sets it to 1.
        int64_t firstSuppressed;
    };
    const Case cases[] = {
        {{600, 600, 600}, {600, 600, 0}, {0, 0, 600}, 2},
        {{1024}, {1000}, {24}, 1},
        {{300, 300}, {300, 300}, {0, 0}, CookBuffers::kNotSuppressed},
    };
    for (const Case& c : cases) {
        BatchRig rig;
        const int64_t batches = static_cast<int64_t>(c.membersPerBatch.size());
        rig.out.setPointCount(batches * 1024);
        geo::ElementGroup* group = rig.out.addGroup(AttributeOwner::Point, "run", false, false);
        for (int64_t b = 0; b < batches; ++b) {
            // The members are the first points of each batch, so the number of members equals the
            // number of lines the batch tries to print.
            group->setRange(b * 1024, b * 1024 + c.membersPerBatch[b], true);
        }
        rig.runGroup = group;
        rig.compileSnippet("printf(\"%d\\n\", @ptnum);");
        rig.runSequential();
        for (int64_t b = 0; b < batches; ++b) {
            SCOPED_TRACE(b);
            const BatchResult& result = rig.buffers.batchResults[b];
            EXPECT_EQ(result.printLines.size(), c.kept[b]);
            EXPECT_EQ(result.droppedPrints, c.dropped[b]);
            EXPECT_EQ(rig.buffers.batchPrintCounts[b], static_cast<int32_t>(c.kept[b]));
        }
        EXPECT_EQ(rig.buffers.firstSuppressed.load(), c.firstSuppressed);
        EXPECT_EQ(rig.buffers.batchResults[0].printLines.front(), "0\n");
    }
}

// What a run leaves: the bits of every value written and the lines kept,
// in batch order.
struct RunOutcome {
    std::vector<uint64_t> bits;
    std::vector<std::string> lines;
    int64_t printed = 0;
};

// A run over 200 batches on a given number of threads (0 for one executor
// in order): tasks of several batches at every count, and more lines than
// the print budget keeps.
RunOutcome runOnThreads(int threads) {
    BatchRig rig;
    // The last batch is deliberately not full: 204500 points leave 724 for it.
    constexpr int64_t kPoints = 200 * 1024 - 300;
    rig.out.setPointCount(kPoints);
    geo::Attribute* n = rig.addAttribute(AttributeOwner::Point, "N", Storage::Float, 3);
    geo::Attribute* p = rig.out.P();
    for (int64_t i = 0; i < kPoints; ++i) {
        for (int c = 0; c < 3; ++c) {
            // The inputs come from integer arithmetic on the point number, so each run starts with
            // identical bits.
            p->setFromDouble(i, c, static_cast<double>((i * 7 + c * 13) % 1000) * 0.01 - 5.0);
            n->setFromDouble(i, c, static_cast<double>((i * 11 + c) % 100) * 0.02 - 1.0);
        }
    }
    geo::Attribute* f = rig.addAttribute(AttributeOwner::Point, "f", Storage::Float, 1);
    geo::Attribute* k = rig.addAttribute(AttributeOwner::Point, "k", Storage::Int, 1);
    rig.compileSnippet(
        "@P += @N * 0.1; f@f = noise(@P * 4) + sin(@P.x * 7); i@k = int(rand(@ptnum) * 1000);"
        "if (@ptnum % 97 == 5) printf(\"%d\\n\", @ptnum);");
    if (threads == 0) {
        rig.runSequential();
    } else {
        // The limit lasts as long as this object, so it has to be declared in the same block as
        // the run.
        const tbb::global_control limit(tbb::global_control::max_allowed_parallelism,
                                        static_cast<size_t>(threads));
        rig.plan();
        runBatchesInParallel(rig.job(), rig.setup());
    }
    RunOutcome outcome;
    for (const geo::Attribute* a : {p, n, f, k}) {
        for (int64_t i = 0; i < kPoints; ++i) {
            for (int64_t c = 0; c < a->tupleSize; ++c) {
                // Comparing bits is stricter than comparing numbers: it tells 0 from -0 and lets
                // equal NaNs match.
                outcome.bits.push_back(std::bit_cast<uint64_t>(a->getAsDouble(i, c)));
            }
        }
    }
    for (const BatchResult& result : rig.buffers.batchResults) {
        for (const TrackedString& line : result.printLines) {
            outcome.lines.emplace_back(line);
        }
        // Dropped lines are counted too, so the total does not depend on which batches found the
        // budget used up.
        outcome.printed += static_cast<int64_t>(result.printLines.size()) + result.droppedPrints;
    }
    return outcome;
}

// Of 204500 points, 2109 leave 5 when divided by 97. In the ordered run the batch that crosses
// 1000 lines is kept whole, which gives 1003. In a parallel run the lines kept beyond the budget
// can vary with timing, so only the first 1000 are compared.
TEST(RunBatches, ParallelRunsMatchTheOrderedRunAtEveryThreadCount) {
    const RunOutcome ordered = runOnThreads(0);
    ASSERT_EQ(ordered.printed, 2109);
    ASSERT_EQ(ordered.lines.size(), 1003u);  // the budget, then the rest of its batch
    ASSERT_EQ(ordered.lines.front(), "5\n");
    const int all = tbb::info::default_concurrency();
    for (const int threads : {1, 2, 3, all}) {
        SCOPED_TRACE(threads);
        const RunOutcome run = runOnThreads(threads);
        EXPECT_TRUE(run.bits == ordered.bits);
        EXPECT_EQ(run.printed, ordered.printed);
        // This has to stop the test on failure, because the comparison below reads 1000 lines from
        // the run.
        ASSERT_GE(run.lines.size(), 1000u);
        EXPECT_TRUE(std::equal(ordered.lines.begin(), ordered.lines.begin() + 1000, run.lines.begin()));
    }
}

// The figures fit batches / (4 * threads), kept between 1 and 16: 120 / 60 gives 2, 977 / 60 gives
// 16, and 59 / 60 is raised to 1. No threads count as one, so 10 / 4 gives 2.
TEST(RunBatches, TasksTakeSeveralBatchesAndLeaveEveryThreadSome) {
    struct Case {
        int64_t batches;
        int64_t threads;
        int64_t expected;
    };
    const Case cases[] = {
        {0, 15, 1},    {1, 15, 1},   {59, 15, 1},     {120, 15, 2},
        {977, 15, 16}, {977, 1, 16}, {10000, 15, 16}, {10, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.batches) + " batches on " + std::to_string(c.threads));
        EXPECT_EQ(taskBatches(c.batches, c.threads), c.expected);
    }
}

// Channel values are loaded when an executor is made and have to survive its stay in the pool as
// well as the start of a new batch. The test looks at the registers directly and then runs the
// same rig a second time.
TEST(RunBatches, PooledExecutorKeepsItsUniforms) {
    BatchRig rig;
    rig.out.setPointCount(2100);
    geo::Attribute* amp = rig.addAttribute(AttributeOwner::Point, "amp", Storage::Float, 1);
    rig.addAttribute(AttributeOwner::Point, "label", Storage::String, 1);
    rig.compileSnippet("f@amp = ch(\"amp\"); s@label = chs(\"label\");");
    ASSERT_EQ(rig.program.channelRefs.size(), 2u);
    for (const ChannelRef& ref : rig.program.channelRefs) {
        if (ref.isString) {
            rig.text.push_back({ref.reg, TrackedString("fixed label")});
        } else {
            rig.numeric.push_back({ref.reg, {f(2.5f)}});
        }
    }
    rig.runSequential();
    Executor* pooled = rig.buffers.executorPool.front().get();
    TrackedPtr<Executor> again = acquireExecutor(rig.setup());
    // Getting the same object back shows that it was reused, and the pool is empty while it is
    // out.
    EXPECT_EQ(again.get(), pooled);
    EXPECT_TRUE(rig.buffers.executorPool.empty());
    again->beginBatch();
    for (const ChannelRef& ref : rig.program.channelRefs) {
        for (const int lane : {0, 1023}) {
            const uint32_t word = again->reg(ref.reg)[lane];
            if (ref.isString) {
                // The register holds an index into the executor's string table, so the entry must
                // survive the start of a batch along with the register.
                EXPECT_EQ(again->strings.get(static_cast<int32_t>(word)), "fixed label");
            } else {
                EXPECT_EQ(asFloat(word), 2.5f);
            }
        }
    }
    releaseExecutor(rig.buffers, std::move(again));
    for (int64_t p = 0; p < 2100; ++p) {
        // Clearing the first run's values means that a 2.5 read afterwards can only come from the
        // second run.
        amp->setFromDouble(p, 0, 0.0);
    }
    rig.runParallel();
    for (const int64_t p : {0, 1024, 2099}) {
        EXPECT_EQ(amp->getAsDouble(p, 0), 2.5) << p;
    }
    size_t labels = 0;
    for (const BatchResult& result : rig.buffers.batchResults) {
        for (const StringWrite& w : result.stringWrites) {
            EXPECT_EQ(w.value, "fixed label");
            ++labels;
        }
    }
    // Planning the second run emptied the batch results, so this is one label per point and not
    // two.
    EXPECT_EQ(labels, 2100u);
}

// The log and the list of elements go together: the list tells which element each lane stood for,
// so lane 0 of the second batch is point 1024.
TEST(RunBatches, EditLogsAreKeptOnlyWithRecords) {
    // r1 = addpoint(0, {0, 0, 0}) in every lane.
    testing::ProgramBuilder builder(6);
    // Register 1 takes the result and 2 the first argument. The vector starts at 3 and fills 3 to
    // 5, so the program needs 6 registers.
    builder.call(rt::geoAddPoint, {1, 2, 3}, {testing::kIntT, testing::kIntT, testing::kVecT});
    builder.end();
    BatchRig rig;
    rig.out.setPointCount(1025);
    rig.program = builder.program();
    rig.runSequential();
    const BatchResult& first = rig.buffers.batchResults[0];
    const BatchResult& second = rig.buffers.batchResults[1];
    ASSERT_NE(first.edits, nullptr);
    ASSERT_NE(second.edits, nullptr);
    EXPECT_EQ(first.edits->pointAdds.size(), 1024u);
    EXPECT_EQ(second.edits->pointAdds.size(), 1u);
    EXPECT_EQ(first.elements.size(), 1024u);
    EXPECT_EQ(first.elements.back(), 1023);
    EXPECT_EQ(second.elements, (TrackedVector<int32_t>{1024}));
    // The executor's own log has to be empty after a batch is done, or the next batch would repeat
    // its records.
    EXPECT_TRUE(rig.buffers.executorPool.front()->edits.pointAdds.empty());
}

// Batches that reached the call; the first one cancels the loop it runs in,
// as a failing batch does.
std::vector<int64_t>& ranBatches() {
    // The callback is a plain function and cannot capture anything, so it reports through this
    // static list. There is no lock, so it suits only a loop that runs in one task, and a test has
    // to clear it first.
    static std::vector<int64_t> ran;
    return ran;
}
void recordAndCancel(Executor& ex, const CallDesc&) {
    // The first lane's element divided by the lane count is the batch number: 0, 1024 and 2048
    // give 0, 1 and 2.
    ranBatches().push_back(ex.laneElements[0] / Executor::kLanes);
    if (ranBatches().size() == 1) {
        tbb::task::current_context()->cancel_group_execution();
    }
}

// A single task holds all three batches, so the loop cannot skip the rest by itself. The body has
// to look for the cancellation between batches, and it must still return its executor to the pool.
TEST(RunBatches, CancelledLoopSkipsTheBatchesNotStarted) {
    testing::ProgramBuilder builder(1);
    builder.call(recordAndCancel, {}, {});
    builder.end();
    BatchRig rig;
    rig.out.setPointCount(3 * 1024);
    rig.program = builder.program();
    rig.plan();
    ranBatches().clear();
    const ExecutorSetup s = rig.setup();
    const BatchJob j = rig.job();
    // One range of all three batches.
    tbb::parallel_for(
        tbb::blocked_range<int64_t>(0, 3, 3),
        [&](const tbb::blocked_range<int64_t>& range) { batchBody(j, s, range); }, tbb::simple_partitioner());
    EXPECT_EQ(ranBatches(), (std::vector<int64_t>{0}));
    EXPECT_EQ(rig.buffers.executorPool.size(), 1u);
}

}  // namespace
}  // namespace zv::wrangle
