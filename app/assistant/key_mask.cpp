/*
 * Replaces each known key in a text with a fixed label.
 */
#include "assistant/key_mask.h"

#include <QStringList>
#include <algorithm>

namespace graphassistant {

QString maskApiKeys(QString text, const QString& apiKey, const QHash<int, QString>& apiKeys) {
    QStringList keys = apiKeys.values();
    keys.append(apiKey);
    // An empty search string matches between all characters, so leaving one in would scatter the
    // label through the text.
    keys.removeAll(QString());
    keys.removeDuplicates();
    std::sort(keys.begin(), keys.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& key : keys) {
        text.replace(key, QStringLiteral("[API key]"));
    }
    return text;
}

}  // namespace graphassistant
