#include "mainwindow/graph_file.h"

#include <QJsonDocument>
#include <QSaveFile>

QByteArray spliceUiBlock(const QByteArray& engineText, const QJsonObject& ui) {
    const qsizetype brace = engineText.lastIndexOf('}');
    if (brace < 0) {
        return {};
    }
    QByteArray text = engineText;
    text.insert(brace, ",\n  \"ui\": " + QJsonDocument(ui).toJson(QJsonDocument::Compact) + "\n");
    return text;
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // commit() can report success after its own flush failed (a file size limit,
    // a full disk): every byte must be in the new file before it replaces the old one.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.size() != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
