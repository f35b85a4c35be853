/*
 * Turns curve frames into float attribute values and writes them to vertex or point attributes. A
 * frame is twelve doubles in rows of three, the three axes and then the translation, from which
 * each output kind is derived. Vertex output converts frames one to one, while point output
 * combines the frames in each point's run and so needs the runs built beforehand. A third path
 * computes the frames itself and writes them to the points at once, with no combining. All three
 * write through page writers that go through the attribute's copy-on-write until a page is private
 * and then store straight into it.
 */
#include "geo/frame/frame_outputs.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <thread>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include "core/math/mat3.h"
#include "core/math/quaternion.h"
#include "core/page_slot.h"
#include "geo/frame/axes.h"

namespace zv::frame {

namespace {

// Indexed by output kind, so the entries must keep the order of the kind constants.
constexpr int32_t kSizes[kOutputKinds] = {3, 3, 3, 3, 4, 9, 16};

math::Mat3<double> linearPart(const Xform& f) {
    math::Mat3<double> m;
    // The first nine values are the axes row by row; the translation starts at index 9 and is left
    // out.
    std::copy(f.m, f.m + 9, m.m);
    return m;
}

void storeQuaternion(const math::Quat& q, float* out) {
    out[0] = static_cast<float>(q.x);
    out[1] = static_cast<float>(q.y);
    out[2] = static_cast<float>(q.z);
    out[3] = static_cast<float>(q.w);
}

float dot3(const float* a, const float* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

float dot4(const float* a, const float* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}

// Adds q to acc, or subtracts it when it points away from acc.
void accumulateQuaternion(float* acc, const float* q) {
    // q and -q are the same rotation, so adding them unaligned would cancel. With acc (0, 0, 0, 1)
    // and q (0, 0, 0, -1) the dot is -1 and the sum becomes (0, 0, 0, 2).
    const float sign = dot4(acc, q) < 0 ? -1.0f : 1.0f;
    for (int i = 0; i < 4; ++i) {
        acc[i] += sign * q[i];
    }
}

// Unit length unless the sum is (nearly) zero or already unit.
void normaliseQuaternion(float* acc) {
    const float d = dot4(acc, acc);
    if (d > std::numeric_limits<float>::min() && d != 1.0f) {
        const float len = std::sqrt(d);
        for (int i = 0; i < 4; ++i) {
            acc[i] /= len;
        }
    }
}

// The result takes its direction from the sum of the unit vectors and its length from the mean of
// the lengths. For (2, 0, 0) and (0, 4, 0) the sum is (1, 1, 0) and the mean 3, which gives about
// (2.12, 2.12, 0).
void combineDirections(int32_t kind, const Xform* frames, const int32_t* vertices, int32_t count,
                       float* out) {
    float sum[3] = {0, 0, 0};
    float length = 0;
    for (int32_t i = 0; i < count; ++i) {
        float v[3];
        frameOutputValue(kind, frames[vertices[i]], v);
        const float sq = dot3(v, v);
        // A zero vector adds no direction but still counts in the mean: (2, 0, 0) with a zero
        // vector gives (1, 0, 0).
        if (sq != 0) {
            const float l = std::sqrt(sq);
            length += l;
            for (float& c : v) {
                c /= l;
            }
        }
        // A vector pointing against the sum so far is turned round, so the order of the vertices
        // can affect the sign of the result.
        const float sign = i > 0 && dot3(sum, v) < 0 ? -1.0f : 1.0f;
        for (int j = 0; j < 3; ++j) {
            sum[j] += sign * v[j];
        }
    }
    const float sq = dot3(sum, sum);
    // A zero sum is divided by 1 and stays zero instead of becoming NaN.
    const float len = sq != 0 ? std::sqrt(sq) : 1.0f;
    const float mean = length / static_cast<float>(count);
    for (int j = 0; j < 3; ++j) {
        out[j] = sum[j] / len * mean;
    }
}

void combineQuaternions(const Xform* frames, const int32_t* vertices, int32_t count, float* out) {
    // The first vertex of the run sets the sign that the later quaternions are aligned to; out
    // itself is the accumulator.
    frameOutputValue(kOutputQuaternion, frames[vertices[0]], out);
    for (int32_t i = 1; i < count; ++i) {
        float q[4];
        frameOutputValue(kOutputQuaternion, frames[vertices[i]], q);
        accumulateQuaternion(out, q);
    }
    normaliseQuaternion(out);
}

// Splits each linear part into stretch times rotation, averages the two separately and multiplies
// them again. Averaging the matrices entry by entry would shrink them: the unit axes of a 0 and a
// 90 degree turn would average to a length of about 0.71, while here the result is a 45 degree
// turn with its length kept.
void combineTransforms(int32_t kind, const Xform* frames, const int32_t* vertices, int32_t count,
                       float* out) {
    const bool full = kind == kOutputTransform4;
    float stretchSum[9] = {};
    float translationSum[3] = {};
    float acc[4] = {};
    for (int32_t i = 0; i < count; ++i) {
        float value[kMaxOutputSize];
        frameOutputValue(kind, frames[vertices[i]], value);
        float m[9];
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                // The 4x4 value has rows of four, so its fourth column is skipped here.
                m[3 * r + c] = full ? value[4 * r + c] : value[3 * r + c];
            }
        }
        float rotation[9];
        float stretch[9];
        splitStretchRotation(m, rotation, stretch);
        for (int j = 0; j < 9; ++j) {
            stretchSum[j] += stretch[j];
        }
        math::Mat3<double> r;
        std::copy(rotation, rotation + 9, r.m);
        float q[4];
        storeQuaternion(math::quaternionOf(r), q);
        if (i == 0) {
            std::copy(q, q + 4, acc);
        } else {
            accumulateQuaternion(acc, q);
        }
        if (full) {
            for (int j = 0; j < 3; ++j) {
                translationSum[j] += value[12 + j];
            }
        }
    }
    normaliseQuaternion(acc);
    const auto n = static_cast<float>(count);
    const math::Mat3<double> rd = math::rotationOf({acc[0], acc[1], acc[2], acc[3]});
    float s[9];
    float r[9];
    for (int j = 0; j < 9; ++j) {
        s[j] = stretchSum[j] / n;
        r[j] = static_cast<float>(rd.m[j]);
    }
    const int stride = full ? 4 : 3;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Stretch stands on the left, matching the order in which splitStretchRotation took
            // the matrix apart.
            out[stride * i + j] = s[3 * i] * r[j] + s[3 * i + 1] * r[3 + j] + s[3 * i + 2] * r[6 + j];
        }
        if (full) {
            out[4 * i + 3] = 0;
        }
    }
    if (full) {
        for (int j = 0; j < 3; ++j) {
            out[12 + j] = translationSum[j] / n;
        }
        out[15] = 1;
    }
}

// A copy of a size known here, kept inline.
template <int N>
void copyFixed(const float* from, float* to) {
    for (int i = 0; i < N; ++i) {
        to[i] = from[i];
    }
}

// Holds a page lock: one byte, 1 while held.
class PageLockGuard {
public:
    explicit PageLockGuard(uint8_t& lock) : lock_(lock) {
        // The exchange takes the lock when it finds 0. Its acquire pairs with the release in the
        // destructor, so the new holder sees the page changes of the last one. While the lock is
        // held, waiters only load and yield, which avoids repeated writes to the shared byte.
        while (lock_.exchange(1, std::memory_order_acquire) != 0) {
            while (lock_.load(std::memory_order_relaxed) != 0) {
                std::this_thread::yield();
            }
        }
    }
    PageLockGuard(const PageLockGuard&) = delete;
    PageLockGuard& operator=(const PageLockGuard&) = delete;
    ~PageLockGuard() { lock_.store(0, std::memory_order_release); }

private:
    std::atomic_ref<uint8_t> lock_;
};

// Writes elements of one task's pages by the copy-on-write rule of set();
// once a page is private the values go straight into it. With page locks
// (one byte per page), tasks may share pages: a page's slot is read and
// changed under its lock until the page is private.
class PageWriter {
public:
    PageWriter(geo::PageAttribute<float>& target, int32_t n, uint8_t* pageLocks = nullptr)
        : target_(target), n_(n), locks_(pageLocks) {}
    PageWriter(const PageWriter&) = delete;
    PageWriter& operator=(const PageWriter&) = delete;
    ~PageWriter() {
        // Direct stores bypass set(), so the target is told of them once, when the writer goes
        // away.
        if (wroteDirectly_) {
            target_.markModified();
        }
    }

    void write(int64_t element, const float* value) {
        const int64_t page = element >> geo::kPageShift;
        // The state of a page is looked up again whenever the page changes, so elements may come
        // in any order, though runs within one page are cheapest.
        if (page != page_) {
            page_ = page;
            direct_ = lockedPrivateValues();
        }
        // No lock is taken here even when tasks share the page: it is already private, and the
        // tasks must write different elements.
        if (direct_) {
            // The step is the full tuple size while n_ values are copied, so further components of
            // a wider attribute keep their values.
            float* to = direct_ + (element & geo::kPageMask) * target_.tupleSize();
            switch (n_) {
                case 3:
                    copyFixed<3>(value, to);
                    break;
                case 4:
                    copyFixed<4>(value, to);
                    break;
                default:
                    std::copy(value, value + n_, to);
                    break;
            }
            wroteDirectly_ = true;
            return;
        }
        if (locks_) {
            // set() may replace the slot of the page, so tasks sharing the page must do this one
            // at a time.
            const PageLockGuard guard(locks_[page_]);
            setValue(element, value);
            return;
        }
        setValue(element, value);
    }

private:
    void setValue(int64_t element, const float* value) {
        for (int32_t j = 0; j < n_; ++j) {
            target_.set(element, j, value[j]);
        }
        // The page is often private after set(), and later writes can then go direct. If it is
        // still constant or shared, direct_ stays null and the next write comes this way again.
        direct_ = privateValues();
    }

    float* lockedPrivateValues() const {
        if (!locks_) {
            return privateValues();
        }
        const PageLockGuard guard(locks_[page_]);
        return privateValues();
    }

    float* privateValues() const {
        const geo::PageSlot& s = target_.slot(page_);
        // A constant slot has no array to write into, and a count other than 1 means that someone
        // else holds the page and would see the change. The constant test comes first because it
        // keeps slotCount away from such slots.
        if (geo::isConstantSlot(s) || geo::slotCount(s)->load(std::memory_order_acquire) != 1) {
            return nullptr;
        }
        return geo::PageAttribute<float>::pageValues(s);
    }

    geo::PageAttribute<float>& target_;
    // Components written for each element, at most the tuple size of the target.
    const int32_t n_;
    uint8_t* const locks_;
    // Starts at a number no page has, so the first write looks its page up.
    int64_t page_ = -1;
    // Values of the current page while it is known to be private, otherwise null.
    float* direct_ = nullptr;
    bool wroteDirectly_ = false;
};

}  // namespace

int32_t frameOutputSize(int32_t kind) {
    return kind >= 0 && kind < kOutputKinds ? kSizes[kind] : 0;
}

void frameOutputValue(int32_t kind, const Xform& frame, float* out) {
    const double* m = frame.m;
    switch (kind) {
        case kOutputXAxis:
        case kOutputYAxis:
        case kOutputZAxis:
        case kOutputTranslation:
            for (int j = 0; j < 3; ++j) {
                // The kind doubles as the row number, which requires the three axes and the
                // translation to be kinds 0 to 3 in this order.
                out[j] = static_cast<float>(m[3 * kind + j]);
            }
            return;
        case kOutputQuaternion: {
            const math::Mat3<double> linear = linearPart(frame);
            // A flattened frame has no unique rotation, so it gives the identity quaternion.
            if (math::determinant(linear) == 0) {
                storeQuaternion({0, 0, 0, 1}, out);
                return;
            }
            math::Mat3<double> r = math::polarRotation(linear);
            // A quaternion cannot hold a mirroring. Negating all nine entries changes the sign of
            // a 3x3 determinant and leaves a pure rotation: diag(1, 1, -1) becomes diag(-1, -1,
            // 1), a half turn about z.
            if (math::determinant(r) < 0) {
                for (double& e : r.m) {
                    e = -e;
                }
            }
            storeQuaternion(math::quaternionOf(r), out);
            return;
        }
        case kOutputTransform3:
            for (int j = 0; j < 9; ++j) {
                out[j] = static_cast<float>(m[j]);
            }
            return;
        case kOutputTransform4:
            for (int r = 0; r < 4; ++r) {
                for (int c = 0; c < 3; ++c) {
                    out[4 * r + c] = static_cast<float>(m[3 * r + c]);
                }
                // The last column is 0, 0, 0, 1, so the translation lands in elements 12 to 14.
                out[4 * r + 3] = r == 3 ? 1.0f : 0.0f;
            }
            return;
        default:
            return;
    }
}

void splitStretchRotation(const float* m, float* rotation, float* stretch) {
    math::Mat3<double> md;
    std::copy(m, m + 9, md.m);
    const math::Mat3<double> r = math::polarRotation(md);
    // With m = s * r and r orthogonal, multiplying by the transpose of r leaves the stretch.
    math::Mat3<double> s = md * math::transposed(r);
    // The sign moves a mirroring from the rotation to the stretch, and as both are negated their
    // product stays m. For diag(2, 2, -2) the rotation is diag(-1, -1, 1) and the stretch diag(-2,
    // -2, -2).
    const double sign = math::determinant(r) < 0 ? -1.0 : 1.0;
    for (int j = 0; j < 9; ++j) {
        rotation[j] = static_cast<float>(sign * r.m[j]);
        stretch[j] = static_cast<float>(sign * s.m[j]);
    }
}

void combinedOutputValue(int32_t kind, const Xform* frames, const int32_t* vertices, int32_t count,
                         float* out) {
    // count must be at least 1, since the combining functions read the first vertex or divide by
    // count. A single vertex gets its plain value, without the rounding of a split and a new
    // product.
    if (count == 1) {
        frameOutputValue(kind, frames[vertices[0]], out);
    } else if (kind == kOutputQuaternion) {
        combineQuaternions(frames, vertices, count, out);
    } else if (kind == kOutputTransform3 || kind == kOutputTransform4) {
        combineTransforms(kind, frames, vertices, count, out);
    } else {
        combineDirections(kind, frames, vertices, count, out);
    }
}

namespace {

// One writer per target for the pages of one task.
class TargetWriters {
public:
    // pageLocks, when given, holds pagesPerTarget locks for each target.
    explicit TargetWriters(std::span<const FrameOutputTarget> targets, uint8_t* pageLocks = nullptr,
                           int64_t pagesPerTarget = 0) {
        for (std::size_t i = 0; i < targets.size(); ++i) {
            geo::PageAttribute<float>& t = *targets[i].values;
            // Each target has its own block of locks: with 10 pages per target, target 2 starts at
            // lock 20.
            uint8_t* locks = pageLocks ? pageLocks + static_cast<int64_t>(i) * pagesPerTarget : nullptr;
            // The smaller of the two sizes keeps a narrow attribute from having values written
            // into its next element.
            writers_[i].emplace(t, std::min<int32_t>(frameOutputSize(targets[i].kind), t.tupleSize()), locks);
        }
    }
    PageWriter& operator[](std::size_t i) { return *writers_[i]; }

private:
    // Optional because a writer holds a reference and cannot be copied or default built. The array
    // sets the limit of kOutputKinds targets per call.
    std::optional<PageWriter> writers_[kOutputKinds];
};

// frameOutputValue with the rows (axes and translation) copied inline.
void rowOrOutputValue(int32_t kind, const Xform& frame, float* out) {
    // The row kinds lie below kOutputQuaternion, so one comparison settles the common case inside
    // the curve loop.
    if (kind < kOutputQuaternion) {
        const double* row = frame.m + 3 * kind;
        out[0] = static_cast<float>(row[0]);
        out[1] = static_cast<float>(row[1]);
        out[2] = static_cast<float>(row[2]);
        return;
    }
    frameOutputValue(kind, frame, out);
}

int64_t commonSize(std::span<const FrameOutputTarget> targets, int64_t count) {
    // The shortest target bounds the loop, so no element beyond the end of any target is written.
    for (const FrameOutputTarget& t : targets) {
        count = std::min(count, t.values->size());
    }
    return count;
}

}  // namespace

void writeVertexOutputs(const OrientAlongCurveScratch& s, std::span<const FrameOutputTarget> targets) {
    const int64_t count = commonSize(targets, static_cast<int64_t>(s.done.size()));
    geo::parallelForPages(count, [&](int64_t first, int64_t last) {
        // Each task gets whole pages and vertex numbers are the element numbers, so no page of a
        // target is shared between tasks and no locks are needed.
        TargetWriters writers(targets);
        float value[kMaxOutputSize];
        for (int64_t v = first; v < last; ++v) {
            // Vertices without a frame keep the value the target had.
            if (!s.done[static_cast<std::size_t>(v)]) {
                continue;
            }
            for (std::size_t i = 0; i < targets.size(); ++i) {
                frameOutputValue(targets[i].kind, s.frames[static_cast<std::size_t>(v)], value);
                writers[i].write(v, value);
            }
        }
    });
}

void writePointOutputs(const OrientAlongCurveScratch& s, std::span<const FrameOutputTarget> targets) {
    // pointStart has one entry more than there are points; an empty one means no runs and nothing
    // to write.
    const int64_t runs = s.pointStart.empty() ? 0 : static_cast<int64_t>(s.pointStart.size()) - 1;
    const int64_t count = commonSize(targets, runs);
    geo::parallelForPages(count, [&](int64_t first, int64_t last) {
        TargetWriters writers(targets);
        float value[kMaxOutputSize];
        for (int64_t p = first; p < last; ++p) {
            const int32_t begin = s.pointStart[static_cast<std::size_t>(p)];
            const int32_t k = s.pointStart[static_cast<std::size_t>(p + 1)] - begin;
            // Skipping points without framed vertices leaves their values alone and keeps the
            // count passed on above zero.
            if (k == 0) {
                continue;
            }
            for (std::size_t i = 0; i < targets.size(); ++i) {
                combinedOutputValue(targets[i].kind, s.frames.data(), s.pointVertices.data() + begin, k,
                                    value);
                writers[i].write(p, value);
            }
        }
    });
}

// Frames and point values are made in one pass over the curves. Values are written without
// combining, so no point may have two framed vertices; otherwise two tasks could write the same
// element at once.
void writeOwnPointOutputs(const geo::Detail& d, const FrameParms& parms, CurveChoice choice,
                          OrientAlongCurveScratch& s, std::span<const FrameOutputTarget> targets) {
    const auto vertices = static_cast<std::size_t>(d.vertexCount());
    s.frames.resize(vertices);
    s.done.assign(vertices, 0);
    const int64_t primitives = d.primitiveCount();
    const int64_t points = commonSize(targets, d.pointCount());
    // An empty target makes points 0, and then no frames are computed either; done stays all 0.
    if (choice == CurveChoice::None || primitives == 0 || points == 0) {
        return;
    }
    // Rounds up to whole pages: with 1024 elements to a page, 1025 points need 2.
    const int64_t pages = (points + geo::kPageMask) >> geo::kPageShift;
    // One free lock for each page of each target. Curves of different tasks can have points in the
    // same page, unlike the loops above that hand out whole pages.
    s.pageLocks.assign(static_cast<std::size_t>(pages) * targets.size(), 0);
    const geo::ElementGroup* only = choice == CurveChoice::Selection ? &s.selection : nullptr;
    const ScaleRampLookup noRamp;
    Xform* frames = s.frames.data();
    uint8_t* done = s.done.data();
    uint8_t* locks = s.pageLocks.data();
    const CookStop stop = CookStop::current();
    tbb::parallel_for(
        tbb::blocked_range<int64_t>(0, primitives, curvePrimitiveGrain(primitives)),
        [&](const tbb::blocked_range<int64_t>& r) {
            stop.check();
            Work work(stop);
            TargetWriters writers(targets, locks, pages);
            float value[kMaxOutputSize];
            for (int64_t prim = r.begin(); prim != r.end(); ++prim) {
                if (only && !only->contains(prim)) {
                    continue;
                }
                curveTransforms(d, prim, parms, work, frames, done, noRamp);
                const geo::PrimitiveInfo info = d.primitiveInfo(prim);
                for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
                    // Takes the position within the curve, so the stop can also be looked at
                    // inside one long curve and not just at the start of a subrange.
                    checkStretch(stop, v - info.start);
                    const long long point = d.vertexPoint.get(v, 0);
                    // Points past the end of the shortest target are left out, although the vertex
                    // keeps its frame in the scratch.
                    if (!done[v] || point >= points) {
                        continue;
                    }
                    for (std::size_t i = 0; i < targets.size(); ++i) {
                        rowOrOutputValue(targets[i].kind, frames[v], value);
                        writers[i].write(point, value);
                    }
                }
            }
        },
        tbb::auto_partitioner());
}

}  // namespace zv::frame
