// Expressions, keys and button presses of single parameter components.
#include <cmath>
#include <mutex>

#include "nodes/ch/key.h"
#include "nodes/params/type_codes.h"
#include "session/multiparm_links.h"
#include "session/session.h"

namespace zv {
namespace {

// The parameter at `index` with component c in range, or null.
params::Parm* componentAt(NodeBase& node, int32_t index, int32_t c) {
    if (index < 0 || index >= node.parms().count() || c < 0) {
        return nullptr;
    }
    params::Parm* parm = node.parms().parmAt(index);
    return parm && c < parm->size ? parm : nullptr;
}

params::Parm* parmAtIndex(NodeBase& node, int32_t index) {
    return index >= 0 && index < node.parms().count() ? node.parms().parmAt(index) : nullptr;
}

}  // namespace

int Session::setParmExpression(int32_t id, int32_t index, int32_t component, const char* expression,
                               TrackedString* error, bool linkInstances) {
    NodeBase* node = getNode(id);
    if (!node) {
        return ZV_RESULT_INVALID_NODE;
    }
    params::Parm* parm = parmAtIndex(*node, index);
    if (!parm || component < 0 || !expression || component >= parm->size) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }

    if (!channels_.setExpression(node, parm, component, expression, error)) {
        return ZV_RESULT_EXPRESSION_REJECTED;
    }

    if (parm->type == params::kTypeMultiparm) {
        std::lock_guard lock(channels_.mutex());
        node->parms().setInstanceCount(index, wantedInstanceCount(*parm));
        channels_.onGraphChanged();
        if (linkInstances) {
            linkMultiparmInstances(node, index, 1);
        }
    }
    syncLinkedMultiparms();
    return ZV_RESULT_SUCCESS;
}

int Session::parmExpression(int32_t id, const char* name, int32_t component, bool* hasExpression,
                            TrackedString* out) {
    NodeBase* node = getNode(id);
    if (!node) {
        return ZV_RESULT_INVALID_NODE;
    }
    if (!name) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    params::Parm* parm = node->findParm(name);
    if (!parm || component < 0 || component >= parm->size) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }

    TrackedString text;  // stays empty without an expression
    const bool found = channels_.expression(parm, component, &text);
    if (hasExpression) {
        *hasExpression = found;
    }
    if (out) {
        *out = text;
    }
    return ZV_RESULT_SUCCESS;
}

int Session::removeParmExpression(int32_t id, int32_t index, int32_t component) {
    NodeBase* node = getNode(id);
    if (!node) {
        return ZV_RESULT_INVALID_NODE;
    }
    params::Parm* parm = componentAt(*node, index, component);
    if (!parm) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    channels_.removeExpression(parm, component);
    syncLinkedMultiparms();
    return ZV_RESULT_SUCCESS;
}

int Session::setParmKeys(int32_t id, int32_t index, int32_t component, ch::KeyList keys, bool merge) {
    NodeBase* node = getNode(id);
    if (!node) {
        return ZV_RESULT_INVALID_NODE;
    }
    params::Parm* parm = parmAtIndex(*node, index);
    if (!ch::Manager::canKey(parm, component)) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    for (const ch::Key& key : keys) {
        if (!std::isfinite(key.time) || !std::isfinite(key.value)) {
            return ZV_RESULT_INVALID_ARGUMENT;
        }
    }

    if (!merge) {
        return channels_.setKeys(node, parm, component, std::move(keys)) ? ZV_RESULT_SUCCESS
                                                                         : ZV_RESULT_FAILURE;
    }
    for (const ch::Key& key : keys) {
        if (!channels_.setKey(node, parm, component, key)) {
            return ZV_RESULT_FAILURE;
        }
    }
    return ZV_RESULT_SUCCESS;
}

int Session::setParmKey(int32_t id, int32_t index, int32_t component, const ch::Key& key) {
    return setParmKeys(id, index, component, ch::KeyList{key}, true);
}

int Session::addParmKey(int32_t id, int32_t index, int32_t component, double time) {
    NodeBase* node = getNode(id);
    if (!node) {
        return ZV_RESULT_INVALID_NODE;
    }
    params::Parm* parm = parmAtIndex(*node, index);
    if (!ch::Manager::canKey(parm, component) || !std::isfinite(time)) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }

    // The test for a key at the time and the new key form one change.
    std::lock_guard lock(channels_.mutex());
    ch::KeyList keys;
    if (channels_.keys(parm, component, &keys) && ch::findKey(keys, time) >= 0) {
        return ZV_RESULT_SUCCESS;
    }

    ch::Key key;
    key.time = time;
    key.value = channels_.valueAt(parm, component, time);
    key.inValue = key.value;
    key.valueTied = 1;
    key.slopeTied = 1;
    key.accelTied = 1;
    key.autoSlope = 1;
    key.function = ch::kBezier;
    key.functionParm = 1.0;
    return channels_.setKey(node, parm, component, key) ? ZV_RESULT_SUCCESS : ZV_RESULT_FAILURE;
}

int Session::removeParmKey(int32_t id, int32_t index, int32_t component, double time) {
    NodeBase* node = getNode(id);
    if (!node) {
        return ZV_RESULT_INVALID_NODE;
    }
    params::Parm* parm = componentAt(*node, index, component);
    if (!parm) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return channels_.removeKey(parm, component, time) ? ZV_RESULT_SUCCESS : ZV_RESULT_INVALID_ARGUMENT;
}

int Session::parmKeys(int32_t id, int32_t index, int32_t component, ch::KeyList* out) {
    NodeBase* node = getNode(id);
    if (!node) {
        return ZV_RESULT_INVALID_NODE;
    }
    params::Parm* parm = componentAt(*node, index, component);
    if (!parm || !out) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    if (!channels_.keys(parm, component, out)) {
        out->clear();
    }
    return ZV_RESULT_SUCCESS;
}

int Session::parmValuesAt(int32_t id, int32_t index, int32_t component, const double* times, double* values,
                          int32_t count) {
    NodeBase* node = getNode(id);
    if (!node) {
        return ZV_RESULT_INVALID_NODE;
    }
    params::Parm* parm = componentAt(*node, index, component);
    if (!parm || parm->type == params::kTypeString) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    if (count > 0 && (!times || !values)) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }

    std::lock_guard lock(channels_.mutex());
    for (int32_t i = 0; i < count; ++i) {
        values[i] = channels_.valueAt(parm, component, times[i]);
    }
    return ZV_RESULT_SUCCESS;
}

void Session::pressButton(int32_t id, const char* name) {
    NodeBase* node = getNode(id);
    if (!node) {
        return;
    }
    cookNodeInputs(id);
    {
        std::lock_guard lock(channels_.mutex());
        node->pressButton(name);
    }
    channels_.onGraphChanged();
}

}  // namespace zv
