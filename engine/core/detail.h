#pragma once

// The geometry container: points, vertices, primitives and the detail
// element, their attributes, groups and edge groups, and nine paged topology
// and curve tables. Element counts are those of the point, vertex and
// primitive attribute sets; the detail count is always 1.
//
// Vertex v refers to point vertexPoint[v]. Primitive p owns primVertexCount[p]
// consecutive vertices from primStart[p]; primClosed[p] not 0 means closed.
// Curve primitives keep their kind, order and a run of knots in knots. The
// container has curve data when knots holds at least one value; without it
// every primitive is a polygon.

#include <array>
#include <cstdint>
#include <string_view>

#include "core/attribute_set.h"
#include "core/edge_group_table.h"
#include "core/element_group_table.h"
#include "core/math/bbox3.h"
#include "core/memory_tracker.h"
#include "core/page_attribute.h"
#include "core/strings_table.h"

namespace zv::geo {

enum class PrimitiveType : int32_t { Polygon = 0, Nurbs = 1, Bezier = 2 };

struct PrimitiveInfo {
    int64_t start;
    int32_t vertexCount;
    bool closed;
};

using Signature = TrackedVector<uint64_t>;
using TopologySignature = std::array<uint64_t, 11>;

class Detail {
public:
    // An empty container on strings with the point attribute "P" (3 floats).
    explicit Detail(StringsTable* strings);
    Detail(const Detail&) = delete;
    ~Detail();

    // Copies every live attribute, group and edge group and shares every
    // page; the target's retired items stay as they were.
    Detail& operator=(const Detail& source);
    // Takes over the source's attributes, groups and edge groups and shares
    // its topology pages; the source is then only fit to be destroyed or
    // cleared.
    Detail& operator=(Detail&& source);
    // As newly constructed on the same strings table.
    void clear();

    StringsTable* strings() const noexcept { return attributeSets[0].strings; }
    int64_t pointCount() const noexcept { return attributeSets[0].elementCount; }
    int64_t vertexCount() const noexcept { return attributeSets[1].elementCount; }
    int64_t primitiveCount() const noexcept { return attributeSets[2].elementCount; }
    // The point attribute "P".
    Attribute* P() const;
    bool hasCurveData() const noexcept { return knots.size() >= 1; }

    // The set of an owner; any value other than 1, 2 or 3 is the point set.
    AttributeSet& attributes(AttributeOwner owner) noexcept { return attributeSets[setIndex(owner)]; }
    const AttributeSet& attributes(AttributeOwner owner) const noexcept {
        return attributeSets[setIndex(owner)];
    }

    // The live attribute of that name, or null.
    Attribute* findAttribute(AttributeOwner owner, std::string_view name) const;
    // Finds or creates; a mismatch in storage or tuple size retires the old
    // attribute. Point "P" is returned unchanged.
    Attribute* addAttribute(AttributeOwner owner, std::string_view name, Storage storage, int64_t tupleSize,
                            int32_t typeInfo, const double* defaults);
    // Finds or creates; a mismatch is converted in place, keeping the values
    // of the shared components. Point "P" is returned unchanged.
    Attribute* changeAttribute(AttributeOwner owner, std::string_view name, Storage storage,
                               int64_t tupleSize, int32_t typeInfo, const double* defaults);
    // A new empty group, or null for a bad owner or name or a name taken by a
    // live group. Names are letters, digits and "_", not starting with a digit.
    ElementGroup* addGroup(AttributeOwner owner, std::string_view name, bool ordered, bool internal);

    // True when the count grew.
    bool setPointCount(int64_t n);
    // True when a count grew or a topology table had to enlarge.
    bool setVertexAndPrimitiveCounts(int64_t vertices, int64_t primitives);

    PrimitiveInfo primitiveInfo(int64_t p) const;
    void setPrimitive(int64_t p, int64_t start, int32_t vertexCount, bool closed);
    // Appends the knots; earlier knots of p stay unreferenced in knots.
    void setCurvePrimitive(int64_t p, int32_t kind, int64_t start, int32_t vertexCount, bool closed,
                           int32_t order, const double* knotValues, int64_t knotCount);
    // Kind, order and knots of source primitive q for p; first vertex, count
    // and closed flag are the caller's (setPrimitive first).
    void copyCurveInfo(int64_t p, const Detail& source, int64_t q);
    // Every primitive a polygon, no curve data.
    void clearCurves();

    void setVertexPoint(int64_t v, int64_t point) { vertexPoint.set(v, point); }
    // 0 without curve data.
    int32_t primitiveKind(int64_t p) const {
        return hasCurveData() ? static_cast<int32_t>(primKind.get(p, 0)) : 0;
    }
    int32_t primitiveOrder(int64_t p) const { return static_cast<int32_t>(primOrder.get(p, 0)); }

    // Frees every retired attribute, group and edge group.
    void purgeRetired();
    // Gives back spare capacity of the live attributes, the topology tables,
    // the live groups and edge groups; everything readable stays as it was.
    void compact();
    // The box of "P" over the points; the empty box without points.
    math::BBox3<float> boundingBox() const;
    // Appends counts, item identities and data ids; stale ids are renewed.
    void signature(Signature& words) const;
    TopologySignature topologySignature() const;

    std::array<AttributeSet, 4> attributeSets;
    std::array<GroupTable, 3> groupTables;
    EdgeGroupTable edgeGroups;
    PageAttribute<long long> vertexPoint;
    PageAttribute<long long> primStart;
    PageAttribute<long long> primVertexCount;
    PageAttribute<long long> primClosed;
    PageAttribute<long long> primKind;
    PageAttribute<long long> primOrder;
    PageAttribute<long long> primKnotStart;
    PageAttribute<long long> primKnotCount;
    PageAttribute<double> knots;
    int32_t pNameId;

private:
    // Shares the source's vertex, primitive and knot pages.
    void shareTopology(const Detail& source);

    static constexpr std::size_t setIndex(AttributeOwner owner) noexcept {
        const auto i = static_cast<int32_t>(owner);
        return i >= 1 && i <= 3 ? static_cast<std::size_t>(i) : 0;
    }
};

}  // namespace zv::geo
