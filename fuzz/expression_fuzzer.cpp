// Channel expressions and key functions. The input is read as lines: the first
// two are expressions of box1's "size" x and y, the third an expression of
// box2's "t" x (they may read each other through ch()); every further line is
// a key function text, which must parse back from its own text and then
// drives keys on box2's "r" x. Every driven component is evaluated at a
// spread of times.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/memory_tracker.h"
#include "nodes/ch/key.h"
#include "nodes/ch/key_function_text.h"
#include "session/session.h"

namespace {

constexpr double kTimes[] = {-1.0, 0.0, 0.25, 1.0, 2.5, 4.0, 1e6, std::numeric_limits<double>::quiet_NaN()};
constexpr int32_t kTimeCount = static_cast<int32_t>(std::size(kTimes));

[[noreturn]] void fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "%s: \"%.*s\"\n", what, static_cast<int>(text.size()), text.data());
    std::abort();
}

struct Network {
    zv::Session session{1};
    int32_t box1 = -1;
    int32_t box2 = -1;

    Network() {
        std::lock_guard lock(session.apiMutex());
        int32_t geo = -1;
        session.createNode(0, "geo", "geo1", false, &geo);
        session.createNode(geo, "box", "box1", false, &box1);
        session.createNode(geo, "box", "box2", false, &box2);
        if (geo < 0 || box1 < 0 || box2 < 0) {
            fail("the network is not built", {});
        }
    }

    int32_t index(int32_t node, const char* name) {
        const zv::params::ParmsList& list = session.getNode(node)->parms();
        for (int32_t i = 0; i < list.count(); ++i) {
            if (list.parmAt(i)->name == name) {
                return i;
            }
        }
        fail("no parameter", name);
    }

    void clear(int32_t node, int32_t parm) {
        for (int32_t c = 0; c < 3; ++c) {
            session.removeParmExpression(node, parm, c);
            session.setParmKeys(node, parm, c, zv::ch::KeyList(), false);
        }
    }

    void evaluate(int32_t node, int32_t parm, int32_t c) {
        double values[kTimeCount];
        session.parmValuesAt(node, parm, c, kTimes, values, kTimeCount);
    }
};

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        out.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return out;
}

void setExpression(Network& net, int32_t node, int32_t parm, int32_t c, std::string_view text) {
    const std::string expression(text);
    TrackedString error;
    net.session.setParmExpression(node, parm, c, expression.c_str(), &error, false);
}

// A key function text parses to a function whose own text reads back to the
// same function and prints the same text again.
void keyFunction(Network& net, int32_t parm, std::string_view text) {
    zv::ch::KeyFunction function = zv::ch::kBezier;
    double power = 1.0;
    if (!zv::ch::parseFunction(text, function, power)) {
        return;
    }
    const TrackedString canonical = zv::ch::functionText(function, power);
    zv::ch::KeyFunction again = zv::ch::kBezier;
    double againPower = 1.0;
    if (!zv::ch::parseFunction(canonical, again, againPower) || again != function ||
        zv::ch::functionText(again, againPower) != canonical) {
        fail("a key function text does not read back", text);
    }
    zv::ch::KeyList keys;
    for (int32_t k = 0; k < 3; ++k) {
        zv::ch::Key key;
        key.time = k;
        key.value = k * k - 1.0;
        key.slope = 0.5 * k;
        key.function = function;
        key.functionParm = power;
        zv::ch::tieKey(key);
        keys.push_back(key);
    }
    net.session.setParmKeys(net.box2, parm, 0, std::move(keys), false);
    net.evaluate(net.box2, parm, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Network net;
    static const int32_t size1 = net.index(net.box1, "size");
    static const int32_t t2 = net.index(net.box2, "t");
    static const int32_t r2 = net.index(net.box2, "r");
    std::lock_guard lock(net.session.apiMutex());
    net.clear(net.box1, size1);
    net.clear(net.box2, t2);
    net.clear(net.box2, r2);

    const std::vector<std::string_view> input =
        lines(std::string_view(reinterpret_cast<const char*>(data), size));
    const struct {
        int32_t node;
        int32_t parm;
        int32_t c;
    } targets[] = {{net.box1, size1, 0}, {net.box1, size1, 1}, {net.box2, t2, 0}};
    for (size_t i = 0; i < std::size(targets) && i < input.size(); ++i) {
        setExpression(net, targets[i].node, targets[i].parm, targets[i].c, input[i]);
    }
    for (const auto& target : targets) {
        net.evaluate(target.node, target.parm, target.c);
    }
    for (size_t i = std::size(targets); i < input.size(); ++i) {
        keyFunction(net, r2, input[i]);
    }
    return 0;
}
