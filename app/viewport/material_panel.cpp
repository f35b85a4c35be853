/*
 * Keeps a hash of materials and a list widget in step: an item's text is the key of its material,
 * and the row order is the order in the saved file. Edits that alter a material end in
 * materialChanged, which marks the library dirty, flags the item for a new preview and starts the
 * timer. Removing and loading do their own bookkeeping, because they rebuild rows with the list's
 * signals blocked. The timer draws one flagged preview per firing and rearms itself while it finds
 * work. Texture paths are absolute in memory and relative to the library's folder on disk.
 */
#include "viewport/material_panel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPalette>
#include <QSaveFile>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

namespace zorvan3DView {

namespace {

// The item flag: the preview must be (re)rendered.
constexpr int kPreviewRole = Qt::UserRole;

// Shows the path form of the name, which materialNameFromPath turns back into the same name.
QString toolTipOf(const QString& name) {
    return QStringLiteral("/mat/") + name;
}

// Ignores case, so "Wood.ZVM" is kept as it is and does not become "Wood.ZVM.zvm".
bool hasLibrarySuffix(const QString& path) {
    return path.endsWith(QStringLiteral(".zvm"), Qt::CaseInsensitive);
}

}  // namespace

// The text is translated once, on the first call, and keeps that language for the rest of the run.
const QString& MaterialPanel::libraryFilter() {
    static const QString filter = tr("Zorvan Material Library (*.zvm)");
    return filter;
}

const QString& MaterialPanel::jsonLibraryFilter() {
    static const QString filter = tr("JSON Material Library (*.json)");
    return filter;
}

MaterialPanel::MaterialPanel(QListWidget* list, QToolButton* save, QToolButton* load, QToolButton* add,
                             QToolButton* remove)
    : QObject(list), m_removeButton(remove), m_list(list), m_previewTimer(new QTimer(this)) {
    // One firing draws at most one preview; readNextPreview starts the timer again when it has
    // drawn one.
    m_previewTimer->setSingleShot(true);
    connect(m_previewTimer, &QTimer::timeout, this, &MaterialPanel::readNextPreview);
    connect(add, &QToolButton::clicked, this, &MaterialPanel::addMaterial);
    connect(remove, &QToolButton::clicked, this, &MaterialPanel::removeMaterial);
    connect(save, &QToolButton::clicked, this, &MaterialPanel::saveLibrary);
    connect(load, &QToolButton::clicked, this, &MaterialPanel::loadLibrary);
    // Selection changes fill the form through this signal, so code that blocks the list's signals
    // has to call showMaterial itself.
    connect(list, &QListWidget::currentRowChanged, this, &MaterialPanel::showMaterial);
}

QWidget* MaterialPanel::createEditor(QWidget* parent) {
    m_editorScroll = new QScrollArea(parent);
    m_editorScroll->setFrameShape(QFrame::NoFrame);
    m_editorScroll->setWidgetResizable(true);
    m_editorPage = new QWidget();
    auto* form = new QFormLayout(m_editorPage);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    m_nameEdit = new QLineEdit(m_editorPage);
    form->addRow(tr("Material Name"), m_nameEdit);
    // editingFinished also comes when the field merely loses focus, so renameMaterial has to cope
    // with unchanged text.
    connect(m_nameEdit, &QLineEdit::editingFinished, this, &MaterialPanel::renameMaterial);

    for (int m = 0; m < kMaterialMapCount; ++m) {
        const auto map = static_cast<MaterialMap>(m);
        const QString label = tr(kMaterialMaps[m].label);
        auto* row = new QWidget(m_editorPage);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        m_mapEdits[m] = new QLineEdit(row);
        layout->addWidget(m_mapEdits[m]);
        auto* browse = new QToolButton(row);
        browse->setText(QString(QChar(0x2026)));
        browse->setToolTip(tr("Choose %1 texture").arg(label));
        browse->setAccessibleName(browse->toolTip());
        layout->addWidget(browse);
        form->addRow(label, row);
        // The map is captured by value because the handlers outlive this turn of the loop.
        connect(m_mapEdits[m], &QLineEdit::editingFinished, this, [this, map] { setMap(map); });
        connect(browse, &QToolButton::clicked, this, [this, map] { browseMap(map); });
    }

    // The page was made without a parent; from here on the scroll area owns it.
    m_editorScroll->setWidget(m_editorPage);
    // A row may have been selected before the form existed, when showMaterial returned early, so
    // the form is filled now.
    showMaterial(m_list->currentRow());
    return m_editorScroll;
}

// Row -1 means no selection: the remove button is disabled, item() gives null and the page is
// hidden.
void MaterialPanel::showMaterial(int row) {
    m_removeButton->setEnabled(row >= 0);
    if (m_editorPage == nullptr) {
        return;
    }
    const QListWidgetItem* item = m_list->item(row);
    m_editorPage->setVisible(item != nullptr);
    if (item == nullptr) {
        return;
    }
    // value() returns a copy and, unlike operator[], adds no entry for an unknown name. Setting
    // the texts below does not emit editingFinished, so filling the form does not run the edit
    // handlers.
    const Material material = m_library.value(item->text());
    m_nameEdit->setText(material.name);
    for (int m = 0; m < kMaterialMapCount; ++m) {
        m_mapEdits[m]->setText(material.maps[m]);
    }
}

// Takes the first free name of "material", "material1", "material2" and so on. With "material" and
// "material1" present, the loop stops at "material2".
void MaterialPanel::addMaterial() {
    QString name = QStringLiteral("material");
    for (int n = 1; m_library.contains(name); ++n) {
        name = QStringLiteral("material%1").arg(n);
    }
    Material material;
    material.name = name;
    // The material must be in the hash before its item becomes current, since that selection makes
    // showMaterial look it up.
    m_library.insert(name, material);
    auto* item = new QListWidgetItem(name, m_list);
    m_list->setCurrentItem(item);
    materialChanged(m_list->currentRow());
    if (m_nameEdit != nullptr) {
        // Focus and selection let the user type over the generated name at once.
        m_nameEdit->setFocus(Qt::OtherFocusReason);
        m_nameEdit->selectAll();
    }
}

void MaterialPanel::removeMaterial() {
    const int row = m_list->currentRow();
    if (row < 0) {
        return;
    }
    // Taking the item would move the current row and run showMaterial in the middle of the
    // removal. With signals blocked, the form is refreshed once, after the final row is set.
    const bool blocked = m_list->blockSignals(true);
    QListWidgetItem* item = m_list->takeItem(row);
    m_library.remove(item->text());
    // takeItem hands the item over to the caller; it is deleted only after its text has served as
    // the key.
    delete item;
    // The next material moves up into the same row. Removing row 2 of 3 selects min(2, 1) = 1, and
    // removing the only row gives -1, which clears the selection.
    m_list->setCurrentRow(std::min(row, m_list->count() - 1));
    m_list->blockSignals(blocked);
    showMaterial(m_list->currentRow());
    m_dirty = true;
    m_preview.retainMaps(m_library);
    emit libraryChanged(m_library);
}

// Moves the material to a new key with its maps unchanged. An empty or already used name is
// refused and the old one is put back.
void MaterialPanel::renameMaterial() {
    QListWidgetItem* item = m_list->currentItem();
    if (item == nullptr) {
        return;
    }
    const QString old = item->text();
    const QString name = materialNameFromPath(m_nameEdit->text());
    if (name == old) {
        // Text such as "/mat/wood" or " wood " reduces to the old name "wood", so the field is
        // reset to the plain form and the library does not become dirty.
        m_nameEdit->setText(old);
        return;
    }
    if (name.isEmpty() || m_library.contains(name)) {
        // The old name is back before the dialog takes the focus (which finishes the edit again).
        m_nameEdit->setText(old);
        QMessageBox::warning(m_list, tr("Material Name"),
                             tr("Enter a non-empty name that is unique in the library."));
        return;
    }
    // take removes the old key, so the material is not left in the library under both names.
    Material material = m_library.take(old);
    material.name = name;
    m_library.insert(name, material);
    // The item's text has to follow the key, because the other methods find the material through
    // it.
    item->setText(name);
    m_nameEdit->setText(name);
    materialChanged(m_list->currentRow());
}

// The common end of adding, renaming and changing a map. The caller must have updated both the
// hash and the item first, since the tooltip is built from the item's text and the whole hash is
// emitted.
void MaterialPanel::materialChanged(int row) {
    m_dirty = true;
    if (QListWidgetItem* item = m_list->item(row)) {
        item->setToolTip(toolTipOf(item->text()));
        item->setData(kPreviewRole, true);
    }
    m_preview.retainMaps(m_library);
    // Starting a running timer restarts it, so changes less than 30 ms apart are gathered before
    // the next preview is drawn.
    m_previewTimer->start(30);
    emit libraryChanged(m_library);
}

// Stores the field's text as an absolute path, resolved against the library's folder, or the
// current directory while there is no library file. With the library at "/a/lib.zvm",
// "tex/../wood.png" becomes "/a/wood.png".
void MaterialPanel::setMap(MaterialMap map) {
    QListWidgetItem* item = m_list->currentItem();
    if (item == nullptr) {
        return;
    }
    const QDir base = m_libraryPath.isEmpty() ? QDir::current() : QFileInfo(m_libraryPath).absoluteDir();
    QLineEdit* edit = m_mapEdits[static_cast<int>(map)];
    const QString text = edit->text().trimmed();
    // Empty text has to stay empty to mean no map; resolving it would give the folder itself.
    const QString path = text.isEmpty() ? QString() : QDir::cleanPath(base.absoluteFilePath(text));
    edit->setText(path);
    Material& material = m_library[item->text()];
    // Leaving the field without an edit ends here, so it neither marks the library dirty nor
    // redraws the preview.
    if (material.map(map) != path) {
        material.map(map) = path;
        materialChanged(m_list->currentRow());
    }
}

void MaterialPanel::browseMap(MaterialMap map) {
    QStringList patterns;
    // Builds the pattern list from the formats the image reader supports at run time, for example
    // "*.png *.jpg".
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    }
    const QString filter = tr("Images (%1);;All files (*)").arg(patterns.join(QLatin1Char(' ')));
    QLineEdit* edit = m_mapEdits[static_cast<int>(map)];
    const QString file = QFileDialog::getOpenFileName(m_list, tr("Choose Texture"), edit->text(), filter);
    if (!file.isEmpty()) {
        // setMap reads its path from the field, so the chosen file goes in there first and is
        // cleaned and compared like typed text.
        edit->setText(file);
        setMap(map);
    }
}

bool MaterialPanel::saveLibrary() {
    QString start = m_libraryPath;
    // A library loaded from JSON is offered under the new suffix: "/a/wood.v2.json" gives
    // "/a/wood.v2.zvm", as completeBaseName cuts only the last suffix.
    if (!start.isEmpty() && !hasLibrarySuffix(start)) {
        const QFileInfo info(start);
        start = info.dir().filePath(info.completeBaseName() + QStringLiteral(".zvm"));
    }
    QString path = QFileDialog::getSaveFileName(m_list, tr("Save Material Library"), start, libraryFilter());
    if (path.isEmpty()) {
        return false;
    }
    if (!hasLibrarySuffix(path)) {
        path += QStringLiteral(".zvm");
    }
    const QDir dir = QFileInfo(path).absoluteDir();
    QJsonArray materials;
    // Walks the list and not the hash, whose order is unspecified, so that the file keeps the
    // order the user sees.
    for (int row = 0; row < m_list->count(); ++row) {
        const Material material = m_library.value(m_list->item(row)->text());
        QJsonObject object;
        object.insert(QStringLiteral("name"), material.name);
        for (int m = 0; m < kMaterialMapCount; ++m) {
            if (!material.maps[m].isEmpty()) {
                // Relative paths let the library and its textures move together: "/a/tex/wood.png"
                // saved in "/a/lib.zvm" is written as "tex/wood.png".
                object.insert(QLatin1String(kMaterialMaps[m].key), dir.relativeFilePath(material.maps[m]));
            }
        }
        materials.append(object);
    }
    const QByteArray bytes = QJsonDocument(materials).toJson(QJsonDocument::Indented);
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing library
    // as it was. The path and the dirty flag change only after success.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        QMessageBox::warning(m_list, tr("Save Material Library"), file.errorString());
        return false;
    }
    m_libraryPath = path;
    m_dirty = false;
    return true;
}

// Fills only the caller's containers, so the panel's library is untouched on failure. After a
// false return they may hold the materials read up to the error and must be dropped.
bool MaterialPanel::readLibraryFile(const QString& path, QHash<QString, Material>& library,
                                    QStringList& names, QString& message) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        message = file.errorString();
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        message = error.errorString();
        return false;
    }
    if (!document.isArray()) {
        message = tr("Expected a JSON array of materials.");
        return false;
    }
    const QDir dir = QFileInfo(path).absoluteDir();
    const QJsonArray elements = document.array();
    for (const QJsonValue& element : elements) {
        // An element that is not an object becomes an empty object here and is then refused for
        // its missing name.
        const QJsonObject object = element.toObject();
        Material material;
        material.name = materialNameFromPath(object.value(QStringLiteral("name")).toString());
        if (material.name.isEmpty() || library.contains(material.name)) {
            message = tr("Each material must have a unique, non-empty name.");
            return false;
        }
        for (int m = 0; m < kMaterialMapCount; ++m) {
            const QJsonValue value = object.value(QLatin1String(kMaterialMaps[m].key));
            // A missing key means no map, whereas a JSON null is present but not a string and
            // fails the load.
            if (value.isUndefined()) {
                continue;
            }
            if (!value.isString()) {
                message = tr("The texture path for %1 in %2 must be a string.")
                              .arg(QLatin1String(kMaterialMaps[m].key), material.name);
                return false;
            }
            if (!value.toString().isEmpty()) {
                material.maps[m] = QDir::cleanPath(dir.absoluteFilePath(value.toString()));
            }
        }
        library.insert(material.name, material);
        names.append(material.name);
    }
    return true;
}

void MaterialPanel::loadLibrary() {
    const QString path =
        QFileDialog::getOpenFileName(m_list, tr("Load Material Library"), m_libraryPath,
                                     libraryFilter() + QStringLiteral(";;") + jsonLibraryFilter());
    if (path.isEmpty()) {
        return;
    }
    QHash<QString, Material> library;
    QStringList names;
    QString message;
    // The file is read in full before the question about unsaved changes, so an unreadable one
    // ends the load with the current library in place.
    if (!readLibraryFile(path, library, names, message)) {
        QMessageBox::warning(m_list, tr("Load Material Library"), message);
        return;
    }
    if (m_dirty) {
        const QMessageBox::StandardButton answer = QMessageBox::question(
            m_list, tr("Load Material Library"),
            tr("Save changes to the current library before loading another one?"),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
        // A cancelled or failed save also ends the load, which keeps the unsaved edits.
        if (answer == QMessageBox::Save) {
            // Saved to the very file being loaded: the library already equals its new content.
            if (!saveLibrary() || QFileInfo(m_libraryPath) == QFileInfo(path)) {
                return;
            }
        } else if (answer != QMessageBox::Discard) {
            return;
        }
    }
    m_library = library;
    m_libraryPath = path;
    m_dirty = false;
    // Blocked so that clearing the list and selecting the first row do not run showMaterial on the
    // way; it is called once below.
    const bool blocked = m_list->blockSignals(true);
    m_list->clear();
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(name, m_list);
        item->setToolTip(toolTipOf(name));
        item->setData(kPreviewRole, true);
    }
    if (!names.isEmpty()) {
        m_list->setCurrentRow(0);
    }
    m_list->blockSignals(blocked);
    showMaterial(m_list->currentRow());
    m_preview.retainMaps(m_library);
    m_previewTimer->start(0);
    emit libraryChanged(m_library);
}

// Draws the first flagged item from the top. When no item is flagged the timer is not restarted,
// and the chain rests until a change or a load starts it again.
void MaterialPanel::readNextPreview() {
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        if (!item->data(kPreviewRole).toBool()) {
            continue;
        }
        // Cleared before drawing, so a material whose preview fails is not tried again until its
        // flag is set anew.
        item->setData(kPreviewRole, false);
        // The list's base colour as background makes the square icon blend into the list.
        const QPixmap preview =
            m_preview.render(m_library.value(item->text()), m_list->palette().brush(QPalette::Base).color());
        // A null preview clears the icon instead of leaving an outdated one.
        item->setIcon(preview.isNull() ? QIcon() : QIcon(preview));
        m_previewTimer->start(0);
        return;
    }
}

}  // namespace zorvan3DView
