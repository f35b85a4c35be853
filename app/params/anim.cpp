#include "params/anim.h"

#include <zorvan.h>

namespace Anim {

namespace {

std::function<void(int)>& editedSlot() {
    static std::function<void(int)> hook;
    return hook;
}

std::function<void(double)>& timeSlot() {
    static std::function<void(double)> hook;
    return hook;
}

}  // namespace

double fps(unsigned session) {
    ZV_TimelineOptions options{};
    if (zvGetTimelineOptions(session, &options) != ZV_RESULT_SUCCESS || !(options.fps > 0.0)) {
        return 24.0;
    }
    return options.fps;
}

QList<double> nodeKeyTimes(unsigned, int) {
    return {};
}

void animationEditorSetNode(int) {}

void animationEditorRefresh() {}

void setEditedHook(std::function<void(int)> hook) {
    editedSlot() = std::move(hook);
}

void setTimeHook(std::function<void(double)> hook) {
    timeSlot() = std::move(hook);
}

const std::function<void(int)>& editedHook() {
    return editedSlot();
}

const std::function<void(double)>& timeHook() {
    return timeSlot();
}

}  // namespace Anim
