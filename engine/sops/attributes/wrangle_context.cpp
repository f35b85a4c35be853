/*
 * Answers the runtime's questions about inputs, channels and ramps, and collects the program's
 * messages, while several executors may call in at once. Each kind of shared state has its own
 * guard: a once flag per input for the lookup caches, rampMutex_ for the ramp cache, and the mutex
 * in the cook buffers for the message list, its key set and its flags. Caches and ramps are built
 * on first request and then kept for the life of the context. The message list belongs to the
 * buffers, so it remains after the context is gone.
 */
#include "sops/attributes/wrangle_context.h"

#include <algorithm>

#include "nodes/ch/manager.h"
#include "nodes/node_base.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/parms_list.h"

namespace zv::sops::attributes {

namespace {

// A kept message holds its text three times: in the list, in the key set
// and, once the cook is done, as a message of the node.
uint64_t messageBytes(size_t length) {
    // The size depends on the text length alone, so the amount released when a message is evicted
    // equals the amount charged when it was kept.
    return 3 * wrangle::copyBytes(length + 1) + sizeof(wrangle::ProgramMessage) + 64;
}

// The leading kind byte keeps a warning and an error with the same text apart, so both can be
// kept, while a repeat of either is recognised.
TrackedString messageKey(uint8_t kind, std::string_view text) {
    TrackedString key;
    key.reserve(text.size() + 1);
    key.push_back(static_cast<char>(kind));
    key.append(text);
    return key;
}

}  // namespace

// The input pointers and counts are copied, but the node, the buffers and the budget are held by
// pointer and must outlive the context.
WrangleContext::WrangleContext(NodeBase& node, const geo::Detail* const inputs[4],
                               const int32_t startCounts[3], wrangle::CookBuffers& buffers,
                               wrangle::MemoryBudget* budget)
    : node_(&node),
      inputs_{inputs[0], inputs[1], inputs[2], inputs[3]},
      intValues_{startCounts[0], startCounts[1], startCounts[2]},
      messageMutex_(&buffers.messageMutex),
      messages_(&buffers.messages),
      budget_(budget) {
    rampCache_.max_load_factor(1.0f);
}

WrangleContext::~WrangleContext() = default;

const geo::Detail* WrangleContext::inputDetail(int input) {
    // The cast folds both range checks into one: -1 becomes a huge unsigned value and fails the
    // comparison just as 4 does.
    return static_cast<unsigned>(input) < 4 ? inputs_[input] : nullptr;
}

wrangle::InputCache* WrangleContext::inputCache(int input) {
    if (static_cast<unsigned>(input) >= 4 || !inputs_[input]) {
        return nullptr;
    }
    // The first caller builds the cache while others asking for the same input wait. Separate
    // flags let different inputs be built at the same time.
    std::call_once(cacheOnce_[input], [&] { caches_[input] = wrangle::rt::makeInputCache(inputs_[input]); });
    return caches_[input].get();
}

int32_t WrangleContext::intValue(int which) {
    return static_cast<unsigned>(which) < 3 ? intValues_[which] : 0;
}

bool WrangleContext::channelValue(const char* name, size_t nameLength, double* out, int count) {
    ch::Manager* manager = node_->channelManager();
    if (!manager) {
        return false;
    }
    return manager->evaluateReference(node_, std::string_view(name, nameLength), out, count, nullptr);
}

bool WrangleContext::channelString(const char* name, size_t nameLength, std::string& out) {
    ch::Manager* manager = node_->channelManager();
    if (!manager) {
        return false;
    }
    // The evaluator is given room for one number as well as the text; the number is discarded.
    double scratch = 0.0;
    TrackedString text;
    const bool found =
        manager->evaluateReference(node_, std::string_view(name, nameLength), &scratch, 1, &text);
    // Assigned even when the reference was not found, so the caller's old text is replaced.
    // Without a manager it is left alone.
    out.assign(text);
    return found;
}

// Resolves the reference to a parameter and its owning node, then searches the owner's list by
// name, because the template that tells a ramp from other parameters is fetched by index. A
// failure at any step returns an entry with valid still false.
WrangleContext::RampEntry WrangleContext::buildRampEntry(std::string_view reference) {
    RampEntry entry;
    ch::Manager* manager = node_->channelManager();
    if (!manager) {
        return entry;
    }
    NodeBase* owner = nullptr;
    const params::Parm* parm = manager->resolveReference(node_, reference, &owner);
    if (!parm || !owner) {
        return entry;
    }
    const params::ParmsList& list = owner->parms();
    for (int32_t i = 0; i < list.count(); ++i) {
        const params::Parm* candidate = list.parmAt(i);
        if (!candidate || candidate->name != parm->name) {
            continue;
        }
        const params::Template* tmpl = list.templateAt(i);
        if (!tmpl || tmpl->rampKind < 0) {
            return entry;
        }
        entry.valid = true;
        entry.colour = tmpl->rampKind == 1;
        if (entry.colour) {
            for (int c = 0; c < 3; ++c) {
                entry.ramps[c] = params::Ramp::fromColorParms(list, parm->name.c_str(), c);
            }
        } else {
            entry.ramps[0] = params::Ramp::fromParms(list, parm->name.c_str());
        }
        return entry;
    }
    return entry;
}

bool WrangleContext::rampValue(const char* name, size_t nameLength, float* out, int count, float position) {
    const std::string_view reference(name, nameLength);
    const RampEntry* entry = nullptr;
    {
        // The lock is held while the entry is built, so each reference is resolved once, and
        // failed ones are cached too. The pointer may be used after unlocking because
        // unordered_map keeps elements in place when it rehashes, and no entry is erased or
        // changed later.
        std::lock_guard lock(rampMutex_);
        auto it = rampCache_.find(reference);
        if (it == rampCache_.end()) {
            it = rampCache_.emplace(TrackedString(reference), buildRampEntry(reference)).first;
        }
        entry = &it->second;
    }
    if (!entry->valid) {
        return false;
    }
    // A plain ramp fills all three slots with ramp 0, so a request for three values repeats one
    // result. For a colour ramp, components past the third reuse the third: with a count of 4,
    // out[3] equals out[2].
    const params::Ramp* ramps[3] = {&entry->ramps[0], &entry->ramps[entry->colour ? 1 : 0],
                                    &entry->ramps[entry->colour ? 2 : 0]};
    const double p = position;
    for (int i = 0; i < count; ++i) {
        out[i] = static_cast<float>(ramps[std::min(i, 2)]->lookup(p));
    }
    return true;
}

CookStop WrangleContext::stop() const {
    return cookStop(*node_);
}

void WrangleContext::addMessage(uint8_t error, const char* text, size_t textLength) {
    const uint8_t kind = error ? 1 : 0;
    TrackedString key = messageKey(kind, std::string_view(text, textLength));
    std::lock_guard lock(*messageMutex_);
    if (messageKeys_.contains(key)) {
        return;
    }
    // At the cap, warnings are dropped, but the first error still gets in. With 1000 warnings
    // kept, an error evicts the last of them and the size stays 1000; a further new error is then
    // dropped because errorKept_ is set.
    if (messages_->size() >= kMaxWrangleMessages) {
        messagesDropped_ = true;
        if (!kind || errorKept_) {
            return;
        }
        // The list holds only warnings: the newest one makes room for the first error.
        const wrangle::ProgramMessage& last = messages_->back();
        const uint64_t freed = messageBytes(last.text.size());
        // The key is erased before pop_back because last refers to the element about to be
        // destroyed.
        messageKeys_.erase(messageKey(last.kind, last.text));
        messages_->pop_back();
        if (budget_) {
            budget_->release(freed);
        }
    }
    if (budget_) {
        budget_->charge(messageBytes(textLength));
    }
    messages_->push_back({kind, TrackedString(text, textLength)});
    messageKeys_.insert(std::move(key));
    errorKept_ = errorKept_ || kind;
}

bool WrangleContext::messagesDropped() const {
    // Executors may still be adding messages, so the flag is read under the same lock that guards
    // its writes.
    std::lock_guard lock(*messageMutex_);
    return messagesDropped_;
}

void WrangleContext::reportDroppedMessages() const {
    if (messagesDropped()) {
        addNodeMessage(*node_, 0, kTooManyWrangleMessages);
    }
}

}  // namespace zv::sops::attributes
