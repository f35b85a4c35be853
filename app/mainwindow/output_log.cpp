/*
 * Copies console messages from an engine session into a text pane. A timer started by setSession
 * drives poll, which fetches what came after lastId_, stores it in entries_ and appends the lines
 * whose level is switched on. The entries are the source and the pane only a filtered picture of
 * them, so toggling a button or trimming old entries redraws the pane from the list. Scrolling
 * follows new output only while the pane stands at its end.
 */
#include "mainwindow/output_log.h"

#include <zorvan.h>

#include <QAbstractButton>
#include <QColor>
#include <QFontDatabase>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <memory>
#include <vector>

#include "engine/capi.h"

namespace {

// An unknown path gives no prefix at all, so that no line starts with a bare colon.
QString nodePathPrefix(unsigned session, int node) {
    const QString path = CApi(session).nodePath(node);
    return path.isEmpty() ? QString() : path + QStringLiteral(": ");
}

}  // namespace

OutputLog::OutputLog(QPlainTextEdit* pane, QAbstractButton* messages, QAbstractButton* warnings,
                     QAbstractButton* errors, QObject* parent)
    : QObject(parent), pane_(pane), buttons_{messages, warnings, errors} {
    pane_->setReadOnly(true);
    // Without this the document would keep an undo history of the appended lines.
    pane_->document()->setUndoRedoEnabled(false);
    pane_->setLineWrapMode(QPlainTextEdit::NoWrap);
    pane_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    pane_->setStyleSheet(
        "QPlainTextEdit { background: #000000; color: #4ed84e; border: none; "
        "selection-background-color: #3d6aa8; selection-color: #ffffff; }");
    pane_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    pane_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pane_, &QPlainTextEdit::customContextMenuRequested, this, &OutputLog::showContextMenu);
    for (QAbstractButton* button : buttons_) {
        connect(button, &QAbstractButton::toggled, this, &OutputLog::rebuild);
    }
    connect(&pollTimer_, &QTimer::timeout, this, &OutputLog::poll);
    // Only the interval is set here; the timer runs from the first setSession on.
    pollTimer_.setInterval(200);
}

QColor OutputLog::levelColor(Level level) {
    switch (level) {
        case Warning:
            return QColor("#f0d040");
        case Error:
            return QColor("#ff5555");
        case Message:
            break;
    }
    return QColor("#4ed84e");
}

// Any type other than warning or error counts as a plain message.
OutputLog::Level OutputLog::levelOf(int type) {
    return type == ZV_CONSOLEMSG_WARNING ? Warning : type == ZV_CONSOLEMSG_ERROR ? Error : Message;
}

// Removes mixed endings too: "a\r\n\n" becomes "a". Breaks inside the text stay.
QString OutputLog::stripLineEnds(QString text) {
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) {
        text.chop(1);
    }
    return text;
}

void OutputLog::setSession(unsigned session) {
    session_ = session;
    hasSession_ = true;
    // Ids are counted per session here, so the start goes back to 0. Entries gathered earlier stay
    // in the list.
    lastId_ = 0;
    pollTimer_.start();
    poll();
}

bool OutputLog::visible(Level level) const {
    // The level is the index, so the constructor's button order must match the values of Level.
    return buttons_[level]->isChecked();
}

void OutputLog::poll() {
    if (!hasSession_) {
        return;
    }
    int32_t count = 0;
    if (zvGetConsoleMessageCount(session_, lastId_, &count) != ZV_RESULT_SUCCESS || count <= 0) {
        return;
    }
    std::vector<ZV_ConsoleMessage> records(static_cast<size_t>(count));
    if (zvGetConsoleMessages(session_, lastId_, records.data(), 0, count) != ZV_RESULT_SUCCESS) {
        return;
    }
    // Advanced before the texts are read: a message whose text can't be fetched is skipped for
    // good, while the early returns above leave lastId_ alone and the next poll tries again.
    lastId_ = records.back().id;
    QScrollBar* bar = pane_->verticalScrollBar();
    // Read before appending, because new lines raise the maximum.
    const bool atBottom = bar->value() >= bar->maximum();

    std::vector<char> buffer;
    for (const ZV_ConsoleMessage& record : records) {
        const size_t size = static_cast<size_t>(std::max(record.textLength, 1));
        // Refilled with zeros for each message, as fromUtf8 reads up to the first zero byte and
        // must not run into the previous text.
        buffer.assign(size, '\0');
        if (zvGetConsoleMessageText(session_, record.id, buffer.data(), static_cast<int32_t>(size)) !=
            ZV_RESULT_SUCCESS) {
            continue;
        }
        QString text = stripLineEnds(QString::fromUtf8(buffer.data()));
        const Level level = levelOf(record.type);
        if (level != Message && record.nodeId >= 0) {
            text.prepend(nodePathPrefix(session_, record.nodeId));
        }
        entries_.push_back({level, text});
        if (visible(level)) {
            appendLine(entries_.back());
        }
    }
    // With 10050 entries the oldest 50 go. Their lines are still in the pane, hence the rebuild.
    if (entries_.size() > static_cast<size_t>(maxEntries)) {
        entries_.erase(entries_.begin(), entries_.end() - maxEntries);
        rebuild();
    }
    if (atBottom) {
        bar->setValue(bar->maximum());
    }
}

void OutputLog::appendLine(const Entry& entry) {
    QTextCursor cursor(pane_->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(QBrush(levelColor(entry.level)));
    // The break goes before a line instead of after it, so the pane does not end in an empty line.
    if (!pane_->document()->isEmpty()) {
        cursor.insertBlock(QTextBlockFormat(), format);
    }
    cursor.insertText(entry.text, format);
}

void OutputLog::rebuild() {
    QScrollBar* bar = pane_->verticalScrollBar();
    // Both values are read before clear() resets the bar. At 40 of 100 the view returns to 40; at
    // 100 of 100 it goes to the new end, wherever that is.
    const int oldValue = bar->value();
    const int oldMaximum = bar->maximum();
    pane_->setUpdatesEnabled(false);
    pane_->clear();
    for (const Entry& entry : entries_) {
        if (visible(entry.level)) {
            appendLine(entry);
        }
    }
    pane_->setUpdatesEnabled(true);
    bar->setValue(oldValue < oldMaximum ? oldValue : bar->maximum());
}

void OutputLog::clear() {
    if (hasSession_) {
        // Moves lastId_ past the messages still waiting, so they are discarded along with the
        // shown ones.
        poll();
        zvClearConsole(session_);
    }
    entries_.clear();
    pane_->clear();
}

void OutputLog::showContextMenu(const QPoint& pos) {
    std::unique_ptr<QMenu> menu(pane_->createStandardContextMenu(pos));
    menu->addSeparator();
    QAction* clearAction = menu->addAction(tr("Clear"));
    // Depends on the entries, not on the visible text, so lines hidden by the level buttons can be
    // cleared too.
    clearAction->setEnabled(!entries_.empty());
    connect(clearAction, &QAction::triggered, this, &OutputLog::clear);
    // Blocks until the menu closes, which keeps the menu alive long enough before unique_ptr
    // deletes it.
    menu->exec(pane_->viewport()->mapToGlobal(pos));
}
