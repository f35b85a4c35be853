/*
 * Carries direction-like point and vertex attributes through a deformation given as one Jacobian
 * per point, and rebuilds point normals around the points that moved. needsJacobians and
 * transformAttributes filter by the same kind and name tests, so the first tells whether the
 * second would find work. transformAttributes resolves the storage type and hands the values to
 * transformStore, which runs over pages in parallel and picks a path by kind.
 * recomputeAffectedNormals uses no Jacobians: it works from the geometry as it finds it, so the
 * deformed positions must be in place first.
 */
#include "geo/deform/deform_attribs.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

#include "core/attribute.h"
#include "core/name_pattern.h"
#include "core/page_attribute.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "geo/transform/attrib_xform.h"
#include "geo/transform/geo_transform_pages.h"

namespace zv::deformattribs {

namespace {

using geo::Attribute;
using geo::AttributeOwner;
using geo::AttribXform;
using geo::XformKind;

// The kind an attribute of this owner follows a deformation by; None for
// everything the deformer does not carry (positions included).
XformKind deformKind(AttributeOwner owner, const Attribute& a) {
    if (owner != AttributeOwner::Point && owner != AttributeOwner::Vertex) {
        return XformKind::None;
    }
    const XformKind kind = geo::xformKindOf(a.storage, a.typeInfo, a.tupleSize);
    return kind == XformKind::Point || kind == XformKind::HPoint ? XformKind::None : kind;
}

// The attribute's name; empty without a string table or a resolvable id.
std::string nameOf(const geo::Detail& geometry, const Attribute& a) {
    std::string name;
    if (const StringsTable* strings = geometry.strings()) {
        if (!strings->get(a.nameId, name)) {
            name.clear();
        }
    }
    return name;
}

bool selected(const geo::Detail& geometry, const Attribute& a, const std::string& pattern) {
    return geo::matchAttribPattern(pattern, nameOf(geometry, a), true);
}

// A null group stands for every element. The size test comes first, so an index past the end of a
// shorter group counts as outside and contains is not asked about it.
bool isMember(const geo::ElementGroup* group, int64_t i) {
    return !group || (i < group->bits.size() && group->contains(i));
}

// One value other than a vector through the record of its point's Jacobian,
// in single precision.
void transformValue(XformKind kind, const float* jacobian, bool keepNormalLength, const float* in,
                    float* out) {
    double xform[12] = {};
    std::copy(jacobian, jacobian + 9, xform);
    if (kind == XformKind::Normal) {
        // Only the normal matrix of the record is needed.
        float normalMatrix[9];
        geo::normalMatrixOf(xform, normalMatrix);
        geo::transformNormal(normalMatrix, in, out, keepNormalLength);
        return;
    }
    AttribXform<float> record;
    record.prepare(xform, 0, true, kind);
    record.apply(kind, true, in, out);
}

// Vectors b .. e of one page by their points' Jacobians, in single
// precision: the record's linear part is the Jacobian itself.
template <class T>
void transformVectors(T* values, int64_t b, int64_t e, const geo::ElementGroup* members,
                      const geo::PageAttribute<long long>* vertexPoint, const float* jacobians) {
    for (int64_t i = b; i < e; ++i) {
        if (!isMember(members, i)) {
            continue;
        }
        // A vertex borrows the matrix of its point, so vertices that share a point turn alike; a
        // point indexes the array directly.
        const float* j = jacobians + 9 * (vertexPoint ? vertexPoint->get(i, 0) : i);
        T* v = values + (i & geo::kPageMask) * 3;
        // The input is copied first because the result overwrites it in place. With rows (0,1,0),
        // (-1,0,0), (0,0,1) the vector (1,2,0) becomes (-2,1,0): x is 2 * -1 and y is 1 * 1.
        const float in[3] = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
        for (int c = 0; c < 3; ++c) {
            v[c] = static_cast<T>(in[0] * j[c] + in[1] * j[3 + c] + in[2] * j[6 + c]);
        }
    }
}

// Float point normals b .. e of one page: all at once without a group, one
// by one for its members otherwise.
void transformPointNormals(float* values, int64_t b, int64_t e, const geo::ElementGroup* members,
                           const float* jacobians, bool keepNormalLength) {
    if (!members) {
        // Jacobians are indexed by the point's number in the whole geometry, values by its place
        // in the page; both runs are contiguous, so one call can take the range.
        geo::transformNormals(jacobians + 9 * b, values + (b & geo::kPageMask) * 3, e - b, keepNormalLength);
        return;
    }
    members->bits.forEachSetBit(b, e, [&](int64_t i) {
        geo::transformNormals(jacobians + 9 * i, values + (i & geo::kPageMask) * 3, 1, keepNormalLength);
    });
}

// Transforms the members' values of one attribute in place. Tasks share the group, the vertex map
// and the Jacobians for reading and write to separate pages.
template <class T>
void transformStore(geo::PageAttribute<T>& store, int64_t count, XformKind kind,
                    const geo::ElementGroup* members, const geo::PageAttribute<long long>* vertexPoint,
                    const float* jacobians, bool keepNormalLength) {
    const int64_t tuple = store.tupleSize();
    geo::parallelForPages(count, [&](int64_t first, int64_t last) {
        for (int64_t page = first; page < last; page += geo::kPageSize) {
            const int64_t end = std::min(page + geo::kPageSize, last);
            // This test precedes modifyPageRange, so a page without members is not opened for
            // writing.
            if (members && members->bits.countRange(page, end) == 0) {
                continue;
            }
            geo::modifyPageRange(store, page, end, [&](int64_t b, int64_t e, T* values) {
                if (kind == XformKind::Vector) {
                    transformVectors(values, b, e, members, vertexPoint, jacobians);
                    return;
                }
                // The bulk path needs float storage and Jacobians in element order; vertex normals
                // and double normals go through the loop below. The test is constexpr because a
                // double pointer could not be passed to transformPointNormals.
                if constexpr (std::is_same_v<T, float>) {
                    if (kind == XformKind::Normal && !vertexPoint) {
                        transformPointNormals(values, b, e, members, jacobians, keepNormalLength);
                        return;
                    }
                }
                for (int64_t i = b; i < e; ++i) {
                    if (!isMember(members, i)) {
                        continue;
                    }
                    const int64_t point = vertexPoint ? vertexPoint->get(i, 0) : i;
                    T* element = values + (i & geo::kPageMask) * tuple;
                    // Sixteen floats hold the largest tuple, a 4x4 matrix. Separate buffers keep
                    // the input whole while the result is written, and double values are narrowed
                    // here and widened again on the way back.
                    float in[16];
                    float out[16];
                    for (int64_t c = 0; c < tuple; ++c) {
                        in[c] = static_cast<float>(element[c]);
                    }
                    transformValue(kind, jacobians + 9 * point, keepNormalLength, in, out);
                    for (int64_t c = 0; c < tuple; ++c) {
                        element[c] = static_cast<T>(out[c]);
                    }
                }
            });
        }
    });
}

// Sets the point bits of every qualifying primitive; one 64-bit word per 64 points.
void markAffectedPoints(const geo::Detail& geometry, const geo::ElementGroup& deformed, bool boundaryOnly,
                        TrackedVector<uint64_t>& words) {
    const int64_t primitives = geometry.primitiveCount();
    // The loop is serial because primitives share points: two tasks could otherwise set bits in
    // the same word at once.
    for (int64_t p = 0; p < primitives; ++p) {
        const geo::PrimitiveInfo info = geometry.primitiveInfo(p);
        bool inside = false;
        bool outside = false;
        for (int32_t k = 0; k < info.vertexCount; ++k) {
            if (isMember(&deformed, geometry.vertexPoint.get(info.start + k, 0))) {
                inside = true;
            } else {
                outside = true;
            }
        }
        // A primitive with no deformed point kept its shape. With boundaryOnly a primitive lying
        // wholly inside is passed over as well; a triangle with one deformed corner of three
        // qualifies either way.
        if (!inside || (boundaryOnly && !outside)) {
            continue;
        }
        // Every corner is marked, undeformed ones too, because the primitive's changed shape can
        // alter the normal at each of them.
        for (int32_t k = 0; k < info.vertexCount; ++k) {
            const int64_t point = geometry.vertexPoint.get(info.start + k, 0);
            // Point 70 sets bit 6 of word 1, as 70 >> 6 is 1 and 70 & 63 is 6. A point shared by
            // several primitives just has the same bit set again.
            words[static_cast<size_t>(point >> 6)] |= uint64_t{1} << (point & 63);
        }
    }
}

// Copies the normals of the affected points into the attribute; the other points keep what they
// had. The source array covers the whole geometry, so it is indexed by point number.
template <class T>
void writeNormals(geo::PageAttribute<T>& store, const geo::ElementGroup& affected,
                  const TrackedVector<float>& normals) {
    geo::parallelForPages(store.size(), [&](int64_t first, int64_t last) {
        for (int64_t page = first; page < last; page += geo::kPageSize) {
            const int64_t end = std::min(page + geo::kPageSize, last);
            if (affected.bits.countRange(page, end) == 0) {
                continue;
            }
            geo::modifyPageRange(store, page, end, [&](int64_t b, int64_t e, T* values) {
                affected.bits.forEachSetBit(b, e, [&](int64_t i) {
                    T* n = values + (i & geo::kPageMask) * 3;
                    for (int c = 0; c < 3; ++c) {
                        n[c] = static_cast<T>(normals[static_cast<size_t>(3 * i + c)]);
                    }
                });
            });
        }
    });
}

}  // namespace

bool needsJacobians(const geo::Detail& geometry, const std::string& pattern) {
    for (const AttributeOwner owner : {AttributeOwner::Point, AttributeOwner::Vertex}) {
        for (const auto& a : geometry.attributes(owner).live) {
            if (deformKind(owner, *a) != XformKind::None && selected(geometry, *a, pattern)) {
                return true;
            }
        }
    }
    return false;
}

void transformAttributes(geo::Detail& geometry, const std::string& pattern, const float* jacobians,
                         const geo::ElementGroup* points, const geo::ElementGroup* vertices,
                         bool keepNormalLength) {
    for (const AttributeOwner owner : {AttributeOwner::Point, AttributeOwner::Vertex}) {
        const bool isVertex = owner == AttributeOwner::Vertex;
        const geo::ElementGroup* members = isVertex ? vertices : points;
        const geo::PageAttribute<long long>* vertexPoint = isVertex ? &geometry.vertexPoint : nullptr;
        const int64_t count = geometry.attributes(owner).elementCount;
        for (const auto& a : geometry.attributes(owner).live) {
            const XformKind kind = deformKind(owner, *a);
            if (kind == XformKind::None || !selected(geometry, *a, pattern)) {
                continue;
            }
            if (a->storage == geo::Storage::Float) {
                transformStore(std::get<geo::PageAttribute<float>>(a->values), count, kind, members,
                               vertexPoint, jacobians, keepNormalLength);
            } else {
                // Every kind other than None is expected to come with float or double storage;
                // std::get throws if another storage gets this far.
                transformStore(std::get<geo::PageAttribute<double>>(a->values), count, kind, members,
                               vertexPoint, jacobians, keepNormalLength);
            }
        }
    }
}

void recomputeAffectedNormals(geo::Detail& geometry, const std::string& pattern,
                              const geo::ElementGroup& deformed, geo::ElementGroup& affected,
                              TrackedVector<float>& normals, geo::normals::NormalScratch& scratch,
                              bool boundaryOnly) {
    const StringsTable* strings = geometry.strings();
    if (!strings || strings->find("N") < 0) {
        return;
    }
    Attribute* n = geometry.findAttribute(AttributeOwner::Point, "N");
    if (!n || (n->storage != geo::Storage::Float && n->storage != geo::Storage::Double) ||
        n->typeInfo != geo::kTypeInfoNormal || n->tupleSize != 3 ||
        !geo::matchAttribPattern(pattern, "N", true)) {
        return;
    }
    // Normals are computed for the whole geometry, though just the affected points are written
    // below; a point's normal also depends on neighbouring primitives that were not deformed.
    geo::normals::computePointNormals(geometry, 1, normals, scratch);

    const int64_t pointCount = geometry.pointCount();
    // The count rounds up to whole words: 130 points give 193 >> 6, which is 3. The spare bits of
    // the last word stay zero because marking uses existing point numbers.
    TrackedVector<uint64_t> words(static_cast<size_t>((pointCount + 63) >> 6), 0);
    markAffectedPoints(geometry, deformed, boundaryOnly, words);
    affected.setOrdered(false);
    affected.bits.reset(pointCount);
    affected.bits.markChanged();
    for (int64_t page = 0; page * geo::BitArray::kPageWords < static_cast<int64_t>(words.size()); ++page) {
        // The last page may be short, so its bit count is cut to the points that remain. Without
        // points there are no words and the loop does not run.
        const int64_t bits = std::min<int64_t>(pointCount - page * geo::BitArray::kPageWords * 64,
                                               geo::BitArray::kPageWords * 64);
        affected.bits.setPage(page, words.data() + page * geo::BitArray::kPageWords, bits);
    }

    if (n->storage == geo::Storage::Float) {
        writeNormals(std::get<geo::PageAttribute<float>>(n->values), affected, normals);
    } else {
        writeNormals(std::get<geo::PageAttribute<double>>(n->values), affected, normals);
    }
}

}  // namespace zv::deformattribs
