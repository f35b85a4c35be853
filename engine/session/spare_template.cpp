#include "session/spare_template.h"

#include <algorithm>
#include <cstring>

#include "core/valid_name.h"
#include "nodes/params/numeric.h"
#include "session/spare_ramp.h"

namespace zv {

namespace {

using params::Template;

const char* textOrEmpty(const char* text) {
    return text ? text : "";
}

// The bits of an enum field, which a C caller may set to any value.
template <class Enum>
int32_t rawEnum(const Enum& value) {
    static_assert(sizeof(Enum) == sizeof(int32_t));
    int32_t raw = 0;
    std::memcpy(&raw, &value, sizeof raw);
    return raw;
}

bool isStringType(int32_t type) {
    switch (type) {
        case ZV_PARMTYPE_STRING:
        case ZV_PARMTYPE_PATH_FILE:
        case ZV_PARMTYPE_PATH_FILE_GEO:
        case ZV_PARMTYPE_PATH_FILE_IMAGE:
        case ZV_PARMTYPE_PATH_FILE_DIR:
            return true;
        default:
            return false;
    }
}

int32_t fileKindOf(int32_t type) {
    switch (type) {
        case ZV_PARMTYPE_PATH_FILE:
            return 1;
        case ZV_PARMTYPE_PATH_FILE_GEO:
            return 2;
        case ZV_PARMTYPE_PATH_FILE_IMAGE:
            return 3;
        case ZV_PARMTYPE_PATH_FILE_DIR:
            return 4;
        default:
            return 0;
    }
}

// The record's range, read only when it applies.
struct SpareRange {
    bool on = false;
    params::Range range;

    // A default limited to the strict ends; a NaN gives way to the bound.
    double clamp(double v) const {
        if (!on) {
            return v;
        }
        if (range.minStrict == 1) {
            v = v >= range.min ? v : range.min;
        }
        if (range.maxStrict == 1) {
            v = v <= range.max ? v : range.max;
        }
        return v;
    }
};

void buildNumber(const ZV_SpareParmTemplate& spare, bool isInt, int32_t n, const SpareRange& range,
                 const TrackedString& name, const TrackedString& label, Template& out) {
    TrackedVector<double> defaults;
    for (int32_t c = 0; c < n; ++c) {
        const double v = range.clamp(spare.defaults[c]);
        defaults.push_back(isInt ? params::truncateToInteger(v) : v);
    }
    out = Template(isInt ? params::kTypeInt : params::kTypeFloat, n, name.c_str(), label.c_str(),
                   std::move(defaults), range.on ? &range.range : nullptr);
}

bool buildMenu(const ZV_SpareParmTemplate& spare, const SpareRange& range, const TrackedString& name,
               const TrackedString& label, Template& out, TrackedString& refusal) {
    params::MenuItems items;
    for (int32_t i = 0; i < spare.menuItemCount; ++i) {
        const char* token = spare.menuItems ? spare.menuItems[i] : nullptr;
        if (!token || !*token) {
            refusal = "Empty menu item token.";
            return false;
        }
        const bool repeated = std::any_of(items.begin(), items.end(),
                                          [&](const params::MenuItem& item) { return item.token == token; });
        if (repeated) {
            refusal = "Duplicate menu item token.";
            return false;
        }
        const char* itemLabel = spare.menuLabels && spare.menuLabels[i] ? spare.menuLabels[i] : token;
        items.push_back(params::MenuItem{i, token, itemLabel});
    }
    const double last = static_cast<double>(spare.menuItemCount - 1);
    const double chosen = std::clamp(params::truncateToInteger(range.clamp(spare.defaults[0])), 0.0, last);
    out = Template(params::kTypeMenu, 1, name.c_str(), label.c_str(), TrackedVector<double>{chosen}, nullptr,
                   &items);
    return true;
}

void buildStrings(const ZV_SpareParmTemplate& spare, int32_t type, int32_t n, const TrackedString& name,
                  const TrackedString& label, Template& out) {
    out = Template(params::kTypeString, n, name.c_str(), label.c_str(), TrackedString());
    const char* const texts[] = {spare.stringDefault0, spare.stringDefault1, spare.stringDefault2,
                                 spare.stringDefault3};
    for (int32_t c = 0; c < n; ++c) {
        out.stringDefaults[c] = textOrEmpty(texts[c]);
    }
    out.fileKind = fileKindOf(type);
}

bool folderKindOf(int32_t folderType, int32_t& kind) {
    switch (folderType) {
        case ZV_PRM_SCRIPT_TYPE_INT:
        case ZV_PRM_SCRIPT_TYPE_GROUPTABS:
            kind = params::kFolderTabs;
            return true;
        case ZV_PRM_SCRIPT_TYPE_GROUPCOLLAPSIBLE:
            kind = params::kFolderCollapsible;
            return true;
        case ZV_PRM_SCRIPT_TYPE_GROUPSIMPLE:
            kind = params::kFolderSimple;
            return true;
        default:
            return false;
    }
}

// A template without components that only shows a label.
Template plainTemplate(int32_t type, const TrackedString& name, const TrackedString& label) {
    Template t;
    t.type = type;
    t.name = name;
    t.label = label;
    return t;
}

// Step by step as the record's type asks; false with the refusal message.
bool buildByType(const ZV_SpareParmTemplate& spare, int32_t type, int32_t n, const SpareRange& range,
                 const TrackedString& name, const TrackedString& label, Template& out,
                 TrackedString& refusal) {
    const int32_t folderType = rawEnum(spare.folderType);
    switch (type) {
        case ZV_PARMTYPE_INT:
            if (spare.menuItemCount > 0) {
                return buildMenu(spare, range, name, label, out, refusal);
            }
            buildNumber(spare, true, n, range, name, label, out);
            return true;
        case ZV_PARMTYPE_FLOAT:
            buildNumber(spare, false, n, range, name, label, out);
            return true;
        case ZV_PARMTYPE_TOGGLE:
            out = Template(params::kTypeToggle, 1, name.c_str(), label.c_str(),
                           TrackedVector<double>{spare.defaults[0] != 0.0 ? 1.0 : 0.0});
            return true;
        case ZV_PARMTYPE_STRING:
        case ZV_PARMTYPE_PATH_FILE:
        case ZV_PARMTYPE_PATH_FILE_GEO:
        case ZV_PARMTYPE_PATH_FILE_IMAGE:
        case ZV_PARMTYPE_PATH_FILE_DIR:
            buildStrings(spare, type, n, name, label, out);
            return true;
        case ZV_PARMTYPE_FOLDER: {
            int32_t kind = 0;
            if (!folderKindOf(folderType, kind)) {
                refusal = "Unsupported folder type.";
                return false;
            }
            out = plainTemplate(params::kTypeFolder, name, label);
            out.folderKind = kind;
            return true;
        }
        case ZV_PARMTYPE_LABEL:
            out = plainTemplate(params::kTypeLabel, name, label);
            return true;
        case ZV_PARMTYPE_SEPARATOR:
            out = plainTemplate(params::kTypeSeparator, name, TrackedString());
            return true;
        case ZV_PARMTYPE_MULTIPARMLIST:
            if (folderType != ZV_PRM_SCRIPT_TYPE_RAMP_FLT && folderType != ZV_PRM_SCRIPT_TYPE_RAMP_RGB) {
                refusal = "A spare multiparm must be a ramp: folderType RAMP_FLT or RAMP_RGB.";
                return false;
            }
            out = spareRampTemplate(name, label, folderType == ZV_PRM_SCRIPT_TYPE_RAMP_RGB);
            return true;
        default:
            refusal = "Unsupported spare parameter type.";
            return false;
    }
}

}  // namespace

bool spareTemplateFromRecord(const ZV_SpareParmTemplate& spare, Template& out, TrackedString& refusal) {
    const TrackedString name(textOrEmpty(spare.name));
    if (!isValidName(name)) {
        refusal = "Invalid parameter name.";
        return false;
    }
    const TrackedString label = spare.label ? TrackedString(spare.label) : name;

    const int32_t type = rawEnum(spare.type);
    const bool counted = (type == ZV_PARMTYPE_INT && spare.menuItemCount <= 0) || type == ZV_PARMTYPE_FLOAT ||
                         isStringType(type);
    const int32_t n = counted ? (spare.size == 0 ? 1 : spare.size) : 1;
    if (n < 1 || n > 4) {
        refusal = "Parameter size must be 1..4.";
        return false;
    }
    if (spare.menuItemCount < 0 || (spare.menuItemCount != 0 && type != ZV_PARMTYPE_INT)) {
        refusal = "Only an integer parameter can have a menu.";
        return false;
    }
    if (type == ZV_PARMTYPE_INT && spare.menuItemCount > 0 && spare.size >= 2) {
        refusal = "A menu parameter has one component.";
        return false;
    }
    SpareRange range;
    if ((type == ZV_PARMTYPE_INT || type == ZV_PARMTYPE_FLOAT) && spare.hasRange == 1) {
        range.on = true;
        range.range = params::Range{spare.min, spare.max, spare.minIsStrict & 1, spare.maxIsStrict & 1};
        if (!(spare.max >= spare.min)) {
            refusal = "Invalid parameter range.";
            return false;
        }
    }

    Template t;
    if (!buildByType(spare, type, n, range, name, label, t, refusal)) {
        return false;
    }
    t.joinNext = spare.joinNext != 0;
    t.labelNone = spare.labelNone != 0;
    t.disableWhen = textOrEmpty(spare.disableWhen);
    t.hideWhen = textOrEmpty(spare.hideWhen);
    out = std::move(t);
    return true;
}

}  // namespace zv
