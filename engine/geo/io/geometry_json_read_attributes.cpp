#include "geo/io/geometry_json_read_attributes.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>
#include <variant>

#include "core/page_values.h"
#include "core/valid_name.h"
#include "geo/io/geometry_json_reader.h"

namespace zv::geo::io {

namespace {

constexpr std::string_view kReadOwnerKeys[] = {"point", "vertex", "primitive", "detail"};
constexpr std::string_view kReadStorageNames[] = {"int", "int64", "float", "float64", "string"};
constexpr std::string_view kReadTypeInfoNames[] = {"none",   "point",      "hpoint",  "vector", "normal",
                                                   "color",  "quaternion", "matrix3", "matrix", "st",
                                                   "hidden", "box2",       "box",     "texture"};
// Largest tuple size the paged stores hold.
// 2^24 components (64 MB for one float tuple): a larger size is refused
// before its default tuple is allocated.
constexpr long long kMaxTupleSize = 16777216;

// Index of text in names, or -1.
template <std::size_t N>
int indexOf(const std::string_view (&names)[N], std::string_view text) {
    const auto it = std::find(names, names + N, text);
    return it == names + N ? -1 : static_cast<int>(it - names);
}

int64_t ownerElementCount(const Detail& detail, AttributeOwner owner) {
    switch (owner) {
        case AttributeOwner::Vertex:
            return detail.vertexCount();
        case AttributeOwner::Primitive:
            return detail.primitiveCount();
        case AttributeOwner::Detail:
            return 1;
        case AttributeOwner::Point:
            break;
    }
    return detail.pointCount();
}

// One number as a value of T, converted from its double; a signed 64-bit
// integer goes into a 64-bit store exactly, as the writer wrote it. A value
// that is not a number gives 0 and false.
template <class T>
bool jsonValueAs(JsonElement value, T& out) {
    if constexpr (std::is_same_v<T, long long>) {
        if (value.type() == simdjson::dom::element_type::INT64) {
            out = value.get_int64().value_unsafe();
            return true;
        }
    }
    double number = 0.0;
    const bool ok = domNumber(value, number);
    out = fromDouble<T>(ok ? number : 0.0);
    return ok;
}

// Writes the first elements of store from values (their tuples one after
// another), page by page, each page made private first. A value that is not
// a number writes 0; true when every one was a number.
template <class T>
bool storeJsonValues(PageAttribute<T>& store, simdjson::dom::array values, int64_t elements) {
    const int64_t tupleSize = store.tupleSize();
    bool allNumbers = true;
    auto value = values.begin();
    store.writePageRange(0, elements, [&](int64_t begin, int64_t end, T* page) {
        T* out = page + (begin & kPageMask) * tupleSize;
        for (int64_t n = (end - begin) * tupleSize; n > 0; --n, ++value) {
            allNumbers = jsonValueAs(*value, *out++) && allNumbers;
        }
    });
    return allNumbers;
}

// Gives a 64-bit store the document's defaults exactly (the attribute was
// made from their doubles); every element still holds the defaults.
void setExactDefaults(PageAttribute<long long>& store, simdjson::dom::array entries) {
    TrackedVector<long long> tuple;
    for (const JsonElement entry : entries) {
        tuple.push_back(0);
        jsonValueAs(entry, tuple.back());
    }
    store.reset(store.size(), tuple.data());
}

// Interns every value of a string attribute in order; false at the first
// value that is not a string.
bool storeJsonStrings(Attribute& attribute, simdjson::dom::array values) {
    auto& ids = std::get<PageAttribute<int>>(attribute.values);
    int64_t i = 0;
    for (const JsonElement value : values) {
        std::string_view text;
        if (value.get_string().get(text) != simdjson::SUCCESS) {
            return false;
        }
        ids.set(i / attribute.tupleSize, i % attribute.tupleSize, attribute.addString(text));
        ++i;
    }
    return true;
}

bool readAttribute(JsonElement entry, AttributeOwner owner, int64_t index, Detail& detail,
                   TrackedString& message) {
    const std::string_view ownerKey = kReadOwnerKeys[static_cast<std::size_t>(owner)];
    const auto bad = [&](const auto&... pieces) {
        return fail(message, ownerKey, " attribute ", index, ": ", pieces...);
    };

    std::string_view name;
    if (!domStringMember(entry, "name", name) || !isValidName(name)) {
        return bad("no valid name.");
    }
    const bool pointP = owner == AttributeOwner::Point && name == "P";

    Storage storage = Storage::Float;
    std::string_view text;
    if (domStringMember(entry, "type", text)) {
        const int s = indexOf(kReadStorageNames, text);
        if (s < 0) {
            return bad("unknown type \"", text, "\".");
        }
        storage = static_cast<Storage>(s);
    }

    long long size = pointP ? 3 : 1;
    JsonElement value;
    if (findMember(entry, "size", value) && (!domInteger(value, size) || size < 1 || size > kMaxTupleSize)) {
        return bad("invalid size.");
    }
    if (pointP && (size != 3 || storage == Storage::String)) {
        return bad("P must be numeric of size 3.");
    }

    int32_t typeInfo =
        storage == Storage::Float || storage == Storage::Double ? guessTypeInfo(name, size) : 0;
    if (domStringMember(entry, "typeinfo", text)) {
        typeInfo = indexOf(kReadTypeInfoNames, text);
        if (typeInfo < 0) {
            return bad("unknown typeinfo \"", text, "\".");
        }
    }

    TrackedVector<double> defaults;
    JsonElement defaultsValue;
    const bool hasDefaults = findMember(entry, "defaults", defaultsValue);
    if (hasDefaults &&
        (!readNumberArray(defaultsValue, defaults) || static_cast<long long>(defaults.size()) != size)) {
        return bad("\"defaults\" must have ", size, " numbers.");
    }

    Attribute* attribute = detail.P();
    if (!pointP) {
        if (detail.attributes(owner).find(name)) {
            return bad("\"", name, "\" is given twice.");
        }
        const double* tuple = hasDefaults && storage != Storage::String ? defaults.data() : nullptr;
        attribute = detail.addAttribute(owner, name, storage, size, typeInfo, tuple);
        if (hasDefaults && storage == Storage::Int64) {
            setExactDefaults(std::get<PageAttribute<long long>>(attribute->values),
                             defaultsValue.get_array().value_unsafe());
        }
    }

    if (!findMember(entry, "values", value)) {
        return true;
    }
    const int64_t elements = ownerElementCount(detail, owner);
    int64_t total = 0;
    if (__builtin_mul_overflow(size, elements, &total)) {
        total = std::numeric_limits<int64_t>::max();
    }
    simdjson::dom::array values;
    if (value.get_array().get(values) != simdjson::SUCCESS ||
        static_cast<int64_t>(domArraySize(values)) != total) {
        return bad("\"values\" must have ", total, " entries (", elements, " elements x ", size, ").");
    }

    if (attribute->storage == Storage::String) {
        return storeJsonStrings(*attribute, values) || bad("values must be strings.");
    }
    const bool numbers = std::visit(
        [&](auto& store) { return storeJsonValues(store, values, std::min(store.size(), elements)); },
        attribute->values);
    return numbers || bad("values must be numbers.");
}

}  // namespace

bool readJsonAttributes(JsonElement attributes, Detail& detail, TrackedString& message) {
    for (int32_t o = 0; o < 4; ++o) {
        const std::string_view key = kReadOwnerKeys[o];
        JsonElement list;
        if (!findMember(attributes, key, list)) {
            continue;
        }
        simdjson::dom::array entries;
        if (list.get_array().get(entries) != simdjson::SUCCESS) {
            return fail(message, "attributes.", key, " must be an array.");
        }
        int64_t index = 0;
        for (const JsonElement entry : entries) {
            if (!readAttribute(entry, static_cast<AttributeOwner>(o), index++, detail, message)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace zv::geo::io
