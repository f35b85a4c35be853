#pragma once

// Tangent spaces of triangle and quad meshes seen through callbacks: per
// corner a unit tangent and bitangent direction, their magnitudes and an
// orientation flag. Faces of other sizes are ignored.

#include <cstddef>

namespace zv::geo::tangent {

struct MikkContext;

struct MikkCallbacks {
    int (*faceCount)(const MikkContext* context);
    int (*cornerCount)(const MikkContext* context, int face);
    void (*position)(const MikkContext* context, float out[3], int face, int corner);
    void (*normal)(const MikkContext* context, float out[3], int face, int corner);
    void (*texCoord)(const MikkContext* context, float out[2], int face, int corner);
    // Either setter may be null.
    void (*setBasic)(const MikkContext* context, const float tangent[3], float sign, int face, int corner);
    void (*setFull)(const MikkContext* context, const float tangent[3], const float bitangent[3],
                    float tangentMagnitude, float bitangentMagnitude, bool orientationPreserving, int face,
                    int corner);
};

struct MikkContext {
    const MikkCallbacks* callbacks;
    void* userData;
};

// Where the generator's blocks come from; the default is zv_mikk_malloc and
// zv_mikk_free. A null block is a failed allocation.
struct MikkAllocator {
    void* (*allocate)(void* state, size_t bytes);
    void (*release)(void* state, void* block);
    void* state;
};

const MikkAllocator& mikkDefaultAllocator();

// False, with no setter called, when a required callback is missing, no face
// has 3 or 4 corners, or an allocation fails. thresholdDegrees bounds the
// angle between tangent frames that are still merged at a shared corner.
bool mikkGenerate(const MikkContext& context, float thresholdDegrees,
                  const MikkAllocator& allocator = mikkDefaultAllocator());
bool mikkGenerateDefault(const MikkContext& context);

}  // namespace zv::geo::tangent
