/*
 * Checks output names the user chose and writes integer values to primitives under them. The
 * attribute is looked up by name and reused or rebuilt, so the caller can rely on its storage and
 * single component.
 */
#include "geo/fracture/output_attributes.h"

#include <algorithm>

namespace zv::geo::fracture {

namespace {

// Explicit ranges keep the test to ASCII whatever the locale, unlike std::isalpha.
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

bool validOutputName(std::string_view name) {
    if (name.empty() || isDigit(name.front())) {
        return false;
    }
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return isLetter(c) || isDigit(c) || c == '_'; });
}

Attribute* primitiveAttribute(Detail& geometry, std::string_view name, Storage storage) {
    AttributeSet& set = geometry.attributes(AttributeOwner::Primitive);
    Attribute* existing = set.find(name);
    if (existing && existing->storage == storage && existing->tupleSize == 1) {
        existing->typeInfo = 0;
        return existing;
    }
    // The mismatched attribute must go before one of the same name is created; its values are
    // lost.
    if (existing) {
        set.remove(name);
    }
    return set.create(name, storage, 1, 0, nullptr);
}

void writePrimitiveIntAttribute(Detail& geometry, std::string_view name,
                                const TrackedVector<int32_t>& values) {
    if (!validOutputName(name)) {
        return;
    }
    Attribute* attribute = primitiveAttribute(geometry, name, Storage::Int);
    auto& store = std::get<PageAttribute<int>>(attribute->values);
    // With 5 primitives and 3 values, only primitives 0 to 2 are written.
    const int64_t count = std::min<int64_t>(geometry.primitiveCount(), static_cast<int64_t>(values.size()));
    for (int64_t i = 0; i < count; ++i) {
        store.set(i, 0, values[static_cast<size_t>(i)]);
    }
}

}  // namespace zv::geo::fracture
