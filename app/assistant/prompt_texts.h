// The fixed instruction texts of the assistant's system message.
#pragma once

#include <QString>

namespace graphassistant {

QString baseInstructions();
// Explaining the network (Ask mode).
QString askInstructions();
// The proposal formats: build, deletion, spare-parameter edit and the empty build that asks.
QString buildInstructions();

}  // namespace graphassistant
