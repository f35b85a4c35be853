// The node model base and the model registry.
#include <gtest/gtest.h>

#include <QImage>

#include "graph_fixture.h"
#include "nodeeditor/style_collection.h"

namespace nodegraph::test {
namespace {

// Registers under the name of TestModel, in another category.
class Impostor : public TestModel {};

TEST(DelegateModelTest, BaseDefaults) {
    TestModel model;
    // By default an output may feed several connections while an input takes one. Index 3 shows
    // that the input answer does not depend on a low port number.
    EXPECT_EQ(model.portConnectionPolicy(PortType::Out, 0), ConnectionPolicy::Many);
    EXPECT_EQ(model.portConnectionPolicy(PortType::In, 3), ConnectionPolicy::One);
    EXPECT_FALSE(model.resizable());
    EXPECT_EQ(model.validationState().state, NodeValidationState::Valid);
    EXPECT_TRUE(model.validationState().message.isEmpty());
    // An empty QString can also be null. The default message has to be empty but not null, so both
    // are checked.
    EXPECT_FALSE(model.validationState().message.isNull());
    EXPECT_EQ(model.processingStatus(), NodeProcessingStatus::NoStatus);
    EXPECT_TRUE(model.processingStatusIcon().isNull());
    // The qualified call bypasses virtual dispatch and tests the base class's own output, which
    // holds just the name the model reports.
    EXPECT_EQ(model.NodeDelegateModel::save(), QJsonObject({{"model-name", "test"}}));
}

TEST(DelegateModelTest, StatusIconsComeFromTheModelsOwnStyle) {
    TestModel first;
    TestModel second;
    first.setNodeProcessingStatus(NodeProcessingStatus::Failed);
    // Kept as an image so that later status changes can be compared with it pixel by pixel.
    QImage const failed = first.processingStatusIcon().toImage();
    EXPECT_EQ(failed.size(), QSize(64, 64));
    EXPECT_EQ(failed, StyleCollection::nodeStyle().statusFailed.pixmap(64).toImage());
    first.setNodeProcessingStatus(NodeProcessingStatus::Empty);
    EXPECT_NE(first.processingStatusIcon().toImage(), failed);

    QPixmap red(64, 64);
    red.fill(Qt::red);
    // The icon is replaced on the first model alone. The second then enters the same status and
    // must not show red, which proves that the styles are not shared.
    first.setStatusIcon(NodeProcessingStatus::Empty, red);
    EXPECT_EQ(first.processingStatusIcon().toImage().pixelColor(32, 32), QColor(Qt::red));
    second.setNodeProcessingStatus(NodeProcessingStatus::Empty);
    EXPECT_NE(second.processingStatusIcon().toImage().pixelColor(32, 32), QColor(Qt::red));

    // A status forced in as the number 7 must give a null pixmap, not the red icon left from the
    // status before.
    first.setNodeProcessingStatus(static_cast<NodeProcessingStatus>(7));
    EXPECT_TRUE(first.processingStatusIcon().isNull());
}

TEST(DelegateModelTest, RegistryKeepsTheFirstRegistration) {
    NodeDelegateModelRegistry registry;
    registry.registerModel<TestModel>("Basic");
    // This has the same name as the first registration, so it must be ignored completely: neither
    // its type nor its category "Other" may appear below.
    registry.registerModel<Impostor>("Other");
    registry.registerModel<WideModel>("Wide");
    EXPECT_EQ(registry.registeredModelsCategoryAssociation().at("test"), "Basic");
    EXPECT_EQ(registry.categories(), (std::set<QString>{"Basic", "Wide"}));
    EXPECT_EQ(dynamic_cast<Impostor*>(registry.create("test").get()), nullptr);

    auto first = registry.create("wide");
    auto second = registry.create("wide");
    ASSERT_NE(first, nullptr);
    // Every node needs its own delegate, so two calls must return two objects.
    EXPECT_NE(first.get(), second.get());
    // Models are looked up by their name "wide". "Wide" is the category and must not match.
    EXPECT_EQ(registry.create("Wide"), nullptr);
}

}  // namespace
}  // namespace nodegraph::test
