/*
 * Holds a parameter's components and decides whether a read or write goes to the stored value or
 * to an attached channel. The constructor copies what it needs from the template. Reads prefer the
 * channel, and writes turn into a key, or drop an expression and store. Both pass numbers through
 * conform, and a changed stored value dirties what lies downstream.
 */
#include "nodes/params/parm.h"

#include "nodes/ch/manager.h"
#include "nodes/params/numeric.h"
#include "nodes/params/type_codes.h"

namespace zv::params {
namespace {

const TrackedString kNoString;

}  // namespace

Parm::Parm(const Template& t)
    : type(t.type), size(componentCount(t.type, t.size)), name(t.name), label(t.label) {
    if (t.hasRange) {
        min = t.min;
        max = t.max;
        minStrict = t.minStrict;
        maxStrict = t.maxStrict;
        hasRange = true;
    }
    if (t.hasMenu) {
        menu = t.menu;
        hasMenu = true;
    }
    const auto n = static_cast<size_t>(size);
    channelSlots.assign(n, nullptr);
    if (type == kTypeString) {
        strings.reserve(n);
        for (int32_t i = 0; i < size; ++i) {
            strings.push_back(t.stringDefault(i));
        }
    } else {
        values.assign(n, 0.0);
        // Missing defaults leave 0, and defaults beyond the component count are ignored.
        for (size_t i = 0; i < n && i < t.defaults.size(); ++i) {
            values[i] = t.defaults[i];
        }
    }
}

bool Parm::hasChannels() const {
    // The slot count lets parameters without channels skip the manager altogether.
    return manager != nullptr && occupiedSlots.load(std::memory_order_acquire) > 0;
}

double Parm::clamp(double v) const {
    if (!hasRange) {
        return v;
    }
    // Written so that a NaN on either side of a comparison yields the bound.
    if (minStrict == 1) {
        v = v >= min ? v : min;
    }
    if (maxStrict == 1) {
        v = v <= max ? v : max;
    }
    return v;
}

double Parm::conform(double v) const {
    // Clamping comes first: with an enforced maximum of 2.5, an integer-valued parameter turns 3
    // into 2.5 and then stores 2.
    v = clamp(v);
    return isIntegerValued(type) ? truncateToInteger(v) : v;
}

double Parm::evalNumeric(int32_t i) const {
    if (i < 0 || i >= size || type == kTypeString) {
        return 0.0;
    }
    if (hasChannels()) {
        double channelValue = 0.0;
        // When the manager yields no value, the read falls back to the stored one.
        if (manager->evaluate(this, i, channelValue)) {
            return conform(channelValue);
        }
    }
    return values[static_cast<size_t>(i)];
}

void Parm::setNumeric(int32_t i, double v) {
    if (!isSettable(type) || i < 0 || i >= size) {
        return;
    }
    const auto slot = static_cast<size_t>(i);
    const double stored = conform(v);
    // A keyed component keeps its animation: the edit becomes a key.
    if (hasChannels() && manager->isKeyed(this, i)) {
        manager->setKeyedValue(this, i, stored);
        return;
    }
    // Noted before removeExpression, because the manager may clear the slot.
    const bool hadChannel = channelSlots[slot] != nullptr;
    if (hasChannels()) {
        manager->removeExpression(this, i);
    }
    // Dropping a channel must dirty downstream even if the number matches the stored one, since
    // readers last saw the channel's result.
    if (!hadChannel && stored == values[slot]) {
        return;
    }
    values[slot] = stored;
    dirtyDownstream(dirtyLink);
}

void Parm::setString(int32_t i, const TrackedString& text) {
    if (type != kTypeString || i < 0 || i >= size) {
        return;
    }
    auto& current = strings[static_cast<size_t>(i)];
    // Storing an equal text returns early, so it triggers no recook.
    if (current == text) {
        return;
    }
    current = text;
    dirtyDownstream(dirtyLink);
}

const TrackedString& Parm::getString(int32_t i) const {
    if (type != kTypeString || i < 0 || i >= size) {
        return kNoString;
    }
    return strings[static_cast<size_t>(i)];
}

}  // namespace zv::params
