// Running a node's cook the way the cook driver records its failures.
#pragma once

#include "nodes/node_base.h"

namespace zv {

// Cooks the node: a geometry operator that uses its set geometry copies it
// (SopNode::cookFromSetGeometry), any other node runs cook(), with the
// node's stop current on this thread (CookStopScope). A thrown
// CookError becomes the node's error message with its text ("Cook error"
// when the text is null or empty), a failed allocation the error message
// "Out of memory." (a geometry operator's output is emptied), any other
// exception the error message "Cook failed"; the exception then passes on.
void runCook(NodeBase& node);

}  // namespace zv
