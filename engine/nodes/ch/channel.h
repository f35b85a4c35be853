// Drives one component of one numeric parameter, by a key list or by an
// expression over the manager's time variables and ch("path") references.
// Used only by the channel manager, under its mutex.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "core/memory_tracker.h"
#include "nodes/ch/key.h"
#include "nodes/ch/parm_ref.h"

namespace mu {
class Parser;
}

namespace zv::ch {

class Manager;

class Channel : public QLinearContext {
public:
    using PathRename = std::function<TrackedString(std::string_view path)>;

    Channel(Manager& manager, NodeBase* node, params::Parm* parm, int32_t component);
    ~Channel() override;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // Makes this an expression channel; on failure writes the reason into
    // `error` (when given) and leaves the channel as it was. References are
    // recorded unresolved.
    bool compile(std::string_view text, TrackedString* error);

    // Makes this a keyed channel with `keys` as given; returns the key count.
    int setKeys(KeyList keys);

    // Value at the manager's current time.
    double evaluate();
    // Value of the keys at `time`; an expression ignores the time.
    double evaluateAt(double time);
    // floor(x + 0.5) for integer-like parameters, else x.
    double roundKeyed(double x) const;

    double qlinear(const Key& left, const Key& right, double u) override;

    // `text` with the path of every ch("...") call replaced by rename(path).
    static TrackedString rewritePaths(std::string_view text, const PathRename& rename);

    NodeBase* node() const { return node_; }
    params::Parm* parm() const { return parm_; }
    int32_t component() const { return component_; }
    const TrackedString& expression() const { return expression_; }
    bool hasParser() const { return parser_ != nullptr; }
    bool isKeyed() const { return !keys_.empty(); }
    KeyList& keys() { return keys_; }
    const KeyList& keys() const { return keys_; }
    ParmRefs& references() { return references_; }
    const ParmRefs& references() const { return references_; }
    bool timeDependent() const { return timeDependent_; }
    void setTimeDependent(bool on) { timeDependent_ = on; }
    double lastValue() const { return lastValue_; }

private:
    friend class Manager;

    TrackedPtr<mu::Parser> makeParser();
    static double chCallback(void* channel, const char* path);
    double evaluateKeysGuarded(double time);
    // Evaluates every expression channel this one reaches, deepest first,
    // without recursion, so that the parser's ch() calls find cached values.
    void evaluateReachedChannels(uint64_t pass);
    // The expression channel in the referenced slot, or null.
    static Channel* referencedExpression(const ParmRef& ref);

    Manager& manager_;
    NodeBase* node_;
    params::Parm* parm_;
    int32_t component_;
    TrackedString expression_;
    TrackedPtr<mu::Parser> parser_;
    ParmRefs references_;
    KeyList keys_;
    bool timeDependent_ = false;
    bool evaluating_ = false;
    bool drivesMultiparm_ = false;
    double lastValue_ = 0.0;
    uint64_t evaluatedPass_ = 0;  // the manager's evaluation pass that computed lastValue_
    uint64_t visitMark_ = 0;      // the manager's last walk or pass that reached this channel
};

}  // namespace zv::ch
