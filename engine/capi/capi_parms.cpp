// Parameter records, tags and menu items; none takes apiMutex.
#include <cstring>
#include <string>

#include "capi/capi_call.h"
#include "capi/parm_arrays.h"
#include "core/math/single.h"
#include "session/issued_strings.h"

using namespace zv;
using namespace zv::capi;
using namespace zv::params;

namespace {

int32_t folderScriptType(int32_t kind) {
    switch (kind) {
        case kFolderCollapsible:
            return ZV_PRM_SCRIPT_TYPE_GROUPCOLLAPSIBLE;
        case kFolderSimple:
            return ZV_PRM_SCRIPT_TYPE_GROUPSIMPLE;
        case kFolderRadio:
            return ZV_PRM_SCRIPT_TYPE_GROUPSWITCHER;
        default:
            return ZV_PRM_SCRIPT_TYPE_GROUPTABS;
    }
}

int32_t vectorScriptType(int32_t size, int32_t vector2, int32_t other) {
    return size >= 2 && size <= 4 ? vector2 + size - 2 : other;
}

// The reported type and script type of t.
void reportedTypes(const Template& t, int32_t& type, int32_t& scriptType) {
    switch (t.type) {
        case kTypeInt:
            type = ZV_PARMTYPE_INT;
            scriptType = vectorScriptType(t.size, ZV_PRM_SCRIPT_TYPE_INTVECTOR2, ZV_PRM_SCRIPT_TYPE_INT);
            break;
        case kTypeFloat:
            type = ZV_PARMTYPE_FLOAT;
            scriptType = vectorScriptType(t.size, ZV_PRM_SCRIPT_TYPE_VECTOR2, ZV_PRM_SCRIPT_TYPE_FLOAT);
            break;
        case kTypeString:
            switch (t.fileKind) {
                case 1:
                    type = ZV_PARMTYPE_PATH_FILE, scriptType = ZV_PRM_SCRIPT_TYPE_FILE;
                    break;
                case 2:
                    type = ZV_PARMTYPE_PATH_FILE_GEO, scriptType = ZV_PRM_SCRIPT_TYPE_GEOMETRY;
                    break;
                case 3:
                    type = ZV_PARMTYPE_PATH_FILE_IMAGE, scriptType = ZV_PRM_SCRIPT_TYPE_IMAGE;
                    break;
                case 4:
                    type = ZV_PARMTYPE_PATH_FILE_DIR, scriptType = ZV_PRM_SCRIPT_TYPE_DIRECTORY;
                    break;
                default:
                    type = ZV_PARMTYPE_STRING, scriptType = ZV_PRM_SCRIPT_TYPE_STRING;
            }
            break;
        case kTypeToggle:
            type = ZV_PARMTYPE_TOGGLE, scriptType = ZV_PRM_SCRIPT_TYPE_TOGGLE;
            break;
        case kTypeMenu:
            type = ZV_PARMTYPE_INT, scriptType = ZV_PRM_SCRIPT_TYPE_MENU;
            break;
        case kTypeFolderSet:
            type = ZV_PARMTYPE_FOLDERSET, scriptType = folderScriptType(t.folderKind);
            break;
        case kTypeFolder:
            type = ZV_PARMTYPE_FOLDER, scriptType = folderScriptType(t.folderKind);
            break;
        case kTypeSeparator:
            type = ZV_PARMTYPE_SEPARATOR, scriptType = ZV_PRM_SCRIPT_TYPE_SEPARATOR;
            break;
        case kTypeLabel:
            type = ZV_PARMTYPE_LABEL, scriptType = ZV_PRM_SCRIPT_TYPE_LABEL;
            break;
        case kTypeButton:
            type = ZV_PARMTYPE_BUTTON, scriptType = ZV_PRM_SCRIPT_TYPE_BUTTON;
            break;
        case kTypeMultiparm:
            type = ZV_PARMTYPE_MULTIPARMLIST, scriptType = ZV_PRM_SCRIPT_TYPE_INT;
            break;
        case kTypeRadioFolderSet:
            type = ZV_PARMTYPE_SWITCHER, scriptType = folderScriptType(t.folderKind);
            break;
        default:
            type = ZV_PARMTYPE_INT, scriptType = ZV_PRM_SCRIPT_TYPE_INT;
            return;
    }
    if (t.isColor) {
        type = ZV_PARMTYPE_COLOR;
        scriptType = t.size == 4 ? ZV_PRM_SCRIPT_TYPE_COLORALPHA : ZV_PRM_SCRIPT_TYPE_COLOR;
    }
    if (t.type == kTypeMultiparm && t.rampKind >= 0) {
        scriptType = t.rampKind == 1 ? ZV_PRM_SCRIPT_TYPE_RAMP_RGB : ZV_PRM_SCRIPT_TYPE_RAMP_FLT;
    }
}

bool hasMenuItems(const Template& t) {
    return t.hasMenu && !t.menu.empty();
}

// The template of t's parent, or null at the root; parents come before their children.
const Template* parentOf(const ParmsList& list, const Template& t, int32_t i) {
    return t.parent >= 0 && t.parent < i ? list.templateAt(t.parent) : nullptr;
}

// Whether pred holds for template i or any template enclosing it.
template <class Pred>
bool anyInChain(const ParmsList& list, int32_t i, Pred&& pred) {
    const Template* t = list.templateAt(i);
    while (t) {
        if (pred(*t)) {
            return true;
        }
        const int32_t parent = t->parent;
        t = parentOf(list, *t, i);
        i = parent;
    }
    return false;
}

// The nearest enclosing multiparm of template i, or null.
const Template* enclosingMultiparm(const ParmsList& list, int32_t i) {
    const Template* t = list.templateAt(i);
    while (t) {
        const int32_t parent = t->parent;
        t = parentOf(list, *t, i);
        i = parent;
        if (t && t->type == kTypeMultiparm) {
            return t;
        }
    }
    return nullptr;
}

void describeMultiparm(const Template& m, ZV_ParmInfo& out) {
    const auto perInstance = static_cast<int32_t>(m.children.size());
    out.instanceParmCount = perInstance;
    out.instanceCount = perInstance > 0 ? m.childCount / perInstance : 0;
    out.firstInstanceNumber = m.firstInstance;
}

int32_t clampToInt32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

// Running positions of the records before the one being written.
struct Counters {
    int64_t ints = 0;
    int64_t floats = 0;
    int64_t strings = 0;
    int64_t choices = 0;

    void add(const Template& t) {
        ints += arrayComponents(t, ValueArray::Int);
        floats += arrayComponents(t, ValueArray::Float);
        strings += arrayComponents(t, ValueArray::String);
        if (hasMenuItems(t)) {
            choices += static_cast<int64_t>(t.menu.size());
        }
    }
};

int32_t valueStart(const Template& t, ValueArray array, int64_t counter) {
    return feedsArray(t.type, array) ? clampToInt32(counter) : -1;
}

void describe(Session& s, int32_t node, const ParmsList& list, int32_t i, const Counters& at,
              ZV_ParmInfo& out) {
    const Template& t = *list.templateAt(i);
    std::memset(&out, 0, sizeof out);
    out.id = i;
    out.parentId = t.parent;
    out.childIndex = t.childIndex;
    int32_t type = 0;
    int32_t scriptType = 0;
    reportedTypes(t, type, scriptType);
    out.type = static_cast<ZV_ParmType>(type);
    out.scriptType = static_cast<ZV_PrmScriptType>(scriptType);
    const bool folder = t.type == kTypeFolderSet || t.type == kTypeFolder || t.type == kTypeRadioFolderSet;
    out.size = folder ? t.childCount : t.size;

    out.disabled = anyInChain(list, i, [&](const Template& c) { return list.evalCondition(c.disableWhen); });
    out.hidden = anyInChain(list, i, [](const Template& c) { return c.invisible; }) ||
                 anyInChain(list, i, [&](const Template& c) { return list.evalCondition(c.hideWhen); });

    const auto index = static_cast<uint64_t>(i);
    out.disableWhenHandle =
        s.issueString(node, issueKey(IssuePurpose::ParmDisableCondition, index), t.disableWhen);
    out.hideWhenHandle = s.issueString(node, issueKey(IssuePurpose::ParmHideCondition, index), t.hideWhen);
    out.nameHandle = s.issueString(node, issueKey(IssuePurpose::ParmName, index), t.name);
    out.labelHandle = s.issueString(node, issueKey(IssuePurpose::ParmLabel, index), t.label);
    out.templateNameHandle =
        t.isInstance ? s.issueString(node, issueKey(IssuePurpose::ParmTemplateName, index), t.instanceSource)
                     : out.nameHandle;

    out.rampKind = -1;
    if (t.type == kTypeMultiparm) {
        describeMultiparm(t, out);
        if (t.rampKind >= 0) {
            out.rampKind = t.rampKind;
        }
    } else if (t.isInstance) {
        out.isInstanceChild = 1;
        out.instanceNumber = t.instanceNumber;
        if (const Template* m = enclosingMultiparm(list, i)) {
            describeMultiparm(*m, out);
        } else {
            out.firstInstanceNumber = 1;
        }
    }

    out.intValueStart = valueStart(t, ValueArray::Int, at.ints);
    out.floatValueStart = valueStart(t, ValueArray::Float, at.floats);
    out.stringValueStart = valueStart(t, ValueArray::String, at.strings);

    if (t.hasRange) {
        out.minIsStrict = t.minStrict == 1;
        out.maxIsStrict = t.maxStrict == 1;
        out.hasRangeMin = 1;
        out.hasRangeMax = 1;
        out.rangeMin = math::nearestFloat(t.min);
        out.rangeMax = math::nearestFloat(t.max);
        out.strictMin = out.minIsStrict ? out.rangeMin : 0.0f;
        out.strictMax = out.maxIsStrict ? out.rangeMax : 0.0f;
    }
    if (hasMenuItems(t)) {
        out.hasChoices = 1;
        out.choiceCount = clampToInt32(static_cast<int64_t>(t.menu.size()));
        out.choiceStart = clampToInt32(at.choices);
    }
    out.spare = t.spare;
    out.joinNext = t.joinNext;
    out.labelNone = t.labelNone;
    out.tagCount = clampToInt32(static_cast<int64_t>(t.tags.size()));
}

// The template of parameter index i, or null for a bad index.
const Template* parmTemplate(const ParmsList& list, int32_t i) {
    return list.parmAt(i) ? list.templateAt(i) : nullptr;
}

}  // namespace

ZV_EXPORT ZV_Result zvGetParameters(uint32_t session, ZV_NodeId node, ZV_ParmInfo* infos, int32_t start,
                                    int32_t count) {
    if (!infos || start < 0 || count <= 0) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withNode(session, node, [&](Session& s, NodeBase& n) {
        const ParmsList& list = n.parms();
        const int32_t total = list.count();
        if (start >= total) {
            return ZV_RESULT_FAILURE;
        }
        Counters at;
        for (int32_t i = 0; i < start; ++i) {
            if (const Template* t = list.templateAt(i)) {
                at.add(*t);
            }
        }
        const int64_t end = std::min<int64_t>(int64_t{start} + count, total);
        for (int32_t i = start; i < end; ++i) {
            const Template* t = list.templateAt(i);
            if (!t) {
                continue;
            }
            describe(s, node, list, i, at, infos[i - start]);
            at.add(*t);
        }
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvGetParmTagName(uint32_t session, ZV_NodeId node, int32_t parm, int32_t tagIndex,
                                     int32_t* nameHandle) {
    if (!nameHandle) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withNode(session, node, [&](Session& s, NodeBase& n) {
        const Template* t = parmTemplate(n.parms(), parm);
        if (!t || tagIndex < 0 || static_cast<size_t>(tagIndex) >= t->tags.size()) {
            return ZV_RESULT_INVALID_ARGUMENT;
        }
        const uint64_t index = static_cast<uint64_t>(parm) * 65536u + static_cast<uint64_t>(tagIndex);
        *nameHandle = s.issueString(node, issueKey(IssuePurpose::TagName, index),
                                    t->tags[static_cast<size_t>(tagIndex)].first);
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvGetParmTagValue(uint32_t session, ZV_NodeId node, int32_t parm, const char* tagName,
                                      int32_t* valueHandle) {
    if (!tagName || !valueHandle) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withNode(session, node, [&](Session& s, NodeBase& n) {
        const Template* t = parmTemplate(n.parms(), parm);
        if (!t) {
            return ZV_RESULT_INVALID_ARGUMENT;
        }
        for (const auto& [name, value] : t->tags) {
            if (name == tagName) {
                *valueHandle =
                    s.issueString(node, issueKey(IssuePurpose::TagValue, static_cast<uint64_t>(parm)), value);
                return ZV_RESULT_SUCCESS;
            }
        }
        return ZV_RESULT_INVALID_ARGUMENT;
    });
}

ZV_EXPORT ZV_Result zvParmHasTag(uint32_t session, ZV_NodeId node, int32_t parm, const char* tagName,
                                 uint8_t* hasTag) {
    if (!tagName || !hasTag) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withNode(session, node, [&](Session&, NodeBase& n) {
        const Template* t = parmTemplate(n.parms(), parm);
        if (!t) {
            return ZV_RESULT_INVALID_ARGUMENT;
        }
        *hasTag = 0;
        for (const auto& tag : t->tags) {
            if (tag.first == tagName) {
                *hasTag = 1;
                break;
            }
        }
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvGetParmChoiceLists(uint32_t session, ZV_NodeId node, ZV_ParmChoiceInfo* choices,
                                         int32_t start, int32_t count) {
    if (!choices || start < 0 || count <= 0) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withNode(session, node, [&](Session& s, NodeBase& n) {
        const ParmsList& list = n.parms();
        const int64_t end = int64_t{start} + count;
        int64_t j = 0;
        for (int32_t i = 0; i < list.count() && j < end; ++i) {
            const Template* t = list.templateAt(i);
            if (!t || !hasMenuItems(*t)) {
                continue;
            }
            const auto items = static_cast<int64_t>(t->menu.size());
            if (j + items <= start) {
                j += items;
                continue;
            }
            for (const MenuItem& item : t->menu) {
                if (j >= start && j < end) {
                    ZV_ParmChoiceInfo& out = choices[j - start];
                    const auto index = static_cast<uint64_t>(j);
                    out.parentId = i;
                    out.labelHandle =
                        s.issueString(node, issueKey(IssuePurpose::ChoiceLabel, index), item.label);
                    out.tokenHandle = s.issueString(
                        node, issueKey(IssuePurpose::ChoiceToken, index),
                        item.token.empty() ? std::to_string(item.value) : std::string(item.token));
                }
                ++j;
            }
        }
        return ZV_RESULT_SUCCESS;
    });
}
