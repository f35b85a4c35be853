/*
 * Keeps the current time and timeline, derives the frame variables from them, and sets, removes
 * and evaluates the expression channels that drive parameter components. The channel map owns each
 * channel while the parameter's slot holds a bare pointer to it, so the two are changed together:
 * attach fills a slot and detach clears it. A new expression is compiled and resolved on its own,
 * then swapped in for the old channel along with its reference edges. A change of time or timeline
 * recomputes the variables first and then marks what depends on time, so later evaluations read
 * the new values.
 */
#include "nodes/ch/manager.h"

#include <cmath>

#include "nodes/dirty_link.h"
#include "nodes/params/numeric.h"
#include "nodes/params/parm.h"
#include "nodes/params/type_codes.h"

namespace zv::ch {
namespace {

constexpr const char* kNumericOnly = "Expressions are supported only on numeric parameter components";

bool validComponent(const params::Parm& parm, int32_t c) {
    return c >= 0 && c < parm.size;
}

}  // namespace

Manager::Manager(Resolver resolver) : resolver_(std::move(resolver)) {
    // The table stores addresses of members, so recomputeVariables changes what it yields without
    // touching it. isVariable repeats these six names and must be kept in step.
    variables_ = {
        {"$T", &currentTime_}, {"$F", &currentFrame_},    {"$FF", &currentFrameFloat_},
        {"$FPS", &fps_},       {"$FSTART", &startFrame_}, {"$FEND", &endFrame_},
    };
    recomputeVariables();
}

Manager::~Manager() = default;

bool Manager::isVariable(std::string_view name) {
    return name == "$T" || name == "$F" || name == "$FF" || name == "$FPS" || name == "$FSTART" ||
           name == "$FEND";
}

// Frames count from 1 at time 0. At 24 fps, time 0.53 gives 0.53 * 24 = 12.72, so $F is
// round(12.72) + 1 = 14 while $FF is 13.72.
void Manager::recomputeVariables() {
    currentFrame_ = std::round(currentTime_ * fps_) + 1;
    currentFrameFloat_ = currentTime_ * fps_ + 1;
    startFrame_ = std::round(start_ * fps_) + 1;
    endFrame_ = std::round(end_ * fps_) + 1;
}

void Manager::dirtyTimeDependent() {
    for (auto& [key, channel] : channels_) {
        if (channel->timeDependent() && channel->parm()) {
            dirtyDownstream(channel->parm()->dirtyLink);
        }
    }
    for (auto& [parm, refs] : codeRefs_) {
        if (refs.timeDependent && refs.parm) {
            dirtyDownstream(refs.parm->dirtyLink);
        }
    }
}

double Manager::time() {
    std::lock_guard lock(mutex_);
    return currentTime_;
}

void Manager::setTime(double seconds) {
    std::lock_guard lock(mutex_);
    if (seconds == currentTime_) {
        return;
    }
    currentTime_ = seconds;
    recomputeVariables();
    dirtyTimeDependent();
}

void Manager::setTimeline(double fps, double start, double end) {
    std::lock_guard lock(mutex_);
    // Settled before the comparison, so a rate of 0 with the present range counts as no change and
    // marks nothing.
    if (fps <= 0) {
        fps = fps_;
    }
    if (fps == fps_ && start == start_ && end == end_) {
        return;
    }
    fps_ = fps;
    start_ = start;
    end_ = end;
    recomputeVariables();
    dirtyTimeDependent();
}

int Manager::frame() {
    std::lock_guard lock(mutex_);
    return params::toInt32(currentFrame_);
}

double Manager::fps() {
    std::lock_guard lock(mutex_);
    return fps_;
}

int Manager::channelCount() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(channels_.size());
}

void Manager::multiparmChannels(TrackedVector<NodeParm>& out) {
    std::lock_guard lock(mutex_);
    out.clear();
    for (auto& [key, channel] : channels_) {
        if (channel->parm() && channel->parm()->type == params::kTypeMultiparm) {
            out.emplace_back(channel->node(), channel->parm());
        }
    }
}

bool Manager::setExpression(NodeBase* node, params::Parm* parm, int32_t c, std::string_view text,
                            TrackedString* error) {
    std::lock_guard lock(mutex_);
    if (!parm || !validComponent(*parm, c) || parm->type == params::kTypeString) {
        if (error) {
            *error = kNumericOnly;
        }
        return false;
    }

    // Built outside the map: until compile and resolveRefs have both succeeded, the component's
    // present channel, edges and slot stay as they are, and an early return just drops the new
    // one.
    TrackedPtr<Channel> channel = makeTracked<Channel>(*this, node, parm, c);
    if (!channel->compile(text, error)) {
        return false;
    }
    TrackedString cyclicPath;
    if (!resolveRefs(*channel, channel->references(), &cyclicPath)) {
        if (error) {
            *error = "Cyclic channel reference: ch(\"";
            *error += cyclicPath;
            *error += "\")";
        }
        return false;
    }

    const SlotKey key{parm, c};
    const auto old = channels_.find(key);
    if (old != channels_.end()) {
        // The old channel's edges are uncounted while it still exists, since its reference list
        // tells which ones to remove.
        unlink(*old->second);
    }
    link(*channel);
    // The slot takes the new pointer before the map assignment below destroys the old channel, so
    // it is not left pointing at a dead one.
    attach(*parm, c, channel.get());
    Channel& placed = *(channels_[key] = std::move(channel));
    noteInexact(key, placed);
    markDownstream(node, *parm);
    return true;
}

bool Manager::removeExpression(params::Parm* parm, int32_t c) {
    std::lock_guard lock(mutex_);
    const auto found = channels_.find(SlotKey{parm, c});
    if (found == channels_.end()) {
        return false;
    }

    // Evaluated first, because the channel must still be in place to give the value that is stored
    // below.
    double value = found->second->evaluate();
    unlink(*found->second);
    detach(*parm, c);
    channels_.erase(found);

    if (validComponent(*parm, c) && parm->type != params::kTypeString) {
        value = parm->conform(value);
        parm->values[static_cast<size_t>(c)] = value;
        dirtyDownstream(parm->dirtyLink);
    }
    return true;
}

bool Manager::expression(params::Parm* parm, int32_t c, TrackedString* out) {
    std::lock_guard lock(mutex_);
    const auto found = channels_.find(SlotKey{parm, c});
    if (found == channels_.end() || found->second->isKeyed()) {
        return false;
    }
    if (out) {
        *out = found->second->expression();
    }
    return true;
}

bool Manager::evaluate(const params::Parm* parm, int32_t c, double& out) {
    std::lock_guard lock(mutex_);
    if (!parm || !validComponent(*parm, c)) {
        return false;
    }
    // Reads the slot instead of searching the map; the range check above keeps the index valid.
    Channel* channel = parm->channelSlots[static_cast<size_t>(c)];
    if (!channel) {
        return false;
    }
    out = channel->evaluate();
    return true;
}

void Manager::attach(params::Parm& parm, int32_t c, Channel* channel) {
    if (!validComponent(parm, c)) {
        return;
    }
    // Only an empty slot raises the count, so replacing a channel leaves it unchanged. The count
    // rises before the slot is filled, and detach clears the slot before lowering it, so between
    // the steps the count may be too high but not too low.
    Channel*& slot = parm.channelSlots[static_cast<size_t>(c)];
    if (!slot) {
        parm.occupiedSlots.fetch_add(1);
    }
    slot = channel;
    parm.manager = this;
}

void Manager::detach(params::Parm& parm, int32_t c) {
    if (!validComponent(parm, c)) {
        return;
    }
    Channel*& slot = parm.channelSlots[static_cast<size_t>(c)];
    if (!slot) {
        return;
    }
    slot = nullptr;
    parm.occupiedSlots.fetch_sub(1);
}

}  // namespace zv::ch
