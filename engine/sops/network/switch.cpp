/*
 * Passes one connected input through: cookedInput turns the parameter into an input index or -1,
 * and cook either copies that input or resets the output to an empty geometry.
 */
#include "sops/network/switch.h"

#include <algorithm>

#include "nodes/params/builders.h"
#include "nodes/params/parm_reads.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

constexpr int kInputs = 10;
constexpr const char* kInput = "input";

void declareParms(params::ParmsList& list) {
    const int zero[] = {0};
    params::addIntParm(list, kInput, "Select Input", zero, 1).setRange(0, 10, 1, 0);
}

// Raising negative values to 0 lets cookedInput use the selection as an index without a lower
// check.
int64_t readSelection(const params::ParmsList& list) {
    return std::max<int64_t>(params::readInt(list, kInput), 0);
}

}  // namespace

Switch::Switch(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, kInputs, 1) {
    declareParms(parms());
}

int Switch::cookedInput() const {
    int last = -1;
    for (int n = 0; n < inputCount(); ++n) {
        if (inputs()[n].source) {
            last = n;
        }
    }
    if (last < 0) {
        return -1;
    }
    const int64_t selected = readSelection(parms());
    // With inputs 0 and 3 connected, a selection of 7 becomes 3, while 2 names a gap and gives -1,
    // not the nearest connected input.
    if (selected > last) {
        return last;
    }
    return inputs()[selected].source ? static_cast<int>(selected) : -1;
}

void Switch::cook() {
    const int input = cookedInput();
    if (input >= 0) {
        copyInputGeometry(*this, input);
    } else {
        geo::Detail& out = writableOutput();
        out = geo::Detail(out.strings());
    }
    countCook();
}

TrackedPtr<NodeBase> makeSwitch(const NodeArgs& args) {
    return makeSopNode<Switch>(args);
}

}  // namespace zv
