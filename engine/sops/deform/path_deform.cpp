#include "sops/deform/path_deform.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "core/cook_error.h"
#include "core/math/vec3.h"
#include "geo/deform/deform_attribs.h"
#include "geo/pathdeform/path_copies.h"
#include "geo/pathdeform/path_curves.h"
#include "geo/pathdeform/path_deform_setup.h"
#include "geo/pathdeform/path_end_clip.h"
#include "geo/pathdeform/path_kernel.h"
#include "geo/pathdeform/path_pieces.h"
#include "geo/pathdeform/path_ranges.h"
#include "geo/pathdeform/path_rigid.h"
#include "geo/pathdeform/path_soften.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/ramp.h"
#include "nodes/params/type_codes.h"
#include "sops/deform/path_deform_parms.h"
#include "sops/deform/path_deform_settings.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace pd = geo::pathdeform;
using namespace path_deform_parms;

// The "startbehavior" and "endbehavior" value that cuts at the curve end.
constexpr int64_t kClip = 2;

const char* const kInputLabels[] = {"Geometry To Deform", "Spine Curve"};
const char* const kOutputLabels[] = {"Deformed Geometry"};

// A direction menu; a missing or non-integer one gives +X.
math::Vec3f readDirection(const params::ParmsList& list, const char* menu, const char* vector,
                          const math::Vec3f& fallback) {
    const params::Parm* a = list.findParm(menu);
    if (!a || !params::isIntegerValued(a->type) || a->size < 1) {
        return {1, 0, 0};
    }
    return pd::axisDirection(params::readInt(a), params::readVector(list, vector), fallback);
}

// The text, the name in double quotes and a full stop.
TrackedString quotedFailure(const char* text, const TrackedString& name) {
    return TrackedString(text) + "\"" + name + "\".";
}

// Letters, digits and "_", not starting with a digit, and not "P".
bool validAttributeName(const TrackedString& name) {
    if (name.empty() || name == "P" || std::isdigit(static_cast<unsigned char>(name[0]))) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Writes component i of a float parameter only while it is one.
void setFloatComponent(params::ParmsList& list, const char* name, int32_t i, float value) {
    params::Parm* p = list.findParm(name);
    if (p && p->type == params::kTypeFloat && i < p->size) {
        p->setNumeric(i, static_cast<double>(value));
    }
}

// mappedPoints: the output points with a curve, page by page.
void markMappedPoints(pd::PathDeformScratch& s) {
    const int64_t points = static_cast<int64_t>(s.pointCurve.size());
    geo::BitArray& bits = s.mappedPoints.bits;
    s.mappedPoints.resize(points);
    s.mappedPoints.clear();
    bits.markChanged();
    const int64_t pages = (points + geo::BitArray::kPageBits - 1) / geo::BitArray::kPageBits;
    tbb::parallel_for(int64_t{0}, pages, [&](int64_t page) {
        uint64_t words[geo::BitArray::kPageWords] = {};
        const int64_t first = page * geo::BitArray::kPageBits;
        const int64_t last = std::min(first + geo::BitArray::kPageBits, points);
        for (int64_t p = first; p < last; ++p) {
            if (s.pointCurve[p] >= 0) {
                words[(p - first) >> 6] |= uint64_t{1} << (p & 63);
            }
        }
        bits.setPage(page, words, last - first);
    });
}

void setMenu(params::ParmsList& list, const char* name, double value) {
    if (params::Parm* p = list.findParm(name)) {
        p->setNumeric(0, value);
    }
}

}  // namespace

PathDeform::PathDeform(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 2, 1) {
    setInputLabels(kInputLabels, 2);
    setOutputLabels(kOutputLabels, 1);
    declareParms(parms());
}

PathDeform::~PathDeform() = default;

void PathDeform::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

void PathDeform::fail(TrackedString text) {
    errorText() = std::move(text);
    throw CookError{errorText().c_str()};
}

geo::PatternScratch* PathDeform::ensurePatternScratch() {
    return &usePatternScratch();
}

void PathDeform::pressButton(const char* name) {
    if (!name || std::strcmp(name, kInitGeoAlign) != 0) {
        return;
    }
    const geo::Detail* curves = inputGeo(1);
    if (!curves) {
        return;
    }
    pd::PathDeformScratch scratch(strings());
    TrackedString error;
    if (!prepareCurves(scratch, *curves, &error, ensurePatternScratch(), id(), strings())) {
        return;
    }
    if (scratch.curves.empty() || scratch.curves[0].vertexCount == 0) {
        return;
    }
    const geo::Detail& prepared = scratch.curveGeo;
    const int64_t point = prepared.vertexPoint.get(scratch.curves[0].firstVertex, 0);
    const pd::Frame& frame = scratch.frames[point];
    const math::Vec3f position = pd::pointPosition(prepared, point);
    params::ParmsList& list = parms();
    setMenu(list, kGeoControlAxis, 3);
    setMenu(list, kGeoControlUp, 3);
    setMenu(list, kGeoOrigin, 1);
    for (int32_t c = 0; c < 3; ++c) {
        setFloatComponent(list, kGeoAxisVector, c, frame.row(2)[c]);
    }
    for (int32_t c = 0; c < 3; ++c) {
        setFloatComponent(list, kGeoUpVector, c, frame.row(1)[c]);
    }
    for (int32_t c = 0; c < 3; ++c) {
        setFloatComponent(list, kGeoOriginPos, c, position[c]);
    }
}

void PathDeform::cook() {
    const geo::Detail* in = inputGeo(0);
    const geo::Detail* curves = inputGeo(1);
    if (!in || !curves) {
        fail("Not enough sources specified.");
    }
    const params::ParmsList& list = parms();
    if (!params::readToggle(list, kEnableDeformations)) {
        writableOutput() = *in;
        countCook();
        return;
    }
    if (pd::tooManyElements(in->pointCount(), in->vertexCount())) {
        fail("Too many elements.");
    }

    scratch_ = makeTracked<pd::PathDeformScratch>(strings());
    pd::PathDeformScratch& s = *scratch_;
    geo::PatternScratch* patterns = ensurePatternScratch();
    TrackedString error;
    if (!prepareCurves(s, *curves, &error, patterns, id(), strings())) {
        fail(std::move(error));
    }

    s.workGeo = *in;
    bool selectAll = false;
    const TrackedString& group = params::readText(list, kGroup);
    if (!pd::selectDeformed(s, group, params::readInt(list, kGroupType), selectAll, &errorText(), patterns)) {
        throw CookError{errorText().c_str()};
    }

    const math::Vec3f forward = readDirection(list, kGeoControlAxis, kGeoAxisVector, {0, 0, 1});
    const math::Vec3f up = readDirection(list, kGeoControlUp, kGeoUpVector, {0, 1, 0});
    const math::Mat3<float> alignment = pd::alignmentFrame(forward, up);
    pd::alignPositions(s.workGeo, s.pointGroup, alignment);

    const bool usePiece = params::readToggle(list, kUsePiece);
    const TrackedString& pieceAttrib = params::readText(list, kPieceAttrib);
    if (!pd::assignPieces(s, usePiece, pieceAttrib, selectAll)) {
        fail(quotedFailure("Invalid piece attribute ", pieceAttrib));
    }
    pd::measurePieces(s);
    pd::OriginSettings origin;
    origin.custom = params::readInt(list, kGeoOrigin) == 1;
    origin.centerOnCurve = params::readToggle(list, kGeoCenterOnCurve);
    origin.offset = params::readVector(list, kGeoOriginPos);
    pd::placeOrigins(s, origin, alignment);

    captureRigidPieces(s, *in);
    pd::matchPieceCurves(s, usePiece);
    pd::mapCurveRanges(s, readRangeSettings(list, usePiece));

    const bool multi = pd::hasMultipleCopies(s);
    if (multi) {
        const pd::CopyCounts counts = pd::countCopies(s);
        if (pd::tooManyElements(counts.points, counts.vertices)) {
            fail("Too many elements.");
        }
    }
    geo::Detail& out = writableOutput();
    pd::buildCopies(s, out, multi);
    deform(s, out, alignment);
    countCook();
}

geo::Attribute* PathDeform::outputAttribute(geo::Detail& out, const char* toggle, const char* name,
                                            geo::Storage storage) {
    if (!params::readToggle(parms(), toggle)) {
        return nullptr;
    }
    const TrackedString& text = params::readText(parms(), name);
    if (!validAttributeName(text)) {
        fail(quotedFailure("Invalid attribute name ", text));
    }
    geo::AttributeSet& points = out.attributes(geo::AttributeOwner::Point);
    points.remove(text);
    return points.create(text, storage, 1, 0, nullptr);
}

void PathDeform::deform(pd::PathDeformScratch& s, geo::Detail& out, const math::Mat3<float>& alignment) {
    const params::ParmsList& list = parms();
    pd::KernelInputs in;
    KernelRamps ramps;
    readKernelSettings(list, out, s, ramps, in);
    in.uposAttrib = outputAttribute(out, kOutputUpos, kUposAttrib, geo::Storage::Float);
    in.curveNumAttrib = outputAttribute(out, kOutputCurveNum, kCurveNumAttrib, geo::Storage::Int);
    const int64_t points = out.pointCount();
    // The points the kernel finds beyond a curve end that clips.
    const bool clip = in.startBehavior == kClip || in.endBehavior == kClip;
    TrackedVector<uint8_t> beforeStart(clip ? static_cast<size_t>(points) : 0, 0);
    TrackedVector<uint8_t> afterEnd(clip ? static_cast<size_t>(points) : 0, 0);
    in.scratch = &s;
    in.positions = &out.positions();
    in.beforeStart = beforeStart.data();
    in.afterEnd = afterEnd.data();
    in.alignment = alignment;
    const std::string pattern(params::readText(list, kAttribs));
    const bool jacobians = deformattribs::needsJacobians(out, pattern);
    if (jacobians) {
        s.jacobians.resize(static_cast<size_t>(9 * points));
        in.jacobians = s.jacobians.data();
    }
    geo::parallelForPages(points, [&](int64_t first, int64_t last) { pd::deformPoints(in, first, last); });
    out.positions().renewDataId();

    markMappedPoints(s);
    if (jacobians) {
        transformAttributes(s, out, pattern);
    }
    if (params::readToggle(list, kRecomputeN)) {
        geo::ElementGroup affected(nullptr, {}, geo::AttributeOwner::Point, points, false, false);
        deformattribs::recomputeAffectedNormals(out, pattern, s.mappedPoints, affected, s.normalValues,
                                                s.normalScratch, false);
    }
    if (clip) {
        pd::clipCurveEnds(s, out, beforeStart.data(), afterEnd.data(), in.startBehavior == kClip,
                          in.endBehavior == kClip);
    }
}

void PathDeform::transformAttributes(pd::PathDeformScratch& s, geo::Detail& out, const std::string& pattern) {
    const int64_t mapped = s.mappedPoints.memberCount();
    const bool all = mapped == out.pointCount();
    if (!all) {
        s.vertexGroup.resize(out.vertexCount());
        s.vertexGroup.clear();
        for (int64_t v = 0; v < out.vertexCount(); ++v) {
            if (s.mappedPoints.contains(out.vertexPoint.get(v, 0))) {
                s.vertexGroup.add(v);
            }
        }
    }
    deformattribs::transformAttributes(out, pattern, s.jacobians.data(), all ? nullptr : &s.mappedPoints,
                                       all ? nullptr : &s.vertexGroup,
                                       params::readToggle(parms(), kPreserveNLength));
}

void PathDeform::captureRigidPieces(pd::PathDeformScratch& s, const geo::Detail& input) {
    const params::ParmsList& list = parms();
    pd::captureCoordinates(s);
    if (!params::readToggle(list, kRigidEnable)) {
        return;
    }
    const int64_t method = params::readMenu(list, kRigidMethod, 0, 2);
    if (method == kRigidByPieceAttribute) {
        const TrackedString& attrib = params::readText(list, kRigidPieceAttrib);
        if (!pd::rigidByPieceAttribute(s, attrib)) {
            fail(quotedFailure("Invalid rigid piece attribute ", attrib));
        }
    } else if (method == kRigidByGroup) {
        TrackedVector<uint8_t> pointInRigidGroup;
        if (!pd::rigidByGroup(s, params::readText(list, kRigidGroup), params::readInt(list, kRigidGroupType),
                              &errorText(), ensurePatternScratch(), pointInRigidGroup)) {
            throw CookError{errorText().c_str()};
        }
        if (params::readToggle(list, kSoftenEnable)) {
            params::Ramp falloff;
            std::function<double(double)> lookup;
            if (params::readToggle(list, kSoftenEnableRamp)) {
                falloff = params::Ramp::fromParms(list, kSoftenFalloffRamp);
                lookup = [&falloff](double t) {
                    return falloff.lookup(t);
                };
            }
            pd::softenStretch(s, input, pointInRigidGroup, params::readSingle(list, kSoftenRadius), lookup);
        }
    }
}

TrackedPtr<NodeBase> makePathDeform(const NodeArgs& args) {
    return makeSopNode<PathDeform>(args);
}

}  // namespace zv
