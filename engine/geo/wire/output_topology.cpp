/*
 * Fills the output's primitive, vertex, position and uv tables in parallel, one page range at a
 * time. A range may hold kept elements, wire elements or both, and is split where the kept ones
 * end. For the wire part a BatchCursor turns an output number into a batch and a position in it,
 * using the running sums of the layout. The passes only read the scratch, so its layout must be
 * complete, with tube vertices already renumbered.
 */
#include "geo/wire/output_topology.h"

#include <algorithm>
#include <variant>

#include "core/page_attribute.h"

namespace zv::geo::wire {

namespace {

constexpr int32_t kTextureTypeInfo = 13;

// The batch of relative element x among batches with running sums starts,
// found once by binary search and then stepped forward.
class BatchCursor {
public:
    // x must be below the total if the result of seek is to be used; at the total, batch_ would
    // name no batch.
    BatchCursor(const TrackedVector<int64_t>& starts, int64_t x) : starts_(starts) {
        const auto* begin = starts.data();
        batch_ = static_cast<std::size_t>(std::upper_bound(begin, begin + starts.size(), x) - begin - 1);
    }

    // Batch and position within it of x; x never decreases between calls.
    std::size_t seek(int64_t x, int64_t& local) {
        // The bound stops the stepping at the last batch. The loop also crosses empty batches:
        // with starts 0, 6, 6, 10, going from x = 5 to 6 moves from batch 0 to batch 2, local 0.
        while (batch_ + 2 < starts_.size() && x >= starts_[batch_ + 1]) {
            ++batch_;
        }
        local = x - starts_[batch_];
        return batch_;
    }

private:
    // Held by reference, so the sums must outlive the cursor and stay unchanged.
    const TrackedVector<int64_t>& starts_;
    std::size_t batch_;
};

}  // namespace

// The last entry of a running sum is its total. back() needs each sum to hold at least its leading
// 0, so the layout has to be assembled first.
WireCounts wireCounts(const PolyWireScratch& s) {
    return {static_cast<int64_t>(s.keptPoints.size()),
            static_cast<int64_t>(s.keptVertices.size()),
            static_cast<int64_t>(s.keptPrims.size()),
            s.batchPointStart.back(),
            s.batchVertexStart.back(),
            s.batchPrimStart.back()};
}

void writePrimitiveTables(Detail& out, const Detail& in, const PolyWireScratch& s, const WireCounts& counts) {
    const int64_t kept = counts.keptPrims;
    parallelForPages(kept + counts.wirePrims, [&](int64_t first, int64_t last) {
        // With 3 kept primitives, the range 0 to 5 splits into kept 0 to 3 and wire 3 to 5.
        const int64_t wireFirst = std::max(first, kept);
        if (first < kept) {
            const int64_t keptEnd = std::min(last, kept);
            out.primStart.writePageRange(first, keptEnd, [&](int64_t b, int64_t e, long long* values) {
                for (int64_t i = b; i < e; ++i) {
                    // Needs no offset, because kept vertices are numbered first in the output.
                    values[i & kPageMask] = s.keptPrimStart[static_cast<std::size_t>(i)];
                }
            });
            out.primVertexCount.writePageRange(first, keptEnd, [&](int64_t b, int64_t e, long long* values) {
                for (int64_t i = b; i < e; ++i) {
                    values[i & kPageMask] =
                        in.primitiveInfo(s.keptPrims[static_cast<std::size_t>(i)]).vertexCount;
                }
            });
            out.primClosed.writePageRange(first, keptEnd, [&](int64_t b, int64_t e, long long* values) {
                for (int64_t i = b; i < e; ++i) {
                    values[i & kPageMask] = in.primitiveInfo(s.keptPrims[static_cast<std::size_t>(i)]).closed;
                }
            });
        }
        if (wireFirst >= last) {
            return;
        }
        BatchCursor cursor(s.batchPrimStart, wireFirst - kept);
        out.primStart.writePageRange(wireFirst, last, [&](int64_t b, int64_t e, long long* values) {
            for (int64_t i = b; i < e; ++i) {
                int64_t local = 0;
                const std::size_t batch = cursor.seek(i - kept, local);
                // Three offsets add up: with 8 kept vertices, a batch starting at 24 and a polygon
                // starting at 4 within it, the output start is 36.
                values[i & kPageMask] = s.batchVertexStart[batch] + counts.keptVertices +
                                        s.batches[batch].polyStart[static_cast<std::size_t>(local)];
            }
        });
        // A second cursor is needed, since the first has moved to the end of the range and can't
        // step back.
        BatchCursor counter(s.batchPrimStart, wireFirst - kept);
        out.primVertexCount.writePageRange(wireFirst, last, [&](int64_t b, int64_t e, long long* values) {
            for (int64_t i = b; i < e; ++i) {
                int64_t local = 0;
                const std::size_t batch = counter.seek(i - kept, local);
                const TrackedVector<int32_t>& starts = s.batches[batch].polyStart;
                // polyStart has one entry more than the batch has polygons, so local + 1 exists
                // for the last one too.
                values[i & kPageMask] =
                    starts[static_cast<std::size_t>(local) + 1] - starts[static_cast<std::size_t>(local)];
            }
        });
        out.primClosed.writePageRange(wireFirst, last, [&](int64_t b, int64_t e, long long* values) {
            std::fill(values + (b & kPageMask), values + (b & kPageMask) + (e - b), 1);
        });
    });
}

void writeVertexPoints(Detail& out, const Detail& in, const PolyWireScratch& s, const WireCounts& counts) {
    const int64_t kept = counts.keptVertices;
    parallelForPages(kept + counts.wireVertices, [&](int64_t first, int64_t last) {
        const int64_t wireFirst = std::max(first, kept);
        BatchCursor cursor(s.batchVertexStart, std::max<int64_t>(wireFirst - kept, 0));
        out.vertexPoint.writePageRange(first, last, [&](int64_t b, int64_t e, long long* values) {
            for (int64_t i = b; i < e; ++i) {
                if (i < kept) {
                    // The mapped point is never -1 here, because the points of kept primitives
                    // were all marked 2 and numbered.
                    const int64_t p = in.vertexPoint.get(s.keptVertices[static_cast<std::size_t>(i)], 0);
                    values[i & kPageMask] = s.pointMap[static_cast<std::size_t>(p)];
                    continue;
                }
                int64_t local = 0;
                const std::size_t batch = cursor.seek(i - kept, local);
                // Wire points follow the kept ones, so wire point 5 after 10 kept points is output
                // point 15.
                values[i & kPageMask] =
                    counts.keptPoints + s.batches[batch].polyVertices[static_cast<std::size_t>(local)];
            }
        });
    });
}

void writeWirePositions(Detail& out, const PolyWireScratch& s, const WireCounts& counts) {
    const int64_t kept = counts.keptPoints;
    PageAttribute<float>& P = out.positions();
    parallelForPages(kept + counts.wirePoints, [&](int64_t first, int64_t last) {
        const int64_t wireFirst = std::max(first, kept);
        if (wireFirst >= last) {
            return;
        }
        BatchCursor cursor(s.batchPointStart, wireFirst - kept);
        P.writePageRange(wireFirst, last, [&](int64_t b, int64_t e, float* values) {
            for (int64_t i = b; i < e; ++i) {
                int64_t local = 0;
                const std::size_t batch = cursor.seek(i - kept, local);
                const math::Vec3<double>& p = s.batches[batch].points[static_cast<std::size_t>(local)];
                float* to = values + (i & kPageMask) * 3;
                to[0] = static_cast<float>(p.x);
                to[1] = static_cast<float>(p.y);
                to[2] = static_cast<float>(p.z);
            }
        });
    });
}

void writeWireUVs(Detail& out, const PolyWireScratch& s, const WireCounts& counts) {
    AttributeSet& set = out.attributes(AttributeOwner::Vertex);
    Attribute* uv = set.find("uv");
    // A matching uv keeps its values on the kept vertices and only has its type info set. A uv of
    // another storage or size is removed and made anew, so its old values are lost.
    if (uv && uv->storage == Storage::Float && uv->tupleSize == 3) {
        uv->typeInfo = kTextureTypeInfo;
    } else {
        if (uv) {
            set.remove("uv");
        }
        uv = set.create("uv", Storage::Float, 3, kTextureTypeInfo, nullptr);
    }
    auto* store = uv ? std::get_if<PageAttribute<float>>(&uv->values) : nullptr;
    // Without float storage to write to, the wire uvs are left out and the rest of the output
    // stands.
    if (!store) {
        return;
    }
    const int64_t kept = counts.keptVertices;
    parallelForPages(kept + counts.wireVertices, [&](int64_t first, int64_t last) {
        const int64_t wireFirst = std::max(first, kept);
        if (wireFirst >= last) {
            return;
        }
        BatchCursor cursor(s.batchVertexStart, wireFirst - kept);
        store->writePageRange(wireFirst, last, [&](int64_t b, int64_t e, float* values) {
            for (int64_t i = b; i < e; ++i) {
                int64_t local = 0;
                const std::size_t batch = cursor.seek(i - kept, local);
                const auto& t = s.batches[batch].vertexUV[static_cast<std::size_t>(local)];
                float* to = values + (i & kPageMask) * 3;
                to[0] = t[0];
                to[1] = t[1];
                to[2] = 0.0f;
            }
        });
    });
}

}  // namespace zv::geo::wire
