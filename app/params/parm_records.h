// Reading all parameter records of a node.
#pragma once

#include <zorvan.h>

#include <vector>

namespace ParamsPanel {

// The node's parameter records in list order; empty when the node has none or they cannot be read.
std::vector<ZV_ParmInfo> parmRecords(unsigned session, int node);

}  // namespace ParamsPanel
