// Expressions, keys and button presses of single parameter components.
#include <cmath>
#include <mutex>

#include "core/valid_utf8.h"
#include "nodes/ch/key.h"
#include "nodes/params/type_codes.h"
#include "session/multiparm_links.h"
#include "session/session.h"

namespace zv {
namespace {

// The parameter at `index` with component c in range, or null.
params::Parm* componentAt(NodeBase& node, int32_t index, int32_t c) {
    // The index is tested before parmAt and the pointer before its size is read.
    if (index < 0 || index >= node.parms().count() || c < 0) {
        return nullptr;
    }
    params::Parm* parm = node.parms().parmAt(index);
    return parm && c < parm->size ? parm : nullptr;
}

// Leaves the component untested: setParmExpression tests it itself, and the key setters leave it
// to canKey.
params::Parm* parmAtIndex(NodeBase& node, int32_t index) {
    return index >= 0 && index < node.parms().count() ? node.parms().parmAt(index) : nullptr;
}

}  // namespace

// Stores the expression first and then updates what depends on it. On a multiparm the expression
// decides the number of instances, so these are brought into line before the call returns.
Result Session::setParmExpression(int32_t id, int32_t index, int32_t component, const char* expression,
                                  TrackedString* error, bool linkInstances) {
    NodeBase* node = getNode(id);
    if (!node) {
        return Result::InvalidNode;
    }
    params::Parm* parm = parmAtIndex(*node, index);
    // A null expression has to be turned away here, before the UTF-8 test reads the text.
    if (!parm || component < 0 || !expression || component >= parm->size) {
        return Result::InvalidArgument;
    }
    if (!isValidUtf8(expression)) {
        setLastApiMessage("The expression is not valid UTF-8.");
        return Result::InvalidArgument;
    }

    // A rejected expression returns before any instance count is touched.
    if (!channels_.setExpression(node, parm, component, expression, error)) {
        return Result::ExpressionRejected;
    }

    if (parm->type == params::kTypeMultiparm) {
        // The new instance count, the change notice and the linking of instances happen under one
        // hold of the channels lock, which is released before syncLinkedMultiparms.
        std::lock_guard lock(channels_.mutex());
        node->parms().setInstanceCount(index, wantedInstanceCount(*parm));
        channels_.onGraphChanged();
        if (linkInstances) {
            linkMultiparmInstances(node, index, 1);
        }
    }
    // Runs for parameters of every type, not only for multiparms.
    syncLinkedMultiparms();
    return Result::Success;
}

// Having no expression is not an error: the call succeeds, with false and an empty text. Both
// outputs are optional, and neither is written when the node or parameter is refused.
Result Session::parmExpression(int32_t id, const char* name, int32_t component, bool* hasExpression,
                               TrackedString* out) {
    NodeBase* node = getNode(id);
    if (!node) {
        return Result::InvalidNode;
    }
    if (!name) {
        return Result::InvalidArgument;
    }
    params::Parm* parm = node->findParm(name);
    if (!parm || component < 0 || component >= parm->size) {
        return Result::InvalidArgument;
    }

    TrackedString text;  // stays empty without an expression
    const bool found = channels_.expression(parm, component, &text);
    if (hasExpression) {
        *hasExpression = found;
    }
    if (out) {
        *out = text;
    }
    return Result::Success;
}

// Succeeds whether or not the component had an expression, since the outcome of removeExpression
// is not looked at.
Result Session::removeParmExpression(int32_t id, int32_t index, int32_t component) {
    NodeBase* node = getNode(id);
    if (!node) {
        return Result::InvalidNode;
    }
    params::Parm* parm = componentAt(*node, index, component);
    if (!parm) {
        return Result::InvalidArgument;
    }
    channels_.removeExpression(parm, component);
    syncLinkedMultiparms();
    return Result::Success;
}

// Without merge the given keys are handed over as the whole list through setKeys. With merge they
// are set one by one, so an empty list then changes nothing and succeeds.
Result Session::setParmKeys(int32_t id, int32_t index, int32_t component, ch::KeyList keys, bool merge) {
    NodeBase* node = getNode(id);
    if (!node) {
        return Result::InvalidNode;
    }
    params::Parm* parm = parmAtIndex(*node, index);
    if (!ch::Manager::canKey(parm, component)) {
        return Result::InvalidArgument;
    }
    // All keys are tested before the first is stored, so a NaN or infinite time or value leaves
    // the channel as it was.
    for (const ch::Key& key : keys) {
        if (!std::isfinite(key.time) || !std::isfinite(key.value)) {
            return Result::InvalidArgument;
        }
    }

    if (!merge) {
        return channels_.setKeys(node, parm, component, std::move(keys)) ? Result::Success : Result::Failure;
    }
    // The first refused key ends the loop, and the keys before it stay set.
    for (const ch::Key& key : keys) {
        if (!channels_.setKey(node, parm, component, key)) {
            return Result::Failure;
        }
    }
    return Result::Success;
}

// Goes through the merging path with a list of one, so a single key meets the same tests as many.
Result Session::setParmKey(int32_t id, int32_t index, int32_t component, const ch::Key& key) {
    return setParmKeys(id, index, component, ch::KeyList{key}, true);
}

// Puts a key on the curve as it stands: its value is what the channel gives at that time. If a key
// is already there, nothing changes and the call succeeds.
Result Session::addParmKey(int32_t id, int32_t index, int32_t component, double time) {
    NodeBase* node = getNode(id);
    if (!node) {
        return Result::InvalidNode;
    }
    params::Parm* parm = parmAtIndex(*node, index);
    if (!ch::Manager::canKey(parm, component) || !std::isfinite(time)) {
        return Result::InvalidArgument;
    }

    // The test for a key at the time and the new key form one change.
    std::lock_guard lock(channels_.mutex());
    ch::KeyList keys;
    if (channels_.keys(parm, component, &keys) && ch::findKey(keys, time) >= 0) {
        return Result::Success;
    }

    ch::Key key;
    key.time = time;
    // Must be evaluated before setKey, while the channel does not yet hold the new key.
    key.value = channels_.valueAt(parm, component, time);
    key.inValue = key.value;
    key.valueTied = 1;
    key.slopeTied = 1;
    key.accelTied = 1;
    key.autoSlope = 1;
    key.function = ch::kBezier;
    key.functionParm = 1.0;
    return channels_.setKey(node, parm, component, key) ? Result::Success : Result::Failure;
}

// A removal that reports false becomes InvalidArgument, where the setters answer Failure.
Result Session::removeParmKey(int32_t id, int32_t index, int32_t component, double time) {
    NodeBase* node = getNode(id);
    if (!node) {
        return Result::InvalidNode;
    }
    params::Parm* parm = componentAt(*node, index, component);
    if (!parm) {
        return Result::InvalidArgument;
    }
    return channels_.removeKey(parm, component, time) ? Result::Success : Result::InvalidArgument;
}

Result Session::parmKeys(int32_t id, int32_t index, int32_t component, ch::KeyList* out) {
    NodeBase* node = getNode(id);
    if (!node) {
        return Result::InvalidNode;
    }
    params::Parm* parm = componentAt(*node, index, component);
    if (!parm || !out) {
        return Result::InvalidArgument;
    }
    // A component without keys is a success with an empty list, so whatever the caller's list held
    // before is cleared.
    if (!channels_.keys(parm, component, out)) {
        out->clear();
    }
    return Result::Success;
}

// Evaluates one component at many times, writing to values, which the caller owns. String
// parameters are refused because the results are doubles.
Result Session::parmValuesAt(int32_t id, int32_t index, int32_t component, const double* times,
                             double* values, int32_t count) {
    NodeBase* node = getNode(id);
    if (!node) {
        return Result::InvalidNode;
    }
    params::Parm* parm = componentAt(*node, index, component);
    if (!parm || parm->type == params::kTypeString) {
        return Result::InvalidArgument;
    }
    // Null arrays are accepted only when count is zero or negative.
    if (count > 0 && (!times || !values)) {
        return Result::InvalidArgument;
    }

    channels_.valuesAt(parm, component, times, values, count);
    return Result::Success;
}

// The inputs are cooked before the channels lock is taken, the button's action runs under it, and
// the change notice follows once it is released. An unknown id is ignored without a message, as
// there is no result to return.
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
