/*
 * Writes one spare parameter as a chained call in C++ or Swift. A plain float slider gets the
 * short .addFloatParm form; everything else becomes a SpareParm builder expression wrapped in
 * .addSpareParm. The builder starts with type and name, and a modifier is appended only where the
 * model differs from what an absent modifier stands for, so the text stays short.
 */
#include <cmath>

#include "codegen/c_numbers.h"
#include "codegen/emitter.h"
#include "codegen/literals.h"
#include "codegen/number_literals.h"
#include "codegen/spare_kinds.h"

namespace codegen {

namespace {

// The short call carries a name, a label, one default and two limits, nothing else. Each option
// tested here would be lost in it, and so sends the spare to the builder form. The range and the
// label are required because the short call has no way to leave them out.
bool takesSimpleForm(const ModelSpare& spare) {
    return spare.type == "float" && spare.hasRange && spare.size == 1 && spare.hasLabel &&
           spare.parent.empty() && spare.disableWhen.empty() && spare.hideWhen.empty() && !spare.joinNext &&
           !spare.labelNone && !spare.minStrict && !spare.maxStrict && spare.defaultNumbers.size() <= 1;
}

}  // namespace

std::string CppSwiftEmitter::spareCall(const ModelSpare& spare) const {
    const bool cpp = language == Language::Cpp;
    const auto lit = [&](const std::string& text) {
        return stringLiteral(text, language);
    };
    // Numbers are written as double literals whatever the type of the spare is.
    const auto real = [&](const std::string& text) {
        return numberLiteral(text, NumberType::Double, language);
    };
    if (takesSimpleForm(spare)) {
        // The short call needs a default in its fixed position, so a spare without one is given 0.
        const std::string value = spare.defaultNumbers.empty() ? "0" : spare.defaultNumbers[0];
        return ".addFloatParm(" + lit(spare.name) + ", " + lit(spare.label) + ", " + real(value) + ", " +
               real(spare.min) + ", " + real(spare.max) + ")";
    }
    std::string builder =
        std::string("SpareParm(ZV_PARMTYPE_") + spareTypeName(spare) + ", " + lit(spare.name);
    if (spare.hasLabel) {
        builder += ", " + lit(spare.label);
    }
    builder += ")";
    // A size of 1 is not written, even if the model states it.
    if (spare.hasSize && spare.size != 1) {
        builder += ".size(" + std::to_string(spare.size) + ")";
    }
    // Defaults that are all zero are left out. One other value brings in the whole list: 0, 0, 1
    // is written in full, so that the 1 stays the third component.
    bool nonZero = false;
    for (const std::string& value : spare.defaultNumbers) {
        const double number = readDouble(value);
        nonZero = nonZero || number != 0 || std::isnan(number);
    }
    if (nonZero) {
        std::vector<std::string> defaults;
        for (const std::string& value : spare.defaultNumbers) {
            defaults.push_back(real(value));
        }
        builder += ".defaults(" + listLiteral(*this, defaults) + ")";
    }
    // The same rule for strings: one that is not empty brings in the whole list, empty ones
    // included, so that each keeps its component.
    bool anyString = false;
    std::vector<std::string> strings;
    for (const std::string& value : spare.defaultStrings) {
        anyString = anyString || !value.empty();
        strings.push_back(lit(value));
    }
    if (anyString) {
        builder += ".stringDefaults(" + listLiteral(*this, strings) + ")";
    }
    if (spare.hasRange) {
        builder += ".range(" + real(spare.min) + ", " + real(spare.max);
        // The two flags are positional in C++, so both are written as soon as one is set. A range
        // that is strict only at its maximum gives false, true.
        if (spare.minStrict || spare.maxStrict) {
            const char* minStrict = spare.minStrict ? "true" : "false";
            const char* maxStrict = spare.maxStrict ? "true" : "false";
            builder += cpp ? std::string(", ") + minStrict + ", " + maxStrict
                           : std::string(", minStrict: ") + minStrict + ", maxStrict: " + maxStrict;
        }
        builder += ")";
    }
    if (!spare.menu.empty()) {
        std::vector<std::string> items;
        // Each menu entry is a pair of token and label, in braces for C++ and as a tuple for
        // Swift.
        for (const auto& [token, label] : spare.menu) {
            items.push_back((cpp ? "{" : "(") + lit(token) + ", " + lit(label) + (cpp ? "}" : ")"));
        }
        builder += ".menu(" + listLiteral(*this, items) + ")";
    }
    // Other folder values get no call here.
    if (spare.folder == "simple") {
        builder += ".folder(ZV_PRM_SCRIPT_TYPE_GROUPSIMPLE)";
    } else if (spare.folder == "collapsible") {
        builder += ".folder(ZV_PRM_SCRIPT_TYPE_GROUPCOLLAPSIBLE)";
    }
    // Ramps are expressed through the same folder modifier, chosen by the type of the spare and
    // not by its folder field.
    if (spare.type == "rampfloat") {
        builder += ".folder(ZV_PRM_SCRIPT_TYPE_RAMP_FLT)";
    } else if (spare.type == "rampcolor") {
        builder += ".folder(ZV_PRM_SCRIPT_TYPE_RAMP_RGB)";
    }
    if (!spare.parent.empty()) {
        builder += ".parent(" + lit(spare.parent) + ")";
    }
    if (spare.joinNext) {
        builder += ".joinNext()";
    }
    if (spare.labelNone) {
        builder += ".labelNone()";
    }
    if (!spare.disableWhen.empty()) {
        builder += ".disableWhen(" + lit(spare.disableWhen) + ")";
    }
    if (!spare.hideWhen.empty()) {
        builder += ".hideWhen(" + lit(spare.hideWhen) + ")";
    }
    return ".addSpareParm(" + builder + ")";
}

}  // namespace codegen
