/*
 * Looks a creator up by model name and runs it; find() keeps unknown names from being inserted.
 */
#include "nodeeditor/node_delegate_model_registry.h"

namespace nodegraph {

std::unique_ptr<NodeDelegateModel> NodeDelegateModelRegistry::create(QString const& modelName) {
    auto const it = registeredItemCreators_.find(modelName);
    if (it == registeredItemCreators_.end()) {
        return nullptr;
    }
    return it->second();
}

}  // namespace nodegraph
