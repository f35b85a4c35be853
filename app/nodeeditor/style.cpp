/*
 * Funnels text and file input through loadFromUtf8 into the subclass's loadJson, which still runs,
 * with an empty object, when the parse fails.
 */
#include "nodeeditor/style.h"

#include <QFile>
#include <QJsonDocument>
#include <QtGlobal>

namespace nodegraph {

void Style::loadFromUtf8(QByteArray const& byteArray) {
    loadJson(QJsonDocument::fromJson(byteArray).object());
}

void Style::loadFromText(QString text) {
    loadFromUtf8(text.toUtf8());
}

void Style::loadFromFile(QString fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "Couldn't open file " << fileName;
        return;
    }
    loadFromUtf8(file.readAll());
}

}  // namespace nodegraph
