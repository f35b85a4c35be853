/*
 * Supplies two fixed lookups for animation editing: a menu table that pairs each key function's
 * text with its engine constant, and the colour of a channel.
 */
#include "params/key_functions.h"

#include <zorvan.h>

namespace Anim {

const QList<KeyFunctionEntry>& keyFunctionEntries() {
    // Built on the first call and shared by later ones, so the returned reference stays valid.
    static const QList<KeyFunctionEntry> entries = {
        {QStringLiteral("bezier()"), ZV_KEYFRAME_BEZIER},
        {QStringLiteral("linear()"), ZV_KEYFRAME_LINEAR},
        {QStringLiteral("constant()"), ZV_KEYFRAME_CONSTANT},
        {QStringLiteral("ease()"), ZV_KEYFRAME_EASE},
        {QStringLiteral("easein()"), ZV_KEYFRAME_EASEIN},
        {QStringLiteral("easeout()"), ZV_KEYFRAME_EASEOUT},
        {QStringLiteral("cubic()"), ZV_KEYFRAME_CUBIC},
        {QStringLiteral("quintic()"), ZV_KEYFRAME_QUINTIC},
        {QStringLiteral("spline()"), ZV_KEYFRAME_SPLINE},
        {QStringLiteral("qlinear()"), ZV_KEYFRAME_QLINEAR},
    };
    return entries;
}

QColor channelColor(int component, bool multiComponent) {
    if (!multiComponent) {
        return {210, 210, 210};
    }
    switch (component) {
        case 1:
            return {100, 210, 100};
        case 2:
            return {100, 145, 235};
        default:
            // Component 0 is red, as is a negative index; 3 and above share yellow.
            return component >= 3 ? QColor(225, 195, 95) : QColor(230, 90, 90);
    }
}

}  // namespace Anim
