// A private operator that a composite operator builds, feeds, cooks and
// destroys inside its own cook: one node of class T named "__internal" with
// parent -1, fed by one InternalSource per input. It belongs to no network,
// so neither the session nor the C API can reach it.
#pragma once

#include <cstdint>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "nodes/internal_source.h"
#include "nodes/params/parm.h"
#include "nodes/params/parms_list.h"
#include "nodes/params/type_codes.h"
#include "nodes/sop_node.h"

namespace zv {

template <class T>
class InternalNode {
public:
    // The sources feeding the private node's inputs, deleted last to first.
    struct Sources : TrackedVector<TrackedPtr<InternalSource>> {
        Sources() = default;
        Sources(const Sources&) = delete;
        Sources& operator=(const Sources&) = delete;
        ~Sources() {
            while (!empty()) {
                pop_back();
            }
        }
    };

    // The owner's node id and string table; input i of node is fed by source
    // i for i < sourceCount (none when sourceCount <= 0).
    InternalNode(uint32_t id, StringsTable* strings, int32_t sourceCount)
        : node(id, TrackedString("__internal"), strings, -1) {
        try {
            for (int32_t i = 0; i < sourceCount; ++i) {
                sources.push_back(makeInternalSource(id, strings));
                node.connect(i, sources.back().get(), 0);
            }
        } catch (...) {
            node.disconnectAll();
            throw;
        }
    }
    InternalNode(const InternalNode&) = delete;
    InternalNode& operator=(const InternalNode&) = delete;
    ~InternalNode() { node.disconnectAll(); }

    // Cooks node once and releases its cook buffers. On CookError,
    // failText becomes the error's text ("Internal cook failed." for a null
    // or empty one) and the result is false; on success failText is left
    // alone. Other exceptions pass through.
    bool cook(TrackedString& failText) {
        if (runInternalCook(node, failText)) {
            return true;
        }
        if (failText.empty()) {
            failText = "Internal cook failed.";
        }
        return false;
    }
    // cook, then on success result becomes a copy of the output; on a
    // failure result is left as it was.
    bool cookInto(geo::Detail& result, TrackedString& failText) {
        if (!cook(failText)) {
            return false;
        }
        result = *output();
        return true;
    }

    // Source i's output becomes a copy of geometry (pages shared).
    void setInput(int32_t i, const geo::Detail& geometry) {
        *sources[static_cast<size_t>(i)]->output() = geometry;
    }
    // The private node's output geometry, readable after a successful cook.
    const geo::Detail* output() const { return node.outputGeo(0); }

    // Writes of component c of node's first parameter named name, only to a
    // parameter of the matching kind that has that component; each returns
    // whether it wrote. Int, toggle and menu parameters take setInt.
    bool setInt(const char* name, int32_t c, int64_t value) {
        params::Parm* parm = writable(name, c);
        if (!parm || !params::isIntegerValued(parm->type) || !params::isSettable(parm->type)) {
            return false;
        }
        parm->setNumeric(c, static_cast<double>(value));
        return true;
    }
    // Toggle parameters only.
    bool setToggle(const char* name, int32_t c, bool value) {
        params::Parm* parm = writable(name, c);
        if (!parm || parm->type != params::kTypeToggle) {
            return false;
        }
        parm->setNumeric(c, value ? 1.0 : 0.0);
        return true;
    }
    // Any type that Parm::setNumeric accepts, float or integer-valued.
    bool setNumeric(const char* name, int32_t c, double value) {
        params::Parm* parm = writable(name, c);
        if (!parm || !params::isSettable(parm->type)) {
            return false;
        }
        parm->setNumeric(c, value);
        return true;
    }
    bool setFloat(const char* name, int32_t c, double value) {
        params::Parm* parm = writable(name, c);
        if (!parm || parm->type != params::kTypeFloat) {
            return false;
        }
        parm->setNumeric(c, value);
        return true;
    }
    bool setString(const char* name, int32_t c, const char* text) {
        params::Parm* parm = writable(name, c);
        if (!parm || parm->type != params::kTypeString) {
            return false;
        }
        parm->setString(c, TrackedString(text ? text : ""));
        return true;
    }

    // Sets the instance count of node's first parameter named name, a
    // multiparm; returns whether the parameter list took it.
    bool setInstanceCount(const char* name, int32_t count) {
        params::ParmsList& list = node.parms();
        for (int32_t i = 0; name && i < list.count(); ++i) {
            const params::Parm* parm = list.parmAt(i);
            if (parm && parm->name == name) {
                return list.setInstanceCount(i, count);
            }
        }
        return false;
    }

    Sources sources;
    T node;

private:
    params::Parm* writable(const char* name, int32_t c) const {
        params::Parm* parm = node.findParm(name);
        return parm && c >= 0 && c < parm->size ? parm : nullptr;
    }
};

}  // namespace zv
