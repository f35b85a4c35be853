// The engine's template of a spare parameter, filled from a description, with the texts it
// points to.
#pragma once

#include <zorvan.h>

#include <QByteArray>
#include <QString>
#include <array>
#include <vector>

#include "params/parm_description.h"

namespace ParamsPanel {

class SpareTemplate {
public:
    // The template of description under name; false for a kind that cannot be added (Other).
    bool fill(const ParmDescription& description, const QString& name);
    const ZV_SpareParmTemplate& data() const { return spare; }

private:
    ZV_SpareParmTemplate spare{};
    QByteArray nameText;
    QByteArray labelText;
    std::array<QByteArray, 4> stringDefaults;
    QByteArray disableText;
    QByteArray hideText;
    std::vector<QByteArray> menuTexts;
    std::vector<const char*> tokens;
    std::vector<const char*> labels;
};

}  // namespace ParamsPanel
