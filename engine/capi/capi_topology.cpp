// Vertex lists, face and curve counts, curve data and groups of one part.
#include <algorithm>

#include "capi/capi_geo_read.h"

using namespace zv;
using namespace zv::capi;

namespace {

// Vertices counts in vertices, the other three in primitives. Faces and Curves read the same
// counts and differ only in that Curves, like Orders, demands a curve part.
enum class ListKind { Vertices, Faces, Curves, Orders };

ZV_Result readList(uint32_t session, ZV_NodeId node, int32_t partIndex, int32_t* out, int32_t start,
                   int32_t length, ListKind kind) {
    if (!out || start < 0 || length < 0) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withPart(session, node, partIndex, [&](const GeoReadScope& scope, const geo::GeoPart& part) {
        // Faces is not restricted this way, so zvGetFaceCounts on a curve part gives the vertex
        // count of each curve.
        if ((kind == ListKind::Curves || kind == ListKind::Orders) && part.type != ZV_PARTTYPE_CURVE) {
            return ZV_RESULT_INVALID_ARGUMENT;
        }
        const int64_t total = part.elementCount(kind == ListKind::Vertices ? geo::AttributeOwner::Vertex
                                                                           : geo::AttributeOwner::Primitive);
        Window w;
        // The copies below do no range checks of their own, so they must use w.begin and w.count
        // rather than the caller's start and length.
        if (!clipWindow(start, length, total, w)) {
            return ZV_RESULT_INVALID_ARGUMENT;
        }
        if (kind == ListKind::Vertices) {
            part.copyVertexList(*scope.detail, out, w.begin, w.count);
        } else if (kind != ListKind::Orders) {
            part.copyFaceCounts(*scope.detail, out, w.begin, w.count);
        } else if (part.order != 0) {
            // A non-zero order is shared by all curves of the part and is simply repeated: order 4
            // with a window of three curves writes 4, 4, 4. Zero means the orders differ and come
            // from the per-curve array.
            std::fill_n(out, w.count, part.order);
        } else {
            std::copy_n(part.orders.begin() + w.begin, w.count, out);
        }
        return ZV_RESULT_SUCCESS;
    });
}

// Part point of each Detail point (the lowest one using it), -1 for none.
TrackedVector<int64_t> inversePointMap(const geo::GeoPart& part, const geo::Detail& d) {
    TrackedVector<int64_t> inverse(static_cast<size_t>(d.pointCount()), -1);
    // Runs downwards so that the lowest part point is written last and wins: if part points 2 and
    // 5 both use Detail point 9, entry 9 is first 5, then 2.
    for (int64_t p = part.pointCount - 1; p >= 0; --p) {
        const int64_t point = part.detailPoint(d, p);
        if (point >= 0 && point < d.pointCount()) {
            inverse[static_cast<size_t>(point)] = p;
        }
    }
    return inverse;
}

// Calls fn(a, b) with the part points of every edge of the group within the part.
template <class Fn>
void forEachPartEdge(const geo::EdgeGroup& group, const geo::GeoPart& part, const geo::Detail& d, Fn&& fn) {
    // Detail and part point numbers agree here, so no inverse map is built. The part may still
    // have fewer points than the Detail, hence the test of both ends.
    if (part.isIdentity(geo::AttributeOwner::Point)) {
        group.forEachEdge([&](int64_t a, int64_t b) {
            if (a < part.pointCount && b < part.pointCount) {
                fn(a, b);
            }
        });
        return;
    }
    // Built once before the edges are walked, since it takes a pass over the points of both the
    // Detail and the part.
    const TrackedVector<int64_t> inverse = inversePointMap(part, d);
    const auto mapped = [&](int64_t point) {
        return point < static_cast<int64_t>(inverse.size()) ? inverse[static_cast<size_t>(point)] : -1;
    };
    group.forEachEdge([&](int64_t a, int64_t b) {
        const int64_t pa = mapped(a);
        const int64_t pb = mapped(b);
        // An edge counts only when both ends have a part point; one with a single end in the part
        // is dropped.
        if (pa >= 0 && pb >= 0) {
            fn(pa, pb);
        }
    });
}

// An internal group is treated like a missing one, so callers report the same failure for both.
const geo::EdgeGroup* findEdgeGroup(const geo::Detail& d, const char* name) {
    const geo::EdgeGroup* group = d.edgeGroups.find(name);
    return group && !group->internal() ? group : nullptr;
}

ZV_Result pointOrPrimMembership(const GeoReadScope& scope, const geo::GeoPart& part, int32_t groupType,
                                const char* name, uint8_t* allEqual, int32_t* membership, int64_t start,
                                int64_t length) {
    const geo::Detail& d = *scope.detail;
    const geo::AttributeOwner owner =
        groupType == ZV_GROUPTYPE_POINT ? geo::AttributeOwner::Point : geo::AttributeOwner::Primitive;
    // Slot 0 of groupTables holds the point groups and slot 2 the primitive groups;
    // zvGetGroupNames uses the same indices.
    geo::ElementGroup* group = d.groupTables[groupType == ZV_GROUPTYPE_POINT ? 0 : 2].find(name);
    if (!group || group->internal) {
        return ZV_RESULT_FAILURE;
    }
    const int64_t total = part.elementCount(owner);
    Window w;
    if (!clipWindow(start, length, total, w)) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    geo::BitArray& bits = group->bits;
    if (part.isIdentity(owner)) {
        // Zeroing first lets the walk below touch set bits only. Elements past the end of the bit
        // array thus stay 0, as non-members.
        std::fill_n(membership, w.count, 0);
        const int64_t end = std::min(w.begin + w.count, bits.size());
        if (w.begin < end) {
            // Bits are numbered from the start of the part, output from the start of the window:
            // with w.begin 10, set bit 12 goes to membership[2].
            bits.forEachSetBit(w.begin, end, [&](int64_t i) { membership[i - w.begin] = 1; });
        }
        if (allEqual) {
            // allEqual describes the whole part, not the requested window. All elements agree when
            // none or all are members: of 8 elements, 0 or 8 members give 1, and 3 give 0.
            const int64_t members = total == bits.size() ? bits.count() : bits.countRange(0, total);
            *allEqual = members == total || members == 0 ? 1 : 0;
        }
        return ZV_RESULT_SUCCESS;
    }
    const auto isMember = [&](int64_t i) {
        const int64_t element = part.detailElement(d, owner, i);
        // A part element that maps to no Detail element, or to one past the bit array, counts as a
        // non-member.
        return element >= 0 && element < bits.size() && bits.test(element);
    };
    for (int64_t i = 0; i < w.count; ++i) {
        membership[i] = isMember(w.begin + i) ? 1 : 0;
    }
    if (allEqual) {
        bool equal = true;
        // Parts with no element or just one count as equal. Otherwise element 0 is the reference,
        // and the loop stops at the first element that differs from it.
        if (total > 1) {
            const bool first = isMember(0);
            for (int64_t i = 1; i < total && equal; ++i) {
                equal = isMember(i) == first;
            }
        }
        *allEqual = equal ? 1 : 0;
    }
    return ZV_RESULT_SUCCESS;
}

}  // namespace

ZV_EXPORT ZV_Result zvGetVertexList(uint32_t session, ZV_NodeId node, int32_t part, int32_t* out,
                                    int32_t start, int32_t length) {
    return readList(session, node, part, out, start, length, ListKind::Vertices);
}

ZV_EXPORT ZV_Result zvGetFaceCounts(uint32_t session, ZV_NodeId node, int32_t part, int32_t* out,
                                    int32_t start, int32_t length) {
    return readList(session, node, part, out, start, length, ListKind::Faces);
}

ZV_EXPORT ZV_Result zvGetCurveCounts(uint32_t session, ZV_NodeId node, int32_t part, int32_t* out,
                                     int32_t start, int32_t length) {
    return readList(session, node, part, out, start, length, ListKind::Curves);
}

ZV_EXPORT ZV_Result zvGetCurveOrders(uint32_t session, ZV_NodeId node, int32_t part, int32_t* out,
                                     int32_t start, int32_t length) {
    return readList(session, node, part, out, start, length, ListKind::Orders);
}

ZV_EXPORT ZV_Result zvGetCurveInfo(uint32_t session, ZV_NodeId node, int32_t part, ZV_CurveInfo* info) {
    if (!info) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withPart(session, node, part, [&](const GeoReadScope&, const geo::GeoPart& p) {
        if (p.type != ZV_PARTTYPE_CURVE) {
            return ZV_RESULT_INVALID_ARGUMENT;
        }
        ZV_CurveInfo out{};
        out.curveType = p.curveType;
        out.curveCount = static_cast<int32_t>(p.elementCount(geo::AttributeOwner::Primitive));
        out.vertexCount = static_cast<int32_t>(p.elementCount(geo::AttributeOwner::Vertex));
        out.knotCount = static_cast<int32_t>(p.knots.size());
        out.isPeriodic = p.closed ? 1 : 0;
        out.isRational = p.rational ? 1 : 0;
        out.order = p.order;
        // Follows from the curve type, not from the knot array, so it is independent of knotCount.
        out.hasKnots = p.curveType != ZV_CURVETYPE_LINEAR ? 1 : 0;
        out.isClosed = p.closed ? 1 : 0;
        *info = out;
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvGetCurveKnots(uint32_t session, ZV_NodeId node, int32_t part, float* out, int32_t start,
                                    int32_t length) {
    if (!out || start < 0 || length < 0) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withPart(session, node, part, [&](const GeoReadScope&, const geo::GeoPart& p) {
        if (p.type != ZV_PARTTYPE_CURVE) {
            return ZV_RESULT_INVALID_ARGUMENT;
        }
        Window w;
        // The window runs over the knots of the whole part, held in one array, and not over those
        // of a single curve.
        if (!clipWindow(start, length, static_cast<int64_t>(p.knots.size()), w)) {
            return ZV_RESULT_INVALID_ARGUMENT;
        }
        std::copy_n(p.knots.begin() + w.begin, w.count, out);
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvGetGroupNames(uint32_t session, ZV_NodeId node, int32_t groupType, int32_t* handles,
                                    int32_t count) {
    if (count < 0 || (!handles && count > 0)) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withGeoRead(session, node, [&](const GeoReadScope& scope) {
        const geo::Detail& d = *scope.detail;
        // Counts the handles stored, so internal groups leave no gaps. Once count is reached the
        // remaining groups are passed over, and with fewer groups the rest of handles keeps its
        // old content.
        int32_t written = 0;
        if (groupType == ZV_GROUPTYPE_POINT || groupType == ZV_GROUPTYPE_PRIM) {
            for (const auto& group : d.groupTables[groupType == ZV_GROUPTYPE_POINT ? 0 : 2].live) {
                if (written < count && !group->internal) {
                    handles[written++] = group->nameId;
                }
            }
        } else if (groupType == ZV_GROUPTYPE_EDGE) {
            for (const auto& group : d.edgeGroups.live) {
                if (written < count && !group->internal()) {
                    handles[written++] = group->nameId();
                }
            }
        } else {
            return ZV_RESULT_INVALID_ARGUMENT;
        }
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvGetGroupMembership(uint32_t session, ZV_NodeId node, int32_t part, int32_t groupType,
                                         const char* name, uint8_t* allEqual, int32_t* membership,
                                         int32_t start, int32_t length) {
    if (!name) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    // membership may be null for a zero length, which lets a caller ask for allEqual alone on
    // point and primitive groups.
    if (start < 0 || length < 0 || (!membership && length > 0)) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withPart(session, node, part, [&](const GeoReadScope& scope, const geo::GeoPart& p) {
        if (groupType == ZV_GROUPTYPE_POINT || groupType == ZV_GROUPTYPE_PRIM) {
            return pointOrPrimMembership(scope, p, groupType, name, allEqual, membership, start, length);
        }
        if (groupType != ZV_GROUPTYPE_EDGE) {
            return ZV_RESULT_INVALID_ARGUMENT;
        }
        const geo::EdgeGroup* group = findEdgeGroup(*scope.detail, name);
        if (!group) {
            return ZV_RESULT_FAILURE;
        }
        // Widened to 64 bits so that start plus length cannot overflow.
        const int64_t first = start;
        const int64_t end = first + length;
        // Counts numbers, not edges: each edge contributes its two points in turn, so start 2 with
        // length 2 selects the second edge.
        int64_t k = 0;
        const auto put = [&](int64_t value) {
            // Values outside the window are skipped but still counted, because k must end as the
            // total for the check after the walk.
            if (k >= first && k < end) {
                membership[k - first] = static_cast<int32_t>(value);
            }
            ++k;
        };
        forEachPartEdge(*group, p, *scope.detail, [&](int64_t a, int64_t b) {
            put(a);
            put(b);
        });
        // A start right at the end is accepted and writes nothing: 3 edges make 6 numbers, so
        // start 6 succeeds and 7 is refused.
        return k < first ? ZV_RESULT_INVALID_ARGUMENT : ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvGetEdgeCountOfEdgeGroup(uint32_t session, ZV_NodeId node, int32_t part,
                                              const char* name, int32_t* count) {
    if (!name || !count) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withPart(session, node, part, [&](const GeoReadScope& scope, const geo::GeoPart& p) {
        const geo::EdgeGroup* group = findEdgeGroup(*scope.detail, name);
        if (!group) {
            return ZV_RESULT_FAILURE;
        }
        int64_t edges = 0;
        // Uses the same edge filter as zvGetGroupMembership, so the full membership list of the
        // group holds exactly twice this many numbers.
        forEachPartEdge(*group, p, *scope.detail, [&](int64_t, int64_t) { ++edges; });
        // The count is kept in 64 bits and tested before narrowing; on refusal *count is not
        // written.
        if (edges > INT32_MAX) {
            return refuseTooManyElements(scope);
        }
        *count = static_cast<int32_t>(edges);
        return ZV_RESULT_SUCCESS;
    });
}
