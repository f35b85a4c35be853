// Summaries of cooked geometry: geometry and part info, bounding box,
// attribute descriptions and names.
#include <algorithm>
#include <limits>

#include "capi/capi_geo_read.h"

using namespace zv;
using namespace zv::capi;

namespace {

// Internal groups are left out, so the number can be smaller than the size of the table.
template <class Table>
int32_t visibleGroups(const Table& live) {
    int32_t n = 0;
    for (const auto& group : live) {
        n += group->internal ? 0 : 1;
    }
    return n;
}

// Edge groups expose internal as a function rather than a data member, so the template above
// cannot take them.
int32_t visibleEdgeGroups(const geo::EdgeGroupTable& table) {
    int32_t n = 0;
    for (const auto& group : table.live) {
        n += group->internal() ? 0 : 1;
    }
    return n;
}

}  // namespace

namespace zv::capi {

// The lookup has two steps: the name becomes an id in the set's string table, then the id finds
// the attribute. A name the table does not know gives a negative id and ends the search, as does a
// set without a table.
const geo::Attribute* findPartAttribute(const geo::Detail& d, geo::AttributeOwner owner, const char* name) {
    const geo::AttributeSet& set = d.attributes(owner);
    if (!set.strings) {
        return nullptr;
    }
    const int32_t id = set.strings->find(name);
    return id < 0 ? nullptr : set.findById(id);
}

bool describeAttribute(const geo::Attribute& attr, int32_t apiOwner, int64_t count, ZV_AttributeInfo& info) {
    // This has to come before the first write to info, because callers rely on a false return
    // leaving their record alone.
    if (attr.tupleSize > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    const int32_t storage = static_cast<int32_t>(attr.storage);
    info = ZV_AttributeInfo{};
    info.exists = 1;
    info.owner = apiOwner;
    // Storage values 0 to 4 pass through unchanged; anything else is reported as invalid instead
    // of being handed to the caller.
    info.storage = storage >= 0 && storage <= 4 ? storage : ZV_STORAGETYPE_INVALID;
    info.ownerCopy = apiOwner;
    // The part's counts fit 32 bits (withPart).
    info.count = static_cast<int32_t>(count);
    info.tupleSize = static_cast<int32_t>(attr.tupleSize);
    // The product is formed in 64 bits, since it can outgrow the 32-bit fields even when both
    // factors fit: 1,000,000,000 elements of tuple size 3 give 3,000,000,000 values.
    info.totalValueCount = count * attr.tupleSize;
    info.typeInfo = attr.typeInfo;
    return true;
}

}  // namespace zv::capi

ZV_EXPORT ZV_Result zvGetGeoInfo(uint32_t session, ZV_NodeId node, ZV_GeoInfo* info) {
    if (!info) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    // The record is put together in a local and copied out at the end, so a failed call leaves
    // *info as it was.
    return withGeoRead(session, node, [&](const GeoReadScope& scope) {
        const geo::Detail& d = *scope.detail;
        ZV_GeoInfo out{};
        out.isInputNode = scope.sop->editableInput() ? 1 : 0;
        out.nodeId = node;
        out.isValid = 1;
        out.isDisplayed = scope.sop->displayFlag() ? 1 : 0;
        out.hasGeoChanged = scope.sop->changed() ? 1 : 0;
        // Table 0 holds the point groups and table 2 the primitive groups; edge groups live in a
        // table of their own.
        out.pointGroupCount = visibleGroups(d.groupTables[0].live);
        out.primitiveGroupCount = visibleGroups(d.groupTables[2].live);
        out.edgeGroupCount = visibleEdgeGroups(d.edgeGroups);
        // scope.view can be used without a test because withGeoRead asks for the view by default.
        out.partCount = static_cast<int32_t>(scope.view->parts.size());
        *info = out;
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvGetDisplayGeoInfo(uint32_t session, ZV_NodeId node, ZV_GeoInfo* info) {
    if (!info) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    // A negative id is read as node 0, so -1 asks for the display node of node 0.
    const int32_t id = std::max(node, 0);
    return withNode(session, id, [&](Session& s, NodeBase&) {
        int32_t displayed = -1;
        const Result result = s.displayNode(id, &displayed);
        if (result != Result::Success) {
            return toC(result);
        }
        // The displayed node goes through the full read again, with its own session lookup, lock
        // and checks. Its id, not the one passed in, ends up in info->nodeId.
        return zvGetGeoInfo(session, displayed, info);
    });
}

// The record is cleared before the part is looked up, so after a failure past the null check the
// caller finds default values rather than its old contents.
ZV_EXPORT ZV_Result zvGetPartInfo(uint32_t session, ZV_NodeId node, int32_t part, ZV_PartInfo* info) {
    if (!info) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    *info = ZV_PartInfo{};
    return withPart(session, node, part, [&](const GeoReadScope& scope, const geo::GeoPart& p) {
        const geo::Detail& d = *scope.detail;
        ZV_PartInfo out{};
        out.id = part;
        out.type = p.type;
        // The narrowing casts here rely on withPart, which has already refused parts whose counts
        // do not fit 32 bits.
        out.faceCount = static_cast<int32_t>(p.elementCount(geo::AttributeOwner::Primitive));
        out.vertexCount = static_cast<int32_t>(p.elementCount(geo::AttributeOwner::Vertex));
        out.pointCount = static_cast<int32_t>(p.pointCount);
        // This order fixes the meaning of attributeCounts: vertex, point, primitive, detail. The
        // counts come from the whole detail, so each part of a node reports the same four numbers.
        const geo::AttributeOwner owners[4] = {geo::AttributeOwner::Vertex, geo::AttributeOwner::Point,
                                               geo::AttributeOwner::Primitive, geo::AttributeOwner::Detail};
        for (int i = 0; i < 4; ++i) {
            out.attributeCounts[i] = static_cast<int32_t>(d.attributes(owners[i]).live.size());
        }
        out.hasGeoChanged = scope.sop->changed() ? 1 : 0;
        *info = out;
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvGetDetailBoundingBox(uint32_t session, ZV_NodeId node, ZV_BoundingBox* box) {
    if (!box) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withGeoRead(
        session, node,
        [&](const GeoReadScope& scope) {
            // The box is taken from the node's own output, not from refined geometry. That is why
            // the part view is not needed and the last argument below is false, which saves
            // building or fetching it.
            const math::BBox3<float> b = scope.sop->output()->boundingBox();
            ZV_BoundingBox out{};
            const float lo[3] = {b.min.x, b.min.y, b.min.z};
            const float hi[3] = {b.max.x, b.max.y, b.max.z};
            bool valid = true;
            for (int i = 0; i < 3; ++i) {
                // One axis with its minimum above its maximum makes the box invalid, and so does a
                // NaN bound, which compares false. A flat box with equal bounds on an axis stays
                // valid.
                valid = valid && lo[i] <= hi[i];
            }
            // An invalid box goes out as the zeroed record with isValid 0, and the call still
            // succeeds.
            if (valid) {
                out.isValid = 1;
                std::copy(lo, lo + 3, out.min);
                std::copy(hi, hi + 3, out.max);
            }
            *box = out;
            return ZV_RESULT_SUCCESS;
        },
        false);
}

ZV_EXPORT ZV_Result zvGetAttributeInfo(uint32_t session, ZV_NodeId node, int32_t part, const char* name,
                                       int32_t owner, ZV_AttributeInfo* info) {
    if (!name || !info) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withPart(session, node, part, [&](const GeoReadScope& scope, const geo::GeoPart& p) {
        geo::AttributeOwner engine{};
        // An unknown owner number and an unknown name are treated alike: the call succeeds with
        // exists 0 and the requested owner echoed back, so callers must test exists rather than
        // the result code.
        const geo::Attribute* attr =
            engineOwner(owner, engine) ? findPartAttribute(*scope.detail, engine, name) : nullptr;
        if (attr) {
            if (!describeAttribute(*attr, owner, p.elementCount(engine), *info)) {
                return refuseTooManyElements(scope);
            }
        } else {
            *info = ZV_AttributeInfo{};
            info->owner = owner;
            info->ownerCopy = owner;
            info->storage = ZV_STORAGETYPE_INVALID;
            info->typeInfo = ZV_TYPEINFO_INVALID;
        }
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvGetAttributeNames(uint32_t session, ZV_NodeId node, int32_t part, int32_t owner,
                                        int32_t* handles, int32_t count) {
    // A negative count must be refused here, because the cast to size_t below would turn it into a
    // huge number.
    if (!handles || count < 0) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withPart(session, node, part, [&](const GeoReadScope& scope, const geo::GeoPart&) {
        geo::AttributeOwner engine{};
        if (!engineOwner(owner, engine)) {
            return ZV_RESULT_INVALID_ARGUMENT;
        }
        const auto& live = scope.detail->attributes(engine).live;
        // The smaller of the two sizes wins. With 5 attributes, a count of 3 writes the first 3
        // names, and a count of 8 writes 5 and leaves the last 3 handles unchanged.
        const size_t n = std::min(live.size(), static_cast<size_t>(count));
        for (size_t i = 0; i < n; ++i) {
            handles[i] = live[i]->nameId;
        }
        return ZV_RESULT_SUCCESS;
    });
}
