/*
 * Moves a host's arrays into the staging members of InputGeo, one checked call at a time.
 * setPartInfo has to come first: it sizes the lists that later calls write into, and the other
 * setters here refuse without a part. Attribute values go straight into geometry_, through the
 * attribute that findAttribute returns. Vertex points and vertex counts wait in vertexList_ and
 * primitiveCounts_, where -1 marks an entry not set yet, until build() turns them into topology.
 * Each setter finishes its checks before its first write, so a refused call leaves earlier data in
 * place.
 */
#include "geo/input/input_geo.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "core/page_values.h"
#include "core/type_info.h"
#include "core/valid_name.h"
#include "core/valid_utf8.h"
#include "geo/input/input_geo_message.h"
#include "geo/io/geometry_json_reader.h"

namespace zv::geo {

using input::InputAttributeInfo;
using input::InputCurveInfo;
using input::InputPartInfo;
using input::detail::kNoPart;
using input::detail::Quoted;
using input::detail::refuse;

namespace {

// The engine owner of a C API owner 0 to 3 (vertex, point, primitive, detail).
AttributeOwner engineOwner(int32_t owner) {
    // Indexed directly by owner without a check, so callers run validOwner first.
    constexpr AttributeOwner kOwners[] = {AttributeOwner::Vertex, AttributeOwner::Point,
                                          AttributeOwner::Primitive, AttributeOwner::Detail};
    return kOwners[owner];
}

// The cast turns a negative owner into a large number (-1 becomes 4294967295), so one comparison
// rejects both ends of the range.
bool validOwner(int32_t owner) {
    return static_cast<uint32_t>(owner) <= 3;
}

// Storages 5 to 7 hold 32-bit integers.
Storage engineStorage(int32_t storage) {
    // Storages 0 to 4 must have the same numbers as the engine's enum, since they are cast as they
    // are.
    return storage >= 5 ? Storage::Int : static_cast<Storage>(storage);
}

// The value of a host's number in the storage type V.
template <class V, class T>
V convertValue(T value) {
    // Floating point to integer goes through fromDouble because a plain cast is undefined for NaN
    // and for values outside the range of V.
    if constexpr (std::is_floating_point_v<T> && std::is_integral_v<V>) {
        return fromDouble<V>(static_cast<double>(value));
    } else if constexpr (std::same_as<T, long long> && std::same_as<V, int>) {
        // Going through unsigned types keeps the low 32 bits: 4294967297 is stored as 1, and
        // 4294967295 as -1.
        return static_cast<int>(static_cast<uint32_t>(static_cast<unsigned long long>(value)));
    } else {
        return static_cast<V>(value);
    }
}

}  // namespace

bool checkDataRange(int64_t start, int64_t length, int64_t count, const void* data, std::string_view label,
                    TrackedString& error) {
    // The sum is taken in 64 bits, so two large 32-bit arguments cannot wrap around and pass. With
    // a count of 10, start 8 and length 3 give 11 and are refused, while start 10 with length 0 is
    // accepted as an empty range.
    if (start < 0 || length < 0 || start + length > count) {
        return refuse(error, "The range of ", label, " is out of bounds: ", start, " + ", length, " of ",
                      count, ".");
    }
    if (!data && length > 0) {
        return refuse(error, "No data for ", label, ".");
    }
    return true;
}

// geometry_ exists even before a part is set, so geometry() can dereference it at any time.
InputGeo::InputGeo(StringsTable* strings) : strings_(strings), geometry_(makeTracked<Detail>(strings)) {}

bool InputGeo::setPartInfo(const InputPartInfo& info, TrackedString& error) {
    // Type 0 is a mesh and 1 a curve part; the unsigned comparison refuses negative types too.
    if (static_cast<uint32_t>(info.type) > 1) {
        return refuse(error, "Only mesh and curve parts can be set.");
    }
    if (info.pointCount < 0 || info.vertexCount < 0 || info.faceCount < 0) {
        return refuse(error, "Negative element counts in the part info.");
    }
    // Everything new is made aside, so that a failed allocation changes nothing.
    TrackedPtr<Detail> geometry = makeTracked<Detail>(strings_);
    geometry->setPointCount(info.pointCount);
    geometry->setVertexAndPrimitiveCounts(info.vertexCount, info.faceCount);
    // -1 means "not set" in both lists. The setters refuse negative values, so a -1 found by
    // checkCounts is an entry the host never gave.
    TrackedVector<int32_t> vertexList(static_cast<std::size_t>(info.vertexCount), -1);
    TrackedVector<int32_t> counts(static_cast<std::size_t>(info.faceCount), -1);
    // Only curve parts have orders; 0 stands for a curve without an order of its own.
    TrackedVector<int32_t> orders(info.type == 1 ? static_cast<std::size_t>(info.faceCount) : 0, 0);

    // From here on the members are replaced by swaps and empty values. The previous geometry ends
    // up in the local pointer and is destroyed on return, so an Attribute pointer obtained earlier
    // must not be used afterwards.
    hasPart_ = true;
    partInfo_ = info;
    geometry_.swap(geometry);
    vertexList_.swap(vertexList);
    primitiveCounts_.swap(counts);
    hasCurveInfo_ = false;
    curveInfo_ = InputCurveInfo{};
    curveOrders_.swap(orders);
    knots_ = TrackedVector<float>();
    edgeGroups_ = EdgeGroups();
    return true;
}

Attribute* InputGeo::findAttribute(std::string_view name, const InputAttributeInfo& info,
                                   TrackedString& error) {
    if (!hasPart_) {
        refuse(error, kNoPart);
        return nullptr;
    }
    if (!validOwner(info.owner)) {
        refuse(error, "Invalid attribute owner.");
        return nullptr;
    }
    // Attributes are looked up by the id of their name. A name the strings table does not know, or
    // a missing table, means there is no such attribute, and the search of the set is skipped.
    const int32_t id = strings_ ? strings_->find(name) : StringsTable::INVALID_HANDLE;
    Attribute* found = id == StringsTable::INVALID_HANDLE
                           ? nullptr
                           : geometry_->attributes(engineOwner(info.owner)).findById(id);
    if (!found) {
        refuse(error, "No attribute ", Quoted{name}, ": add it with zvAddAttribute.");
        return nullptr;
    }
    // The host's array is laid out by info.tupleSize while the setters step by the attribute's own
    // size, so a mismatch would read the wrong elements or run past the array.
    if (found->tupleSize != info.tupleSize) {
        refuse(error, "The tuple size ", info.tupleSize, " does not match the attribute ", Quoted{name}, " (",
               found->tupleSize, ").");
        return nullptr;
    }
    return found;
}

bool InputGeo::addAttribute(std::string_view name, const InputAttributeInfo& info, TrackedString& error) {
    if (!hasPart_) {
        return refuse(error, kNoPart);
    }
    if (!isValidName(name)) {
        return refuse(error, "Invalid attribute name ", Quoted{name}, ".");
    }
    if (!validOwner(info.owner)) {
        return refuse(error, "Invalid attribute owner.");
    }
    if (static_cast<uint32_t>(info.storage) > 7) {
        return refuse(error, "Unsupported attribute storage (arrays and dictionaries are not supported).");
    }
    if (info.tupleSize < 1) {
        return refuse(error, "The attribute tuple size must be at least 1.");
    }
    const AttributeOwner owner = engineOwner(info.owner);
    const Storage storage = engineStorage(info.storage);
    // Point P belongs to the geometry itself: a fitting request succeeds without touching its
    // values, and an unfitting one is refused. On other owners the name P is treated like any
    // other.
    if (owner == AttributeOwner::Point && name == "P") {
        if (storage != Storage::String && info.tupleSize == 3) {
            return true;
        }
        return refuse(error, "P must be a numeric attribute of size 3.");
    }
    int32_t typeInfo = info.typeInfo;
    // A type info outside the known range is not an error: floating-point attributes get a guess
    // from name and size, the others 0.
    if (typeInfo < 0 || typeInfo > kTypeInfoTexture) {
        typeInfo =
            storage == Storage::Float || storage == Storage::Double ? guessTypeInfo(name, info.tupleSize) : 0;
    }
    // All refusals lie above, so an old attribute of this name is dropped only once its
    // replacement is acceptable. Its values are not carried over, even when storage and size are
    // the same.
    geometry_->attributes(owner).remove(name);
    geometry_->purgeRetired();
    geometry_->addAttribute(owner, name, storage, info.tupleSize, typeInfo, nullptr);
    return true;
}

bool InputGeo::deleteAttribute(std::string_view name, const InputAttributeInfo& info, TrackedString& error) {
    if (!validOwner(info.owner)) {
        return refuse(error, "Invalid attribute owner.");
    }
    const AttributeOwner owner = engineOwner(info.owner);
    if (owner == AttributeOwner::Point && name == "P") {
        return refuse(error, "P cannot be deleted.");
    }
    // Without a part nothing is looked up, and the host gets the same message as for an unknown
    // name.
    if (!hasPart_ || !geometry_->attributes(owner).remove(name)) {
        return refuse(error, "No attribute ", Quoted{name}, " of this owner.");
    }
    geometry_->purgeRetired();
    return true;
}

template <class T>
bool InputGeo::setNumericData(std::string_view name, const InputAttributeInfo& info, const T* values,
                              int32_t start, int32_t length, TrackedString& error) {
    Attribute* attribute = findAttribute(name, info, error);
    if (!attribute) {
        return false;
    }
    // String attributes hold string ids in an integer table, so numbers written here would be
    // taken for ids.
    if (attribute->storage == Storage::String) {
        return refuse(error, Quoted{name}, " is a string attribute.");
    }
    const AttributeSet& set = geometry_->attributes(engineOwner(info.owner));
    if (!checkDataRange(start, length, set.elementCount, values, "attribute data", error)) {
        return false;
    }
    const int64_t t = attribute->tupleSize;
    // The visit compiles the copy once per value type of the store, so the conversion is chosen
    // outside the element loop.
    std::visit(
        [&](auto& store) {
            using V = typename std::decay_t<decltype(store)>::ValueType;
            store.writePageRange(start, int64_t{start} + length, [&](int64_t b, int64_t e, V* page) {
                // b and e are element numbers of the attribute, while values begins at element
                // start. With start 5 and tuple size 3, a run beginning at element 9 reads from
                // values[12]; the output offset counts from the start of the page instead.
                const T* in = values + (b - start) * t;
                V* out = page + (b & kPageMask) * t;
                const int64_t n = (e - b) * t;
                if constexpr (std::same_as<T, V>) {
                    std::memcpy(out, in, static_cast<std::size_t>(n) * sizeof(V));
                } else {
                    for (int64_t k = 0; k < n; ++k) {
                        out[k] = convertValue<V>(in[k]);
                    }
                }
            });
        },
        attribute->values);
    return true;
}

// The template body is in this file and the header declares these instances extern, so a further
// host type needs a line in both places.
template bool InputGeo::setNumericData<int>(std::string_view, const InputAttributeInfo&, const int*, int32_t,
                                            int32_t, TrackedString&);
template bool InputGeo::setNumericData<long long>(std::string_view, const InputAttributeInfo&,
                                                  const long long*, int32_t, int32_t, TrackedString&);
template bool InputGeo::setNumericData<float>(std::string_view, const InputAttributeInfo&, const float*,
                                              int32_t, int32_t, TrackedString&);
template bool InputGeo::setNumericData<double>(std::string_view, const InputAttributeInfo&, const double*,
                                               int32_t, int32_t, TrackedString&);

bool InputGeo::setStringData(std::string_view name, const InputAttributeInfo& info, const char* const* values,
                             int32_t start, int32_t length, TrackedString& error) {
    Attribute* attribute = findAttribute(name, info, error);
    if (!attribute) {
        return false;
    }
    if (attribute->storage != Storage::String) {
        return refuse(error, Quoted{name}, " is not a string attribute.");
    }
    const AttributeSet& set = geometry_->attributes(engineOwner(info.owner));
    if (!checkDataRange(start, length, set.elementCount, values, "attribute data", error)) {
        return false;
    }
    auto& ids = std::get<PageAttribute<int>>(attribute->values);
    const int64_t t = attribute->tupleSize;
    // Texts lie element by element: with tuple size 2, component 1 of element 3 is values[7].
    const auto textAt = [&](int64_t i, int64_t c) {
        const char* text = values[i * t + c];
        return text ? std::string_view(text) : std::string_view();
    };
    // Every text is checked before the first is stored, so invalid UTF-8 halfway through leaves
    // all elements unchanged.
    for (int64_t i = 0; i < length; ++i) {
        for (int64_t c = 0; c < t; ++c) {
            if (!isValidUtf8(textAt(i, c))) {
                return refuse(error, "The text of element ", int64_t{start} + i, " of ", Quoted{name},
                              " is not valid UTF-8.");
            }
        }
    }
    for (int64_t i = 0; i < length; ++i) {
        for (int64_t c = 0; c < t; ++c) {
            // The attribute stores the id that addString returns, not the text.
            ids.set(start + i, c, attribute->addString(textAt(i, c)));
        }
    }
    return true;
}

bool InputGeo::setVertexList(const int32_t* points, int32_t start, int32_t length, TrackedString& error) {
    if (!hasPart_) {
        return refuse(error, kNoPart);
    }
    if (!checkDataRange(start, length, partInfo_.vertexCount, points, "the vertex list", error)) {
        return false;
    }
    // Point indices are checked against the part's point count before any is copied. Since -1 is
    // refused as well, an entry that has been set can be overwritten but not cleared.
    for (int32_t i = 0; i < length; ++i) {
        if (points[i] < 0 || points[i] >= partInfo_.pointCount) {
            return refuse(error, "Vertex ", int64_t{start} + i, " refers to point ", points[i], " of ",
                          partInfo_.pointCount, ".");
        }
    }
    std::copy(points, points + length, vertexList_.begin() + start);
    return true;
}

bool InputGeo::setPrimitiveCounts(const int32_t* counts, int32_t start, int32_t length,
                                  TrackedString& error) {
    if (!hasPart_) {
        return refuse(error, kNoPart);
    }
    if (!checkDataRange(start, length, partInfo_.faceCount, counts, "the face / curve counts", error)) {
        return false;
    }
    // Only single counts are checked here. Their sum can be compared with the part's vertex count
    // only when all pieces have arrived, which checkCounts does.
    for (int32_t i = 0; i < length; ++i) {
        if (counts[i] < 1) {
            return refuse(error, "Primitive ", int64_t{start} + i, " has ", counts[i], " vertices.");
        }
    }
    std::copy(counts, counts + length, primitiveCounts_.begin() + start);
    return true;
}

}  // namespace zv::geo
