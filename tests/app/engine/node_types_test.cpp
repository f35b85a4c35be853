/*
 * Checks the registry of node types: the names and categories it holds, the model class created
 * for a name, and the icon for each type. The first tests need no engine, since the registry is
 * filled with a null context. The later ones run in an engine session and check that registering
 * and probing leave it empty, while creating a model adds a node to it.
 */
#include <QSet>
#include <QStringList>

#include "engine/creatable_types.h"
#include "engine/node_types.h"
#include "engine_session.h"
#include "nodeeditor/app_style.h"

namespace {

nodegraph::NodeDelegateModelRegistry registeredTypes(NodeModelContext* context = nullptr) {
    nodegraph::NodeDelegateModelRegistry registry;
    registerNodeTypes(registry, context);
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
    // Both totals are exact, so adding or removing a type or a category means changing them here
    // too.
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
        // The comparison is exact, so the strings in the table must match the registered ones
        // letter for letter. A missing type makes at() throw.
        EXPECT_EQ(category.at(QString::fromLatin1(c.type)), QString::fromLatin1(c.category)) << c.type;
    }
}

TEST(NodeTypes, CreatesByTheExactName) {
    nodegraph::NodeDelegateModelRegistry registry = registeredTypes();
    std::unique_ptr<nodegraph::NodeDelegateModel> box = registry.create(QStringLiteral("box"));
    ASSERT_NE(dynamic_cast<BoxNode*>(box.get()), nullptr);
    EXPECT_EQ(box->name(), QStringLiteral("box"));
    EXPECT_EQ(box->caption(), QStringLiteral("box"));
    // Lookup is case-sensitive, and a name that is not registered gives null instead of a model.
    EXPECT_EQ(registry.create(QStringLiteral("Box")), nullptr);
    EXPECT_NE(dynamic_cast<SubnetInputNode*>(registry.create(QStringLiteral("subnetinput")).get()), nullptr);
}

TEST(NodeTypes, EveryTypeHasAnIcon) {
    // The temporary registry is gone before the loop body runs, but the list holds its own
    // strings.
    for (QString const& name : typeNames(registeredTypes())) {
        EXPECT_FALSE(nodegraph::zorvanStyle::nodeIconPath(name).isNull()) << name.toStdString();
    }
}

using EngineTypes = EngineSession;

TEST_F(EngineTypes, PrototypesBeforeTheEngineIsPublishedTouchNothing) {
    // Registration happens with no engine in the context. The registry keeps the context itself,
    // so setting the engine afterwards is enough for models created from then on.
    models.engine = nullptr;
    nodegraph::NodeDelegateModelRegistry registry = registeredTypes(&models);
    EXPECT_TRUE(engine.allNodes().empty());
    models.engine = &engine;
    const std::unique_ptr<nodegraph::NodeDelegateModel> geo = registry.create(QStringLiteral("geo"));
    ASSERT_NE(dynamic_cast<ObjGeoNode*>(geo.get()), nullptr);
    EXPECT_GE(static_cast<ObjGeoNode*>(geo.get())->nodeId(), 1) << "models made later bind to the engine";
    EXPECT_EQ(engine.allNodes().size(), 1u);
}

TEST_F(EngineTypes, ProbeTellsObjectsFromOperators) {
    CreatableTypes const creatable = probeCreatableTypes(typeNames(registeredTypes()));
    EXPECT_TRUE(creatable.atRoot.contains(QStringLiteral("geo")));
    EXPECT_FALSE(creatable.atRoot.contains(QStringLiteral("box")));
    EXPECT_TRUE(creatable.insideGeo.contains(QStringLiteral("box")));
    EXPECT_FALSE(creatable.insideGeo.contains(QStringLiteral("geo")));
    EXPECT_FALSE(creatable.atRoot.contains(QStringLiteral("subnetinput")));
    // The probe must leave no trial nodes in the session.
    EXPECT_TRUE(engine.allNodes().empty());
}

}  // namespace
