#include "codegen/geometry_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "codegen/c_numbers.h"

namespace codegen {

namespace {

const std::string kSkipped = " \u2014 the geometry is skipped";

using Kind = JsonValue::Kind;

const JsonValue* nonEmptyArray(const JsonValue& object, const char* key) {
    const JsonValue* value = object.find(key);
    return value && value->kind == Kind::Array && !value->items.empty() ? value : nullptr;
}

std::string stringMember(const JsonValue& object, const char* key, const std::string& fallback) {
    const JsonValue* value = object.find(key);
    return value && value->kind == Kind::String ? value->text : fallback;
}

class GeometryReader {
public:
    GeometryReader(const std::string& path, ModelGeometry& out, std::vector<std::string>& warnings,
                   std::size_t& budget)
        : path_(path), out_(out), warnings_(warnings), budget_(budget) {}

    bool read(const JsonValue& geometry) {
        if (!readRuns(geometry)) {
            return false;
        }
        readPointCount(geometry);
        if (!readAttributes(geometry) || !fillDefaults()) {
            return false;
        }
        return readGroups(geometry);
    }

private:
    void warn(const std::string& text) { warnings_.push_back(path_ + text); }

    bool textInsteadOfNumber() {
        warn(": the geometry holds text where a number is expected" + kSkipped);
        return false;
    }

    // Appends the texts of an array of numbers; false when an item is no number.
    bool appendNumbers(const JsonValue* array, std::vector<std::string>& to) {
        if (!array) {
            return true;
        }
        for (const JsonValue& item : array->items) {
            if (item.kind != Kind::Number) {
                return false;
            }
            to.push_back(item.text);
        }
        return true;
    }

    bool readRuns(const JsonValue& geometry) {
        const JsonValue* runs = nonEmptyArray(geometry, "primitives");
        std::string partKind;
        bool closedRecorded = false;
        if (runs) {
            for (const JsonValue& run : runs->items) {
                if (!readRun(run, partKind, closedRecorded)) {
                    return false;
                }
            }
        }
        out_.primitiveKind = partKind.empty() ? "mesh" : partKind;
        if (!out_.orders.empty() && std::all_of(out_.orders.begin(), out_.orders.end(),
                                                [&](const std::string& o) { return o == out_.orders[0]; })) {
            out_.orders.resize(1);
        }
        if (!out_.knots.empty() && out_.primitiveKind == "nurbs") {
            std::int64_t expected = 0;
            for (std::size_t i = 0; i < out_.counts.size(); ++i) {
                const std::string& order = out_.orders.size() == 1 ? out_.orders[0] : out_.orders[i];
                expected += static_cast<std::int64_t>(readInt(out_.counts[i])) + readInt(order);
            }
            if (static_cast<std::int64_t>(out_.knots.size()) != expected) {
                warn(": knots of some of the curves only \u2014 uniform knots are used");
                out_.knots.clear();
            }
        }
        return true;
    }

    bool readRun(const JsonValue& run, std::string& partKind, bool& closedRecorded) {
        const std::string type = stringMember(run, "type", "polygon");
        const JsonValue* closedMember = run.find("closed");
        const bool closed =
            closedMember && closedMember->kind == Kind::Bool ? closedMember->boolValue : type == "polygon";
        std::string kind = type;
        if (type == "polygon") {
            kind = closed ? "mesh" : "linear";
        }
        if (kind != "mesh" && kind != "linear" && kind != "bezier" && kind != "nurbs") {
            warn(": primitives of type \"" + type + "\"" + kSkipped);
            return false;
        }
        if (!partKind.empty() && partKind != kind) {
            warn(": the API describes one kind of primitives per part (" + partKind + " and " + kind +
                 " here)" + kSkipped);
            return false;
        }
        if (kind != "mesh") {
            if (closedRecorded && out_.closed != closed) {
                warn(": open and closed curves in one part" + kSkipped);
                return false;
            }
            out_.closed = closed;
            closedRecorded = true;
        }
        partKind = kind;
        std::vector<std::string> counts;
        if (!appendNumbers(nonEmptyArray(run, "counts"), counts) ||
            !appendNumbers(nonEmptyArray(run, "vertices"), out_.vertices)) {
            return textInsteadOfNumber();
        }
        if (kind == "bezier" || kind == "nurbs") {
            const JsonValue* orderMember = run.find("order");
            const std::string order =
                orderMember && orderMember->kind == Kind::Number ? orderMember->text : "4";
            out_.orders.insert(out_.orders.end(), counts.size(), order);
            const JsonValue* knots = run.find("knots");
            if (knots && knots->kind == Kind::Array && !readKnots(*knots, kind, closed)) {
                return textInsteadOfNumber();
            }
        }
        out_.counts.insert(out_.counts.end(), counts.begin(), counts.end());
        return true;
    }

    bool readKnots(const JsonValue& knots, const std::string& kind, bool closed) {
        for (const JsonValue& curve : knots.items) {
            for (const JsonValue& knot : curve.items) {
                if (knot.kind != Kind::Number) {
                    return false;
                }
            }
        }
        if (kind == "nurbs" && !closed) {
            for (const JsonValue& curve : knots.items) {
                for (const JsonValue& knot : curve.items) {
                    out_.knots.push_back(normalizeNumberText(knot.text, true));
                }
            }
            return true;
        }
        for (const JsonValue& curve : knots.items) {
            if (curve.items.size() < 2) {
                continue;
            }
            const double d0 = readDouble(curve.items[1].text) - readDouble(curve.items[0].text);
            const double tolerance = std::max(std::fabs(d0), 1.0) * 1e-6;
            bool uniform = true;
            for (std::size_t i = 1; i < curve.items.size() && uniform; ++i) {
                const double d = readDouble(curve.items[i].text) - readDouble(curve.items[i - 1].text);
                uniform = std::fabs(d - d0) <= tolerance;
            }
            if (!uniform) {
                warn(std::string(": the knots of ") + (kind == "bezier" ? "Bezier" : "closed NURBS") +
                     " curves are not set through the API (uniform knots are used)");
                break;
            }
        }
        return true;
    }

    void readPointCount(const JsonValue& geometry) {
        const JsonValue* points = geometry.find("points");
        if (points && points->kind == Kind::Number) {
            pointCount_ = readInt(points->text);
            hasPointCount_ = true;
        }
    }

    bool readAttributes(const JsonValue& geometry) {
        const JsonValue* owners = geometry.find("attributes");
        if (owners && owners->kind == Kind::Object) {
            for (const auto& [owner, list] : owners->members) {
                if (list.kind != Kind::Array) {
                    continue;
                }
                for (const JsonValue& item : list.items) {
                    if (!readAttribute(owner, item)) {
                        return textInsteadOfNumber();
                    }
                }
            }
        }
        out_.pointCount = std::max(pointCount_, 0);
        return true;
    }

    bool readAttribute(const std::string& owner, const JsonValue& item) {
        ModelAttribute attribute;
        attribute.owner = owner;
        attribute.name = stringMember(item, "name", "");
        attribute.type = stringMember(item, "type", "float");
        attribute.typeInfo = stringMember(item, "typeinfo", "");
        if (!attribute.typeInfo.empty() && !isKnownTypeInfo(attribute.typeInfo)) {
            warn(": unknown type info \"" + attribute.typeInfo + "\" on attribute \"" + attribute.name +
                 "\" \u2014 none is set");
            attribute.typeInfo.clear();
        }
        attribute.tupleSize = owner == "point" && attribute.name == "P" ? 3 : 1;
        const JsonValue* size = item.find("size");
        if (size && size->kind == Kind::Number) {
            attribute.tupleSize = std::max(readInt(size->text), 1);
        }
        const bool numeric = attribute.type != "string";
        if (const JsonValue* values = nonEmptyArray(item, "values")) {
            attribute.values.reserve(values->items.size());
            for (const JsonValue& value : values->items) {
                if (value.kind == Kind::Number) {
                    attribute.values.push_back(normalizeNumberText(value.text, attribute.type == "float"));
                } else if (value.kind == Kind::Bool) {
                    attribute.values.push_back(value.boolValue ? "1" : "0");
                } else if (numeric) {
                    return false;
                } else {
                    attribute.values.push_back(value.text);
                }
            }
        }
        if (!hasPointCount_ && owner == "point" && attribute.name == "P") {
            pointCount_ = static_cast<int>(attribute.values.size() / 3);
            hasPointCount_ = true;
        }
        const bool fills = item.find("values") == nullptr;
        std::vector<std::string> defaults;
        if (fills) {
            const JsonValue* list = item.find("defaults");
            if (list && list->kind == Kind::Array) {
                for (const JsonValue& value : list->items) {
                    if (numeric && value.kind != Kind::Number) {
                        return false;
                    }
                    defaults.push_back(value.text);
                }
            }
        }
        out_.attributes.push_back(std::move(attribute));
        pending_.push_back({fills, std::move(defaults)});
        return true;
    }

    std::size_t elementCount(const std::string& owner) const {
        if (owner == "point") {
            return static_cast<std::size_t>(out_.pointCount);
        }
        if (owner == "vertex") {
            return out_.vertices.size();
        }
        if (owner == "detail") {
            return 1;
        }
        return out_.counts.size();
    }

    bool fillDefaults() {
        for (std::size_t a = 0; a < out_.attributes.size(); ++a) {
            if (!pending_[a].fills) {
                continue;
            }
            ModelAttribute& attribute = out_.attributes[a];
            const std::size_t elements = elementCount(attribute.owner);
            const std::size_t tuple = static_cast<std::size_t>(attribute.tupleSize);
            if (elements != 0 && (tuple > budget_ / elements)) {
                warn(": attribute \"" + attribute.name +
                     "\" would need more default values than the document holds" + kSkipped);
                return false;
            }
            budget_ -= elements * tuple;
            const std::vector<std::string>& defaults = pending_[a].defaults;
            const std::string missing = attribute.type == "string" ? "" : "0";
            attribute.values.reserve(elements * tuple);
            for (std::size_t e = 0; e < elements; ++e) {
                for (std::size_t c = 0; c < tuple; ++c) {
                    attribute.values.push_back(c < defaults.size() ? defaults[c] : missing);
                }
            }
        }
        return true;
    }

    bool readGroups(const JsonValue& geometry) {
        const JsonValue* groups = geometry.find("groups");
        if (!groups || groups->kind != Kind::Object) {
            return true;
        }
        for (const auto& [key, list] : groups->members) {
            if (list.kind != Kind::Array) {
                continue;
            }
            if (key != "point" && key != "primitive" && key != "edge") {
                warn(": " + key + " groups are not set through the API \u2014 skipped");
                continue;
            }
            for (const JsonValue& item : list.items) {
                ModelGroup group;
                group.groupType = key;
                group.name = stringMember(item, "name", "");
                if (!appendNumbers(nonEmptyArray(item, key == "edge" ? "edges" : "elements"),
                                   group.elements)) {
                    return textInsteadOfNumber();
                }
                out_.groups.push_back(std::move(group));
            }
        }
        return true;
    }

    struct PendingFill {
        bool fills = false;
        std::vector<std::string> defaults;
    };

    const std::string& path_;
    ModelGeometry& out_;
    std::vector<std::string>& warnings_;
    std::size_t& budget_;
    int pointCount_ = 0;
    bool hasPointCount_ = false;
    std::vector<PendingFill> pending_;
};

}  // namespace

bool isKnownTypeInfo(const std::string& text) {
    static const std::array<const char*, 14> names = {"none",   "point",      "hpoint",  "vector", "normal",
                                                      "color",  "quaternion", "matrix3", "matrix", "st",
                                                      "hidden", "box2",       "box",     "texture"};
    return std::find_if(names.begin(), names.end(), [&](const char* name) { return text == name; }) !=
           names.end();
}

bool readModelGeometry(const JsonValue& geometry, const std::string& path, ModelGeometry& out,
                       std::vector<std::string>& warnings, std::size_t& defaultBudget) {
    return GeometryReader(path, out, warnings, defaultBudget).read(geometry);
}

}  // namespace codegen
