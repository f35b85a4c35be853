/*
 * Reads one JSON parameter value into a ModelValue: a toggle, a number, a string, an expression or
 * a list of keyframes. readParmValue decides by the JSON kind and passes each keyframe object to
 * readKey, which in turn gives its function text to readKeyFunction. Numbers are normalised on the
 * way and stay text. A false result means the value does not fit the model, and whatever was
 * written by then must be discarded.
 */
#include "codegen/parm_values.h"

#include <array>
#include <cmath>

#include "codegen/c_numbers.h"

namespace codegen {

namespace {

std::string trimmed(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isAsciiSpace(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    // The test against `begin` makes text of nothing but blanks come out empty instead of running
    // past the start.
    while (end > begin && isAsciiSpace(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    return text.substr(begin, end - begin);
}

// Matches whole names in lower case only, so "Linear" is unknown and its key is rejected.
bool isKeyFunction(const std::string& name) {
    static const std::array<const char*, 13> names = {"bezier",  "linear", "constant", "ease",     "easein",
                                                      "easeout", "easep",  "easeinp",  "easeoutp", "cubic",
                                                      "quintic", "spline", "qlinear"};
    for (const char* known : names) {
        if (name == known) {
            return true;
        }
    }
    return false;
}

// A plain decimal number: sign, digits with at most one point, an optional exponent, and a finite value
// (strtod alone would also take inf, nan and hexadecimal texts).
bool isFiniteDecimal(const std::string& text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    bool digits = false;
    while (i < text.size() && isAsciiDigit(static_cast<unsigned char>(text[i]))) {
        ++i;
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isAsciiDigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            digits = true;
        }
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, while "." and "+" do
    // not.
    if (!digits) {
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        bool exponent = false;
        while (i < text.size() && isAsciiDigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            exponent = true;
        }
        if (!exponent) {
            return false;
        }
    }
    // The grammar must have consumed everything, which refuses "2x". The finite test is for texts
    // like "1e999", whose shape is fine but whose value is beyond a double.
    return i == text.size() && std::isfinite(readDouble(text));
}

// Accepts a bare name or a name with a parenthesised argument. "easep( 2.50 )" sets the function
// to EASEP and its parameter to "2.5". The function may already be set when a bad argument makes
// this fail, so the key is usable only after true.
bool readKeyFunction(const std::string& fn, ModelKey& key) {
    const std::string text = trimmed(fn);
    std::string name = text;
    std::string argument;
    const std::size_t open = text.find('(');
    if (open != std::string::npos) {
        if (text.empty() || text.back() != ')') {
            return false;
        }
        name = trimmed(text.substr(0, open));
        // The length leaves out the name, the opening bracket and the final one: for "easep( 2.50
        // )" that is 13 - 5 - 2 = 6 characters, trimmed to "2.50".
        argument = trimmed(text.substr(open + 1, text.size() - open - 2));
    }
    if (!isKeyFunction(name)) {
        return false;
    }
    // Bezier is stored as an empty function, for which keyText writes no call.
    if (name != "bezier") {
        for (char c : name) {
            key.function += asciiUpper(c);
        }
    }
    // Empty brackets count as no argument, so "ease()" is the same as "ease".
    if (argument.empty()) {
        return true;
    }
    // Only these three names take an argument; "ease(2)" makes the whole key invalid.
    if (name != "easep" && name != "easeinp" && name != "easeoutp") {
        return false;
    }
    if (!isFiniteDecimal(argument)) {
        return false;
    }
    // A parameter of 1 is left out, so "easep(1.0)" and "easep" give the same key.
    if (readDouble(argument) != 1.0) {
        key.functionParm = normalizeNumberText(argument, false);
    }
    return true;
}

bool readKey(const JsonValue& item, ModelKey& key) {
    const JsonValue* t = item.find("t");
    const JsonValue* v = item.find("v");
    if (item.kind != JsonValue::Kind::Object || !t || t->kind != JsonValue::Kind::Number || !v ||
        v->kind != JsonValue::Kind::Number) {
        return false;
    }
    key.time = normalizeNumberText(t->text, false);
    key.value = normalizeNumberText(v->text, false);
    // These members are optional: one that is missing or not a number leaves its field empty, and
    // keyText then omits the call. This relies on the key being freshly constructed.
    memberNumberText(item, "iv", key.inValue);
    memberNumberText(item, "s", key.slope);
    memberNumberText(item, "is", key.inSlope);
    memberNumberText(item, "a", key.accel);
    memberNumberText(item, "ia", key.inAccel);
    const JsonValue* autoSlope = item.find("auto");
    // Only a JSON true switches this on; a number 1 or the string "true" is ignored.
    key.autoSlope = autoSlope && autoSlope->kind == JsonValue::Kind::Bool && autoSlope->boolValue;
    const JsonValue* fn = item.find("fn");
    if (!fn) {
        return true;
    }
    // Unlike the optional numbers, a function of the wrong kind rejects the key, and that includes
    // an explicit null.
    if (fn->kind != JsonValue::Kind::String) {
        return false;
    }
    return readKeyFunction(fn->text, key);
}

}  // namespace

// `out` may hold an earlier value, so each accepted kind sets the text and clears the keys. Null
// and arrays are refused before `out` is touched.
bool readParmValue(const JsonValue& value, ModelValue& out) {
    switch (value.kind) {
        case JsonValue::Kind::Bool:
            out.kind = ModelValue::Toggle;
            out.text.assign(1, value.boolValue ? '1' : '0');
            out.keys.clear();
            return true;
        case JsonValue::Kind::Number:
            out.kind = ModelValue::Number;
            // Plain values are shortened to single precision, so "0.10000000149011612" becomes
            // "0.1"; the numbers of keyframes keep double precision.
            out.text = normalizeNumberText(value.text, true);
            out.keys.clear();
            return true;
        case JsonValue::Kind::String:
            out.kind = ModelValue::String;
            out.text = value.text;
            out.keys.clear();
            return true;
        case JsonValue::Kind::Object:
            break;
        default:
            return false;
    }
    const JsonValue* expr = value.find("expr");
    // An expression wins when the object has keys as well. If "expr" is not a string, the keys are
    // still tried.
    if (expr && expr->kind == JsonValue::Kind::String) {
        out.kind = ModelValue::Expression;
        out.text = expr->text;
        out.keys.clear();
        return true;
    }
    const JsonValue* keys = value.find("keys");
    if (!keys || keys->kind != JsonValue::Kind::Array) {
        return false;
    }
    out.kind = ModelValue::Keys;
    out.text.clear();
    out.keys.clear();
    for (const JsonValue& item : keys->items) {
        ModelKey key;
        // One bad key rejects the whole parameter value, leaving the keys before it in `out`.
        if (!readKey(item, key)) {
            return false;
        }
        out.keys.push_back(std::move(key));
    }
    // An empty key list is a failure, so a Keys value that was accepted has at least one key.
    return !out.keys.empty();
}

}  // namespace codegen
