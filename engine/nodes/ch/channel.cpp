/*
 * Computes a channel's value from either a list of keys or a compiled expression; installing one
 * drops the other. Compiling binds the manager's variables and collects the paths that ch() calls
 * name, and evaluation follows those references to compute dependencies before the expression
 * itself. Channels share the pass number, nesting depth and walk stack through their manager.
 * Within a pass, a finished expression leaves its result in lastValue_, where chCallback picks it
 * up.
 */
#include "nodes/ch/channel.h"

#include <cmath>
#include <string>

#include <muParser.h>

#include "nodes/ch/manager.h"
#include "nodes/ch/reference_pattern.h"
#include "nodes/params/parm.h"
#include "nodes/params/type_codes.h"

namespace zv::ch {
namespace {

constexpr const char* kNameChars = "0123456789_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ$";

// Sets a flag for the lifetime of the scope, so that a thrown error clears it too.
class EvaluatingScope {
public:
    explicit EvaluatingScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~EvaluatingScope() { flag_ = false; }
    EvaluatingScope(const EvaluatingScope&) = delete;
    EvaluatingScope& operator=(const EvaluatingScope&) = delete;

private:
    bool& flag_;
};

// Counts one level of nested evaluation for the lifetime of the scope.
class DepthScope {
public:
    explicit DepthScope(int32_t& depth) : depth_(depth) { ++depth_; }
    ~DepthScope() { --depth_; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;

private:
    int32_t& depth_;
};

// Whether the text holds the parser's assignment operator: an '=' outside
// string literals that is not part of ==, <=, >= or !=. An assignment would
// write through the bound address into the manager's shared variables.
bool assigns(std::string_view text) {
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '"' && text[i - 1] != '\\') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            continue;
        }
        if (c != '=') {
            continue;
        }
        const bool pairedBefore =
            i > 0 && std::string_view("<>!=").find(text[i - 1]) != std::string_view::npos;
        // In a==1 the first sign is cleared by the one after it and the second by the one before
        // it, while a=1 has neither and is reported.
        const bool pairedAfter = i + 1 < text.size() && text[i + 1] == '=';
        if (!pairedBefore && !pairedAfter) {
            return true;
        }
    }
    return false;
}

}  // namespace

Channel::Channel(Manager& manager, NodeBase* node, params::Parm* parm, int32_t component)
    : manager_(manager),
      node_(node),
      parm_(parm),
      component_(component),
      drivesMultiparm_(parm && parm->type == params::kTypeMultiparm) {
    if (drivesMultiparm_) {
        manager_.multiparmChannelCount_.fetch_add(1);
    }
}

Channel::~Channel() {
    if (drivesMultiparm_) {
        manager_.multiparmChannelCount_.fetch_sub(1);
    }
}

TrackedPtr<mu::Parser> Channel::makeParser() {
    auto parser = makeTracked<mu::Parser>();
    parser->DefineNameChars(kNameChars);
    for (const Manager::Variable& variable : manager_.variables()) {
        // The parser keeps the address and reads it at each Eval, so new variable values take
        // effect without recompiling.
        parser->DefineVar(variable.name, variable.address);
    }
    // The false tells the parser not to fold the call into a constant, since the same path can
    // give a new value each time.
    parser->DefineFunUserData("ch", &Channel::chCallback, this, false);
    return parser;
}

bool Channel::compile(std::string_view text, TrackedString* error) {
    // Everything is built in a local parser and the members change only after the last check, so a
    // failed compile leaves the previous expression or keys in place.
    TrackedPtr<mu::Parser> parser;
    try {
        parser = makeParser();
        parser->SetExpr(std::string(text));
        // GetUsedVar tolerates undefined names and lists them, which lets the loop report the
        // unknown one; a syntax error throws from here.
        const mu::varmap_type& used = parser->GetUsedVar();
        for (const auto& entry : used) {
            if (!Manager::isVariable(entry.first)) {
                if (error) {
                    *error = "Unknown variable: ";
                    error->append(entry.first.data(), entry.first.size());
                }
                return false;
            }
        }
        if (assigns(text)) {
            if (error) {
                *error = "Assignments are not allowed in expressions";
            }
            return false;
        }
        timeDependent_ = !used.empty();
    } catch (const mu::ParserError& e) {
        if (error) {
            const std::string& message = e.GetMsg();
            error->assign(message.data(), message.size());
        }
        return false;
    }

    parser_ = std::move(parser);
    KeyList().swap(keys_);
    expression_.assign(text.data(), text.size());
    references_.clear();
    forEachPathMatch(text, [this](size_t begin, size_t end) {
        const std::string_view path = std::string_view(expression_).substr(begin, end - begin);
        for (const ParmRef& ref : references_) {
            if (ref.path == path) {
                return;
            }
        }
        ParmRef ref;
        ref.path.assign(path.data(), path.size());
        references_.push_back(std::move(ref));
    });
    return true;
}

int Channel::setKeys(KeyList keys) {
    keys_ = std::move(keys);
    parser_.reset();
    expression_.clear();
    references_.clear();
    timeDependent_ = keys_.size() > 1;
    return static_cast<int>(keys_.size());
}

double Channel::evaluateKeysGuarded(double time) {
    if (evaluating_) {
        return lastValue_;
    }
    EvaluatingScope scope(evaluating_);
    return roundKeyed(evaluateKeys(keys_, time, this));
}

Channel* Channel::referencedExpression(const ParmRef& ref) {
    if (!ref.parm || ref.component < 0 || ref.component >= ref.parm->size) {
        return nullptr;
    }
    Channel* channel = ref.parm->channelSlots[static_cast<size_t>(ref.component)];
    return channel && channel->parser_ && !channel->isKeyed() ? channel : nullptr;
}

// Walks the references depth first with an explicit stack, whose entries pair a channel with the
// index of its next reference. If A uses B and B uses C, C is evaluated first, then B, and A is
// left to the caller. Channels are marked when pushed, so shared references are computed once and
// cycles end.
void Channel::evaluateReachedChannels(uint64_t pass) {
    auto& stack = manager_.evaluationStack_;
    stack.clear();
    visitMark_ = pass;
    stack.emplace_back(this, 0);
    while (!stack.empty()) {
        auto& [channel, next] = stack.back();
        if (next < channel->references_.size()) {
            // The index is advanced before the push, because emplace_back may move the entries
            // that channel and next refer to.
            Channel* child = referencedExpression(channel->references_[next++]);
            if (child && child->visitMark_ != pass) {
                child->visitMark_ = pass;
                stack.emplace_back(child, 0);
            }
            continue;
        }
        Channel* done = channel;
        stack.pop_back();
        if (done != this) {
            done->evaluate();
        }
    }
}

double Channel::evaluate() {
    if (isKeyed()) {
        return evaluateKeysGuarded(manager_.currentTime_);
    }
    // Re-entry during the channel's own evaluation returns the previous result, which ends cycles.
    if (evaluating_ || !parser_) {
        return lastValue_;
    }
    // Inside one outermost evaluation every channel is computed once; the
    // outermost call computes what it reaches first, so ch() chains of any
    // length never nest deeper than one reference.
    const bool outermost = manager_.evaluationDepth_ == 0;
    if (!outermost && evaluatedPass_ == manager_.evaluationPass_) {
        return lastValue_;
    }
    // The depth must rise before the walk: the evaluate() calls it makes then see a nonzero depth
    // and do not start a walk of their own, which would clear the shared stack.
    DepthScope depth(manager_.evaluationDepth_);
    if (outermost) {
        // A fresh number makes all earlier marks stale at once, without resetting them.
        manager_.evaluationPass_ = ++manager_.walkMark_;
        evaluateReachedChannels(manager_.evaluationPass_);
    }
    EvaluatingScope scope(evaluating_);
    try {
        // On a parser error lastValue_ keeps the earlier result, and the channel still counts as
        // computed for this pass.
        lastValue_ = parser_->Eval();
    } catch (const mu::ParserError&) {
    }
    evaluatedPass_ = manager_.evaluationPass_;
    return lastValue_;
}

double Channel::evaluateAt(double time) {
    if (!isKeyed()) {
        return evaluate();
    }
    return evaluateKeysGuarded(time);
}

double Channel::roundKeyed(double x) const {
    if (parm_ && params::isIntegerValued(parm_->type)) {
        // Halves round up: 2.5 gives 3 and -2.5 gives -2.
        return std::floor(x + 0.5);
    }
    return x;
}

double Channel::chCallback(void* channel, const char* path) {
    const auto* self = static_cast<const Channel*>(channel);
    const std::string_view wanted(path);
    for (const ParmRef& ref : self->references_) {
        if (ref.path != wanted) {
            continue;
        }
        // A channel this pass has computed already gives its value without the manager's lock.
        const Channel* computed = referencedExpression(ref);
        // Pass numbers are counted per manager, so equal numbers mean the same pass only within
        // one manager.
        if (computed && &computed->manager_ == &self->manager_ &&
            computed->evaluatedPass_ == self->manager_.evaluationPass_) {
            return ref.parm->conform(computed->lastValue_);
        }
        return ref.parm ? ref.parm->evalNumeric(ref.component) : 0.0;
    }
    return 0.0;
}

TrackedString Channel::rewritePaths(std::string_view text, const PathRename& rename) {
    TrackedString out;
    size_t copied = 0;
    forEachPathMatch(text, [&](size_t begin, size_t end) {
        // For ch("a")*2 with a match from 4 to 5, this copies ch(" unchanged, the renamed path
        // follows, and the rest is appended after the loop. Matches must come in ascending order
        // without overlap, as begin - copied is unsigned.
        out.append(text.data() + copied, begin - copied);
        out += rename(text.substr(begin, end - begin));
        copied = end;
    });
    out.append(text.data() + copied, text.size() - copied);
    return out;
}

}  // namespace zv::ch
