#include "engine/graph_document.h"

#include <QJsonDocument>

#include <algorithm>

namespace {

const QByteArray kNodesOpen = "\"nodes\": [";

}  // namespace

bool isAtOrBelow(const QString& path, const QString& root) {
    return path == root || (path.startsWith(root) && path.size() > root.size() && path[root.size()] == u'/');
}

bool GraphDocument::parse(const QByteArray& text) {
    header_.clear();
    entries_.clear();
    const qsizetype open = text.indexOf(kNodesOpen);
    if (open < 0) {
        return false;
    }
    header_ = text.left(open + kNodesOpen.size());
    const QByteArray body = text.mid(header_.size());
    for (const QByteArray& raw : body.split('\n')) {
        QByteArray line = raw.trimmed();
        if (!line.startsWith('{')) {
            continue;
        }
        if (line.endsWith(',')) {
            line.chop(1);
        }
        const QJsonDocument node = QJsonDocument::fromJson(line);
        if (!node.isObject()) {
            return false;
        }
        entries_.push_back({node.object().value(QLatin1String("path")).toString(), node.object()});
    }
    return true;
}

QByteArray GraphDocument::text() const {
    QByteArray text = header_;
    for (size_t i = 0; i < entries_.size(); ++i) {
        text += i == 0 ? "\n    " : ",\n    ";
        text += QJsonDocument(entries_[i].node).toJson(QJsonDocument::Compact);
    }
    text += entries_.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return text;
}

QJsonArray GraphDocument::entriesAt(const QString& path) const {
    QJsonArray result;
    for (const Entry& entry : entries_) {
        if (isAtOrBelow(entry.path, path)) {
            result.append(entry.node);
        }
    }
    return result;
}

const GraphDocument::Entry* GraphDocument::find(const QString& path) const {
    const auto found =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.path == path; });
    return found == entries_.end() ? nullptr : &*found;
}

bool GraphDocument::replaceAt(const QString& path, const QJsonArray& entries) {
    const auto at =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.path == path; });
    if (at == entries_.end()) {
        return false;
    }
    const size_t index = static_cast<size_t>(at - entries_.begin());
    std::erase_if(entries_, [&](const Entry& e) { return isAtOrBelow(e.path, path); });
    std::vector<Entry> inserted;
    for (const auto& value : entries) {
        const QJsonObject node = value.toObject();
        inserted.push_back({node.value(QLatin1String("path")).toString(), node});
    }
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(index), inserted.begin(), inserted.end());
    return true;
}
