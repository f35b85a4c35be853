/*
 * Computes normals into a named attribute of points, vertices, primitives or the whole detail, and
 * normalises or reverses an existing one. computeNormalAttribute builds the topology in the
 * scratch, computes normals there or straight into the attribute's pages, and removes attributes
 * of that name from the other owners. The direct path serves the case where every element takes
 * its computed value unchanged; otherwise the values are merged run by run. The order matters:
 * whether the attribute is new must be known before it is created, and the primitive mask must be
 * filled before the topology is built.
 */
#include "geo/normals/normal_attribute.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "core/cook_stop_work.h"
#include "core/memory_tracker.h"
#include "geo/normals/normals_corner.h"
#include "geo/normals/normals_topology.h"
#include "geo/transform/geo_transform_pages.h"

namespace zv::geo::normals {

namespace {

using math::Vec3;

constexpr int32_t kNormalTypeInfo = 4;

// Calls write(first, last) over every element or over the runs of
// consecutive members of selection, pages in parallel; a run crossing a task
// boundary is written in parts.
template <class Write>
void forWrittenRuns(int64_t count, const ElementGroup* selection, Write&& write) {
    if (!selection) {
        parallelForPages(count, write);
        return;
    }
    parallelForPages(count, [&](int64_t first, int64_t last) {
        // No run is open at -1. previous starts at -2 because -1 would make element 0 look like
        // the continuation of a run and never open one. Members 3, 4, 5 and 9 give write(3, 6) and
        // write(9, 10).
        int64_t runStart = -1;
        int64_t previous = -2;
        selection->bits.forEachSetBit(first, last, [&](int64_t i) {
            if (i != previous + 1) {
                if (runStart >= 0) {
                    write(runStart, previous + 1);
                }
                runStart = i;
            }
            previous = i;
        });
        // The last run has no gap after it to close it, so it is written here; a range without
        // members writes nothing.
        if (runStart >= 0) {
            write(runStart, previous + 1);
        }
    });
}

// Sums every corner's contribution in one serial loop, so the rounding does not depend on how
// threads are scheduled.
Vec3<float> detailNormal(const normals::Topology& topo, int method, const CookStop& stop) {
    Vec3<double> sum;
    double total = 0;
    for (int64_t p = 0; p < topo.pointCount; ++p) {
        checkStretch(stop, p);
        for (int32_t k = topo.pointStart[p]; k < topo.pointStart[p + 1]; ++k) {
            const Vec3<double> c = normals::contribution(topo, topo.corners[k], method);
            sum += c;
            total += math::length(c);
        }
    }
    const double length = math::length(sum);
    // Contributions of a closed surface cancel and leave rounding noise, so the sum must stand out
    // from the total length: for a total of 100 it must exceed 0.0001. The second test covers
    // empty or vanishingly small input, where dividing would be meaningless.
    if (length > 1e-6 * total && length > 1e-30) {
        const Vec3<double> n = sum / length;
        return {static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)};
    }
    return {};
}

// Marks the primitives with a vertex in selection.
void maskSelectedPrims(const Detail& d, const ElementGroup& selection, TrackedVector<uint8_t>& mask) {
    const int64_t prims = d.primitiveCount();
    // One byte per primitive lets parallel tasks write neighbouring entries without sharing a
    // memory location, which packed bits would not.
    mask.assign(static_cast<std::size_t>(prims), 0);
    tbb::parallel_for(
        tbb::blocked_range<int64_t>(0, prims, 256),
        [&](const tbb::blocked_range<int64_t>& r) {
            for (int64_t prim = r.begin(); prim < r.end(); ++prim) {
                const PrimitiveInfo info = d.primitiveInfo(prim);
                for (int32_t i = 0; i < info.vertexCount; ++i) {
                    if (selection.contains(info.start + i)) {
                        mask[prim] = 1;
                        break;
                    }
                }
            }
        },
        tbb::auto_partitioner());
}

// With a selection, topo.primMask holds the selected primitives.
void vertexNormalsOf(const Detail& d, const NormalEdit& edit, const ElementGroup* selection, bool isNew,
                     normals::Topology& topo) {
    const int64_t vertices = d.vertexCount();
    if (!selection) {
        normals::vertexNormals(topo, vertices, edit.method, edit.cuspAngle, nullptr, topo.normals,
                               topo.chunks, nullptr, edit.stop);
        return;
    }
    normals::vertexNormals(topo, vertices, edit.method, edit.cuspAngle, &topo.primMask, topo.normals,
                           topo.chunks, nullptr, edit.stop);
    // With an existing attribute the caller writes back only the selected vertices, so the rest of
    // topo.normals need not be filled in.
    if (!isNew) {
        return;
    }
    // A new attribute needs a value on every vertex: those outside the selection take their
    // point's normal, including unselected corners of masked primitives.
    normals::pointNormals(topo, edit.method, topo.fallbackNormals);
    parallelForPages(vertices, [&](int64_t first, int64_t last) {
        for (int64_t v = first; v < last; ++v) {
            if (!selection->contains(v)) {
                topo.normals[v] = topo.fallbackNormals[d.vertexPoint.get(v, 0)];
            }
        }
    });
}

// The point normals written straight into the store (three components),
// page by page in parallel.
void storePointNormals(const normals::Topology& topo, int method, PageAttribute<float>& store) {
    const int64_t count = std::min(topo.pointCount, store.size());
    // w carries the weighting as a compile-time constant, so the method is chosen once rather than
    // for each point.
    normals::withWeighting(method, [&](auto w) {
        parallelForPages(count, [&](int64_t first, int64_t last) {
            store.writePageRange(first, last, [&](int64_t b, int64_t e, float* values) {
                for (int64_t p = b; p < e; ++p) {
                    const Vec3<double> n = normals::weightedPointNormal<w.value>(topo, p);
                    float* at = values + (p & kPageMask) * 3;
                    at[0] = static_cast<float>(n.x);
                    at[1] = static_cast<float>(n.y);
                    at[2] = static_cast<float>(n.z);
                }
            });
        });
    });
}

// Exact comparison: a tiny but non-zero normal still replaces the old value under keepIfZero.
bool isZero(const Vec3<float>& n) {
    // A NaN component compares unequal and counts as non-zero.
    return n.x == 0 && n.y == 0 && n.z == 0;
}

template <class T>
void scaleTuples(PageAttribute<T>& store, int64_t count, const ElementGroup* selection, bool normalize,
                 double sign) {
    const int32_t t = store.tupleSize();
    forWrittenRuns(count, selection, [&](int64_t first, int64_t last) {
        modifyPageRange(store, first, last, [&](int64_t b, int64_t e, T* values) {
            for (int64_t i = b; i < e; ++i) {
                T* tuple = values + (i & kPageMask) * t;
                double factor = sign;
                if (normalize) {
                    double squares = 0;
                    for (int32_t c = 0; c < t; ++c) {
                        // Squared in double so that large float components do not overflow.
                        squares += double{tuple[c]} * double{tuple[c]};
                    }
                    // A zero tuple is divided by 1 and stays zero instead of turning into NaN.
                    factor = sign / (squares == 0 ? 1.0 : std::sqrt(squares));
                }
                for (int32_t c = 0; c < t; ++c) {
                    tuple[c] = static_cast<T>(double{tuple[c]} * factor);
                }
            }
        });
    });
}

}  // namespace

// The chosen owner wins when it has the attribute; otherwise the first match in the order vertex,
// point, primitive, detail. With no match, chosen comes back, so a result alone does not prove
// that the attribute exists.
AttributeOwner existingAttributeOwner(const Detail& d, std::string_view name, AttributeOwner chosen) {
    if (d.findAttribute(chosen, name)) {
        return chosen;
    }
    for (const AttributeOwner owner :
         {AttributeOwner::Vertex, AttributeOwner::Point, AttributeOwner::Primitive, AttributeOwner::Detail}) {
        if (d.findAttribute(owner, name)) {
            return owner;
        }
    }
    return chosen;
}

void computeNormalAttribute(Detail& d, const NormalEdit& edit, const ElementGroup* selection,
                            NormalScratch& scratch) {
    normals::Topology& topo = scratch.impl();
    // Must be read before changeAttribute below, after which the attribute exists in any case.
    const bool isNew = d.findAttribute(edit.owner, edit.name) == nullptr;
    const bool selectedVertices = edit.owner == AttributeOwner::Vertex && selection;
    if (selectedVertices) {
        maskSelectedPrims(d, *selection, topo.primMask);
    }
    // Only selected corners are written unless the attribute is new, when
    // the others take point normals of every primitive.
    normals::buildTopology(d, topo, edit.method == kWeightArea,
                           selectedVertices && !isNew ? &topo.primMask : nullptr);
    // A new attribute has no old values to preserve, so it is written in full even when there is a
    // selection.
    const ElementGroup* written = isNew ? nullptr : selection;
    // Every element takes its computed normal as it is.
    const bool asComputed = !written && !edit.keepIfZero && !edit.reverse;
    switch (edit.owner) {
        case AttributeOwner::Point:
            // Skipped for plain point normals, which storePointNormals computes directly into the
            // pages further down.
            if (!asComputed) {
                normals::pointNormals(topo, edit.method, topo.normals);
            }
            break;
        case AttributeOwner::Vertex:
            // With a selection, asComputed can hold only for a new attribute; the buffer is still
            // needed then, to mix corner normals with the fallback point normals.
            if (!asComputed || selection) {
                vertexNormalsOf(d, edit, selection, isNew, topo);
            }
            break;
        case AttributeOwner::Primitive:
            topo.normals.resize(topo.primNormals.size());
            for (std::size_t p = 0; p < topo.primNormals.size(); ++p) {
                const Vec3<double>& n = topo.primNormals[p];
                topo.normals[p] = {static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)};
            }
            break;
        default:
            topo.normals.assign(1, detailNormal(topo, edit.method, edit.stop));
            break;
    }

    for (const AttributeOwner other :
         {AttributeOwner::Point, AttributeOwner::Vertex, AttributeOwner::Primitive, AttributeOwner::Detail}) {
        // Point attribute P is spared, so writing normals named P to another owner does not delete
        // the point positions.
        if (other != edit.owner && !(other == AttributeOwner::Point && edit.name == "P")) {
            d.attributes(other).remove(edit.name);
        }
    }
    Attribute* attribute =
        d.changeAttribute(edit.owner, edit.name, Storage::Float, 3, kNormalTypeInfo, nullptr);
    // std::get throws if the variant holds another type, so this relies on the float storage
    // requested just above.
    auto& store = std::get<PageAttribute<float>>(attribute->values);
    const float sign = edit.reverse ? -1.0f : 1.0f;
    const int64_t count = d.attributes(edit.owner).elementCount;
    if (asComputed && edit.owner == AttributeOwner::Point) {
        storePointNormals(topo, edit.method, store);
        return;
    }
    if (asComputed && edit.owner == AttributeOwner::Vertex && !selection) {
        normals::vertexNormals(topo, d.vertexCount(), edit.method, edit.cuspAngle, store, topo.chunks,
                               nullptr, edit.stop);
        return;
    }
    if (asComputed) {
        // The cast below reads the vectors as a flat float array, which requires them to have no
        // padding.
        static_assert(sizeof(Vec3<float>) == 3 * sizeof(float));
        const auto* triples = reinterpret_cast<const float*>(topo.normals.data());
        const auto computed = static_cast<int64_t>(topo.normals.size());
        parallelForPages(count, [&](int64_t first, int64_t last) {
            // Element bounds become page bounds: the end is rounded up so that a partly filled
            // last page is included.
            store.storeVec3Pages(triples, computed, first >> kPageShift, (last + kPageMask) >> kPageShift);
        });
        return;
    }
    forWrittenRuns(count, written, [&](int64_t first, int64_t last) {
        modifyPageRange(store, first, last, [&](int64_t b, int64_t e, float* values) {
            for (int64_t i = b; i < e; ++i) {
                float* n = values + (i & kPageMask) * 3;
                const Vec3<float>& c = topo.normals[i];
                // With keepIfZero, a zero computed normal leaves the old value in place, though
                // reverse still flips that old value.
                if (!isZero(c) || !edit.keepIfZero) {
                    n[0] = c.x * sign;
                    n[1] = c.y * sign;
                    n[2] = c.z * sign;
                } else {
                    n[0] *= sign;
                    n[1] *= sign;
                    n[2] *= sign;
                }
            }
        });
    });
}

// Works on stored values alone, without topology. A missing attribute, or an edit asking for
// neither change, returns before anything is touched.
void modifyNormalAttribute(Detail& d, const NormalEdit& edit, const ElementGroup* selection) {
    Attribute* attribute = d.findAttribute(edit.owner, edit.name);
    if (!attribute || !(edit.normalize || edit.reverse)) {
        return;
    }
    const double sign = edit.reverse ? -1.0 : 1.0;
    const int64_t count = d.attributes(edit.owner).elementCount;
    // Other storage types are left as they are. The tuple size comes from the store, so this is
    // not limited to three components.
    if (attribute->storage == Storage::Float) {
        scaleTuples(std::get<PageAttribute<float>>(attribute->values), count, selection, edit.normalize,
                    sign);
    } else if (attribute->storage == Storage::Double) {
        scaleTuples(std::get<PageAttribute<double>>(attribute->values), count, selection, edit.normalize,
                    sign);
    }
}

}  // namespace zv::geo::normals
