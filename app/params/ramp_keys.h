// Reading the keys of a ramp parameter from the node's parameter records.
#pragma once

#include <zorvan.h>

#include <QList>
#include <QString>
#include <vector>

#include "params/ramp_key.h"

namespace ParamsPanel {

struct RampKeys {
    std::vector<RampKey> keys;    // in the engine's instance order
    QList<QString> interpLabels;  // the interpolation menu of the first key met
};

// The keys of ramp (its record, ramp kind 0 float or 1 colour) among records, all
// of the node's parameter records in list order.
RampKeys readRampKeys(unsigned session, int node, const std::vector<ZV_ParmInfo>& records,
                      const ZV_ParmInfo& ramp);

}  // namespace ParamsPanel
