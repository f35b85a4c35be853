// Opening a network in the node editor: the graph model loads a document of n nodes wired
// in chains, the scene builds its items, and the whole network is painted once into an
// image. Compare n = 10000 with n = 1000: the cost should grow about linearly.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <memory>

#include "nodeeditor/connection_json.h"
#include "nodeeditor/data_flow_graph_model.h"
#include "nodeeditor/data_flow_graphics_scene.h"
#include "nodeeditor/node_data.h"
#include "nodeeditor/node_delegate_model.h"
#include "nodeeditor/node_delegate_model_registry.h"
#include "nodeeditor/style_collection.h"

namespace {

class BenchData : public nodegraph::NodeData {
public:
    nodegraph::NodeDataType type() const override { return {"geometry", "Geometry"}; }
};

class BenchModel : public nodegraph::NodeDelegateModel {
public:
    QString name() const override { return "op"; }
    QString caption() const override { return "Operator"; }
    unsigned int nPorts(nodegraph::PortType portType) const override {
        return portType == nodegraph::PortType::In ? 2 : 1;
    }
    nodegraph::NodeDataType nodeDataType(nodegraph::PortType, nodegraph::PortIndex) const override {
        return BenchData().type();
    }
    void setInData(std::shared_ptr<nodegraph::NodeData>, nodegraph::PortIndex const) override {}
    std::shared_ptr<nodegraph::NodeData> outData(nodegraph::PortIndex const) override {
        return std::make_shared<BenchData>();
    }
    QWidget* embeddedWidget() override { return nullptr; }
};

// n nodes on a grid, in chains of ten: node i feeds input 0 of node i + 1.
QJsonObject networkDocument(int n) {
    QJsonArray nodes;
    QJsonArray connections;
    for (int i = 0; i < n; ++i) {
        nodes.append(QJsonObject{{"id", i},
                                 {"internal-data", QJsonObject{{"model-name", "op"}}},
                                 {"position", QJsonObject{{"x", (i / 10) * 160.0}, {"y", (i % 10) * 90.0}}}});
        if (i % 10 != 9 && i + 1 < n) {
            connections.append(
                nodegraph::connectionToJson({nodegraph::NodeId(i), 0, nodegraph::NodeId(i + 1), 0}));
        }
    }
    return QJsonObject{{"nodes", nodes}, {"connections", connections}};
}

void BM_OpenNetwork(benchmark::State& state) {
    int const n = static_cast<int>(state.range(0));
    auto registry = std::make_shared<nodegraph::NodeDelegateModelRegistry>();
    registry->registerModel<BenchModel>("Operators");
    QJsonObject const document = networkDocument(n);
    QImage image(1600, 900, QImage::Format_ARGB32_Premultiplied);
    // As the main window sets it: no drop shadow, opaque nodes.
    nodegraph::NodeStyle style = nodegraph::StyleCollection::nodeStyle();
    style.shadowEnabled = false;
    style.opacity = 1.0f;
    nodegraph::StyleCollection::setNodeStyle(style);

    for (auto _ : state) {
        nodegraph::DataFlowGraphModel model(registry);
        model.load(document);
        nodegraph::DataFlowGraphicsScene scene(model);
        image.fill(Qt::black);
        QPainter painter(&image);
        scene.render(&painter, QRectF(image.rect()), scene.itemsBoundingRect());
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
        benchmark::ClobberMemory();
    }
    state.counters["nodes"] = n;
}

BENCHMARK(BM_OpenNetwork)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
