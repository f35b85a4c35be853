// How severe a node's composed cook messages are.
#pragma once

#include <QString>

// 0 for no text, 2 when it contains "Error" anywhere (case-sensitive), else 1 (warnings only).
int cookMessageLevelOf(const QString& messages);
