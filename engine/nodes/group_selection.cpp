/*
 * Passes an operator's group parameters and output geometry on to the element selection.
 */
#include "nodes/group_selection.h"

#include <algorithm>
#include <memory>

#include "core/group_type_selection.h"
#include "nodes/params/parm_reads.h"

namespace zv {

bool evalGroupSelection(SopNode& node, geo::AttributeOwner owner, geo::ElementGroup& out, bool& all,
                        TrackedString* error) {
    const params::ParmsList& list = node.parms();
    const auto type = static_cast<geo::GroupTypeParm>(params::readMenu(list, "grouptype", 0, 4));
    const std::shared_ptr<geo::Detail> geometry = node.output();
    const TrackedString& pattern = params::readText(list, "group");
    // Without geometry the answer is the same as for a blank pattern, and out and error stay
    // untouched.
    if (!geometry) {
        all = true;
        return true;
    }
    return geo::selectElements(*geometry, pattern, type, owner, out, all, error, &node.usePatternScratch());
}

}  // namespace zv
