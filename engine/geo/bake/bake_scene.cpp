/*
 * Turns a name into its index by linear search, appending unknown names at the end so that earlier
 * indexes stay valid.
 */
#include "geo/bake/bake_scene.h"

#include <algorithm>

namespace zv::geo::bake {

int32_t findOrAppendName(TrackedVector<TrackedString>& names, const TrackedString& name) {
    const auto found = std::find(names.begin(), names.end(), name);
    if (found != names.end()) {
        return static_cast<int32_t>(found - names.begin());
    }
    names.push_back(name);
    return static_cast<int32_t>(names.size() - 1);
}

}  // namespace zv::geo::bake
