/*
 * Smooths point attributes of a copy of the first input over each point's neighbours and can then
 * mix the result with the original values. A cook reads the parameters into one CookParms and runs
 * up to two stages that share a BlurScratch. The smoothing stage selects points, builds
 * neighbourhoods, scales the mask by a weight attribute and smooths the named attributes one after
 * another. The blending stage selects points again, pairs them and mixes one attribute. With
 * blending on, smoothing works on a separate geometry copy, because the output still has to hold
 * the original values when the second stage starts.
 */
#include "sops/attributes/attrib_blur.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/cook_stop_work.h"
#include "core/element_selection.h"
#include "geo/attributes/blur_blend.h"
#include "geo/attributes/blur_neighbours.h"
#include "geo/attributes/blur_values.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace ga = geo::attributes;

constexpr const char* kGroup = "group";
constexpr const char* kAttributes = "attributes";
constexpr const char* kMethod = "method";
constexpr const char* kIterations = "iterations";
constexpr const char* kMode = "mode";
constexpr const char* kFrequency = "frequency";
constexpr const char* kStepSize = "stepsize";
constexpr const char* kOddStepSize = "oddstepsize";
constexpr const char* kEvenStepSize = "evenstepsize";
constexpr const char* kWeightAttrib = "weightattrib";
constexpr const char* kEnableAlpha = "enablealpha";
constexpr const char* kAlphaAttrib = "alphaattrib";
constexpr const char* kPinBorder = "pinborder";
constexpr const char* kInfluenceType = "influencetype";
constexpr const char* kProxRad = "proxrad";
constexpr const char* kMaxNeigh = "maxneigh";
constexpr const char* kEnableBlending = "enableblending";
constexpr const char* kOriginalBlend = "originalblend";
constexpr const char* kBlurBlend = "blurblend";

constexpr const char* kInputLabels[] = {"Input Geometry", "Rest Geometry"};
constexpr const char* kOutputLabels[] = {"Smoothed Geometry"};

// The numbers matter beyond the menus: readParms takes method 1 as edge length and influence type
// 1 as proximity, and the mode number goes to blurSteps unchanged. The tokens are also spelled out
// in the hideWhen conditions of declareParms, so a renamed token has to change in both places.
constexpr MenuEntry kMethodMenu[] = {{0, "uniform", "Uniform"}, {1, "edgelength", "Edge Length"}};
constexpr MenuEntry kModeMenu[] = {
    {0, "laplacian", "Laplacian"}, {1, "volpreserving", "Volume Preserving"}, {2, "custom", "Custom"}};
constexpr MenuEntry kInfluenceMenu[] = {{0, "connectivity", "Connectivity"}, {1, "proximity", "Proximity"}};

// The largest signed 32-bit value; cook() compares point counts with it before smoothing and
// before blending.
constexpr int64_t kMaxElements = 2147483647;

// The parameter values of one cook, read once so that both stages see the same settings.
// Fractional values pass through single precision, even the two blend amounts that are stored as
// double: an entered 0.1 arrives as about 0.1000000015.
struct CookParms {
    TrackedString attributes;
    TrackedString group;
    bool blending = false;
    int64_t iterations = 0;
    TrackedString alphaAttrib;
    bool enableAlpha = false;
    bool edgeLength = false;
    bool proximity = false;
    bool pinBorder = false;
    int64_t maxNeighbours = 0;
    float radius = 0;
    TrackedString weightAttrib;
    int64_t mode = 0;
    float frequency = 0, stepSize = 0, oddStep = 0, evenStep = 0;
    double originalBlend = 0, blurBlend = 0;
};

void declareParms(params::ParmsList& list) {
    params::addStringParm(list, kGroup, "Group", "");
    params::addStringParm(list, kAttributes, "Attributes", "P");
    addMenu(list, kMethod, "Method", kMethodMenu, 0);
    const int iterations = 1;
    params::addIntParm(list, kIterations, "Blurring Iterations", &iterations, 1).setRange(0, 100, 0, 0);
    addMenu(list, kMode, "Mode", kModeMenu, 0);
    params::addFloatParm(list, kFrequency, "Cutoff Frequency", 0.1)
        .setRange(0, 0.2, 0, 0)
        .hideWhen("{ mode != volpreserving }");
    params::addFloatParm(list, kStepSize, "Step Size", 0.5)
        .setRange(0, 1, 0, 0)
        .hideWhen("{ mode != laplacian }");
    params::addFloatParm(list, kOddStepSize, "Odd Step Size", 0.5)
        .setRange(-1, 1, 0, 0)
        .hideWhen("{ mode != custom }");
    params::addFloatParm(list, kEvenStepSize, "Even Step Size", 0.5)
        .setRange(-1, 1, 0, 0)
        .hideWhen("{ mode != custom }");
    params::addStringParm(list, kWeightAttrib, "Weight Attribute", "");
    // This toggle and the string after it work as a pair: the string is disabled while the toggle
    // is off, and cook() uses alpha only when the toggle is on and the name is not empty.
    params::ParmHandle alpha = params::addToggleParm(list, kEnableAlpha, "Enable Alpha", 0);
    alpha.tmpl->joinNext = true;
    alpha.tmpl->labelNone = true;
    list.add(params::Template(params::kTypeString, 1, kAlphaAttrib, "Alpha Attribute", TrackedString()))
        .disableWhen("{ enablealpha == 0 }");
    params::addToggleParm(list, kPinBorder, "Pin Border Points", 1);
    addMenu(list, kInfluenceType, "Influence Type", kInfluenceMenu, 0);
    params::addFloatParm(list, kProxRad, "Proximity Radius", 0.5)
        .setRange(0, 10, 0, 0)
        .hideWhen("{ influencetype != proximity }");
    const int maxNeighbours = 20;
    params::addIntParm(list, kMaxNeigh, "Max Neighbors", &maxNeighbours, 1)
        .setRange(0, 50, 0, 0)
        .hideWhen("{ influencetype != proximity }");
    params::addToggleParm(list, kEnableBlending, "Enable Blending", 0);
    params::addFloatParm(list, kOriginalBlend, "Original Blend Amount", 0)
        .setRange(0, 10, 0, 0)
        .hideWhen("{ enableblending == 0 }");
    params::addFloatParm(list, kBlurBlend, "Blurred Blend Amount", 1)
        .setRange(0, 10, 0, 0)
        .hideWhen("{ enableblending == 0 }");
}

CookParms readParms(const params::ParmsList& list) {
    CookParms c;
    auto single = [&](const char* name) {
        return static_cast<float>(params::readSingle(list, name));
    };
    c.attributes = params::readText(list, kAttributes);
    c.group = params::readText(list, kGroup);
    c.blending = params::readToggle(list, kEnableBlending);
    c.iterations = params::readInt(list, kIterations);
    c.alphaAttrib = params::readText(list, kAlphaAttrib);
    c.enableAlpha = params::readToggle(list, kEnableAlpha);
    c.edgeLength = params::readInt(list, kMethod) == 1;
    c.proximity = params::readInt(list, kInfluenceType) == 1;
    c.pinBorder = params::readToggle(list, kPinBorder);
    c.maxNeighbours = params::readInt(list, kMaxNeigh);
    c.radius = single(kProxRad);
    c.weightAttrib = params::readText(list, kWeightAttrib);
    c.mode = params::readInt(list, kMode);
    c.frequency = single(kFrequency);
    c.stepSize = single(kStepSize);
    c.evenStep = single(kEvenStepSize);
    c.oddStep = single(kOddStepSize);
    c.originalBlend = single(kOriginalBlend);
    c.blurBlend = single(kBlurBlend);
    return c;
}

// These four characters are the same set that cook() searches for when it decides whether
// Attributes holds a single name, so the two have to change together.
bool isBlank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

// Returns a view into the caller's text, not a copy, so that text must outlive the result. Text
// made only of blanks gives an empty view.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool isFloating(const geo::Attribute& a) {
    return a.storage == geo::Storage::Float || a.storage == geo::Storage::Double;
}

// Accepts float and double attributes with 1 to 4, 9 or 16 components. Integer and string
// attributes are turned down, as are sizes such as 5.
bool smoothable(const geo::Attribute& a) {
    const int64_t t = a.tupleSize;
    return isFloating(a) && ((t >= 1 && t <= 4) || t == 9 || t == 16);
}

// Appends the names of the text, in order, that are smoothable point
// attributes of d; other names are skipped.
void appendSmoothable(const geo::Detail& d, std::string_view text, TrackedVector<TrackedString>& names) {
    // Trimming first means that each pass starts on a non-blank character, so the token has at
    // least one character and the text shrinks until the loop ends. For " P  Cd " the tokens are
    // "P" and then "Cd". Repeated names are not merged.
    while (!(text = trimmed(text)).empty()) {
        size_t end = 0;
        while (end < text.size() && !isBlank(text[end])) {
            ++end;
        }
        const std::string_view token = text.substr(0, end);
        const geo::Attribute* a = d.findAttribute(geo::AttributeOwner::Point, token);
        if (a && smoothable(*a)) {
            names.emplace_back(token);
        }
        text.remove_prefix(end);
    }
}

// Selects the points of d named by the group pattern: all for an empty one.
bool selectPoints(const geo::Detail& d, const TrackedString& group, ga::BlurScratch& s, TrackedString& error,
                  geo::PatternScratch* patterns) {
    // The size follows d, so a selection made on the rest geometry can differ in length from one
    // made on the output.
    s.selection.resize(d.pointCount());
    if (group.empty()) {
        s.selection.setRange(0, d.pointCount(), true);
        return true;
    }
    return geo::parseElementPattern(d, geo::AttributeOwner::Point, group, s.selection, &error, patterns);
}

// Multiplies the mask by component 0 of the weight attribute.
void applyWeights(const geo::Detail& w, const TrackedString& name, int64_t n, ga::BlurScratch& s,
                  const CookStop& stop) {
    // An empty name, a missing attribute and a string attribute all leave the mask as it is; none
    // of them counts as an error.
    const geo::Attribute* weight = name.empty() ? nullptr : w.findAttribute(geo::AttributeOwner::Point, name);
    if (!weight || weight->storage == geo::Storage::String) {
        return;
    }
    // The smaller count keeps the index inside both the mask and the weight attribute; mask
    // entries beyond it keep their value.
    const int64_t count = std::min(n, w.pointCount());
    for (int64_t i = 0; i < count; ++i) {
        checkStretch(stop, i);
        // Weights are not clamped: a mask value of 1 becomes 0.25 under a weight of 0.25, and
        // negative weights or weights above 1 go through unchanged.
        s.mask[i] *= static_cast<float>(weight->getAsDouble(i, 0));
    }
}

}  // namespace

AttribBlur::AttribBlur(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 2, 1) {
    setInputLabels(kInputLabels, 2);
    setOutputLabels(kOutputLabels, 1);
    declareParms(parms());
}

AttribBlur::~AttribBlur() = default;

// The scratch can go at any time between cooks, since cook() makes a new one when the pointer is
// null.
void AttribBlur::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

void AttribBlur::cook() {
    const geo::Detail* source = inputGeo(0);
    if (!copyInputGeometry(*this, 0) || !source) {
        // The code below dereferences source without another check, so it relies on failCook() not
        // returning. The same holds for the other failure branches of this method.
        failCook("Not enough sources specified.");
    }
    if (!scratch_) {
        scratch_ = makeTracked<ga::BlurScratch>();
    }
    ga::BlurScratch& s = *scratch_;
    const CookParms c = readParms(parms());
    geo::Detail& out = writableOutput();
    const int64_t n = source->pointCount();
    // This view points into c.attributes, which is const and lives until cook() ends, so it can
    // still be used in the blending stage.
    const std::string_view blendName = trimmed(c.attributes);

    // The geometry whose values get smoothed: the output itself, or the working copy once blending
    // replaces it below.
    geo::Detail* w = &out;
    if (c.blending) {
        // Blending handles exactly one attribute. " P " is trimmed to "P" and accepted, while "P
        // Cd" has a blank inside and leads to the failure below. Integer attributes pass this test
        // although appendSmoothable skips them.
        const geo::Attribute* named =
            blendName.empty() || blendName.find_first_of(" \t\n\r") != std::string::npos
                ? nullptr
                : source->findAttribute(geo::AttributeOwner::Point, blendName);
        if (!named || named->storage == geo::Storage::String) {
            failCook("Blending needs Attributes to name one existing numeric point attribute.");
        }
        // Smoothing a copy leaves the original values in the output, where the blending stage
        // needs them as its other operand.
        if (c.iterations >= 1) {
            s.workingCopy = makeTracked<geo::Detail>(strings());
            *s.workingCopy = *source;
            w = s.workingCopy.get();
        }
    } else if (c.iterations < 1) {
        // With no iterations and no blending there is nothing to compute, so the plain copy of the
        // input is the result.
        countCook();
        return;
    }

    if (c.iterations >= 1) {
        if (n > kMaxElements) {
            failCook("Too many elements.");
        }
        // Alpha first, then the listed names in text order.
        TrackedVector<TrackedString> names;
        const bool useAlpha = c.enableAlpha && !c.alphaAttrib.empty();
        if (useAlpha) {
            const geo::Attribute* alpha = w->findAttribute(geo::AttributeOwner::Point, c.alphaAttrib);
            if (!alpha) {
                errorText() = "Provided alpha attribute '" + c.alphaAttrib + "' does not exist.";
                failCook(errorText().c_str());
            }
            if (alpha->tupleSize != 1 || !isFloating(*alpha)) {
                failCook("Provided alpha attribute must be of type float");
            }
            // Being first in the list, the alpha attribute has gone through its own smoothing
            // before any other attribute is smoothed with it.
            names.push_back(c.alphaAttrib);
        }
        appendSmoothable(*w, c.attributes, names);

        const geo::Detail* restInput = inputGeo(1);
        // Neighbours and the group come from the rest geometry, while the values come from w. A
        // second input that is missing or has no points makes w serve as both.
        const geo::Detail& rest = restInput && restInput->pointCount() >= 1 ? *restInput : *w;
        if (!names.empty() && n >= 1) {
            if (rest.pointCount() > kMaxElements) {
                failCook("Too many elements.");
            }
            if (!selectPoints(rest, c.group, s, errorText(), &usePatternScratch())) {
                failCook(errorText().c_str());
            }
            ga::NeighbourSettings ns;
            ns.pinBorder = c.pinBorder;
            ns.proximity = c.proximity;
            ns.edgeLength = c.edgeLength;
            ns.maxNeighbours = c.maxNeighbours;
            ns.radius = c.radius;
            ns.stop = cookStop(*this);
            if (!ga::buildNeighbourhoods(rest, n, ns, s)) {
                failCook("Too many elements.");
            }
            // applyWeights() indexes the mask up to n without sizing it, so it has to stay after
            // buildNeighbourhoods().
            applyWeights(*w, c.weightAttrib, n, s, ns.stop);
            const ga::BlurSteps steps = ga::blurSteps(c.mode, c.frequency, c.stepSize, c.oddStep, c.evenStep);

            geo::Attribute* alpha =
                useAlpha ? w->findAttribute(geo::AttributeOwner::Point, c.alphaAttrib) : nullptr;
            // liftAlpha() and lowerAlpha() enclose the whole loop, so every attribute in the list
            // is smoothed while alpha is in its lifted form.
            if (alpha) {
                ga::liftAlpha(*alpha, n, s);
            }
            const ga::BlurRun run{steps, c.iterations, c.edgeLength, cookStop(*this)};
            for (const TrackedString& name : names) {
                if (geo::Attribute* a = w->findAttribute(geo::AttributeOwner::Point, name)) {
                    // The alpha attribute must not weigh itself, so it is smoothed with a null
                    // alpha. The others get the alpha pointer, which is null too when alpha is
                    // off.
                    ga::smoothAttribute(*a, name != c.alphaAttrib ? alpha : nullptr, run, n, s);
                }
            }
            if (alpha) {
                ga::lowerAlpha(*alpha, n, s);
            }
        }
    }

    if (c.blending) {
        geo::Attribute* x = out.findAttribute(geo::AttributeOwner::Point, blendName);
        const geo::Detail& blurred = s.workingCopy ? *s.workingCopy : *source;
        const geo::Attribute* y = blurred.findAttribute(geo::AttributeOwner::Point, blendName);
        if (n > kMaxElements) {
            failCook("Too many elements.");
        }
        // The earlier selection, if there was one, may belong to the rest geometry. Blending needs
        // the group resolved on the output, so the shared selection is filled again.
        if (!selectPoints(out, c.group, s, errorText(), &usePatternScratch())) {
            failCook(errorText().c_str());
        }
        if (x && y) {
            ga::pairPoints(out, blurred, n, s, cookStop(*this));
            ga::blendValues(*x, *y, s.selection, s.originalPoint, n, c.originalBlend, c.blurBlend);
        }
    }
    s.workingCopy.reset();
    countCook();
}

TrackedPtr<NodeBase> makeAttribBlur(const NodeArgs& args) {
    return makeSopNode<AttribBlur>(args);
}

}  // namespace zv
