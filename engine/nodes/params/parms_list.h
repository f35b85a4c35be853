// A node's templates and parameters, kept in parallel: parameter i was made from template i.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "nodes/params/parm.h"
#include "nodes/params/parm_handle.h"
#include "nodes/params/slot_pool.h"
#include "nodes/params/template.h"

namespace zv::params {

// The most instances a multiparm may hold.
inline constexpr int32_t kMaxInstanceCount = 100000;

// `text` with every '#' replaced by the decimal form of n.
TrackedString instanceName(std::string_view text, int32_t n);

class ParmsList {
public:
    using ParmHook = std::function<void(Parm&)>;
    using HasInputHook = std::function<bool(int32_t)>;

    ParmsList() = default;
    ParmsList(const ParmsList&) = delete;
    ParmsList& operator=(const ParmsList&) = delete;
    ~ParmsList();

    int32_t count() const { return static_cast<int32_t>(parms_.size()); }
    // Template and parameter i; null when i is not an index of the list.
    Template* templateAt(int32_t i);
    const Template* templateAt(int32_t i) const;
    Parm* parmAt(int32_t i);
    const Parm* parmAt(int32_t i) const;

    // First parameter, in list order, named exactly `name`; null for a null name or none.
    // Looked up in an index of the names the list sets outside multiparm
    // instances, and among the instances by their child templates' names.
    Parm* findParm(const char* name) const;

    // Hooks, called once for every parameter entering or about to leave the list.
    void setParmAddedHook(ParmHook hook) { parmAdded_ = std::move(hook); }
    void setParmRemovedHook(ParmHook hook) { parmRemoved_ = std::move(hook); }
    void setHasInputHook(HasInputHook hook) { hasInput_ = std::move(hook); }
    const HasInputHook& hasInputHook() const { return hasInput_; }

    // Whether a disable or hide condition holds now: a text of brace groups
    // of terms (name, operator, value), true when every term of some group
    // holds. Malformed text never holds; nothing changes.
    bool evalCondition(std::string_view condition) const;

    // Adds `t` in the innermost open folder (or the root) and creates its
    // parameter; while a multiparm is open `t` becomes its last child template
    // instead, and the handle has no parameter.
    ParmHandle add(Template&& t);

    // Opens a folder of `kind`, joining the set of the folder closed just before
    // when both are tabs (or both radio tabs) at the same level with nothing between.
    // Inside an open multiparm the folder always gets a set of its own.
    ParmHandle openFolder(const char* name, const char* label, int32_t kind, const char* setName);

    // Closes the innermost open folder; nothing when none is open.
    void endFolder();

    // Adds the multiparm template `t` in the innermost open folder and opens
    // it: templates added until endMultiparm become its child templates.
    ParmHandle beginMultiparm(Template&& t);
    // Closes the open multiparm and creates its default instances; nothing
    // when none is open.
    void endMultiparm();

    // Multiparm instances; i is the multiparm's index, positions are 1-based.
    // Inserting (at 1..count + 1) and removing (at 1..count) renumber the later
    // instances and store the new count; both refuse, changing nothing, a bad
    // index or position, a multiparm without child templates and a count
    // that would pass kMaxInstanceCount.
    bool insertInstance(int32_t i, int32_t n);
    bool removeInstance(int32_t i, int32_t n);
    // Appends or removes at the end; a negative count is 0. Without child
    // templates only the count is stored. Refuses, changing nothing, a count
    // above kMaxInstanceCount.
    bool setInstanceCount(int32_t i, int32_t count);
    // Rewrites names, numbers, links, conditions and defaults of every
    // instance template from position `first` on from its child template, and
    // the parameters' names.
    void renumberInstances(int32_t i, int32_t first = 1);

    // Spare parameters and the folder tree; indexes are template indexes, -1 the root.
    bool canHoldSpare(int32_t i) const;
    int32_t ownFolderSet(int32_t i) const;
    bool nameTaken(std::string_view name, int32_t i) const;
    bool instanceNamesTaken(const Template& t, std::string_view newName, int32_t i) const;
    int32_t subtreeEnd(int32_t a) const;
    bool isInside(int32_t i, int32_t a) const;
    int32_t lastChild(int32_t a) const;
    int32_t insertSpareAt(int32_t p, Template t, int32_t q);
    int32_t addSpare(Template t, int32_t q);
    bool removeSpare(int32_t i);
    bool renameSpare(int32_t i, std::string_view name);

private:
    // The parameters of one name: the first in list order and how many there are.
    struct NameEntry {
        Parm* first = nullptr;
        int32_t count = 0;
    };
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
    };
    struct NameEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const { return a == b; }
    };
    using NameIndex = std::unordered_map<TrackedString, NameEntry, NameHash, NameEqual,
                                         TrackingAllocator<std::pair<const TrackedString, NameEntry>>>;

    // Enter the names of parms_[first, end) outside multiparm instances,
    // already in their places, or take them out before the parameters leave
    // or change their names. An index that could not be updated is dropped
    // and lookups scan the list until a later change of the list builds it
    // again (restoreNameIndex).
    void indexNames(int32_t first, int32_t end) noexcept;
    void unindexNames(int32_t first, int32_t end) noexcept;
    void restoreNameIndex() noexcept;
    // The first parameter in list order named `name`, other than `skip`;
    // the indexed one leaves out the multiparm instances.
    Parm* scanForName(std::string_view name, const Parm* skip) const;
    Parm* scanIndexedForName(std::string_view name, const Parm* skip) const;
    // Whether parameter x lies in the instances of a multiparm.
    bool inInstances(int32_t x) const;
    // The lowest index from `from` on of a multiparm instance named `name`, or -1.
    int32_t nextInstanceNamed(std::string_view name, int32_t from) const;
    // Keep multiparms_ in step: templates [first, end) entered their places
    // (after the later indexes moved up by end - first), or are about to leave.
    void noteMultiparmsAdded(int32_t first, int32_t end);
    void noteMultiparmsRemoved(int32_t first, int32_t end);

    // Appends `t` under folder f (-1: root) and returns its index.
    int32_t addAtFolder(Template&& t, int32_t f);
    int32_t innermostFolder() const { return folderStack_.empty() ? -1 : folderStack_.back(); }
    ParmHandle handleAt(int32_t i);
    // Appends `t` to the open multiparm's child templates, in the innermost
    // folder open among them; its position there.
    int32_t addChild(Template&& t);

    // Instances come from the pools, every other template and parameter from the tracker.
    SlotPool instanceTemplates_{sizeof(Template)};
    SlotPool instanceParms_{sizeof(Parm)};
    TrackedVector<PoolPtr<Template>> templates_;
    TrackedVector<PoolPtr<Parm>> parms_;
    ParmHook parmAdded_;
    ParmHook parmRemoved_;
    HasInputHook hasInput_;
    NameIndex byName_;
    bool nameIndexValid_ = true;
    TrackedVector<int32_t> multiparms_;  // indexes of the multiparm templates, ascending

    // Construction state.
    int32_t openMultiparm_ = -1;
    TrackedVector<int32_t> multiparmFolderStack_;  // child positions in the open multiparm
    TrackedVector<int32_t> folderStack_;
    int32_t rootChildCount_ = 0;
    int32_t lastSet_ = -1;
    int32_t lastSetKind_ = 0;
    int32_t lastSetParent_ = -1;
    int32_t lastSetEnd_ = -1;
};

}  // namespace zv::params
