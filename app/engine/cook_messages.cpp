/*
 * Grades cook messages by a plain text search, without asking the engine.
 */
#include "engine/cook_messages.h"

int cookMessageLevelOf(const QString& messages) {
    if (messages.isEmpty()) {
        return 0;
    }
    return messages.contains(QLatin1String("Error")) ? 2 : 1;
}
