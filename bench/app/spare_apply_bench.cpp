// Apply in the parameter interface editor: 500 spare floats in 5 folders, every one renamed,
// against the plain C API sequence that gives the node the same parameters and values
// (target: at most 3 times); Apply with its reload for 2,000 spare floats against 200
// (target: at most 12 times). Only the Apply click is timed.
#include <benchmark/benchmark.h>
#include <zorvan.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "box_session.h"
#include "params/spare_parms_dialog.h"

namespace {

constexpr int kFolders = 5;

class SpareScene : public BoxSession {
public:
    // count floats spread over kFolders folders, named prefix and a number, valued by their number.
    void build(int count, const std::string& prefix) {
        zvRemoveSpareParms(session, box);
        for (int folder = 0; folder < kFolders; ++folder) {
            const std::string folderName = prefix + "folder" + std::to_string(folder);
            ZV_SpareParmTemplate t{};
            t.type = ZV_PARMTYPE_FOLDER;
            t.name = folderName.c_str();
            t.label = folderName.c_str();
            t.folderType = ZV_PRM_SCRIPT_TYPE_GROUPCOLLAPSIBLE;
            int32_t folderIndex = -1;
            zvAddSpareParm(session, box, &t, -1, &folderIndex);
            for (int i = folder; i < count; i += kFolders) {
                const std::string name = prefix + std::to_string(i);
                ZV_SpareParmTemplate f{};
                f.type = ZV_PARMTYPE_FLOAT;
                f.name = name.c_str();
                f.label = name.c_str();
                f.size = 1;
                int32_t index = -1;
                zvAddSpareParm(session, box, &f, folderIndex, &index);
                const float value = static_cast<float>(i);
                ZV_ParmInfo info{};
                zvGetParameters(session, box, &info, index, 1);
                zvSetParmFloatValues(session, box, &value, info.floatValueStart, 1);
            }
        }
    }

    // The records and the document, as the editor's reload reads them.
    void readBack() {
        ZV_NodeInfo info{};
        zvGetNodeInfo(session, box, &info);
        std::vector<ZV_ParmInfo> records(static_cast<size_t>(info.parmCount));
        zvGetParameters(session, box, records.data(), 0, info.parmCount);
        int32_t length = 0;
        zvGetGraphStringBufLength(session, &length);
        std::vector<char> text(static_cast<size_t>(length));
        zvGetGraphString(session, text.data(), length);
        benchmark::DoNotOptimize(text.data());
    }
};

// Opens the editor on the box, runs edit on it untimed, then times one Apply click.
double timedApply(SpareScene& scene, const std::function<void(QDialog*)>& edit) {
    double seconds = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&poll, &edit, &seconds] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        poll.stop();
        edit(dialog);
        auto* apply = dialog->findChild<QPushButton*>(QStringLiteral("SpareApply"));
        const auto start = std::chrono::steady_clock::now();
        apply->click();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        dialog->reject();
    });
    poll.start(0);
    ParamsPanel::editParameterInterface(scene.session, scene.box, nullptr, {});
    return seconds;
}

// Renames up to limit spare floats (-1: all) whose name starts with from: to replaces that start.
void renameAll(QDialog* dialog, const QString& from, const QString& to, int limit) {
    auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("SpareParmTree"));
    auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("SpareNameEdit"));
    std::vector<QTreeWidgetItem*> leaves;
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
        if ((*it)->childCount() == 0) {
            leaves.push_back(*it);
        }
    }
    int renamed = 0;
    for (QTreeWidgetItem* item : leaves) {
        if (renamed == limit) {
            break;
        }
        tree->setCurrentItem(item);
        if (!nameEdit->isEnabled() || !nameEdit->text().startsWith(from)) {
            continue;
        }
        const QString name = to + nameEdit->text().mid(from.size());
        nameEdit->setText(name);
        emit nameEdit->textEdited(name);
        ++renamed;
    }
}

void BM_SpareApply500Renamed(benchmark::State& state) {
    SpareScene scene;
    scene.build(500, "a");
    bool forward = true;
    for (auto _ : state) {
        const QString from = forward ? QStringLiteral("a") : QStringLiteral("b");
        const QString to = forward ? QStringLiteral("b") : QStringLiteral("a");
        state.SetIterationTime(
            timedApply(scene, [&from, &to](QDialog* dialog) { renameAll(dialog, from, to, -1); }));
        forward = !forward;
    }
}
BENCHMARK(BM_SpareApply500Renamed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_SpareApply500Plain(benchmark::State& state) {
    SpareScene scene;
    scene.build(500, "a");
    bool forward = true;
    for (auto _ : state) {
        scene.build(500, forward ? "b" : "a");
        scene.readBack();
        forward = !forward;
    }
}
BENCHMARK(BM_SpareApply500Plain)->Unit(benchmark::kMillisecond)->Iterations(4);

// One parameter renamed each time, so that Apply has work; the rebuild and reload dominate.
void BM_SpareApplyReload(benchmark::State& state) {
    SpareScene scene;
    scene.build(static_cast<int>(state.range(0)), "a");
    bool forward = true;
    for (auto _ : state) {
        const QString from = forward ? QStringLiteral("a") : QStringLiteral("b");
        const QString to = forward ? QStringLiteral("b") : QStringLiteral("a");
        state.SetIterationTime(
            timedApply(scene, [&from, &to](QDialog* dialog) { renameAll(dialog, from, to, 1); }));
        forward = !forward;
    }
}
BENCHMARK(BM_SpareApplyReload)
    ->Arg(200)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
