/*
 * Turns the JSON value of one parameter component into a stored value, an instance count, or a
 * queued expression or key list. Plain values go straight into the parameter, while objects are
 * queued in the context's pending lists, to be applied when the document's nodes exist. Unusable
 * values are skipped, and bad key lists or instance counts add a warning, so nothing here stops a
 * load. holdsNulExpression belongs to the earlier checking stage, which can still refuse the
 * document.
 */
#include "session/graph_parm_reader.h"

#include <cstdint>

#include "core/math/single.h"
#include "nodes/ch/key_function_text.h"
#include "nodes/params/numeric.h"
#include "nodes/params/parms_list.h"
#include "session/graph_json_members.h"

namespace zv {

namespace {

// The number a non-string parameter takes from the value; false to ignore it.
bool numberFor(const params::Parm& parm, simdjson::dom::element value, double& out) {
    // jsonNumber refuses booleans, so they are turned into 1 and 0 here.
    if (value.is_bool()) {
        out = value.get_bool().value_unsafe() ? 1.0 : 0.0;
        return true;
    }
    if (jsonNumber(value, out)) {
        return true;
    }
    if (!value.is_string()) {
        return false;
    }
    const std::string_view token = value.get_string().value_unsafe();
    bool found = false;
    // The loop runs on after a match, so of several items with the same token the last one gives
    // the value.
    for (const params::MenuItem& item : parm.menu) {
        if (item.token == token) {
            out = item.value;
            found = true;
        }
    }
    return found;
}

void appendKeysWarning(const GraphParmContext& context, const TrackedString& reason) {
    TrackedString& w = *context.warnings;
    w += "Invalid keys of ";
    w += context.path;
    w += '/';
    w += context.parmName;
    w += ": ";
    w += reason;
    // The trailing space separates this warning from the next, as in "Invalid keys of /obj/a/tx: a
    // key is not an object. ".
    w += ". ";
}

// Sets a multiparm's instance count from a document. A count above the
// instance bound or below the 32-bit range is refused with a warning; other
// negative counts mean no instances.
void applyInstanceCount(const GraphParmContext& context, double count) {
    // Tested on the double, before toInt32 narrows it: -3000000000 is refused here, while -1 is
    // passed on.
    if (count > params::kMaxInstanceCount || count < INT32_MIN) {
        TrackedString& w = *context.warnings;
        w += "Invalid instance count of ";
        w += context.path;
        w += '/';
        w += context.parmName;
        w += ". ";
        return;
    }
    context.node->parms().setInstanceCount(context.parmIndex, params::toInt32(count));
}

// An expression takes precedence: when "expr" is a string, "keys" is not looked at. An object with
// neither a string "expr" nor an array "keys" changes nothing and gives no warning.
void applyObject(const GraphParmContext& context, int32_t component, simdjson::dom::element value) {
    TrackedString text;
    if (readStringMember(value, "expr", text)) {
        context.pending->expressions.push_back(
            {context.nodeId, context.parmIndex, component, std::move(text)});
        // The instances exist at once, so that later entries of the node can set them.
        int64_t count = 0;
        // The count must be written as an integer. With 2.0, or without a count, the expression is
        // still queued and the instance count stays as it is.
        if (context.parm->type == params::kTypeMultiparm && readIntegerMember(value, "count", count)) {
            applyInstanceCount(context, static_cast<double>(count));
        }
        return;
    }
    simdjson::dom::element keys;
    if (!geo::io::findMember(value, "keys", keys) || !keys.is_array()) {
        return;
    }
    ch::KeyList list;
    TrackedString reason;
    // The list is queued whole or not at all, so one bad key drops the component's other keys too.
    if (readGraphKeys(keys, list, reason)) {
        context.pending->keys.push_back({context.nodeId, context.parmIndex, component, std::move(list)});
    } else {
        appendKeysWarning(context, reason);
    }
}

}  // namespace

// Builds a local list and moves it to out at the end, so a failure leaves out as it was. The keys
// stay in document order, and an empty array succeeds with an empty list.
bool readGraphKeys(simdjson::dom::element keys, ch::KeyList& out, TrackedString& reason) {
    ch::KeyList list;
    for (const simdjson::dom::element element : arrayOf(keys)) {
        if (!element.is_object()) {
            reason = "a key is not an object";
            return false;
        }
        ch::Key key;
        // The incoming side starts tied to the outgoing one, and each incoming member given breaks
        // its own tie. A key {"t": 1, "v": 2, "iv": 5} ends with valueTied 0 and inValue 5, while
        // slopeTied and accelTied stay 1.
        key.valueTied = key.slopeTied = key.accelTied = 1;
        if (!readNumberMember(element, "t", key.time) || !readNumberMember(element, "v", key.value)) {
            reason = "a key needs \"t\" and \"v\"";
            return false;
        }
        // Slope and acceleration are optional: without them the key keeps its defaults.
        readNumberMember(element, "s", key.slope);
        readNumberMember(element, "a", key.accel);
        if (readNumberMember(element, "iv", key.inValue)) {
            key.valueTied = 0;
        }
        if (readNumberMember(element, "is", key.inSlope)) {
            key.slopeTied = 0;
        }
        if (readNumberMember(element, "ia", key.inAccel)) {
            key.accelTied = 0;
        }
        bool automatic = false;
        if (readBoolMember(element, "auto", automatic)) {
            key.autoSlope = automatic ? 1 : 0;
        }
        TrackedString function;
        if (readStringMember(element, "fn", function)) {
            ch::KeyFunction parsed = ch::kBezier;
            double parm = 1.0;
            // An unknown function refuses the whole list, whereas a missing or non-string "fn"
            // leaves the key's default function.
            if (!ch::parseFunction(function, parsed, parm)) {
                reason = "unknown key function \"";
                reason += function;
                reason += '"';
                return false;
            }
            key.function = parsed;
            key.functionParm = parm;
        }
        // Comes after the last member is read, so that it works on the final values and tie flags.
        ch::tieKey(key);
        list.push_back(key);
    }
    out = std::move(list);
    return true;
}

bool holdsNulExpression(simdjson::dom::element value) {
    const auto nulExpression = [](simdjson::dom::element component) {
        return component.is_object() && memberHoldsNul(component, "expr");
    };
    if (!value.is_array()) {
        return nulExpression(value);
    }
    // Looks one level deep: an array inside the array does not count as an expression.
    for (const simdjson::dom::element component : arrayOf(value)) {
        if (nulExpression(component)) {
            return true;
        }
    }
    return false;
}

// The order of the tests matters. Objects come first because an expression or keys may stand for a
// parameter of any type. Strings come before numberFor, which would read a text as a menu token. A
// multiparm is handled before the numeric store because its number is an instance count, for which
// the component plays no part.
void applyGraphParmValue(const GraphParmContext& context, int32_t component, simdjson::dom::element value) {
    params::Parm& parm = *context.parm;
    if (value.is_object()) {
        applyObject(context, component, value);
        return;
    }
    if (parm.type == params::kTypeString) {
        // A number or boolean given to a string parameter is ignored, not converted to text.
        if (value.is_string()) {
            const std::string_view text = value.get_string().value_unsafe();
            parm.setString(component, TrackedString(text.data(), text.size()));
        }
        return;
    }
    double number = 0.0;
    if (!numberFor(parm, value, number)) {
        return;
    }
    if (parm.type == params::kTypeMultiparm) {
        applyInstanceCount(context, number);
        return;
    }
    // The stored number depends on the type: a toggle turns 0.5 into 1, a float goes through
    // nearestFloat, and the remaining types are narrowed to 32-bit integers.
    if (parm.type == params::kTypeToggle) {
        number = number != 0.0 ? 1.0 : 0.0;
    } else if (parm.type == params::kTypeFloat) {
        number = math::nearestFloat(number);
    } else {
        number = params::toInt32(number);
    }
    parm.setNumeric(component, number);
}

}  // namespace zv
