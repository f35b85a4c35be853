/*
 * Turns a host's parameter record into a template, or refuses it with a message. Checks shared by
 * the types come first: name, label, component count, menu use and range. buildByType then picks a
 * builder by type, and the conditions and display flags are added last. The result is built in a
 * local template, so a refusal leaves the caller's template as it was.
 */
#include "session/spare_template.h"

#include <algorithm>
#include <cstring>

#include "core/valid_name.h"
#include "core/valid_utf8.h"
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

// Types that share buildStrings and take their component count from the record. A string type left
// out here would be forced to one component, so keep this in step with the cases of buildByType
// and fileKindOf.
bool isStringType(int32_t type) {
    switch (type) {
        case kSpareString:
        case kSparePathFile:
        case kSparePathFileGeo:
        case kSparePathFileImage:
        case kSparePathFileDir:
            return true;
        default:
            return false;
    }
}

// 0 marks a plain string; the path types differ from it only in this value.
int32_t fileKindOf(int32_t type) {
    switch (type) {
        case kSparePathFile:
            return 1;
        case kSparePathFileGeo:
            return 2;
        case kSparePathFileImage:
            return 3;
        case kSparePathFileDir:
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
        // Without a range the value passes unchanged. Each end limits only if strict: with 0 to 10
        // and only the maximum strict, -3 stays -3 and 12 becomes 10.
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

// Expects n in 1..4, which the caller has checked, since it indexes the four defaults of the
// record. Limiting comes before truncation for integers.
void buildNumber(const SpareParmTemplate& spare, bool isInt, int32_t n, const SpareRange& range,
                 const TrackedString& name, const TrackedString& label, Template& out) {
    TrackedVector<double> defaults;
    for (int32_t c = 0; c < n; ++c) {
        const double v = range.clamp(spare.defaults[c]);
        defaults.push_back(isInt ? params::truncateToInteger(v) : v);
    }
    out = Template(isInt ? params::kTypeInt : params::kTypeFloat, n, name.c_str(), label.c_str(),
                   std::move(defaults), range.on ? &range.range : nullptr);
}

// The caller guarantees at least one item, so the last index is never negative and the bounds
// given to std::clamp are in order. The template is assigned only after all items pass.
bool buildMenu(const SpareParmTemplate& spare, const SpareRange& range, const TrackedString& name,
               const TrackedString& label, Template& out, TrackedString& refusal) {
    params::MenuItems items;
    for (int32_t i = 0; i < spare.menuItemCount; ++i) {
        // A null item array is refused here like an empty token, at the first item.
        const char* token = spare.menuItems ? spare.menuItems[i] : nullptr;
        if (!token || !*token) {
            refusal = "Empty menu item token.";
            return false;
        }
        if (!isValidUtf8(token)) {
            refusal = "A menu item token is not valid UTF-8.";
            return false;
        }
        // Compared with the items accepted so far, so the second of two equal tokens is the one
        // refused.
        const bool repeated = std::any_of(items.begin(), items.end(),
                                          [&](const params::MenuItem& item) { return item.token == token; });
        if (repeated) {
            refusal = "Duplicate menu item token.";
            return false;
        }
        const char* itemLabel = spare.menuLabels && spare.menuLabels[i] ? spare.menuLabels[i] : token;
        if (!isValidUtf8(itemLabel)) {
            refusal = "A menu item label is not valid UTF-8.";
            return false;
        }
        items.push_back(params::MenuItem{i, token, itemLabel});
    }
    const double last = static_cast<double>(spare.menuItemCount - 1);
    // The default is an item index. With three items a default of 7 selects index 2 and -1 selects
    // index 0.
    const double chosen = std::clamp(params::truncateToInteger(range.clamp(spare.defaults[0])), 0.0, last);
    out = Template(params::kTypeMenu, 1, name.c_str(), label.c_str(), TrackedVector<double>{chosen}, nullptr,
                   &items);
    return true;
}

bool buildStrings(const SpareParmTemplate& spare, int32_t type, int32_t n, const TrackedString& name,
                  const TrackedString& label, Template& out, TrackedString& refusal) {
    const char* const texts[] = {spare.stringDefault0, spare.stringDefault1, spare.stringDefault2,
                                 spare.stringDefault3};
    // Only the first n texts are checked and used; a malformed text beyond the component count
    // does not matter. Null texts become empty defaults.
    for (int32_t c = 0; c < n; ++c) {
        if (!isValidUtf8(textOrEmpty(texts[c]))) {
            refusal = "A string default is not valid UTF-8.";
            return false;
        }
    }
    out = Template(params::kTypeString, n, name.c_str(), label.c_str(), TrackedString());
    for (int32_t c = 0; c < n; ++c) {
        out.stringDefaults[c] = textOrEmpty(texts[c]);
    }
    out.fileKind = fileKindOf(type);
    return true;
}

// Leaves kind untouched when it returns false. kScriptInt is 0, so a record whose folderType was
// left zeroed gives a tabs folder.
bool folderKindOf(int32_t folderType, int32_t& kind) {
    switch (folderType) {
        case kScriptInt:
        case kScriptGroupTabs:
            kind = params::kFolderTabs;
            return true;
        case kScriptGroupCollapsible:
            kind = params::kFolderCollapsible;
            return true;
        case kScriptGroupSimple:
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
bool buildByType(const SpareParmTemplate& spare, int32_t type, int32_t n, const SpareRange& range,
                 const TrackedString& name, const TrackedString& label, Template& out,
                 TrackedString& refusal) {
    // Read as raw bits because the field may hold a value outside the enum; it matters only to
    // folders and ramps.
    const int32_t folderType = rawEnum(spare.folderType);
    switch (type) {
        case kSpareInt:
            if (spare.menuItemCount > 0) {
                return buildMenu(spare, range, name, label, out, refusal);
            }
            buildNumber(spare, true, n, range, name, label, out);
            return true;
        case kSpareFloat:
            buildNumber(spare, false, n, range, name, label, out);
            return true;
        case kSpareToggle:
            // Any nonzero default switches the toggle on, so 0.2 gives 1.
            out = Template(params::kTypeToggle, 1, name.c_str(), label.c_str(),
                           TrackedVector<double>{spare.defaults[0] != 0.0 ? 1.0 : 0.0});
            return true;
        case kSpareString:
        case kSparePathFile:
        case kSparePathFileGeo:
        case kSparePathFileImage:
        case kSparePathFileDir:
            return buildStrings(spare, type, n, name, label, out, refusal);
        case kSpareFolder: {
            int32_t kind = 0;
            if (!folderKindOf(folderType, kind)) {
                refusal = "Unsupported folder type.";
                return false;
            }
            out = plainTemplate(params::kTypeFolder, name, label);
            out.folderKind = kind;
            return true;
        }
        case kSpareLabel:
            out = plainTemplate(params::kTypeLabel, name, label);
            return true;
        case kSpareSeparator:
            // The label is dropped, although it was still checked as UTF-8 with the others.
            out = plainTemplate(params::kTypeSeparator, name, TrackedString());
            return true;
        case kSpareMultiparmList:
            if (folderType != kScriptRampFlt && folderType != kScriptRampRgb) {
                refusal = "A spare multiparm must be a ramp: folderType RAMP_FLT or RAMP_RGB.";
                return false;
            }
            // Only the name, the label and the choice of colour reach the ramp; its starting keys
            // are fixed, and the record's defaults, size and range are ignored.
            out = spareRampTemplate(name, label, folderType == kScriptRampRgb);
            return true;
        default:
            // Buttons, colours, folder sets and switchers have no case above and are refused here,
            // as are values outside the enum.
            refusal = "Unsupported spare parameter type.";
            return false;
    }
}

}  // namespace

bool spareTemplateFromRecord(const SpareParmTemplate& spare, Template& out, TrackedString& refusal) {
    const TrackedString name(textOrEmpty(spare.name));
    if (!isValidName(name)) {
        refusal = "Invalid parameter name.";
        return false;
    }
    const TrackedString label = spare.label ? TrackedString(spare.label) : name;
    if (!isValidUtf8(label)) {
        refusal = "The parameter label is not valid UTF-8.";
        return false;
    }

    const int32_t type = rawEnum(spare.type);
    // Only plain integers, floats and string types use the record's size. A toggle with size 9
    // therefore gets n = 1 and passes, while a float with size 5 is refused.
    const bool counted =
        (type == kSpareInt && spare.menuItemCount <= 0) || type == kSpareFloat || isStringType(type);
    const int32_t n = counted ? (spare.size == 0 ? 1 : spare.size) : 1;
    if (n < 1 || n > 4) {
        refusal = "Parameter size must be 1..4.";
        return false;
    }
    // Runs before buildByType, so a negative count never reaches the menu code and a menu on
    // another type is refused, not ignored.
    if (spare.menuItemCount < 0 || (spare.menuItemCount != 0 && type != kSpareInt)) {
        refusal = "Only an integer parameter can have a menu.";
        return false;
    }
    // Needs its own test because n is already 1 for a menu, whatever size says.
    if (type == kSpareInt && spare.menuItemCount > 0 && spare.size >= 2) {
        refusal = "A menu parameter has one component.";
        return false;
    }
    SpareRange range;
    if ((type == kSpareInt || type == kSpareFloat) && spare.hasRange == 1) {
        range.on = true;
        range.range = params::Range{spare.min, spare.max, spare.minIsStrict & 1, spare.maxIsStrict & 1};
        // Written as a negation so that a NaN at either end is refused too; min equal to max is
        // allowed.
        if (!(spare.max >= spare.min)) {
            refusal = "Invalid parameter range.";
            return false;
        }
    }

    Template t;
    if (!buildByType(spare, type, n, range, name, label, t, refusal)) {
        return false;
    }
    // Conditions are checked only as text; their syntax is not examined here.
    if (!isValidUtf8(textOrEmpty(spare.disableWhen))) {
        refusal = "The disable condition is not valid UTF-8.";
        return false;
    }
    if (!isValidUtf8(textOrEmpty(spare.hideWhen))) {
        refusal = "The hide condition is not valid UTF-8.";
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
