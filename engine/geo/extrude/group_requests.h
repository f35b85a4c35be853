#pragma once

// The output groups an extrusion is asked for: the live group of the
// request's name emptied, or a new one; null when the request is off or the
// name is not valid.

#include <string_view>

#include "core/detail.h"
#include "core/valid_name.h"
#include "geo/extrude/output_settings.h"

namespace zv::geo::extrude {

inline EdgeGroup* requestedEdgeGroup(Detail& output, const GroupRequest& request) {
    if (!request.on) {
        return nullptr;
    }
    const std::string_view name(request.name);
    if (EdgeGroup* group = output.edgeGroups.find(name)) {
        group->clear();
        return group;
    }
    return isValidName(name) ? output.edgeGroups.create(name, false) : nullptr;
}

inline ElementGroup* requestedPrimitiveGroup(Detail& output, const GroupRequest& request) {
    if (!request.on) {
        return nullptr;
    }
    const std::string_view name(request.name);
    if (ElementGroup* group = output.groupTables[static_cast<size_t>(AttributeOwner::Primitive)].find(name)) {
        group->clear();
        return group;
    }
    return output.addGroup(AttributeOwner::Primitive, name, false, false);
}

}  // namespace zv::geo::extrude
