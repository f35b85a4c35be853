/*
 * Builds a parameter list front to back: an addition appends a template and the parameter made
 * from it at the same index, which keeps the two vectors parallel. An opened folder goes on a
 * stack, and the top of that stack is the parent of what follows. While a multiparm is open,
 * additions become its child templates and get no parameter; closing it turns those children into
 * the default number of instances. Openings and closings must therefore pair up in nesting order.
 */
#include "nodes/params/parms_list.h"

#include "nodes/params/numeric.h"
#include "nodes/params/reserve_more.h"

namespace zv::params {
namespace {

Template folderSetTemplate(const char* name, int32_t kind, const char* setName) {
    Template set;
    set.type = kind == kFolderRadio ? kTypeRadioFolderSet : kTypeFolderSet;
    set.name = setName ? setName : TrackedString(name ? name : "") + "_folders";
    set.folderKind = kind;
    return set;
}

Template folderTemplate(const char* name, const char* label, int32_t kind) {
    Template folder;
    folder.type = kTypeFolder;
    folder.name = name ? name : "";
    folder.label = label ? label : "";
    folder.folderKind = kind;
    return folder;
}

}  // namespace

ParmsList::~ParmsList() {
    multiparmFolderStack_.clear();
    folderStack_.clear();
    hasInput_ = nullptr;
    parmRemoved_ = nullptr;
    parmAdded_ = nullptr;
    // Parameters go first, last to first, then the templates the same way; no hook is told.
    while (!parms_.empty()) {
        parms_.pop_back();
    }
    while (!templates_.empty()) {
        templates_.pop_back();
    }
    // The index entries point at parameters that are already gone; clearing frees the names
    // without following those pointers.
    byName_.clear();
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

ParmHandle ParmsList::handleAt(int32_t i) {
    return ParmHandle{templateAt(i), parmAt(i)};
}

int32_t ParmsList::addAtFolder(Template&& t, int32_t f) {
    // A dropped index is rebuilt before the append. Done afterwards, the rebuild would count the
    // new parameter once and indexNames below a second time.
    restoreNameIndex();
    if (t.type == kTypeMultiparm) {
        // Room is made now so that noting the multiparm cannot fail once both vectors have grown.
        reserveMore(multiparms_, 1);
    }
    int32_t& counter = f < 0 ? rootChildCount_ : templates_[f]->childCount;
    t.parent = f < 0 ? -1 : f;
    t.childIndex = counter;
    ++counter;
    templates_.push_back(adoptTracked(makeTracked<Template>(std::move(t))));
    try {
        parms_.push_back(adoptTracked(makeTracked<Parm>(*templates_.back())));
    } catch (...) {
        // Without its parameter the template must go too, or every later index would pair the
        // wrong two.
        templates_.pop_back();
        --counter;
        throw;
    }
    // multiparms_ is updated first because indexNames asks inInstances, which reads it.
    noteMultiparmsAdded(count() - 1, count());
    indexNames(count() - 1, count());
    if (parmAdded_) {
        parmAdded_(*parms_.back());
    }
    return count() - 1;
}

int32_t ParmsList::addChild(Template&& t) {
    Template& multiparm = *templates_[openMultiparm_];
    auto& children = multiparm.children;
    const int32_t folder = multiparmFolderStack_.empty() ? -1 : multiparmFolderStack_.back();
    t.parent = folder;
    // At the top level the child index is the position among all children, nested ones included;
    // inside a folder it is that folder's own counter.
    t.childIndex = folder < 0 ? static_cast<int32_t>(children.size()) : children[folder].childCount++;
    children.push_back(std::move(t));
    return static_cast<int32_t>(children.size()) - 1;
}

ParmHandle ParmsList::add(Template&& t) {
    if (openMultiparm_ >= 0) {
        const int32_t position = addChild(std::move(t));
        return ParmHandle{&templates_[openMultiparm_]->children[position], nullptr};
    }
    return handleAt(addAtFolder(std::move(t), innermostFolder()));
}

ParmHandle ParmsList::openFolder(const char* name, const char* label, int32_t kind, const char* setName) {
    if (openMultiparm_ >= 0) {
        // The set's position is on the stack just long enough for the folder to land inside the
        // set, then the folder's position replaces it. One entry per open folder lets endFolder
        // pop once.
        multiparmFolderStack_.push_back(addChild(folderSetTemplate(name, kind, setName)));
        const int32_t position = addChild(folderTemplate(name, label, kind));
        multiparmFolderStack_.back() = position;
        return ParmHandle{&templates_[openMultiparm_]->children[position], nullptr};
    }
    const int32_t enclosing = innermostFolder();
    const bool tabs = kind == kFolderTabs || kind == kFolderRadio;
    int32_t set = -1;
    // An equal lastSetEnd_ means nothing was appended since the close. With a tab set at 4, its
    // folder at 5 and a parameter at 6, closing records 7; tabs opened at size 7 join set 4.
    if (tabs && lastSet_ >= 0 && lastSetKind_ == kind && lastSetParent_ == enclosing &&
        lastSetEnd_ == static_cast<int32_t>(templates_.size())) {
        set = lastSet_;
    } else {
        set = addAtFolder(folderSetTemplate(name, kind, setName), enclosing);
    }
    const int32_t index = addAtFolder(folderTemplate(name, label, kind), set);
    folderStack_.push_back(index);
    return handleAt(index);
}

void ParmsList::endFolder() {
    if (openMultiparm_ >= 0) {
        if (!multiparmFolderStack_.empty()) {
            multiparmFolderStack_.pop_back();
        }
        return;
    }
    if (folderStack_.empty()) {
        return;
    }
    const int32_t f = folderStack_.back();
    folderStack_.pop_back();
    const int32_t kind = templates_[f]->folderKind;
    lastSet_ = (kind == kFolderTabs || kind == kFolderRadio) ? templates_[f]->parent : -1;
    lastSetKind_ = kind;
    // Read after the pop, so this is the folder around the closed one, the value openFolder
    // compares with.
    lastSetParent_ = innermostFolder();
    lastSetEnd_ = static_cast<int32_t>(templates_.size());
}

ParmHandle ParmsList::beginMultiparm(Template&& t) {
    const int32_t index = addAtFolder(std::move(t), innermostFolder());
    openMultiparm_ = index;
    // Folders left open in a multiparm opened before belong to that one.
    multiparmFolderStack_.clear();
    return handleAt(index);
}

void ParmsList::endMultiparm() {
    const int32_t i = openMultiparm_;
    openMultiparm_ = -1;
    multiparmFolderStack_.clear();
    if (i < 0) {
        return;
    }
    const Template& multiparm = *templates_[i];
    // The first default is the number of instances: 3 with two children makes six parameters. No
    // default means 0.
    const double count = multiparm.defaults.empty() ? 0.0 : multiparm.defaults.front();
    setInstanceCount(i, static_cast<int32_t>(toInt64(count)));
}

}  // namespace zv::params
