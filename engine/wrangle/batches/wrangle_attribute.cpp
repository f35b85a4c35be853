/*
 * Turns a wrangle value type and an attribute name into the storage, tuple size, default values
 * and type info of a detail attribute. The same name is first removed from the competing owner,
 * then the base type decides the layout and the name adds its meaning and its default.
 */
#include "wrangle/batches/wrangle_attribute.h"

#include <cstdint>

#include "core/type_info.h"

namespace zv::wrangle {

namespace {

constexpr int kMaxAttributeTuple = 16;

// The name counts only together with the base type: "N" on a vector is a normal, while "N" on a
// vector4 gets no type info.
int32_t typeInfoFor(BaseType base, std::string_view name) {
    switch (base) {
        case BaseType::Vector:
            if (name == "P") {
                return geo::kTypeInfoPoint;
            }
            if (name == "N") {
                return geo::kTypeInfoNormal;
            }
            if (name == "v" || name == "up" || name == "force" || name == "trans") {
                return geo::kTypeInfoVector;
            }
            if (name == "Cd") {
                return geo::kTypeInfoColor;
            }
            if (name == "uv") {
                return geo::kTypeInfoTexture;
            }
            return geo::kTypeInfoNone;
        case BaseType::Vector4:
        case BaseType::Matrix2:
            return name == "orient" ? geo::kTypeInfoQuaternion : geo::kTypeInfoNone;
        case BaseType::Matrix3:
            return name == "transform" ? geo::kTypeInfoMatrix3 : geo::kTypeInfoNone;
        case BaseType::Matrix:
            return name == "transform" ? geo::kTypeInfoMatrix : geo::kTypeInfoNone;
        default:
            return geo::kTypeInfoNone;
    }
}

}  // namespace

geo::Attribute* createWrangleAttribute(geo::Detail& detail, geo::AttributeOwner owner, std::string_view name,
                                       Type type, const double* defaults) {
    // The exception for "P" keeps the point positions when a vertex "P" is made. The other
    // direction has no exception, so a point "P" does remove a vertex "P".
    if (owner == geo::AttributeOwner::Vertex && name != "P") {
        detail.attributes(geo::AttributeOwner::Point).remove(name);
    } else if (owner == geo::AttributeOwner::Point) {
        detail.attributes(geo::AttributeOwner::Vertex).remove(name);
    }
    const BaseType base = baseTypeOf(type);
    geo::Storage storage = geo::Storage::Float;
    if (!isArrayType(type)) {
        if (base == BaseType::String) {
            storage = geo::Storage::String;
        } else if (base == BaseType::Int) {
            storage = geo::Storage::Int;
        }
    }
    const int tupleSize = componentCount(base);
    double values[kMaxAttributeTuple] = {};
    const double fallback = name == "Alpha" || name == "Cd" ? 1.0 : 0.0;
    // Only the tuple's components are filled, the rest of the array stays 0. A vector "Cd" without
    // defaults gets 1, 1, 1.
    for (int c = 0; c < tupleSize; ++c) {
        values[c] = defaults ? defaults[c] : fallback;
    }
    return detail.addAttribute(owner, name, storage, tupleSize, typeInfoFor(base, name), values);
}

}  // namespace zv::wrangle
