#pragma once

// A named attribute of one owner of a geometry container: its name and
// string values are ids of the session's StringsTable, its values one paged
// store chosen by the storage kind.

#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_set>
#include <variant>

#include "core/memory_tracker.h"
#include "core/page_attribute.h"
#include "core/strings_table.h"

namespace zv::geo {

enum class AttributeOwner : int32_t { Point = 0, Vertex = 1, Primitive = 2, Detail = 3 };

// Value stores: Int and String use the int alternative (string ids), Int64
// the long long one, Float the float one, Double the double one. Any other
// value builds a float store.
enum class Storage : int32_t { Int = 0, Int64 = 1, Float = 2, Double = 3, String = 4 };

class Attribute {
public:
    using Values = std::variant<PageAttribute<int>, PageAttribute<long long>, PageAttribute<float>,
                                PageAttribute<double>>;
    using StringIds =
        std::unordered_set<int32_t, std::hash<int32_t>, std::equal_to<int32_t>, TrackingAllocator<int32_t>>;

    // Sized to count, every element holding the defaults (zeros when null;
    // ignored for strings, whose default is the empty text).
    Attribute(StringsTable* strings, std::string_view name, Storage storage, int64_t tupleSize,
              int32_t typeInfo, int64_t count, const double* defaults);
    // Shares the value pages and takes its own name and string references.
    Attribute(const Attribute& other);
    Attribute& operator=(const Attribute&) = delete;
    // Releases the name and string references.
    ~Attribute();

    // The id of text as a value of this attribute, referenced once however
    // often it is used; -1 without a table.
    int32_t addString(std::string_view text);
    // Gives back the references of the ids that no element and no default
    // of a string attribute holds any more, so that the table frees texts
    // that writes replaced. Ids taken with addString and not written yet
    // count as unused.
    void releaseUnusedStrings();
    // As newly built with these values; name, storage and tuple size kept.
    void reset(int64_t count, int32_t typeInfo, const double* defaults);

    double getAsDouble(int64_t element, int64_t component) const;
    // Integers truncate toward zero and saturate (NaN gives 0).
    void setFromDouble(int64_t element, int64_t component, double value);

    int64_t dataId() const {
        return std::visit([](const auto& store) { return store.dataId(); }, values);
    }
    // Gives back spare table capacity of the values; they and their data id
    // stay.
    void compactCapacity() {
        std::visit([](auto& store) { store.compactCapacity(); }, values);
    }

    StringsTable* strings;
    int32_t nameId;
    Storage storage;
    int64_t tupleSize;
    // A TypeInfo tag (core/type_info.h), stored and reported only.
    int32_t typeInfo;
    StringIds stringIds;
    Values values;

private:
    void releaseReferences() noexcept;
};

}  // namespace zv::geo
