#pragma once
// The working lists of a resample cook, kept with their capacity from one
// cook to the next.
#include <array>
#include <cstdint>

#include <tbb/enumerable_thread_specific.h>

#include "core/element_group.h"
#include "core/element_source.h"
#include "core/memory_tracker.h"
#include "geo/resample/chunk_output.h"
#include "geo/resample/point_records.h"

namespace zv::geo::resample {

struct ResampleScratch {
    // The primitives to resample.
    ElementGroup selection{nullptr, {}, AttributeOwner::Primitive, 0, false, false};
    TrackedVector<ChunkOutput> chunks;
    // Per thread; their measures belong to the cook that made them.
    tbb::enumerable_thread_specific<ChunkWork> works;
    TrackedVector<int32_t> keptPoints;
    TrackedVector<int32_t> pointMap;
    // The records and extra lists of all chunks in order; the sources and
    // positions stay in their chunks, new point j in the chunk c with
    // pointStarts[c] <= j < pointStarts[c + 1].
    ChunkOutput gathered;
    TrackedVector<std::size_t> pointStarts;
    // The sources are made only when an attribute or group reads them.
    bool pointSourcesRead = true;
    bool vertexSourcesRead = true;
    TrackedVector<ElementSource> pointSources;
    TrackedVector<ElementSource> vertexSources;
    TrackedVector<int32_t> vertexPoints;
    TrackedVector<int32_t> primSources;
    // Per output primitive its record in gathered.prims; per record its
    // first vertex, then the vertex count.
    TrackedVector<int32_t> primRecords;
    TrackedVector<int64_t> recordStarts;
};

}  // namespace zv::geo::resample
