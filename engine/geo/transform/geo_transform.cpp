/*
 * Applies one 4x4 matrix to the selected part of a Detail. transformDetail derives the forms of
 * the matrix once, resolves the selection into the scratch groups, plans what happens to the "N"
 * attributes, then transforms every matching floating attribute page by page. Normals planned for
 * recomputation are left out of that loop and handed to refreshNormals, which runs last and so
 * sees the transformed values. A rejected selection returns before any attribute value has
 * changed.
 */
#include "geo/transform/geo_transform.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "core/attribute.h"
#include "core/group_type_selection.h"
#include "core/math/mat3.h"
#include "core/math/quaternion.h"
#include "core/name_pattern.h"
#include "core/type_info.h"
#include "geo/transform/geo_transform_normals.h"
#include "geo/transform/geo_transform_pages.h"

namespace zv {

namespace {

using geo::AttributeOwner;

enum class Rule { None, Point, HPoint, Vector, Normal, Quaternion, Matrix3, Matrix4 };

// Storage is not looked at here; transformDetail tests it separately. No rule accepts more than 16
// components, which the fixed buffer in transformValues relies on.
Rule ruleOf(int32_t typeInfo, int64_t tupleSize) {
    switch (typeInfo) {
        case geo::kTypeInfoPoint:
            return tupleSize == 3 ? Rule::Point : Rule::None;
        case geo::kTypeInfoHPoint:
            return tupleSize == 4 ? Rule::HPoint : Rule::None;
        case geo::kTypeInfoVector:
            return tupleSize == 3 ? Rule::Vector : Rule::None;
        case geo::kTypeInfoNormal:
            return tupleSize == 3 ? Rule::Normal : Rule::None;
        case geo::kTypeInfoQuaternion:
            return tupleSize == 4 ? Rule::Quaternion : Rule::None;
        case geo::kTypeInfoMatrix3:
            return tupleSize == 9 ? Rule::Matrix3 : Rule::None;
        case geo::kTypeInfoMatrix:
            return tupleSize == 16 ? Rule::Matrix4 : Rule::None;
        default:
            return Rule::None;
    }
}

// The matrix in the forms the rules use.
struct Forms {
    math::Mat4 m;
    math::Mat3<double> linear;
    math::Vec3<double> translate;
    // Inverse transpose of the linear part, for row vectors. A mirror keeps its sign: under
    // diag(1, 1, -1) the normal (0, 0, 1) becomes (0, 0, -1).
    math::Mat3<double> normal;
    math::Quat rotation;
    bool preserveNormalLength;
};

Forms formsOf(const math::Mat4& m, bool preserveNormalLength) {
    Forms f;
    f.m = m;
    f.linear = math::linear3(m);
    // Values are row vectors, so the translation sits in the last row, elements 12 to 14.
    f.translate = {m.m[12], m.m[13], m.m[14]};
    f.normal = math::transposed(math::inverse(f.linear));
    f.rotation = math::quaternionOf(math::polarRotation(f.linear));
    f.preserveNormalLength = preserveNormalLength;
    return f;
}

math::Vec3<double> row3(const double* v) {
    return {v[0], v[1], v[2]};
}

void store3(double* v, const math::Vec3<double>& r) {
    v[0] = r.x;
    v[1] = r.y;
    v[2] = r.z;
}

// Works in place on a value widened to double. Each case reads its input completely before storing
// over it.
void apply(Rule rule, const Forms& f, double* v) {
    switch (rule) {
        case Rule::Point:
        case Rule::HPoint:
            // Only the first three components change. A four-component value keeps its weight, and
            // the translation is not scaled by it: (1, 2, 3, 2) moved by (1, 0, 0) becomes (2, 2,
            // 3, 2).
            store3(v, row3(v) * f.linear + f.translate);
            return;
        case Rule::Vector:
            store3(v, row3(v) * f.linear);
            return;
        case Rule::Normal: {
            const math::Vec3<double> n = row3(v);
            math::Vec3<double> r = n * f.normal;
            const double l2 = math::lengthSquared(r);
            // Under a uniform scale of 2 the normal (0, 0, 1) first becomes (0, 0, 0.5); the
            // factor 1 / 0.5 brings it back to length 1. A zero result is stored as it is, since
            // it cannot be rescaled.
            if (f.preserveNormalLength && l2 > 0) {
                r *= math::length(n) / std::sqrt(l2);
            }
            store3(v, r);
            return;
        }
        case Rule::Quaternion: {
            // The rotation is the left operand; quaternion products do not commute, so swapping
            // the two would give another orientation.
            const math::Quat q = math::multiply(f.rotation, math::Quat{v[0], v[1], v[2], v[3]});
            v[0] = q.x;
            v[1] = q.y;
            v[2] = q.z;
            v[3] = q.w;
            return;
        }
        case Rule::Matrix3:
            for (int i = 0; i < 3; ++i) {
                store3(v + 3 * i, row3(v + 3 * i) * f.linear);
            }
            return;
        case Rule::Matrix4:
            for (int i = 0; i < 4; ++i) {
                // All four columns read the whole row, so the result is kept aside until the row
                // is done.
                double r[4];
                for (int c = 0; c < 4; ++c) {
                    r[c] = v[4 * i] * f.m.m[c] + v[4 * i + 1] * f.m.m[4 + c] + v[4 * i + 2] * f.m.m[8 + c] +
                           v[4 * i + 3] * f.m.m[12 + c];
                }
                std::copy(r, r + 4, v + 4 * i);
            }
            return;
        case Rule::None:
            return;
    }
}

// Whether any bit of [begin, end) is set; begin is page-aligned.
bool anySet(const geo::BitArray& bits, int64_t begin, int64_t end) {
    // Needs begin < end. The last word is masked when end falls inside it: for end = 130 that is
    // word 2, of which only bits 0 and 1 (elements 128 and 129) count.
    for (int64_t w = begin >> 6; w <= (end - 1) >> 6; ++w) {
        uint64_t word = bits.word(w);
        if (w == (end - 1) >> 6 && (end & 63) != 0) {
            word &= ~(geo::BitArray::kAllSet << (end & 63));
        }
        if (word != 0) {
            return true;
        }
    }
    return false;
}

// Transforms the members of `members` (every element when null), page by
// page; pages without a member are not touched.
template <class T>
void transformValues(geo::PageAttribute<T>& store, const geo::ElementGroup* members, Rule rule,
                     const Forms& f) {
    const int64_t tuple = store.tupleSize();
    geo::parallelForPages(store.size(), [&](int64_t first, int64_t last) {
        for (int64_t page = first; page < last; page += geo::kPageSize) {
            const int64_t end = std::min(page + geo::kPageSize, last);
            // Tested before modifyPageRange, so that a page without members is not opened for
            // modification.
            if (members && !anySet(members->bits, page, end)) {
                continue;
            }
            geo::modifyPageRange(store, page, end, [&](int64_t b, int64_t e, T* values) {
                const auto one = [&](int64_t i) {
                    // values points at the page, so the element number is reduced to its place
                    // within the page.
                    T* element = values + (i & geo::kPageMask) * tuple;
                    // Room for the largest rule, a 4x4 matrix. Floats are computed in double and
                    // rounded once, on the way back.
                    double v[16];
                    for (int64_t c = 0; c < tuple; ++c) {
                        v[c] = static_cast<double>(element[c]);
                    }
                    apply(rule, f, v);
                    for (int64_t c = 0; c < tuple; ++c) {
                        element[c] = static_cast<T>(v[c]);
                    }
                };
                if (members) {
                    members->bits.forEachSetBit(b, e, one);
                } else if (rule == Rule::Point && tuple == 3) {
                    // The point rule inline, as apply computes it.
                    for (int64_t i = b; i < e; ++i) {
                        // Must stay in step with the Point case of apply, or a point would move
                        // differently depending on whether it was reached through a group or as
                        // part of the whole.
                        T* element = values + (i & geo::kPageMask) * 3;
                        const math::Vec3<double> v{static_cast<double>(element[0]),
                                                   static_cast<double>(element[1]),
                                                   static_cast<double>(element[2])};
                        const math::Vec3<double> r = v * f.linear + f.translate;
                        element[0] = static_cast<T>(r.x);
                        element[1] = static_cast<T>(r.y);
                        element[2] = static_cast<T>(r.z);
                    }
                } else {
                    for (int64_t i = b; i < e; ++i) {
                        one(i);
                    }
                }
            });
        }
    });
}

// The scratch groups outlive a call, so the order flag and bits of the previous one must go, and
// the size must fit the current detail.
void resetGroup(geo::ElementGroup& group, int64_t count) {
    group.setOrdered(false);
    group.bits.reset(count);
}

bool isFloating(const geo::Attribute& a) {
    return a.storage == geo::Storage::Float || a.storage == geo::Storage::Double;
}

}  // namespace

// The groups start with no elements; transformDetail sizes the vertex and primitive ones to the
// detail on each call.
XformScratch::XformScratch()
    : selectedPoints(nullptr, {}, AttributeOwner::Point, 0, false, false),
      selectedVertices(nullptr, {}, AttributeOwner::Vertex, 0, false, false),
      selectedPrims(nullptr, {}, AttributeOwner::Primitive, 0, false, false),
      affectedPoints(nullptr, {}, AttributeOwner::Point, 0, false, false) {}

bool transformDetail(geo::Detail& detail, const math::Mat4& xform, const XformTarget& target,
                     XformScratch& scratch, TrackedString& error, geo::PatternScratch& patterns) {
    const Forms forms = formsOf(xform, target.preserveNormalLength);
    bool allPoints = false;
    bool byPrimitives = false;
    if (!selectXformPoints(detail, target.group, target.groupType, scratch.selectedPoints, allPoints,
                           byPrimitives, error, patterns)) {
        return false;
    }

    resetGroup(scratch.selectedVertices, detail.vertexCount());
    resetGroup(scratch.selectedPrims, detail.primitiveCount());
    if (byPrimitives) {
        // Values outside 2 to 4 fall back to 0 before the cast: 3 stays 3, while 1 or 7 becomes 0.
        const int t = target.groupType >= 2 && target.groupType <= 4 ? target.groupType : 0;
        const auto type = static_cast<geo::GroupTypeParm>(t);
        bool blank = false;
        // The same pattern is evaluated twice, once for primitives and once for vertices, because
        // each owner's attributes are later filtered by their own group.
        geo::selectElements(detail, target.group, type, AttributeOwner::Primitive, scratch.selectedPrims,
                            blank, nullptr, &patterns);
        geo::selectElements(detail, target.group, type, AttributeOwner::Vertex, scratch.selectedVertices,
                            blank, nullptr, &patterns);
    }
    // Also true when a group happens to contain every point. It only steers the normal plan; the
    // loop below goes by allPoints.
    const bool allSelected = allPoints || scratch.selectedPoints.memberCount() == detail.pointCount();

    const geo::Attribute* pointN = detail.findAttribute(AttributeOwner::Point, "N");
    const bool pointNCounts =
        pointN && isFloating(*pointN) && pointN->typeInfo == geo::kTypeInfoNormal && pointN->tupleSize == 3;
    const geo::Attribute* vertexN = detail.findAttribute(AttributeOwner::Vertex, "N");
    const bool vertexNCounts = vertexN && vertexN->storage != geo::Storage::String && vertexN->tupleSize == 3;
    xform_detail::NormalPlan plan;
    plan.recomputePointN = target.updateNormals && pointNCounts;
    // Set only for a partial selection, and never together with recomputePointN, so a point normal
    // gets at most one of the two treatments.
    plan.affectedPointN = pointNCounts && !allSelected && !plan.recomputePointN &&
                          target.updateAffectedNormals && geo::matchAttribPattern(target.attribs, "N", true);
    plan.recomputeVertexN = target.updateNormals && vertexNCounts;
    plan.affectedVertexN =
        vertexNCounts && !allSelected && !target.updateNormals && target.updateAffectedNormals;

    const geo::ElementGroup* selections[4] = {&scratch.selectedPoints, &scratch.selectedVertices,
                                              &scratch.selectedPrims, nullptr};
    // Indexed by owner. A selection made through points reaches point attributes only; otherwise
    // all four owners are visited. Owner 3 has no group, so its attributes are transformed whole.
    const int owners = allPoints || byPrimitives ? 4 : 1;
    TrackedString name;
    for (int o = 0; o < owners; ++o) {
        const auto owner = static_cast<AttributeOwner>(o);
        const geo::ElementGroup* members = allPoints ? nullptr : selections[o];
        for (const TrackedPtr<geo::Attribute>& a : detail.attributes(owner).live) {
            const Rule rule = ruleOf(a->typeInfo, a->tupleSize);
            if (!isFloating(*a) || rule == Rule::None || !detail.strings() ||
                !detail.strings()->get(a->nameId, name) ||
                !geo::matchAttribPattern(target.attribs, name, true)) {
                continue;
            }
            // Transforming these would be wasted work, as the plan has them recomputed afterwards.
            if (name == "N" && ((owner == AttributeOwner::Point && plan.recomputePointN) ||
                                (owner == AttributeOwner::Vertex && plan.recomputeVertexN))) {
                continue;
            }
            std::visit(
                [&](auto& store) {
                    using T = typename std::decay_t<decltype(store)>::ValueType;
                    // The visitor is compiled for every storage in the variant; this keeps the
                    // arithmetic out of the non-floating ones, which isFloating has already ruled
                    // out at run time.
                    if constexpr (std::is_floating_point_v<T>) {
                        transformValues(store, members, rule, forms);
                    }
                },
                a->values);
        }
    }

    xform_detail::refreshNormals(detail, plan, scratch);
    return true;
}

}  // namespace zv
