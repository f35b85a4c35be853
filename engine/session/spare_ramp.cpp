#include "session/spare_ramp.h"

#include "nodes/params/builders.h"

namespace zv {

params::Template spareRampTemplate(std::string_view name, std::string_view label, bool color) {
    const TrackedString rampName(name);
    const TrackedString rampLabel(label);
    // Built in a scratch list as operators build theirs; the template leaves
    // without its instances, which the node's list creates when it adds it.
    params::ParmsList scratch;
    params::ParmHandle ramp;
    if (color) {
        const params::ColorRampDefaultKey keys[kSpareRampKeys] = {{0.0, 0.0, 0.0, 0.0, params::kRampLinear},
                                                                  {1.0, 1.0, 1.0, 1.0, params::kRampLinear}};
        ramp = params::addColorRampParm(scratch, rampName.c_str(), rampLabel.c_str(), keys, kSpareRampKeys);
    } else {
        const params::Ramp::Key keys[kSpareRampKeys] = {{0.0, 0.0, params::kRampLinear},
                                                        {1.0, 1.0, params::kRampLinear}};
        ramp =
            params::addRampParm(scratch, rampName.c_str(), rampLabel.c_str(), keys, kSpareRampKeys, 0.0, 1.0);
    }
    params::Template out = *ramp.tmpl;
    out.childCount = 0;
    return out;
}

}  // namespace zv
