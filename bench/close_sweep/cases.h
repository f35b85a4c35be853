// The run's units: every operator over every source, at its defaults and
// with each integer parameter at the top of its range, and the generators.
#pragma once

#include <string>
#include <vector>

#include "case.h"

namespace zv::sweep {

struct Selection {
    std::vector<std::string> ops;      // empty: all
    std::vector<std::string> sources;  // empty: all
    std::string parms = "{}";          // the operators' parameters
    std::string text;                  // kept units' names contain it
    bool tops = true;
    bool generators = true;
    int shard = 0;
    int shards = 1;
};

struct CaseList {
    std::vector<Unit> units;
    // Integer parameters without a range maximum, left out of the tops.
    int unbounded = 0;
};

CaseList caseList(const Selection& selection);

}  // namespace zv::sweep
