/*
 * Turns a node into plain text that can be compared line by line, so two nodes with the same
 * interface give the same string. interfaceText writes the inputs and outputs, then hands each
 * template and its parameter to one Writer, which appends to a single growing string.
 * Writer::block recurses into child templates with a deeper indent, and a fresh Template serves as
 * the yardstick for which fields are worth a line. Numbers and strings go through number and
 * quoted, which keep values exact and every quoted text on one line.
 */
#include "session/interface_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdio>
#include <span>
#include <string_view>

#include "nodes/params/parm.h"
#include "nodes/params/template.h"
#include "nodes/params/type_codes.h"

namespace zv::test {
namespace {

// The position in this array is the type code, so the order has to follow the codes used by
// templates: code 0 reads "int" and code 3 reads "toggle".
constexpr std::array<const char*, 12> kTypeNames = {"int",   "float",     "string",    "toggle",
                                                    "menu",  "folderset", "folder",    "separator",
                                                    "label", "button",    "multiparm", "radioset"};

std::string typeName(int32_t type) {
    // The range check runs before the cast to size_t, so a negative code does not turn into a huge
    // index. A code without a name stays visible as its number: 12 gives "12".
    if (type >= 0 && type < static_cast<int32_t>(kTypeNames.size())) {
        return kTypeNames[static_cast<size_t>(type)];
    }
    return std::to_string(type);
}

std::string number(double v) {
    // The shortest form that reads back to the same double takes at most 24 characters, so 32 is
    // enough and the error code needs no check. 0.1 gives "0.1" and 1.0 gives "1", independent of
    // the locale.
    std::array<char, 32> buf{};
    const auto end = std::to_chars(buf.data(), buf.data() + buf.size(), v).ptr;
    return std::string(buf.data(), end);
}

std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (const char c : s) {
        // Escaping the backslash as well as the quote keeps the output unambiguous: a real line
        // break becomes \n, while a backslash followed by the letter n becomes \\n.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            std::array<char, 8> hex{};
            std::snprintf(hex.data(), hex.size(), "\\x%02x", static_cast<unsigned char>(c));
            out += hex.data();
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string numbers(std::span<const double> values) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        out += (i ? ", " : "") + number(values[i]);
    }
    return out;
}

class Writer {
public:
    std::string text;

    // Writes one template and, below it, its children. parm may be null, which leaves out the
    // lines about current values, and parentName may be null, which leaves out the folder line.
    void block(const params::Template& t, const params::Parm* parm, const char* parentName,
               const std::string& indent) {
        // A default-constructed template supplies the values to compare against, so a changed
        // default in Template needs no matching change here.
        const params::Template fresh;
        text += indent + "parm " + quoted(t.name) + "\n";
        const std::string in = indent + "  ";
        line(in, "type", typeName(t.type));
        line(in, "size", std::to_string(t.size));
        line(in, "label", quoted(t.label));
        if (parentName) {
            line(in, "folder", quoted(parentName));
        }
        if (!t.defaults.empty()) {
            line(in, "defaults", numbers(t.defaults));
        }
        if (!t.stringDefaults.empty()) {
            std::string texts;
            for (size_t i = 0; i < t.stringDefaults.size(); ++i) {
                texts += (i ? ", " : "") + quoted(t.stringDefaults[i]);
            }
            line(in, "text defaults", texts);
        }
        if (parm) {
            // The parameter's own lines come in the middle of the block, after the defaults they
            // are compared with and before the template's range. Moving this call changes the text
            // of every node that has such lines.
            values(in, t, *parm);
        }
        if (t.hasRange) {
            line(in, "range",
                 number(t.min) + " .. " + number(t.max) + ", strict " + std::to_string(t.minStrict) + " " +
                     std::to_string(t.maxStrict));
        } else if (t.min != fresh.min || t.max != fresh.max || t.minStrict != 0 || t.maxStrict != 0) {
            line(in, "range unused",
                 number(t.min) + " .. " + number(t.max) + ", strict " + std::to_string(t.minStrict) + " " +
                     std::to_string(t.maxStrict));
        }
        // Either sign of a menu is enough to write it. A set flag with no entries gives "0 items",
        // and entries with the flag off are listed under "items without menu flag".
        if (t.hasMenu || !t.menu.empty()) {
            line(in, "menu",
                 t.hasMenu ? std::to_string(t.menu.size()) + " items" : "items without menu flag");
            for (const params::MenuItem& item : t.menu) {
                line(in + "  ", "item",
                     std::to_string(item.value) + " " + quoted(item.token) + " " + quoted(item.label));
            }
        }
        if (t.childCount != fresh.childCount) {
            line(in, "child count", std::to_string(t.childCount));
        }
        // For the three folder types the kind is written even at its fresh value; for other types
        // it appears only when it differs.
        if (t.type == params::kTypeFolder || t.type == params::kTypeFolderSet ||
            t.type == params::kTypeRadioFolderSet || t.folderKind != fresh.folderKind) {
            line(in, "folder kind", std::to_string(t.folderKind));
        }
        flag(in, "join next", t.joinNext);
        flag(in, "label none", t.labelNone);
        if (t.fileKind != fresh.fileKind) {
            line(in, "file kind", std::to_string(t.fileKind));
        }
        flag(in, "color", t.isColor);
        if (!t.disableWhen.empty()) {
            line(in, "disable when", quoted(t.disableWhen));
        }
        if (!t.hideWhen.empty()) {
            line(in, "hide when", quoted(t.hideWhen));
        }
        flag(in, "invisible", t.invisible);
        if (t.firstInstance != fresh.firstInstance) {
            line(in, "first instance", std::to_string(t.firstInstance));
        }
        if (t.instanceNumber != fresh.instanceNumber) {
            line(in, "instance number", std::to_string(t.instanceNumber));
        }
        flag(in, "instance", t.isInstance);
        if (!t.instanceSource.empty()) {
            line(in, "instance source", quoted(t.instanceSource));
        }
        if (t.rampKind != fresh.rampKind) {
            line(in, "ramp kind", std::to_string(t.rampKind));
        }
        for (const auto& row : t.instanceDefaults) {
            line(in, "instance defaults", numbers(row));
        }
        flag(in, "spare", t.spare);
        for (const auto& [name, value] : t.tags) {
            line(in, "tag", quoted(name) + " = " + quoted(value));
        }
        for (const params::Template& child : t.children) {
            // A child's parent is an index into this template's children, not into the node's
            // whole list. A negative or too large index means no folder line. The name pointer
            // stays valid during the recursion because the children are const here.
            const char* folder = child.parent >= 0 && child.parent < static_cast<int32_t>(t.children.size())
                                     ? t.children[static_cast<size_t>(child.parent)].name.c_str()
                                     : nullptr;
            block(child, nullptr, folder, in);
        }
    }

private:
    // Writes just what the parameter holds differently from its template, so an untouched
    // parameter adds no lines. The template has to be the one that belongs to the parameter.
    void values(const std::string& indent, const params::Template& t, const params::Parm& parm) {
        if (parm.label != t.label) {
            line(indent, "parameter label", quoted(parm.label));
        }
        if (parm.hasRange != t.hasRange || parm.min != t.min || parm.max != t.max ||
            parm.minStrict != t.minStrict || parm.maxStrict != t.maxStrict) {
            line(indent, "parameter range",
                 std::string(parm.hasRange ? "" : "unused ") + number(parm.min) + " .. " + number(parm.max) +
                     ", strict " + std::to_string(parm.minStrict) + " " + std::to_string(parm.maxStrict));
        }
        if (parm.hasMenu != t.hasMenu || parm.menu.size() != t.menu.size()) {
            line(indent, "parameter menu", std::to_string(parm.menu.size()) + " items");
        }
        // Sizes are compared first because this form of std::equal reads as many defaults as there
        // are values, which would run past a shorter defaults list.
        const bool sameValues =
            parm.values.size() == t.defaults.size() &&
            std::equal(parm.values.begin(), parm.values.end(), t.defaults.begin(), [](double a, double b) {
                // Comparing bits rather than values makes 0.0 and -0.0 differ, as they do in the
                // printed text, and lets a NaN equal an identical NaN, which == would report as
                // changed forever.
                return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
            });
        if (!sameValues) {
            line(indent, "values", numbers(parm.values));
        }
        // This form takes both ends, so lists of different lengths compare unequal without a
        // separate size check.
        const bool sameTexts = std::equal(parm.strings.begin(), parm.strings.end(), t.stringDefaults.begin(),
                                          t.stringDefaults.end());
        if (!sameTexts) {
            std::string texts;
            for (size_t i = 0; i < parm.strings.size(); ++i) {
                texts += (i ? ", " : "") + quoted(parm.strings[i]);
            }
            line(indent, "texts", texts);
        }
    }
    void line(const std::string& indent, const char* field, const std::string& value) {
        text += indent + field + ": " + value + "\n";
    }
    void flag(const std::string& indent, const char* field, bool on) {
        if (on) {
            text += indent + field + "\n";
        }
    }
};

}  // namespace

std::string interfaceText(const NodeBase& node) {
    Writer writer;
    writer.text += "inputs: " + std::to_string(node.inputCount()) + "\n";
    for (int32_t i = 0; i < node.inputCount(); ++i) {
        writer.text += "input " + std::to_string(i) + ": " + quoted(node.inputLabel(i)) + "\n";
    }
    writer.text += "outputs: " + std::to_string(node.outputCount()) + "\n";
    for (int32_t i = 0; i < node.outputCount(); ++i) {
        writer.text += "output " + std::to_string(i) + ": " + quoted(node.outputLabel(i)) + "\n";
    }
    const params::ParmsList& list = node.parms();
    for (int32_t i = 0; i < list.count(); ++i) {
        const params::Template& t = *list.templateAt(i);
        // At the top level the parent is an index into the node's list. Both bounds are tested
        // before the lookup, since the result of templateAt is dereferenced at once.
        const char* folder =
            t.parent >= 0 && t.parent < list.count() ? list.templateAt(t.parent)->name.c_str() : nullptr;
        writer.block(t, list.parmAt(i), folder, "");
    }
    return writer.text;
}

}  // namespace zv::test
