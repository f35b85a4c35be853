// Attribute reads of the inputs: one element's value in the compiled result
// type, with a success flag. Vertex reads fall back to point attributes
// through the vertex's point.
#include <bit>
#include <cstdint>
#include <string_view>
#include <variant>

#include "core/detail.h"
#include "nodes/params/numeric.h"
#include "wrangle/runtime/geo_edits.h"
#include "wrangle/runtime/input_cache.h"
#include "wrangle/runtime/rt_lanes.h"
#include "wrangle/runtime/runtime.h"

namespace zv::wrangle::rt {

namespace {

// Reads one attribute value per active lane and converts it to the type the call was compiled for.
// The name is resolved to an attribute, the lane's element and vertex numbers to an index into its
// values, and that value is written as string, integer or float words next to a success flag. The
// resolved attribute and the last string are kept from lane to lane within one call, since
// neighbouring lanes often ask for the same name; a change of input or name must discard both.
// Failures give neutral words instead of stopping the call.
constexpr int32_t kVertexClass = 2;
constexpr int32_t kDetailClass = 3;

// The attribute that a name resolves to for one input and class.
struct Lookup {
    const GeoCache* cache = nullptr;
    const geo::Attribute* attribute = nullptr;
    int64_t valueCount = 0;  // elements the attribute holds values for
    bool throughPoint = false;

    // Can be called again on the same object: the attribute and the point flag are reset first.
    // Without a cache valueCount keeps its old value, so it may be used only when attribute is
    // set.
    void find(const GeoCache* c, int32_t cls, std::string_view name) {
        cache = c;
        attribute = nullptr;
        throughPoint = false;
        if (!cache) {
            return;
        }
        const geo::Detail& detail = *cache->detail;
        attribute = detail.findAttribute(static_cast<geo::AttributeOwner>(ownerOfClass(cls)), name);
        // A vertex attribute wins over a point attribute of the same name, as the point owner is
        // tried only after the first search fails.
        if (!attribute && cls == kVertexClass) {
            attribute = detail.findAttribute(geo::AttributeOwner::Point, name);
            throughPoint = attribute != nullptr;
        }
        // The store's type varies with the attribute, so its size is asked through the variant.
        valueCount =
            attribute ? std::visit([](const auto& store) { return store.size(); }, attribute->values) : 0;
    }
};

// The element whose value is read, -1 for none.
int64_t elementIndex(const geo::Detail& detail, int32_t cls, int32_t element, int32_t vertex,
                     bool throughPoint) {
    int64_t index = -1;
    if (cls == kDetailClass) {
        // The detail has one element, so the lane's element number is ignored.
        index = 0;
    } else if (cls == kVertexClass && vertex >= 0) {
        // With a vertex number, element is a primitive and vertex its corner: corner 2 of a
        // primitive starting at 10 is linear vertex 12. A negative vertex number takes the branch
        // below, where element is already the linear vertex.
        if (element >= 0 && element < detail.primitiveCount()) {
            const geo::PrimitiveInfo info = detail.primitiveInfo(element);
            if (vertex < info.vertexCount) {
                index = info.start + vertex;
            }
        }
    } else {
        const int64_t count =
            detail.attributes(static_cast<geo::AttributeOwner>(ownerOfClass(cls))).elementCount;
        index = element >= 0 && element < count ? element : -1;
    }
    if (throughPoint) {
        // At this point index is a vertex number, and it must be valid before vertexPoint is read;
        // the point found is then checked against the point count.
        if (index < 0 || index >= detail.vertexCount()) {
            return -1;
        }
        const long long point = detail.vertexPoint.get(index, 0);
        index = point >= 0 && point < detail.pointCount() ? point : -1;
    }
    return index;
}

// Integer storage as it is (64-bit values cut to their low 32 bits); floats
// truncated toward zero and saturated, NaN giving 0.
int32_t readInt(const geo::Attribute& attribute, int64_t element, int64_t component) {
    // The variant's position tells the storage: 0 and 1 are the integer stores, read directly
    // because a double cannot hold every 64-bit integer exactly. Other stores go through double.
    switch (attribute.values.index()) {
        case 0:
            return std::get<0>(attribute.values).get(element, component);
        case 1:
            // The cast through uint32_t keeps the low 32 bits, so 4294967297 reads as 1.
            return static_cast<int32_t>(
                static_cast<uint32_t>(std::get<1>(attribute.values).get(element, component)));
        default:
            return params::toInt32(attribute.getAsDouble(element, component));
    }
}

}  // namespace

void geoAttrib(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0);
    const int32_t input = operandReg(call, 1);
    const int32_t element = operandReg(call, 2);
    const int32_t vertex = operandReg(call, 3);
    const int32_t success = operandReg(call, 4);
    const int32_t nameOperand = call.nameIsOperand != 0 ? operandReg(call, 5) : -1;

    const Type type = operandType(call, 0);
    const BaseType base = baseTypeOf(type);
    // An array type has a base type too, so it is excluded here to keep it out of the scalar
    // string path.
    const bool asString = base == BaseType::String && !isArrayType(type);
    const bool asInt = base == BaseType::Int && !isArrayType(type);
    const int components = isArrayType(type) ? 1 : componentCount(base);

    Lookup lookup;
    bool looked = false;
    int32_t lastInput = 0;
    TrackedString lastName;
    bool haveText = false;  // text holds the string of lastStringId
    int32_t lastStringId = 0;
    TrackedString text;
    forActiveLanes(ex, [&](int lane) {
        const int32_t in = laneInt(ex, input, lane);
        const std::string_view name =
            call.nameIsOperand != 0 ? std::string_view(laneString(ex, nameOperand, lane)) : call.name;
        ex.work(kReadSteps + name.size());
        // lastInput and lastName mean nothing until the first lookup, hence the separate flag. A
        // failed lookup is remembered as well, so a missing name costs one search per run of equal
        // lanes.
        if (!looked || in != lastInput || name != lastName) {
            looked = true;
            lastInput = in;
            lastName.assign(name);
            ex.work(kHostSteps);
            lookup.find(inputGeoCache(ex, in), call.cls, name);
            // String ids belong to one attribute's table; the same id under another attribute can
            // be a different text.
            haveText = false;
        }
        const geo::Attribute* attribute = lookup.attribute;
        int64_t index = -1;
        if (attribute) {
            // An absent vertex operand must become -1 here, because laneInt reads an absent
            // register as 0 and that would mean corner 0 of a primitive.
            index = elementIndex(*lookup.cache->detail, call.cls, laneInt(ex, element, lane),
                                 vertex >= 0 ? laneInt(ex, vertex, lane) : -1, lookup.throughPoint);
            // The attribute's store is checked separately from the element count, which may be
            // larger than the number of values held.
            if (index >= lookup.valueCount) {
                index = -1;
            }
        }
        const bool found = attribute && index >= 0;
        const bool stringStorage = found && attribute->storage == geo::Storage::String;
        if (asString) {
            // The word -1 stands for no string and remains when the attribute is missing or not a
            // string attribute.
            int32_t word = -1;
            if (stringStorage && attribute->strings) {
                const int32_t id = std::get<0>(attribute->values).get(index, 0);
                // The text is fetched again only when the id changes, but addString still runs for
                // each lane that has one.
                if (!haveText || id != lastStringId) {
                    text.clear();
                    attribute->strings->get(id, text);
                    lastStringId = id;
                    haveText = true;
                }
                word = ex.addString(text);
            }
            setLaneWord(ex, result, lane, static_cast<uint32_t>(word));
        } else {
            for (int c = 0; c < components; ++c) {
                uint32_t word = 0;
                // Components beyond the attribute's tuple stay 0: a three-component result from a
                // two-component attribute reads x, y, 0.
                if (found && !stringStorage && c < attribute->tupleSize) {
                    word =
                        asInt ? static_cast<uint32_t>(readInt(*attribute, index, c))
                              : std::bit_cast<uint32_t>(static_cast<float>(attribute->getAsDouble(index, c)));
                }
                setLaneWord(ex, result >= 0 ? result + c : -1, lane, word);
            }
        }
        // Success says that the attribute has a value for the element, not that the types agree: a
        // string attribute read as a number gives zeros with success 1.
        setLaneWord(ex, success, lane, found ? 1u : 0u);
    });
}

}  // namespace zv::wrangle::rt
