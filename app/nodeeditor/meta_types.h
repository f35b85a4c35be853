#pragma once

namespace nodegraph {

// Registers the editor's types with Qt's meta-type system; safe to call repeatedly.
void registerMetaTypes();

}  // namespace nodegraph
