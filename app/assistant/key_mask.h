// Hides API keys in texts shown to the user.
#pragma once

#include <QHash>
#include <QString>

namespace graphassistant {

// Every non-empty key (the active one and all typed during the run) becomes "[API key]",
// longest first so that a key containing another is hidden whole.
QString maskApiKeys(QString text, const QString& apiKey, const QHash<int, QString>& apiKeys);

}  // namespace graphassistant
