#include "core/attribute.h"

#include <algorithm>

namespace zv::geo {

namespace {

Attribute::Values makeValues(Storage storage, int64_t tupleSize, const double* defaults) {
    using Values = Attribute::Values;
    switch (storage) {
        case Storage::Int:
            return Values(std::in_place_index<0>, tupleSize, defaults);
        case Storage::String:
            return Values(std::in_place_index<0>, tupleSize, nullptr);
        case Storage::Int64:
            return Values(std::in_place_index<1>, tupleSize, defaults);
        case Storage::Double:
            return Values(std::in_place_index<3>, tupleSize, defaults);
        case Storage::Float:
            break;
    }
    return Values(std::in_place_index<2>, tupleSize, defaults);
}

// Runs body on a scratch tuple of t values, on the stack up to 16.
template <class T, class Body>
void withTuple(int64_t t, Body&& body) {
    constexpr int64_t kStackTuple = 16;
    if (t <= kStackTuple) {
        T tuple[kStackTuple] = {};
        body(tuple);
    } else {
        TrackedVector<T> tuple(static_cast<std::size_t>(t));
        body(tuple.data());
    }
}

// Gives a string store its default tuple of id and n elements.
void resetStringStore(PageAttribute<int>& store, int64_t n, int64_t tupleSize, int32_t id) {
    withTuple<int>(tupleSize, [&](int* tuple) {
        std::fill(tuple, tuple + tupleSize, id);
        store.reset(n, tuple);
    });
}

}  // namespace

Attribute::Attribute(StringsTable* strings, std::string_view name, Storage storage, int64_t tupleSize,
                     int32_t typeInfo, int64_t count, const double* defaults)
    : strings(strings),
      nameId(StringsTable::INVALID_HANDLE),
      storage(storage),
      tupleSize(tupleSize),
      typeInfo(typeInfo),
      values(makeValues(storage, tupleSize, defaults)) {
    try {
        if (storage == Storage::String) {
            resetStringStore(std::get<0>(values), 0, tupleSize, addString({}));
        }
        if (strings) {
            nameId = strings->add(name);
        }
        std::visit([count](auto& store) { store.resize(count); }, values);
    } catch (...) {
        releaseReferences();
        throw;
    }
}

Attribute::Attribute(const Attribute& other)
    : strings(other.strings),
      nameId(other.nameId),
      storage(other.storage),
      tupleSize(other.tupleSize),
      typeInfo(other.typeInfo),
      stringIds(other.stringIds),
      values(other.values) {
    if (!strings) {
        return;
    }
    strings->addRef(nameId);
    for (int32_t id : stringIds) {
        strings->addRef(id);
    }
}

Attribute::~Attribute() {
    releaseReferences();
}

void Attribute::releaseReferences() noexcept {
    if (!strings) {
        return;
    }
    if (nameId != StringsTable::INVALID_HANDLE) {
        strings->remove(nameId);
    }
    for (int32_t id : stringIds) {
        strings->remove(id);
    }
}

int32_t Attribute::addString(std::string_view text) {
    if (!strings) {
        return StringsTable::INVALID_HANDLE;
    }
    const int32_t found = strings->find(text);
    if (found != StringsTable::INVALID_HANDLE && stringIds.contains(found)) {
        return found;
    }
    const int32_t id = strings->add(text);
    try {
        if (!stringIds.insert(id).second) {
            strings->remove(id);
        }
    } catch (...) {
        strings->remove(id);
        throw;
    }
    return id;
}

void Attribute::releaseUnusedStrings() {
    if (!strings || storage != Storage::String || stringIds.empty()) {
        return;
    }
    const PageAttribute<int>& store = std::get<0>(values);
    const int64_t t = store.tupleSize();
    StringIds used;
    used.insert(store.defaults().begin(), store.defaults().end());
    const int64_t n = store.size();
    for (int64_t first = 0; first < n; first += kPageSize) {
        const PageSlot& s = store.slot(first >> kPageShift);
        const int64_t count = std::min(kPageSize, n - first);
        if (isConstantSlot(s)) {
            for (int64_t c = 0; c < t; ++c) {
                used.insert(PageAttribute<int>::constantComponent(s, c, static_cast<int32_t>(t)));
            }
            continue;
        }
        const int* page = PageAttribute<int>::pageValues(s);
        for (int64_t i = 0; i < count * t; ++i) {
            used.insert(page[i]);
        }
    }
    for (auto it = stringIds.begin(); it != stringIds.end();) {
        if (used.contains(*it)) {
            ++it;
            continue;
        }
        strings->remove(*it);
        it = stringIds.erase(it);
    }
}

void Attribute::reset(int64_t count, int32_t newTypeInfo, const double* defaults) {
    typeInfo = newTypeInfo;
    if (storage == Storage::String) {
        if (strings) {
            for (int32_t id : stringIds) {
                strings->remove(id);
            }
        }
        stringIds.clear();
        resetStringStore(std::get<0>(values), count, tupleSize, addString({}));
        return;
    }
    std::visit(
        [&](auto& store) {
            using T = typename std::decay_t<decltype(store)>::ValueType;
            withTuple<T>(tupleSize, [&](T* tuple) {
                if (defaults) {
                    for (int64_t c = 0; c < tupleSize; ++c) {
                        tuple[c] = fromDouble<T>(defaults[c]);
                    }
                }
                store.reset(count, tuple);
            });
        },
        values);
}

double Attribute::getAsDouble(int64_t element, int64_t component) const {
    return std::visit([&](const auto& store) { return static_cast<double>(store.get(element, component)); },
                      values);
}

void Attribute::setFromDouble(int64_t element, int64_t component, double value) {
    std::visit(
        [&](auto& store) {
            using T = typename std::decay_t<decltype(store)>::ValueType;
            store.set(element, component, fromDouble<T>(value));
        },
        values);
}

}  // namespace zv::geo
