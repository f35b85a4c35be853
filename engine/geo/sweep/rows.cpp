/*
 * Gives the pieces their rows, the frames that cross sections are placed by. Frames are first
 * computed per backbone vertex, then copied into a flat row list in which a piece owns a run
 * beginning at its rowStart, with cap rings before and after the backbone's own rows. Normal
 * matrices and quaternions are derived from the finished rows last. The three steps share the
 * scratch and have to run in that order, since each reads what the one before it left there.
 */
#include "geo/sweep/rows.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include "core/math/mat3.h"
#include "core/math/quaternion.h"
#include "geo/sweep/element_limit.h"

namespace zv::geo::sweep {

namespace {

// Nine matrix entries by rows, then the translation.
constexpr frame::Xform kIdentity{{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}};

math::Mat3<double> rowMatrix(const Scratch& s, int64_t r) {
    math::Mat3<double> m;
    for (int k = 0; k < 9; ++k) {
        m.m[k] = s.rowMatrices[static_cast<size_t>(9 * r + k)];
    }
    return m;
}

// Frames of the backbone vertices that a piece uses: all but a repeated
// closing vertex.
int64_t framedVertices(const Detail& d, const PrimitiveInfo& info) {
    // An open curve of 5 vertices whose ends share a point yields 4. A single vertex returns
    // early, because it is its own first and last vertex and would otherwise yield 0.
    const int64_t n = info.vertexCount;
    if (n == 1) {
        return 1;
    }
    if (!info.closed && d.vertexPoint.get(info.start, 0) == d.vertexPoint.get(info.start + n - 1, 0)) {
        return n - 1;
    }
    return n;
}

}  // namespace

void computeFrames(const Detail& backbones, const frame::FrameParms& parms,
                   const frame::ScaleRampLookup& scaleRamp, Scratch& s) {
    const auto vertices = static_cast<size_t>(backbones.vertexCount());
    // Vertices of primitives that no piece uses keep the identity and a flag of 0.
    s.vertexXforms.assign(vertices, kIdentity);
    s.vertexXformFlags.assign(vertices, 0);
    s.primUsed.assign(static_cast<size_t>(backbones.primitiveCount()), 0);
    TrackedVector<int32_t> curves;
    for (const Piece& p : s.pieces) {
        // Several pieces may share a backbone; listing it once keeps two tasks from being handed
        // the same curve and its output.
        if (p.backbone >= 0 && !s.primUsed[static_cast<size_t>(p.backbone)]) {
            s.primUsed[static_cast<size_t>(p.backbone)] = 1;
            curves.push_back(static_cast<int32_t>(p.backbone));
        }
    }
    const CookStop stop = CookStop::current();
    tbb::parallel_for(
        tbb::blocked_range<size_t>(0, curves.size(), 16),
        [&](const tbb::blocked_range<size_t>& r) {
            stop.check();
            // The work buffers belong to one task and are reused for the curves of its range.
            frame::Work work(stop);
            for (size_t i = r.begin(); i < r.end(); ++i) {
                frame::curveTransforms(backbones, curves[i], parms, work, s.vertexXforms.data(),
                                       s.vertexXformFlags.data(), scaleRamp);
            }
        },
        tbb::auto_partitioner());
}

// Works in two passes: the first numbers the rows so that the arrays can be sized once, the second
// fills them.
void buildRows(const Settings& settings, const CapShape& caps, Scratch& s) {
    s.rowStart.resize(s.pieces.size());
    int64_t total = 0;
    const bool withBackbone = settings.backbones != nullptr;
    for (size_t k = 0; k < s.pieces.size(); ++k) {
        const Piece& p = s.pieces[k];
        s.rowStart[k] = total;
        if (withBackbone || p.gridCaps) {
            // p.rows counts steps, so an open piece with 4 has 5 rows, while a wrapping one has 4
            // because its last row is its first. The sum goes through checkedSum to guard the
            // total.
            total = checkedSum(total, p.rows + (p.backboneWrap ? 0 : 1));
        }
    }
    s.rowMatrices.resize(static_cast<size_t>(9 * total));
    s.rowTranslations.resize(static_cast<size_t>(3 * total));
    // Starting from the identity leaves a defined frame in a row that the second pass does not
    // set.
    for (int64_t r = 0; r < total; ++r) {
        setRow(s, r, kIdentity);
    }
    for (size_t k = 0; k < s.pieces.size(); ++k) {
        const Piece& p = s.pieces[k];
        const int64_t first = s.rowStart[k];
        // The rings of the first cap come before the backbone's frames.
        const int64_t offset = p.gridCaps ? caps.divisions : 0;
        if (!withBackbone) {
            if (p.gridCaps) {
                placeCapRings(s, p, settings.crossSections, false, kIdentity, kIdentity, caps, first,
                              first + p.rows);
            }
            continue;
        }
        const Detail& bb = *settings.backbones;
        const PrimitiveInfo info = bb.primitiveInfo(p.backbone);
        const int64_t m = framedVertices(bb, info);
        for (int64_t j = 0; j < m; ++j) {
            setRow(s, first + offset + j, s.vertexXforms[static_cast<size_t>(info.start + j)]);
        }
        if (p.gridCaps) {
            // The end cap takes the frame of the very last vertex, even where framedVertices
            // dropped it as a repeat. With m = 5 and 3 cap divisions, the backbone fills rows 3 to
            // 7 of the piece and the last ring row is 3 + 5 + 3 - 1 = 10.
            placeCapRings(s, p, settings.crossSections, true, s.vertexXforms[static_cast<size_t>(info.start)],
                          s.vertexXforms[static_cast<size_t>(info.start + info.vertexCount - 1)], caps, first,
                          first + offset + m + caps.divisions - 1);
        }
    }
}

void prepareRowTransforms(Scratch& s, bool normals, bool quaternions) {
    // The count comes from the translations, so buildRows must have run.
    const int64_t rows = rowCount(s);
    if (normals) {
        s.rowNormalMatrices.resize(static_cast<size_t>(9 * rows));
    }
    if (quaternions) {
        s.rowQuaternions.resize(static_cast<size_t>(4 * rows));
    }
    tbb::parallel_for(
        tbb::blocked_range<int64_t>(0, rows, 256),
        [&](const tbb::blocked_range<int64_t>& range) {
            for (int64_t r = range.begin(); r < range.end(); ++r) {
                const math::Mat3<double> m = rowMatrix(s, r);
                const double det = math::determinant(m);
                if (normals) {
                    bool singular = false;
                    math::Mat3<double> n = math::inverse(m, &singular);
                    if (singular) {
                        n = math::Mat3<double>{};
                    }
                    for (int k = 0; k < 9; ++k) {
                        // The inverse is stored untransposed. For the mirror diag(1, 1, -1) the
                        // determinant is -1, and the stored matrix is diag(-1, -1, 1).
                        s.rowNormalMatrices[static_cast<size_t>(9 * r + k)] = det < 0 ? -n.m[k] : n.m[k];
                    }
                }
                if (quaternions) {
                    math::Quat q;
                    if (!(det == 0)) {
                        math::Mat3<double> rot = math::polarRotation(m);
                        // A quaternion cannot hold a mirror. Negating all nine entries of a 3 by 3
                        // matrix flips the sign of its determinant, which leaves a proper
                        // rotation.
                        if (math::determinant(rot) < 0) {
                            for (double& v : rot.m) {
                                v = -v;
                            }
                        }
                        q = math::quaternionOf(rot);
                    }
                    double* out = s.rowQuaternions.data() + 4 * r;
                    out[0] = q.x;
                    out[1] = q.y;
                    out[2] = q.z;
                    out[3] = q.w;
                }
            }
        },
        tbb::auto_partitioner());
}

}  // namespace zv::geo::sweep
