// The value slider beside a single-component numeric field. It writes formatted values into
// the field, whose own commit stores them, and follows the field's text.
#pragma once

#include <zorvan.h>

#include <functional>

class QLineEdit;
class QSlider;

namespace ParamsPanel {

// The span of the slider: UI bounds, else hard bounds, else 0 to 10 (integers) or 0 to 1;
// a span that is not positive becomes lo to lo + 1.
void sliderRange(const ZV_ParmInfo& info, double& lo, double& hi);

// A new slider without parent kept in step with field; value gives the parameter's current
// value while the field holds no number (may be empty).
QSlider* attachSlider(QLineEdit* field, const ZV_ParmInfo& info, std::function<double()> value);

}  // namespace ParamsPanel
