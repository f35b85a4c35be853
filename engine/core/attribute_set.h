#pragma once

// The attributes of one owner of a geometry container: live attributes in
// creation order and removed ones kept aside for revival.

#include <cstdint>
#include <string_view>

#include "core/attribute.h"
#include "core/container_list.h"

namespace zv::geo {

class AttributeSet {
public:
    explicit AttributeSet(StringsTable* strings, int64_t elementCount = 0) noexcept
        : strings(strings), elementCount(elementCount) {}
    // Copies the live attributes (pages shared); the retired list starts empty.
    AttributeSet(const AttributeSet& other);
    // Replaces the live attributes by copies of other's; the retired list is
    // kept. All or nothing.
    AttributeSet& operator=(const AttributeSet& other);
    // Takes over other's live and retired lists, leaving other's empty.
    AttributeSet& operator=(AttributeSet&& other) noexcept;
    ~AttributeSet();

    // Appends an attribute sized to elementCount, reviving a retired one of
    // the same name, storage and tuple size. Does not look at the live list.
    Attribute* create(std::string_view name, Storage storage, int64_t tupleSize, int32_t typeInfo,
                      const double* defaults);
    // Retires the live attribute of that name.
    bool remove(std::string_view name);

    // The first live attribute with the name id, or null.
    Attribute* findById(int32_t nameId) const noexcept;
    // The first live attribute of that name, or null.
    Attribute* find(std::string_view name) const;
    // Index in live of the first attribute with the name id, or -1.
    int64_t indexOf(int32_t nameId) const noexcept;

    StringsTable* strings;
    int64_t elementCount;
    OwnedList<Attribute> live;
    OwnedList<Attribute> retired;
};

}  // namespace zv::geo
