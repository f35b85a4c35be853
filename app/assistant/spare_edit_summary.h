// The review text of one prepared spare-parameter change.
#pragma once

#include <QString>

#include "assistant/spare_edit.h"

namespace graphassistant {

// "node · name\nbefore → after" with the range, label, default and current value lines.
QString spareChangeSummary(const SpareChange& change);

}  // namespace graphassistant
