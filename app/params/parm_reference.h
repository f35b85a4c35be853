// Parameter references: their expression texts, the clipboard format
// "application/x-zorvan-parm-ref" (with the expression as plain text beside
// it), pasting references as ch() expressions, and keeping a copied reference
// in step with renamed spare parameters.
#pragma once

#include <QHash>
#include <QString>
#include <memory>
#include <optional>

#include "params/parm_target.h"

class QPlainTextEdit;

namespace ParamsPanel {

extern const char* const kParmRefMimeType;

// The expression that reads ref at path ("ch", "chu", "chv", "chp", "chs", "chramp").
QString referenceText(const ParmRef& ref, const QString& path);
// The path from one node to another, ".." for each segment left of from; empty for equal paths.
QString relativeNodePath(const QString& from, const QString& to);

// Puts ref on the clipboard in both representations.
void writeClipboardParmRef(const ParmRef& ref);
// The reference of the clipboard format, with its origin when it was copied by this process.
std::optional<ParmRef> clipboardParmRef();
// What a paste in session would use: the clipboard format (following a renamed node of the
// same session) or plain text naming an absolute parameter path.
std::optional<ParmRef> pastableParmRef(unsigned session);

// Copies the target's parameter, component (-1 whole) for numeric vectors.
void copyParameter(const ParmTarget& target, int component);
// Pastes ref as ch() expressions into the target's relevant components.
void pasteReference(const std::optional<ParmRef>& ref, const ParmTarget& target, int component,
                    bool relative);
// Inserts the reference expression at the code editor's cursor.
void insertReference(QPlainTextEdit* editor, const ParmTarget& target, const std::optional<ParmRef>& ref,
                     bool relative);

// Called after spare parameters of node were renamed (old name to new name): a copied
// reference to one of them, or to one of a renamed ramp's keys, takes the new name.
void spareParmsRenamed(unsigned session, int node, const QHash<QString, QString>& renames);

// Whether component k of the target's parameter has an expression.
bool hasExpression(const ParmTarget& target, int component);

}  // namespace ParamsPanel
