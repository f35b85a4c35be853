// Expressions, animation curves and keyframes of one parameter component.
// The readers take no apiMutex: the channel manager locks each read.
#include <mutex>

#include "capi/capi_call.h"
#include "capi/capi_keys_convert.h"
#include "nodes/object_node.h"

using namespace zv;
using namespace zv::capi;

namespace {

// The argument check of the curve setters: a negative count, or records
// missing for a positive one.
bool badKeyArray(const void* keys, int32_t count) {
    // A null pointer with a count of 0 is accepted, which lets a host pass an empty curve. The
    // void pointer lets the same test serve both key record types and the array of times in
    // zvGetAnimCurveValues.
    return count < 0 || (count > 0 && !keys);
}

// The parameter name and component of a transform component code; false for
// a refused code.
bool transformComponent(int32_t code, const char*& name, int32_t& component) {
    // Code 4 gives "r" with component 1, and code 11 gives "s" with component 1. Codes 6 to 9,
    // negative codes and codes above 12 are refused, and then neither output is written.
    if (code >= 0 && code <= 2) {
        name = "t";
        component = code;
    } else if (code >= 3 && code <= 5) {
        name = "r";
        component = code - 3;
    } else if (code >= 10 && code <= 12) {
        name = "s";
        component = code - 10;
    } else {
        return false;
    }
    return true;
}

// Returns the lowest matching index, or -1. The transform setter needs it because it knows the
// parameter by name while setParmKeys takes an index.
int32_t firstParmNamed(const params::ParmsList& parms, std::string_view name) {
    for (int32_t i = 0; i < parms.count(); ++i) {
        if (parms.parmAt(i)->name == name) {
            return i;
        }
    }
    return -1;
}

}  // namespace

// The empty braces zero the time, the values and the slopes, so a host has to fill in only what
// differs. Automatic slope starts on here, whereas the conversion of the simple ZV_Keyframe turns
// it off.
ZV_EXPORT ZV_KeyframeEx zvKeyframeEx_Create(void) {
    ZV_KeyframeEx key{};
    key.tieValue = 1;
    key.tieSlope = 1;
    key.tieAccel = 1;
    key.autoSlope = 1;
    key.function = ZV_KEYFRAME_BEZIER;
    key.functionParameter = 1.0;
    return key;
}

ZV_EXPORT ZV_Result zvParmHasExpression(uint32_t session, ZV_NodeId node, const char* parmName,
                                        int32_t component, uint8_t* hasExpression) {
    if (!parmName || !hasExpression) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withSession(session, [&](Session& s) {
        bool found = false;
        // parmExpression has two optional outputs. This caller asks for the flag and passes null
        // for the text; zvGetParmExpression does the reverse.
        const Result code = s.parmExpression(node, parmName, component, &found, nullptr);
        // The host's byte is written only on success, so after a failure it still holds its
        // earlier value and must not be read as an answer.
        if (code == Result::Success) {
            *hasExpression = found ? 1 : 0;
        }
        return code;
    });
}

ZV_EXPORT ZV_Result zvGetParmExpression(uint32_t session, ZV_NodeId node, const char* parmName,
                                        int32_t component, int32_t* textHandle) {
    if (!parmName || !textHandle) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withSession(session, [&](Session& s) {
        // The text is collected into a local string first, and a handle is issued only when the
        // lookup succeeded. A failed call therefore leaves textHandle alone.
        TrackedString text;
        const Result code = s.parmExpression(node, parmName, component, nullptr, &text);
        if (code == Result::Success) {
            // The index is built from the parameter name and the component, so it depends on which
            // expression was asked for as well as on the node.
            const uint64_t index = expressionIssueIndex(parmName, component);
            *textHandle = s.issueString(node > 0 ? node : 0, issueKey(IssuePurpose::Expression, index), text);
        }
        return code;
    });
}

ZV_EXPORT ZV_Result zvRemoveParmExpression(uint32_t session, ZV_NodeId node, int32_t parmIndex,
                                           int32_t component) {
    return withLockedSession(session,
                             [&](Session& s) { return s.removeParmExpression(node, parmIndex, component); });
}

// A null expression is refused here, but an empty one is passed on. Unlike the two readers above,
// this call addresses the parameter by index instead of by name.
ZV_EXPORT ZV_Result zvSetParmExpression(uint32_t session, ZV_NodeId node, const char* expression,
                                        int32_t parmIndex, int32_t component) {
    if (!expression) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withLockedSession(session, [&](Session& s) {
        TrackedString reason;  // the refusal's reason is not passed on
        return s.setParmExpression(node, parmIndex, component, expression, &reason, true);
    });
}

ZV_EXPORT ZV_Result zvGetAnimCurveKeyCount(uint32_t session, ZV_NodeId node, int32_t parmIndex,
                                           int32_t component, int32_t* keyCount) {
    if (!keyCount) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withSession(session, [&](Session& s) {
        // The count comes from fetching the complete key list. The lock is not kept between calls,
        // so a later zvGetAnimCurve can find a different number of keys and tests its range
        // afresh.
        ch::KeyList keys;
        const Result code = s.parmKeys(node, parmIndex, component, &keys);
        if (code == Result::Success) {
            *keyCount = static_cast<int32_t>(keys.size());
        }
        return code;
    });
}

ZV_EXPORT ZV_Result zvGetAnimCurve(uint32_t session, ZV_NodeId node, int32_t parmIndex, int32_t component,
                                   ZV_KeyframeEx* keys, int32_t start, int32_t count) {
    // A count of 0 is refused here, unlike in zvGetAnimCurveValues and the curve setters, which
    // accept it.
    if (!keys || start < 0 || count <= 0) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withSession(session, [&](Session& s) {
        ch::KeyList list;
        const Result code = s.parmKeys(node, parmIndex, component, &list);
        if (code != Result::Success) {
            return code;
        }
        // The sum is formed in 64 bits, since start 2147483647 with count 1 would overflow an
        // int32_t. With start 2 and count 3 the end is 5, so the curve needs at least five keys,
        // and keys 2, 3 and 4 are copied.
        const int64_t end = int64_t{start} + count;
        // The range is tested before the first copy, so a request reaching past the last key fails
        // without writing part of the host's array.
        if (end > static_cast<int64_t>(list.size())) {
            return Result::InvalidArgument;
        }
        for (int32_t i = 0; i < count; ++i) {
            keys[i] = keyToC(list[static_cast<size_t>(start) + static_cast<size_t>(i)]);
        }
        return Result::Success;
    });
}

ZV_EXPORT ZV_Result zvGetAnimCurveValues(uint32_t session, ZV_NodeId node, int32_t parmIndex,
                                         int32_t component, const double* times, double* values,
                                         int32_t count) {
    // Both arrays may be null when count is 0; for a positive count, times and values must each
    // hold count doubles.
    if (badKeyArray(times, count) || (count > 0 && !values)) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withSession(session, [&](Session& s) {
        return s.parmValuesAt(node, parmIndex, component, times, values, count);
    });
}

ZV_EXPORT ZV_Result zvSetAnimCurve(uint32_t session, ZV_NodeId node, int32_t parmIndex, int32_t component,
                                   const ZV_Keyframe* keys, int32_t count) {
    if (badKeyArray(keys, count)) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withLockedSession(session, [&](Session& s) {
        // The last argument is true for curves built from ZV_Keyframe records, here and in the
        // transform setter, and false in zvSetAnimCurveEx. Keep it matched to the record type when
        // adding a caller.
        return s.setParmKeys(node, parmIndex, component, keysFromC(keys, count), true);
    });
}

ZV_EXPORT ZV_Result zvSetTransformAnimCurve(uint32_t session, ZV_NodeId node, int32_t transformCode,
                                            const ZV_Keyframe* keys, int32_t count) {
    if (badKeyArray(keys, count)) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withLockedSession(session, [&](Session& s) {
        // The node is looked up first so that an unknown id gives InvalidNode, and only an
        // existing node is tested for its kind.
        NodeBase* target = s.getNode(node);
        if (!target) {
            return Result::InvalidNode;
        }
        const char* name = nullptr;
        int32_t component = 0;
        // Only object nodes are accepted. The cast is tested first, so transformComponent runs,
        // and fills name and component, just for those nodes.
        if (!dynamic_cast<ObjectNode*>(target) || !transformComponent(transformCode, name, component)) {
            return Result::InvalidArgument;
        }
        const int32_t index = firstParmNamed(target->parms(), name);
        // An object node without a parameter of that name gives Failure instead of
        // InvalidArgument, because the host's arguments were themselves acceptable.
        if (index < 0) {
            return Result::Failure;
        }
        ch::KeyList list = keysFromC(keys, count);
        // The simple-key conversion makes every key bezier, so rotation keys are switched to
        // kQLinear after it. Translation and scale keep bezier. For example, code 5 sets component
        // 2 of "r" with kQLinear keys, while code 2 sets component 2 of "t" with bezier keys.
        if (transformCode >= 3 && transformCode <= 5) {
            for (ch::Key& key : list) {
                key.function = ch::kQLinear;
            }
        }
        return s.setParmKeys(node, index, component, std::move(list), true);
    });
}

ZV_EXPORT ZV_Result zvSetAnimCurveEx(uint32_t session, ZV_NodeId node, int32_t parmIndex, int32_t component,
                                     const ZV_KeyframeEx* keys, int32_t count) {
    if (badKeyArray(keys, count)) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withLockedSession(session, [&](Session& s) {
        return s.setParmKeys(node, parmIndex, component, keysFromC(keys, count), false);
    });
}

// Unlike the curve setters, this passes one key to setParmKey instead of a whole list. Its
// function number goes through the same range rule as in zvSetAnimCurveEx, because keyFromC is
// shared.
ZV_EXPORT ZV_Result zvSetKeyframe(uint32_t session, ZV_NodeId node, int32_t parmIndex, int32_t component,
                                  const ZV_KeyframeEx* key) {
    if (!key) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withLockedSession(
        session, [&](Session& s) { return s.setParmKey(node, parmIndex, component, keyFromC(*key)); });
}

ZV_EXPORT ZV_Result zvAddKeyframe(uint32_t session, ZV_NodeId node, int32_t parmIndex, int32_t component,
                                  double time) {
    return withLockedSession(session, [&](Session& s) {
        NodeBase* target = s.getNode(node);
        if (!target) {
            return Result::InvalidNode;
        }
        // A component of 0 or more is handed on directly, and its upper bound is left to
        // addParmKey. A negative one means every component of the parameter and takes the path
        // below.
        if (component >= 0) {
            return s.addParmKey(node, parmIndex, component, time);
        }
        const params::ParmsList& parms = target->parms();
        // The index must be proved in range here because parmAt is about to be dereferenced for
        // its size, before the session has had a chance to judge it.
        if (parmIndex < 0 || parmIndex >= parms.count()) {
            return Result::InvalidArgument;
        }
        const int32_t size = parms.parmAt(parmIndex)->size;
        // A parameter of size 3 gets keys on components 0, 1 and 2 at the same time value. The
        // loop stops at the first failure and returns its code; keys already added to earlier
        // components are not taken back here.
        for (int32_t c = 0; c < size; ++c) {
            const Result code = s.addParmKey(node, parmIndex, c, time);
            if (code != Result::Success) {
                return code;
            }
        }
        return Result::Success;
    });
}

// A negative component is not expanded into all components here, as it is in zvAddKeyframe, but
// goes to removeParmKey unchanged.
ZV_EXPORT ZV_Result zvRemoveKeyframe(uint32_t session, ZV_NodeId node, int32_t parmIndex, int32_t component,
                                     double time) {
    return withLockedSession(session,
                             [&](Session& s) { return s.removeParmKey(node, parmIndex, component, time); });
}
