/*
 * Replaces metaball points by the polygon surface of their summed field. The selected balls are
 * collected first, and the input is copied without the metaball points that no vertex needs. Then
 * a grid is laid over the balls, swept for polygons and its vertices placed, all in the scratch,
 * before out grows by the new points and polygons. Because the surface is appended behind the kept
 * geometry, its point numbers are the scratch's numbers plus the kept point count p0. Point
 * attributes are blended last, from the input's values, as the ball points may be gone from out.
 */
#include "geo/metaball/convert_meta.h"

#include <algorithm>
#include <string_view>

#include "core/attribute.h"
#include "core/build_subset.h"
#include "core/cook_error.h"
#include "core/cook_stop_work.h"
#include "core/page_attribute.h"
#include "core/subset_plan.h"
#include "core/type_info.h"
#include "geo/metaball/metaball_field.h"
#include "geo/normals/normals.h"

namespace zv::metaball {

namespace {

constexpr const char* kMetaGroup = "metaball";
constexpr const char* kMetaAttributes[] = {"metatransform", "metaweight", "metakernel", "metaexpxy",
                                           "metaexpz"};

bool isMetaballAttributeName(std::string_view name) {
    return std::find(std::begin(kMetaAttributes), std::end(kMetaAttributes), name) !=
           std::end(kMetaAttributes);
}

// The returned view points into text, so it holds only until text is next changed; a caller that
// loops over attributes must finish with one name before asking for the next.
std::string_view attributeName(const geo::Attribute& a, TrackedString& text) {
    text.clear();
    if (a.strings) {
        a.strings->get(a.nameId, text);
    }
    return text;
}

bool isReal(geo::Storage storage) {
    return storage == geo::Storage::Float || storage == geo::Storage::Double;
}

// The balls of the selected metaball points with a usable transform and a
// weight, into s; isMeta marks every selected metaball point.
void collectBalls(const geo::Detail& in, const geo::ElementGroup* selection, ConvertMetaScratch& s,
                  TrackedVector<uint8_t>& isMeta, const CookStop& stop) {
    s.balls.clear();
    s.ballPoints.clear();
    const geo::ElementGroup* metaGroup = in.groupTables[0].find(kMetaGroup);
    if (!metaGroup) {
        return;
    }
    for (int64_t p = 0; p < in.pointCount(); ++p) {
        checkStretch(stop, p);
        if (!metaGroup->contains(p) || !(!selection || selection->contains(p))) {
            continue;
        }
        // Marked before the ball is read, so a point with a singular transform or zero weight is
        // still treated as a metaball and dropped from the output, though it adds nothing to the
        // field.
        isMeta[static_cast<size_t>(p)] = 1;
        Ball ball;
        if (readBall(in, p, ball) && ball.weight != 0) {
            // The two lists grow together: ballPoints[i] is the input point of balls[i], which
            // blendAttributes relies on to line up values with balls.
            s.balls.push_back(ball);
            s.ballPoints.push_back(static_cast<int32_t>(p));
        }
    }
}

// The points of in that some vertex uses.
TrackedVector<uint8_t> usedPoints(const geo::Detail& in) {
    const int64_t points = in.pointCount();
    TrackedVector<uint8_t> used(static_cast<size_t>(points), 0);
    for (int64_t v = 0; v < in.vertexCount(); ++v) {
        const long long q = in.vertexPoint.get(v, 0);
        // A vertex may refer to no valid point; such a number must not index the array.
        if (q >= 0 && q < points) {
            used[static_cast<size_t>(q)] = 1;
        }
    }
    return used;
}

// The input without the metaball points that no vertex uses.
void copyKeptGeometry(geo::Detail& out, const geo::Detail& in, const TrackedVector<uint8_t>& isMeta,
                      const TrackedVector<uint8_t>& used, const CookStop& stop) {
    bool dropAny = false;
    for (size_t p = 0; p < isMeta.size(); ++p) {
        dropAny = dropAny || (isMeta[p] && !used[p]);
    }
    // With nothing to drop, the whole detail is copied and no renumbering is needed.
    if (!dropAny) {
        out = in;
        return;
    }
    geo::SubsetPlan plan;
    // Maps old point numbers to new ones, with -1 for a dropped point: if point 1 of four goes,
    // the map is 0, -1, 1, 2.
    TrackedVector<int32_t> pointMap(isMeta.size(), -1);
    for (size_t p = 0; p < isMeta.size(); ++p) {
        if (!isMeta[p] || used[p]) {
            pointMap[p] = static_cast<int32_t>(plan.pointSources.size());
            plan.pointSources.push_back(static_cast<int32_t>(p));
        }
    }
    plan.pointMap.assign(pointMap.begin(), pointMap.end());
    for (int64_t prim = 0; prim < in.primitiveCount(); ++prim) {
        checkStretch(stop, prim);
        // Every primitive can be kept whole, because a dropped point is by definition used by no
        // vertex.
        geo::appendWholePrimitive(plan, in, prim, pointMap.data());
    }
    geo::buildSubset(out, in, plan);
}

// The metaball group and attributes go once no metaball point is left.
void removeMetaballItems(geo::Detail& out) {
    geo::ElementGroup* group = out.groupTables[0].find(kMetaGroup);
    // Members can remain: metaball points outside the selection, and selected ones that a vertex
    // uses. They still need the group and its attributes.
    if (group && group->memberCount() > 0) {
        return;
    }
    out.groupTables[0].remove(kMetaGroup);
    for (const char* name : kMetaAttributes) {
        out.attributes(geo::AttributeOwner::Point).remove(name);
    }
}

// The grid over the balls' boxes, spaced as the settings ask.
void setUpGrid(ConvertMetaScratch& s, const ConvertSettings& settings) {
    math::Vec3d lo;
    math::Vec3d hi;
    ballBox(s, lo, hi);
    for (int a = 0; a < 3; ++a) {
        const AxisSpacing& spacing = settings.spacing[a];
        // The step matters only without a division count. Written as a negated comparison, the
        // test also refuses a step that is not a number.
        if (!spacing.divisions && !(spacing.step > 0)) {
            throw CookError{"Invalid step size."};
        }
        setUpGridAxis(s, a, lo[a], hi[a], settings.adjustBox, spacing);
    }
    // The grid is completed only when all three axes are set, and the balls are binned only into a
    // completed grid.
    finishGrid(s);
    binBalls(s, settings.stop);
}

void writeVec3Attribute(geo::Attribute& attribute, int64_t firstNew, const TrackedVector<float>& triples) {
    const auto count = static_cast<int64_t>(triples.size() / 3);
    auto* store = std::get_if<geo::PageAttribute<float>>(&attribute.values);
    // Storage other than paged floats is written value by value through the converting setter;
    // paged floats take the parallel route below.
    if (!store) {
        for (int64_t i = 0; i < count; ++i) {
            for (int64_t k = 0; k < 3; ++k) {
                attribute.setFromDouble(firstNew + i, k, triples[static_cast<size_t>(3 * i + k)]);
            }
        }
        return;
    }
    // Whole output pages per task; those before the new points get nothing.
    geo::parallelForPages(firstNew + count, [&](int64_t begin, int64_t end) {
        store->writePageRange(std::max(begin, firstNew), end, [&](int64_t b, int64_t e, float* values) {
            for (int64_t i = b; i < e; ++i) {
                for (int64_t k = 0; k < 3; ++k) {
                    // values is indexed from the start of its page, hence the mask, while triples
                    // starts at the first new point: with firstNew = 1000, point 1000 takes
                    // triples 0 to 2.
                    values[(i & geo::kPageMask) * 3 + k] =
                        triples[static_cast<size_t>(3 * (i - firstNew) + k)];
                }
            }
        });
    });
}

// The surface's polygons and positions after the kept geometry, with normals
// on request; kept points without normals get those of their own geometry.
void appendSurface(geo::Detail& out, const ConvertMetaScratch& s, bool normals,
                   const TrackedVector<float>& keptNormals, const CookStop& stop) {
    // The old counts must be read before the resize, as they are the offsets of everything
    // appended below.
    const int64_t p0 = out.pointCount();
    const int64_t w0 = out.vertexCount();
    const int64_t r0 = out.primitiveCount();
    out.setPointCount(p0 + static_cast<int64_t>(s.vertexKeys.size()));
    out.setVertexAndPrimitiveCounts(w0 + static_cast<int64_t>(s.polygonVertices.size()),
                                    r0 + static_cast<int64_t>(s.polygonSizes.size()));
    int64_t first = w0;
    for (size_t i = 0; i < s.polygonSizes.size(); ++i) {
        checkStretch(stop, static_cast<int64_t>(i));
        // Polygons take consecutive vertex runs: with w0 = 10 and sizes 3 and 4, they start at 10
        // and 13.
        out.setPrimitive(r0 + static_cast<int64_t>(i), first, s.polygonSizes[i], true);
        first += s.polygonSizes[i];
    }
    for (size_t j = 0; j < s.polygonVertices.size(); ++j) {
        checkStretch(stop, static_cast<int64_t>(j));
        out.setVertexPoint(w0 + static_cast<int64_t>(j), p0 + s.polygonVertices[j]);
    }
    writeVec3Attribute(*out.P(), p0, s.positions);
    if (normals) {
        geo::Attribute* n = out.addAttribute(geo::AttributeOwner::Point, "N", geo::Storage::Float, 3,
                                             geo::kTypeInfoNormal, nullptr);
        writeVec3Attribute(*n, p0, s.normals);
        // The kept normals belong to points 0 onwards, in front of the new ones; the list is empty
        // when none were computed, and the loop then does nothing.
        for (size_t i = 0; i < keptNormals.size(); ++i) {
            n->setFromDouble(static_cast<int64_t>(i / 3), static_cast<int64_t>(i % 3), keptNormals[i]);
        }
    }
}

// The input's real point attributes, but for "P", a new "N" and the metaball
// attributes, blended from the balls onto the new points of out that hold
// them as reals.
void blendAttributes(geo::Detail& out, const geo::Detail& in, const ConvertMetaScratch& s, bool normals,
                     int64_t p0, const CookStop& stop) {
    const auto newPoints = static_cast<int64_t>(s.vertexKeys.size());
    TrackedString name;
    TrackedVector<double> values;
    for (const TrackedPtr<geo::Attribute>& live : in.attributes(geo::AttributeOwner::Point).live) {
        const geo::Attribute& a = *live;
        const std::string_view attrName = attributeName(a, name);
        if (attrName.empty() || !isReal(a.storage) || attrName == "P" || (normals && attrName == "N") ||
            isMetaballAttributeName(attrName)) {
            continue;
        }
        // The attribute is looked up again in out because it may be absent there; only one that is
        // present and real can take blended values.
        geo::Attribute* target = out.findAttribute(geo::AttributeOwner::Point, attrName);
        if (!target || !isReal(target->storage)) {
            continue;
        }
        // If the two tuple sizes differ, only the components both have are blended.
        const int64_t t = std::min(a.tupleSize, target->tupleSize);
        values.clear();
        // Values are laid out ball by ball, t at a time: two balls with a three-component
        // attribute give six numbers.
        for (int32_t point : s.ballPoints) {
            for (int64_t k = 0; k < t; ++k) {
                values.push_back(a.getAsDouble(point, k));
            }
        }
        blendBallAttribute(s, *target, p0, newPoints, t, values, stop);
    }
}

}  // namespace

void convertMetaballs(geo::Detail& out, const geo::Detail& in, const geo::ElementGroup* selection,
                      const ConvertSettings& settings, ConvertMetaScratch& s) {
    TrackedVector<uint8_t> isMeta(static_cast<size_t>(in.pointCount()), 0);
    collectBalls(in, selection, s, isMeta, settings.stop);
    copyKeptGeometry(out, in, isMeta, usedPoints(in), settings.stop);
    // Without the group in the input, attributes that merely share the metaball names are left
    // alone.
    if (in.groupTables[0].find(kMetaGroup)) {
        removeMetaballItems(out);
    }
    if (s.balls.empty()) {
        return;
    }

    setUpGrid(s, settings);
    // Taken after the copy, so that it counts the kept points rather than the input's.
    const int64_t p0 = out.pointCount();
    sweep(s, p0, settings.expectedPoints, settings.stop);
    releaseSweepBuffers(s);
    // Checked before out is resized, so a failure leaves just the kept geometry there. The largest
    // total that passes is 2147483647.
    if (p0 + static_cast<int64_t>(s.vertexKeys.size()) >= kMaxPoints) {
        throw CookError{"Too many points."};
    }
    placeVertices(s, settings.normals, settings.stop);

    TrackedVector<float> keptNormals;
    // Computed while out still holds only kept geometry; after appendSurface the new polygons
    // would be part of it. Existing point or vertex normals make this step unnecessary.
    if (settings.normals && p0 > 0 && !out.findAttribute(geo::AttributeOwner::Point, "N") &&
        !out.findAttribute(geo::AttributeOwner::Vertex, "N")) {
        geo::normals::NormalScratch normalScratch;
        geo::normals::computePointNormals(out, 1, keptNormals, normalScratch);
    }
    appendSurface(out, s, settings.normals, keptNormals, settings.stop);
    blendAttributes(out, in, s, settings.normals, p0, settings.stop);
}

}  // namespace zv::metaball
