/*
 * Writes the definitions of a node's spare parameters as JSON objects, using the words and member
 * names that the spare template reader looks up. One pass over the parameter list picks the spare
 * templates with a document name and opens the array at the first of them. Each object starts with
 * its name, so every later member can begin with a comma. Members at their usual state, such as a
 * size of one or a false flag, are left out to keep the text short.
 */
#include "session/graph_spare_writer.h"

#include <string_view>

#include "geo/io/geometry_json_text.h"

namespace zv {

namespace {

// The document name of a template type; null for types that are not written.
const char* spareTypeName(const params::Template& t) {
    switch (t.type) {
        case params::kTypeInt:
            return "int";
        case params::kTypeFloat:
            return "float";
        case params::kTypeString:
            return "string";
        case params::kTypeToggle:
            return "toggle";
        case params::kTypeMenu:
            return "menu";
        case params::kTypeFolder:
            return "folder";
        case params::kTypeSeparator:
            return "separator";
        case params::kTypeLabel:
            return "label";
        case params::kTypeMultiparm:
            // Ramps are stored as multiparms; rampKind 1 is the colour ramp and every other value
            // is written as a float ramp.
            return t.rampKind == 1 ? "rampcolor" : "rampfloat";
        default:
            return nullptr;
    }
}

// These types get a "default" array, and a "size" when they have several components. Folders,
// separators, labels and ramps get neither.
bool isValueType(int32_t type) {
    return type == params::kTypeInt || type == params::kTypeFloat || type == params::kTypeString ||
           type == params::kTypeToggle || type == params::kTypeMenu;
}

// Names are written up to their first NUL.
void appendName(TrackedString& out, const TrackedString& name) {
    const std::string_view text(name.c_str());
    geo::io::appendJsonString(out, text.data(), text.size());
}

// Passes the full stored length, unlike appendName, so characters after an embedded NUL are kept.
void appendText(TrackedString& out, const TrackedString& text) {
    geo::io::appendJsonString(out, text.data(), text.size());
}

// The leading comma is valid only after a first member, which writeSpare provides with "name".
void appendMember(TrackedString& out, const char* key) {
    out += ", \"";
    out += key;
    out += "\": ";
}

// A folder's direct parent is the set that groups it, not the folder around it, so one level is
// skipped. With a folder whose parent is 5 and a set at 5 whose parent is 2, template 2 is
// returned. At the root the index is -1 and the caller relies on a null result to leave "parent"
// out.
const params::Template* parentTemplate(const params::ParmsList& parms, const params::Template& t) {
    int32_t parent = t.parent;
    if (t.type == params::kTypeFolder) {
        const params::Template* set = parms.templateAt(parent);
        parent = set ? set->parent : -1;
    }
    return parms.templateAt(parent);
}

void writeSpare(TrackedString& out, const params::ParmsList& parms, const params::Template& t,
                const char* type) {
    out += "{\"name\": ";
    appendName(out, t.name);
    appendMember(out, "type");
    out += '"';
    out += type;
    out += '"';
    if (t.type != params::kTypeSeparator) {
        appendMember(out, "label");
        appendName(out, t.label);
    }
    if (t.type == params::kTypeFolder) {
        appendMember(out, "folder");
        out += t.folderKind == params::kFolderCollapsible ? "\"collapsible\""
               : t.folderKind == params::kFolderSimple    ? "\"simple\""
                                                          : "\"tabs\"";
    }
    if (const params::Template* parent = parentTemplate(parms, t)) {
        appendMember(out, "parent");
        appendName(out, parent->name);
    }
    if (isValueType(t.type)) {
        if (t.size >= 2) {
            appendMember(out, "size");
            geo::io::appendJsonNumber(out, t.size);
        }
        appendMember(out, "default");
        out += '[';
        for (int32_t c = 0; c < t.size; ++c) {
            if (c) {
                out += ", ";
            }
            if (t.type == params::kTypeString) {
                appendText(out, t.stringDefault(c));
            } else {
                // Components beyond the stored defaults are written as 0, so the array always has
                // t.size entries.
                geo::io::appendJsonNumber(out,
                                          c < static_cast<int32_t>(t.defaults.size()) ? t.defaults[c] : 0.0);
            }
        }
        out += ']';
    }
    static constexpr const char* kFileKinds[] = {"any", "geometry", "image", "directory"};
    // Kinds count from 1 while the table counts from 0: kind 3 takes entry 2, "image". The bounds
    // test keeps the index inside the table, and other kinds write no "file".
    if (t.type == params::kTypeString && t.fileKind >= 1 && t.fileKind <= 4) {
        appendMember(out, "file");
        out += '"';
        out += kFileKinds[t.fileKind - 1];
        out += '"';
    }
    // A menu's range is not written; its items are written below instead.
    if (t.hasRange && t.type != params::kTypeMenu) {
        appendMember(out, "range");
        out += "{\"min\": ";
        geo::io::appendJsonNumber(out, t.min);
        out += ", \"max\": ";
        geo::io::appendJsonNumber(out, t.max);
        // Strictness is written only when set, because the reader takes an absent flag as false.
        if (t.minStrict == 1) {
            out += ", \"minStrict\": true";
        }
        if (t.maxStrict == 1) {
            out += ", \"maxStrict\": true";
        }
        out += '}';
    }
    if (t.type == params::kTypeMenu) {
        appendMember(out, "menu");
        out += '[';
        // Each item is a [token, label] pair in the order readMenu expects.
        for (size_t i = 0; i < t.menu.size(); ++i) {
            if (i) {
                out += ", ";
            }
            out += '[';
            appendText(out, t.menu[i].token);
            out += ", ";
            appendText(out, t.menu[i].label);
            out += ']';
        }
        out += ']';
    }
    if (t.joinNext) {
        out += ", \"joinNext\": true";
    }
    if (t.labelNone) {
        out += ", \"labelNone\": true";
    }
    if (!t.disableWhen.empty()) {
        appendMember(out, "disableWhen");
        appendText(out, t.disableWhen);
    }
    if (!t.hideWhen.empty()) {
        appendMember(out, "hideWhen");
        appendText(out, t.hideWhen);
    }
    out += '}';
}

}  // namespace

// The flag `first` does two jobs: it chooses between opening the array and a separating comma, and
// at the end tells whether there is an array to close. Templates without a document name are
// skipped before any text is added, so they leave no stray comma.
void writeGraphSpares(TrackedString& out, const params::ParmsList& parms) {
    bool first = true;
    for (int32_t i = 0; i < parms.count(); ++i) {
        const params::Template* t = parms.templateAt(i);
        if (!t || !t->spare) {
            continue;
        }
        const char* type = spareTypeName(*t);
        if (!type) {
            continue;
        }
        out += first ? ", \"spare\": [" : ", ";
        first = false;
        writeSpare(out, parms, *t, type);
    }
    if (!first) {
        out += ']';
    }
}

}  // namespace zv
