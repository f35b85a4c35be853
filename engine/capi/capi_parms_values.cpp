// Parameter values through the three flat arrays. The readers take no
// apiMutex; the writers hold it for their whole run.
#include "capi/capi_call.h"
#include "capi/parm_arrays.h"
#include "core/math/single.h"
#include "core/valid_utf8.h"
#include "nodes/object_node.h"
#include "nodes/object_parm_edit.h"
#include "nodes/params/numeric.h"
#include "session/issued_strings.h"

using namespace zv;
using namespace zv::capi;
using namespace zv::params;

namespace {

bool badWindow(const void* values, int32_t start, int32_t count) {
    return !values || start < 0 || count <= 0;
}

// Runs visit(parm, component, position, k) for positions start + k of the
// array, stopping at its end; FAILURE when no parameter holds start. visit
// does not change the list.
template <class Visit>
ZV_Result readPositions(NodeBase& node, ValueArray array, int32_t start, int32_t count, Visit&& visit) {
    const ParmsList& list = node.parms();
    ArrayWalk walk(list, array);
    for (int32_t k = 0; k < count; ++k) {
        int32_t index = 0;
        int32_t component = 0;
        if (!walk.locate(int64_t{start} + k, index, component)) {
            return k == 0 ? ZV_RESULT_FAILURE : ZV_RESULT_SUCCESS;
        }
        visit(*list.parmAt(index), component, int64_t{start} + k, k);
    }
    return ZV_RESULT_SUCCESS;
}

// Under the session lock, runs write(session, node, edit, parm, index,
// component, k) for positions start + k of the array, stopping at its end;
// FAILURE when no parameter holds start. write returns true when it changed
// the list, so the walk starts again. afterEdit runs once the object edit is
// finished, before linked multiparms are synchronised.
template <class Write, class AfterEdit>
ZV_Result writePositions(uint32_t session, ZV_NodeId node, ValueArray array, int32_t start, int32_t count,
                         Write&& write, AfterEdit&& afterEdit) {
    return withLockedSession(session, [&](Session& s) {
        NodeBase* n = s.getNode(node);
        if (!n) {
            return ZV_RESULT_INVALID_NODE;
        }
        ParmsList& list = n->parms();
        ArrayWalk walk(list, array);
        int32_t index = 0;
        int32_t component = 0;
        if (!walk.locate(start, index, component)) {
            return ZV_RESULT_FAILURE;
        }
        ObjectParmEdit edit(n);
        for (int32_t k = 0; k < count; ++k) {
            if (!walk.locate(int64_t{start} + k, index, component)) {
                break;
            }
            if (write(s, *n, edit, *list.parmAt(index), index, component, k)) {
                walk.restart();
            }
        }
        edit.finish();
        afterEdit(s);
        s.syncLinkedMultiparms();
        return ZV_RESULT_SUCCESS;
    });
}

}  // namespace

ZV_EXPORT ZV_Result zvGetParmIntValues(uint32_t session, ZV_NodeId node, int32_t* values, int32_t start,
                                       int32_t count) {
    if (badWindow(values, start, count)) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withNode(session, node, [&](Session&, NodeBase& n) {
        return readPositions(
            n, ValueArray::Int, start, count,
            [&](const Parm& p, int32_t c, int64_t, int32_t k) { values[k] = toInt32(p.evalNumeric(c)); });
    });
}

ZV_EXPORT ZV_Result zvGetParmFloatValues(uint32_t session, ZV_NodeId node, float* values, int32_t start,
                                         int32_t count) {
    if (badWindow(values, start, count)) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withNode(session, node, [&](Session&, NodeBase& n) {
        return readPositions(n, ValueArray::Float, start, count,
                             [&](const Parm& p, int32_t c, int64_t, int32_t k) {
                                 values[k] = math::nearestFloat(p.evalNumeric(c));
                             });
    });
}

ZV_EXPORT ZV_Result zvGetParmStringValues(uint32_t session, ZV_NodeId node, int32_t, int32_t* handles,
                                          int32_t start, int32_t count) {
    if (badWindow(handles, start, count)) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withNode(session, node, [&](Session& s, NodeBase& n) {
        return readPositions(
            n, ValueArray::String, start, count, [&](const Parm& p, int32_t c, int64_t position, int32_t k) {
                handles[k] =
                    s.issueString(node, issueKey(IssuePurpose::StringValue, static_cast<uint64_t>(position)),
                                  p.getString(c));
            });
    });
}

ZV_EXPORT ZV_Result zvSetParmIntValues(uint32_t session, ZV_NodeId node, const int32_t* values, int32_t start,
                                       int32_t count) {
    if (badWindow(values, start, count)) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    TrackedVector<TrackedString> buttons;
    return writePositions(
        session, node, ValueArray::Int, start, count,
        [&](Session& s, NodeBase& n, ObjectParmEdit& edit, Parm& p, int32_t index, int32_t component,
            int32_t k) {
            if (p.type == kTypeButton) {
                buttons.push_back(p.name);
                return false;
            }
            if (p.type == kTypeMultiparm) {
                s.setMultiparmCount(node, index, values[k]);
                return true;
            }
            p.setNumeric(component, values[k]);
            // The action may change values but not the list; the name is copied first.
            const TrackedString name = p.name;
            if (dynamic_cast<ObjectNode*>(&n)) {
                edit.menuSet(name.c_str());
            } else {
                n.menuAction(name.c_str());
            }
            return false;
        },
        [&](Session& s) {
            for (const TrackedString& name : buttons) {
                s.pressButton(node, name.c_str());
            }
        });
}

ZV_EXPORT ZV_Result zvSetParmFloatValues(uint32_t session, ZV_NodeId node, const float* values, int32_t start,
                                         int32_t count) {
    if (badWindow(values, start, count)) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return writePositions(
        session, node, ValueArray::Float, start, count,
        [&](Session&, NodeBase&, ObjectParmEdit&, Parm& p, int32_t, int32_t component, int32_t k) {
            p.setNumeric(component, static_cast<double>(values[k]));
            return false;
        },
        [](Session&) {});
}

ZV_EXPORT ZV_Result zvSetParmStringValue(uint32_t session, ZV_NodeId node, const char* value, int32_t parm,
                                         int32_t component) {
    if (parm < 0 || component < 0) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withLockedSession(session, [&](Session& s) {
        NodeBase* n = s.getNode(node);
        if (!n) {
            return ZV_RESULT_INVALID_NODE;
        }
        Parm* p = n->parms().parmAt(parm);
        if (!p) {
            return ZV_RESULT_FAILURE;
        }
        const char* text = value ? value : "";
        if (!isValidUtf8(text)) {
            s.setLastApiMessage("The parameter value is not valid UTF-8.");
            return ZV_RESULT_INVALID_ARGUMENT;
        }
        p->setString(component, TrackedString(text));
        return ZV_RESULT_SUCCESS;
    });
}
