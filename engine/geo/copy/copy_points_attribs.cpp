/*
 * Decides which attributes and groups the copies carry, and where each takes its values from. The
 * rules are first matched against the target's names, giving the lists of applies in the scratch.
 * Writing then has two passes: one creates the output attributes and groups and records a job for
 * each, the other runs the jobs through the kernels. Source jobs come before target jobs in both
 * passes, since a target job looks up what the source jobs created and may combine with the values
 * they wrote. The jobs hold plain pointers into source, output and scratch, so the apply lists
 * must not change while jobs exist.
 */
#include "geo/copy/copy_points_attribs.h"

#include <algorithm>

#include "core/attribute_match.h"
#include "core/name_pattern.h"
#include "core/valid_name.h"
#include "geo/copy/copy_layout.h"
#include "geo/copy/copy_points_kernels.h"
#include "geo/transform/attrib_xform.h"

namespace zv::geo::copy {

namespace {

// Points and vertices are each other's other class; primitives have none.
int otherClass(int k) {
    // Swaps 0 and 1. The -1 for primitives equals no element class, so comparisons with it fail,
    // but it must be tested before it is used as a class.
    return k == 2 ? -1 : 1 - k;
}

// Translates the rule's numbering into element classes: 0 is points (class 1), 1 vertices (class
// 0), 2 primitives. applyTo indexes the table directly and must be 0, 1 or 2.
int classOfRule(int32_t applyTo) {
    constexpr int kClasses[] = {1, 0, 2};
    return kClasses[applyTo];
}

// The text of a string id, or an empty string when there is no table.
TrackedString nameOf(const StringsTable* strings, int32_t id) {
    TrackedString name;
    if (strings) {
        strings->get(id, name);
    }
    return name;
}

// The class and method of the last enabled rule whose pattern matches name;
// false when none does.
bool matchRules(const TrackedVector<TargetAttribRule>& rules, std::string_view name, int32_t& k,
                int32_t& method) {
    // Walks all rules without stopping, so a later match overwrites an earlier one. Without a
    // match k and method keep the caller's values.
    bool matched = false;
    for (const TargetAttribRule& r : rules) {
        if (r.apply && matchAttribPattern(r.pattern, name, true)) {
            matched = true;
            k = classOfRule(r.applyTo);
            method = r.method;
        }
    }
    return matched;
}

// The apply that carries this name, or null when no rule picked it. The pointer leads into the
// list itself and ends with the next change to it.
const TargetApply* firstApply(const TrackedVector<TargetApply>& applies, std::string_view name) {
    for (const TargetApply& a : applies) {
        if (a.name == name) {
            return &a;
        }
    }
    return nullptr;
}

// The kernels copy string values as bare ids, so the output attribute has to hold its own
// reference to each id it may receive. An id already in its set is not referenced twice.
void referenceStrings(Attribute& to, const Attribute& from) {
    for (const int32_t id : from.stringIds) {
        if (to.stringIds.count(id) == 0 && to.strings && to.strings->addRef(id)) {
            to.stringIds.insert(id);
        }
    }
}

// The output attribute of that name and owner shaped like the source: kept
// with the source's type info when storage and size match, else made anew.
Attribute* outputLike(Detail& out, AttributeOwner owner, std::string_view name, const Attribute& like) {
    AttributeSet& set = out.attributes(owner);
    Attribute* a = set.find(name);
    if (a && a->storage == like.storage && a->tupleSize == like.tupleSize) {
        a->typeInfo = like.typeInfo;
        return a;
    }
    // An attribute of the same name but another shape cannot take the values, so it makes way for
    // a new one. String attributes are created without defaults.
    if (a) {
        set.remove(name);
    }
    TrackedVector<double> defaults;
    interp_detail::defaultsOf(like, defaults);
    return set.create(name, like.storage, std::max<int64_t>(like.tupleSize, 1), like.typeInfo,
                      like.storage == Storage::String ? nullptr : defaults.data());
}

// Moves each item except keep from live to retired. A null keep retires them all.
template <class T>
void retireAll(OwnedList<T>& live, OwnedList<T>& retired, const T* keep) {
    // Goes from the back, so taking an item out does not shift those still to be visited.
    for (size_t i = live.size(); i-- > 0;) {
        if (live[i].get() != keep) {
            moveItem(live, i, retired);
        }
    }
}

// Copies that are not oriented are only moved, which leaves directions and rotations as they are.
// Those kinds become None and take the plain copy, while the other kinds stay and still get the
// translation.
XformKind kindOf(const Attribute& a, bool oriented) {
    const XformKind kind = xformKindOf(a.storage, a.typeInfo, a.tupleSize);
    if (!oriented && (kind == XformKind::Vector || kind == XformKind::Normal ||
                      kind == XformKind::Quaternion || kind == XformKind::Matrix3)) {
        return XformKind::None;
    }
    return kind;
}

// The work found while the output's tables are being set up, run only once they are complete.
struct Jobs {
    TrackedVector<AttribCopy> attribs;
    TrackedVector<GroupCopy> groups;
    TrackedVector<EdgeGroupCopy> edges;
    TrackedVector<TargetApplyJob> targets;
};

// Creates an output attribute for each source attribute and records the copy, except where the
// target's values replace it.
void sourceAttributeJobs(Detail& out, const Detail& source, const CopyScratch& s, bool oriented, Jobs& jobs) {
    for (int k = 0; k < 3; ++k) {
        const AttributeOwner owner = ownerOfClass(k);
        for (const TrackedPtr<Attribute>& a : source.attributes(owner).live) {
            const TrackedString name = nameOf(source.strings(), a->nameId);
            const TargetApply* apply = firstApply(s.attribApplies, name);
            // A target attribute copied under this name replaces the source's on points and
            // vertices alike: a rule copying Cd to points also drops the source's vertex Cd.
            // targetAttributeJobs then creates the output attribute. Other methods need the
            // source's values and let the copy go ahead.
            if (apply && apply->method == kApplyCopy &&
                (apply->elementClass == k || apply->elementClass == otherClass(k))) {
                continue;
            }
            // P survives resetOutput and is written in place, so it is never looked up or made
            // anew.
            Attribute* to = owner == AttributeOwner::Point && a.get() == source.P()
                                ? out.P()
                                : outputLike(out, owner, name, *a);
            if (a->storage == Storage::String && to->storage == Storage::String) {
                referenceStrings(*to, *a);
            }
            jobs.attribs.push_back({k, a.get(), to, kindOf(*a, oriented)});
        }
    }
}

// Detail attributes exist once, whatever the number of copies, so they are written at once and
// need no job.
void copyDetailAttributes(Detail& out, const Detail& source) {
    for (const TrackedPtr<Attribute>& a : source.attributes(AttributeOwner::Detail).live) {
        const TrackedString name = nameOf(source.strings(), a->nameId);
        Attribute* to = outputLike(out, AttributeOwner::Detail, name, *a);
        if (a->storage == Storage::String) {
            // A string value is stored as an id. Here the text is looked up in the source's table
            // and added to the output, which gives the id to store.
            for (int64_t c = 0; c < a->tupleSize; ++c) {
                const TrackedString text =
                    nameOf(source.strings(), static_cast<int32_t>(a->getAsDouble(0, c)));
                std::get<PageAttribute<int>>(to->values).set(0, c, to->addString(text));
            }
            continue;
        }
        for (int64_t c = 0; c < a->tupleSize; ++c) {
            to->setFromDouble(0, c, a->getAsDouble(0, c));
        }
    }
}

// Creates the output groups for the source's visible groups and records which are filled from the
// source.
void sourceGroupJobs(Detail& out, const Detail& source, const CopyScratch& s, Jobs& jobs) {
    for (int k = 0; k < 3; ++k) {
        const AttributeOwner owner = ownerOfClass(k);
        const size_t table = static_cast<size_t>(owner);
        for (const TrackedPtr<ElementGroup>& g : source.groupTables[table].live) {
            if (g->internal) {
                continue;
            }
            const TrackedString name = nameOf(source.strings(), g->nameId);
            const TargetApply* apply = firstApply(s.groupApplies, name);
            // The target's group takes over this name in this class, and targetGroupJobs creates
            // it.
            if (apply && apply->method == kApplyCopy && apply->elementClass == k) {
                continue;
            }
            ElementGroup* to = out.groupTables[table].find(name);
            if (!to) {
                if (!isValidName(name)) {
                    continue;
                }
                to = out.groupTables[table].create(name, owner, out.attributes(owner).elementCount, false,
                                                   false);
            }
            // The rule names the other class, but targetGroupJobs will move it to this class
            // because the source has the group here. The group therefore has to exist by now,
            // though its members come from the target.
            if (apply && apply->method == kApplyCopy && apply->elementClass == otherClass(k)) {
                continue;
            }
            jobs.groups.push_back({k, g.get(), to});
        }
    }
    // Edge groups are not subject to the rules. A name already present in the output, or not
    // valid, is skipped.
    for (const TrackedPtr<EdgeGroup>& e : source.edgeGroups.live) {
        if (e->internal()) {
            continue;
        }
        const TrackedString name = nameOf(source.strings(), e->nameId());
        if (out.edgeGroups.find(name) || !isValidName(name)) {
            continue;
        }
        jobs.edges.push_back({e.get(), out.edgeGroups.create(name, false)});
    }
}

// Finds or creates the output attribute for each picked target attribute. The class of the rule
// can give way to the class in which the source holds the name.
void targetAttributeJobs(Detail& out, const Detail& source, const CopyScratch& s, Jobs& jobs) {
    for (const TargetApply& apply : s.attribApplies) {
        int32_t k = apply.elementClass;
        int32_t method = apply.method;
        Attribute* to = nullptr;
        // Say a rule multiplies Cd on points. If the source has a point Cd, that one is combined.
        // If it has Cd only on vertices, k becomes 0 and the vertex values are multiplied instead.
        // A copy skips the first test and goes to the other class whenever the source has the name
        // there.
        if (method != kApplyCopy && source.findAttribute(ownerOfClass(k), apply.name)) {
            to = out.findAttribute(ownerOfClass(k), apply.name);
        } else if (otherClass(k) >= 0 && source.findAttribute(ownerOfClass(otherClass(k)), apply.name)) {
            k = otherClass(k);
            to = out.findAttribute(ownerOfClass(k), apply.name);
        }
        const Attribute& from = *apply.attribute;
        if (to) {
            // Strings can neither be combined nor mixed with numbers, so the existing attribute
            // keeps its values.
            if (to->storage == Storage::String || from.storage == Storage::String) {
                continue;
            }
        } else {
            TrackedVector<double> defaults;
            interp_detail::defaultsOf(from, defaults);
            to = out.addAttribute(ownerOfClass(k), apply.name, from.storage, from.tupleSize, from.typeInfo,
                                  from.storage == Storage::String ? nullptr : defaults.data());
            if (!to) {
                continue;
            }
            if (to->storage == Storage::String && from.storage == Storage::String) {
                referenceStrings(*to, from);
            }
            // A new attribute has no source values to multiply or add to, so the target's values
            // are copied. Subtract stays and works on what the new attribute holds.
            if (method == kApplyMultiply || method == kApplyAdd) {
                method = kApplyCopy;
            }
        }
        jobs.targets.push_back({&apply, to, nullptr, k, method});
    }
}

// Does for groups what targetAttributeJobs does for attributes, with the same choice of class.
void targetGroupJobs(Detail& out, const Detail& source, const CopyScratch& s, Jobs& jobs) {
    for (const TargetApply& apply : s.groupApplies) {
        int32_t k = apply.elementClass;
        int32_t method = apply.method;
        ElementGroup* to = nullptr;
        const auto table = [&](int c) -> GroupTable& {
            return out.groupTables[static_cast<size_t>(ownerOfClass(c))];
        };
        const auto sourceHas = [&](int c) {
            return source.groupTables[static_cast<size_t>(ownerOfClass(c))].find(apply.name) != nullptr;
        };
        if (method != kApplyCopy && sourceHas(k)) {
            to = table(k).find(apply.name);
        } else if (otherClass(k) >= 0 && sourceHas(otherClass(k))) {
            k = otherClass(k);
            to = table(k).find(apply.name);
        }
        if (!to) {
            to = table(k).find(apply.name);
            if (!to) {
                to = out.addGroup(ownerOfClass(k), apply.name, false, false);
            }
            if (!to) {
                continue;
            }
            // No source group stands behind this one. Taking members away from nothing leaves
            // nothing, so subtract becomes None and the group gets no members; the other methods
            // become a copy.
            method = method == kApplySubtract ? kApplyNone : kApplyCopy;
        }
        jobs.targets.push_back({&apply, nullptr, to, k, method});
    }
}

// Repeats each source edge in each copy. Needs the single piece with its fixed size per copy, and
// its point list in ascending order for the binary search. With points 2, 5, 9 the edge 5-9 is 1-2
// locally and 7-8 in copy 2.
void copyEdgeGroup(const EdgeGroupCopy& job, const CopyLayout& l) {
    const TrackedVector<int32_t>& points = l.scratch->pieces[0].points;
    const auto local = [&](int64_t p) -> int64_t {
        const auto it = std::lower_bound(points.begin(), points.end(), p);
        return it != points.end() && *it == p ? it - points.begin() : -1;
    };
    job.source->forEachEdge([&](int64_t a, int64_t b) {
        const int64_t la = local(a);
        const int64_t lb = local(b);
        // An edge with an end outside the copied points is dropped.
        if (la < 0 || lb < 0) {
            return;
        }
        for (int64_t c = 0; c < l.nCopies; ++c) {
            job.output->add(la + c * l.perCopy[1], lb + c * l.perCopy[1]);
        }
    });
}

}  // namespace

void collectTargetApplies(const Detail& target, CopyScratch& s) {
    s.attribApplies.clear();
    s.groupApplies.clear();
    for (const TrackedPtr<Attribute>& a : target.attributes(AttributeOwner::Point).live) {
        // The target's P places the copies and is not carried over as an attribute.
        if (a.get() == target.P()) {
            continue;
        }
        TrackedString name = nameOf(target.strings(), a->nameId);
        int32_t k = 1;
        int32_t method = kApplyCopy;
        // When the last matching rule says None the attribute is dropped, even if an earlier rule
        // picked it.
        if (matchRules(s.rules, name, k, method) && method != kApplyNone) {
            s.attribApplies.push_back(
                {std::move(name), a.get(), nullptr, k, a->storage == Storage::String ? kApplyCopy : method});
        }
    }
    for (const TrackedPtr<ElementGroup>& g :
         target.groupTables[static_cast<size_t>(AttributeOwner::Point)].live) {
        if (g->internal) {
            continue;
        }
        TrackedString name = nameOf(target.strings(), g->nameId);
        int32_t k = 1;
        int32_t method = kApplyCopy;
        if (matchRules(s.rules, name, k, method) && method != kApplyNone) {
            s.groupApplies.push_back({std::move(name), nullptr, g.get(), k, method});
        }
    }
}

// keep is compared by address, so only that one attribute stays; others called P in other classes
// are retired too.
void resetOutput(Detail& out) {
    const Attribute* keep = out.P();
    for (AttributeSet& set : out.attributeSets) {
        retireAll(set.live, set.retired, keep);
    }
    for (GroupTable& table : out.groupTables) {
        retireAll<ElementGroup>(table.live, table.retired, nullptr);
    }
    retireAll<EdgeGroup>(out.edgeGroups.live, out.edgeGroups.retired, nullptr);
}

// The order of the four collecting calls that follow the topology matters: the target ones search
// out for what the source ones created, and test the source to choose the class.
void writeAttributesAndGroups(Detail& out, const Detail& source, const CopyLayout& l, bool oriented) {
    const CopyScratch& s = *l.scratch;
    Jobs jobs;
    sourceAttributeJobs(out, source, s, oriented, jobs);
    copyDetailAttributes(out, source);
    sourceGroupJobs(out, source, s, jobs);
    targetAttributeJobs(out, source, s, jobs);
    targetGroupJobs(out, source, s, jobs);

    for (const AttribCopy& job : jobs.attribs) {
        copyAttribute(job, l, oriented, l.total[job.elementClass]);
    }
    for (const GroupCopy& job : jobs.groups) {
        copyGroup(job, l, l.total[job.elementClass]);
    }
    // With pieces the copies differ in size and points, which copyEdgeGroup cannot express, so the
    // edge groups are created but not filled.
    if (!l.hasPieces) {
        for (const EdgeGroupCopy& job : jobs.edges) {
            copyEdgeGroup(job, l);
        }
    }
    for (const TargetApplyJob& job : jobs.targets) {
        const int64_t n = l.total[job.elementClass];
        // Only the group's existence was wanted; it gets no members.
        if (job.method == kApplyNone) {
            continue;
        }
        if (job.group) {
            if (job.method == kApplyCopy) {
                applyTargetGroup(job, l, n);
            } else {
                combineTargetGroup(job, l, n);
            }
        } else {
            applyTargetAttribute(job, l, n);
        }
    }
}

}  // namespace zv::geo::copy
