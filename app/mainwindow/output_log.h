// The output pane: polls the engine session's console, keeps the newest 10000
// lines and shows those whose level button is checked, each in its level's colour.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <deque>

class QAbstractButton;
class QPlainTextEdit;

class OutputLog : public QObject {
public:
    enum Level { Message = 0, Warning = 1, Error = 2 };

    struct Entry {
        Level level;
        QString text;
    };

    static constexpr int maxEntries = 10000;

    OutputLog(QPlainTextEdit* pane, QAbstractButton* messages, QAbstractButton* warnings,
              QAbstractButton* errors, QObject* parent);

    void setSession(unsigned session);
    bool visible(Level level) const;
    void poll();
    void rebuild();
    void clear();
    void appendLine(const Entry& entry);
    void showContextMenu(const QPoint& pos);

    const std::deque<Entry>& entries() const { return entries_; }
    static QColor levelColor(Level level);
    // The level a console message type shows at: warnings and errors keep theirs.
    static Level levelOf(int type);
    // The text without its trailing line feeds and carriage returns.
    static QString stripLineEnds(QString text);

private:
    QPlainTextEdit* pane_;
    QAbstractButton* buttons_[3];
    std::deque<Entry> entries_;
    QTimer pollTimer_;
    unsigned session_ = 0;
    bool hasSession_ = false;
    int lastId_ = 0;
};
