#include "core/attribute_match.h"

#include <algorithm>

#include "core/detail.h"

namespace zv::geo::interp_detail {

void defaultsOf(const Attribute& attribute, TrackedVector<double>& out) {
    out.assign(static_cast<std::size_t>(std::max<int64_t>(attribute.tupleSize, 0)), 0.0);
    if (attribute.storage == Storage::String) {
        return;
    }
    std::visit(
        [&](const auto& store) {
            const std::size_t n = std::min(out.size(), store.defaults().size());
            for (std::size_t i = 0; i < n; ++i) {
                out[i] = static_cast<double>(store.defaults()[i]);
            }
        },
        attribute.values);
}

Attribute* matchAttribute(Detail& detail, AttributeOwner owner, std::string_view name, const Attribute& like,
                          const TrackedVector<double>& defaults) {
    AttributeSet& set = detail.attributes(owner);
    if (Attribute* found = set.find(name)) {
        if (found->storage == like.storage && found->tupleSize == like.tupleSize) {
            return found;
        }
        if (!(&set == &detail.attributeSets[0] && name == "P")) {
            set.remove(name);
        }
    }
    const double* values = nullptr;
    TrackedVector<double> padded;
    if (like.storage != Storage::String && !defaults.empty()) {
        values = defaults.data();
        // The new attribute reads a whole tuple of defaults.
        if (static_cast<int64_t>(defaults.size()) < like.tupleSize) {
            padded.assign(static_cast<std::size_t>(like.tupleSize), 0.0);
            std::copy(defaults.begin(), defaults.end(), padded.begin());
            values = padded.data();
        }
    }
    return detail.addAttribute(owner, name, like.storage, like.tupleSize, like.typeInfo, values);
}

}  // namespace zv::geo::interp_detail
