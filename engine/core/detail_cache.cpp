/*
 * Defines the one shared cache, built thread-safely on the first call.
 */
#include "core/detail_cache.h"

namespace zv::geo {

DetailCache& detailCache() {
    static DetailCache cache;
    return cache;
}

}  // namespace zv::geo
