// The material library controller over the main window's list and buttons: adds, removes
// and renames materials, edits their eight map paths in an editor form, saves the library
// as a ".zvm" file and loads ".zvm" or ".json" files, and renders a preview sphere per
// material as its list icon, one per event-loop turn. Every change of the library's content
// is published whole through libraryChanged.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <array>

#include "viewport/material.h"
#include "viewport/material_preview.h"

class QLineEdit;
class QListWidget;
class QScrollArea;
class QTimer;
class QToolButton;
class QWidget;

namespace zorvan3DView {

class MaterialPanel : public QObject {
    Q_OBJECT

public:
    // The list is also the panel's parent and the parent of its dialogs.
    MaterialPanel(QListWidget* list, QToolButton* save, QToolButton* load, QToolButton* add,
                  QToolButton* remove);

    // The editor (a scroll area, child of parent) for the caller to place; called once.
    QWidget* createEditor(QWidget* parent);

    void addMaterial();
    void removeMaterial();
    void renameMaterial();
    // True when the file was written.
    bool saveLibrary();
    void loadLibrary();
    void readNextPreview();
    void showMaterial(int row);
    void materialChanged(int row);
    void setMap(MaterialMap map);
    void browseMap(MaterialMap map);

    const QHash<QString, Material>& library() const { return m_library; }
    const QString& libraryPath() const { return m_libraryPath; }
    bool isDirty() const { return m_dirty; }

    // The save dialog's filter, and the load dialog's second one.
    static const QString& libraryFilter();
    static const QString& jsonLibraryFilter();

signals:
    void libraryChanged(const QHash<QString, Material>& library);

private:
    // Reads a library file: the materials and their names in file order; false with a message.
    bool readLibraryFile(const QString& path, QHash<QString, Material>& library, QStringList& names,
                         QString& message) const;

    QHash<QString, Material> m_library;
    MaterialPreview m_preview;
    QToolButton* m_removeButton;
    QListWidget* m_list;
    QScrollArea* m_editorScroll = nullptr;
    QWidget* m_editorPage = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    std::array<QLineEdit*, kMaterialMapCount> m_mapEdits{};
    QTimer* m_previewTimer;
    QString m_libraryPath;
    bool m_dirty = false;
};

}  // namespace zorvan3DView
