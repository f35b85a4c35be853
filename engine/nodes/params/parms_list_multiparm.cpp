// Multiparm instances: blocks of parameters made from a multiparm's child
// templates, lying right after the multiparm in instance order.
#include "nodes/params/parms_list.h"

#include <algorithm>
#include <charconv>

#include "nodes/params/reserve_more.h"

namespace zv::params {
namespace {

// Components a child takes in a row of instance defaults.
int32_t defaultComponents(const Template& t) {
    // The width of a child's slice in a row: its size for the masked types, one value for a radio
    // folder set, nothing for the rest. A negative size counts as 0.
    if (typeInMask(t.type, kComponentDefaultsMask)) {
        return std::max(t.size, 0);
    }
    return t.type == kTypeRadioFolderSet ? 1 : 0;
}

int32_t childCountOf(const Template& multiparm) {
    return static_cast<int32_t>(multiparm.children.size());
}

// Rewrites the fields of `t` that depend on its place: instance template of
// child j at position b of the multiparm at index i.
void deriveInstance(const Template& multiparm, int32_t i, int32_t b, int32_t j, Template& t) {
    const Template& child = multiparm.children[static_cast<size_t>(j)];
    const int32_t k = childCountOf(multiparm);
    // List index where block b starts. With the multiparm at 10 and three children, block 2 starts
    // at 14; a firstInstance of 1 gives it the number 2.
    const int32_t first = i + 1 + k * (b - 1);
    const int32_t n = multiparm.firstInstance + b - 1;

    t.instanceSource = child.name;
    t.instanceNumber = n;
    t.isInstance = true;
    t.name = instanceName(child.name, n);
    // A top-level child hangs from the multiparm itself, and its child index moves on by k per
    // block: index 1 of three children becomes 4 in block 2. Other children store their parent as
    // a position among the children, which the block start turns into a list index.
    if (child.parent < 0) {
        t.parent = i;
        t.childIndex = child.childIndex + k * (b - 1);
    } else {
        t.parent = child.parent + first;
        t.childIndex = child.childIndex;
    }
    t.disableWhen = instanceName(child.disableWhen, n);
    t.hideWhen = instanceName(child.hideWhen, n);
    const size_t strings = std::min(t.stringDefaults.size(), child.stringDefaults.size());
    for (size_t s = 0; s < strings; ++s) {
        t.stringDefaults[s] = instanceName(child.stringDefaults[s], n);
    }

    // The child's own defaults are restored before a row is laid over them. Renumbering moves an
    // instance to another position, and it must not keep values from the row of its old one.
    const auto own = static_cast<size_t>(defaultComponents(child));
    if (t.defaults.size() < own) {
        t.defaults.resize(own, 0.0);
    }
    for (size_t c = 0; c < own; ++c) {
        t.defaults[c] = c < child.defaults.size() ? child.defaults[c] : 0.0;
    }
    if (static_cast<size_t>(b - 1) >= multiparm.instanceDefaults.size()) {
        return;
    }
    const auto& row = multiparm.instanceDefaults[static_cast<size_t>(b - 1)];
    // A row holds the children's values end to end. After a child of one component, a child of
    // three starts at offset 1 and reads entries 1 to 3; where the row ends early, the child's
    // defaults stay.
    size_t offset = 0;
    for (int32_t before = 0; before < j; ++before) {
        offset += static_cast<size_t>(defaultComponents(multiparm.children[static_cast<size_t>(before)]));
    }
    for (size_t c = 0; c < own && offset + c < row.size(); ++c) {
        t.defaults[c] = row[offset + c];
    }
}

}  // namespace

TrackedString instanceName(std::string_view text, int32_t n) {
    // Sixteen characters hold any int32_t, whose longest form, sign included, has eleven.
    char digits[16];
    const std::string_view number(
        digits, static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits));
    TrackedString out;
    out.reserve(text.size() + number.size());
    for (const char c : text) {
        if (c == '#') {
            out += number;
        } else {
            out += c;
        }
    }
    return out;
}

bool ParmsList::insertInstance(int32_t i, int32_t n) {
    const Template* multiparm = templateAt(i);
    if (!parmAt(i) || !multiparm || multiparm->type != kTypeMultiparm) {
        return false;
    }
    const int32_t k = childCountOf(*multiparm);
    if (k == 0) {
        return false;
    }
    // childCount of a multiparm counts all templates in its blocks, even those parented to a
    // folder inside a block, so dividing by k gives the number of instances.
    const int32_t count = multiparm->childCount / k;
    if (n <= 0 || n > count + 1 || count >= kMaxInstanceCount) {
        return false;
    }
    const int32_t f = i + k * (n - 1) + 1;
    restoreNameIndex();

    // Everything that can fail comes before the list changes.
    TrackedVector<PoolPtr<Template>> newTemplates;
    TrackedVector<PoolPtr<Parm>> newParms;
    newTemplates.reserve(static_cast<size_t>(k));
    newParms.reserve(static_cast<size_t>(k));
    size_t newMultiparms = 0;
    for (int32_t j = 0; j < k; ++j) {
        auto t = makePooled<Template>(instanceTemplates_, multiparm->children[static_cast<size_t>(j)]);
        // Derived before the parameter is made, so that the parameter is built from the template's
        // final name and defaults.
        deriveInstance(*multiparm, i, n, j, *t);
        newParms.push_back(makePooled<Parm>(instanceParms_, *t));
        newMultiparms += t->type == kTypeMultiparm ? 1 : 0;
        newTemplates.push_back(std::move(t));
    }
    reserveMore(templates_, static_cast<size_t>(k));
    reserveMore(parms_, static_cast<size_t>(k));
    reserveMore(multiparms_, newMultiparms);

    // Parents come before their children: only later templates can point past f.
    for (size_t at = static_cast<size_t>(f); at < templates_.size(); ++at) {
        if (templates_[at]->parent >= f) {
            templates_[at]->parent += k;
        }
    }
    // Inserted after the shift above, because the new templates already hold their final parents.
    // Shifted as well, a parent of 14 in a block of three at 14 would wrongly become 17.
    templates_.insert(templates_.begin() + f, std::make_move_iterator(newTemplates.begin()),
                      std::make_move_iterator(newTemplates.end()));
    parms_.insert(parms_.begin() + f, std::make_move_iterator(newParms.begin()),
                  std::make_move_iterator(newParms.end()));
    // renumberInstances works out its end from this count, so it has to include the new block by
    // then.
    templates_[i]->childCount += k;
    noteMultiparmsAdded(f, f + k);
    // The blocks behind the new one moved up by one position. After an append there are none and
    // the loop does not run.
    renumberInstances(i, n + 1);
    // The hook sees the block in place and numbered, while the count parameter still holds the old
    // number.
    if (parmAdded_) {
        for (int32_t j = 0; j < k; ++j) {
            parmAdded_(*parms_[f + j]);
        }
    }

    Parm& countParm = *parms_[i];
    if (countParm.size > 0) {
        countParm.values[0] = countParm.conform(count + 1);
        dirtyDownstream(countParm.dirtyLink);
    }
    return true;
}

bool ParmsList::removeInstance(int32_t i, int32_t n) {
    const Template* multiparm = templateAt(i);
    if (!parmAt(i) || !multiparm || multiparm->type != kTypeMultiparm) {
        return false;
    }
    const int32_t k = childCountOf(*multiparm);
    if (k == 0) {
        return false;
    }
    const int32_t count = multiparm->childCount / k;
    if (n <= 0 || n > count) {
        return false;
    }
    const int32_t s = i + k * (n - 1) + 1;
    restoreNameIndex();

    // Called while the parameters are still in the list at their old indexes.
    if (parmRemoved_) {
        for (int32_t j = 0; j < k; ++j) {
            parmRemoved_(*parms_[s + j]);
        }
    }
    noteMultiparmsRemoved(s, s + k);
    // No unindexing is needed, since instance names are never entered in the name index.
    parms_.erase(parms_.begin() + s, parms_.begin() + s + k);
    templates_.erase(templates_.begin() + s, templates_.begin() + s + k);
    for (size_t at = static_cast<size_t>(s); at < templates_.size(); ++at) {
        // The tested parents are still the old indexes. Removing block 1 of three children at 11
        // turns a parent of 14 into 11.
        if (templates_[at]->parent >= s + k) {
            templates_[at]->parent -= k;
        }
    }
    templates_[i]->childCount -= k;
    // The block that followed now stands at position n, so rewriting starts there.
    renumberInstances(i, n);

    Parm& countParm = *parms_[i];
    if (countParm.size > 0) {
        countParm.values[0] = countParm.conform(count - 1);
        dirtyDownstream(countParm.dirtyLink);
    }
    return true;
}

bool ParmsList::setInstanceCount(int32_t i, int32_t count) {
    const Template* multiparm = templateAt(i);
    if (!multiparm || multiparm->type != kTypeMultiparm || count > kMaxInstanceCount) {
        return false;
    }
    const int32_t target = std::max(count, 0);
    const int32_t k = childCountOf(*multiparm);
    if (k > 0) {
        int32_t current = multiparm->childCount / k;
        // Growing and shrinking both work at the end of the list of instances, so no other
        // instance has to be renumbered; a refused step ends the loop.
        while (current < target && insertInstance(i, current + 1)) {
            ++current;
        }
        while (current > target && removeInstance(i, current)) {
            --current;
        }
        return true;
    }
    // With no children there are no blocks to count, so the parameter's value alone carries the
    // number, and an unchanged one dirties nothing.
    Parm& countParm = *parms_[i];
    if (countParm.size > 0 && countParm.values[0] != target) {
        countParm.values[0] = countParm.conform(target);
        dirtyDownstream(countParm.dirtyLink);
    }
    return true;
}

void ParmsList::renumberInstances(int32_t i, int32_t first) {
    const Template* multiparm = templateAt(i);
    if (!multiparm || multiparm->type != kTypeMultiparm) {
        return;
    }
    const int32_t k = childCountOf(*multiparm);
    if (k == 0) {
        return;
    }
    const int32_t count = multiparm->childCount / k;
    // A first below 1 is taken as 1; one past the last position gives an empty range.
    const int32_t begin = i + 1 + k * (std::max(first, 1) - 1);
    const int32_t end = i + 1 + k * count;
    // Instance names are not in the name index: nothing to update there.
    for (int32_t index = begin; index < end; ++index) {
        Template& t = *templates_[index];
        // Turns the list index back into block and child: with the multiparm at 10 and three
        // children, index 15 is child 1 of block 2.
        const int32_t b = (index - i - 1) / k + 1;
        deriveInstance(*multiparm, i, b, (index - i - 1) % k, t);
        Parm& parm = *parms_[index];
        // The parameter follows in name only; the values it holds stay with it when its number
        // changes.
        if (parm.name != t.name) {
            parm.name = t.name;
        }
    }
}

}  // namespace zv::params
