// Nodes, parameters and a path resolver for the channel tests.
#pragma once

#include <clocale>
#include <initializer_list>
#include <locale>
#include <string>
#include <string_view>
#include <vector>

#include "nodes/ch/parm_ref.h"
#include "nodes/node_base.h"
#include "nodes/params/parm.h"
#include "nodes/params/parms_list.h"
#include "nodes/params/template.h"

namespace zv::ch::test {

// The least a concrete node needs: it cooks nothing and takes no children, and serves to own
// parameters and to carry the name that paths refer to.
class ChTestNode : public NodeBase {
public:
    explicit ChTestNode(const char* name) : NodeBase(1, TrackedString(name), 0, 0, 1) {}
    void cook() override {}
    bool acceptsChildren() const override { return false; }
    int nodeType() const override { return kGeometryOperator; }
};

inline params::Parm* addParm(NodeBase& node, int32_t type, int32_t size, const char* name,
                             std::initializer_list<double> defaults = {},
                             const params::Range* range = nullptr) {
    // A string parameter gets the fixed default "text"; the defaults and range passed in are not
    // used for it.
    if (type == params::kTypeString) {
        return node.parms().add(params::Template(type, size, name, name, TrackedString("text"))).parm;
    }
    TrackedVector<double> values(defaults.begin(), defaults.end());
    return node.parms().add(params::Template(type, size, name, name, std::move(values), range)).parm;
}

// Resolves "node/parm" among its nodes and "parm" on the referring node; a
// trailing x, y, z or w names a component of a parameter without that letter.
class TestResolver {
public:
    // Only the pointer is kept, so a node must outlive its use by the resolver.
    void add(NodeBase& node) { nodes_.push_back(&node); }
    int calls = 0;

    bool operator()(NodeBase* from, const TrackedString& path, ParmRef& ref) {
        // Counts failed requests too, so a test can tell whether a path was looked up at all.
        ++calls;
        const std::string_view text(path);
        // Splitting at the last slash leaves earlier ones in the node's name: "a/b/tx" looks for a
        // node called "a/b". A path without a slash stays on the referring node.
        const size_t slash = text.rfind('/');
        NodeBase* node = from;
        std::string_view name = text;
        if (slash != std::string_view::npos) {
            node = nullptr;
            for (NodeBase* candidate : nodes_) {
                if (std::string_view(candidate->name()) == text.substr(0, slash)) {
                    // The search goes on after a match, so of two nodes with the same name the one
                    // added last is taken.
                    node = candidate;
                }
            }
            name = text.substr(slash + 1);
        }
        if (!node || name.empty()) {
            return false;
        }
        // A view into the path need not end in a null character, so the name is copied before it
        // is passed on as a C string.
        const TrackedString whole(name);
        // The full name goes first, so a parameter really called "tx" wins over component 0 of
        // "t".
        if (params::Parm* parm = node->findParm(whole.c_str())) {
            ref.node = node;
            ref.parm = parm;
            ref.component = 0;
            return true;
        }
        // The position in "xyzw" is the component: for "ty" it is 1 and the base is "t". The name
        // is not empty here, so back() is valid.
        const size_t letter = std::string_view("xyzw").find(name.back());
        if (name.size() < 2 || letter == std::string_view::npos) {
            return false;
        }
        const TrackedString base(name.substr(0, name.size() - 1));
        params::Parm* parm = node->findParm(base.c_str());
        // The component must exist: "tw" gives 3, which a parameter of size 3 refuses. The
        // reference is written only on success.
        if (!parm || static_cast<int32_t>(letter) >= parm->size) {
            return false;
        }
        ref.node = node;
        ref.parm = parm;
        ref.component = static_cast<int32_t>(letter);
        return true;
    }

private:
    std::vector<NodeBase*> nodes_;
};

// Switches the process to decimal commas for its lifetime: the C++ global
// locale always, the C locale when a comma locale is installed.
class ScopedCommaLocale {
public:
    // The name of the C locale is copied into a string before anything changes, because later
    // setlocale calls may overwrite the text it points to. The new locale takes ownership of the
    // facet.
    ScopedCommaLocale()
        : savedC_(std::setlocale(LC_ALL, nullptr)),
          savedCpp_(std::locale::global(std::locale(std::locale::classic(), new CommaPunct))) {
        // A name that is not installed returns null and changes nothing, so the first one that
        // works is kept.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
            if (std::setlocale(LC_ALL, name)) {
                break;
            }
        }
    }
    ~ScopedCommaLocale() {
        std::setlocale(LC_ALL, savedC_.c_str());
        std::locale::global(savedCpp_);
    }
    // A copy would restore the saved locales a second time, when it is destroyed.
    ScopedCommaLocale(const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;

private:
    class CommaPunct : public std::numpunct<char> {
    protected:
        char do_decimal_point() const override { return ','; }
    };

    std::string savedC_;
    std::locale savedCpp_;
};

}  // namespace zv::ch::test
