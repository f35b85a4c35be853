// The animation tools' side of the window: frame rate, key times, the animation
// editor (not part of this build, so never open) and the two hooks it calls.
#pragma once

#include <QList>
#include <functional>

namespace Anim {

// The session's frame rate, 24 when it is not positive or cannot be read.
double fps(unsigned session);

// Key times in seconds of the node's animated channels, ascending; empty while
// the engine offers no channel access.
QList<double> nodeKeyTimes(unsigned session, int node);

void animationEditorSetNode(int node);
void animationEditorRefresh();

void setEditedHook(std::function<void(int)> hook);
void setTimeHook(std::function<void(double)> hook);
// The installed hooks, empty until set.
const std::function<void(int)>& editedHook();
const std::function<void(double)>& timeHook();

}  // namespace Anim
