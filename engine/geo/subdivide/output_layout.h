#pragma once

// Where each output element of the subdivided mesh comes from: the
// pass-through primitives and their points first, then the emitted faces of
// the final level and the points they use.

#include <algorithm>
#include <cstdint>

#include "core/detail.h"
#include "core/element_source.h"
#include "geo/subdivide/level.h"
#include "geo/subdivide/output.h"

namespace zv::geo::subdivide {

struct OutputLayout {
    TrackedVector<int> emittedFaces;
    // Emitted faces + 1 entries: first refined vertex of each emitted face.
    TrackedVector<int64_t> emittedStart;
    // Corners of every emitted face; 0 when their counts differ.
    int cornersPerFace = 0;
    // No face was left out: refined vertex j is corner j, point p is p.
    bool allEmitted = true;
    // Per final point its refined output number or -1, and the inverse.
    TrackedVector<int> refinedPointIndex;
    TrackedVector<int> refinedPoints;
    TrackedVector<int> passPrims;
    TrackedVector<int> passPointIndex;
    TrackedVector<int> passPoints;
    TrackedVector<int64_t> passVertexStart{0};

    int64_t passPointCount() const { return static_cast<int64_t>(passPoints.size()); }
    int64_t passPrimCount() const { return static_cast<int64_t>(passPrims.size()); }
    int64_t passVertexCount() const { return passVertexStart.back(); }
    int64_t pointTotal() const { return passPointCount() + static_cast<int64_t>(refinedPoints.size()); }
    int64_t vertexTotal() const { return passVertexCount() + emittedStart.back(); }
    int64_t primitiveTotal() const { return passPrimCount() + static_cast<int64_t>(emittedFaces.size()); }

    // The pass-through primitive holding output vertex i.
    int64_t passPrimOfVertex(int64_t i) const {
        return std::upper_bound(passVertexStart.begin(), passVertexStart.end(), i) - passVertexStart.begin() -
               1;
    }
    // The emitted face holding refined vertex j.
    int64_t emittedFaceOfVertex(int64_t j) const {
        if (cornersPerFace > 0) {
            return j / cornersPerFace;
        }
        return std::upper_bound(emittedStart.begin(), emittedStart.end(), j) - emittedStart.begin() - 1;
    }
    // The final-level corner of refined vertex j.
    int refinedCorner(const Level& level, int64_t j) const {
        if (allEmitted) {
            return static_cast<int>(j);
        }
        const int64_t k = emittedFaceOfVertex(j);
        return level.faceStart[emittedFaces[k]] + static_cast<int>(j - emittedStart[k]);
    }

    int64_t pointSource(const Level& level, int64_t i) const {
        return i < passPointCount() ? passPoints[i] : level.pointOrigin[refinedPoints[i - passPointCount()]];
    }
    int64_t vertexSource(const Detail& in, const Level& level, int64_t i) const {
        if (i < passVertexCount()) {
            const int64_t k = passPrimOfVertex(i);
            return in.primStart.get(passPrims[k], 0) + (i - passVertexStart[k]);
        }
        return level.cornerOrigin[refinedCorner(level, i - passVertexCount())];
    }
    int64_t primitiveSource(const Level& level, int64_t i) const {
        return i < passPrimCount() ? passPrims[i] : level.faceOrigin[emittedFaces[i - passPrimCount()]];
    }
};

void planOutput(const Detail& in, const Level& level, const OutputSettings& settings, OutputLayout& layout);

}  // namespace zv::geo::subdivide
