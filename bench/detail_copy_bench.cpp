// Copy-assigning a large container (pages shared) against copying every
// value into a fresh container.

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>
#include <tbb/info.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/detail.h"
#include "core/strings_table.h"

namespace {

using zv::StringsTable;
using zv::geo::Attribute;
using zv::geo::AttributeOwner;
using zv::geo::Detail;
using zv::geo::Storage;

constexpr int64_t kPoints = 10'000'000;

// Holds only plain values and a literal's pointer, so the table below can be constexpr.
struct AttributeSpec {
    const char* name;
    Storage storage;
    int64_t tupleSize;
};

// Together these add 12 values per point in three storage types, so the copy meets stores of
// different types and tuple sizes.
constexpr AttributeSpec kAttributes[] = {
    {"N", Storage::Float, 3},      {"Cd", Storage::Float, 3}, {"uv", Storage::Float, 2},
    {"pscale", Storage::Float, 1}, {"id", Storage::Int, 1},   {"mass", Storage::Double, 1},
    {"age", Storage::Float, 1},
};

// Every page of store a data page of distinct values.
template <class Store>
void fillDistinct(Store& store, int64_t count) {
    using T = typename Store::ValueType;
    const int64_t t = store.tupleSize();
    // Threads are handed ranges of whole pages, so no two of them write to the same page.
    zv::geo::parallelForPages(count, [&](int64_t first, int64_t last) {
        store.writePageRange(first, last, [&](int64_t b, int64_t e, T* values) {
            for (int64_t i = b; i < e; ++i) {
                for (int64_t c = 0; c < t; ++c) {
                    // The mask turns an element number into its place within the page, since
                    // values points at one page. The number written comes from the whole store:
                    // with tuple size 3, point 5 gets 15, 16 and 17.
                    values[(i & zv::geo::kPageMask) * t + c] = static_cast<T>(i * t + c);
                }
            }
        });
    });
}

struct Source {
    // Must stay above detail, which is built with its address.
    StringsTable strings;
    Detail detail{&strings};

    Source() {
        detail.setPointCount(kPoints);
        for (const AttributeSpec& a : kAttributes) {
            detail.addAttribute(AttributeOwner::Point, a.name, a.storage, a.tupleSize, 0, nullptr);
        }
        for (const auto& a : detail.attributeSets[0].live) {
            // The values are a variant of typed stores, so the visit picks the fillDistinct
            // instance for each attribute's type.
            std::visit([](auto& store) { fillDistinct(store, kPoints); }, a->values);
        }
    }
};

Source& source() {
    // Built on the first call and then shared by both benchmarks, so the ten million points are
    // filled only once. The benchmarks must leave it unchanged.
    static Source s;
    return s;
}

// Copies every value of every point attribute into target, page by page.
void deepCopy(const Detail& from, Detail& target) {
    target.setPointCount(from.pointCount());
    for (const auto& a : from.attributeSets[0].live) {
        TrackedString name;
        // An attribute keeps its name as an id, so the text is looked up in the source's table
        // before the target attribute is created.
        from.strings()->get(a->nameId, name);
        Attribute* to =
            target.addAttribute(AttributeOwner::Point, name, a->storage, a->tupleSize, a->typeInfo, nullptr);
        std::visit(
            [&](const auto& src) {
                using Store = std::decay_t<decltype(src)>;
                using T = typename Store::ValueType;
                // The target attribute was created with the same storage, so it holds the same
                // store type. With another type std::get would throw.
                auto& dst = std::get<Store>(to->values);
                const int64_t t = src.tupleSize();
                zv::geo::parallelForPages(from.pointCount(), [&](int64_t first, int64_t last) {
                    dst.writePageRange(first, last, [&](int64_t b, int64_t e, T* values) {
                        // The shift gives the page number and the mask the place within it. One
                        // memcpy then covers b to e, which works because the callback's range
                        // stays inside a single page. With tuple size 3, an element 10 places into
                        // its page starts at value 30.
                        const T* in = Store::pageValues(src.slot(b >> zv::geo::kPageShift));
                        const int64_t offset = (b & zv::geo::kPageMask) * t;
                        std::memcpy(values + offset, in + offset,
                                    static_cast<std::size_t>((e - b) * t) * sizeof(T));
                    });
                });
            },
            a->values);
    }
}

void BM_DetailCopyAssign(benchmark::State& state) {
    Source& s = source();
    // Declared outside the loop, so from the second pass on an assignment also replaces the
    // contents left by the one before.
    Detail copy(&s.strings);
    for (auto _ : state) {
        copy = s.detail;
        benchmark::DoNotOptimize(copy.P());
    }
    state.counters["points"] = static_cast<double>(kPoints);
}
BENCHMARK(BM_DetailCopyAssign)->Unit(benchmark::kMicrosecond);

// The argument is the number of threads of the copy, 0 for all cores; the
// copy-assign runs on one thread.
void BM_DetailDeepCopy(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    // The limit holds while this object lives, so it must stay in scope for the whole loop. An
    // argument of 0 gives the default concurrency.
    const tbb::global_control limit(tbb::global_control::max_allowed_parallelism,
                                    threads > 0 ? static_cast<std::size_t>(threads)
                                                : static_cast<std::size_t>(tbb::info::default_concurrency()));
    Source& s = source();
    for (auto _ : state) {
        // A new container each time means that no pages of an earlier copy can be reused.
        auto copy = std::make_unique<Detail>(&s.strings);
        deepCopy(s.detail, *copy);
        benchmark::DoNotOptimize(copy->P());
        // Freeing the copy is kept out of the time, which then covers creating and filling the
        // container.
        state.PauseTiming();
        copy.reset();
        state.ResumeTiming();
    }
    state.counters["points"] = static_cast<double>(kPoints);
}
BENCHMARK(BM_DetailDeepCopy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
