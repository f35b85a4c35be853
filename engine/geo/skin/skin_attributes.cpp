/*
 * Fills the point and vertex attribute values of new skin elements, either by copying source
 * elements or from a table of blended doubles. The blended path has two stages: blendSamples
 * writes t doubles per new point into a caller-owned buffer, then a writer converts them to the
 * output type. Vertices pass through one more table, with a finished tuple per sample, since
 * several vertices can share a sample. SkinLayout's offsets turn a grid's local sample number into
 * a place in these tables and in the output. For blended vertices, blendVertexSamples must run
 * before transferVertexAttribute.
 */
#include "geo/skin/skin_attributes.h"

#include <algorithm>
#include <type_traits>
#include <variant>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include "geo/skin/page_reader.h"

namespace zv::geo::skin {

namespace {

// Calls fn(g) for every grid, one task per grid.
template <class Fn>
void forEachGrid(const SkinLayout& layout, Fn&& fn) {
    // Grain 1 lets the range split down to single grids, yet auto_partitioner may leave several in
    // one task, hence the inner loop. Calls can overlap in time, so fn must write only to its own
    // grid's data.
    tbb::parallel_for(
        tbb::blocked_range<size_t>(0, layout.grids.size(), 1),
        [&](const tbb::blocked_range<size_t>& range) {
            for (size_t g = range.begin(); g < range.end(); ++g) {
                fn(g);
            }
        },
        tbb::auto_partitioner());
}

// Per grid, in one forward pass over its samples: source samples read
// element `of(sample)` of the store, made ones average their parents;
// `round` gives each value its stored precision.
template <class Store, class ElementOf, class Round>
void blendSamples(const Store& store, int64_t t, const SkinLayout& layout, BlendValues& values,
                  ElementOf&& of, Round&& round) {
    forEachGrid(layout, [&](size_t g) {
        const Grid& grid = layout.grids[g];
        // Sample 0 of grid g starts here: with pointOffsets[g] 10 and t 3, that is double 30.
        // Grids own disjoint stretches of values, so their tasks need no lock.
        double* base = values.data() + layout.pointOffsets[g] * t;
        tbb::parallel_for(
            tbb::blocked_range<int64_t>(0, grid.sourceSamples, kPageSize),
            [&](const tbb::blocked_range<int64_t>& range) {
                for (int64_t s = range.begin(); s < range.end(); ++s) {
                    const int64_t e = of(grid.samples[static_cast<size_t>(s)]);
                    double* v = base + s * t;
                    for (int64_t k = 0; k < t; ++k) {
                        v[k] = round(static_cast<double>(store.get(e, k)));
                    }
                }
            },
            tbb::auto_partitioner());
        const int64_t n = static_cast<int64_t>(grid.samples.size());
        // This loop must stay serial and ascending. A parent can itself be a made sample, and the
        // buffer starts out unfilled, so both parents need lower sample numbers than their child.
        for (int64_t s = grid.sourceSamples; s < n; ++s) {
            const GridSample& sample = grid.samples[static_cast<size_t>(s)];
            double* v = base + s * t;
            const double* a = base + int64_t{sample.parentA} * t;
            const double* b = base + int64_t{sample.parentB} * t;
            for (int64_t k = 0; k < t; ++k) {
                // Rounding comes before the store, so a child of this sample averages the rounded
                // number. Parents 1 and 2 give 1.5, and a child of that and 2 gives 1.75.
                v[k] = round((a[k] + b[k]) * 0.5);
            }
        }
    });
}

// A value at the precision of T.
template <class T>
struct RoundTo {
    double operator()(double v) const { return static_cast<double>(fromDouble<T>(v)); }
};

// The tuples of an output store: component k of element i of a page at
// at(page, i)[k]; components that get no value take the defaults.
template <class T>
class Tuples {
public:
    explicit Tuples(const PageAttribute<T>& out)
        : size_(out.tupleSize()), defaults_(static_cast<size_t>(size_)) {
        const TrackedVector<T>& d = out.defaults();
        // A default list shorter than the tuple is padded with T{}: size 3 with the list {5} gives
        // 5, 0, 0.
        for (size_t k = 0; k < defaults_.size(); ++k) {
            defaults_[k] = k < d.size() ? d[k] : T{};
        }
    }
    int64_t size() const { return size_; }
    T* at(T* page, int64_t i) const { return page + (i & kPageMask) * size_; }
    // Components from `from` on take the defaults.
    void fill(T* tuple, int64_t from) const {
        for (int64_t k = from; k < size_; ++k) {
            tuple[k] = defaults_[static_cast<size_t>(k)];
        }
    }

private:
    int64_t size_;
    TrackedVector<T> defaults_;
};

// The first t components of element i of a source to dst, the rest the
// defaults.
template <class T, class S>
void copyTuple(T* dst, PageReader<S>& from, int64_t i, int64_t t, const Tuples<T>& tuples) {
    // Relies on t being at most the output's tuple size. With t 2 and size 4, components 2 and 3
    // come from the defaults.
    for (int64_t k = 0; k < t; ++k) {
        dst[k] = pickedValue<T>(from.get(i, k));
    }
    tuples.fill(dst, t);
}

// Calls fn(b, e, g, page) over the new elements [base, base + offsets
// back) of out, page-parallel, for the runs [b, e) of one page in grid g.
template <class T, class Fn>
void writeNew(PageAttribute<T>& out, int64_t base, const TrackedVector<long long>& offsets, Fn&& fn) {
    // The total includes the elements the output already held; std::max moves the start up to base
    // so that their values stay untouched.
    parallelForPages(base + offsets.back(), [&](int64_t first, int64_t last) {
        out.writePageRange(std::max(first, base), last, [&](int64_t b, int64_t e, T* page) {
            // A page can hold elements of several grids. With base 100 and offsets 0, 30, 50, the
            // range [120, 150) becomes [120, 130) for grid 0 and [130, 150) for grid 1.
            forEachGridRun(b, e, base, offsets,
                           [&](int64_t rb, int64_t re, size_t g) { fn(rb, re, g, page); });
        });
    });
}

// Second stage of the blended point path: blendSamples must have filled values with the same t.
// The grid number goes unused because the table is numbered across the grids.
template <class T>
void writeBlendedPoints(PageAttribute<T>& out, int64_t t, const SkinLayout& layout,
                        const BlendValues& values) {
    const Tuples<T> tuples(out);
    writeNew(out, layout.oldPoints, layout.pointOffsets, [&](int64_t b, int64_t e, size_t, T* page) {
        for (int64_t p = b; p < e; ++p) {
            const double* v = values.data() + (p - layout.oldPoints) * t;
            T* dst = tuples.at(page, p);
            for (int64_t k = 0; k < t; ++k) {
                dst[k] = fromDouble<T>(v[k]);
            }
            tuples.fill(dst, t);
        }
    });
}

// Handles points that are not blended. Each run is cut at the grid's first made sample: tuples
// before it are copied, those from it on hold just the defaults.
template <class T, class S>
void copySourcePoints(PageAttribute<T>& out, const PageAttribute<S>& source, int64_t t,
                      const SkinLayout& layout) {
    const Tuples<T> tuples(out);
    writeNew(out, layout.oldPoints, layout.pointOffsets, [&](int64_t b, int64_t e, size_t g, T* page) {
        const Grid& grid = layout.grids[g];
        const int64_t first = layout.oldPoints + layout.pointOffsets[g];
        // The first made point, held inside the run. For first 100 and 5 source samples, the run
        // [103, 120) is cut at 105, while [110, 120) gives 110 and so gets defaults throughout.
        const int64_t made = std::clamp(first + grid.sourceSamples, b, e);
        // copyTuple takes the reader by non-const reference, so each run builds its own rather
        // than sharing one across tasks.
        PageReader<S> from(source);
        const GridSample* samples = grid.samples.data();
        for (int64_t p = b; p < made; ++p) {
            copyTuple(tuples.at(page, p), from, samples[p - first].point, t, tuples);
        }
        for (int64_t p = made; p < e; ++p) {
            tuples.fill(tuples.at(page, p), 0);
        }
    });
}

// The output tuple of every new point's sample, as a vertex of that sample
// takes it: with blend from the blended values, else from the sample's
// source vertex (the defaults for a made sample).
template <class T, class S>
void sampleTuples(UnfilledVector<T>& table, const Tuples<T>& tuples, const PageAttribute<S>& source,
                  int64_t t, bool blend, const SkinLayout& layout, const BlendValues& values) {
    const int64_t size = tuples.size();
    table.resize(static_cast<size_t>(layout.pointOffsets.back() * size));
    tbb::parallel_for(
        tbb::blocked_range<int64_t>(0, layout.pointOffsets.back(), kPageSize),
        [&](const tbb::blocked_range<int64_t>& range) {
            // Base 0, because the table has entries for new points alone, without the oldPoints
            // shift used for the output.
            forEachGridRun(range.begin(), range.end(), 0, layout.pointOffsets,
                           [&](int64_t b, int64_t e, size_t g) {
                               T* dst = table.data() + b * size;
                               if (blend) {
                                   for (const double* m = values.data() + b * t; m < values.data() + e * t;
                                        m += t, dst += size) {
                                       for (int64_t k = 0; k < t; ++k) {
                                           dst[k] = fromDouble<T>(m[k]);
                                       }
                                       tuples.fill(dst, t);
                                   }
                                   return;
                               }
                               PageReader<S> from(source);
                               const GridSample* samples = layout.grids[g].samples.data();
                               const int64_t first = layout.pointOffsets[g];
                               for (int64_t p = b; p < e; ++p, dst += size) {
                                   const int32_t vertex = samples[p - first].vertex;
                                   if (vertex < 0) {
                                       tuples.fill(dst, 0);
                                   } else {
                                       copyTuple(dst, from, vertex, t, tuples);
                                   }
                               }
                           });
        },
        tbb::auto_partitioner());
}

// Every new vertex takes the tuple of its sample.
template <class T, class S>
void writeVertices(PageAttribute<T>& out, const PageAttribute<S>& source, int64_t t, bool blend,
                   const SkinLayout& layout, const BlendValues& values) {
    const Tuples<T> tuples(out);
    UnfilledVector<T> table;
    // Converting once per sample saves work where samples are shared: 3 by 3 samples as open quads
    // need 9 tuples for 16 vertices.
    sampleTuples(table, tuples, source, t, blend, layout, values);
    const int64_t size = tuples.size();
    const int64_t base = layout.oldVertices;
    parallelForPages(base + layout.vertexOffsets.back(), [&](int64_t first, int64_t last) {
        out.writePageRange(std::max(first, base), last, [&](int64_t b, int64_t e, T* page) {
            forEachGridRun(b, e, base, layout.vertexOffsets, [&](int64_t rb, int64_t re, size_t g) {
                const T* samples = table.data() + layout.pointOffsets[g] * size;
                T* to = tuples.at(page, rb);
                // Vertex number inside the grid: rb 250 with base 200 and vertexOffsets[g] 40
                // gives 10. The callback's k then counts from rb, where `to` points.
                const int64_t w = rb - base - layout.vertexOffsets[g];
                if (size == 1) {
                    forEachVertexSample(layout.grids[g], w, re - rb, layout.connectivity,
                                        [&](int64_t k, int32_t s) { to[k] = samples[s]; });
                    return;
                }
                forEachVertexSample(
                    layout.grids[g], w, re - rb, layout.connectivity, [&](int64_t k, int32_t s) {
                        std::copy(samples + s * size, samples + (s + 1) * size, to + k * size);
                    });
            });
        });
    });
}

}  // namespace

// Dispatches on the stored types of both attributes, and the output's type T decides the path. A
// floating T with blend is blended, while an integer T is copied even when blend is set, leaving
// blendValues as it was.
void transferPointAttribute(Attribute& out, const Attribute& source, int64_t t, bool blend,
                            const SkinLayout& layout, BlendValues& blendValues) {
    std::visit(
        [&](auto& to, const auto& from) {
            using T = typename std::decay_t<decltype(to)>::ValueType;
            if constexpr (std::is_floating_point_v<T>) {
                if (blend) {
                    blendValues.resize(static_cast<size_t>(layout.pointOffsets.back() * t));
                    blendSamples(
                        from, t, layout, blendValues, [](const GridSample& s) { return int64_t{s.point}; },
                        RoundTo<T>{});
                    writeBlendedPoints(to, t, layout, blendValues);
                    return;
                }
            }
            copySourcePoints(to, from, t, layout);
        },
        out.values, source.values);
}

// Differs from the point path in reading elements by sample.vertex. The output isn't passed in, so
// isFloat tells the precision; when it is false, means stay plain doubles. The buffer is filled
// but not resized here.
void blendVertexSamples(const Attribute& source, int64_t t, bool isFloat, const SkinLayout& layout,
                        BlendValues& blendValues) {
    std::visit(
        [&](const auto& from) {
            const auto of = [](const GridSample& s) {
                return int64_t{s.vertex};
            };
            if (isFloat) {
                blendSamples(from, t, layout, blendValues, of, RoundTo<float>{});
            } else {
                blendSamples(from, t, layout, blendValues, of, [](double v) { return v; });
            }
        },
        source.values);
}

// No type test is made here, unlike for points: the caller's blend flag alone picks the path, and
// when it is false blendValues isn't read.
void transferVertexAttribute(Attribute& out, const Attribute& source, int64_t t, bool blend,
                             const SkinLayout& layout, const BlendValues& blendValues) {
    std::visit([&](auto& to, const auto& from) { writeVertices(to, from, t, blend, layout, blendValues); },
               out.values, source.values);
}

}  // namespace zv::geo::skin
