/*
 * Makes the source node for private operators and runs their cooks, turning a CookError into a
 * result and a text.
 */
#include "nodes/internal_source.h"

#include "core/cook_error.h"

namespace zv {

InternalSource::InternalSource(uint32_t id, StringsTable* strings)
    : SopNode(id, TrackedString("__input"), strings, -1, 0, 1) {}

TrackedPtr<InternalSource> makeInternalSource(uint32_t id, StringsTable* strings) {
    return makeTracked<InternalSource>(id, strings);
}

bool runInternalCook(SopNode& inner, TrackedString& failText) {
    // The destructor releases the buffers on every way out, also while an exception other than
    // CookError passes through.
    struct ReleaseBuffers {
        SopNode& node;
        ~ReleaseBuffers() { node.releaseCookBuffers(); }
    } release{inner};
    try {
        inner.cook();
        return true;
    } catch (const CookError& error) {
        failText = error.message ? error.message : "Internal cook failed.";
        return false;
    }
}

}  // namespace zv
