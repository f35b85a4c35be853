/*
 * Adds, deletes and fills the named groups of the input part. Point and primitive groups go
 * straight into the group tables of the geometry, while edge groups wait in edgeGroups_ as flat
 * lists of point pairs. A part must be set first, and a group must be added before its membership
 * is written.
 */
#include <algorithm>

#include "core/valid_name.h"
#include "geo/input/input_geo.h"
#include "geo/input/input_geo_message.h"

namespace zv::geo {

using input::kInputGroupEdge;
using input::kInputGroupPoint;
using input::kInputGroupPrimitive;
using input::SparseIndexList;
using input::detail::kNoPart;
using input::detail::Quoted;
using input::detail::refuse;

namespace {

// The group table index and owner of a point or primitive group type.
AttributeOwner groupOwner(int32_t type) {
    return type == kInputGroupPoint ? AttributeOwner::Point : AttributeOwner::Primitive;
}

// The tables stand in owner order with vertex at 1, so primitive type 1 maps to table 2. Any type
// but point lands there too, so callers must rule out edge and unknown types first.
GroupTable& tableOf(Detail& d, int32_t type) {
    return d.groupTables[type == kInputGroupPoint ? 0 : 2];
}

bool isElementGroup(int32_t type) {
    return type == kInputGroupPoint || type == kInputGroupPrimitive;
}

}  // namespace

const InputGeo::EdgeGroupEntry* InputGeo::findEdgeGroup(std::string_view name) const {
    for (const EdgeGroupEntry& entry : edgeGroups_) {
        if (std::string_view(entry.name) == name) {
            return &entry;
        }
    }
    return nullptr;
}

bool InputGeo::addGroup(int32_t type, std::string_view name, TrackedString& error) {
    if (!hasPart_) {
        return refuse(error, kNoPart);
    }
    if (!isValidName(name)) {
        return refuse(error, "Invalid group name ", Quoted{name}, ".");
    }
    if (isElementGroup(type)) {
        // Adding a name that exists succeeds and keeps the members it has.
        if (!tableOf(*geometry_, type).find(name)) {
            geometry_->addGroup(groupOwner(type), name, false, false);
        }
        return true;
    }
    if (type == kInputGroupEdge) {
        if (!findEdgeGroup(name)) {
            edgeGroups_.push_back(EdgeGroupEntry{TrackedString(name), SparseIndexList()});
        }
        return true;
    }
    return refuse(error, "Invalid group type.");
}

bool InputGeo::deleteGroup(int32_t type, std::string_view name, TrackedString& error) {
    if (hasPart_ && type == kInputGroupEdge) {
        const auto found =
            std::find_if(edgeGroups_.begin(), edgeGroups_.end(),
                         [name](const EdgeGroupEntry& e) { return std::string_view(e.name) == name; });
        if (found != edgeGroups_.end()) {
            edgeGroups_.erase(found);
            geometry_->purgeRetired();
            return true;
        }
    } else if (hasPart_ && isElementGroup(type) && tableOf(*geometry_, type).remove(name)) {
        geometry_->purgeRetired();
        return true;
    }
    return refuse(error, "No group ", Quoted{name}, " of this type.");
}

bool InputGeo::setGroupMembership(int32_t type, std::string_view name, const int32_t* values, int32_t start,
                                  int32_t length, TrackedString& error) {
    if (!hasPart_) {
        return refuse(error, kNoPart);
    }
    if (type == kInputGroupEdge) {
        auto found = std::find_if(edgeGroups_.begin(), edgeGroups_.end(), [name](const EdgeGroupEntry& e) {
            return std::string_view(e.name) == name;
        });
        if (found == edgeGroups_.end()) {
            return refuse(error, "No edge group ", Quoted{name}, ": add it with zvAddGroup.");
        }
        if (start < 0 || length < 0 || (length > 0 && !values)) {
            return refuse(error, "Invalid edge range.");
        }
        // Lengths and starts count edges, but the list holds two points for each: start 3 with
        // length 2 writes positions 6 to 9. The product is taken in 64 bits because doubling an
        // int32_t could overflow.
        const int64_t count = 2 * int64_t{length};
        // Every point is checked before the write, so a bad edge leaves the group as it was. In
        // the message j / 2 turns the value index back into an edge number.
        for (int64_t j = 0; j < count; ++j) {
            if (values[j] < 0 || values[j] >= partInfo_.pointCount) {
                return refuse(error, "Edge ", int64_t{start} + j / 2, " refers to point ", values[j], " of ",
                              partInfo_.pointCount, ".");
            }
        }
        found->edges.write(2 * int64_t{start}, values, count);
        return true;
    }
    if (static_cast<uint32_t>(type) > 2) {
        return refuse(error, "Invalid group type.");
    }
    ElementGroup* group = tableOf(*geometry_, type).find(name);
    if (!group) {
        return refuse(error, "No group ", Quoted{name}, ": add it with zvAddGroup.");
    }
    const int64_t count = type == kInputGroupPoint ? partInfo_.pointCount : partInfo_.faceCount;
    if (!checkDataRange(start, length, count, values, "the group membership", error)) {
        return false;
    }
    // Here values are flags, one per element, not element numbers: nonzero adds the element and
    // zero takes it out. Elements outside the range keep their membership.
    for (int64_t i = 0; i < length; ++i) {
        const int64_t element = start + i;
        if (values[i] != 0) {
            group->add(element);
        } else if (group->contains(element)) {
            group->remove(element);
        }
    }
    return true;
}

}  // namespace zv::geo
