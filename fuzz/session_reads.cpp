/*
 * Puts a session's nodes and cooked geometry through the reading calls of the C API. A harness
 * gets a session id, cooks if it wants to, and hands a node to readNode, which goes from node info
 * to parts and from there to attributes, groups and curves. The values read are dropped: each
 * buffer is sized from a count the API has just reported, so a call that writes more than it
 * announced leaves its block. Refused reads of geometry are skipped, while a missing session, node
 * info or graph text ends the process through fail.
 */
#include "session_reads.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

namespace {

// The loop index serves both as the owner argument of the API and as the index into
// attributeCounts, so the two numberings must agree for 0 to 3.
void readAttributes(uint32_t s, ZV_NodeId node, int32_t p, const ZV_PartInfo& part) {
    for (int32_t owner = 0; owner < 4; ++owner) {
        const int32_t count = part.attributeCounts[owner];
        if (count <= 0) {
            continue;
        }
        std::vector<int32_t> names(static_cast<size_t>(count));
        if (zvGetAttributeNames(s, node, p, owner, names.data(), count) != ZV_RESULT_SUCCESS) {
            continue;
        }
        for (const int32_t handle : names) {
            const std::string name = text(s, handle);
            ZV_AttributeInfo info{};
            if (zvGetAttributeInfo(s, node, p, name.c_str(), owner, &info) != ZV_RESULT_SUCCESS ||
                !info.exists || info.count <= 0 || info.tupleSize <= 0) {
                continue;
            }
            // Both factors are widened before the multiplication, so the product is not formed in
            // 32 bits. 64 elements of tuple size 3 need 192 values, while the calls below are
            // still given the element count 64.
            const size_t values = static_cast<size_t>(info.count) * static_cast<size_t>(info.tupleSize);
            if (info.storage == ZV_STORAGETYPE_STRING) {
                std::vector<int32_t> handles(values);
                if (zvGetAttributeStringData(s, node, p, name.c_str(), &info, handles.data(), 0,
                                             info.count) == ZV_RESULT_SUCCESS) {
                    // Each handle is resolved as well, so the string table is read for what the
                    // attribute refers to.
                    for (const int32_t h : handles) {
                        text(s, h);
                    }
                }
            } else {
                // A numeric attribute is read as four types whatever its storage is, which also
                // takes the calls through their conversions or refusals; the results are ignored
                // on purpose.
                std::vector<double> wide(values);
                std::vector<float> floats(values);
                std::vector<int64_t> longs(values);
                std::vector<int32_t> ints(values);
                zvGetAttributeFloat64Data(s, node, p, name.c_str(), &info, info.tupleSize, wide.data(), 0,
                                          info.count);
                zvGetAttributeFloatData(s, node, p, name.c_str(), &info, info.tupleSize, floats.data(), 0,
                                        info.count);
                zvGetAttributeInt64Data(s, node, p, name.c_str(), &info, info.tupleSize, longs.data(), 0,
                                        info.count);
                zvGetAttributeIntData(s, node, p, name.c_str(), &info, info.tupleSize, ints.data(), 0,
                                      info.count);
            }
        }
    }
}

// Group names are asked for the node as a whole, membership for part p, so the same names are
// fetched again for each part.
void readGroups(uint32_t s, ZV_NodeId node, int32_t p, const ZV_GeoInfo& geo, const ZV_PartInfo& part) {
    // Indexed by group type below, so the order here must follow the enum values, which have to
    // run from 0 to 2.
    const int32_t counts[3] = {geo.pointGroupCount, geo.primitiveGroupCount, geo.edgeGroupCount};
    for (int32_t type = ZV_GROUPTYPE_POINT; type <= ZV_GROUPTYPE_EDGE; ++type) {
        const int32_t count = counts[type];
        if (count <= 0) {
            continue;
        }
        std::vector<int32_t> names(static_cast<size_t>(count));
        if (zvGetGroupNames(s, node, type, names.data(), count) != ZV_RESULT_SUCCESS) {
            continue;
        }
        for (const int32_t handle : names) {
            const std::string name = text(s, handle);
            // An edge group is asked for its edge count alone; part carries no edge count here
            // that could size a membership buffer.
            if (type == ZV_GROUPTYPE_EDGE) {
                int32_t edges = 0;
                zvGetEdgeCountOfEdgeGroup(s, node, p, name.c_str(), &edges);
                continue;
            }
            const int32_t elements = type == ZV_GROUPTYPE_POINT ? part.pointCount : part.faceCount;
            if (elements <= 0) {
                continue;
            }
            std::vector<int32_t> membership(static_cast<size_t>(elements));
            uint8_t allEqual = 0;
            zvGetGroupMembership(s, node, p, type, name.c_str(), &allEqual, membership.data(), 0, elements);
        }
    }
}

void readCurves(uint32_t s, ZV_NodeId node, int32_t p) {
    ZV_CurveInfo curve{};
    if (zvGetCurveInfo(s, node, p, &curve) != ZV_RESULT_SUCCESS) {
        return;
    }
    if (curve.curveCount > 0) {
        // One value per curve fits both calls; the orders simply overwrite the counts.
        std::vector<int32_t> values(static_cast<size_t>(curve.curveCount));
        zvGetCurveCounts(s, node, p, values.data(), 0, curve.curveCount);
        zvGetCurveOrders(s, node, p, values.data(), 0, curve.curveCount);
    }
    if (curve.knotCount > 0) {
        std::vector<float> knots(static_cast<size_t>(curve.knotCount));
        zvGetCurveKnots(s, node, p, knots.data(), 0, curve.knotCount);
    }
}

// The geometry info comes first because it gives the number of parts and the group counts. A part
// that refuses its info is passed over, and the next one is still read.
void readGeometry(uint32_t s, ZV_NodeId node) {
    ZV_GeoInfo geo{};
    if (zvGetGeoInfo(s, node, &geo) != ZV_RESULT_SUCCESS) {
        return;
    }
    ZV_BoundingBox box{};
    zvGetDetailBoundingBox(s, node, &box);
    for (int32_t p = 0; p < geo.partCount; ++p) {
        ZV_PartInfo part{};
        if (zvGetPartInfo(s, node, p, &part) != ZV_RESULT_SUCCESS) {
            continue;
        }
        if (part.vertexCount > 0) {
            std::vector<int32_t> vertices(static_cast<size_t>(part.vertexCount));
            zvGetVertexList(s, node, p, vertices.data(), 0, part.vertexCount);
        }
        if (part.faceCount > 0) {
            std::vector<int32_t> faces(static_cast<size_t>(part.faceCount));
            zvGetFaceCounts(s, node, p, faces.data(), 0, part.faceCount);
        }
        readAttributes(s, node, p, part);
        readGroups(s, node, p, geo, part);
        readCurves(s, node, p);
    }
}

}  // namespace

// Prints both texts, even when empty, then aborts so that the fuzzer records the input. The texts
// go through %s and therefore end at their first zero byte.
void fail(const char* what, const std::string& a, const std::string& b) {
    std::fprintf(stderr, "%s\n--- first\n%s\n--- second\n%s\n", what, a.c_str(), b.c_str());
    std::abort();
}

// The static is initialised by the first call, so the session is created once and later calls
// return the same id. State left by one input is still there for the next unless the harness
// clears it.
uint32_t session() {
    static const uint32_t id = [] {
        int32_t out = -1;
        if (zvCreateSession(&out) != ZV_RESULT_SUCCESS) {
            fail("no session");
        }
        return static_cast<uint32_t>(out);
    }();
    return id;
}

// The reported length counts the terminator: "box" gives 4, the buffer takes 4 bytes and the last
// one is cut off again. The length check keeps length - 1 from going below zero.
std::string text(uint32_t s, int32_t handle) {
    int32_t length = 0;
    if (zvGetStringBufLength(s, handle, &length) != ZV_RESULT_SUCCESS || length <= 0) {
        return {};
    }
    std::string out(static_cast<size_t>(length), '\0');
    zvGetString(s, handle, out.data(), length);
    out.resize(static_cast<size_t>(length - 1));
    return out;
}

// Sized and trimmed like text(), but a refusal is fatal here, since a live session must be able to
// give its graph.
std::string saved(uint32_t s) {
    int32_t length = 0;
    if (zvGetGraphStringBufLength(s, &length) != ZV_RESULT_SUCCESS || length <= 0) {
        fail("the graph text is not given");
    }
    std::string out(static_cast<size_t>(length), '\0');
    if (zvGetGraphString(s, out.data(), length) != ZV_RESULT_SUCCESS) {
        fail("the graph text is not copied");
    }
    out.resize(static_cast<size_t>(length - 1));
    return out;
}

std::vector<ZV_NodeId> allNodes(uint32_t s) {
    int32_t count = 0;
    // Composing builds the list and reports its size; the fetch below copies that list, so the two
    // calls must stay together and in this order.
    if (zvComposeChildNodeList(s, 0, 0, 0, 1, &count) != ZV_RESULT_SUCCESS || count <= 0) {
        return {};
    }
    std::vector<ZV_NodeId> ids(static_cast<size_t>(count));
    zvGetComposedChildNodeList(s, 0, ids.data(), count);
    return ids;
}

void cookAll(uint32_t s) {
    const ZV_CookOptions options = zvCookOptions_Create();
    // The ids are collected before the first cook starts. A node whose cook is refused is not
    // waited for.
    for (const ZV_NodeId node : allNodes(s)) {
        if (zvCookNode(s, node, &options) == ZV_RESULT_SUCCESS) {
            zvWaitCook(s, node, -1);
        }
    }
}

void readNode(uint32_t s, ZV_NodeId node) {
    ZV_NodeInfo info{};
    // The id is expected to come from a list of live nodes, so a refusal here is a failure, unlike
    // those further down.
    if (zvGetNodeInfo(s, node, &info) != ZV_RESULT_SUCCESS) {
        fail("a listed node has no info");
    }
    text(s, info.nameHandle);
    text(s, info.pathHandle);
    for (int32_t i = 0; i < info.inputCount; ++i) {
        int32_t handle = 0;
        if (zvGetNodeInputName(s, node, i, &handle) == ZV_RESULT_SUCCESS) {
            text(s, handle);
        }
    }
    int32_t length = 0;
    // The fetch takes no node id, so it has to follow the compose call for this node directly.
    if (zvComposeNodeCookResult(s, node, ZV_STATUSVERBOSITY_ALL, &length) == ZV_RESULT_SUCCESS &&
        length > 0) {
        std::string result(static_cast<size_t>(length), '\0');
        zvGetComposedNodeCookResult(s, result.data(), length);
    }
    readGeometry(s, node);
}

}  // namespace fuzz
