// The key functions the animation editor offers, and the colours of its channels.
#pragma once

#include <QColor>
#include <QList>
#include <QString>

namespace Anim {

struct KeyFunctionEntry {
    QString text;
    int function;  // a ZV_KeyframeFunction
};

// The ten entries of the function menus, in menu order (no easep, easeinp or easeoutp).
const QList<KeyFunctionEntry>& keyFunctionEntries();
// A channel of a parameter with several listed components takes its component's colour;
// any other channel is grey.
QColor channelColor(int component, bool multiComponent);

}  // namespace Anim
