// The engine's graph document as its header, one entry per node line and its
// trailer, so that the entries of one node and everything below it can be taken
// out and replaced. Lines are kept as the engine wrote them; only the entries
// asked for are parsed and only replaced ones are written anew.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <vector>

class GraphDocument {
public:
    struct Entry {
        QString path;
        QByteArray line;
    };

    // False when the text is not a document of one node per line.
    bool parse(const QByteArray& text);
    QByteArray text() const;

    // The entries at path and below it, in document order.
    QJsonArray entriesAt(const QString& path) const;
    // The entry of path itself; an empty object when there is none.
    QJsonObject entry(const QString& path) const;
    // Replaces the entries at path and below it by the given ones, where the entry
    // of path stood; false when path has no entry.
    bool replaceAt(const QString& path, const QJsonArray& entries);
    // Adds the given entries after the last one.
    void append(const QJsonArray& entries);

    std::vector<Entry> const& entries() const { return entries_; }

private:
    QByteArray header_;
    std::vector<Entry> entries_;
};

// Whether path is root or lies below it.
bool isAtOrBelow(const QString& path, const QString& root);

// The path without its last "/"-separated section: the network that holds a node.
QString parentNetworkPath(const QString& path);
