/*
 * Collects the keys of one ramp by walking the node's flat record list and sorting the ramp's
 * child records into keys by instance number. The end of each child's name decides which member it
 * fills, and the value's index and parameter id are kept beside the value so that later edits can
 * address the engine directly. Reads that fail leave a default.
 */
#include "params/ramp_keys.h"

#include <QHash>
#include <vector>

#include "engine/capi.h"

namespace ParamsPanel {

RampKeys readRampKeys(unsigned session, int node, const std::vector<ZV_ParmInfo>& records,
                      const ZV_ParmInfo& ramp) {
    RampKeys result;
    // Maps an instance number to an index in result.keys; an index stays valid when push_back
    // moves the vector's storage, a pointer would not.
    QHash<int, size_t> byInstance;
    const bool isColor = ramp.rampKind == 1;
    const CApi api(session);
    for (const ZV_ParmInfo& record : records) {
        if (record.isInstanceChild == 0 || record.parentId != ramp.id) {
            continue;
        }
        auto found = byInstance.constFind(record.instanceNumber);
        if (found == byInstance.constEnd()) {
            RampKey key;
            key.instance = record.instanceNumber;
            result.keys.push_back(key);
            found = byInstance.insert(record.instanceNumber, result.keys.size() - 1);
        }
        // Taken only after the push_back above, since growing the vector would invalidate the
        // reference.
        RampKey& key = result.keys[found.value()];
        const QString name = api.text(record.nameHandle);
        if (name.endsWith(QLatin1String("pos"))) {
            key.pos = api.floatValue(node, record.floatValueStart).value_or(0.0f);
            key.posIndex = record.floatValueStart;
            key.posParm = {record.id, name};
        } else if (name.endsWith(QLatin1String("value"))) {
            key.value = api.floatValue(node, record.floatValueStart).value_or(0.0f);
            key.valueIndex = record.floatValueStart;
            key.valueParm = {record.id, name};
        } else if (isColor && name.endsWith(QLatin1Char('c')) && record.size >= 3) {
            const std::vector<float> rgb =
                api.floatValues(node, record.floatValueStart, 3).value_or(std::vector<float>(3, 0.0f));
            for (int c = 0; c < 3; ++c) {
                key.color[c] = rgb[static_cast<size_t>(c)];
            }
            key.colorIndex = record.floatValueStart;
            key.colorParm = {record.id, name};
        } else if (name.endsWith(QLatin1String("interp"))) {
            key.interp = api.intValue(node, record.intValueStart).value_or(1);
            key.interpIndex = record.intValueStart;
            key.interpParm = {record.id, name};
            // Filled once: later keys skip the menu query as soon as labels exist.
            if (result.interpLabels.isEmpty()) {
                for (const CApi::MenuItem& item : api.menuItems(node, record)) {
                    result.interpLabels.append(item.label);
                }
            }
        }
    }
    return result;
}

}  // namespace ParamsPanel
