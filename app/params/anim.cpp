/*
 * Reads and writes animation curves of a session through the engine's C interface, addressing each
 * by node, parameter and component. On top of that it lists a node's keyable channels, gathers
 * their key times and tells whether a key sits at a given time. Two process-wide hooks pass on
 * edits and time requests; setKeys does not call the edit hook, so announcing a change is up to
 * the caller.
 */
#include "params/anim.h"

#include <algorithm>
#include <cmath>

#include "engine/capi.h"

namespace Anim {

namespace {

// In seconds; key times closer than this count as one.
constexpr double kTimeEpsilon = 1e-6;

std::function<void(int)>& editedHook() {
    // A function-local static exists by its first use, whatever order other statics are built in.
    // An empty function means nobody listens.
    static std::function<void(int)> hook;
    return hook;
}

std::function<void(double)>& timeHook() {
    static std::function<void(double)> hook;
    return hook;
}

double storedFps(unsigned session) {
    // Zeroed first, so a rate the call does not fill in reads as 0, which callers treat as
    // unknown.
    ZV_TimelineOptions options{};
    zvGetTimelineOptions(session, &options);
    return options.fps;
}

}  // namespace

double currentTime(unsigned session) {
    double time = 0.0;
    zvGetTime(session, &time);
    return time;
}

double fps(unsigned session) {
    const double rate = storedFps(session);
    return rate > 0.0 ? rate : 24.0;
}

int keyCount(unsigned session, int node, int parm, int component) {
    int32_t count = 0;
    if (zvGetAnimCurveKeyCount(session, node, parm, component, &count) != ZV_RESULT_SUCCESS) {
        // A failed call looks the same as a curve without keys.
        return 0;
    }
    return count;
}

QList<ZV_KeyframeEx> keys(unsigned session, int node, int parm, int component) {
    const std::vector<ZV_KeyframeEx> read = CApi(session).keys(node, parm, component);
    return QList<ZV_KeyframeEx>(read.begin(), read.end());
}

bool setKeys(unsigned session, int node, int parm, int component, const QList<ZV_KeyframeEx>& keys) {
    if (zvSetAnimCurveEx(session, node, parm, component, keys.constData(),
                         static_cast<int32_t>(keys.size())) != ZV_RESULT_SUCCESS) {
        return false;
    }
    QList<ZV_KeyframeEx> sorted = keys;
    // The keys with autoSlope 1 are set once more, one by one in ascending time; the stable sort
    // keeps the given order for equal times. The caller's list stays as it was.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ZV_KeyframeEx& a, const ZV_KeyframeEx& b) { return a.time < b.time; });
    for (const ZV_KeyframeEx& key : sorted) {
        if (key.autoSlope == 1) {
            zvSetKeyframe(session, node, parm, component, &key);
        }
    }
    return true;
}

int keyAt(const QList<ZV_KeyframeEx>& keys, double time, double tolerance) {
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // Answers the first key in list order within the tolerance, bounds included, not the
        // nearest: for keys at 1.0 and 1.01, time 1.01 and tolerance 0.02 the result is 0.
        if (std::abs(keys[i].time - time) <= tolerance) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Answers 0 for a curve without keys, 1 for keys elsewhere and 2 for a key at this time.
int keyState(unsigned session, int node, int parm, int component, double time) {
    const QList<ZV_KeyframeEx> list = keys(session, node, parm, component);
    if (list.isEmpty()) {
        return 0;
    }
    const double rate = storedFps(session);
    // Half a frame either way: at 25 fps that is 0.02 s, so a key at 1.015 counts as being at 1.0.
    // The fallback is half a frame at the 24 fps that fps() also assumes.
    const double tolerance = rate > 0.0 ? 0.5 / rate : 0.020833333333333332;
    return keyAt(list, time, tolerance) >= 0 ? 2 : 1;
}

QList<ChannelEntry> channels(unsigned session, int node) {
    static const QString kAxes = QStringLiteral("xyzw");
    QList<ChannelEntry> result;
    const CApi api(session);
    for (const ZV_ParmInfo& parm : api.parmRecords(node)) {
        const bool keyable = parm.type == ZV_PARMTYPE_INT || parm.type == ZV_PARMTYPE_TOGGLE ||
                             parm.type == ZV_PARMTYPE_FLOAT || parm.type == ZV_PARMTYPE_COLOR;
        if (!keyable || parm.size < 1) {
            continue;
        }
        const QString name = api.text(parm.nameHandle);
        for (int c = 0; c < parm.size; ++c) {
            ChannelEntry entry;
            entry.parm = parm.id;
            entry.component = c;
            entry.name = name;
            // A parameter "t" of size 3 gives tx, ty and tz. Single values and components past the
            // fourth keep the bare name, which also keeps the index inside kAxes.
            entry.label = parm.size >= 2 && c < 4 ? name + kAxes[c] : name;
            entry.integer = parm.type == ZV_PARMTYPE_INT || parm.type == ZV_PARMTYPE_TOGGLE;
            result.append(entry);
        }
    }
    return result;
}

QList<double> nodeKeyTimes(unsigned session, int node) {
    QList<double> times;
    for (const ChannelEntry& channel : channels(session, node)) {
        for (const ZV_KeyframeEx& key : keys(session, node, channel.parm, channel.component)) {
            times.append(key.time);
        }
    }
    std::sort(times.begin(), times.end());
    QList<double> distinct;
    for (double time : times) {
        // Compares with the last time kept, which needs the sorted order: 0.5, 0.5000004 and 1.0
        // become 0.5 and 1.0.
        if (distinct.isEmpty() || time - distinct.last() >= kTimeEpsilon) {
            distinct.append(time);
        }
    }
    return distinct;
}

void setEditedHook(std::function<void(int)> hook) {
    // Replaces the previous hook; an empty function switches notification off.
    editedHook() = std::move(hook);
}

void notifyEdited(int node) {
    if (editedHook()) {
        editedHook()(node);
    }
}

void setTimeHook(std::function<void(double)> hook) {
    timeHook() = std::move(hook);
}

// Leaves the session's time alone and only passes the wish to the hook; without one nothing
// happens.
void requestTime(double seconds) {
    if (timeHook()) {
        timeHook()(seconds);
    }
}

}  // namespace Anim
