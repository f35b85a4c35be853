/*
 * Picks the float or double form of the page preparation from the attribute's storage, to be run
 * before parallel writers start storing.
 */
#include "geo/sweep/uv_pages.h"

namespace zv::geo::sweep {

void prepareUvPages(Attribute* uv, int64_t count) {
    if (!uv) {
        return;
    }
    if (uv->storage == Storage::Float) {
        makePagesPrivate(std::get<PageAttribute<float>>(uv->values), count);
    } else if (uv->storage == Storage::Double) {
        makePagesPrivate(std::get<PageAttribute<double>>(uv->values), count);
    }
}

}  // namespace zv::geo::sweep
