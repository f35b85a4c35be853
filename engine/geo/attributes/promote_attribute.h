#pragma once

// Promoting one attribute between owner classes: the target values reduced
// into a free-standing attribute, then written into the geometry.

#include <cstdint>
#include <string_view>

#include "core/attribute.h"
#include "core/detail.h"
#include "geo/attributes/promote_scratch.h"

namespace zv::geo::attributes {

struct PromoteRequest {
    AttributeOwner from = AttributeOwner::Point;
    AttributeOwner to = AttributeOwner::Point;
    int32_t method = kPromoteMean;
    bool pieces = false;  // the scratch's piece entries group the targets
    bool deleteSource = true;
    // Primitive targets of floating point or vertex values by a streaming
    // method read the topology pages directly; off, they take the general
    // walk of every other request.
    bool topologyPages = true;
    // Looked at along the sorts of the values and the loops on one thread.
    CookStop stop;
};

// Fills target (the target owner's element count, the source's storage and
// tuple size) from the source as the request says. The relation tables and
// piece entries of the scratch must be built. Non-string sources without
// pieces run page-parallel, each task on a scratch of its own.
void fillPromoted(const Detail& d, const Attribute& source, Attribute& target, const PromoteRequest& request,
                  PromoteScratch& scratch);

// Writes the filled target into d under outName, deleting the source as the
// request and the owners say; a point "P" result that is not 3 floats is
// dropped.
void finishPromoted(Detail& d, std::string_view sourceName, std::string_view outName, const Attribute& target,
                    const PromoteRequest& request);

// The destination takes the source's type info, string references and
// values (pages shared copy-on-write).
void copyAttributeContents(const Attribute& source, Attribute& destination);

}  // namespace zv::geo::attributes
