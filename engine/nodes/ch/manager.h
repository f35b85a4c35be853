// The per-session owner of everything animated: the current time and
// timeline with the six expression variables, the channels that drive
// parameter components, and the counted reference edges between parameters.
// Every public operation holds the recursive mutex for its whole duration.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>

#include "core/memory_tracker.h"
#include "nodes/ch/channel.h"
#include "nodes/ch/key.h"
#include "nodes/ch/parm_ref.h"
#include "nodes/dirty_link.h"

namespace zv::ch {

class Manager {
public:
    // Resolves `path` relative to `node` into `ref` (which arrives holding the
    // path, unresolved); false, or a null ref.parm, when it names nothing.
    using Resolver = std::function<bool(NodeBase* node, const TrackedString& path, ParmRef& ref)>;

    struct Variable {
        const char* name;
        double* address;
    };

    // The references of one code parameter.
    struct CodeRefs {
        NodeBase* node = nullptr;
        params::Parm* parm = nullptr;
        ParmRefs references;
        bool timeDependent = false;
    };

    using NodeParm = std::pair<NodeBase*, params::Parm*>;

    explicit Manager(Resolver resolver);
    ~Manager();
    // The variable table and every parser point into the manager.
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    // True for exactly "$T", "$F", "$FF", "$FPS", "$FSTART" and "$FEND".
    static bool isVariable(std::string_view name);
    const TrackedVector<Variable>& variables() const { return variables_; }

    double time();
    // Both recompute the variables and mark the parameters of time-dependent
    // channels, but only when something changes. A rate of 0 or below keeps the old rate.
    void setTime(double seconds);
    void setTimeline(double fps, double start, double end);
    // The current frame, truncated toward zero (saturating, NaN gives 0).
    int frame();
    double fps();
    int channelCount();
    // (node, parameter) of every channel on a multiparm count.
    void multiparmChannels(TrackedVector<NodeParm>& out);
    int32_t multiparmChannelCount() const { return multiparmChannelCount_.load(); }
    std::recursive_mutex& mutex() { return mutex_; }

    // Gives component c an expression channel. Refused, changing nothing, for
    // a null or string parameter, a bad component, a compile error or a
    // reference that closes a cycle; the reason goes to `error` when given.
    bool setExpression(NodeBase* node, params::Parm* parm, int32_t c, std::string_view text,
                       TrackedString* error);
    // Removes the component's channel (expression or keys) and stores its
    // value at the current time as the plain value.
    bool removeExpression(params::Parm* parm, int32_t c);
    // The expression text; false without a channel or for a keyed one.
    bool expression(params::Parm* parm, int32_t c, TrackedString* out);
    // The channel's value at the current time; false without a channel.
    bool evaluate(const params::Parm* parm, int32_t c, double& out);

    // Keys. A component is keyable when the parameter exists, c is in range
    // and the type is int, float, toggle, menu or radio folder set. Taking
    // keys drops an expression; losing the last key freezes the value.
    static bool canKey(const params::Parm* parm, int32_t c);
    // Replaces all keys: tied, sorted by time (stably), and of keys closer
    // than 1e-6 the later one kept. An empty list removes the channel.
    bool setKeys(NodeBase* node, params::Parm* parm, int32_t c, KeyList keys);
    // Adds a key, or replaces the one within 1e-6 of its time.
    bool setKey(NodeBase* node, params::Parm* parm, int32_t c, const Key& key);
    // Removes the key within 1e-6 of `time`.
    bool removeKey(params::Parm* parm, int32_t c, double time);
    // Copies the keys into `out` when given; false without a keyed channel.
    bool keys(const params::Parm* parm, int32_t c, KeyList* out);
    bool isKeyed(const params::Parm* parm, int32_t c);
    // Makes `value` the keyed component's value at the current time by
    // editing or adding a key; nothing when the shown value would not change.
    void setKeyedValue(params::Parm* parm, int32_t c, double value);
    // A channel's value at `time` (an expression ignores it), else the
    // parameter's current value; 0 for a null parameter.
    double valueAt(const params::Parm* parm, int32_t c, double time);
    // valueAt for count times, the channel found once.
    void valuesAt(const params::Parm* parm, int32_t c, const double* times, double* values, int32_t count);

    // Records the references a code parameter makes; unchanged paths and flag
    // touch nothing, no paths and no time dependence remove the set.
    void setCodeReferences(NodeBase* node, params::Parm* parm, const TrackedVector<TrackedString>& paths,
                           bool timeDependent);
    // The parameter `path` names relative to `node` (any type), or null.
    params::Parm* resolveReference(NodeBase* node, std::string_view path, NodeBase** nodeOut);
    // Reads `count` components from the named component on (zero-filled past
    // the end), or a string parameter's first string into `text`; false when
    // the path names nothing.
    bool evaluateReference(NodeBase* node, std::string_view path, double* values, int32_t count,
                           TrackedString* text);
    // Every expression reference, resolved or not, with its channel's node.
    void forEachReference(const std::function<void(NodeBase*, const ParmRef&)>& fn);
    // Rewrites the ch() paths of every expression through fn(node, path).
    void rewriteReferencePaths(const std::function<TrackedString(NodeBase*, std::string_view)>& fn);
    // Forget a node or parameter that is about to be destroyed.
    void onNodeErased(NodeBase* node);
    void onParmErased(params::Parm* parm);
    // Re-resolves every reference and recounts and marks what changed.
    void onGraphChanged();
    // The same after parameters were only added: just the references that
    // an added name can change are resolved again, those unresolved and
    // those whose target does not carry the name their path ends with.
    void onParmsAdded();
    // While deferred (the calls nest), setting expressions and keys marks
    // nothing downstream at once; the outermost end marks every parameter so
    // set in one pass, each link reached once. Document loads use it.
    void beginDeferredMarking();
    void endDeferredMarking();

private:
    friend class Channel;

    struct SlotKey {
        const params::Parm* parm;
        int32_t component;
    };
    struct SlotLess {
        bool operator()(const SlotKey& a, const SlotKey& b) const {
            if (a.parm != b.parm) {
                return std::less<const params::Parm*>()(a.parm, b.parm);
            }
            return a.component < b.component;
        }
    };
    struct EdgeKey {
        params::Parm* source;
        params::Parm* dependent;
    };
    struct EdgeLess {
        bool operator()(const EdgeKey& a, const EdgeKey& b) const {
            if (a.source != b.source) {
                return std::less<params::Parm*>()(a.source, b.source);
            }
            return std::less<params::Parm*>()(a.dependent, b.dependent);
        }
    };
    using ChannelMap = std::map<SlotKey, TrackedPtr<Channel>, SlotLess,
                                TrackingAllocator<std::pair<const SlotKey, TrackedPtr<Channel>>>>;
    using EdgeMap = std::map<EdgeKey, int, EdgeLess, TrackingAllocator<std::pair<const EdgeKey, int>>>;
    using CodeRefsMap = std::map<const params::Parm*, CodeRefs, std::less<const params::Parm*>,
                                 TrackingAllocator<std::pair<const params::Parm* const, CodeRefs>>>;
    using SlotSet = std::set<SlotKey, SlotLess, TrackingAllocator<SlotKey>>;
    using ParmSet =
        std::set<const params::Parm*, std::less<const params::Parm*>, TrackingAllocator<const params::Parm*>>;

    void recomputeVariables();
    void dirtyTimeDependent();

    // Resolves every reference for the channel; false when one would close a
    // cycle (that one is left unresolved and its path, the first only, goes
    // to `cyclicPath`). Missing and string targets stay unresolved.
    bool resolveRefs(Channel& channel, ParmRefs& refs, TrackedString* cyclicPath);
    // Whether (p, c) reaches (target, targetC) through resolved channel
    // references; linear in the channels reached.
    bool dependsOn(const params::Parm* p, int32_t c, const params::Parm* target, int32_t targetC);
    // Whether any channel or code parameter references `parm`.
    bool hasDependents(const params::Parm* parm) const;
    // Count (or uncount) the channel's resolved references in the edges.
    void link(Channel& channel);
    void unlink(Channel& channel);
    void addEdge(params::Parm* source, params::Parm* dependent);
    void removeEdge(params::Parm* source, params::Parm* dependent);
    void linkCode(const CodeRefs& refs);
    void unlinkCode(const CodeRefs& refs);
    // Unresolved, or resolved to a parameter that does not carry the name
    // the path ends with (a component of a vector).
    static bool isInexact(const ParmRef& ref);
    static bool anyInexact(const ParmRefs& refs);
    // Record a channel or code parameter that holds an inexact reference.
    void noteInexact(const SlotKey& key, const Channel& channel);
    void noteInexact(const params::Parm* parm, const CodeRefs& refs);
    // Resolve the references again and recount and mark them when they changed.
    void reresolveCode(CodeRefs& refs);
    void reresolveChannel(Channel& channel);
    // Plain resolution: no cycle test, string targets allowed.
    ParmRef resolvePlain(NodeBase* node, std::string_view path);

    // The component's channel from the map, made keyed (dropping an
    // expression and its edges) or created and attached when missing.
    Channel& keyedChannel(NodeBase* node, params::Parm* parm, int32_t c);
    // The keyed channel in the component's slot, or null.
    static Channel* keyedSlot(const params::Parm* parm, int32_t c);

    // Marks downstream of the parameter now, or at the end of the deferral.
    void markDownstream(const NodeBase* node, params::Parm& parm);

    // Occupy or clear the parameter's channel slot c.
    void attach(params::Parm& parm, int32_t c, Channel* channel);
    static void detach(params::Parm& parm, int32_t c);

    struct DeferredMark {
        const NodeBase* node;
        DirtyLink* link;
    };

    Resolver resolver_;
    std::recursive_mutex mutex_;
    int32_t deferredDepth_ = 0;
    TrackedVector<DeferredMark> deferredMarks_;
    std::atomic<int32_t> multiparmChannelCount_{0};
    ChannelMap channels_;
    EdgeMap edges_;
    CodeRefsMap codeRefs_;
    // Every channel and code parameter with an inexact reference, and maybe
    // some that no longer have one or are gone: what onParmsAdded visits.
    SlotSet inexactChannels_;
    ParmSet inexactCode_;
    uint64_t walkMark_ = 0;        // numbers reference walks and evaluation passes
    uint64_t evaluationPass_ = 0;  // the pass of the outermost running evaluation
    int32_t evaluationDepth_ = 0;  // nesting of Channel::evaluate
    // The outermost evaluation's walk: (channel, next reference), kept for its capacity.
    TrackedVector<std::pair<Channel*, size_t>> evaluationStack_;
    double currentTime_ = 0.0;
    double currentFrame_ = 1.0;
    double currentFrameFloat_ = 1.0;
    double fps_ = 24.0;
    double startFrame_ = 1.0;
    double endFrame_ = 1.0;
    double start_ = 0.0;
    double end_ = 0.0;
    TrackedVector<Variable> variables_;
};

}  // namespace zv::ch
