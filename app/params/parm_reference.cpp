/*
 * Turns parameter references into expression text, carries them through the clipboard and pastes
 * them into a target's components. A copy takes the target's reference, stamps it with session and
 * node, and writes it as a line-based record beside plain text. A paste works from a reference
 * read from either form, chooses the absolute or relative path, and hands the expressions to the
 * target's setter or, without one, to its field. The copied reference lives only on the clipboard,
 * so a rename has to read it back and rewrite it there.
 */
#include "params/parm_reference.h"

#include <zorvan.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStringList>

#include "engine/capi.h"

namespace ParamsPanel {

const char* const kParmRefMimeType = "application/x-zorvan-parm-ref";

namespace {

const QString kAxes = QStringLiteral("xyzw");

// An empty path yields the bare name in quotes, which is how a relative reference within the same
// node comes out.
QString quotedPath(const QString& path, const QString& name) {
    return QStringLiteral("\"%1\"").arg(path.isEmpty() ? name : path + "/" + name);
}

QString chExpression(const QString& path, const QString& name) {
    return QStringLiteral("ch(%1)").arg(quotedPath(path, name));
}

QString currentNodePath(unsigned session, int node) {
    return CApi(session).nodePath(node);
}

QString pastePath(const ParmRef& ref, const ParmTarget& target, bool relative) {
    return relative ? relativeNodePath(target.ref.nodePath, ref.nodePath) : ref.nodePath;
}

// Picks the source component for target component i. A copied single component is used for every
// i; a whole vector is matched by index and falls back to component 0 past its end, so a size 2
// source gives x for i = 2. A source of size 1 keeps -1 and gets no axis letter.
void pasteComponent(const ParmRef& ref, const ParmTarget& target, int i, const QString& path) {
    int source = -1;
    if (ref.size != 1) {
        source = ref.component >= 0 ? ref.component : (i < ref.size ? i : 0);
    }
    QString name = ref.parmName;
    if (ref.kind == ParmRef::Kind::Numeric && ref.size >= 2 && source >= 0 && source <= 3) {
        name += kAxes[source];
    }
    const QString expr = chExpression(path, name);
    QLineEdit* field = i < target.fields.size() ? target.fields[i] : nullptr;
    // Without a field there is no cursor or shown text to work with, so the expression replaces
    // the component's whole content.
    if (field == nullptr) {
        if (target.setExpression) {
            target.setExpression(i, expr);
        }
        return;
    }
    QString text = expr;
    int cursor = -1;
    // An existing expression is extended at the cursor, a plain value is replaced. With "2*" shown
    // and the cursor at 2, the result is "2*" followed by the ch() call, and the cursor belongs
    // after it.
    if (hasExpression(target, i)) {
        const QString shown = field->text();
        const int at = std::clamp(field->cursorPosition(), 0, static_cast<int>(shown.size()));
        text = shown.left(at) + expr + shown.mid(at);
        cursor = at + static_cast<int>(expr.size());
    }
    if (target.setExpression) {
        target.setExpression(i, text);
    } else {
        field->setText(text);
    }
    // The setter may leave a different text in the field, and the computed position fits only the
    // text built here.
    if (cursor >= 0 && field->text() == text) {
        field->setCursorPosition(cursor);
    }
}

}  // namespace

QString referenceText(const ParmRef& ref, const QString& path) {
    const QString quoted = quotedPath(path, ref.parmName);
    switch (ref.kind) {
        case ParmRef::Kind::Ramp:
            return QStringLiteral("chramp(%1, 0)").arg(quoted);
        case ParmRef::Kind::String:
            return QStringLiteral("chs(%1)").arg(quoted);
        case ParmRef::Kind::Numeric:
            break;
    }
    // A whole vector is read by one call chosen by size: 2 gives chu, 3 gives chv, anything larger
    // chp.
    if (ref.size > 1 && ref.component < 0) {
        const char* function = ref.size == 2 ? "chu" : ref.size == 3 ? "chv" : "chp";
        return QStringLiteral("%1(%2)").arg(QLatin1String(function), quoted);
    }
    QString name = ref.parmName;
    // Only components 0 to 3 have an axis letter: name "t" with size 3 and component 1 becomes
    // "ty".
    if (ref.size >= 2 && ref.component >= 0 && ref.component <= 3) {
        name += kAxes[ref.component];
    }
    return chExpression(path, name);
}

// Counts the shared leading segments, climbs out of the rest of from, then descends into the rest
// of to. From /obj/a/b to /obj/c one segment is shared, which gives ../../c.
QString relativeNodePath(const QString& from, const QString& to) {
    const QStringList a = from.split('/', Qt::SkipEmptyParts);
    const QStringList b = to.split('/', Qt::SkipEmptyParts);
    qsizetype common = 0;
    while (common < a.size() && common < b.size() && a[common] == b[common]) {
        ++common;
    }
    QStringList parts;
    for (qsizetype i = common; i < a.size(); ++i) {
        parts.append(QStringLiteral(".."));
    }
    for (qsizetype i = common; i < b.size(); ++i) {
        parts.append(b[i]);
    }
    return parts.join('/');
}

void writeClipboardParmRef(const ParmRef& ref) {
    // The line order is the format that clipboardParmRef reads by index: path, name, size,
    // component, kind, then optionally process id, session and node. Change both functions
    // together.
    QStringList lines{ref.nodePath, ref.parmName, QString::number(ref.size), QString::number(ref.component)};
    switch (ref.kind) {
        case ParmRef::Kind::Ramp:
            lines.append(QStringLiteral("r"));
            break;
        case ParmRef::Kind::String:
            lines.append(QStringLiteral("s"));
            break;
        case ParmRef::Kind::Numeric:
            lines.append(ref.isColor ? QStringLiteral("1") : QStringLiteral("0"));
            break;
    }
    if (ref.origin.thisProcess) {
        lines.append(QString::number(QCoreApplication::applicationPid()));
        lines.append(QString::number(ref.origin.session));
        lines.append(QString::number(ref.origin.node));
    }
    auto* data = new QMimeData;
    data->setText(referenceText(ref, ref.nodePath));
    data->setData(QString::fromLatin1(kParmRefMimeType), lines.join('\n').toUtf8());
    // The clipboard takes ownership of data.
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

std::optional<ParmRef> clipboardParmRef() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (data == nullptr || !data->hasFormat(QString::fromLatin1(kParmRefMimeType))) {
        return std::nullopt;
    }
    // Empty parts are kept so that an empty path or name does not shift the lines after it.
    const QStringList lines =
        QString::fromUtf8(data->data(QString::fromLatin1(kParmRefMimeType))).split('\n', Qt::KeepEmptyParts);
    if (lines.size() != 5 && lines.size() != 8) {
        return std::nullopt;
    }
    ParmRef ref;
    ref.nodePath = lines[0];
    ref.parmName = lines[1];
    bool ok = false;
    const int size = lines[2].toInt(&ok);
    ref.size = ok && size > 1 ? size : 1;
    const int component = lines[3].toInt(&ok);
    ref.component = ok ? component : 0;
    ref.isColor = lines[4] == QLatin1String("1");
    ref.kind = lines[4] == QLatin1String("s")   ? ParmRef::Kind::String
               : lines[4] == QLatin1String("r") ? ParmRef::Kind::Ramp
                                                : ParmRef::Kind::Numeric;
    // Session and node numbers mean something only in the process that wrote them, so a record
    // from another process keeps its path and name but its origin is not filled in.
    if (lines.size() == 8 && lines[5] == QString::number(QCoreApplication::applicationPid())) {
        ref.origin = {true, lines[6].toUInt(), lines[7].toInt()};
    }
    return ref;
}

std::optional<ParmRef> pastableParmRef(unsigned session) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (data == nullptr) {
        return std::nullopt;
    }
    if (data->hasFormat(QString::fromLatin1(kParmRefMimeType))) {
        std::optional<ParmRef> ref = clipboardParmRef();
        if (ref && ref->origin.thisProcess && ref->origin.session == session) {
            // The node is looked up again by its number, so a rename since the copy is followed;
            // if no path comes back, the copied one stays.
            const QString path = currentNodePath(session, ref->origin.node);
            if (!path.isEmpty()) {
                ref->nodePath = path;
            }
        }
        // A malformed record ends here as no reference; the plain text beside it is not tried.
        return ref;
    }
    // Matches one complete call and captures the function and the quoted path, allowing a further
    // argument as in chramp("/obj/a/r", 0). Text that does not match is tried as a bare path.
    static const QRegularExpression kCall(
        QStringLiteral("^(ch|chf|chi|chu|chv|chp|chs|chramp)\\s*\\(\\s*\"([^\"]+)\"\\s*(,[^)]*)?\\)$"));
    QString text = data->text().trimmed();
    QString function = QStringLiteral("ch");
    const QRegularExpressionMatch match = kCall.match(text);
    if (match.hasMatch()) {
        function = match.captured(1);
        text = match.captured(2);
    }
    const qsizetype slash = text.lastIndexOf('/');
    // The path must be absolute with a node part and a name: "/obj/a/tx" splits into "/obj/a" and
    // "tx", while "/tx" and "/obj/a/" are rejected.
    if (!text.startsWith('/') || text.contains(' ') || text.contains('\n') || slash <= 0 ||
        slash >= text.size() - 1) {
        return std::nullopt;
    }
    ParmRef ref;
    ref.nodePath = text.left(slash);
    ref.parmName = text.mid(slash + 1);
    if (function == QLatin1String("chs")) {
        ref.kind = ParmRef::Kind::String;
    } else if (function == QLatin1String("chramp")) {
        ref.kind = ParmRef::Kind::Ramp;
    } else if (function == QLatin1String("chu")) {
        ref.size = 2;
    } else if (function == QLatin1String("chv")) {
        ref.size = 3;
    } else if (function == QLatin1String("chp")) {
        ref.size = 4;
    }
    return ref;
}

void copyParameter(const ParmTarget& target, int component) {
    ParmRef ref = target.ref;
    // A component is kept only for numeric vectors; otherwise -1 stands for the whole parameter.
    ref.component = ref.kind != ParmRef::Kind::Numeric || ref.size < 2 ? -1 : component;
    ref.origin = {true, target.session, target.node};
    writeClipboardParmRef(ref);
}

void pasteReference(const std::optional<ParmRef>& ref, const ParmTarget& target, int component,
                    bool relative) {
    if (!ref) {
        return;
    }
    const QString path = pastePath(*ref, target, relative);
    // A ramp takes a single expression on component 0, with the source's name as it is and no axis
    // letter.
    if (target.ref.kind == ParmRef::Kind::Ramp) {
        if (target.setExpression) {
            target.setExpression(0, QStringLiteral("ch(\"%1\")")
                                        .arg(path.isEmpty() ? ref->parmName : path + "/" + ref->parmName));
        }
        return;
    }
    if (component >= 0) {
        pasteComponent(*ref, target, component, path);
        return;
    }
    int count = target.componentCount();
    // A whole vector fills no more components than it has: size 2 pasted on three components
    // leaves the third alone. A single value or component goes to all of them.
    if (ref->size > 1 && ref->component < 0) {
        count = std::min(count, ref->size);
    }
    for (int i = 0; i < count; ++i) {
        pasteComponent(*ref, target, i, path);
    }
}

void insertReference(QPlainTextEdit* editor, const ParmTarget& target, const std::optional<ParmRef>& ref,
                     bool relative) {
    if (editor == nullptr || !ref) {
        return;
    }
    editor->insertPlainText(referenceText(*ref, pastePath(*ref, target, relative)));
    editor->setFocus(Qt::OtherFocusReason);
}

void spareParmsRenamed(unsigned session, int node, const QHash<QString, QString>& renames) {
    std::optional<ParmRef> ref = clipboardParmRef();
    if (!ref || !ref->origin.thisProcess || ref->origin.session != session || ref->origin.node != node) {
        return;
    }
    // Key parameters are named after their ramp plus a number and a suffix. Renaming "ramp" to
    // "curve" turns "ramp2pos" into "curve2pos", while "ramp_extra" does not match.
    static const QRegularExpression kRampKeyRest(QStringLiteral("^[0-9]+(pos|value|interp|c)$"));
    QString renamed;
    for (auto it = renames.constBegin(); it != renames.constEnd(); ++it) {
        if (ref->parmName == it.key()) {
            renamed = it.value();
            break;
        }
        if (ref->parmName.startsWith(it.key())) {
            const QString rest = ref->parmName.mid(it.key().size());
            if (kRampKeyRest.match(rest).hasMatch()) {
                renamed = it.value() + rest;
                break;
            }
        }
    }
    // With no matching rename the clipboard is left untouched.
    if (renamed.isEmpty()) {
        return;
    }
    ref->parmName = renamed;
    const QString path = currentNodePath(session, node);
    if (!path.isEmpty()) {
        ref->nodePath = path;
    }
    // Writing the whole reference again keeps the record and the plain text expression in
    // agreement.
    writeClipboardParmRef(*ref);
}

bool hasExpression(const ParmTarget& target, int component) {
    // The temporary UTF-8 buffer lives until the end of this full expression, so the pointer is
    // valid during the call but must not be kept.
    return CApi(target.session)
        .hasExpression(target.node, target.ref.parmName.toUtf8().constData(), component);
}

}  // namespace ParamsPanel
