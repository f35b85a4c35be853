/*
 * Accumulates transforms in a detail attribute: the stored matrix, if there is one and the mode
 * asks for it, is multiplied with the new one in doubles, and the result is written over it.
 */
#include "geo/transform/geo_transform_attribute.h"

#include "core/attribute.h"
#include "core/type_info.h"
#include "core/valid_name.h"

namespace zv {

bool storeXformAttribute(geo::Detail& detail, const TrackedString& name, const math::Mat4& xform, int mode) {
    if (name.empty()) {
        return true;
    }
    if (!isValidName(name)) {
        return false;
    }
    geo::AttributeSet& set = detail.attributes(geo::AttributeOwner::Detail);
    math::Mat4 x = xform;
    geo::Attribute* a = set.find(name);
    // Tested before the size, so that a string attribute with 16 components is dropped as well.
    if (a && a->storage == geo::Storage::String) {
        set.remove(name);
        a = nullptr;
    } else if (a && a->tupleSize == 16) {
        if (mode != kXformReplace) {
            math::Mat4 stored;
            for (int j = 0; j < 16; ++j) {
                stored.m[j] = a->getAsDouble(0, j);
            }
            // Points are row vectors, so the left factor acts first: M·E applies the new matrix
            // before the stored one, E·M after it.
            x = mode == kXformPreMultiply ? xform * stored : stored * xform;
        }
    } else if (a) {
        set.remove(name);
        a = nullptr;
    }
    if (!a) {
        a = set.find(name);
        if (a && a->storage == geo::Storage::Float && a->tupleSize == 16) {
            a->typeInfo = geo::kTypeInfoNone;
        } else {
            if (a) {
                set.remove(name);
            }
            a = set.create(name, geo::Storage::Float, 16, 0, nullptr);
        }
    }
    for (int j = 0; j < 16; ++j) {
        a->setFromDouble(0, j, x.m[j]);
    }
    return true;
}

}  // namespace zv
