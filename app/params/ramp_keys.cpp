#include "params/ramp_keys.h"

#include <QHash>

#include "params/engine_string.h"

namespace ParamsPanel {

namespace {

double readKeyFloat(unsigned session, int node, int index, double fallback) {
    float value = 0.0f;
    return zvGetParmFloatValues(session, node, &value, index, 1) == ZV_RESULT_SUCCESS ? value : fallback;
}

}  // namespace

RampKeys readRampKeys(unsigned session, int node, const std::vector<ZV_ParmInfo>& records,
                      const ZV_ParmInfo& ramp) {
    RampKeys result;
    QHash<int, size_t> byInstance;
    const bool isColor = ramp.rampKind == 1;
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
        RampKey& key = result.keys[found.value()];
        const QString name = engineString(session, record.nameHandle);
        if (name.endsWith(QLatin1String("pos"))) {
            key.pos = readKeyFloat(session, node, record.floatValueStart, 0.0);
            key.posIndex = record.floatValueStart;
            key.posParm = {record.id, name};
        } else if (name.endsWith(QLatin1String("value"))) {
            key.value = readKeyFloat(session, node, record.floatValueStart, 0.0);
            key.valueIndex = record.floatValueStart;
            key.valueParm = {record.id, name};
        } else if (isColor && name.endsWith(QLatin1Char('c')) && record.size >= 3) {
            float rgb[3] = {0.0f, 0.0f, 0.0f};
            if (zvGetParmFloatValues(session, node, rgb, record.floatValueStart, 3) != ZV_RESULT_SUCCESS) {
                rgb[0] = rgb[1] = rgb[2] = 0.0f;
            }
            for (int c = 0; c < 3; ++c) {
                key.color[c] = rgb[c];
            }
            key.colorIndex = record.floatValueStart;
            key.colorParm = {record.id, name};
        } else if (name.endsWith(QLatin1String("interp"))) {
            int32_t interp = 1;
            if (zvGetParmIntValues(session, node, &interp, record.intValueStart, 1) != ZV_RESULT_SUCCESS) {
                interp = 1;
            }
            key.interp = interp;
            key.interpIndex = record.intValueStart;
            key.interpParm = {record.id, name};
            if (result.interpLabels.isEmpty() && record.choiceCount > 0) {
                std::vector<ZV_ParmChoiceInfo> choices(static_cast<size_t>(record.choiceCount),
                                                       ZV_ParmChoiceInfo{});
                if (zvGetParmChoiceLists(session, node, choices.data(), record.choiceStart,
                                         record.choiceCount) == ZV_RESULT_SUCCESS) {
                    for (const ZV_ParmChoiceInfo& choice : choices) {
                        result.interpLabels.append(engineString(session, choice.labelHandle));
                    }
                }
            }
        }
    }
    return result;
}

}  // namespace ParamsPanel
