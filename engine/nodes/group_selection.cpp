#include "nodes/group_selection.h"

#include <algorithm>
#include <memory>

#include "core/group_type_selection.h"
#include "nodes/params/parm_access.h"

namespace zv {

bool evalGroupSelection(SopNode& node, geo::AttributeOwner owner, geo::ElementGroup& out, bool& all,
                        TrackedString* error) {
    const params::ParmsList& list = node.parms();
    const auto type = static_cast<geo::GroupTypeParm>(
        std::clamp<int64_t>(params::ParmAccess(list, "grouptype").evalInt(0), 0, 4));
    const std::shared_ptr<geo::Detail> geometry = node.output();
    const TrackedString& pattern = params::ParmAccess(list, "group").evalString(0);
    if (!node.patternScratch()) {
        node.patternScratch() = makeTracked<geo::PatternScratch>();
    }
    if (!geometry) {
        all = true;
        return true;
    }
    return geo::selectElements(*geometry, pattern, type, owner, out, all, error, node.patternScratch().get());
}

}  // namespace zv
