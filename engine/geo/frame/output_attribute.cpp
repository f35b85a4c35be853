/*
 * Gives each frame output a float attribute to be written into, together with the type info that
 * suits its kind. prepareFrameOutput first refuses outputs that do not fit, then either converts a
 * numeric attribute or replaces what is there with a new one. The result points into the attribute
 * itself, so it is good only while that attribute stays in place.
 */
#include "geo/frame/output_attribute.h"

#include <algorithm>
#include <variant>

#include "core/type_info.h"
#include "geo/frame/frame_outputs.h"

namespace zv::frame {

int32_t frameOutputTypeInfo(int32_t kind, std::string_view name) {
    switch (kind) {
        case kOutputXAxis:
        case kOutputYAxis:
        case kOutputZAxis:
            return name == "N" ? geo::kTypeInfoNormal : geo::kTypeInfoVector;
        case kOutputTranslation:
            return geo::kTypeInfoPoint;
        case kOutputQuaternion:
            return geo::kTypeInfoQuaternion;
        case kOutputTransform3:
            return geo::kTypeInfoMatrix3;
        default:
            return geo::kTypeInfoMatrix;
    }
}

geo::PageAttribute<float>* prepareFrameOutput(geo::Detail& d, geo::AttributeOwner owner,
                                              std::string_view name, int32_t kind) {
    const bool position = name == "P";
    const bool points = owner == geo::AttributeOwner::Point;
    const int32_t size = frameOutputSize(kind);
    // Tested before anything is changed, so a refused output leaves the container as it was.
    if (position && (!points || size > 3)) {
        return nullptr;
    }
    const int32_t typeInfo = frameOutputTypeInfo(kind, name);
    geo::Attribute* a = d.findAttribute(owner, name);
    if (a && a->storage != geo::Storage::String) {
        // The wider size wins: a three-component axis written to a four-component attribute leaves
        // it at four.
        a = d.changeAttribute(owner, name, geo::Storage::Float, std::max<int64_t>(size, a->tupleSize),
                              typeInfo, nullptr);
    } else {
        if (a) {
            d.attributes(owner).remove(name);
        }
        d.attributes(points ? geo::AttributeOwner::Vertex : geo::AttributeOwner::Point).remove(name);
        a = d.addAttribute(owner, name, geo::Storage::Float, size, typeInfo, nullptr);
    }
    if (!position) {
        a->typeInfo = typeInfo;
    }
    return std::get_if<geo::PageAttribute<float>>(&a->values);
}

}  // namespace zv::frame
