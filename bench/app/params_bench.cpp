// The parameter panel: an in-place refresh against a rebuild of the same body (target: at
// most 0.1 of it); one keystroke in Box's Uniform Scale against the engine calls it makes
// (target: at most 3 times); building and refreshing 2,000 spare floats in 20 folders
// against 200 (target: at most 12 times).
#include <benchmark/benchmark.h>
#include <zorvan.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>
#include <string>
#include <vector>

#include "box_session.h"
#include "params/parameter_panel.h"
#include "params/parms_body.h"

namespace {

class Scene : public BoxSession {
public:
    Scene() { cook(); }
    ~Scene() { delete host; }

    void addFloats(int count, int size, int parent) {
        for (int i = 0; i < count; ++i) {
            const std::string name = "f" + std::to_string(next++);
            ZV_SpareParmTemplate t{};
            t.type = ZV_PARMTYPE_FLOAT;
            t.name = name.c_str();
            t.size = size;
            zvAddSpareParm(session, box, &t, parent, nullptr);
        }
    }

    int addFolder() {
        const std::string name = "folder" + std::to_string(next++);
        ZV_SpareParmTemplate t{};
        t.type = ZV_PARMTYPE_FOLDER;
        t.name = name.c_str();
        t.folderType = ZV_PRM_SCRIPT_TYPE_GROUPCOLLAPSIBLE;
        int32_t index = -1;
        zvAddSpareParm(session, box, &t, -1, &index);
        return index;
    }

    // The panel of the box, shown, with a change hook that cooks like the window's.
    QWidget* panel() {
        delete host;
        host = new QWidget;
        host->resize(420, 800);
        auto* layout = new QVBoxLayout(host);
        const unsigned s = session;
        QWidget* area = createParameterPanel(session, box, host,
                                             [s](int node) {
                                                 zvCookNode(s, node, nullptr);
                                                 zvWaitCook(s, node, -1);
                                             },
                                             {}, {});
        layout->addWidget(area);
        host->show();
        QApplication::processEvents();
        return static_cast<QScrollArea*>(area)->widget();
    }

    int next = 0;
    QWidget* host = nullptr;
};

void settle() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_PanelRefresh(benchmark::State& state) {
    Scene scene;
    scene.addFloats(120, 3, -1);
    QWidget* panel = scene.panel();
    for (auto _ : state) {
        refreshParameterPanel(panel);
    }
}
BENCHMARK(BM_PanelRefresh)->Unit(benchmark::kMillisecond);

void BM_PanelRebuild(benchmark::State& state) {
    Scene scene;
    scene.addFloats(120, 3, -1);
    QWidget* panel = scene.panel();
    const std::string path = "/obj/geo1/box1";
    for (auto _ : state) {
        QWidget* body = panel->findChild<QWidget*>(QStringLiteral("ParmsBody"));
        ParamsPanel::replaceParmsBody(body, scene.session, scene.box, QString::fromStdString(path), {});
        settle();
    }
}
BENCHMARK(BM_PanelRebuild)->Unit(benchmark::kMillisecond);

// One keystroke that forms a number in Uniform Scale: commit, cook and refresh.
void BM_UniformScaleKeystroke(benchmark::State& state) {
    Scene scene;
    QWidget* panel = scene.panel();
    QLineEdit* scale = nullptr;
    for (QLineEdit* field : panel->findChildren<QLineEdit*>()) {
        if (field->toolTip() == QStringLiteral("scale")) {
            scale = field;
        }
    }
    if (scale == nullptr) {
        state.SkipWithError("no Uniform Scale field");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        scale->setText((++i % 2) != 0 ? QStringLiteral("2") : QStringLiteral("3"));
    }
}
BENCHMARK(BM_UniformScaleKeystroke)->Unit(benchmark::kMicrosecond);

// The engine calls of that keystroke made directly: the write, the cook and its wait, and the
// refresh's reads of every row (value, expression and key state of each component).
void BM_UniformScaleDirect(benchmark::State& state) {
    Scene scene;
    ZV_NodeInfo info{};
    zvGetNodeInfo(scene.session, scene.box, &info);
    std::vector<ZV_ParmInfo> records(static_cast<size_t>(info.parmCount));
    zvGetParameters(scene.session, scene.box, records.data(), 0, info.parmCount);
    std::vector<std::string> names;
    for (const ZV_ParmInfo& r : records) {
        int32_t length = 0;
        zvGetStringBufLength(scene.session, r.nameHandle, &length);
        std::string name(static_cast<size_t>(length), '\0');
        zvGetString(scene.session, r.nameHandle, name.data(), length);
        names.push_back(name.c_str());
    }
    int i = 0;
    for (auto _ : state) {
        uint8_t has = 0;
        zvParmHasExpression(scene.session, scene.box, "scale", 0, &has);
        const float value = (++i % 2) != 0 ? 2.0f : 3.0f;
        zvSetParmFloatValues(scene.session, scene.box, &value, records[6].floatValueStart, 1);
        zvCookNode(scene.session, scene.box, nullptr);
        zvWaitCook(scene.session, scene.box, -1);
        zvGetNodeInfo(scene.session, scene.box, &info);
        for (size_t p = 0; p < records.size(); ++p) {
            const ZV_ParmInfo& r = records[p];
            for (int c = 0; c < r.size; ++c) {
                zvParmHasExpression(scene.session, scene.box, names[p].c_str(), c, &has);
                double time = 0;
                zvGetTime(scene.session, &time);
                int32_t keys = 0;
                zvGetAnimCurveKeyCount(scene.session, scene.box, r.id, c, &keys);
                if (r.floatValueStart >= 0) {
                    float f = 0;
                    zvGetParmFloatValues(scene.session, scene.box, &f, r.floatValueStart + c, 1);
                } else {
                    int32_t v = 0;
                    zvGetParmIntValues(scene.session, scene.box, &v, r.intValueStart + c, 1);
                }
            }
        }
        zvGetParameters(scene.session, scene.box, records.data(), 0, info.parmCount);
    }
}
BENCHMARK(BM_UniformScaleDirect)->Unit(benchmark::kMicrosecond);

// Building a body of count spare floats in 20 collapsible folders, then one refresh.
void BM_BuildAndRefreshFolders(benchmark::State& state) {
    Scene scene;
    const int perFolder = static_cast<int>(state.range(0)) / 20;
    for (int f = 0; f < 20; ++f) {
        const int folder = scene.addFolder();
        scene.addFloats(perFolder, 1, folder);
    }
    for (auto _ : state) {
        std::unique_ptr<QWidget> body(
            ParamsPanel::buildParmsBody(scene.session, scene.box, QStringLiteral("/obj/geo1/box1"), {}));
        refreshParameterPanel(body.get());
        // The layout requests of the build, handled as the event loop would.
        settle();
    }
}
BENCHMARK(BM_BuildAndRefreshFolders)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
