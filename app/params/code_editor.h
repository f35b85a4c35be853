// The code editor of string parameters tagged "editor": fixed-width text with
// line numbers, wrangle colouring, a height that follows the line count, a
// debounced commit and the compiler's diagnostics from the cook messages.
#pragma once

#include <QString>
#include <functional>

class QFont;
class QPlainTextEdit;
class QWidget;

namespace ParamsPanel {

// A new editor (object name "ParmCodeEditor", no parent) holding text. lines is the
// "editorlines" tag ("min-max", else 8 to 30 lines); language is not used: every editor
// colours the wrangle language. commit receives the whole text 700 ms after the last
// change, on focus loss and on Ctrl/Alt/Meta+Return, once per distinct text.
QPlainTextEdit* makeCodeEditor(const QString& text, const QString& language, const QString& lines,
                               const std::function<void(const QString&)>& commit);

// preferred when it resolves to a fixed-pitch face, else the first fixed-pitch family of
// the ones the project's install script provides, at preferred's size; fontconfig can
// answer the generic monospace family with a face whose glyphs differ in width.
QFont fixedPitchFont(const QFont& preferred);

// Gives every code editor under container the diagnostics ("Error: (line,col) text",
// "Warning: ...") found in the node's cook messages; an empty text clears them.
void setCodeDiagnostics(QWidget* container, const QString& cookMessages);

}  // namespace ParamsPanel
