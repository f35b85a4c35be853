// Channel access of the animation tools: the engine's timeline and keyframed
// channels in toolkit containers, with neutral results on failure, and the two
// process-wide hooks through which the tools reach the main window.
#pragma once

#include <zorvan.h>

#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace Anim {

// One keyable component of one parameter of a node.
struct ChannelEntry {
    int parm = -1;
    int component = 0;
    QString name;
    QString label;  // name plus "x".."w" for components 0-3 of a vector, else the name
    bool integer = false;
};

// The session's current time in seconds; 0 when it cannot be read.
double currentTime(unsigned session);
// The timeline's frame rate; 24 when it is not positive or cannot be read.
double fps(unsigned session);

int keyCount(unsigned session, int node, int parm, int component);
// All keys of the channel in ascending time; empty when a read fails.
QList<ZV_KeyframeEx> keys(unsigned session, int node, int parm, int component);
// Replaces every key of the channel and lets the engine recompute automatic slopes.
bool setKeys(unsigned session, int node, int parm, int component, const QList<ZV_KeyframeEx>& keys);
// Index of the first key within tolerance of time, -1 when none.
int keyAt(const QList<ZV_KeyframeEx>& keys, double time, double tolerance);
// 0 no keys, 1 keys but none within half a frame of time, 2 a key there.
int keyState(unsigned session, int node, int parm, int component, double time);
// The node's keyable channels in parameter order, components ascending.
QList<ChannelEntry> channels(unsigned session, int node);
// Distinct key times in seconds of all channels of the node, ascending.
QList<double> nodeKeyTimes(unsigned session, int node);

void setEditedHook(std::function<void(int)> hook);
void notifyEdited(int node);
void setTimeHook(std::function<void(double)> hook);
void requestTime(double seconds);

// The animation editor window: opened (or brought to the front) on a node, focused on one
// parameter component when parm is 0 or more; re-targeted and refreshed only while shown.
void openAnimationEditor(unsigned session, int node, int parm, int component, QWidget* parent);
void animationEditorSetNode(int node);
void animationEditorRefresh();

}  // namespace Anim
