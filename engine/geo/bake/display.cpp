/*
 * Rewrites a geometry in place into the form used to display a bake: a string name, vertex
 * normals, flat uvs and white vertex colours. prepareDisplay first asks usableUv for a uv
 * attribute and returns false before changing anything if there is none. The helpers then each
 * replace or adjust one attribute, reusing an existing one where its layout fits.
 */
#include "geo/bake/display.h"

#include <variant>

#include "core/page_attribute.h"
#include "core/type_info.h"
#include "geo/bake/vertex_normals.h"
#include "geo/normals/normals.h"

namespace zv::geo::bake {

namespace {

constexpr AttributeOwner kOwners[] = {AttributeOwner::Point, AttributeOwner::Vertex,
                                      AttributeOwner::Primitive, AttributeOwner::Detail};

void prepareNames(Detail& d, bool bakeByName) {
    AttributeSet& prims = d.attributes(AttributeOwner::Primitive);
    Attribute* name = prims.find("name");
    const bool isString = name && name->storage == Storage::String;
    // When baking by name, an existing string attribute is kept exactly as it is.
    if (bakeByName && isString) {
        return;
    }
    if (isString && name->tupleSize == 1) {
        name->typeInfo = kTypeInfoNone;
    } else {
        prims.remove("name");
        name = prims.create("name", Storage::String, 1, kTypeInfoNone, nullptr);
    }
    if (!bakeByName) {
        // The string must be added first to get the id that fills every primitive. Unused strings
        // are released last, once no primitive refers to the old ones.
        const int32_t id = name->addString("default");
        auto& store = std::get<PageAttribute<int>>(name->values);
        store.fillRange(0, d.primitiveCount(), id);
        store.renewDataId();
        name->releaseUnusedStrings();
    }
}

void writeNormals(Detail& d) {
    TrackedVector<float> normals;
    {
        normals::NormalScratch scratch;
        // The normals are gathered into a separate buffer before any stored N is removed or
        // overwritten. The scratch is freed at the end of this block.
        gatherVertexNormals(d, normals, scratch, true);
    }
    d.attributes(AttributeOwner::Point).remove("N");
    AttributeSet& vertices = d.attributes(AttributeOwner::Vertex);
    Attribute* n = vertices.find("N");
    if (n && n->storage == Storage::Float && n->tupleSize == 3) {
        n->typeInfo = kTypeInfoNormal;
    } else {
        vertices.remove("N");
        n = vertices.create("N", Storage::Float, 3, kTypeInfoNormal, nullptr);
    }
    auto& store = std::get<PageAttribute<float>>(n->values);
    const int64_t count = d.vertexCount();
    const float* values = normals.data();
    parallelForPages(count, [&](int64_t first, int64_t last) {
        // Converts the element range to pages, rounding the end up so that a partly filled last
        // page is written too.
        store.storeVec3Pages(values, count, first >> kPageShift, (last + kPageMask) >> kPageShift);
    });
}

void flattenUv(Detail& d, AttributeOwner owner) {
    Attribute* uv = d.findAttribute(owner, "uv");
    // With fewer than three components there is no third one to clear.
    if (!uv || uv->storage == Storage::String || uv->tupleSize < 3) {
        return;
    }
    const int64_t count = d.attributes(owner).elementCount;
    for (int64_t e = 0; e < count; ++e) {
        uv->setFromDouble(e, 2, 0.0);
    }
}

void whiten(Detail& d) {
    // Colours are removed from every owner, so the white vertex colour is the only Cd left.
    for (AttributeOwner owner : kOwners) {
        d.attributes(owner).remove("Cd");
    }
    const double white[] = {1.0, 1.0, 1.0};
    d.attributes(AttributeOwner::Vertex).create("Cd", Storage::Float, 3, kTypeInfoColor, white);
}

}  // namespace

const Attribute* usableUv(const Detail& geometry, AttributeOwner& owner) {
    // Vertex uvs take precedence over point uvs. When neither is usable, owner is left unchanged.
    for (AttributeOwner candidate : {AttributeOwner::Vertex, AttributeOwner::Point}) {
        const Attribute* uv = geometry.findAttribute(candidate, "uv");
        if (uv && uv->storage != Storage::String) {
            owner = candidate;
            return uv;
        }
    }
    return nullptr;
}

bool prepareDisplay(Detail& d, bool bakeByName) {
    AttributeOwner owner = AttributeOwner::Vertex;
    if (!usableUv(d, owner)) {
        return false;
    }
    prepareNames(d, bakeByName);
    writeNormals(d);
    // Both owners are flattened, whichever of them usableUv chose.
    flattenUv(d, AttributeOwner::Vertex);
    flattenUv(d, AttributeOwner::Point);
    whiten(d);
    return true;
}

}  // namespace zv::geo::bake
