/*
 * Adds a spare parameter to a node. The record is turned into a template, then the folder and the
 * name are checked, and only after that does the parameter list change, under the channels lock. A
 * refusal therefore leaves the list as it was, with a message that tells why.
 */
#include "session/session.h"

#include "session/spare_names.h"
#include "session/spare_ramp.h"
#include "session/spare_template.h"

namespace zv {

Result Session::addSpareParm(int32_t id, const SpareParmTemplate& spare, int32_t parentFolder,
                             int32_t* outIndex) {
    NodeBase* node = getNode(id);
    if (!node) {
        return Result::InvalidNode;
    }
    const auto refuse = [this](std::string_view message) {
        setLastApiMessage(message);
        return Result::InvalidArgument;
    };
    if (id <= 0 || node->isSubnetInput()) {
        return refuse("This node cannot have spare parameters.");
    }

    params::Template t;
    TrackedString refusal;
    if (!spareTemplateFromRecord(spare, t, refusal)) {
        return refuse(refusal);
    }
    params::ParmsList& parms = node->parms();
    if (!parms.canHoldSpare(parentFolder)) {
        return refuse(
            "Spare parameters can be added only to the root or to a folder outside multiparm instances.");
    }
    // The index is -1 because the parameter is not in the list yet.
    const SpareNameClash clash = spareNameClash(parms, t, t.name, -1);
    if (clash != SpareNameClash::None) {
        return refuse(spareNameClashMessage(clash, t.name));
    }

    // Read now, because t is moved from below.
    const bool ramp = t.type == params::kTypeMultiparm;
    int32_t index = -1;
    {
        std::lock_guard lock(channels_.mutex());
        index = parms.addSpare(std::move(t), parentFolder);
        // A ramp gets its first keys under the same lock that adds it.
        if (ramp) {
            parms.setInstanceCount(index, kSpareRampKeys);
        }
    }
    channels_.onParmsAdded();
    if (outIndex) {
        *outIndex = index;
    }
    setLastApiMessage("Spare parameter added");
    return Result::Success;
}

}  // namespace zv
