// Parameter templates: what a node declares for each of its parameters.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "core/memory_tracker.h"

#include "nodes/params/menu.h"
#include "nodes/params/type_codes.h"

namespace zv::params {

// Range given to the numeric template constructor; a side is enforced when its strict flag is 1.
struct Range {
    double min = 0.0;
    double max = 0.0;
    int32_t minStrict = 0;
    int32_t maxStrict = 0;
};

struct Template {
    int32_t type = 0;
    int32_t size = 0;
    TrackedString name;
    TrackedString label;
    TrackedVector<double> defaults;
    TrackedVector<TrackedString> stringDefaults;
    double min = 0.0;
    double max = 0.0;
    int32_t minStrict = 0;
    int32_t maxStrict = 0;
    bool hasRange = false;
    SharedMenu menu;
    bool hasMenu = false;
    int32_t parent = -1;     // index of the enclosing folder or set, -1 at the root
    int32_t childIndex = 0;  // the parent's child counter when this was added
    int32_t childCount = 0;  // folders: children added; multiparms: instance parameters
    int32_t folderKind = 0;  // FolderKind
    bool joinNext = false;
    bool labelNone = false;
    int32_t fileKind = 0;  // strings: 0 text, 1 file, 2 geometry file, 3 image file, 4 directory
    bool isColor = false;
    TrackedString disableWhen;
    TrackedString hideWhen;
    bool invisible = false;
    TrackedVector<Template> children;  // a multiparm's child templates
    int32_t firstInstance = 1;
    int32_t instanceNumber = 0;
    bool isInstance = false;
    TrackedString instanceSource;
    int32_t rampKind = -1;  // multiparms: -1 none, 0 float ramp, 1 colour ramp
    TrackedVector<TrackedVector<double>> instanceDefaults;
    bool spare = false;
    TrackedVector<std::pair<TrackedString, TrackedString>> tags;

    Template() = default;

    // A template whose components all default to `defaultString` (string parameters).
    Template(int32_t type, int32_t size, const char* name, const char* label,
             const TrackedString& defaultString);

    // A numeric template; `defaults` is resized to the component count.
    Template(int32_t type, int32_t size, const char* name, const char* label, TrackedVector<double> defaults,
             const Range* range = nullptr, const MenuItems* menu = nullptr);

    // String default i, or a shared empty string when there is none.
    const TrackedString& stringDefault(int32_t i) const;

    // Replaces the value of the tag named `name`, or appends the pair.
    void setTag(std::string_view name, std::string_view value);
};

}  // namespace zv::params
