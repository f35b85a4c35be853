// A node's interface as text: its inputs and outputs with their labels, then
// its parameter templates, one block per template in list order (multiparm
// child templates nested under their multiparm), with the parameter's values
// where they are not the template's defaults. A field at its fresh value is
// left out; a template's place among its siblings is its block's order, so
// its child index is not written.
#pragma once

#include <string>

#include "nodes/node_base.h"

namespace zv::test {

std::string interfaceText(const NodeBase& node);

}  // namespace zv::test
