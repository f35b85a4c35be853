// Geometry that hosts set on geometry operators: input nodes, the setters
// of the pieces, commit and revert. Every call holds apiMutex.
#include <cstdint>
#include <string_view>

#include "capi/capi_call.h"
#include "capi/capi_geo_read.h"
#include "geo/input/input_geo.h"
#include "nodes/sop_node.h"

using namespace zv;
using namespace zv::capi;

namespace {

// The setter frame: the session (400), apiMutex, the node that takes
// geometry (210, or 6 with its message), its input geometry made on first
// use; a refused piece leaves its message as the call-result message (6).
template <class Op>
ZV_Result withInputGeo(uint32_t session, ZV_NodeId node, Op&& op) noexcept {
    // The explicit return type lets the lambda mix converted engine codes with plain ZV_RESULT
    // constants. The callback runs entirely inside the lock, so a setter sees the geometry
    // unchanged by other calls that hold apiMutex.
    return withLockedSession(session, [&](Session& s) -> ZV_Result {
        Result code = Result::Success;
        // The lookup reports a refusal through its second argument. The code is read only when no
        // node comes back, so its starting value of Success plays no part in an accepted call.
        SopNode* sop = s.geometrySetterNode(node, code);
        if (!sop) {
            return toC(code);
        }
        // The message starts empty for each call, and the callback fills it when it returns false.
        // On success it is dropped, and the session's last message is left as it was.
        TrackedString error;
        if (!op(Session::inputGeometryOf(*sop), error)) {
            s.setLastApiMessage(error);
            return ZV_RESULT_INVALID_ARGUMENT;
        }
        return ZV_RESULT_SUCCESS;
    });
}

// The largest tuple size that the geometry document reader takes back.
constexpr int32_t kLargestTupleSize = 16777216;

// The size of an attribute about to be added: false with the message when
// its tuple or the values of all its elements would be too large (point "P"
// is the part's own).
bool sizeFits(const geo::InputGeo& g, std::string_view name, const ZV_AttributeInfo& info,
              TrackedString& error) {
    // True means only that no size limit was hit, not that the attribute is acceptable. A missing
    // part, a tuple size below 1 or an unknown owner passes here, because without a part and a
    // valid owner there is no element count to multiply by. zvAddAttribute then hands these cases
    // to addAttribute for judgement.
    geo::AttributeOwner owner{};
    if (!g.hasPart() || info.tupleSize < 1 || !engineOwner(info.owner, owner) ||
        (owner == geo::AttributeOwner::Point && name == "P")) {
        return true;
    }
    // This limit holds whatever the element count is, so an oversized tuple is refused even on an
    // owner with no elements, where the product below would be 0.
    if (info.tupleSize > kLargestTupleSize) {
        error = "The attribute tuple size must be at most 16777216.";
        return false;
    }
    // The tuple size is widened first so that the product is formed in 64 bits. With a tuple size
    // of 16, 134217727 elements give 2147483632 and pass, while 134217728 give 2147483648, one
    // above INT32_MAX, and are refused. In 32 bits the second product would overflow before the
    // comparison.
    if (int64_t{info.tupleSize} * g.geometry().attributes(owner).elementCount > INT32_MAX) {
        error = "Too many elements.";
        return false;
    }
    return true;
}

// Common body of the four numeric setters; T picks the storage type that setNumericData is
// instantiated for. A null name or info is refused before the session is looked up, so that
// refusal leaves no message. The values pointer and the range are passed on as given, and a
// refusal of those comes back through the error text.
template <class T>
ZV_Result setNumeric(uint32_t session, ZV_NodeId node, const char* name, const ZV_AttributeInfo* info,
                     const T* values, int32_t start, int32_t length) noexcept {
    if (!name || !info) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    // The lambda captures by reference, which works because withInputGeo runs it before returning;
    // it must not be stored for later.
    return withInputGeo(session, node, [&](geo::InputGeo& g, TrackedString& error) {
        return g.setNumericData<T>(name, fromC(*info), values, start, length, error);
    });
}

}  // namespace

// Only the output pointer is checked here. The parent and the name, null included, go straight to
// the session, which decides on them under the lock.
ZV_EXPORT ZV_Result zvCreateInputNode(uint32_t session, ZV_NodeId parent, ZV_NodeId* newId,
                                      const char* name) {
    if (!newId) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withLockedSession(session, [&](Session& s) { return s.createInputNode(parent, name, newId); });
}

// The unnamed int32_t is the part number, as zvSetCurveCounts shows by passing its part in that
// position. It is not read in these setters, so a different part number does not select different
// geometry.
ZV_EXPORT ZV_Result zvSetPartInfo(uint32_t session, ZV_NodeId node, int32_t, const ZV_PartInfo* info) {
    if (!info) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    // The record is converted inside the callback, so the host's struct must stay readable until
    // the call returns.
    return withInputGeo(session, node, [&](geo::InputGeo& g, TrackedString& error) {
        return g.setPartInfo(fromC(*info), error);
    });
}

// The counts pointer and the range are not tested before the lock. setPrimitiveCounts judges them,
// so a refusal there comes with a message, unlike the bare invalid-argument result for a null info
// or name in the neighbouring setters.
ZV_EXPORT ZV_Result zvSetFaceCounts(uint32_t session, ZV_NodeId node, int32_t, const int32_t* counts,
                                    int32_t start, int32_t length) {
    return withInputGeo(session, node, [&](geo::InputGeo& g, TrackedString& error) {
        return g.setPrimitiveCounts(counts, start, length, error);
    });
}

// Face and curve counts end in the same setPrimitiveCounts call, so they address one array of the
// part. A change to zvSetFaceCounts changes the curve setter too.
ZV_EXPORT ZV_Result zvSetCurveCounts(uint32_t session, ZV_NodeId node, int32_t part, const int32_t* counts,
                                     int32_t start, int32_t length) {
    return zvSetFaceCounts(session, node, part, counts, start, length);
}

// Point numbers are passed through without a check against the point count here; setVertexList
// decides and supplies the message.
ZV_EXPORT ZV_Result zvSetVertexList(uint32_t session, ZV_NodeId node, int32_t, const int32_t* points,
                                    int32_t start, int32_t length) {
    return withInputGeo(session, node, [&](geo::InputGeo& g, TrackedString& error) {
        return g.setVertexList(points, start, length, error);
    });
}

ZV_EXPORT ZV_Result zvAddAttribute(uint32_t session, ZV_NodeId node, int32_t, const char* name,
                                   const ZV_AttributeInfo* info) {
    if (!name || !info) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withInputGeo(session, node, [&](geo::InputGeo& g, TrackedString& error) {
        // The size test must come before addAttribute, so that a refused size returns with its
        // message before anything has been added to the geometry.
        if (!sizeFits(g, name, *info, error)) {
            return false;
        }
        return g.addAttribute(name, fromC(*info), error);
    });
}

// No size test is needed, since a deletion adds no values. The whole info record is still
// converted and passed along with the name, so it has to be filled in by the host.
ZV_EXPORT ZV_Result zvDeleteAttribute(uint32_t session, ZV_NodeId node, int32_t, const char* name,
                                      const ZV_AttributeInfo* info) {
    if (!name || !info) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withInputGeo(session, node, [&](geo::InputGeo& g, TrackedString& error) {
        return g.deleteAttribute(name, fromC(*info), error);
    });
}

// The element type is named explicitly instead of being deduced, so the four numeric entry points
// differ only in the T they hand to setNumeric.
ZV_EXPORT ZV_Result zvSetAttributeIntData(uint32_t session, ZV_NodeId node, int32_t, const char* name,
                                          const ZV_AttributeInfo* info, const int32_t* values, int32_t start,
                                          int32_t length) {
    return setNumeric<int>(session, node, name, info, values, start, length);
}

ZV_EXPORT ZV_Result zvSetAttributeInt64Data(uint32_t session, ZV_NodeId node, int32_t, const char* name,
                                            const ZV_AttributeInfo* info, const int64_t* values,
                                            int32_t start, int32_t length) {
    // On some platforms int64_t is long, which is a different type from long long even at equal
    // size, so the pointer needs a cast to match setNumericData<long long>. The assertion stops
    // the build where the sizes differ.
    static_assert(sizeof(int64_t) == sizeof(long long));
    return setNumeric<long long>(session, node, name, info, reinterpret_cast<const long long*>(values), start,
                                 length);
}

ZV_EXPORT ZV_Result zvSetAttributeFloatData(uint32_t session, ZV_NodeId node, int32_t, const char* name,
                                            const ZV_AttributeInfo* info, const float* values, int32_t start,
                                            int32_t length) {
    return setNumeric<float>(session, node, name, info, values, start, length);
}

ZV_EXPORT ZV_Result zvSetAttributeFloat64Data(uint32_t session, ZV_NodeId node, int32_t, const char* name,
                                              const ZV_AttributeInfo* info, const double* values,
                                              int32_t start, int32_t length) {
    return setNumeric<double>(session, node, name, info, values, start, length);
}

// Strings do not go through setNumeric because their values are an array of C string pointers and
// the geometry has a separate setter for them. The checks and their order are the same.
ZV_EXPORT ZV_Result zvSetAttributeStringData(uint32_t session, ZV_NodeId node, int32_t, const char* name,
                                             const ZV_AttributeInfo* info, const char* const* values,
                                             int32_t start, int32_t length) {
    if (!name || !info) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withInputGeo(session, node, [&](geo::InputGeo& g, TrackedString& error) {
        return g.setStringData(name, fromC(*info), values, start, length, error);
    });
}

// The group type is passed as its raw number with no range test here, so an unknown value reaches
// addGroup, which can refuse it with a message.
ZV_EXPORT ZV_Result zvAddGroup(uint32_t session, ZV_NodeId node, int32_t, ZV_GroupType groupType,
                               const char* name) {
    if (!name) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withInputGeo(session, node, [&](geo::InputGeo& g, TrackedString& error) {
        return g.addGroup(rawEnum(groupType), name, error);
    });
}

ZV_EXPORT ZV_Result zvDeleteGroup(uint32_t session, ZV_NodeId node, int32_t, ZV_GroupType groupType,
                                  const char* name) {
    if (!name) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withInputGeo(session, node, [&](geo::InputGeo& g, TrackedString& error) {
        return g.deleteGroup(rawEnum(groupType), name, error);
    });
}

// Only the name is checked before the lock. The membership values and their range are left to
// setGroupMembership, as with the other array setters.
ZV_EXPORT ZV_Result zvSetGroupMembership(uint32_t session, ZV_NodeId node, int32_t, ZV_GroupType groupType,
                                         const char* name, const int32_t* values, int32_t start,
                                         int32_t length) {
    if (!name) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withInputGeo(session, node, [&](geo::InputGeo& g, TrackedString& error) {
        return g.setGroupMembership(rawEnum(groupType), name, values, start, length, error);
    });
}

ZV_EXPORT ZV_Result zvSetCurveInfo(uint32_t session, ZV_NodeId node, int32_t, const ZV_CurveInfo* info) {
    if (!info) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withInputGeo(session, node, [&](geo::InputGeo& g, TrackedString& error) {
        return g.setCurveInfo(fromC(*info), error);
    });
}

// Orders and knots arrive in separate calls, each with its own start and length. Nothing at this
// level compares them with each other or with the curve info.
ZV_EXPORT ZV_Result zvSetCurveOrders(uint32_t session, ZV_NodeId node, int32_t, const int32_t* orders,
                                     int32_t start, int32_t length) {
    return withInputGeo(session, node, [&](geo::InputGeo& g, TrackedString& error) {
        return g.setCurveOrders(orders, start, length, error);
    });
}

ZV_EXPORT ZV_Result zvSetCurveKnots(uint32_t session, ZV_NodeId node, int32_t, const float* knots,
                                    int32_t start, int32_t length) {
    return withInputGeo(session, node, [&](geo::InputGeo& g, TrackedString& error) {
        return g.setCurveKnots(knots, start, length, error);
    });
}

// Commit and revert bypass withInputGeo, so this layer neither creates input geometry for the node
// nor stores a message; the session's result is returned directly.
ZV_EXPORT ZV_Result zvCommitGeo(uint32_t session, ZV_NodeId node) {
    return withLockedSession(session, [&](Session& s) { return s.commitGeo(node); });
}

ZV_EXPORT ZV_Result zvRevertGeo(uint32_t session, ZV_NodeId node) {
    return withLockedSession(session, [&](Session& s) { return s.revertGeo(node); });
}
