/*
 * Finds which cross-section primitive a backbone element's attribute value selects.
 * buildOrderAttrib picks the backbone attribute and, where it can, indexes the cross sections by
 * their own value; lookup then goes through that map or takes the value itself as a primitive
 * number. The struct keeps plain pointers to the backbone attribute, so the backbones must outlive
 * it.
 */
#include "geo/sweep/order_attrib.h"

#include <cmath>
#include <limits>

namespace zv::geo::sweep {

namespace {

constexpr AttributeOwner kSearchOrder[] = {AttributeOwner::Vertex, AttributeOwner::Point,
                                           AttributeOwner::Primitive, AttributeOwner::Detail};

constexpr int64_t kNoValue = std::numeric_limits<int64_t>::min();

// Component 0 as a 64-bit integer, floats truncated toward zero; kNoValue
// when it does not convert.
int64_t integerValue(const Attribute& a, int64_t e) {
    const double v = a.getAsDouble(e, 0);
    if (a.storage == Storage::Int || a.storage == Storage::Int64) {
        return static_cast<int64_t>(v);
    }
    const double t = std::trunc(v);
    // Written as a negation so that NaN fails too; casting a value outside this range would be
    // undefined. 2.9 gives 2, and -0.5 gives 0.
    if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0)) {
        return kNoValue;
    }
    return static_cast<int64_t>(t);
}

int32_t stringIdOf(const Attribute& a, int64_t e) {
    return std::get<PageAttribute<int>>(a.values).get(e, 0);
}

}  // namespace

void OrderAttrib::reset() {
    valueAttrib = nullptr;
    stringAttrib = nullptr;
    owner = 3;
    found = false;
    mapped = false;
    valueMap.clear();
    stringMap.clear();
}

int64_t OrderAttrib::lookup(int64_t e, const ElementGroup* crossGroup, int64_t crossCount) const {
    if (stringAttrib) {
        // Ids are matched as numbers; the text itself is not compared.
        const auto it = stringMap.find(stringIdOf(*stringAttrib, e));
        return it == stringMap.end() ? -1 : it->second;
    }
    if (!valueAttrib) {
        return -1;
    }
    const int64_t v = integerValue(*valueAttrib, e);
    // The group is not consulted here, because the map holds only listed cross sections.
    if (mapped) {
        const auto it = valueMap.find(v);
        return it == valueMap.end() ? -1 : it->second;
    }
    // Unmapped values are primitive numbers: with five cross sections and no group, 3.7 selects 3
    // and 5 selects none.
    if (v < 0 || v >= crossCount || (crossGroup && !crossGroup->contains(v))) {
        return -1;
    }
    return v;
}

bool buildOrderAttrib(OrderAttrib& order, std::string_view name, const Detail& backbones,
                      const Detail& crossSections, const TrackedVector<int32_t>& crossList) {
    order.reset();
    const Attribute* attrib = nullptr;
    for (const AttributeOwner owner : kSearchOrder) {
        attrib = backbones.findAttribute(owner, name);
        if (attrib) {
            order.owner = static_cast<int32_t>(owner);
            order.found = true;
            break;
        }
    }
    if (attrib && attrib->storage == Storage::String) {
        const Attribute* cross = crossSections.findAttribute(AttributeOwner::Primitive, name);
        if (cross && cross->storage == Storage::String) {
            order.mapped = true;
            order.stringAttrib = attrib;
            const StringsTable* strings = crossSections.strings();
            for (const int32_t prim : crossList) {
                const int32_t id = stringIdOf(*cross, prim);
                if (strings && strings->getBufLength(id) > 1) {
                    // The first primitive in list order keeps a repeated string.
                    order.stringMap.try_emplace(id, prim);
                }
            }
        } else {
            // Text cannot serve as a primitive number, so without a string attribute to match, the
            // order is unusable and is reset below.
            order.found = false;
        }
    } else if (attrib) {
        order.valueAttrib = attrib;
        const Attribute* cross = crossSections.findAttribute(AttributeOwner::Primitive, name);
        // A string attribute on the cross sections is ignored for numeric backbone values, which
        // then act as primitive numbers.
        if (cross && cross->storage != Storage::String) {
            order.mapped = true;
            for (const int32_t prim : crossList) {
                const int64_t v = integerValue(*cross, prim);
                // Unconvertible values stay out of the map, so an unconvertible backbone value
                // finds nothing in lookup.
                if (v != kNoValue) {
                    order.valueMap.try_emplace(v, prim);
                }
            }
        }
    }
    if (!order.found) {
        order.reset();
    }
    return order.found;
}

}  // namespace zv::geo::sweep
