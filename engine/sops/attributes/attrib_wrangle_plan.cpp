/*
 * Turns a compiled snippet into what a run of it needs. buildBindingPlan sorts the program's
 * bindings by kind among planGroup, planInputAttribute and planAttribute, which resolve names to
 * groups and attributes and set the flags that runsInParallel later reads, so the plan has to come
 * first. The slots point into the program's binding list and at data of the output and inputs, so
 * those must stay in place while the slots are in use. The vertex table and the channel uniforms
 * are built independently of the plan.
 */
#include "sops/attributes/attrib_wrangle_plan.h"

#include <bit>
#include <string>

#include "core/cook_stop_work.h"
#include "core/element_group.h"
#include "core/name_pattern.h"
#include "nodes/ch/manager.h"
#include "nodes/params/numeric.h"
#include "wrangle/batches/wrangle_attribute.h"
#include "wrangle/compiler/program.h"

namespace zv::sops::attributes {

namespace {

using wrangle::BindingKind;
using wrangle::BindingSlot;

constexpr const char* kCompileError = "Wrangle compile error";
constexpr const char* kReadOnly = ") Read-only expression on left side of assignment";

bool isKind(const wrangle::Binding& b, BindingKind kind) {
    return b.kind == wrangle::kindCode(kind);
}

// An array of strings does not count, so writing one to a string attribute is treated as a type
// mismatch.
bool isStringType(wrangle::Type type) {
    return !wrangle::isArrayType(type) && wrangle::baseTypeOf(type) == wrangle::BaseType::String;
}

void appendLocation(TrackedString& text, const wrangle::SourceLoc& loc) {
    text += '(';
    text += std::to_string(loc.line);
    text += ',';
    text += std::to_string(loc.column);
}

// A detail or numbers run has no elements to be members, so its slot is left untouched. Otherwise
// an existing group is reused, and a missing one is created only if the snippet writes it; reading
// a missing group leaves the pointer null.
void planGroup(RunOver run, geo::Detail& out, BindingSlot& slot) {
    if (!runsPerElement(run)) {
        return;
    }
    const wrangle::Binding& b = *slot.binding;
    const auto owner = static_cast<geo::AttributeOwner>(slot.owner);
    slot.group = out.groupTables[static_cast<size_t>(owner)].find(b.name);
    if (!slot.group && b.written) {
        slot.group = out.addGroup(owner, b.name, false, false);
    }
    slot.writeBack = slot.group && b.written;
}

void planInputAttribute(RunOver run, const geo::Detail* const inputs[4], BindingSlot& slot) {
    const wrangle::Binding& b = *slot.binding;
    // An index outside 0 to 3 or a null input ends in a null source instead of a read past the
    // array.
    const geo::Detail* input = b.input >= 0 && b.input <= 3 ? inputs[b.input] : nullptr;
    // Positions belong to points, so a vertex run looks "P" up there and reaches it through the
    // vertex's point. Other names are looked up on the class of the run.
    const bool vertexP = run == RunOver::Vertices && b.name == "P";
    const geo::AttributeOwner lookup = vertexP ? geo::AttributeOwner::Point : ownerOfRun(run);
    slot.source = input ? input->findAttribute(lookup, b.name) : nullptr;
    slot.throughPoint = vertexP && slot.source;
}

// False with the read-only text for a written name that exportList does not allow.
bool planAttribute(NodeBase& node, RunOver run, std::string_view exportList, geo::Detail& out,
                   BindingSlot& slot, TrackedString& failureText) {
    if (run == RunOver::Numbers) {
        return true;
    }
    const wrangle::Binding& b = *slot.binding;
    const bool isP = b.name == "P";
    // This case leaves before the export test, with target and writeBack unset: only the centroid
    // flag marks the slot.
    if (run == RunOver::Primitives && isP) {
        slot.centroidP = 1;
        return true;
    }
    // Changing the owner makes the search and any creation below act on the point attribute.
    if (run == RunOver::Vertices && isP) {
        slot.throughPoint = 1;
        slot.owner = static_cast<int32_t>(geo::AttributeOwner::Point);
    }
    const auto owner = static_cast<geo::AttributeOwner>(slot.owner);
    geo::Attribute* candidate = out.findAttribute(owner, b.name);
    const bool matched = geo::matchAttribPattern(exportList, b.name, true);
    // Tested before the creation below, so a refused write does not add its attribute. A name that
    // is only read passes even when the pattern does not match it.
    if (b.written && !matched) {
        failureText.clear();
        appendLocation(failureText, b.loc);
        failureText += kReadOnly;
        return false;
    }
    // An existing attribute is used whether or not the pattern matches, which serves reads. A
    // missing one is created when the pattern matches, even if the snippet only reads it;
    // otherwise the target stays null.
    slot.target =
        !candidate && matched ? wrangle::createWrangleAttribute(out, owner, b.name, b.type) : candidate;
    if (!b.written || !slot.target) {
        return true;
    }
    const bool stored = slot.target->storage == geo::Storage::String;
    // One side is text and the other is not. The target stays set while writeBack stays unset, so
    // the cook goes on without storing the value.
    if (stored != isStringType(b.type)) {
        addNodeMessage(node, 0,
                       "Attribute " + std::string(b.name) + " has a different type; it is not written");
        return true;
    }
    // The attribute may be wider than the value but not narrower: a value of 3 components fits a
    // tuple of 3 or 4, while a tuple of 2 leaves writeBack false.
    slot.writeBack = slot.target->tupleSize >= wrangle::componentCount(wrangle::baseTypeOf(b.type));
    slot.deferString = slot.writeBack && stored;
    return true;
}

}  // namespace

geo::AttributeOwner ownerOfRun(RunOver run) {
    switch (run) {
        case RunOver::Primitives:
            return geo::AttributeOwner::Primitive;
        case RunOver::Points:
            return geo::AttributeOwner::Point;
        case RunOver::Vertices:
            return geo::AttributeOwner::Vertex;
        default:
            return geo::AttributeOwner::Detail;
    }
}

bool runsPerElement(RunOver run) {
    return run == RunOver::Primitives || run == RunOver::Points || run == RunOver::Vertices;
}

TrackedString formatDiagnostic(const wrangle::Diagnostic& diagnostic) {
    TrackedString text;
    appendLocation(text, diagnostic.loc);
    text += ") ";
    text += diagnostic.message;
    return text;
}

void reportCompileFailure(NodeBase& node, const std::vector<wrangle::Diagnostic>& diagnostics,
                          TrackedString& failureText) {
    // Starts at 1 because the first diagnostic travels in failureText and would otherwise be
    // reported twice. Three diagnostics give two messages and one failure text.
    for (size_t i = 1; i < diagnostics.size(); ++i) {
        addNodeMessage(node, 1, formatDiagnostic(diagnostics[i]));
    }
    failureText = diagnostics.empty() ? TrackedString(kCompileError) : formatDiagnostic(diagnostics.front());
}

bool buildBindingPlan(NodeBase& node, const wrangle::Program& program, RunOver run,
                      std::string_view exportList, geo::Detail& out, const geo::Detail* const inputs[4],
                      TrackedVector<BindingSlot>& slots, TrackedString& failureText) {
    // Resets the slots, so no pointer or flag of an earlier cook survives, and fixes the size
    // before references into the vector are taken.
    slots.assign(program.bindingList.size(), BindingSlot{});
    for (size_t i = 0; i < slots.size(); ++i) {
        BindingSlot& slot = slots[i];
        slot.binding = &program.bindingList[i];
        slot.owner = static_cast<int32_t>(ownerOfRun(run));
        const wrangle::Binding& b = *slot.binding;
        if (isKind(b, BindingKind::Group)) {
            planGroup(run, out, slot);
        } else if (isKind(b, BindingKind::InputAttrib)) {
            planInputAttribute(run, inputs, slot);
        } else if (isKind(b, BindingKind::Attrib) &&
                   !planAttribute(node, run, exportList, out, slot, failureText)) {
            // Stops at the first refused name; groups and attributes created for earlier bindings
            // stay on out.
            return false;
        }
    }
    return true;
}

void buildVertexPrimitives(const geo::Detail& out, TrackedVector<int32_t>& table, const CookStop& stop) {
    const int64_t vertices = out.vertexCount();
    table.assign(static_cast<size_t>(vertices), -1);
    // Two primitives with 3 and 4 vertices, starting at 0 and 3, fill entries 0 to 2 with 0 and
    // entries 3 to 6 with 1.
    for (int64_t p = 0; p < out.primitiveCount(); ++p) {
        checkStretch(stop, p);
        const geo::PrimitiveInfo info = out.primitiveInfo(p);
        for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
            // Clips a range that reaches beyond the table, so it cannot write out of bounds.
            if (v >= 0 && v < vertices) {
                table[static_cast<size_t>(v)] = static_cast<int32_t>(p);
            }
        }
    }
}

ChannelUniforms evaluateChannelUniforms(NodeBase& node, const wrangle::Program& program) {
    ChannelUniforms u;
    ch::Manager* manager = node.channelManager();
    for (const wrangle::ChannelRef& ref : program.channelRefs) {
        const int n = wrangle::componentCount(wrangle::baseTypeOf(ref.type));
        // Zeroed so that without a manager a reference yields zeros or empty text. The array also
        // limits a type to 16 components.
        double values[16] = {};
        TrackedString text;
        if (manager) {
            manager->evaluateReference(&node, ref.name, values, n, ref.isString ? &text : nullptr);
        }
        if (ref.isString) {
            u.strings.push_back({ref.reg, std::move(text)});
            continue;
        }
        wrangle::NumericUniform& numeric = u.numeric.emplace_back();
        numeric.reg = ref.reg;
        const bool isInt = wrangle::baseTypeOf(ref.type) == wrangle::BaseType::Int;
        for (int i = 0; i < n; ++i) {
            // The words carry raw bits of either type: integer 1 is stored as 1, float 1.0 as
            // 0x3F800000.
            numeric.words.push_back(isInt ? static_cast<uint32_t>(params::toInt32(values[i]))
                                          : std::bit_cast<uint32_t>(static_cast<float>(values[i])));
        }
    }
    if (manager) {
        u.time = manager->time();
        u.fps = manager->fps();
    }
    return u;
}

bool runsInParallel(RunOver run, const TrackedVector<BindingSlot>& slots, int64_t batchCount) {
    if (run == RunOver::Detail || batchCount < 2) {
        return false;
    }
    for (const BindingSlot& slot : slots) {
        // Vertices of different batches can share a point, so parallel batches could write the
        // same "P" at once. Reading through points alone does not prevent a parallel run.
        if (slot.throughPoint && slot.writeBack) {
            return false;
        }
    }
    return true;
}

}  // namespace zv::sops::attributes
