#include <QSet>
#include <QStringList>

#include "engine/creatable_types.h"
#include "engine/node_types.h"
#include "engine_session.h"
#include "nodeeditor/app_style.h"

namespace {

nodegraph::NodeDelegateModelRegistry registeredTypes() {
    nodegraph::NodeDelegateModelRegistry registry;
    registerNodeTypes(registry);
    return registry;
}

QStringList typeNames(nodegraph::NodeDelegateModelRegistry const& registry) {
    QStringList names;
    for (auto const& entry : registry.registeredModelCreators()) {
        names.append(entry.first);
    }
    return names;
}

TEST(NodeTypes, SeventySixNamesInFourteenCategories) {
    nodegraph::NodeDelegateModelRegistry const registry = registeredTypes();
    EXPECT_EQ(registry.registeredModelCreators().size(), 76u);
    EXPECT_EQ(registry.categories().size(), 14u);
    auto const& category = registry.registeredModelsCategoryAssociation();
    struct Case {
        const char* type;
        const char* category;
    };
    for (Case const c :
         {Case{"object_merge", "IO"}, Case{"file", "IO"}, Case{"texture", "UV"}, Case{"maps_baker", "UV"},
          Case{"scatter", "Particels"}, Case{"pointsfromvolume", "Particels"}, Case{"geo", "Subnetwork"},
          Case{"subnetinput", "Subnetwork"}, Case{"hlight", "Lights and Cameras"},
          Case{"polyreduce", "Topology"}, Case{"color_gradient", "Attributes"}}) {
        EXPECT_EQ(category.at(QString::fromLatin1(c.type)), QString::fromLatin1(c.category)) << c.type;
    }
}

TEST(NodeTypes, PrototypesWithoutEngineTouchNothing) {
    NodeDataModel::s_existing_node_id = 7;
    nodegraph::NodeDelegateModelRegistry registry = registeredTypes();
    EXPECT_EQ(NodeDataModel::s_existing_node_id, 7);
    NodeDataModel::s_existing_node_id = -1;
    std::unique_ptr<nodegraph::NodeDelegateModel> box = registry.create(QStringLiteral("box"));
    ASSERT_NE(dynamic_cast<BoxNode*>(box.get()), nullptr);
    EXPECT_EQ(box->name(), QStringLiteral("box"));
    EXPECT_EQ(box->caption(), QStringLiteral("box"));
    EXPECT_EQ(registry.create(QStringLiteral("Box")), nullptr);
    EXPECT_NE(dynamic_cast<SubnetInputNode*>(registry.create(QStringLiteral("subnetinput")).get()), nullptr);
}

TEST(NodeTypes, EveryTypeHasAnIcon) {
    for (QString const& name : typeNames(registeredTypes())) {
        EXPECT_FALSE(zorvanStyle::nodeIconPath(name).isNull()) << name.toStdString();
    }
}

using EngineTypes = EngineSession;

TEST_F(EngineTypes, ProbeTellsObjectsFromOperators) {
    s_model_engine = nullptr;  // the registry is built before the window publishes its engine
    CreatableTypes const creatable = probeCreatableTypes(typeNames(registeredTypes()));
    EXPECT_TRUE(creatable.atRoot.contains(QStringLiteral("geo")));
    EXPECT_FALSE(creatable.atRoot.contains(QStringLiteral("box")));
    EXPECT_TRUE(creatable.insideGeo.contains(QStringLiteral("box")));
    EXPECT_FALSE(creatable.insideGeo.contains(QStringLiteral("geo")));
    EXPECT_FALSE(creatable.atRoot.contains(QStringLiteral("subnetinput")));
    EXPECT_TRUE(engine.allNodes().empty());
}

}  // namespace
