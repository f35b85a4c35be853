/*
 * Bends a geometry along curves prepared beforehand. The input is copied into the scratch,
 * selected, turned into the alignment frame, split into pieces, captured and matched to curves;
 * the copies are then built in the output and the kernel moves their points in parallel. The steps
 * hand their results on through one shared PathDeformScratch, so their order is fixed and its
 * curve part must be filled first. A step that rejects its settings ends the run with false and a
 * message, while the stop is looked at between steps.
 */
#include "geo/pathdeform/path_deform.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "core/cook_stop_work.h"
#include "core/math/mat3.h"
#include "geo/deform/deform_attribs.h"
#include "geo/pathdeform/path_copies.h"
#include "geo/pathdeform/path_deform_setup.h"
#include "geo/pathdeform/path_end_clip.h"
#include "geo/pathdeform/path_rigid.h"
#include "geo/pathdeform/path_soften.h"

namespace zv::geo::pathdeform {

namespace {

// The "startbehavior" and "endbehavior" value that cuts at the curve end.
constexpr int64_t kClip = 2;

// The text, the name in double quotes and a full stop.
TrackedString quotedFailure(const char* text, const TrackedString& name) {
    return TrackedString(text) + "\"" + name + "\".";
}

// Letters, digits and "_", not starting with a digit, and not "P".
bool validAttributeName(const TrackedString& name) {
    // The empty test comes first because name[0] is read last. The cast matters since isdigit is
    // undefined for negative char values.
    if (name.empty() || name == "P" || std::isdigit(static_cast<unsigned char>(name[0]))) {
        return false;
    }
    // Spelled-out ranges keep the test independent of the locale: "curve_2" passes, "curve.2" and
    // accented letters fail.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// (0, 3, 4) has squared length 25 and becomes (0, 0.6, 0.8). A zero vector, or one with a NaN,
// fails the comparison and gives zero instead of a division by zero.
math::Vec3f deformNormalisedOrZero(const math::Vec3f& v) {
    const float l2 = math::lengthSquared(v);
    return l2 > 0.0f ? v / std::sqrt(l2) : math::Vec3f{0, 0, 0};
}

// The ramp is copied and the curve attribute looked up only when they will be used; otherwise both
// keep their default state.
AlongCurve alongCurve(const AlongCurveSettings& a, const PathDeformScratch& s) {
    AlongCurve out;
    out.enable = a.enable;
    out.base = a.base;
    out.rampOn = a.rampOn;
    if (a.enable && a.rampOn) {
        out.ramp = a.ramp;
    }
    out.byAttribute = a.byAttribute;
    if (a.enable && a.byAttribute) {
        out.attribute = findCurveAttrib(s, a.attribute);
    }
    return out;
}

// Everything of the kernel but the scratch, the positions, the flags, the
// output attributes, the Jacobians and the alignment.
KernelInputs kernelInputs(const PathDeformSettings& settings, const Detail& output,
                          const PathDeformScratch& s) {
    const RigidSettings& rigid = settings.rigid;
    KernelInputs in;
    in.rigidEnable = rigid.enable;
    in.rigidMethod = rigid.method;
    // Looked up on the output, not the input, because the kernel runs over the output's points;
    // the copies must therefore be built before this call.
    in.fractionAttrib = output.findAttribute(AttributeOwner::Point, rigid.fractionAttrib);
    in.maskEnable = rigid.enable && rigid.mask;
    in.baseMask = rigid.baseMask;
    in.maskByAttrib = rigid.maskByAttrib;
    in.maskAttrib = output.findAttribute(AttributeOwner::Point, rigid.maskAttrib);
    in.startRegion = settings.startRegion;
    in.endRegion = settings.endRegion;
    in.allowStretch = rigid.allowStretch;
    in.startBehavior = settings.startBehavior;
    in.endBehavior = settings.endBehavior;
    in.constantUp = settings.curves.constantUp;
    in.orthoTangent = settings.curves.orthoTangent;
    in.controlUp = settings.curves.controlUp;
    in.customUp = deformNormalisedOrZero(settings.curves.customUp);
    in.preserveVolume = settings.preserveVolume;
    in.taper = alongCurve(settings.taper, s);
    in.rotate = alongCurve(settings.rotate, s);
    return in;
}

// mappedPoints: the output points with a curve, page by page.
void markMappedPoints(PathDeformScratch& s) {
    const int64_t points = static_cast<int64_t>(s.pointCurve.size());
    BitArray& bits = s.mappedPoints.bits;
    s.mappedPoints.resize(points);
    s.mappedPoints.clear();
    bits.markChanged();
    // Rounds up, so a single point past a full page still gets its own page.
    const int64_t pages = (points + BitArray::kPageBits - 1) / BitArray::kPageBits;
    // Each task gathers its bits in a local array and hands over one whole page, so no two tasks
    // write bits of the same page.
    tbb::parallel_for(int64_t{0}, pages, [&](int64_t page) {
        uint64_t words[BitArray::kPageWords] = {};
        const int64_t first = page * BitArray::kPageBits;
        const int64_t last = std::min(first + BitArray::kPageBits, points);
        for (int64_t p = first; p < last; ++p) {
            if (s.pointCurve[p] >= 0) {
                // Point 70 of a page goes to word 1, bit 6. Masking p itself instead of p - first
                // relies on pages starting at a multiple of 64.
                words[(p - first) >> 6] |= uint64_t{1} << (p & 63);
            }
        }
        bits.setPage(page, words, last - first);
    });
}

// captureZ of every point, shared within each rigid piece, softened around
// the rigid group on request.
bool captureRigidPieces(PathDeformScratch& s, const Detail& input, const RigidSettings& rigid,
                        PatternScratch* patterns, TrackedString& error, const CookStop& stop) {
    captureCoordinates(s);
    if (!rigid.enable) {
        return true;
    }
    // The fraction method matches neither branch: the captured coordinates stay as they are, and
    // the kernel receives the fraction attribute through its inputs instead.
    if (rigid.method == kRigidByPieceAttribute) {
        if (!rigidByPieceAttribute(s, rigid.pieceAttrib, stop)) {
            error = quotedFailure("Invalid rigid piece attribute ", rigid.pieceAttrib);
            return false;
        }
    } else if (rigid.method == kRigidByGroup) {
        TrackedVector<uint8_t> pointInRigidGroup;
        if (!rigidByGroup(s, rigid.group, rigid.groupType, &error, patterns, pointInRigidGroup, stop)) {
            return false;
        }
        if (rigid.soften) {
            softenStretch(s, input, pointInRigidGroup, rigid.softenRadius, rigid.softenFalloff, stop);
        }
    }
    return true;
}

// The point attribute a toggle asks for, made anew; null when off.
bool outputAttribute(Detail& out, bool on, const TrackedString& name, Storage storage, Attribute*& attribute,
                     TrackedString& error) {
    // Cleared first, so a toggle that is off or a rejected name leaves the kernel a null pointer.
    attribute = nullptr;
    if (!on) {
        return true;
    }
    if (!validAttributeName(name)) {
        error = quotedFailure("Invalid attribute name ", name);
        return false;
    }
    AttributeSet& points = out.attributes(AttributeOwner::Point);
    points.remove(name);
    attribute = points.create(name, storage, 1, 0, nullptr);
    return true;
}

// Direction attributes matching pattern follow the mapped points' Jacobians.
void transformAttributes(PathDeformScratch& s, Detail& out, const std::string& pattern, bool keepNormalLength,
                         const CookStop& stop) {
    const int64_t mapped = s.mappedPoints.memberCount();
    const bool all = mapped == out.pointCount();
    // With every point mapped, both groups are passed as null and the walk over the vertices is
    // saved. Otherwise a vertex joins the group exactly when its point is mapped.
    if (!all) {
        s.vertexGroup.resize(out.vertexCount());
        s.vertexGroup.clear();
        for (int64_t v = 0; v < out.vertexCount(); ++v) {
            checkStretch(stop, v);
            if (s.mappedPoints.contains(out.vertexPoint.get(v, 0))) {
                s.vertexGroup.add(v);
            }
        }
    }
    deformattribs::transformAttributes(out, pattern, s.jacobians.data(), all ? nullptr : &s.mappedPoints,
                                       all ? nullptr : &s.vertexGroup, keepNormalLength);
}

// Lays every output point on its curve and gathers the mapped points.
bool deform(PathDeformScratch& s, Detail& out, const PathDeformSettings& settings,
            const math::Mat3<float>& alignment, TrackedString& error, const CookStop& stop) {
    KernelInputs in = kernelInputs(settings, out, s);
    if (!outputAttribute(out, settings.outputUpos, settings.uposAttrib, Storage::Float, in.uposAttrib,
                         error) ||
        !outputAttribute(out, settings.outputCurveNum, settings.curveNumAttrib, Storage::Int,
                         in.curveNumAttrib, error)) {
        return false;
    }
    const int64_t points = out.pointCount();
    // The points the kernel finds beyond a curve end that clips.
    const bool clip = in.startBehavior == kClip || in.endBehavior == kClip;
    // One byte per point, so threads can flag different points without sharing a byte. Without
    // clipping both arrays stay empty, and their pointers must not be read.
    TrackedVector<uint8_t> beforeStart(clip ? static_cast<size_t>(points) : 0, 0);
    TrackedVector<uint8_t> afterEnd(clip ? static_cast<size_t>(points) : 0, 0);
    in.scratch = &s;
    in.positions = &out.positions();
    in.beforeStart = beforeStart.data();
    in.afterEnd = afterEnd.data();
    in.alignment = alignment;
    const std::string pattern(settings.attribs);
    const bool jacobians = deformattribs::needsJacobians(out, pattern);
    if (jacobians) {
        // A 3x3 matrix per point, nine floats each: 1000 points take 9000. The space is taken only
        // if an attribute in the pattern needs it.
        s.jacobians.resize(static_cast<size_t>(9 * points));
        in.jacobians = s.jacobians.data();
    }
    parallelForPages(points, [&](int64_t first, int64_t last) { deformPoints(in, first, last); });
    // The kernel writes positions through a plain pointer from several threads, so the data id is
    // renewed once, after all of them have finished.
    out.positions().renewDataId();

    // Must precede the attribute and normal steps, which both read mappedPoints.
    markMappedPoints(s);
    if (jacobians) {
        stop.check();
        transformAttributes(s, out, pattern, settings.preserveNormalLength, stop);
    }
    if (settings.recomputeNormals) {
        ElementGroup affected(nullptr, {}, AttributeOwner::Point, points, false, false);
        deformattribs::recomputeAffectedNormals(out, pattern, s.mappedPoints, affected, s.normalValues,
                                                s.normalScratch, false);
    }
    // Clipping comes last because the flags and mappedPoints are indexed by the point numbers the
    // kernel saw.
    if (clip) {
        stop.check();
        clipCurveEnds(s, out, beforeStart.data(), afterEnd.data(), in.startBehavior == kClip,
                      in.endBehavior == kClip, stop);
    }
    return true;
}

}  // namespace

bool deformAlongCurves(Detail& out, const Detail& in, PathDeformScratch& s,
                       const PathDeformSettings& settings, PatternScratch* patterns, TrackedString& error,
                       const CookStop& stop) {
    s.workGeo = in;
    bool selectAll = false;
    if (!selectDeformed(s, settings.group, settings.groupType, selectAll, &error, patterns)) {
        return false;
    }

    // The same matrix aligns the points, places the origins and goes to the kernel; these three
    // uses must agree.
    const math::Mat3<float> alignment = alignmentFrame(settings.forward, settings.up);
    alignPositions(s.workGeo, s.pointGroup, alignment);

    stop.check();
    if (!assignPieces(s, settings.usePiece, settings.pieceAttrib, selectAll, stop)) {
        error = quotedFailure("Invalid piece attribute ", settings.pieceAttrib);
        return false;
    }
    stop.check();
    measurePieces(s, stop);
    placeOrigins(s, settings.origin, alignment);
    stop.check();

    if (!captureRigidPieces(s, in, settings.rigid, patterns, error, stop)) {
        return false;
    }
    stop.check();
    matchPieceCurves(s, settings.usePiece, stop);
    // Copied because the settings are const; overwriting usePiece makes the ranges follow the same
    // piece matching as the steps above.
    RangeSettings ranges = settings.ranges;
    ranges.usePiece = settings.usePiece;
    mapCurveRanges(s, ranges, stop);
    stop.check();

    const bool multi = hasMultipleCopies(s);
    if (multi) {
        const CopyCounts counts = countCopies(s, stop);
        // Checked before buildCopies, so an oversized result is refused before any copy is made.
        if (tooManyElements(counts.points, counts.vertices)) {
            error = "Too many elements.";
            return false;
        }
    }
    buildCopies(s, out, multi, stop);
    stop.check();
    // Output attribute names are checked only in here, when out already holds the copies, so false
    // does not mean that out is untouched.
    return deform(s, out, settings, alignment, error, stop);
}

}  // namespace zv::geo::pathdeform
