// The writers of generated scenes over one scene model.
#pragma once

#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "codegen/number_literals.h"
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
class CppSwiftEmitter : public Emitter {
public:
    using Emitter::Emitter;

    void emit(std::ostream& out, const std::string& sceneName) override;

    void writeBody(std::ostream& out, const std::string& indent) const;
    void writeGeometry(const ModelGeometry& geometry, const std::string& indent,
                       std::vector<std::string>& chain) const;
    std::string writeArray(const std::vector<std::string>& items, const std::string& indent) const;
    std::string writeIntArray(const std::vector<std::string>& items, const std::string& indent) const;
    std::string writeNumberArray(const std::vector<std::string>& items, NumberType type,
                                 const std::string& indent) const;
    std::string spareCall(const ModelSpare& spare) const;
};

// One piece of a node's C# statements: a call that continues the pending statement, or a
// statement of its own.
struct ChainItem {
    bool chained = true;
    std::string text;
};

// The C# component class of the Zorvan Unity package.
class CsEmitter : public Emitter {
public:
    explicit CsEmitter(const SceneModel* model) : Emitter(model, Language::CSharp) {}

    void emit(std::ostream& out, const std::string& sceneName) override;

    void writeBody(std::ostream& out, const std::string& indent);
    void writeGeometry(std::ostream& out, const ModelNode& node, const ModelGeometry& geometry,
                       const std::string& indent) const;
    std::string arrayLiteral(const std::string& elementType, const std::vector<std::string>& items,
                             const std::string& indent, bool floatItems, bool integerItems) const;
    ChainItem spareItem(const ModelNode& node, const ModelSpare& spare);
    std::string simpleSpareCall(const ModelSpare& spare) const;

    bool needsSetString = false;
    bool needsSpareTemplate = false;
    // An input node or a geometry statement was written: a node that is passed over needs no helper.
    bool needsCreateInput = false;
    bool needsGeometry = false;
};

// An empty stream in the C locale with room for `capacity` bytes, so that writing that much
// does not grow and copy its text.
std::ostringstream reservedStream(std::size_t capacity);

// The head, then each call on its own line four spaces deeper than `indent`, then ";\n".
std::string joinChainedCalls(const std::string& head, const std::vector<std::string>& calls,
                             const std::string& indent);

// Writes the statements of one node: chained items join the pending statement, other items stand alone.
void writeNodeStatements(std::ostream& out, const std::string& head, const std::string& identifier,
                         const std::vector<ChainItem>& items, const std::string& indent);

// The C# constant of an attribute's type info.
std::string csTypeInfoConstant(const ModelAttribute& attribute);

}  // namespace codegen
