#include "engine/cook_messages.h"

#include <QList>

int cookMessageLevelOf(const QString& messages) {
    if (messages.isEmpty()) {
        return 0;
    }
    for (const QStringView line : QStringView(messages).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Error: "))) {
            return 2;
        }
    }
    return 1;
}
