#pragma once

#include <QJsonObject>

namespace nodegraph {

// Something that writes itself to a JSON object and reads itself back.
class Serializable {
public:
    virtual ~Serializable() = default;

    virtual QJsonObject save() const = 0;

    virtual void load(QJsonObject const& json) = 0;
};

}  // namespace nodegraph
