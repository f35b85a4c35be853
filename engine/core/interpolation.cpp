#include "core/interpolation.h"

namespace zv::geo {

namespace {

// Entry i of the list as the source of element i.
struct ListSources {
    const ElementSources& sources;
    const ElementSource& operator()(int64_t i) const { return sources[static_cast<std::size_t>(i)]; }
};

}  // namespace

void interpolateAttributes(Detail& destination, const Detail& source, AttributeOwner owner,
                           const ElementSources& sources) {
    interpolateAttributes(destination, source, owner, static_cast<int64_t>(sources.size()),
                          ListSources{sources});
}

void interpolateGroups(Detail& destination, const Detail& source, AttributeOwner owner,
                       const ElementSources& sources) {
    interpolateGroups(destination, source, owner, static_cast<int64_t>(sources.size()), ListSources{sources});
}

}  // namespace zv::geo
