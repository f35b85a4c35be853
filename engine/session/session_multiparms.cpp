// Multiparm counts and instances through the session, and multiparms whose
// count follows another multiparm through a ch() expression.
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "nodes/params/type_codes.h"
#include "session/multiparm_links.h"
#include "session/session.h"

namespace zv {
namespace {

constexpr int kMaxSyncPasses = 32;
constexpr std::string_view kComponentLetters = "xyzw";
// Template types whose components a link can name one by one: 0, 1, 3, 4, 9, 10.
constexpr uint32_t kLinkableVectorMask = 0x61B;

bool isMultiparmIndex(const params::ParmsList& list, int32_t index) {
    const params::Template* t = list.templateAt(index);
    return t && t->type == params::kTypeMultiparm;
}

// Inserts or removes the instance numbered `number` of the multiparm at `index`.
Result changeInstance(Session& session, int32_t id, int32_t index, int32_t number, bool insert) {
    NodeBase* node = session.getNode(id);
    if (!node) {
        return Result::InvalidNode;
    }
    params::ParmsList& list = node->parms();
    if (!isMultiparmIndex(list, index)) {
        return Result::InvalidArgument;
    }

    ch::Manager& channels = session.channels();
    std::unique_lock lock(channels.mutex());
    // In 64 bits: a far instance number must not wrap into a valid position.
    const int64_t position = int64_t{number} - list.templateAt(index)->firstInstance + 1;
    if (position < 1 || position > INT32_MAX) {
        return Result::InvalidArgument;
    }
    const auto n = static_cast<int32_t>(position);
    if (!(insert ? list.insertInstance(index, n) : list.removeInstance(index, n))) {
        return Result::InvalidArgument;
    }

    // Removing the count's channel writes its last value back; the count is
    // the number of instances now.
    params::Parm& countParm = *list.parmAt(index);
    if (channels.removeExpression(&countParm, 0) && countParm.size >= 1 &&
        countParm.type != params::kTypeString) {
        countParm.values[0] = countParm.conform(multiparmInstanceCount(list, index));
        dirtyDownstream(countParm.dirtyLink);
    }
    lock.unlock();
    channels.onGraphChanged();
    session.syncLinkedMultiparms();
    return Result::Success;
}

// What a re-sync compares the wanted count with: the instance count, or the
// stored count of a multiparm without child templates (whose instance count
// is always 0, so comparing with it would run every pass for nothing).
int32_t syncedCount(const params::ParmsList& list, int32_t index, const params::Parm& countParm) {
    const params::Template* t = list.templateAt(index);
    if (t && t->children.empty()) {
        return countParm.values.empty() ? 0 : instanceCountOf(countParm.values[0]);
    }
    return multiparmInstanceCount(list, index);
}

// Index of `parm` in the node's list when it is the first parameter of its
// name; -1 otherwise. Compares pointers before reading the parameter, which
// may have left the list since it was collected.
int32_t firstIndexOf(const params::ParmsList& list, const params::Parm* parm) {
    int32_t at = -1;
    for (int32_t i = 0; i < list.count() && at < 0; ++i) {
        if (list.parmAt(i) == parm) {
            at = i;
        }
    }
    if (at < 0) {
        return -1;
    }
    for (int32_t i = 0; i < at; ++i) {
        if (list.parmAt(i)->name == parm->name) {
            return -1;
        }
    }
    return at;
}

}  // namespace

Result Session::setMultiparmCount(int32_t id, int32_t index, int32_t count) {
    NodeBase* node = getNode(id);
    if (!node) {
        return Result::InvalidNode;
    }
    params::ParmsList& list = node->parms();
    if (!isMultiparmIndex(list, index) || count > params::kMaxInstanceCount) {
        return Result::InvalidArgument;
    }

    std::unique_lock lock(channels_.mutex());
    if (std::max(count, 0) == multiparmInstanceCount(list, index)) {
        return Result::Success;
    }
    // An explicit count cuts a link.
    channels_.removeExpression(list.parmAt(index), 0);
    list.setInstanceCount(index, count);
    lock.unlock();
    channels_.onGraphChanged();
    syncLinkedMultiparms();
    return Result::Success;
}

Result Session::insertMultiparmInstance(int32_t id, int32_t index, int32_t instanceNumber) {
    return changeInstance(*this, id, index, instanceNumber, true);
}

Result Session::removeMultiparmInstance(int32_t id, int32_t index, int32_t instanceNumber) {
    return changeInstance(*this, id, index, instanceNumber, false);
}

void Session::linkMultiparmInstances(NodeBase* node, int32_t index, int32_t firstPosition) {
    if (!node) {
        return;
    }
    params::ParmsList& list = node->parms();
    params::Parm* countParm = list.parmAt(index);
    const params::Template* multiparm = list.templateAt(index);
    if (!countParm || !multiparm) {
        return;
    }

    TrackedString expression;
    if (!channels_.expression(countParm, 0, &expression)) {
        return;
    }
    const std::string_view path = linkExpressionPath(expression);
    if (path.empty()) {
        return;
    }
    NodeBase* refNode = nullptr;
    const params::Parm* refParm = channels_.resolveReference(node, path, &refNode);
    if (!refParm || !refNode || refParm->type != params::kTypeMultiparm || refParm == countParm) {
        return;
    }
    const params::ParmsList& refList = refNode->parms();
    const params::Template* referenced = nullptr;
    for (int32_t i = 0; i < refList.count(); ++i) {
        if (refList.parmAt(i)->name == refParm->name) {
            referenced = refList.templateAt(i);
            break;
        }
    }
    if (!referenced) {
        return;
    }

    const int32_t instances = multiparmInstanceCount(list, index);
    const int32_t first = firstPosition >= 2 ? firstPosition : 1;
    const auto k = static_cast<int32_t>(multiparm->children.size());
    const int32_t linked = std::min(k, static_cast<int32_t>(referenced->children.size()));
    if (first > instances || linked <= 0) {
        return;
    }
    const std::string_view prefix = referencePrefix(path);

    for (int32_t position = first; position <= instances; ++position) {
        const int32_t refNumber = referenced->firstInstance + position - 1;
        for (int32_t o = 0; o < linked; ++o) {
            params::Parm* target = list.parmAt(index + 1 + (position - 1) * k + o);
            if (!target || target->type == params::kTypeString || target->size <= 0) {
                continue;
            }
            const params::Template& q = referenced->children[static_cast<size_t>(o)];
            const bool vector = params::typeInMask(q.type, kLinkableVectorMask);
            if (q.type != params::kTypeRadioFolderSet && (!vector || q.size <= 0)) {
                continue;
            }
            const bool perComponent = vector && q.size >= 2;
            const TrackedString refName = params::instanceName(q.name, refNumber);
            for (int32_t u = 0; u < target->size; ++u) {
                // A path names components x to w only.
                if (perComponent && (u >= q.size || u >= static_cast<int32_t>(kComponentLetters.size()))) {
                    continue;
                }
                TrackedString text = "ch(\"";
                text += prefix;
                text += refName;
                if (perComponent) {
                    text += kComponentLetters[static_cast<size_t>(u)];
                }
                text += "\")";
                channels_.setExpression(node, target, u, text, nullptr);
            }
        }
    }
}

void Session::syncLinkedMultiparms() {
    if (channels_.multiparmChannelCount() <= 0 || graphLoading_) {
        return;
    }
    std::lock_guard lock(channels_.mutex());
    TrackedVector<ch::Manager::NodeParm> driven;
    for (int pass = 0; pass < kMaxSyncPasses; ++pass) {
        channels_.multiparmChannels(driven);
        if (driven.empty()) {
            return;
        }
        bool changed = false;
        for (const auto& [node, parm] : driven) {
            if (!node) {
                continue;
            }
            params::ParmsList& list = node->parms();
            const int32_t index = firstIndexOf(list, parm);
            if (index < 0) {
                continue;
            }
            const int32_t wanted = wantedInstanceCount(*parm);
            const int32_t current = syncedCount(list, index, *parm);
            if (wanted == current) {
                continue;
            }
            if (!list.setInstanceCount(index, wanted)) {
                continue;
            }
            channels_.onGraphChanged();
            changed = true;
            if (wanted > current) {
                linkMultiparmInstances(node, index, current + 1);
            }
        }
        if (!changed) {
            return;
        }
    }
}

}  // namespace zv
