// The profile log of this test program: ZORVAN_PROFILE names a file in the temp
// folder before anything logs, so refreshes and timeline frames leave their lines.
#pragma once

#include <QStringList>

// Every line logged so far.
QStringList profileLines();
// How many lines carry the label.
int profileCount(const QString& label);
