#pragma once
// Vertex frames as attribute values: axes, translation, quaternion and the
// 3x3 and 4x4 transforms, per vertex or combined over each point's
// vertices, written page by page into float attributes.
#include <cstdint>
#include <span>

#include "core/page_attribute.h"
#include "geo/frame/curve_frames.h"
#include "geo/frame/frame_parms.h"
#include "geo/frame/orient_scratch.h"
#include "geo/frame/transforms.h"

namespace zv::frame {

enum FrameOutput : int32_t {
    kOutputXAxis = 0,
    kOutputYAxis = 1,
    kOutputZAxis = 2,
    kOutputTranslation = 3,
    kOutputQuaternion = 4,
    kOutputTransform3 = 5,
    kOutputTransform4 = 6,
};

inline constexpr int32_t kOutputKinds = 7;
inline constexpr int32_t kMaxOutputSize = 16;

// Components of a value: 3 for the axes and the translation, 4, 9 or 16.
int32_t frameOutputSize(int32_t kind);

// The value of one frame: a row, the translation, the (x, y, z, w) rotation
// of the polar split ((0, 0, 0, 1) for a singular frame), the rows, or the
// rows padded to four with the translation row last.
void frameOutputValue(int32_t kind, const Xform& frame, float* out);

// m = stretch * rotation with rotation orthogonal of determinant +1 (both
// negated when the polar factor is a reflection); all 3x3, row by row.
void splitStretchRotation(const float* m, float* rotation, float* stretch);

// The value combined over count >= 1 frames, vertices[i] indexing frames:
// axes and translation by sign-aligned unit directions scaled to the mean
// length, quaternions by sign-aligned sums, transforms by mean stretch and
// averaged rotation.
void combinedOutputValue(int32_t kind, const Xform* frames, const int32_t* vertices, int32_t count,
                         float* out);

// Where one output goes: its kind and the float store that receives it.
struct FrameOutputTarget {
    int32_t kind = kOutputXAxis;
    geo::PageAttribute<float>* values = nullptr;
};

// Components 0 to frameOutputSize(kind) - 1 of every vertex with a frame,
// for each target in order (a later target into the same store wins); other
// vertices and components keep their values.
void writeVertexOutputs(const OrientAlongCurveScratch& s, std::span<const FrameOutputTarget> targets);

// The same per point, combining the frames of the point's run; points
// without vertices in the runs keep their values.
void writePointOutputs(const OrientAlongCurveScratch& s, std::span<const FrameOutputTarget> targets);

// computeCurveFrames followed by writePointOutputs in one pass, for a detail
// where no point has two vertices (verticesHaveOwnPoints) and frames that
// read no attribute the targets change (framesReadOnlyPositions): each
// point is written by the task that computed its vertex's frame, with the
// values of the two steps. Frames and done end as computeCurveFrames leaves
// them; the point runs are not built.
void writeOwnPointOutputs(const geo::Detail& d, const FrameParms& parms, CurveChoice choice,
                          OrientAlongCurveScratch& s, std::span<const FrameOutputTarget> targets);

}  // namespace zv::frame
