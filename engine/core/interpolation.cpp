/*
 * Runs the interpolation templates for callers that hold one ElementSource per new element in a
 * list. The list's length becomes the element count and a small functor hands out entry i by
 * reference, so the templates never index past the list.
 */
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

void interpolatePointAttributesBesidesP(Detail& destination, const Detail& source,
                                        const ElementSources& sources) {
    // Named because interpolateEach takes its functor by non-const reference, which a temporary
    // could not bind to.
    ListSources sourceOf{sources};
    interp_detail::interpolateEach(destination, source, AttributeOwner::Point,
                                   static_cast<int64_t>(sources.size()), sourceOf, false);
}

void interpolateGroups(Detail& destination, const Detail& source, AttributeOwner owner,
                       const ElementSources& sources) {
    interpolateGroups(destination, source, owner, static_cast<int64_t>(sources.size()), ListSources{sources});
}

}  // namespace zv::geo
