// A node's templates and parameters, kept in parallel: parameter i was made from template i.
#pragma once

#include <cstdint>
#include <functional>

#include "nodes/params/parm.h"
#include "nodes/params/parm_handle.h"
#include "nodes/params/template.h"

namespace zv::params {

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
    Parm* findParm(const char* name) const;

    // Hooks, called once for every parameter entering or about to leave the list.
    void setParmAddedHook(ParmHook hook) { parmAdded_ = std::move(hook); }
    void setParmRemovedHook(ParmHook hook) { parmRemoved_ = std::move(hook); }
    void setHasInputHook(HasInputHook hook) { hasInput_ = std::move(hook); }
    const HasInputHook& hasInputHook() const { return hasInput_; }

    // Adds `t` in the innermost open folder (or the root) and creates its parameter.
    ParmHandle add(Template&& t);

    // Opens a folder of `kind`, joining the set of the folder closed just before
    // when both are tabs (or both radio tabs) at the same level with nothing between.
    ParmHandle openFolder(const char* name, const char* label, int32_t kind, const char* setName);

    // Closes the innermost open folder; nothing when none is open.
    void endFolder();

private:
    // Appends `t` under folder f (-1: root) and returns its index.
    int32_t addAtFolder(Template&& t, int32_t f);
    int32_t innermostFolder() const { return folderStack_.empty() ? -1 : folderStack_.back(); }
    ParmHandle handleAt(int32_t i);

    TrackedVector<TrackedPtr<Template>> templates_;
    TrackedVector<TrackedPtr<Parm>> parms_;
    ParmHook parmAdded_;
    ParmHook parmRemoved_;
    HasInputHook hasInput_;

    // Construction state.
    TrackedVector<int32_t> folderStack_;
    int32_t rootChildCount_ = 0;
    int32_t lastSet_ = -1;
    int32_t lastSetKind_ = 0;
    int32_t lastSetParent_ = -1;
    int32_t lastSetEnd_ = -1;
};

}  // namespace zv::params
