/*
 * Fits the spine curve between the two centres of a cluster and turns it into rings with a
 * position, tangent, miter and normal. fitClusterSpine maps the points into cluster space,
 * optionally bends the ends towards the extrusion axis, measures arc length, places the rings, and
 * then derives centres, tangents and normals in that order, each step reading the one before. The
 * working lists in CookScratch are reused from cluster to cluster, so clusters with a spine are
 * fitted one at a time. A missing or degenerate spine falls back to evenly spaced ring parameters.
 * fitStraightClusters only marks clusters as uniform and can therefore run in parallel.
 */
#include "geo/extrude/spine_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "core/math/orient.h"

namespace zv::geo::extrude {

namespace {

using math::cross;
using math::dot;
using math::normalized;

// Each spine segment is split into this many parts when ends are blended, which gives straight
// segments inner samples that can bend.
constexpr int32_t kBlendSteps = 16;

// Lists divisions + 1 parameters from 0 to 1, so 4 divisions give 0, 0.25, 0.5, 0.75 and 1.
// divisions must be at least 1.
void appendStraight(CookScratch& s, int32_t divisions) {
    for (int32_t k = 0; k <= divisions; ++k) {
        s.ringParameters.push_back(static_cast<double>(k) / divisions);
    }
}

// sampleDistances[i] is the arc length from the first sample, so the first entry is 0 and the last
// is the total. It goes stale as soon as a sample moves.
void measure(CookScratch& s) {
    const size_t m = s.spineSamples.size();
    s.sampleDistances.resize(m);
    double run = 0.0;
    for (size_t i = 0; i < m; ++i) {
        if (i > 0) {
            run += math::length(s.spineSamples[i] - s.spineSamples[i - 1]);
        }
        s.sampleDistances[i] = run;
    }
}

// Turns the spine so that its chord direction dS falls on the cluster axis dC, rotates it about
// that axis, and scales it by length / ls. The first sample lands on baseCentre and the last on
// frontCentre, because the axial rotation leaves the chord in place.
void mapSpine(const FaceSettings& fs, const Cluster& c, double ls, const Vec3d& dS, const Vec3d& dC,
              double length, CookScratch& s) {
    const bool blending = fs.frontBlend > 0 || fs.backBlend > 0;
    const double cg = std::cos(fs.axialRotation);
    const double sg = std::sin(fs.axialRotation);
    s.spineSamples.clear();
    s.spineSampleOfPoint.clear();
    const Vec3d& p0 = s.spinePoints.front();
    Vec3d previous;
    for (size_t i = 0; i < s.spinePoints.size(); ++i) {
        const Vec3d v = math::rotateMinimal(s.spinePoints[i] - p0, dS, dC);
        // Rodrigues' formula for a rotation of v about the unit vector dC by axialRotation.
        const Vec3d turned = v * cg + cross(dC, v) * sg + dC * (dot(dC, v) * (1 - cg));
        const Vec3d g = c.baseCentre + (length / ls) * turned;
        // Fifteen samples go between neighbouring points, so point i becomes sample 16 * i.
        // Without blending, point i is simply sample i.
        if (blending && i > 0) {
            for (int32_t k = 1; k < kBlendSteps; ++k) {
                s.spineSamples.push_back(previous + (static_cast<double>(k) / kBlendSteps) * (g - previous));
            }
        }
        // Recorded before the push, so it is the index the point is about to take. snapRings and
        // sampleValues find the original points through it.
        s.spineSampleOfPoint.push_back(static_cast<int32_t>(s.spineSamples.size()));
        s.spineSamples.push_back(g);
        previous = g;
    }
}

void blendEnds(const FaceSettings& fs, const Cluster& c, CookScratch& s) {
    measure(s);
    const size_t m = s.spineSamples.size();
    const double total = s.sampleDistances.back();
    // Two samples are just the fixed ends, and a total of zero would break the division below.
    if (m <= 2 || !(total > 0)) {
        return;
    }
    // The first and last samples stay put, so the curve still meets both centres.
    for (size_t i = 1; i + 1 < m; ++i) {
        // Both blends work from the unmoved sample and their offsets add up, so overlapping blend
        // ranges do not depend on the order of the two tests.
        const Vec3d si = s.spineSamples[i];
        const double u = s.sampleDistances[i] / total;
        Vec3d offset;
        // frontBlend acts at the baseCentre end, as a fraction of the arc length.
        if (fs.frontBlend > 0 && u < fs.frontBlend) {
            const double w = std::clamp(u / fs.frontBlend, 0.0, 1.0);
            // One minus smoothstep: full pull at the end, none at the edge of the range, with a
            // smooth change at both. With frontBlend = 0.4 and u = 0.1, w is 0.25 and f is about
            // 0.84.
            const double f = 1 - (3 - 2 * w) * w * w;
            const double r = math::length(si - c.baseCentre);
            // The target lies on the line through baseCentre along axisZ, at the sample's own
            // distance from that centre.
            offset += f * ((c.baseCentre + r * c.axisZ) - si);
        }
        // The mirror case at frontCentre, with the target behind the centre along axisZ.
        if (fs.backBlend > 0 && u > 1 - fs.backBlend) {
            const double w = std::clamp((1 - u) / fs.backBlend, 0.0, 1.0);
            const double f = 1 - (3 - 2 * w) * w * w;
            const double r = math::length(c.frontCentre - si);
            offset += f * ((c.frontCentre - r * c.axisZ) - si);
        }
        s.spineSamples[i] = si + offset;
    }
}

// The ring whose arc length is nearest to target, the lowest on ties. The
// arc lengths ascend, and snapping a ring to the target nearest to it keeps
// them ascending, so the nearest is a neighbour of the target's place.
size_t nearestRing(const TrackedVector<SpineRing>& rings, double target) {
    const auto below = [](const SpineRing& r, double x) {
        return r.arcLength < x;
    };
    const auto at =
        static_cast<size_t>(std::lower_bound(rings.begin(), rings.end(), target, below) - rings.begin());
    // The target is past the last ring. Searching again for the last arc length finds the first of
    // several rings that share it.
    if (at == rings.size()) {
        return static_cast<size_t>(
            std::lower_bound(rings.begin(), rings.end(), rings.back().arcLength, below) - rings.begin());
    }
    if (at == 0) {
        return 0;
    }
    const double before = rings[at - 1].arcLength;
    // The negated test sends ties to the lower ring. With rings at 0, 2.5, 5, 7.5 and 10, a target
    // of 6.25 is equally far from 5 and 7.5 and picks ring 2.
    if (!(std::fabs(rings[at].arcLength - target) < std::fabs(before - target))) {
        return static_cast<size_t>(std::lower_bound(rings.begin(), rings.end(), before, below) -
                                   rings.begin());
    }
    return at;
}

void snapRings(const FaceSettings& fs, int32_t divisions, double total, CookScratch& s) {
    // Without blending, the samples are the mapped spine points themselves, so a corner can use
    // its sample exactly. Otherwise it is placed by its fraction of the total length and has no
    // sample.
    const bool exactCorners = fs.frontBlend == 0 && fs.backBlend == 0 && fs.keepsSpineOrder;
    s.cornerDistances.clear();
    s.cornerSamples.clear();
    for (size_t j = 0; j < s.spineCornerPositions.size(); ++j) {
        if (exactCorners) {
            // Corners are inner spine points, hence corner j is point j + 1.
            const int32_t sample = s.spineSampleOfPoint[j + 1];
            s.cornerDistances.push_back(s.sampleDistances[static_cast<size_t>(sample)]);
            s.cornerSamples.push_back(sample);
        } else {
            s.cornerDistances.push_back(s.spineCornerPositions[j] * total);
            s.cornerSamples.push_back(-1);
        }
    }
    const auto rings = static_cast<size_t>(divisions) + 1;
    s.spineRings.assign(rings, SpineRing{});
    s.ringSampleIndex.assign(rings, -1);
    for (size_t k = 0; k < rings; ++k) {
        s.spineRings[k].arcLength = (static_cast<double>(k) * total) / divisions;
    }
    // Corners are handled in order, and two close corners can pick the same ring, in which case
    // the later one wins. With rings every 2.5, a corner at 3 moves ring 1 from 2.5 to 3.
    for (size_t t = 0; t < s.cornerDistances.size(); ++t) {
        const size_t best = nearestRing(s.spineRings, s.cornerDistances[t]);
        s.spineRings[best].arcLength = s.cornerDistances[t];
        s.ringSampleIndex[best] = s.cornerSamples[t];
    }
    // A corner near an end may have moved the first or last ring. Resetting them keeps the rings
    // spanning the whole spine, from the first sample to the last.
    s.spineRings.front().arcLength = 0;
    s.ringSampleIndex.front() = 0;
    s.spineRings.back().arcLength = total;
    s.ringSampleIndex.back() = static_cast<int32_t>(s.spineSamples.size()) - 1;
}

void ringCentres(CookScratch& s) {
    const size_t m = s.spineSamples.size();
    // The first sample i in 1 .. m - 2 at or past each ring's arc length
    // (else m - 1), walked forward while the arc lengths ascend.
    size_t i = 1;
    double previous = -std::numeric_limits<double>::infinity();
    for (size_t k = 0; k < s.spineRings.size(); ++k) {
        SpineRing& ring = s.spineRings[k];
        // A ring tied to a sample copies its position, which keeps corners and ends free of
        // interpolation rounding.
        if (s.ringSampleIndex[k] >= 0) {
            ring.position = s.spineSamples[static_cast<size_t>(s.ringSampleIndex[k])];
            continue;
        }
        // The walk only goes forward, so a ring that lies before the previous one has to start
        // over.
        if (!(ring.arcLength >= previous)) {
            i = 1;
        }
        previous = ring.arcLength;
        while (i + 1 < m && !(s.sampleDistances[i] >= ring.arcLength)) {
            ++i;
        }
        if (i + 1 >= m) {
            i = m - 1;
        }
        const double da = s.sampleDistances[i - 1];
        const double db = s.sampleDistances[i];
        // Coincident samples have no length to divide by, so the earlier one is used. Otherwise da
        // = 2, db = 6 and an arc length of 3 give the point a quarter of the way along.
        ring.position = db - da > 0 ? s.spineSamples[i - 1] + ((ring.arcLength - da) / (db - da)) *
                                                                  (s.spineSamples[i] - s.spineSamples[i - 1])
                                    : s.spineSamples[i - 1];
    }
}

void ringTangents(CookScratch& s) {
    const size_t rings = s.spineRings.size();
    const auto centre = [&](size_t k) {
        return s.spineRings[k].position;
    };
    for (size_t k = 0; k < rings; ++k) {
        Vec3d previous;
        // Snapped rings can coincide, so the search goes back past zero-length steps to the
        // nearest real direction. The forward search does the same.
        for (size_t b = k; b > 0; --b) {
            const Vec3d d = centre(b) - centre(b - 1);
            if (math::lengthSquared(d) > 0) {
                previous = normalized(d);
                break;
            }
        }
        Vec3d next;
        for (size_t f = k; f + 1 < rings; ++f) {
            const Vec3d d = centre(f + 1) - centre(f);
            if (math::lengthSquared(d) > 0) {
                next = normalized(d);
                break;
            }
        }
        // The end rings have a direction on one side only and borrow it for the other.
        if (math::lengthSquared(previous) == 0) {
            previous = next;
        }
        if (math::lengthSquared(next) == 0) {
            next = previous;
        }
        SpineRing& ring = s.spineRings[k];
        const Vec3d sum = previous + next;
        // Opposite directions cancel out and have no bisector, so the outgoing direction is taken.
        ring.tangent = math::lengthSquared(sum) > 0 ? normalized(sum) : next;
        if (k > 0 && k + 1 < rings) {
            const double cs = dot(ring.tangent, next);
            const Vec3d bend = next - previous;
            const double len = math::length(bend);
            // A straight run has no bend direction and a near reversal would make the scale
            // explode, so both keep the defaults of SpineRing. For a right-angle bend, cs is about
            // 0.707 and the miter scale about 1.414.
            if (cs > 1e-6 && len > 1e-12) {
                ring.miterDirection = bend / len;
                ring.miterScale = 1 / cs;
            }
        }
    }
}

void ringNormals(const Cluster& c, CookScratch& s) {
    const size_t rings = s.spineRings.size();
    s.ringNormals.resize(rings);
    const Vec3d t0 = s.spineRings[0].tangent;
    // Starts from axisX with its part along the tangent removed, so that the first normal is
    // perpendicular to the tangent.
    Vec3d n0 = normalized(c.axisX - dot(c.axisX, t0) * t0);
    if (math::lengthSquared(n0) == 0) {
        // axisX ran along the tangent. The x axis serves instead unless the tangent is close to
        // it, and then the y axis does.
        const Vec3d h = std::fabs(t0.x) < 0.9 ? Vec3d{1, 0, 0} : Vec3d{0, 1, 0};
        n0 = normalized(h - dot(h, t0) * t0);
    }
    s.ringNormals[0] = n0;
    for (size_t k = 1; k < rings; ++k) {
        const Vec3d& nPrev = s.ringNormals[k - 1];
        const Vec3d& tPrev = s.spineRings[k - 1].tangent;
        const Vec3d& t = s.spineRings[k].tangent;
        const Vec3d e1 = s.spineRings[k].position - s.spineRings[k - 1].position;
        const double c1 = dot(e1, e1);
        Vec3d rl = nPrev;
        Vec3d tl = tPrev;
        // Double reflection: the first mirrors the old frame across the plane midway between the
        // two centres, the second maps the mirrored tangent onto the new one. Together they carry
        // the normal along without extra twist. Coincident centres have no such plane, so the
        // frame is passed on as it is.
        if (c1 > 1e-24) {
            rl = nPrev - (2 / c1) * dot(e1, nPrev) * e1;
            tl = tPrev - (2 / c1) * dot(e1, tPrev) * e1;
        }
        const Vec3d e2 = t - tl;
        const double c2 = dot(e2, e2);
        Vec3d n = c2 > 1e-24 ? rl - (2 / c2) * dot(e2, rl) * e2 : rl;
        // Removes the small part along the tangent that rounding leaves, so errors do not build up
        // from ring to ring.
        n = n - dot(n, t) * t;
        s.ringNormals[k] = normalized(n);
    }
}

void sampleValues(const TrackedVector<double>& values, CookScratch& s, TrackedVector<double>& out) {
    out.clear();
    // An empty result stands for a spine without these values.
    if (values.empty()) {
        return;
    }
    out.assign(s.spineSamples.size(), 0.0);
    out[0] = values[0];
    for (size_t i = 1; i < values.size(); ++i) {
        const auto sa = static_cast<size_t>(s.spineSampleOfPoint[i - 1]);
        const auto sb = static_cast<size_t>(s.spineSampleOfPoint[i]);
        for (size_t k = sa; k <= sb; ++k) {
            // Values run linearly by sample index between two spine points. Going from 1 to 3 over
            // 16 steps, the fourth sample after the first point gets 1.5. values needs one entry
            // per spine point.
            out[k] = values[i - 1] +
                     static_cast<double>(k - sa) * (values[i] - values[i - 1]) / static_cast<double>(sb - sa);
        }
    }
}

}  // namespace

void fitClusterSpine(const FaceSettings& fs, CookScratch& s, int32_t cluster) {
    Cluster& c = s.clusters[static_cast<size_t>(cluster)];
    // Taken before anything is appended. Each path below then adds exactly divisions + 1
    // parameters, which ringParameter relies on.
    c.firstRingParameter = static_cast<int32_t>(s.ringParameters.size());
    c.usesSpine = false;
    const Vec3d axis = c.frontCentre - c.baseCentre;
    const double length = math::length(axis);
    c.spineLength = length;
    if (s.spinePoints.size() < 2) {
        appendStraight(s, c.divisions);
        return;
    }
    const Vec3d chord = s.spinePoints.back() - s.spinePoints.front();
    const double ls = math::length(chord);
    // A closed spine has no chord and a flat extrusion has no axis. Neither could be normalised.
    if (ls < 1e-12 || length < 1e-12) {
        appendStraight(s, c.divisions);
        return;
    }
    mapSpine(fs, c, ls, chord / ls, axis / length, length, s);
    if (fs.frontBlend > 0 || fs.backBlend > 0) {
        blendEnds(fs, c, s);
    }
    // Needed again after blending, because blendEnds measured the samples before it moved them.
    measure(s);
    const double total = s.sampleDistances.back();
    // Written as a negation so that a NaN length also falls back to the straight case.
    if (!(total > 1e-12)) {
        appendStraight(s, c.divisions);
        return;
    }
    snapRings(fs, c.divisions, total, s);
    ringCentres(s);
    ringTangents(s);
    ringNormals(c, s);
    sampleValues(s.spineThickness, s, s.sampleThickness);
    sampleValues(s.spineTwist, s, s.sampleTwist);
    c.usesSpine = true;
    c.spineLength = total;
    for (const SpineRing& ring : s.spineRings) {
        s.ringParameters.push_back(ring.arcLength / total);
    }
}

void fitStraightClusters(CookScratch& s) {
    tbb::parallel_for(tbb::blocked_range<size_t>(0, s.clusters.size(), 1024),
                      [&](const tbb::blocked_range<size_t>& r) {
                          for (size_t i = r.begin(); i < r.end(); ++i) {
                              Cluster& c = s.clusters[i];
                              c.firstRingParameter = kUniformRingParameters;
                              // A cluster without boundary loops has no side rings, so its other
                              // spine fields stay as they are.
                              if (c.loopCount > 0) {
                                  c.usesSpine = false;
                                  c.spineLength = math::length(c.frontCentre - c.baseCentre);
                              }
                          }
                      });
}

}  // namespace zv::geo::extrude
