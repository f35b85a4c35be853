// The application's graph files: the engine's document with the window's "ui"
// block spliced in before its final closing brace, written atomically.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// The engine text with `,\n  "ui": ` + compact ui + `\n` inserted before its last '}';
// empty when the text has no '}'.
QByteArray spliceUiBlock(const QByteArray& engineText, const QJsonObject& ui);

// Replaces the file with bytes only when all of them were written; a failed
// write keeps the old file.
bool writeFileAtomically(const QString& path, const QByteArray& bytes);
