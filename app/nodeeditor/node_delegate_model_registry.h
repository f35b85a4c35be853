#pragma once

// Node models made by name; each registered name belongs to one category.
#include <QString>
#include <functional>
#include <memory>
#include <set>
#include <unordered_map>

#include "nodeeditor/node_delegate_model.h"

namespace nodegraph {

class NodeDelegateModelRegistry {
public:
    using RegistryItemPtr = std::unique_ptr<NodeDelegateModel>;
    using RegistryItemCreator = std::function<RegistryItemPtr()>;
    using RegisteredModelCreatorsMap = std::unordered_map<QString, RegistryItemCreator>;
    using RegisteredModelsCategoryMap = std::unordered_map<QString, QString>;
    using CategoriesSet = std::set<QString>;

    // Registers T under the name its model gives; the first registration of a name holds.
    // Every model is made with a copy of args.
    template <typename T, typename... Args>
    void registerModel(QString const& category, Args... args) {
        RegistryItemCreator creator = [args...] {
            return std::make_unique<T>(args...);
        };
        QString const name = creator()->name();
        if (registeredItemCreators_.count(name) != 0) {
            return;
        }
        registeredItemCreators_[name] = std::move(creator);
        categories_.insert(category);
        registeredModelsCategory_[name] = category;
    }

    // A new model, or null when no creator is registered under the name.
    std::unique_ptr<NodeDelegateModel> create(QString const& modelName);

    RegisteredModelCreatorsMap const& registeredModelCreators() const { return registeredItemCreators_; }
    RegisteredModelsCategoryMap const& registeredModelsCategoryAssociation() const {
        return registeredModelsCategory_;
    }
    CategoriesSet const& categories() const { return categories_; }

private:
    RegisteredModelsCategoryMap registeredModelsCategory_;
    CategoriesSet categories_;
    RegisteredModelCreatorsMap registeredItemCreators_;
};

}  // namespace nodegraph
