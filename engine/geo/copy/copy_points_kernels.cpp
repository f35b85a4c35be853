/*
 * Fills the output tables page by page in parallel, with work and results kept separate per page
 * range. Each kernel starts a walk at the first element of its range and steps it once per
 * element; the walk tells which copy, source element and local index belong to the output element.
 * Source kernels read through the source element, target kernels through the copy's entry in the
 * target list, so all elements of a copy get the same target value. The transforms must be
 * computed before attributes are copied, and target kernels that combine need the source's values
 * already in place.
 */
#include "geo/copy/copy_points_kernels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <variant>

#include "geo/copy/copy_values.h"
#include "geo/transform/geo_transform_pages.h"

namespace zv::geo::copy {

namespace {

// Size of the buffer that holds one element's values during a transform. Wider tuples are copied
// untransformed.
constexpr int64_t kMaxTuple = 16;

// Copies one source attribute into the copies, transforming floating-point values by job.kind.
// Integer storage is copied as it is, whatever the kind. Both attributes need the same tuple size,
// as the output's is used to read the source.
template <class T>
void copyValues(PageAttribute<T>& dst, const PageAttribute<T>& src, const AttribCopy& job,
                const CopyLayout& l, bool oriented, int64_t n) {
    const int64_t tuple = dst.tupleSize();
    const bool plain = job.kind == XformKind::None || tuple > kMaxTuple;
    const double* xforms = l.scratch->transforms.data();
    parallelForPages(n, [&](int64_t b, int64_t e) {
        // The walk carries on from one page to the next within the range, so it is made once per
        // task and not once per page.
        CopyWalk walk(l, job.elementClass, b);
        AttribXform<T> rec;
        T in[kMaxTuple];
        dst.writePageRange(b, e, [&](int64_t pb, int64_t pe, T* values) {
            for (int64_t i = pb; i < pe; ++i, walk.next()) {
                const int64_t from = walk.source();
                T* to = values + (i & kPageMask) * tuple;
                if constexpr (std::is_floating_point_v<T>) {
                    if (!plain) {
                        // Preparing a transform costs more than applying it, and the elements of a
                        // copy follow each other, so it is redone only when the walk enters
                        // another copy.
                        if (rec.index != walk.copy()) {
                            rec.prepare(xforms, walk.copy(), oriented, job.kind);
                        }
                        for (int64_t c = 0; c < tuple; ++c) {
                            // The values are gathered first because apply needs the whole tuple at
                            // once.
                            in[c] = src.get(from, c);
                        }
                        rec.apply(job.kind, oriented, in, to);
                        continue;
                    }
                }
                for (int64_t c = 0; c < tuple; ++c) {
                    to[c] = src.get(from, c);
                }
            }
        });
    });
}

// Gives each element of a copy the value of that copy's target point. Both attributes must have
// the same storage, but the tuple sizes may differ.
template <class T>
void copyTargetValues(PageAttribute<T>& dst, const PageAttribute<T>& src, const TargetApplyJob& job,
                      const CopyLayout& l, int64_t n) {
    // Only the components both sides have are written: a target of 3 into an output of 4 leaves
    // the fourth component alone.
    const int64_t tuple = std::min<int64_t>(dst.tupleSize(), src.tupleSize());
    const int64_t stride = dst.tupleSize();
    const TrackedVector<int32_t>& targets = l.scratch->copyTargets;
    // Components beyond the target's keep their values, so whole pages are
    // only given up when every component is written.
    const auto body = [&](int64_t b, int64_t e) {
        CopyWalk walk(l, job.elementClass, b);
        const auto write = [&](int64_t pb, int64_t pe, T* values) {
            for (int64_t i = pb; i < pe; ++i, walk.next()) {
                const int64_t t = targets[static_cast<size_t>(walk.copy())];
                T* to = values + (i & kPageMask) * stride;
                for (int64_t c = 0; c < tuple; ++c) {
                    to[c] = src.get(t, c);
                }
            }
        };
        if (tuple == stride) {
            dst.writePageRange(b, e, write);
        } else {
            modifyPageRange(dst, b, e, write);
        }
    };
    parallelForPages(n, body);
}

// v in T: integers truncated toward zero and saturated (NaN gives 0).
template <class T>
T stored(double v) {
    if constexpr (std::is_integral_v<T>) {
        // NaN would fail both comparisons below and reach the cast, which is undefined for it.
        if (std::isnan(v)) {
            return 0;
        }
        // The limits are compared as doubles before the cast, since casting a value out of range
        // is undefined. For 32 bits, 3e9 gives 2147483647 and -2.7 gives -2. For a 64-bit T high
        // rounds up to 2^63, which the >= still catches.
        constexpr double low = static_cast<double>(std::numeric_limits<T>::min());
        constexpr double high = static_cast<double>(std::numeric_limits<T>::max());
        return v <= low ? std::numeric_limits<T>::min()
                        : (v >= high ? std::numeric_limits<T>::max() : static_cast<T>(v));
    } else {
        return static_cast<T>(v);
    }
}

// Combines the target point's value with the one already in the output, so the source attribute
// must have been copied before. The storages may differ, because the arithmetic is done in double.
template <class T>
void combineTargetValues(PageAttribute<T>& dst, const Attribute& target, const TargetApplyJob& job,
                         const CopyLayout& l, int64_t n) {
    const int64_t m = std::min<int64_t>(dst.tupleSize(), target.tupleSize);
    const int64_t stride = dst.tupleSize();
    const TrackedVector<int32_t>& targets = l.scratch->copyTargets;
    parallelForPages(n, [&](int64_t b, int64_t e) {
        CopyWalk walk(l, job.elementClass, b);
        // The old values are read as well as written, so the pages have to keep their contents.
        modifyPageRange(dst, b, e, [&](int64_t pb, int64_t pe, T* values) {
            for (int64_t i = pb; i < pe; ++i, walk.next()) {
                const int64_t t = targets[static_cast<size_t>(walk.copy())];
                T* to = values + (i & kPageMask) * stride;
                for (int64_t c = 0; c < m; ++c) {
                    const double x = target.getAsDouble(t, c);
                    const double y = static_cast<double>(to[c]);
                    // With 5 in the output and 2 on the target, multiply gives 10, add 7, and the
                    // remaining method, subtract, 3. An integer output truncates: 5 times 0.5 is
                    // stored as 2.
                    const double r =
                        job.method == kApplyMultiply ? x * y : (job.method == kApplyAdd ? x + y : y - x);
                    to[c] = stored<T>(r);
                }
            }
        });
    });
}

}  // namespace

// Writes 12 doubles per copy: nine for the matrix, then the translation. The index is the copy,
// not the target point: copy 2 starts at 24 and its translation at 33. The target's P must be
// stored as float.
void computeTransforms(const Detail& target, const PointXformAttribs& attribs, bool oriented,
                       const double* fallbackNormals, CopyScratch& scratch) {
    const TrackedVector<int32_t>& targets = scratch.copyTargets;
    const int64_t n = static_cast<int64_t>(targets.size());
    scratch.transforms.assign(static_cast<size_t>(12 * n), 0.0);
    const PageAttribute<float>& P = std::get<PageAttribute<float>>(target.P()->values);
    double* out = scratch.transforms.data();
    parallelForPages(n, [&](int64_t b, int64_t e) {
        PointXform x;
        for (int64_t c = b; c < e; ++c) {
            const int64_t i = targets[static_cast<size_t>(c)];
            const double position[3] = {P.get(i, 0), P.get(i, 1), P.get(i, 2)};
            double* to = out + 12 * c;
            if (!oriented) {
                // Only the translation is set; the nine matrix values stay zero, not identity.
                // Whoever reads the transforms must therefore know whether they are oriented.
                std::copy(position, position + 3, to + 9);
                continue;
            }
            attribs.transformOf(fallbackNormals, i, position, x);
            std::copy(x.m, x.m + 12, to);
        }
    });
}

// Adds the first point of the copy to the piece's local point index: with 4 points per copy, local
// point 3 of copy 2 is 8 + 3 = 11.
void writeVertexPoints(Detail& out, const CopyLayout& l) {
    parallelForPages(l.total[0], [&](int64_t b, int64_t e) {
        CopyWalk walk(l, 0, b);
        out.vertexPoint.writePageRange(b, e, [&](int64_t pb, int64_t pe, long long* values) {
            for (int64_t i = pb; i < pe; ++i, walk.next()) {
                values[i & kPageMask] =
                    l.firstOf(1, walk.copy()) + walk.piece().vertexPoint[static_cast<size_t>(walk.local())];
            }
        });
    });
}

void writePrimitives(Detail& out, const Detail& source, const CopyLayout& l) {
    parallelForPages(l.total[2], [&](int64_t b, int64_t e) {
        // The three tables are written one after the other over the same range, so each needs a
        // walk of its own starting at b.
        CopyWalk starts(l, 2, b);
        out.primStart.writePageRange(b, e, [&](int64_t pb, int64_t pe, long long* values) {
            for (int64_t i = pb; i < pe; ++i, starts.next()) {
                // Starts are shifted to the copy's first vertex; the vertex count and the closed
                // flag do not depend on the copy and come straight from the source primitive.
                values[i & kPageMask] = l.firstOf(0, starts.copy()) +
                                        starts.piece().primStart[static_cast<size_t>(starts.local())];
            }
        });
        CopyWalk counts(l, 2, b);
        out.primVertexCount.writePageRange(b, e, [&](int64_t pb, int64_t pe, long long* values) {
            for (int64_t i = pb; i < pe; ++i, counts.next()) {
                values[i & kPageMask] = source.primVertexCount.get(counts.source(), 0);
            }
        });
        CopyWalk closed(l, 2, b);
        out.primClosed.writePageRange(b, e, [&](int64_t pb, int64_t pe, long long* values) {
            for (int64_t i = pb; i < pe; ++i, closed.next()) {
                // Any nonzero flag is stored as 1.
                values[i & kPageMask] = source.primClosed.get(closed.source(), 0) != 0 ? 1 : 0;
            }
        });
    });
}

void copyAttribute(const AttribCopy& job, const CopyLayout& l, bool oriented, int64_t n) {
    // The kernel takes the source's values in the output's storage type, which std::get refuses by
    // throwing if they differ. Such a pair is left uncopied.
    if (n < 1 || job.output->values.index() != job.source->values.index()) {
        return;
    }
    std::visit(
        [&](auto& d) {
            using Store = std::decay_t<decltype(d)>;
            copyValues(d, std::get<Store>(job.source->values), job, l, oriented, n);
        },
        job.output->values);
}

void copyGroup(const GroupCopy& job, const CopyLayout& l, int64_t n) {
    if (n < 1) {
        return;
    }
    // Marked once ahead of the parallel part, so the tasks only write bits.
    job.output->bits.markChanged();
    parallelForPages(n, [&](int64_t b, int64_t e) {
        CopyWalk walk(l, job.elementClass, b);
        // The callback ignores the index it is given and steps the walk itself, so it relies on
        // being called once per element in ascending order.
        writeBits(job.output->bits, b, e, [&](int64_t) {
            const bool in = job.source->contains(walk.source());
            walk.next();
            return in;
        });
    });
}

// Replaces the membership of every output element: a copy is in the group as a whole when its
// target point is, and out of it as a whole otherwise.
void applyTargetGroup(const TargetApplyJob& job, const CopyLayout& l, int64_t n) {
    if (n < 1) {
        return;
    }
    const ElementGroup& group = *job.apply->group;
    const TrackedVector<int32_t>& targets = l.scratch->copyTargets;
    job.group->bits.markChanged();
    parallelForPages(n, [&](int64_t b, int64_t e) {
        CopyWalk walk(l, job.elementClass, b);
        writeBits(job.group->bits, b, e, [&](int64_t) {
            const bool in = group.contains(targets[static_cast<size_t>(walk.copy())]);
            walk.next();
            return in;
        });
    });
}

// Changes the members the source has put in the group, one element at a time and without parallel
// tasks, as it goes through add and remove. Copy and None do not arrive here; the caller handles
// them.
void combineTargetGroup(const TargetApplyJob& job, const CopyLayout& l, int64_t n) {
    if (n < 1) {
        return;
    }
    const ElementGroup& group = *job.apply->group;
    ElementGroup& out = *job.group;
    const TrackedVector<int32_t>& targets = l.scratch->copyTargets;
    CopyWalk walk(l, job.elementClass, 0);
    for (int64_t i = 0; i < n; ++i, walk.next()) {
        const bool member = group.contains(targets[static_cast<size_t>(walk.copy())]);
        if (job.method == kApplyAdd) {
            if (member) {
                out.add(i);
            }
        } else if (member == (job.method == kApplySubtract)) {
            // Subtract removes the copies whose target point is a member. Multiply removes those
            // whose target point is not, which leaves the intersection.
            out.remove(i);
        }
    }
}

void applyTargetAttribute(const TargetApplyJob& job, const CopyLayout& l, int64_t n) {
    const Attribute& target = *job.apply->attribute;
    if (n < 1) {
        return;
    }
    if (job.method == kApplyCopy) {
        // A plain copy keeps the storage type and skips a pair that differs. The other methods
        // convert through double and need no such test.
        if (job.output->values.index() != target.values.index()) {
            return;
        }
        std::visit(
            [&](auto& d) {
                using Store = std::decay_t<decltype(d)>;
                copyTargetValues(d, std::get<Store>(target.values), job, l, n);
            },
            job.output->values);
        return;
    }
    // String attributes do not get this far, since their method is always copy and a string output
    // is not paired with numbers.
    std::visit([&](auto& d) { combineTargetValues(d, target, job, l, n); }, job.output->values);
}

}  // namespace zv::geo::copy
