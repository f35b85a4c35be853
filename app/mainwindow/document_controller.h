// The window's graph document: saving and opening graph files (the engine's document with
// the editor's "ui" block), exporting and importing assets, rebuilding the editor from a
// document the engine loaded, the code generator's input, and the unsaved state with its
// question before a graph goes away.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointF>
#include <QString>
#include <functional>
#include <optional>

class EditorEngineSync;
class IEngine;
class QWidget;
class Ui_MainWindow;

class DocumentController : public QObject {
    Q_OBJECT

public:
    // window parents the dialogs and carries the title with its modified mark.
    DocumentController(IEngine& engine, EditorEngineSync& editor, Ui_MainWindow& form, QWidget& window,
                       QObject* parent = nullptr);

    // File-dialog filters.
    static inline const QString assetFilter = QStringLiteral("Zorvan asset (*.zva)");
    static inline const QString allFilesFilter = QStringLiteral("All files (*)");
    // One file dialog: a file to open or a name to save, with a title, a start location and
    // ";;"-joined filters. Every dialog goes through the function given here (QFileDialog
    // without one); an empty answer is a cancel.
    struct FileRequest {
        enum Kind { Open, Save } kind;
        QString title;
        QString start;
        QString filter;
    };
    void setFileDialog(std::function<QString(const FileRequest&)> dialog) { fileDialog_ = std::move(dialog); }
    // Warnings go to Qt's warning log instead of a box (batch runs, tests).
    void setBatchMode(bool on) { batchMode_ = on; }

    void onSaveGraph();
    void onOpenGraph();
    // Writes the graph with its "ui" block to fileName (".zvg" appended when missing).
    bool saveGraphFile(const QString& fileName);
    void loadGraphFile(const QString& path);
    // Replaces the editor's nodes by nodes bound to the engine's, shows networkPath; nodes in
    // savedState keep their editor id and position.
    void rebuildGraphFromEngine(const QJsonObject& document, const QHash<QString, QJsonObject>& savedState,
                                const QString& networkPath);
    // Writes the asset of the subnetwork node with the editor positions of its nodes to a chosen .zva file.
    void onExportAsset(int node);
    // Creates the subnetwork of a chosen asset in the shown network, its node at scenePos.
    void onImportAsset(QPointF scenePos);
    // Shows the code that rebuilds the network in the language (codegen::Language).
    void generateCode(int language);

    const QString& graphFile() const { return currentFile_; }
    const QString& assetFile() const { return lastAssetFile_; }

    // Whether the graph differs from the one last opened or saved.
    bool hasUnsavedChanges();
    // Before the graph goes away: true to go on, after saving or discarding unsaved changes;
    // false when the user keeps them or saving them failed. title names the action.
    bool confirmUnsavedChanges(const QString& title);
    // An edit that reached the engine without an undo step.
    void markEdited();
    // The graph as it stands is the one on disk from now on.
    void markSaved();

signals:
    // A graph file is about to replace the network.
    void aboutToLoad();
    // A graph file was loaded and the editor rebuilt; cameraPath names the camera it chose.
    void graphLoaded(const QString& cameraPath);

private:
    // The title carries "*" while the graph has changes to save.
    void updateModifiedMark();
    // What saving would write but the current time: the engine's document with the "ui" block.
    std::optional<QJsonObject> graphState();
    // The editor's "ui" block: node positions and the chosen scene camera.
    QJsonObject uiBlock() const;
    // Saves to the graph's file, asking for a name when it has none; false when not saved.
    bool saveToGraphFile();
    void warn(const QString& title, const QString& text);
    QString askFile(const FileRequest& request);

    IEngine& engine_;
    EditorEngineSync& editor_;
    Ui_MainWindow& form_;
    QWidget& window_;
    QString currentFile_;
    QString lastAssetFile_;
    QString baseTitle_;
    bool batchMode_ = false;
    bool editedOutsideUndo_ = false;
    QJsonObject savedGraphState_;
    std::function<QString(const FileRequest&)> fileDialog_;
};
