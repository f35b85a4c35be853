/*
 * Turns one parsed spare-parameter element into the plain record that the session takes, together
 * with the strings and pointer arrays behind it. The text check belongs before the build, because
 * the record carries bare C strings that would end at an embedded NUL. The build resets the
 * target, reads each member through small helpers, and finally resolves the parent folder against
 * the node's current parameters. Most of the record's pointers lead into the target object, so
 * that object must outlive every use of the record.
 */
#include "session/graph_spare_template.h"

#include "nodes/params/type_codes.h"
#include "session/graph_json_members.h"

namespace zv {

namespace {

struct TypeWord {
    std::string_view word;
    SpareParmType type;
};

// Words may share a type: "menu" is an int whose items come from readMenu, and the two ramps are
// told apart later by folderTypeOf. "string" is left out on purpose, since a match here returns
// before "file" is read.
constexpr TypeWord kTypeWords[] = {
    {"int", kSpareInt},
    {"menu", kSpareInt},
    {"float", kSpareFloat},
    {"toggle", kSpareToggle},
    {"folder", kSpareFolder},
    {"label", kSpareLabel},
    {"separator", kSpareSeparator},
    {"rampfloat", kSpareMultiparmList},
    {"rampcolor", kSpareMultiparmList},
};

// Outside the words above "file" decides; a type no spare can have is left
// for Session::addSpareParm to refuse.
constexpr int32_t kUnsupportedType = 17;

// For example, "string" with a "file" of "image" gives kSparePathFileImage, while "float" with the
// same "file" stays kSpareFloat. A "file" word not listed below has no effect, so a "string" then
// remains a plain string.
int32_t typeOf(simdjson::dom::element spare, const TrackedString& word) {
    for (const TypeWord& entry : kTypeWords) {
        if (entry.word == word) {
            return entry.type;
        }
    }
    TrackedString file;
    if (readStringMember(spare, "file", file)) {
        if (file == "any") {
            return kSparePathFile;
        }
        if (file == "geometry") {
            return kSparePathFileGeo;
        }
        if (file == "image") {
            return kSparePathFileImage;
        }
        if (file == "directory") {
            return kSparePathFileDir;
        }
    }
    return word == "string" ? kSpareString : kUnsupportedType;
}

// A member that cannot be read as a boolean counts as false, which lets the writer leave false
// flags out.
bool isTrue(simdjson::dom::element object, std::string_view key) {
    bool value = false;
    return readBoolMember(object, key, value) && value;
}

void readDefaults(simdjson::dom::element spare, GraphSpareTemplate& out) {
    simdjson::dom::element defaults;
    if (!geo::io::findMember(spare, "default", defaults) || !defaults.is_array()) {
        return;
    }
    // The record has four separate pointer fields; this table lets the slot number pick one.
    const char** texts[] = {&out.record.stringDefault0, &out.record.stringDefault1,
                            &out.record.stringDefault2, &out.record.stringDefault3};
    size_t slot = 0;
    for (const simdjson::dom::element value : arrayOf(defaults)) {
        if (slot == 4) {
            break;
        }
        // Each element's own kind decides where it goes, whatever the parameter type: [1, "a"]
        // reaches defaults[0] and stringDefaults[1].
        if (value.is_string()) {
            const std::string_view text = value.get_string().value_unsafe();
            out.stringDefaults[slot].assign(text.data(), text.size());
            *texts[slot] = out.stringDefaults[slot].c_str();
        } else {
            jsonNumber(value, out.record.defaults[slot]);
        }
        // The slot advances after every element, so later values keep their component position.
        ++slot;
    }
}

void readRange(simdjson::dom::element spare, SpareParmTemplate& record) {
    simdjson::dom::element range;
    if (!geo::io::findMember(spare, "range", range) || !range.is_object()) {
        return;
    }
    // Set as soon as the member is an object, so a range lacking one bound still counts as a
    // range.
    record.hasRange = 1;
    readNumberMember(range, "min", record.min);
    readNumberMember(range, "max", record.max);
    record.minIsStrict = isTrue(range, "minStrict") ? 1 : 0;
    record.maxIsStrict = isTrue(range, "maxStrict") ? 1 : 0;
}

void readMenu(simdjson::dom::element spare, GraphSpareTemplate& out) {
    simdjson::dom::element menu;
    if (!geo::io::findMember(spare, "menu", menu) || !menu.is_array()) {
        return;
    }
    for (const simdjson::dom::element item : arrayOf(menu)) {
        if (!item.is_array()) {
            continue;
        }
        const simdjson::dom::array pair = arrayOf(item);
        std::string_view token;
        // An item without a string token is dropped, an empty array included, so menuItemCount can
        // be smaller than the array in the document.
        if (pair.at(0).get_string().get(token) != simdjson::SUCCESS) {
            continue;
        }
        std::string_view label = token;
        // A missing or non-string label falls back to the token: ["a"] is shown as "a". Assigning
        // it again avoids relying on what a failed read leaves in the variable.
        if (pair.at(1).get_string().get(label) != simdjson::SUCCESS) {
            label = token;
        }
        out.tokens.emplace_back(token);
        out.itemLabels.emplace_back(label);
    }
    // The pointer arrays are taken once the texts no longer move.
    for (size_t i = 0; i < out.tokens.size(); ++i) {
        // Growing a vector relocates its strings, and short ones may keep their characters inside
        // the object, so a pointer taken during the loop above could dangle. Nothing may be added
        // to tokens or itemLabels after this.
        out.tokenTexts.push_back(out.tokens[i].c_str());
        out.labelTexts.push_back(out.itemLabels[i].c_str());
    }
    out.record.menuItemCount = static_cast<int32_t>(out.tokens.size());
    // Taken after the last push_back, since growth would also move the pointer arrays.
    out.record.menuItems = out.tokenTexts.data();
    out.record.menuLabels = out.labelTexts.data();
}

// Needs the type that typeOf returned and the original word, because both ramp words give the same
// type. A "folder" string other than the two compared below means tabs.
int32_t folderTypeOf(simdjson::dom::element spare, int32_t type, const TrackedString& word) {
    if (type == kSpareMultiparmList) {
        return word == "rampcolor" ? kScriptRampRgb : kScriptRampFlt;
    }
    TrackedString folder;
    if (!readStringMember(spare, "folder", folder)) {
        return kScriptInt;
    }
    if (folder == "collapsible") {
        return kScriptGroupCollapsible;
    }
    if (folder == "simple") {
        return kScriptGroupSimple;
    }
    return kScriptGroupTabs;
}

// A text member kept in `text` and pointed to by `field`; null when not a string.
void readText(simdjson::dom::element spare, std::string_view key, TrackedString& text, const char*& field) {
    // The field is assigned only after a successful read, so otherwise it keeps the value from the
    // record's reset.
    if (readStringMember(spare, key, text)) {
        field = text.c_str();
    }
}

// Templates and parameters share one index. The first folder with exactly this name wins, and
// other parameters of the same name are passed over.
int32_t folderIndex(const NodeBase& node, const TrackedString& name) {
    const params::ParmsList& parms = node.parms();
    for (int32_t i = 0; i < parms.count(); ++i) {
        const params::Template* t = parms.templateAt(i);
        if (t && t->type == params::kTypeFolder && parms.parmAt(i)->name == name) {
            return i;
        }
    }
    return -1;
}

// Ends with a space so that further warnings can be appended to the same string.
void appendMissingFolder(TrackedString& warnings, const TrackedString& parent, const TrackedString& name,
                         std::string_view path) {
    warnings += "Missing folder ";
    warnings += parent;
    warnings += " for spare parameter ";
    warnings += name;
    warnings += " of ";
    warnings += path;
    warnings += ", added to the root. ";
}

// Whether a string default of the first four slots holds U+0000.
bool defaultHoldsNul(simdjson::dom::element spare) {
    simdjson::dom::element defaults;
    if (!geo::io::findMember(spare, "default", defaults) || !defaults.is_array()) {
        return false;
    }
    size_t slot = 0;
    for (const simdjson::dom::element value : arrayOf(defaults)) {
        // Stops after four elements as readDefaults does; a fifth is never stored and so cannot
        // cause a refusal.
        if (slot++ == 4) {
            break;
        }
        if (isStringWithNul(value)) {
            return true;
        }
    }
    return false;
}

// Whether the token or label of a menu item that readMenu takes holds U+0000.
bool menuHoldsNul(simdjson::dom::element spare) {
    simdjson::dom::element menu;
    if (!geo::io::findMember(spare, "menu", menu) || !menu.is_array()) {
        return false;
    }
    for (const simdjson::dom::element item : arrayOf(menu)) {
        if (!item.is_array()) {
            continue;
        }
        const simdjson::dom::array pair = arrayOf(item);
        std::string_view token;
        std::string_view label;
        // The label matters only when the token is a string, as readMenu drops the item otherwise.
        // A label that is not a string needs no test, because the token just checked replaces it.
        if (pair.at(0).get_string().get(token) == simdjson::SUCCESS &&
            (holdsNul(token) ||
             (pair.at(1).get_string().get(label) == simdjson::SUCCESS && holdsNul(label)))) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Names are tested first, so their message wins when several texts are bad. "type", "file" and
// "folder" are not tested, since they are only compared with fixed words and never reach the
// record as text.
bool checkSpareTexts(simdjson::dom::element spare, TrackedString& error) {
    if (memberHoldsNul(spare, "name") || memberHoldsNul(spare, "parent")) {
        error = "Invalid parameter name.";
        return false;
    }
    if (memberHoldsNul(spare, "label") || defaultHoldsNul(spare) || menuHoldsNul(spare) ||
        memberHoldsNul(spare, "disableWhen") || memberHoldsNul(spare, "hideWhen")) {
        error = "Invalid spare parameter.";
        return false;
    }
    return true;
}

// The target can be reused. The name is cleared because the record always points to it, and the
// lists because readMenu appends. The other texts may keep old content, since the record is
// pointed to them only after a fresh read.
void buildSpareTemplate(const NodeBase& node, std::string_view path, simdjson::dom::element spare,
                        TrackedString& warnings, GraphSpareTemplate& out) {
    out.record = SpareParmTemplate{};
    out.parentIndex = -1;
    out.name.clear();
    out.tokens.clear();
    out.itemLabels.clear();
    out.tokenTexts.clear();
    out.labelTexts.clear();

    readStringMember(spare, "name", out.name);
    out.record.name = out.name.c_str();
    readText(spare, "label", out.label, out.record.label);
    TrackedString parent;
    readStringMember(spare, "parent", parent);
    TrackedString word;
    readStringMember(spare, "type", word);
    out.record.type = static_cast<SpareParmType>(typeOf(spare, word));
    int64_t size = 0;
    if (readIntegerMember(spare, "size", size)) {
        out.record.size = static_cast<int32_t>(size);
    }
    readDefaults(spare, out);
    readRange(spare, out.record);
    readMenu(spare, out);
    // Must follow the assignment of record.type, which selects between the ramp and folder
    // branches.
    out.record.folderType = static_cast<SpareScriptType>(folderTypeOf(spare, out.record.type, word));
    out.record.joinNext = isTrue(spare, "joinNext") ? 1 : 0;
    out.record.labelNone = isTrue(spare, "labelNone") ? 1 : 0;
    readText(spare, "disableWhen", out.disableWhen, out.record.disableWhen);
    readText(spare, "hideWhen", out.hideWhen, out.record.hideWhen);

    if (parent.empty()) {
        return;
    }
    // Only folders the node already has are found, so a parent folder must be added to the node
    // before its children are built.
    out.parentIndex = folderIndex(node, parent);
    if (out.parentIndex < 0) {
        appendMissingFolder(warnings, parent, out.name, path);
    }
}

}  // namespace zv
