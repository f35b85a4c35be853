#pragma once

// Base of the editor's style classes: each reads its own member of a style JSON document.
#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace nodegraph {

class Style {
public:
    virtual ~Style() = default;

    virtual void loadJson(QJsonObject const& json) = 0;

    virtual QJsonObject toJson() const = 0;

    // Parses the bytes; text that is not a JSON object reads as an empty object.
    virtual void loadFromUtf8(QByteArray const& byteArray);

    virtual void loadFromText(QString text);

    // Warns "Couldn't open file <name>" and changes nothing when the file cannot be opened.
    virtual void loadFromFile(QString fileName);
};

}  // namespace nodegraph
