// Keyed channels: replacing, editing and reading the keys of a component,
// and turning a plain value edit into a key at the current time.
#include <algorithm>
#include <cmath>

#include "nodes/ch/key_edit.h"
#include "nodes/ch/manager.h"
#include "nodes/dirty_link.h"
#include "nodes/params/parm.h"
#include "nodes/params/type_codes.h"

namespace zv::ch {
namespace {

// int, float, toggle, menu and radio folder set.
constexpr uint32_t kKeyableMask = 0x81B;

// Component indexes are signed, so negative ones are refused here before any cast to size_t turns
// them into huge slot indexes.
bool inRange(const params::Parm& parm, int32_t c) {
    return c >= 0 && c < parm.size;
}

// The key that a value edit adds where the component has none.
Key keyAt(double time, double value) {
    Key key;
    key.time = time;
    key.value = value;
    // The incoming value equals the outgoing one, as valueTied demands, so the curve has no jump
    // at a key made this way.
    key.inValue = value;
    key.valueTied = 1;
    key.slopeTied = 1;
    key.accelTied = 1;
    key.autoSlope = 1;
    key.function = kBezier;
    key.functionParm = 1.0;
    return key;
}

}  // namespace

bool Manager::canKey(const params::Parm* parm, int32_t c) {
    return parm && inRange(*parm, c) && params::typeInMask(parm->type, kKeyableMask);
}

// Yields a channel only when it exists and holds keys. A channel in another mode gives null just
// as an empty slot does, so the key functions treat both as not keyed.
Channel* Manager::keyedSlot(const params::Parm* parm, int32_t c) {
    if (!parm || !inRange(*parm, c)) {
        return nullptr;
    }
    Channel* channel = parm->channelSlots[static_cast<size_t>(c)];
    return channel && channel->isKeyed() ? channel : nullptr;
}

// Finds the component's channel or makes one, and leaves it in keyed mode. The caller has already
// passed canKey, because the component is used here without a range test.
Channel& Manager::keyedChannel(NodeBase* node, params::Parm* parm, int32_t c) {
    const SlotKey key{parm, c};
    const auto found = channels_.find(key);
    if (found != channels_.end()) {
        Channel& channel = *found->second;
        if (!channel.isKeyed()) {
            // The edge counts are taken back by walking the channel's references, so this comes
            // before the switch to keys, while that list still names them.
            unlink(channel);
            channel.setKeys(KeyList{});
        }
        return channel;
    }
    TrackedPtr<Channel> channel = makeTracked<Channel>(*this, node, parm, c);
    // The reference is taken before the pointer moves into the map; the channel itself stays where
    // it is.
    Channel& made = *channel;
    channels_.emplace(key, std::move(channel));
    attach(*parm, c, &made);
    return made;
}

// Replaces the whole key list. All tests come before the first change, so a false result leaves
// the channel as it was.
bool Manager::setKeys(NodeBase* node, params::Parm* parm, int32_t c, KeyList keys) {
    std::lock_guard lock(mutex_);
    if (!canKey(parm, c)) {
        return false;
    }
    // A time without a place in the time order cannot be sorted.
    for (const Key& key : keys) {
        if (!std::isfinite(key.time)) {
            return false;
        }
    }
    // An empty list means that the component is no longer keyed; this succeeds even when it had no
    // channel.
    if (keys.empty()) {
        removeExpression(parm, c);
        return true;
    }

    for (Key& key : keys) {
        tieKey(key);
    }
    // The sort is stable so that of two keys with equal times the later one in the caller's list
    // stays later, and therefore wins the merge below.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    size_t kept = 0;
    // Compacts in place: kept never passes the key being read, so no unread key is overwritten.
    // Each time is compared with the last kept key, which a replacement moves along: with a
    // tolerance t, keys at 0, 0.6t and 1.2t end as the single key at 1.2t.
    for (const Key& key : keys) {
        if (kept > 0 && std::fabs(keys[kept - 1].time - key.time) < kKeyTolerance) {
            keys[kept - 1] = key;
        } else {
            keys[kept++] = key;
        }
    }
    keys.resize(kept);

    keyedChannel(node, parm, c).setKeys(std::move(keys));
    markDownstream(node, *parm);
    return true;
}

bool Manager::setKey(NodeBase* node, params::Parm* parm, int32_t c, const Key& key) {
    std::lock_guard lock(mutex_);
    if (!canKey(parm, c) || !std::isfinite(key.time)) {
        return false;
    }
    if (Channel* channel = keyedSlot(parm, c)) {
        ch::setKey(channel->keys(), key);
        // The flag follows the count after the edit: one key is treated as constant, two or more
        // as changing with time.
        channel->setTimeDependent(channel->keys().size() > 1);
    } else {
        // The list is complete before the channel changes mode.
        KeyList keys;
        ch::setKey(keys, key);
        keyedChannel(node, parm, c).setKeys(std::move(keys));
    }
    dirtyDownstream(parm->dirtyLink);
    return true;
}

bool Manager::removeKey(params::Parm* parm, int32_t c, double time) {
    std::lock_guard lock(mutex_);
    Channel* channel = keyedSlot(parm, c);
    if (!channel) {
        return false;
    }
    const int index = findKey(channel->keys(), time);
    if (index < 0) {
        return false;
    }
    // The last key is not erased from the list. Its removal goes to removeExpression, the route
    // that setKeys takes for an empty list.
    if (channel->keys().size() == 1) {
        removeExpression(parm, c);
        return true;
    }
    ch::removeKey(channel->keys(), index);
    channel->setTimeDependent(channel->keys().size() > 1);
    dirtyDownstream(parm->dirtyLink);
    return true;
}

bool Manager::keys(const params::Parm* parm, int32_t c, KeyList* out) {
    std::lock_guard lock(mutex_);
    const Channel* channel = keyedSlot(parm, c);
    if (!channel) {
        return false;
    }
    // With a null out the call is a mere test for keys. The copy is skipped when the caller passes
    // the channel's own list.
    if (out && out != &channel->keys()) {
        *out = channel->keys();
    }
    return true;
}

bool Manager::isKeyed(const params::Parm* parm, int32_t c) {
    std::lock_guard lock(mutex_);
    return keyedSlot(parm, c) != nullptr;
}

// Applies only to components that already have keys; for others it returns without storing the
// value.
void Manager::setKeyedValue(params::Parm* parm, int32_t c, double value) {
    std::lock_guard lock(mutex_);
    Channel* channel = keyedSlot(parm, c);
    if (!channel) {
        return;
    }
    // No key for an edit that leaves the value as the parameter shows it.
    const double shown = parm->evalNumeric(c);
    // Floats compare in single precision, other types after rounding to the nearest whole number,
    // halves upward. An int shown from 2.4 and edited to 2 gives 2 on both sides and adds no key;
    // an edit to 2.5 rounds to 3 and does.
    const bool unchanged = parm->type == params::kTypeFloat
                               ? static_cast<float>(shown) == static_cast<float>(value)
                               : std::floor(shown + 0.5) == std::floor(value + 0.5);
    if (unchanged) {
        return;
    }

    KeyList& keys = channel->keys();
    const int at = findKey(keys, currentTime_);
    Key key;
    if (at >= 0) {
        // An existing key is copied first, so its slopes, accelerations and function survive the
        // edit.
        key = keys[static_cast<size_t>(at)];
        key.value = value;
        // An untied key keeps its own incoming value, and with it the jump at that time.
        if (key.valueTied) {
            key.inValue = value;
        }
    } else {
        key = keyAt(currentTime_, value);
    }
    ch::setKey(keys, key);
    channel->setTimeDependent(keys.size() > 1);
    dirtyDownstream(parm->dirtyLink);
}

// Evaluates a channel of whatever mode, not just a keyed one. Without a channel the time has no
// influence and the parameter's own value is returned; a null parameter gives 0.
double Manager::valueAt(const params::Parm* parm, int32_t c, double time) {
    std::lock_guard lock(mutex_);
    if (!parm) {
        return 0.0;
    }
    if (inRange(*parm, c)) {
        if (Channel* channel = parm->channelSlots[static_cast<size_t>(c)]) {
            return channel->evaluateAt(time);
        }
    }
    return parm->evalNumeric(c);
}

void Manager::valuesAt(const params::Parm* parm, int32_t c, const double* times, double* values,
                       int32_t count) {
    std::lock_guard lock(mutex_);
    // The slot is looked up once, and the lock is held for the whole batch, so all samples come
    // from the same channel state.
    Channel* channel = parm && inRange(*parm, c) ? parm->channelSlots[static_cast<size_t>(c)] : nullptr;
    for (int32_t i = 0; i < count; ++i) {
        values[i] = channel ? channel->evaluateAt(times[i]) : parm ? parm->evalNumeric(c) : 0.0;
    }
}

}  // namespace zv::ch
