#include "geo/skin/skin_attributes.h"

#include <algorithm>
#include <type_traits>
#include <variant>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

namespace zv::geo::skin {

namespace {

// Calls fn(g) for every grid, one task per grid.
template <class Fn>
void forEachGrid(const SkinLayout& layout, Fn&& fn) {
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
        for (int64_t s = grid.sourceSamples; s < n; ++s) {
            const GridSample& sample = grid.samples[static_cast<size_t>(s)];
            double* v = base + s * t;
            const double* a = base + int64_t{sample.parentA} * t;
            const double* b = base + int64_t{sample.parentB} * t;
            for (int64_t k = 0; k < t; ++k) {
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

// The tuples of a page of an output store: component k of element i at
// at(page, i)[k]; components that get no value take the defaults.
template <class T>
class Tuples {
public:
    explicit Tuples(const PageAttribute<T>& out)
        : size_(out.tupleSize()), defaults_(static_cast<size_t>(size_)) {
        const TrackedVector<T>& d = out.defaults();
        for (size_t k = 0; k < defaults_.size(); ++k) {
            defaults_[k] = k < d.size() ? d[k] : T{};
        }
    }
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

// Calls body(b, e, page, g) over the new elements [base, base + offsets
// back) of out, page-parallel, g the grid of element b.
template <class T, class Fn>
void writeNew(PageAttribute<T>& out, int64_t base, const TrackedVector<long long>& offsets, Fn&& fn) {
    parallelForPages(base + offsets.back(), [&](int64_t first, int64_t last) {
        out.writePageRange(std::max(first, base), last, [&](int64_t b, int64_t e, T* page) {
            size_t g = gridOf(offsets, b - base);
            for (int64_t i = b; i < e; ++i) {
                while (i - base >= offsets[g + 1]) {
                    ++g;
                }
                fn(i, g, page);
            }
        });
    });
}

template <class T>
void writeBlendedPoints(PageAttribute<T>& out, int64_t t, const SkinLayout& layout,
                        const BlendValues& values) {
    const Tuples<T> tuples(out);
    writeNew(out, layout.oldPoints, layout.pointOffsets, [&](int64_t p, size_t, T* page) {
        const double* v = values.data() + (p - layout.oldPoints) * t;
        T* dst = tuples.at(page, p);
        for (int64_t k = 0; k < t; ++k) {
            dst[k] = fromDouble<T>(v[k]);
        }
        tuples.fill(dst, t);
    });
}

template <class T, class S>
void copySourcePoints(PageAttribute<T>& out, const PageAttribute<S>& source, int64_t t,
                      const SkinLayout& layout) {
    const Tuples<T> tuples(out);
    writeNew(out, layout.oldPoints, layout.pointOffsets, [&](int64_t p, size_t g, T* page) {
        const Grid& grid = layout.grids[g];
        const int64_t s = p - layout.oldPoints - layout.pointOffsets[g];
        T* dst = tuples.at(page, p);
        if (s >= grid.sourceSamples) {
            tuples.fill(dst, 0);
            return;
        }
        const int64_t point = grid.samples[static_cast<size_t>(s)].point;
        for (int64_t k = 0; k < t; ++k) {
            dst[k] = pickedValue<T>(source.get(point, k));
        }
        tuples.fill(dst, t);
    });
}

template <class T, class S>
void writeVertices(PageAttribute<T>& out, const PageAttribute<S>& source, int64_t t, bool blend,
                   const SkinLayout& layout, const BlendValues& values) {
    const Tuples<T> tuples(out);
    const int64_t base = layout.oldVertices;
    parallelForPages(base + layout.vertexOffsets.back(), [&](int64_t first, int64_t last) {
        out.writePageRange(std::max(first, base), last, [&](int64_t b, int64_t e, T* page) {
            forEachNewVertex(layout, b, e, [&](int64_t v, size_t g, int32_t s) {
                T* dst = tuples.at(page, v);
                if (blend) {
                    const double* m = values.data() + (layout.pointOffsets[g] + s) * t;
                    for (int64_t k = 0; k < t; ++k) {
                        dst[k] = fromDouble<T>(m[k]);
                    }
                    tuples.fill(dst, t);
                    return;
                }
                const int32_t vertex = layout.grids[g].samples[static_cast<size_t>(s)].vertex;
                if (vertex < 0) {
                    tuples.fill(dst, 0);
                    return;
                }
                for (int64_t k = 0; k < t; ++k) {
                    dst[k] = pickedValue<T>(source.get(vertex, k));
                }
                tuples.fill(dst, t);
            });
        });
    });
}

}  // namespace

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

void transferVertexAttribute(Attribute& out, const Attribute& source, int64_t t, bool blend,
                             const SkinLayout& layout, const BlendValues& blendValues) {
    std::visit([&](auto& to, const auto& from) { writeVertices(to, from, t, blend, layout, blendValues); },
               out.values, source.values);
}

}  // namespace zv::geo::skin
