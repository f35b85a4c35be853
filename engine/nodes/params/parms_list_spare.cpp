// Spare parameters: placing, name-checking, renaming and removing user-added
// templates, and the queries over the folder tree they rely on.
#include "nodes/params/parms_list.h"

#include "nodes/params/reserve_more.h"

namespace zv::params {

namespace {

constexpr std::string_view kSetSuffix = "_folders";
// A letter's place in this text is its component number, so components past the fourth have no
// letter name.
constexpr std::string_view kComponentLetters = "xyzw";

bool isSpareDigit(char c) {
    return c >= '0' && c <= '9';
}

// `pattern` against `text`: a '#' stands for one or more decimal digits,
// every other character for itself; both must end together.
bool matchesNamePattern(std::string_view pattern, std::string_view text) {
    while (!pattern.empty() && pattern.front() != '#') {
        if (text.empty() || text.front() != pattern.front()) {
            return false;
        }
        pattern.remove_prefix(1);
        text.remove_prefix(1);
    }
    if (pattern.empty()) {
        return text.empty();
    }
    const std::string_view rest = pattern.substr(1);
    // Each length of the digit run is tried, because digits may also follow the '#' in the
    // pattern. For "a#1" and "a21" the run "2" leaves "1" to match; "a1" fails, as the run uses up
    // its only digit.
    for (size_t run = 1; run <= text.size() && isSpareDigit(text[run - 1]); ++run) {
        if (matchesNamePattern(rest, text.substr(run))) {
            return true;
        }
    }
    return false;
}

// `name` is `base` followed by the letter of one of its first `components` components.
bool isComponentName(std::string_view name, std::string_view base, int32_t components) {
    if (name.size() != base.size() + 1 || name.substr(0, base.size()) != base) {
        return false;
    }
    // For base "pos" with three components, "posy" is component 1 and matches, while "posw" would
    // be component 3 and does not.
    const size_t letter = kComponentLetters.find(name.back());
    return letter != std::string_view::npos && static_cast<int32_t>(letter) < components;
}

// Whether parameter `parm` (made from `t`, when known) takes `name`: by its
// own name, as a component of a vector, or as a multiparm's instance name.
bool takesName(const Parm& parm, const Template* t, std::string_view name) {
    if (parm.name == name) {
        return true;
    }
    if (parm.size >= 2 && parm.type != kTypeString && isComponentName(name, parm.name, parm.size)) {
        return true;
    }
    if (!t || t->type != kTypeMultiparm) {
        return false;
    }
    // The patterns also claim numbers with no instance yet: a child "p#" takes "p7" even when
    // there are two instances, so the multiparm can grow without a clash.
    for (const Template& child : t->children) {
        if (matchesNamePattern(child.name, name)) {
            return true;
        }
    }
    return false;
}

TrackedString setNameOf(std::string_view folderName) {
    TrackedString name(folderName);
    name += kSetSuffix;
    return name;
}

}  // namespace

bool ParmsList::canHoldSpare(int32_t i) const {
    if (i == -1) {
        return true;
    }
    const Template* t = templateAt(i);
    // Folder sets are refused, because addSpare picks or makes the set itself. Folders inside
    // instances are refused too, as their blocks must keep exactly one template per child.
    return t && t->type == kTypeFolder && !t->isInstance;
}

int32_t ParmsList::ownFolderSet(int32_t i) const {
    const Template* folder = templateAt(i);
    if (!folder || folder->type != kTypeFolder || !folder->spare) {
        return -1;
    }
    const Template* set = folder->parent < i ? templateAt(folder->parent) : nullptr;
    // A set belongs to the folder it was named after. Of two tabs "a" and "b" in "a_folders", only
    // "a" owns the set; for "b" the answer is -1 and renaming it leaves the set alone.
    if (!set || !set->spare || set->name != setNameOf(folder->name)) {
        return -1;
    }
    return folder->parent;
}

bool ParmsList::nameTaken(std::string_view name, int32_t i) const {
    const int32_t ownSet = ownFolderSet(i);
    const Parm* skipA = parmAt(i);
    // An ownSet of -1 gives null here, which matches no parameter and so skips nothing.
    const Parm* skipB = parmAt(ownSet);
    if (nameIndexValid_) {
        // Besides the multiparms' instance patterns, only a parameter of the
        // name, or of the name less its last letter, can take it.
        bool unique = true;
        // Taking off the last letter finds the vector that may own the name as a component: "posx"
        // leads to "pos".
        const std::string_view base = name.substr(0, name.empty() ? 0 : name.size() - 1);
        for (const std::string_view key : {name, base}) {
            for (int32_t x = nextInstanceNamed(key, 0); x >= 0; x = nextInstanceNamed(key, x + 1)) {
                if (x != i && x != ownSet && takesName(*parms_[x], nullptr, name)) {
                    return true;
                }
            }
            const auto found = byName_.find(key);
            if (found == byName_.end()) {
                continue;
            }
            const Parm* parm = found->second.first;
            // An entry gives the first parameter of a name only. When several share it, the others
            // could take the name unseen, so the index no longer suffices and the full scan at the
            // end decides.
            unique = unique && found->second.count == 1;
            if (unique && parm != skipA && parm != skipB && takesName(*parm, nullptr, name)) {
                return true;
            }
        }
        if (unique) {
            // Patterns of multiparms are not in the index, so each multiparm is asked directly.
            for (const int32_t m : multiparms_) {
                if (m != i && m != ownSet && takesName(*parms_[m], templates_[m].get(), name)) {
                    return true;
                }
            }
            return false;
        }
    }
    // Reached when the index was dropped or a looked-up name is shared.
    for (int32_t j = 0; j < count(); ++j) {
        if (j != i && j != ownSet && takesName(*parms_[j], templates_[j].get(), name)) {
            return true;
        }
    }
    return false;
}

bool ParmsList::instanceNamesTaken(const Template& t, std::string_view newName, int32_t i) const {
    // The template's own subtree is skipped; one not in the list skips nothing.
    const bool inList = templateAt(i) != nullptr;
    const int32_t first = inList ? i : 0;
    const int32_t end = inList ? subtreeEnd(i) : 0;
    for (const Template& child : t.children) {
        const std::string_view childName = child.name;
        // Children that do not start with the template's name keep theirs in a rename, so they
        // cannot cause a new clash.
        if (childName.substr(0, t.name.size()) != t.name) {
            continue;
        }
        // The name the child would get: renaming "light" to "lamp" turns "light_size#" into
        // "lamp_size#", which an existing "lamp_size1" already takes.
        TrackedString pattern(newName);
        pattern += childName.substr(t.name.size());
        for (int32_t j = 0; j < count(); ++j) {
            if (j >= first && j < end) {
                continue;
            }
            if (matchesNamePattern(pattern, parms_[j]->name)) {
                return true;
            }
        }
    }
    return false;
}

int32_t ParmsList::subtreeEnd(int32_t a) const {
    const int32_t n = static_cast<int32_t>(templates_.size());
    // The root, -1, ends where the list ends, which lets addSpare append there with no special
    // case.
    if (a < 0 || a >= n) {
        return n;
    }
    // Descendants follow contiguously, so a template belongs exactly when its
    // parent lies within the run found so far.
    int32_t e = a + 1;
    // With a folder at 3, a child at 4 whose own child is at 5, and a root entry at 6, the run
    // grows to 6 and stops.
    while (e < n && templates_[e]->parent >= a && templates_[e]->parent < e) {
        ++e;
    }
    return e;
}

bool ParmsList::isInside(int32_t i, int32_t a) const {
    if (!templateAt(i)) {
        return false;
    }
    if (a == -1) {
        return true;
    }
    int32_t current = i;
    int32_t parent = templates_[i]->parent;
    // The parent must lie before its child, so each step moves towards the front and the climb
    // ends. A template does not count as inside itself.
    while (parent >= 0 && parent < current) {
        if (parent == a) {
            return true;
        }
        current = parent;
        parent = templates_[parent]->parent;
    }
    return false;
}

int32_t ParmsList::lastChild(int32_t a) const {
    if (a != -1 && !templateAt(a)) {
        return -1;
    }
    // Searched from the back of the subtree, so deeper descendants are passed over until a direct
    // child turns up.
    for (int32_t j = subtreeEnd(a) - 1; j > a; --j) {
        if (templates_[j]->parent == a) {
            return j;
        }
    }
    return -1;
}

int32_t ParmsList::insertSpareAt(int32_t p, Template t, int32_t q) {
    // The parent has to stand before the new entry. The position must also fall within the
    // parent's subtree or right at its end, or subtreeEnd would stop short of it; addSpare passes
    // that end.
    if (p < 0 || p > count() || q < -1 || q >= p) {
        return -1;
    }
    restoreNameIndex();
    // Everything that can fail is allocated before the list changes.
    PoolPtr<Template> added = adoptTracked(makeTracked<Template>(std::move(t)));
    PoolPtr<Parm> parm = adoptTracked(makeTracked<Parm>(*added));
    reserveMore(templates_, 1);
    reserveMore(parms_, 1);
    reserveMore(multiparms_, added->type == kTypeMultiparm ? 1 : 0);

    // Parents come before their children: only templates from p on can point at p or later.
    for (size_t at = static_cast<size_t>(p); at < templates_.size(); ++at) {
        if (templates_[at]->parent >= p) {
            ++templates_[at]->parent;
        }
    }
    // The reference stays good through the insertions below, because the vector holds pointers and
    // the template itself does not move.
    int32_t& counter = q < 0 ? rootChildCount_ : templates_[q]->childCount;
    added->parent = q;
    added->childIndex = counter;
    ++counter;
    added->spare = true;
    templates_.insert(templates_.begin() + p, std::move(added));
    parms_.insert(parms_.begin() + p, std::move(parm));
    noteMultiparmsAdded(p, p + 1);
    indexNames(p, p + 1);
    if (parmAdded_) {
        parmAdded_(*parms_[p]);
    }
    return p;
}

int32_t ParmsList::addSpare(Template t, int32_t q) {
    if (!canHoldSpare(q)) {
        return -1;
    }
    const int32_t e = subtreeEnd(q);
    if (t.type != kTypeFolder) {
        return insertSpareAt(e, std::move(t), q);
    }

    // Without any child this is -1, for which templateAt gives null and a new set is made.
    int32_t set = lastChild(q);
    const Template* last = templateAt(set);
    // Only plain tabs join an existing set here, whereas openFolder lets radio tabs join as well.
    const bool joins = t.folderKind == kFolderTabs && last && last->type == kTypeFolderSet &&
                       last->folderKind == kFolderTabs;
    bool madeSet = false;
    if (!joins) {
        Template newSet;
        newSet.type = kTypeFolderSet;
        newSet.name = setNameOf(t.name);
        newSet.folderKind = t.folderKind;
        set = insertSpareAt(e, std::move(newSet), q);
        madeSet = true;
    }
    try {
        // A new set has no children yet, so the folder goes right behind it: at the root of a list
        // of six, the set is 6 and the folder 7. In a joined set it goes behind the last tab's
        // contents.
        return insertSpareAt(subtreeEnd(set), std::move(t), set);
    } catch (...) {
        if (madeSet) {
            // A set made just for this folder would otherwise stay behind empty.
            removeSpare(set);
        }
        throw;
    }
}

bool ParmsList::removeSpare(int32_t i) {
    const Template* t = templateAt(i);
    if (!t || !t->spare) {
        return false;
    }
    if (t->type == kTypeFolder) {
        const Template* set = t->parent < i ? templateAt(t->parent) : nullptr;
        // The last folder of a spare set takes the set with it, so removal widens to the set's
        // index. A set that is not spare stays, even when empty.
        if (set && set->spare && set->childCount == 1) {
            i = t->parent;
        }
    }
    const int32_t e = subtreeEnd(i);
    // Copied now because the template is destroyed by the erase. The parent stands before the
    // removed range, so the pointer to it stays valid.
    const int32_t parent = templates_[i]->parent;
    const int32_t childIndex = templates_[i]->childIndex;
    Template* parentTemplate = parent < i ? templateAt(parent) : nullptr;
    restoreNameIndex();

    if (parmRemoved_) {
        for (int32_t j = i; j < e; ++j) {
            parmRemoved_(*parms_[j]);
        }
    }
    // Must run before multiparms_ and the list change, since it skips instances by asking
    // inInstances.
    unindexNames(i, e);
    noteMultiparmsRemoved(i, e);
    parms_.erase(parms_.begin() + i, parms_.begin() + e);
    templates_.erase(templates_.begin() + i, templates_.begin() + e);

    const int32_t removed = e - i;
    // Closes both gaps: list indexes past the range drop by its length, and later siblings move
    // down by one, so children 0, 1, 2 without 1 become 0 and 1.
    for (auto& other : templates_) {
        if (other->parent >= e) {
            other->parent -= removed;
        } else if (other->parent == parent && other->childIndex > childIndex) {
            --other->childIndex;
        }
    }
    if (parent < 0) {
        --rootChildCount_;
    } else if (parentTemplate) {
        --parentTemplate->childCount;
    }
    return true;
}

bool ParmsList::renameSpare(int32_t i, std::string_view newName) {
    Template* t = templateAt(i);
    if (!t || !parmAt(i) || !t->spare) {
        return false;
    }
    const TrackedString name(newName);  // the caller's text may be one of the names changed here
    // Looked up before any name changes, because ownership is decided by comparing the two names.
    const int32_t set = ownFolderSet(i);
    restoreNameIndex();
    // Entries are found by the parameter's current name, so they leave the index under the old one
    // and return under the new. A name used twice is accepted here; nameTaken and
    // instanceNamesTaken tell beforehand whether it is free.
    unindexNames(i, i + 1);
    if (set >= 0) {
        unindexNames(set, set + 1);
        templates_[set]->name = setNameOf(name);
        parms_[set]->name = templates_[set]->name;
        indexNames(set, set + 1);
    }
    if (t->type == kTypeMultiparm) {
        // The old name must still be in the template here, as it is the prefix to replace:
        // "light_size#" becomes "lamp_size#" when "light" becomes "lamp".
        const size_t oldLength = t->name.size();
        for (Template& child : t->children) {
            if (std::string_view(child.name).substr(0, oldLength) == t->name) {
                child.name.replace(0, oldLength, name);
            }
        }
    }
    t->name = name;
    parms_[i]->name = name;
    indexNames(i, i + 1);
    if (t->type == kTypeMultiparm) {
        // Rebuilds the instance names from the renamed children; until then the instances carry
        // the old ones.
        renumberInstances(i);
    }
    return true;
}

}  // namespace zv::params
