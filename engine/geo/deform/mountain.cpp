/*
 * Pushes points along their normals by a noise height and stores normals back into an attribute,
 * both page by page in parallel. displacePoints drives the first task: it samples mountainNoise at
 * each selected point's old position, scales the result and moves the point along what
 * NormalSource reads. usableNormals and heightFactors look up attributes in the layout these loops
 * expect and give null otherwise. Points do not read one another, so the pages may run in any
 * order; the one value the parallel work writes in common is the flag for positions that stopped
 * being finite.
 */
#include "geo/deform/mountain.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <variant>

#include "core/math/vec4.h"
#include "core/page_attribute.h"
#include "core/page_slot.h"
#include "geo/noise/noise.h"
#include "geo/transform/geo_transform_pages.h"

namespace zv::geo::deform {

namespace {

// Reads the three components of a float or double normal attribute, or the
// packed computed normals.
class NormalSource {
public:
    // A variant holds one alternative, so at most one of the two pointers is set; with neither
    // set, read falls back to computed, which must then be non-null.
    NormalSource(const Attribute* attribute, const float* computed)
        : floats_(attribute ? std::get_if<PageAttribute<float>>(&attribute->values) : nullptr),
          doubles_(attribute ? std::get_if<PageAttribute<double>>(&attribute->values) : nullptr),
          computed_(computed) {}

    void read(int64_t i, float* n) const {
        for (int c = 0; c < 3; ++c) {
            if (floats_) {
                n[c] = floats_->get(i, c);
            } else if (doubles_) {
                n[c] = static_cast<float>(doubles_->get(i, c));
            } else {
                n[c] = computed_[i * 3 + c];
            }
        }
    }

private:
    const PageAttribute<float>* floats_;
    const PageAttribute<double>* doubles_;
    const float* computed_;
};

bool isFinite(const float* p) {
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

bool isFloatTriple(const Attribute* a) {
    return a && (a->storage == Storage::Float || a->storage == Storage::Double) && a->tupleSize == 3;
}

}  // namespace

float mountainNoise(const MountainSettings& s, float x, float y, float z) {
    // With frequency 3 and shift 1, x = 2 is sampled at 2 * 3 - 1 = 5: the shift is in noise
    // space, after the scaling.
    const math::Vec4f position{x * s.frequency[0] - s.shift[0], y * s.frequency[1] - s.shift[1],
                               z * s.frequency[2] - s.shift[2], s.time};
    float v = noise::unified(position, s.noise);
    v = noise::correct(v, s.complement, s.doBias, s.bias, s.doGain, s.gain);
    // Both ends move by centre, so the range keeps its width: a clip of 0 to 1 with centre -0.5
    // maps to -0.5 to 0.5.
    return noise::fit(v, s.clipMin, s.clipMax, s.clipMin + s.centre, s.clipMax + s.centre);
}

Attribute* usableNormals(const Detail& detail, AttributeOwner owner) {
    Attribute* a = detail.findAttribute(owner, "N");
    return isFloatTriple(a) ? a : nullptr;
}

const Attribute* heightFactors(const Detail& detail) {
    const Attribute* a = detail.findAttribute(AttributeOwner::Point, "height");
    return a && a->storage != Storage::String && a->tupleSize == 1 ? a : nullptr;
}

bool displacePoints(Detail& detail, const MountainSettings& settings, const Attribute* pointNormals,
                    const float* computed, const Attribute* heights, const ElementGroup* selection) {
    PageAttribute<float>& positions = detail.positions();
    const NormalSource normals(pointNormals, computed);
    std::atomic<bool> madeNonFinite{false};
    parallelForPages(detail.pointCount(), [&](int64_t first, int64_t last) {
        // Tested before modifyPageRange, which would make shared pages private even if nothing in
        // them moved.
        if (selection && selection->bits.countRange(first, last) == 0) {
            return;
        }
        modifyPageRange(positions, first, last, [&](int64_t begin, int64_t end, float* values) {
            for (int64_t i = begin; i < end; ++i) {
                if (selection && !selection->contains(i)) {
                    continue;
                }
                float* p = values + (i & kPageMask) * 3;
                float d = mountainNoise(settings, p[0], p[1], p[2]) * settings.height;
                if (heights) {
                    d *= static_cast<float>(heights->getAsDouble(i, 0));
                }
                float n[3];
                normals.read(i, n);
                // Taken before the move, so a point that was already infinite or NaN does not
                // raise the flag.
                const bool wasFinite = isFinite(p);
                p[0] += n[0] * d;
                p[1] += n[1] * d;
                p[2] += n[2] * d;
                if (wasFinite && !isFinite(p)) {
                    madeNonFinite.store(true, std::memory_order_relaxed);
                }
            }
        });
    });
    return madeNonFinite.load();
}

void writeNormals(Attribute& attribute, int64_t count, const float* values) {
    if (attribute.tupleSize != 3) {
        return;
    }
    if (auto* floats = std::get_if<PageAttribute<float>>(&attribute.values)) {
        parallelForPages(count, [&](int64_t first, int64_t last) {
            // The end page is rounded up so that a partly filled last page is included: last = 1
            // gives end page 1, which covers page 0.
            floats->storeVec3Pages(values, count, first >> kPageShift, (last + kPageMask) >> kPageShift);
        });
    } else if (auto* doubles = std::get_if<PageAttribute<double>>(&attribute.values)) {
        parallelForPages(count, [&](int64_t first, int64_t last) {
            doubles->writePageRange(first, last, [values](int64_t begin, int64_t end, double* page) {
                for (int64_t i = begin; i < end; ++i) {
                    for (int c = 0; c < 3; ++c) {
                        page[(i & kPageMask) * 3 + c] = values[i * 3 + c];
                    }
                }
            });
        });
    }
}

}  // namespace zv::geo::deform
