/*
 * Reads a node's parameter count first, then fetches that many records in one call; a failed call
 * or a count of zero or less gives an empty list.
 */
#include "params/parm_records.h"

#include <cstddef>

namespace ParamsPanel {

std::vector<ZV_ParmInfo> parmRecords(unsigned session, int node) {
    ZV_NodeInfo info{};
    if (zvGetNodeInfo(session, node, &info) != ZV_RESULT_SUCCESS || info.parmCount <= 0) {
        return {};
    }
    std::vector<ZV_ParmInfo> records(static_cast<size_t>(info.parmCount), ZV_ParmInfo{});
    if (zvGetParameters(session, node, records.data(), 0, info.parmCount) != ZV_RESULT_SUCCESS) {
        return {};
    }
    return records;
}

}  // namespace ParamsPanel
