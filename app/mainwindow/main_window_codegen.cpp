// "Generate Code": the network as source code that rebuilds it, in a window of its own.
#include <QFileInfo>
#include <string>

#include "codegen/code_dialog.h"
#include "codegen/scene_code.h"
#include "engine/engine_interface.h"
#include "mainwindow/main_window.h"

// Works from the engine's serialized graph, so unsaved changes are included. The language must be
// a valid codegen::Language value, as it is cast unchecked.
void MainWindow::onGenerateCode(int language) {
    std::string document;
    if (!engine->saveGraph(document)) {
        warn(tr("Generate Code"), tr("The engine failed to serialize the graph."));
        return;
    }
    // The name loses only its last suffix: shot.v2.zvg gives shot.v2.
    const QString sceneName =
        currentFile.isEmpty() ? QStringLiteral("ZorvanScene") : QFileInfo(currentFile).completeBaseName();
    const auto target = static_cast<codegen::Language>(language);
    const codegen::SceneCodeResult result =
        codegen::generateSceneCode(document, target, sceneName.toUtf8().toStdString());
    if (!result.ok) {
        warn(tr("Generate Code"), QString::fromStdString(result.error));
        return;
    }
    const QString title =
        tr("%1 Code \u2014 %2").arg(QString::fromUtf8(codegen::languageName(target)), sceneName);
    // Shown without blocking, so the dialog must outlive this function; the main window owns it as
    // parent.
    auto* dialog = new CodeDialog(QString::fromStdString(result.code), target, title, this);
    dialog->show();
}
