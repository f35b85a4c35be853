/*
 * Splits the graph document into lines so that a node and its descendants can be swapped while the
 * other lines keep their bytes. parse() comes first: it fills the header and the entries, which
 * the other methods search by path, and text() joins them again. Entries are handed out as JSON
 * objects and come back as compact one-line text with the path stored beside it.
 */
#include "engine/graph_document.h"

#include <QJsonDocument>

#include <algorithm>

namespace {

const QByteArray kNodesOpen = "\"nodes\": [";
const QByteArray kPathOpen = "{\"path\": \"";

QJsonObject parseLine(const QByteArray& line) {
    return QJsonDocument::fromJson(line).object();
}

// The node's path from the start of its line, where the writer puts it; lines of
// another form are parsed whole. False when the line is no node object.
bool linePath(const QByteArray& line, QString& path) {
    if (line.startsWith(kPathOpen)) {
        const qsizetype end = line.indexOf('"', kPathOpen.size());
        const QByteArray text = line.mid(kPathOpen.size(), end - kPathOpen.size());
        // A backslash means the path holds an escape, so the raw bytes are not the path and the
        // quote found may not be its end; the full parser decides then.
        if (end > 0 && !text.contains('\\')) {
            path = QString::fromUtf8(text);
            return true;
        }
    }
    const QJsonDocument node = QJsonDocument::fromJson(line);
    if (!node.isObject()) {
        return false;
    }
    path = node.object().value(QLatin1String("path")).toString();
    return true;
}

// Entries written as the document's lines.
std::vector<GraphDocument::Entry> lines(const QJsonArray& entries) {
    std::vector<GraphDocument::Entry> result;
    for (const QJsonValue& value : entries) {
        const QJsonObject node = value.toObject();
        // Compact output keeps the entry on one line, as parse() needs.
        result.push_back({node.value(QLatin1String("path")).toString(),
                          QJsonDocument(node).toJson(QJsonDocument::Compact)});
    }
    return result;
}

}  // namespace

bool isAtOrBelow(const QString& path, const QString& root) {
    // The slash test keeps siblings apart: "/obj/geo10" starts with "/obj/geo1", but its character
    // at index 9 is "0".
    return path == root || (path.size() > root.size() && path.startsWith(root) && path[root.size()] == u'/');
}

bool GraphDocument::parse(const QByteArray& text) {
    header_.clear();
    entries_.clear();
    const qsizetype open = text.indexOf(kNodesOpen);
    if (open < 0) {
        return false;
    }
    header_ = text.left(open + kNodesOpen.size());
    for (const QByteArray& raw : text.mid(header_.size()).split('\n')) {
        QByteArray line = raw.trimmed();
        // Skips blank lines and the closing brackets, which text() writes itself.
        if (!line.startsWith('{')) {
            continue;
        }
        if (line.endsWith(',')) {
            line.chop(1);
        }
        QString path;
        if (!linePath(line, path)) {
            return false;
        }
        entries_.push_back({path, line});
    }
    return true;
}

QByteArray GraphDocument::text() const {
    QByteArray text = header_;
    for (size_t i = 0; i < entries_.size(); ++i) {
        // parse() cut the commas off, so they are put back between entries here.
        text += i == 0 ? "\n    " : ",\n    ";
        text += entries_[i].line;
    }
    text += entries_.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return text;
}

QJsonArray GraphDocument::entriesAt(const QString& path) const {
    QJsonArray result;
    for (const Entry& entry : entries_) {
        if (isAtOrBelow(entry.path, path)) {
            result.append(parseLine(entry.line));
        }
    }
    return result;
}

QJsonObject GraphDocument::entry(const QString& path) const {
    const auto found =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.path == path; });
    return found == entries_.end() ? QJsonObject() : parseLine(found->line);
}

bool GraphDocument::replaceAt(const QString& path, const QJsonArray& entries) {
    const auto at =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.path == path; });
    if (at == entries_.end()) {
        return false;
    }
    // Kept as an index because erase_if invalidates the iterator; it marks the same place
    // afterwards only if no entry below path stands before path's own.
    const auto index = at - entries_.begin();
    std::erase_if(entries_, [&](const Entry& e) { return isAtOrBelow(e.path, path); });
    const std::vector<Entry> inserted = lines(entries);
    entries_.insert(entries_.begin() + index, inserted.begin(), inserted.end());
    return true;
}

void GraphDocument::append(const QJsonArray& entries) {
    const std::vector<Entry> added = lines(entries);
    entries_.insert(entries_.end(), added.begin(), added.end());
}

QString parentNetworkPath(const QString& path) {
    // "/obj/geo1/box1" gives "/obj/geo1", and "/obj" gives an empty string.
    return path.section(QLatin1Char('/'), 0, -2);
}
