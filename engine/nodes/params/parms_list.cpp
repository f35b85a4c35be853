#include "nodes/params/parms_list.h"

#include <cstring>

namespace zv::params {

ParmsList::~ParmsList() {
    folderStack_.clear();
    hasInput_ = nullptr;
    parmRemoved_ = nullptr;
    parmAdded_ = nullptr;
    // Parameters go first, last to first, then the templates the same way; no hook is told.
    while (!parms_.empty()) parms_.pop_back();
    while (!templates_.empty()) templates_.pop_back();
}

Template* ParmsList::templateAt(int32_t i) {
    return i >= 0 && i < static_cast<int32_t>(templates_.size()) ? templates_[i].get() : nullptr;
}

const Template* ParmsList::templateAt(int32_t i) const {
    return i >= 0 && i < static_cast<int32_t>(templates_.size()) ? templates_[i].get() : nullptr;
}

Parm* ParmsList::parmAt(int32_t i) {
    return i >= 0 && i < count() ? parms_[i].get() : nullptr;
}

const Parm* ParmsList::parmAt(int32_t i) const {
    return i >= 0 && i < count() ? parms_[i].get() : nullptr;
}

Parm* ParmsList::findParm(const char* name) const {
    if (!name) return nullptr;
    for (const auto& parm : parms_) {
        if (std::strcmp(parm->name.c_str(), name) == 0) return parm.get();
    }
    return nullptr;
}

ParmHandle ParmsList::handleAt(int32_t i) { return ParmHandle{templateAt(i), parmAt(i)}; }

int32_t ParmsList::addAtFolder(Template&& t, int32_t f) {
    int32_t& counter = f < 0 ? rootChildCount_ : templates_[f]->childCount;
    t.parent = f < 0 ? -1 : f;
    t.childIndex = counter;
    ++counter;
    templates_.push_back(makeTracked<Template>(std::move(t)));
    try {
        parms_.push_back(makeTracked<Parm>(*templates_.back()));
    } catch (...) {
        templates_.pop_back();
        --counter;
        throw;
    }
    if (parmAdded_) parmAdded_(*parms_.back());
    return count() - 1;
}

ParmHandle ParmsList::add(Template&& t) {
    return handleAt(addAtFolder(std::move(t), innermostFolder()));
}

ParmHandle ParmsList::openFolder(const char* name, const char* label, int32_t kind,
                                 const char* setName) {
    const int32_t enclosing = innermostFolder();
    const bool tabs = kind == kFolderTabs || kind == kFolderRadio;
    int32_t set = -1;
    if (tabs && lastSet_ >= 0 && lastSetKind_ == kind && lastSetParent_ == enclosing &&
        lastSetEnd_ == static_cast<int32_t>(templates_.size())) {
        set = lastSet_;
    } else {
        Template setTemplate;
        setTemplate.type = kind == kFolderRadio ? kTypeRadioFolderSet : kTypeFolderSet;
        setTemplate.name = setName ? setName : TrackedString(name ? name : "") + "_folders";
        setTemplate.folderKind = kind;
        set = addAtFolder(std::move(setTemplate), enclosing);
    }
    Template folder;
    folder.type = kTypeFolder;
    folder.name = name ? name : "";
    folder.label = label ? label : "";
    folder.folderKind = kind;
    const int32_t index = addAtFolder(std::move(folder), set);
    folderStack_.push_back(index);
    return handleAt(index);
}

void ParmsList::endFolder() {
    if (folderStack_.empty()) return;
    const int32_t f = folderStack_.back();
    folderStack_.pop_back();
    const int32_t kind = templates_[f]->folderKind;
    lastSet_ = (kind == kFolderTabs || kind == kFolderRadio) ? templates_[f]->parent : -1;
    lastSetKind_ = kind;
    lastSetParent_ = innermostFolder();
    lastSetEnd_ = static_cast<int32_t>(templates_.size());
}

}  // namespace zv::params
