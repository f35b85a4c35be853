// The writers of generated scenes over one scene model.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "codegen/scene_code.h"
#include "codegen/scene_model.h"

namespace codegen {

class Emitter {
public:
    Emitter(const SceneModel* model, Language language) : model(model), language(language) {}
    virtual ~Emitter() = default;

    // Writes the whole source text of the model.
    virtual void emit(std::ostream& out, const std::string& sceneName) = 0;

    const SceneModel* model;
    Language language;
};

// The C++ or Swift scene function of the host demo applications.
class DemoEmitter : public Emitter {
public:
    using Emitter::Emitter;

    void emit(std::ostream& out, const std::string& sceneName) override;

    void writeBody(std::ostream& out, const std::string& indent) const;
    void writeGeometry(const ModelGeometry& geometry, const std::string& indent,
                       std::vector<std::string>& chain) const;
    std::string writeArray(const std::vector<std::string>& items, const std::string& indent) const;
    std::string writeIntArray(const std::vector<std::string>& items, const std::string& indent) const;
    std::string spareCall(const ModelSpare& spare) const;
};

}  // namespace codegen
