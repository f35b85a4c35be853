#include "geo/topology/reverse_plan.h"

#include <algorithm>
#include <atomic>

#include "core/page_attribute.h"

namespace zv::geo::topology {

namespace {

// The offset of slot j's source vertex within a processed primitive of n
// vertices.
int64_t sourceSlot(VertexOrder order, int64_t offset, int64_t j, int64_t n, bool closed, int32_t kind,
                   int32_t curveOrder) {
    if (order == VertexOrder::Shift) {
        return wrapIndex(j - offset % n, n);
    }
    if (!closed) {
        return n - 1 - j;
    }
    if (kind == static_cast<int32_t>(PrimitiveType::Nurbs)) {
        return wrapIndex(int64_t{curveOrder} - 2 - j, n);
    }
    return j == 0 ? 0 : n - j;
}

// Appends the mirrored knots of prim to plan and points record at them;
// knots that do not lie within the input's knot values are left alone.
void mirrorKnots(const Detail& input, int64_t prim, SubsetPlan& plan, SubsetPrimitive& record) {
    const int64_t start = input.primKnotStart.get(prim, 0);
    const int64_t count = input.primKnotCount.get(prim, 0);
    if (count < 1 || start < 0 || start > input.knots.size() - count) {
        return;
    }
    const double ends = input.knots.get(start, 0) + input.knots.get(start + count - 1, 0);
    record.knotStart = static_cast<int32_t>(plan.knots.size());
    record.knotCount = static_cast<int32_t>(count);
    for (int64_t i = 0; i < count; ++i) {
        plan.knots.push_back(ends - input.knots.get(start + count - 1 - i, 0));
    }
}

// Whether the primitives hold the vertices 0 .. V - 1 one after another,
// each starting where the one before it ends: then no two share a vertex
// slot. Read page by page.
bool primitivesTile(const Detail& input) {
    const int64_t prims = input.primitiveCount();
    if (prims == 0) {
        return input.vertexCount() == 0;
    }
    const PageAttribute<long long>& starts = input.primStart;
    const PageAttribute<long long>& counts = input.primVertexCount;
    std::atomic<bool> tiled{true};
    parallelForPages(prims, [&](int64_t first, int64_t last) {
        int64_t expected = first > 0 ? starts.get(first - 1, 0) + counts.get(first - 1, 0) : 0;
        bool ok = true;
        for (int64_t b = first; b < last && ok;) {
            const int64_t e = std::min(last, (b | kPageMask) + 1);
            const PageSlot& s = starts.slot(b >> kPageShift);
            const PageSlot& c = counts.slot(b >> kPageShift);
            if (isConstantSlot(s) || isConstantSlot(c)) {
                for (int64_t i = b; i < e; ++i) {
                    ok = ok && starts.get(i, 0) == expected;
                    expected += counts.get(i, 0);
                }
            } else {
                const long long* start = PageAttribute<long long>::pageValues(s);
                const long long* count = PageAttribute<long long>::pageValues(c);
                for (int64_t i = b & kPageMask; i < ((e - 1) & kPageMask) + 1; ++i) {
                    ok &= start[i] == expected;
                    expected += count[i];
                }
            }
            b = e;
        }
        if (!ok || (last == prims && expected != input.vertexCount())) {
            tiled.store(false, std::memory_order_relaxed);
        }
    });
    return tiled.load();
}

// Calls record(prim, info) for every primitive and slot(v, source) for each
// of its vertex slots. Primitives that tile the vertices are visited in
// parallel, each writing only its own slots; otherwise they may share slots
// and are visited one after another, a later one's slot overwriting an
// earlier one's.
template <class Record, class Slot>
void forEachSlot(const Detail& input, const ElementGroup* selected, VertexOrder order, int64_t offset,
                 bool tiled, Record&& record, Slot&& slot) {
    const int64_t prims = input.primitiveCount();
    // Read in place: the walk visits every primitive.
    const auto infoOf = [&input](int64_t prim) {
        return PrimitiveInfo{input.primStart.get(prim, 0),
                             static_cast<int32_t>(input.primVertexCount.get(prim, 0)),
                             input.primClosed.get(prim, 0) != 0};
    };
    const auto visit = [&, order, offset](int64_t first, int64_t last) {
        for (int64_t prim = first; prim < last; ++prim) {
            const PrimitiveInfo info = infoOf(prim);
            record(prim, info);
            const int64_t n = info.vertexCount;
            const bool processed = n > 0 && (!selected || selected->contains(prim));
            const int32_t kind = processed ? input.primitiveKind(prim) : 0;
            const int32_t curveOrder = kind != 0 ? input.primitiveOrder(prim) : 0;
            const int64_t start = info.start;
            if (!processed) {
                for (int64_t j = 0; j < n; ++j) {
                    slot(start + j, start + j);
                }
            } else if (order == VertexOrder::Reverse && kind == 0) {
                // The common cases in tight loops, the same sources as sourceSlot.
                if (info.closed) {
                    slot(start, start);
                    for (int64_t j = 1; j < n; ++j) {
                        slot(start + j, start + n - j);
                    }
                } else {
                    for (int64_t j = 0; j < n; ++j) {
                        slot(start + j, start + n - 1 - j);
                    }
                }
            } else {
                for (int64_t j = 0; j < n; ++j) {
                    slot(start + j, start + sourceSlot(order, offset, j, n, info.closed, kind, curveOrder));
                }
            }
        }
    };
    if (tiled) {
        parallelForPages(prims, visit);
    } else {
        visit(0, prims);
    }
}

// Fills the record and the vertex slots of every primitive.
void fillPrimitives(const Detail& input, const ElementGroup* selected, VertexOrder order, int64_t offset,
                    bool tiled, SubsetPlan& plan) {
    forEachSlot(
        input, selected, order, offset, tiled,
        [&](int64_t prim, const PrimitiveInfo& info) {
            plan.primitives[static_cast<size_t>(prim)] = SubsetPrimitive{static_cast<int32_t>(prim),
                                                                         static_cast<int32_t>(info.start),
                                                                         info.vertexCount,
                                                                         info.closed,
                                                                         -1,
                                                                         0};
        },
        [&](int64_t v, int64_t source) {
            plan.vertexSources[static_cast<size_t>(v)] = static_cast<int32_t>(source);
            plan.vertexPoints[static_cast<size_t>(v)] =
                static_cast<int32_t>(input.vertexPoint.get(source, 0));
        });
}

}  // namespace

void planVertexOrder(const Detail& input, const ElementGroup* selected, VertexOrder order, int64_t offset,
                     SubsetPlan& plan) {
    plan.clear();
    const int64_t points = input.pointCount();
    const int64_t vertices = input.vertexCount();
    const int64_t prims = input.primitiveCount();
    plan.pointSources.resize(static_cast<size_t>(points));
    plan.pointMap.resize(static_cast<size_t>(points));
    plan.primitives.resize(static_cast<size_t>(prims));
    plan.vertexSources.resize(static_cast<size_t>(vertices));
    plan.vertexPoints.resize(static_cast<size_t>(vertices));
    parallelForPages(points, [&](int64_t first, int64_t last) {
        for (int64_t p = first; p < last; ++p) {
            plan.pointSources[static_cast<size_t>(p)] = static_cast<int32_t>(p);
            plan.pointMap[static_cast<size_t>(p)] = static_cast<int32_t>(p);
        }
    });
    // The primitives' vertex slots; the other vertices keep their order,
    // written first when the primitives do not hold the vertices one after
    // another.
    const bool tiled = primitivesTile(input);
    if (!tiled) {
        parallelForPages(vertices, [&](int64_t first, int64_t last) {
            for (int64_t v = first; v < last; ++v) {
                plan.vertexSources[static_cast<size_t>(v)] = static_cast<int32_t>(v);
                plan.vertexPoints[static_cast<size_t>(v)] = static_cast<int32_t>(input.vertexPoint.get(v, 0));
            }
        });
    }
    fillPrimitives(input, selected, order, offset, tiled, plan);
    if (order != VertexOrder::Reverse || !input.hasCurveData()) {
        return;
    }
    for (int64_t prim = 0; prim < prims; ++prim) {
        SubsetPrimitive& record = plan.primitives[static_cast<size_t>(prim)];
        if (record.vertexCount > 0 && input.primitiveKind(prim) != 0 &&
            (!selected || selected->contains(prim))) {
            mirrorKnots(input, prim, plan, record);
        }
    }
}

void vertexOrderSources(const Detail& input, const ElementGroup* selected, VertexOrder order, int64_t offset,
                        UnfilledVector<int32_t>& sources) {
    const int64_t vertices = input.vertexCount();
    sources.resize(static_cast<size_t>(vertices));
    const auto record = [](int64_t, const PrimitiveInfo&) {
    };
    const auto slot = [&](int64_t v, int64_t source) {
        sources[static_cast<size_t>(v)] = static_cast<int32_t>(source);
    };
    const bool tiled = primitivesTile(input);
    if (!tiled) {
        parallelForPages(vertices, [&](int64_t first, int64_t last) {
            for (int64_t v = first; v < last; ++v) {
                sources[static_cast<size_t>(v)] = static_cast<int32_t>(v);
            }
        });
    }
    forEachSlot(input, selected, order, offset, tiled, record, slot);
}

}  // namespace zv::geo::topology
