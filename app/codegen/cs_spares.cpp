#include "codegen/c_numbers.h"
#include "codegen/emitter.h"
#include "codegen/literals.h"
#include "codegen/number_literals.h"
#include "codegen/spare_kinds.h"

namespace codegen {

namespace {

// Every numeric default reads as the same value as the first one.
bool defaultsAgree(const ModelSpare& spare) {
    if (spare.defaultNumbers.empty()) {
        return true;
    }
    const double first = readDouble(spare.defaultNumbers[0]);
    for (const std::string& text : spare.defaultNumbers) {
        if (!(readDouble(text) == first)) {
            return false;
        }
    }
    return true;
}

std::string realLiteral(const std::string& text) {
    return numberLiteral(text, NumberType::Double, Language::CSharp);
}

std::string intLiteral(const std::string& text) {
    return numberLiteral(text, NumberType::Int32, Language::CSharp);
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += (i ? ", " : "") + items[i];
    }
    return out;
}

}  // namespace

std::string CsEmitter::simpleSpareCall(const ModelSpare& spare) const {
    if (!spare.parent.empty() || !spare.disableWhen.empty() || !spare.hideWhen.empty() || spare.joinNext ||
        spare.labelNone || spare.minStrict || spare.maxStrict || !spare.hasLabel) {
        return {};
    }
    const std::string first = spare.defaultNumbers.empty() ? std::string("0") : spare.defaultNumbers[0];
    const std::string head =
        stringLiteral(spare.name, language) + ", " + stringLiteral(spare.label, language);
    if (spare.type == "float") {
        if (!spare.hasRange || !defaultsAgree(spare) || spare.size < 1 || spare.size > 4) {
            return {};
        }
        const std::string size = spare.size != 1 ? ", " + std::to_string(spare.size) : std::string();
        return ".AddFloatParm(" + head + ", " + realLiteral(first) + ", " + realLiteral(spare.min) + ", " +
               realLiteral(spare.max) + size + ")";
    }
    if (spare.type == "int") {
        if (!spare.hasRange || spare.size != 1) {
            return {};
        }
        return ".AddIntParm(" + head + ", " + intLiteral(first) + ", " + intLiteral(spare.min) + ", " +
               intLiteral(spare.max) + ")";
    }
    if (spare.type == "toggle") {
        if (spare.hasRange) {
            return {};
        }
        return ".AddToggleParm(" + head + ", " + (readDouble(first) != 0 ? "true" : "false") + ")";
    }
    if (spare.type == "menu") {
        if (spare.hasRange || spare.menu.empty() || !menuLabelsEqualTokens(spare.menu)) {
            return {};
        }
        std::string call = ".AddMenuParm(" + head + ", " + intLiteral(first);
        for (const auto& item : spare.menu) {
            call += ", " + stringLiteral(item.first, language);
        }
        return call + ")";
    }
    return {};
}

ChainItem CsEmitter::spareItem(const ModelNode& node, const ModelSpare& spare) {
    std::string simple = simpleSpareCall(spare);
    if (!simple.empty()) {
        return {true, std::move(simple)};
    }
    needsSpareTemplate = true;
    const auto lit = [&](const std::string& text) {
        return stringLiteral(text, language);
    };
    std::string e = std::string("new Spare(ZV_ParmType.") + spareTypeName(spare) + ", " + lit(spare.name);
    if (spare.hasLabel) {
        e += ", " + lit(spare.label);
    }
    e += ")";
    if (spare.hasSize && spare.size != 1) {
        e += ".WithSize(" + std::to_string(spare.size) + ")";
    }
    for (const std::string& text : spare.defaultNumbers) {
        if (readDouble(text) != 0) {
            std::vector<std::string> defaults;
            for (const std::string& value : spare.defaultNumbers) {
                defaults.push_back(realLiteral(value));
            }
            e += ".WithDefaults(" + joined(defaults) + ")";
            break;
        }
    }
    for (const std::string& text : spare.defaultStrings) {
        if (!text.empty()) {
            std::vector<std::string> literals;
            for (const std::string& value : spare.defaultStrings) {
                literals.push_back(lit(value));
            }
            e += ".WithStringDefaults(" + joined(literals) + ")";
            break;
        }
    }
    if (spare.hasRange) {
        e += ".WithRange(" + realLiteral(spare.min) + ", " + realLiteral(spare.max);
        if (spare.minStrict || spare.maxStrict) {
            e += std::string(", ") + (spare.minStrict ? "true" : "false") + ", " +
                 (spare.maxStrict ? "true" : "false");
        }
        e += ")";
    }
    if (!spare.menu.empty()) {
        std::vector<std::string> tokens;
        std::vector<std::string> labels;
        for (const auto& [token, label] : spare.menu) {
            tokens.push_back(lit(token));
            labels.push_back(lit(label));
        }
        e += ".WithMenu(new[] { " + joined(tokens) + " }, new[] { " + joined(labels) + " })";
    }
    if (spare.folder == "simple") {
        e += ".WithFolder(ZV_PrmScriptType.GROUPSIMPLE)";
    } else if (spare.folder == "collapsible") {
        e += ".WithFolder(ZV_PrmScriptType.GROUPCOLLAPSIBLE)";
    }
    if (spare.type == "rampcolor") {
        e += ".WithFolder(ZV_PrmScriptType.RAMP_RGB)";
    } else if (spare.type == "rampfloat") {
        e += ".WithFolder(ZV_PrmScriptType.RAMP_FLT)";
    }
    if (!spare.parent.empty()) {
        e += ".WithParent(" + lit(spare.parent) + ")";
    }
    if (spare.joinNext) {
        e += ".JoinNext()";
    }
    if (spare.labelNone) {
        e += ".LabelNone()";
    }
    if (!spare.disableWhen.empty()) {
        e += ".WithDisableWhen(" + lit(spare.disableWhen) + ")";
    }
    if (!spare.hideWhen.empty()) {
        e += ".WithHideWhen(" + lit(spare.hideWhen) + ")";
    }
    return {false, "AddSpare(" + node.identifier + ", " + e + ");"};
}

}  // namespace codegen
