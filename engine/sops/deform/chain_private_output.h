#pragma once
// How the chain operator takes the output of one of its private operators.
#include "core/detail.h"
#include "core/memory_tracker.h"
#include "sops/internal_node.h"

namespace zv {

// Cooks the private operator and copies its output into result. On a
// failure, error takes the operator's text through a text of its own
// ("Internal cook failed." when the failure has none) and result is left
// as it was.
template <class T>
bool takePrivateOutput(InternalNode<T>& inner, geo::Detail& result, TrackedString& error) {
    TrackedString text;
    if (!inner.cook(text)) {
        error = text;
        return false;
    }
    result = *inner.output();
    return true;
}

}  // namespace zv
