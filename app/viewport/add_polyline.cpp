/*
 * Turns added points into parameter edits on one engine node, and reads that node back as guide
 * geometry. appendPoint asks outputPointCount for the number the new point will get, inserts and
 * fills a point entry, picks a polygon entry if no stroke is running, and has updatePattern write
 * the stroke's numbers there. currentPrim_ and strokePoints_ together are the stroke, and
 * endStroke clears both. Parameter records are fetched once per operation and again after an
 * insertion, because new entries bring new parameters.
 */
#include "viewport/add_polyline.h"

#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cstdint>

#include "engine/capi.h"
#include "engine/engine_interface.h"

namespace zorvan3DView {

namespace {

std::string instanceName(const char* prefix, int instance) {
    return prefix + std::to_string(instance);
}

// A whole decimal int, or none.
std::optional<int> parseInt(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    int value = 0;
    const char* last = bytes.constData() + bytes.size();
    // from_chars accepts no leading blank or plus sign and reports overflow as an error; comparing
    // end with last turns down text such as "12x".
    const auto [end, error] = std::from_chars(bytes.constData(), last, value);
    if (bytes.isEmpty() || error != std::errc() || end != last) {
        return std::nullopt;
    }
    return value;
}

// Runs of consecutive numbers as "a-b", single numbers as they are, separated by spaces.
std::string pattern(const std::vector<int>& points) {
    std::string text;
    for (size_t i = 0; i < points.size();) {
        // The points 4, 5, 6, 9, 4 become "4-6 9 4"; falling sequences are written number by
        // number. The comparison is done in 64 bits so that adding 1 to the largest int cannot
        // overflow.
        size_t j = i;
        while (j + 1 < points.size() &&
               static_cast<int64_t>(points[j + 1]) == static_cast<int64_t>(points[j]) + 1) {
            ++j;
        }
        if (!text.empty()) {
            text += ' ';
        }
        text += std::to_string(points[i]);
        if (j > i) {
            text += '-' + std::to_string(points[j]);
        }
        i = j + 1;
    }
    return text;
}

// Gives null for a missing parameter and also for one of that name that is not a multiparm list.
const ZV_ParmInfo* multiparm(const NodeParms& parms, const std::string& name) {
    const ZV_ParmInfo* parm = parms.find(name);
    return parm != nullptr && parm->type == ZV_PARMTYPE_MULTIPARMLIST ? parm : nullptr;
}

}  // namespace

unsigned AddPolyline::session() const {
    return engine_->getSession();
}

void AddPolyline::setNode(int nodeId) {
    // The stroke's point numbers and entry number only have meaning within the old node, so they
    // are dropped before the id changes.
    if (nodeId != nodeId_) {
        endStroke();
        nodeId_ = nodeId;
    }
}

void AddPolyline::finish() {
    endStroke();
}

// Clears only the tool's own record; the entries already written stay in the node. A currentPrim_
// of -1 makes the next appendPoint choose a polygon entry.
void AddPolyline::endStroke() {
    currentPrim_ = -1;
    strokePoints_.clear();
}

NodeParms AddPolyline::fetchParms() const {
    return NodeParms::fetch(session(), nodeId_);
}

std::optional<ZV_ParmInfo> AddPolyline::findParm(const std::string& name) const {
    const NodeParms parms = fetchParms();
    if (const ZV_ParmInfo* parm = parms.find(name)) {
        // Returned as a copy because the fetched records end with this function.
        return *parm;
    }
    return std::nullopt;
}

int AddPolyline::intValue(const ZV_ParmInfo& parm) const {
    return CApi(session()).intValue(nodeId_, parm.intValueStart).value_or(0);
}

void AddPolyline::setInt(const std::string& name, int value) {
    setInt(fetchParms(), name, value);
}

void AddPolyline::setInt(const NodeParms& parms, const std::string& name, int value) {
    // A name the node does not have is skipped silently.
    if (const ZV_ParmInfo* parm = parms.find(name)) {
        const int32_t v = value;
        zvSetParmIntValues(session(), nodeId_, &v, parm->intValueStart, 1);
    }
}

QString AddPolyline::stringValue(const ZV_ParmInfo& parm) const {
    return CApi(session()).stringValue(nodeId_, parm.stringValueStart);
}

int AddPolyline::outputPointCount() {
    return outputPointCount(fetchParms());
}

int AddPolyline::outputPointCount(const NodeParms& parms) {
    // Every point kept and no polygons added: the output's points are the input's and the node's own.
    struct Saved {
        const ZV_ParmInfo* parm;
        int value;
    };
    const std::pair<const char*, int> overrides[] = {
        {"keep", 1}, {"remove", 0}, {"switcher1", 1}, {"add", 3}};
    // Holds pointers into parms together with the old values, so parms must outlive the restore
    // loop. A return between the overrides and that loop would leave the node with the temporary
    // settings.
    std::vector<Saved> saved;
    for (const auto& [name, value] : overrides) {
        if (const ZV_ParmInfo* parm = parms.find(name)) {
            saved.push_back({parm, intValue(*parm)});
            const int32_t v = value;
            zvSetParmIntValues(session(), nodeId_, &v, parm->intValueStart, 1);
        }
    }
    const ZV_ParmInfo* group = parms.find("group");
    QString groupText;
    if (group != nullptr) {
        groupText = stringValue(*group);
        zvSetParmStringValue(session(), nodeId_, "", group->id, 0);
    }
    // Cooks with the overrides in place, since the count has to come from that result and not from
    // the node's usual output.
    engine_->cookNode(nodeId_);
    int count = 0;
    // The largest point count among the parts is taken; without parts the result is 0.
    for (const ZV_PartInfo& part : CApi(session()).parts(nodeId_)) {
        count = std::max(count, static_cast<int>(part.pointCount));
    }
    for (const Saved& s : saved) {
        const int32_t v = s.value;
        zvSetParmIntValues(session(), nodeId_, &v, s.parm->intValueStart, 1);
    }
    if (group != nullptr) {
        zvSetParmStringValue(session(), nodeId_, groupText.toUtf8().constData(), group->id, 0);
    }
    return count;
}

bool AddPolyline::appendPoint(float x, float y, float z) {
    NodeParms parms = fetchParms();
    const ZV_ParmInfo* points = multiparm(parms, "points");
    if (points == nullptr) {
        return false;
    }
    // Measured before the insertion: if the output holds 5 points, numbered 0 to 4, the new one
    // will be number 5.
    const int p = outputPointCount(parms);
    // One past the last entry: with first number 1 and 3 entries, the new one is 4 and its
    // parameters are usept4 and pt4.
    const int instance = points->firstInstanceNumber + intValue(*points);
    if (zvInsertMultiparmInstance(session(), nodeId_, points->id, instance) != ZV_RESULT_SUCCESS) {
        return false;
    }
    // The new entry's parameters are found only in fresh records. Pointers taken from the old
    // ones, such as points, must not be used after this.
    parms = fetchParms();
    setInt(parms, instanceName("usept", instance), 1);
    if (const ZV_ParmInfo* position = parms.find(instanceName("pt", instance))) {
        const float xyz[3] = {x, y, z};
        zvSetParmFloatValues(session(), nodeId_, xyz, position->floatValueStart, 3);
    }
    if (currentPrim_ < 0) {
        setInt(parms, "switcher1", 0);
        const ZV_ParmInfo* prims = multiparm(parms, "prims");
        if (prims == nullptr) {
            return false;
        }
        const int m = intValue(*prims);
        const int next = prims->firstInstanceNumber + m;
        // A last polygon entry with a blank pattern is reused instead of adding another behind it.
        // With first number 1 and 2 entries, next is 3 and prim2 is the one examined.
        const ZV_ParmInfo* last = m >= 1 ? parms.find(instanceName("prim", next - 1)) : nullptr;
        int k = next;
        if (last != nullptr && stringValue(*last).trimmed().isEmpty()) {
            k = next - 1;
        } else {
            if (zvInsertMultiparmInstance(session(), nodeId_, prims->id, next) != ZV_RESULT_SUCCESS) {
                return false;
            }
            parms = fetchParms();
        }
        currentPrim_ = k;
        // The flag stays 0 even for strokes that end up closed, because close() repeats the first
        // point number instead.
        setInt(parms, instanceName("closed", k), 0);
    }
    strokePoints_.push_back(p);
    return updatePattern(parms);
}

bool AddPolyline::updatePattern() {
    return updatePattern(fetchParms());
}

bool AddPolyline::updatePattern(const NodeParms& parms) {
    const ZV_ParmInfo* prim = parms.find(instanceName("prim", currentPrim_));
    if (prim == nullptr) {
        return false;
    }
    // The whole pattern is written again each time, so runs can grow: "4" becomes "4-5" once point
    // 5 follows.
    return zvSetParmStringValue(session(), nodeId_, pattern(strokePoints_).c_str(), prim->id, 0) ==
           ZV_RESULT_SUCCESS;
}

bool AddPolyline::close() {
    if (currentPrim_ < 0 || strokePoints_.empty()) {
        return false;
    }
    // A stroke of 4, 5, 6 is written as "4-6 4". The stroke ends afterwards even when the write
    // fails.
    strokePoints_.push_back(strokePoints_.front());
    const bool written = updatePattern();
    endStroke();
    return written;
}

zorvan3DView::OGLView::Guide AddPolyline::guide() {
    zorvan3DView::OGLView::Guide guide;
    const NodeParms parms = fetchParms();
    const ZV_ParmInfo* points = multiparm(parms, "points");
    if (points == nullptr) {
        return guide;
    }
    const int first = points->firstInstanceNumber;
    const int count = intValue(*points);
    for (int i = first; i < first + count; ++i) {
        // Only a usept that reads 0 leaves the entry out; an entry without that parameter counts
        // as enabled.
        if (const ZV_ParmInfo* use = parms.find(instanceName("usept", i));
            use != nullptr && intValue(*use) == 0) {
            continue;
        }
        std::vector<float> xyz(3, 0.0f);
        if (const ZV_ParmInfo* position = parms.find(instanceName("pt", i)); position != nullptr) {
            // A position that cannot be read falls back to the origin, so the point still takes
            // its place and later indices do not shift.
            xyz = CApi(session()).floatValues(nodeId_, position->floatValueStart, 3).value_or(xyz);
        }
        guide.points.push_back({xyz[0], xyz[1], xyz[2]});
    }
    const int64_t n = static_cast<int64_t>(guide.points.size());
    // Leaves before outputPointCount, which would cook the node for nothing.
    if (n == 0) {
        return guide;
    }
    // The node's own points are the last n of its output.
    const int64_t total = outputPointCount(parms);
    // Maps output numbers to guide indices: with 10 output points and 3 of them the node's own,
    // lowest is 7 and highest is 9, so number 8 is index 1.
    const int64_t lowest = total - n;
    const int64_t highest = total - 1;
    const ZV_ParmInfo* prims = multiparm(parms, "prims");
    if (prims == nullptr) {
        return guide;
    }
    const int primFirst = prims->firstInstanceNumber;
    const int primCount = intValue(*prims);
    for (int k = primFirst; k < primFirst + primCount; ++k) {
        const ZV_ParmInfo* prim = parms.find(instanceName("prim", k));
        if (prim == nullptr) {
            continue;
        }
        std::vector<int> indices;
        for (const QString& piece : stringValue(*prim).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // A single number has the same front and back and is walked as a run of one. A leading
            // minus leaves an empty first end, which parseInt rejects.
            const QStringList ends = piece.split(QLatin1Char('-'));
            if (ends.size() > 2) {
                continue;
            }
            const std::optional<int> a = parseInt(ends.front());
            const std::optional<int> b = parseInt(ends.back());
            if (!a || !b) {
                continue;
            }
            // Only the numbers of the node's own points are walked, in the piece's direction.
            if (*a <= *b) {
                // Clamping bounds the work however long the written run is: with own points 7 to
                // 9, "5-8" gives indices 0 and 1. The 64-bit counter can step past the largest
                // int.
                for (int64_t v = std::max<int64_t>(*a, lowest); v <= std::min<int64_t>(*b, highest); ++v) {
                    indices.push_back(static_cast<int>(v - lowest));
                }
            } else {
                // A falling piece keeps its order: "9-7" gives 2, 1, 0 for the same points.
                for (int64_t v = std::min<int64_t>(*a, highest); v >= std::max<int64_t>(*b, lowest); --v) {
                    indices.push_back(static_cast<int>(v - lowest));
                }
            }
        }
        // Both lists grow together, so an index into primitives also fits closed. A polygon that
        // uses none of the node's own points is left out.
        if (!indices.empty()) {
            const ZV_ParmInfo* closed = parms.find(instanceName("closed", k));
            guide.primitives.push_back(std::move(indices));
            guide.closed.push_back(closed != nullptr && intValue(*closed) != 0);
        }
    }
    return guide;
}

}  // namespace zorvan3DView
