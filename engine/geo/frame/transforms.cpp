/*
 * Builds the transform of each curve vertex by multiplying matrices on the right: the extra
 * rotations come first, then the point attributes, the curve's axes and the turn stretch, with the
 * scale and the point position last. curveAxes has to run before the loop, since it fills the work
 * record with the edges, tangents, up vectors and stretches read there. Those are indexed by frame
 * from 0, the results by vertex offset. The distance walked grows from frame to frame, so the
 * frames must be visited in order.
 */
#include "geo/frame/transforms.h"

#include <cmath>
#include <numbers>

#include "geo/frame/read_vec3.h"

namespace zv::frame {

namespace {

using math::Vec3d;

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Starts as the identity. With row vectors a point v maps to v * m + t, so each further apply acts
// after the ones before it.
struct Affine {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double t[3] = {0, 0, 0};

    // this = this * b (linear part and translation).
    void apply(const double b[3][3]) {
        // The product goes to temporaries because each new entry still needs the old m and t.
        double r[3][3];
        double rt[3];
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                r[i][j] = m[i][0] * b[0][j] + m[i][1] * b[1][j] + m[i][2] * b[2][j];
            }
            rt[i] = t[0] * b[0][i] + t[1] * b[1][i] + t[2] * b[2][i];
        }
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                m[i][j] = r[i][j];
            }
            t[i] = rt[i];
        }
    }
};

// Right-handed rotation by angle about axis a, for row vectors.
void rotateAbout(Affine& r, int32_t a, double angle) {
    // The other two axes in cyclic order, which keeps the turn right-handed for each a from 0 to
    // 2: a = 1 gives b = 2 and c = 0, so a quarter turn about y takes z to x.
    const int b = (a + 1) % 3;
    const int c = (a + 2) % 3;
    double rot[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const double co = std::cos(angle);
    const double si = std::sin(angle);
    rot[b][b] = co;
    rot[c][c] = co;
    rot[b][c] = si;
    rot[c][b] = -si;
    r.apply(rot);
}

// Attributes need no test here: their values only multiply the increments, so with all six numbers
// zero they add nothing.
bool rotationSet(const FrameParms& p) {
    return p.pitch != 0 || p.yaw != 0 || p.roll != 0 || p.incPitch != 0 || p.incYaw != 0 || p.incRoll != 0;
}

bool anyMode(const FrameParms& p, int32_t mode) {
    return p.rotatePer[0] == mode || p.rotatePer[1] == mode || p.rotatePer[2] == mode;
}

}  // namespace

void curveTransforms(const geo::Detail& d, int64_t primitive, const FrameParms& p, Work& w, Xform* xforms,
                     uint8_t* flags, const ScaleRampLookup& scaleRamp) {
    const CurveTopology topo = curveTopology(d, primitive);
    if (topo.vertices == 0) {
        return;
    }
    const int64_t n = topo.edges;
    const int64_t M = topo.frames;
    const int64_t start = topo.start;
    const bool hasRotation = rotationSet(p);
    const bool arcNeeded = hasRotation && (anyMode(p, kPerDistance) || anyMode(p, kPerFullDistance));
    // The per-distance mode needs the total length only on a continuous closed curve, where it is
    // turned into the full-distance mode below.
    const bool totalNeeded = hasRotation && (anyMode(p, kPerFullDistance) ||
                                             (anyMode(p, kPerDistance) && topo.closed && p.continuousClosed));
    const bool ramp = static_cast<bool>(scaleRamp);
    const AxesResult axes = curveAxes(d, primitive, topo, p, ramp || arcNeeded, w);

    const double base[3] = {p.pitch, p.yaw, p.roll};
    double inc[3] = {p.incPitch, p.incYaw, p.incRoll};
    int32_t mode[3] = {p.rotatePer[0], p.rotatePer[1], p.rotatePer[2]};
    double offset[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const geo::Attribute* a = p.rotateAttrib[i];
        if (p.hasRotateAttrib[i] && !p.rotateAttribPerPoint[i] && a != nullptr) {
            const bool perPrim =
                p.rotateAttribOwner[i] == static_cast<int32_t>(geo::AttributeOwner::Primitive);
            // An attribute that is not read per point adds the same angle to the whole curve: a
            // value of 2 with an increment of 0.5 adds 1 radian to each frame. It is taken before
            // the increments are rescaled below.
            offset[i] = a->getAsDouble(perPrim ? primitive : 0, 0) * inc[i];
        }
    }
    double L = 0;
    if (ramp || totalNeeded) {
        for (int64_t j = 0; j < n; ++j) {
            L += math::length(w.edges[static_cast<std::size_t>(j)]);
        }
    }
    const bool allIncZero = inc[0] == 0 && inc[1] == 0 && inc[2] == 0;
    if (topo.closed && p.continuousClosed && hasRotation && !allIncZero) {
        for (int i = 0; i < 3; ++i) {
            // Increments per edge or per unit of length become totals for the whole curve, so that
            // they can be rounded to whole turns.
            if (mode[i] == kPerEdge) {
                mode[i] = kPerFullEdges;
                inc[i] *= static_cast<double>(n);
            } else if (mode[i] == kPerDistance) {
                mode[i] = kPerFullDistance;
                inc[i] *= L;
            }
        }
        // With 4 edges and 2 radians per edge the total is 8, about 1.27 turns; it rounds to one
        // turn, so each edge then adds a quarter turn.
        inc[0] = std::rint(inc[0] / kTwoPi) * kTwoPi;
        inc[1] = std::rint(inc[1] / kTwoPi) * kTwoPi;
        inc[2] = std::rint((inc[2] + axes.closingAngle) / kTwoPi) * kTwoPi;
    }
    // k / n, 0 on a curve without edges.
    auto fraction = [n](int64_t k) {
        return n == 0 ? 0.0 : static_cast<double>(k) / static_cast<double>(n);
    };
    const geo::Attribute* pos = d.P();
    const double zero[3] = {0, 0, 0};
    double s = 0;
    for (int64_t k = 0; k < M; ++k) {
        checkStretch(w.stop, k);
        const int64_t v = start + k;
        const int64_t point = d.vertexPoint.get(v, 0);
        Affine x;
        if (hasRotation) {
            double angle[3] = {base[0] + offset[0], base[1] + offset[1], base[2] + offset[2]};
            if (!allIncZero) {
                for (int i = 0; i < 3; ++i) {
                    if (inc[i] == 0) {
                        continue;
                    }
                    switch (mode[i]) {
                        case kPerEdge:
                            angle[i] += inc[i] * static_cast<double>(k);
                            break;
                        case kPerDistance:
                            angle[i] += inc[i] * s;
                            break;
                        case kPerAttrib:
                            if (p.hasRotateAttrib[i] && p.rotateAttribPerPoint[i] &&
                                p.rotateAttrib[i] != nullptr) {
                                const bool perVertex = p.rotateAttribOwner[i] ==
                                                       static_cast<int32_t>(geo::AttributeOwner::Vertex);
                                angle[i] += inc[i] * p.rotateAttrib[i]->getAsDouble(perVertex ? v : point, 0);
                            }
                            break;
                        case kPerFullEdges:
                            angle[i] += inc[i] * fraction(k);
                            break;
                        case kPerFullDistance:
                            // A curve whose edges all have zero length gets no increment here
                            // instead of a division by zero.
                            if (L != 0) {
                                angle[i] += inc[i] * (s / L);
                            }
                            break;
                        default:
                            break;
                    }
                }
            }
            for (int i = 0; i < 3; ++i) {
                // Compared as a float, so an angle too small for single precision, such as 1e-50,
                // skips the matrix product.
                if (static_cast<float>(angle[i]) != 0.0f) {
                    rotateAbout(x, p.rotateOrder[i], angle[i]);
                }
            }
        }
        if (p.transformByAttribs) {
            geo::PointXform px;
            // Zero is passed in place of the point's position, which is added once at the end of
            // the loop.
            p.pointAttribs.transformOf(nullptr, point, zero, px);
            const double mt[3][3] = {
                {px.m[0], px.m[1], px.m[2]}, {px.m[3], px.m[4], px.m[5]}, {px.m[6], px.m[7], px.m[8]}};
            x.apply(mt);
            for (int i = 0; i < 3; ++i) {
                x.t[i] += px.m[9 + i];
            }
        }
        if (axes.transportFrames) {
            const Vec3d& tan = w.tangents[static_cast<std::size_t>(k)];
            const Vec3d& up = w.ups[static_cast<std::size_t>(k)];
            // For unit, perpendicular vectors this completes a right-handed basis: up (0, 1, 0)
            // and tangent (0, 0, 1) give side (1, 0, 0), the identity.
            const Vec3d side = math::cross(up, tan);
            const double f[3][3] = {{side.x, side.y, side.z}, {up.x, up.y, up.z}, {tan.x, tan.y, tan.z}};
            x.apply(f);
        }
        if (axes.stretch) {
            const double a = w.stretchAmounts[static_cast<std::size_t>(k)];
            const Vec3d& dir = w.stretchDirs[static_cast<std::size_t>(k)];
            double st[3][3];
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j) {
                    // Identity plus (a - 1) times the outer product of dir: for a unit dir this
                    // scales by a along it and leaves the directions across it alone. With a = 2
                    // and dir = (1, 0, 0) the matrix is diagonal 2, 1, 1.
                    st[i][j] = (i == j ? 1.0 : 0.0) + (a - 1.0) * dir[i] * dir[j];
                }
            }
            x.apply(st);
        }
        double sigma = p.scale;
        if (ramp) {
            // The ramp is read at the fraction of length walked, or of edges passed when the
            // length is zero.
            const double u = L != 0 ? s / L : fraction(k);
            sigma *= static_cast<double>(static_cast<float>(scaleRamp(u)));
        }
        Xform& out = xforms[v];
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                out.m[3 * i + j] = sigma != 1.0 ? sigma * x.m[i][j] : x.m[i][j];
            }
            const double t = sigma != 1.0 ? sigma * x.t[i] : x.t[i];
            // The position is added after scaling, so sigma resizes the frame and its offset about
            // the point without moving the point.
            out.m[9 + i] = t + (pos != nullptr ? pos->getAsDouble(point, i) : 0.0);
        }
        flags[v] = 1;
        // Added after frame k is written, so s there covers only the edges before it: edges of
        // length 2 and 3 put the frames at 0, 2 and 5.
        if (k < M - 1 && (ramp || arcNeeded)) {
            s += math::length(w.edges[static_cast<std::size_t>(k)]);
        }
    }
    // The closing vertex gets a copy of the first transform, not one computed again, so the two
    // match exactly.
    if (topo.repeatsFirst) {
        xforms[start + M] = xforms[start];
        flags[start + M] = 1;
    }
    w.curves.add(M);
}

}  // namespace zv::frame
