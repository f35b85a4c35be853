/*
 * Declares the parameters of a random-value node and cooks it. The input is copied, the parameters
 * are read once into a plain struct, and the target attribute is found, created or widened on the
 * copy. A RandomizeContext then gathers the attribute, the optional seed attribute, the group
 * selection and the numeric settings, and randomizeAttribute does the actual writing. The order
 * matters: the attribute must have its final width before its pointer goes into the context, and
 * the selection must be evaluated before the fast path can be decided.
 */
#include "sops/attributes/attrib_randomize.h"

#include <algorithm>
#include <bit>

#include "core/valid_name.h"
#include "geo/attributes/randomize.h"
#include "geo/io/geometry_json_reader.h"
#include "nodes/group_selection.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/type_codes.h"
#include "sops/attributes/attrib_owner.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace ga = geo::attributes;

constexpr const char* kClass = "class";
constexpr const char* kName = "name";
constexpr const char* kOperation = "operation";
constexpr const char* kScale = "scale";
constexpr const char* kDistribution = "distribution";
constexpr const char* kDimensions = "dimensions";
constexpr const char* kAllSame = "allsame";
constexpr const char* kMin = "min";
constexpr const char* kMax = "max";
constexpr const char* kNormalize = "normalize";
constexpr const char* kSeed = "seed";
constexpr const char* kUseSeedAttrib = "useseedattrib";
constexpr const char* kSeedAttrib = "seedattrib";

constexpr const char* kVisualize = "{ visualize == on }";
constexpr const char* kInputLabels[] = {"Geometry to Randomize"};
// Must equal the index of "uniform" in kDistributionMenu, since cook compares the stored menu
// value with it and turns the other eleven entries away.
constexpr int64_t kUniform = 2;

// The index is read with bounds 0 to 3 and mapped by ownerOfClass, so a new entry needs both the
// bounds in readParms and that mapping extended.
constexpr MenuEntry kClassMenu[] = {{0, "detail", "Detail"},
                                    {1, "primitive", "Primitives"},
                                    {2, "point", "Points"},
                                    {3, "vertex", "Vertices"}};
// The index is passed on unchanged as the context's operation and compared in cook with
// kRandomSet, so the order of the entries must agree with the kernel's constants.
constexpr MenuEntry kOperationMenu[] = {{0, "set", "Set Value"},
                                        {1, "add", "Add Value"},
                                        {2, "min", "Minimum"},
                                        {3, "max", "Maximum"},
                                        {4, "mult", "Multiply"}};
constexpr MenuEntry kDistributionMenu[] = {
    {0, "constant", "Constant Value (not random)"},
    {1, "bernoulli", "Two Values"},
    {2, "uniform", "Uniform (Continuous)"},
    {3, "uniformdiscrete", "Uniform (Discrete)"},
    {4, "uniformorient", "Direction or Orientation"},
    {5, "uniformball", "Inside Sphere"},
    {6, "normal", "Normal (Gaussian)"},
    {7, "exponential", "Exponential"},
    {8, "lognormal", "Log-Normal"},
    {9, "cauchy", "Cauchy-Lorentz"},
    {10, "ramp", "Custom Ramp"},
    {11, "discrete", "Custom Discrete"},
};

// The parameter values of one cook. The min and max arrays have four slots because dimensions is
// read with an upper bound of 4.
struct CookParms {
    TrackedString name;
    // Starts at -1, which is no entry of the menu, so an unread value cannot pass for uniform.
    int64_t distribution = -1;
    geo::AttributeOwner owner = geo::AttributeOwner::Detail;
    int64_t dimensions = 1;
    double min[4] = {0, 0, 0, 0};
    double max[4] = {0, 0, 0, 0};
    double scale = 0;
    bool normalize = false;
    int32_t operation = 0;
    // The bit pattern of the single-precision seed, not its numeric value, zero-extended to 64
    // bits.
    uint64_t seedBits = 0;
    bool useSeedAttribute = false;
    TrackedString seedAttribute;
};

// Conditions in separate braces are alternatives: a list naming both distribution == uniformorient
// and distribution == uniformball could otherwise never hold.
void declareParms(params::ParmsList& list) {
    params::addGroupParms(list, kVisualize);
    addMenu(list, kClass, "Attribute Class", kClassMenu, 2).disableWhen(kVisualize);
    list.add(params::Template(params::kTypeString, 1, kName, "Attribute Name", TrackedString("Cd")))
        .disableWhen(kVisualize);
    addMenu(list, kOperation, "Operation", kOperationMenu, 0).disableWhen(kVisualize);
    const double one[] = {1};
    params::addFloatParm(list, kScale, "Global Scale", one, 1).setRange(0, 10, 0, 0);
    params::addFolderParm(list, "folder0", "Distribution", params::kFolderTabs);
    addMenu(list, kDistribution, "Distribution", kDistributionMenu, 2);
    const int three[] = {3};
    // The last two range arguments make both ends of 1 to 4 binding; the scale and seed ranges
    // pass 0 for both, so values outside them can be entered.
    params::addIntParm(list, kDimensions, "Dimensions", three, 1)
        .setRange(1, 4, 1, 1)
        .disableWhen("{ distribution == discrete }")
        .hideWhen("{ distribution == discrete }");
    constexpr const char* kAllSameCondition =
        "{ distribution == uniformorient } { distribution == uniformball } { distribution == ramp } "
        "{ distribution == discrete } { dimensions == 1 }";
    params::addToggleParm(list, kAllSame, "Use First Dimension's Parameters for All", 0)
        .disableWhen(kAllSameCondition)
        .hideWhen(kAllSameCondition);
    const double zeros[] = {0, 0, 0, 0};
    const double ones[] = {1, 1, 1, 1};
    params::addFloatParm(list, kMin, "Min Value", zeros, 4)
        .disableWhen("{ distribution != uniform }")
        .hideWhen("{ distribution != uniform }");
    params::addFloatParm(list, kMax, "Max Value", ones, 4)
        .disableWhen("{ distribution != uniform }")
        .hideWhen("{ distribution != uniform }");
    constexpr const char* kNormalizeCondition =
        "{ distribution == uniformorient } { distribution == uniformball } { distribution == uniformdiscrete "
        "} "
        "{ distribution == discrete }";
    params::addToggleParm(list, kNormalize, "Normalize", 0)
        .disableWhen(kNormalizeCondition)
        .hideWhen(kNormalizeCondition);
    list.endFolder();
    params::addFolderParm(list, "folder0_1", "Options", params::kFolderTabs);
    const double zero[] = {0};
    params::addFloatParm(list, kSeed, "Global Seed", zero, 1)
        .setRange(0, 10, 0, 0)
        .disableWhen("{ distribution == constant } { usefractionattrib == on }");
    params::ParmHandle useSeed = params::addToggleParm(list, kUseSeedAttrib, "Use Seed Attribute", 0);
    useSeed.tmpl->joinNext = true;
    useSeed.tmpl->labelNone = true;
    useSeed.disableWhen("{ visualize == on } { distribution == constant }");
    list.add(params::Template(params::kTypeString, 1, kSeedAttrib, "Seed Attribute", TrackedString("id")))
        .disableWhen(
            "{ visualize == on } { distribution == constant } { usefractionattrib == on } { useseedattrib == "
            "off }");
    list.endFolder();
}

CookParms readParms(const params::ParmsList& list) {
    CookParms c;
    c.name = params::readText(list, kName);
    c.distribution = params::readInt(list, kDistribution);
    c.owner = sops::attributes::ownerOfClass(params::readMenu(list, kClass, 0, 3));
    c.dimensions = params::readMenu(list, kDimensions, 1, 4);
    // A step of 0 makes each pass of the loop read component 0. With min (0.1, 0.2, 0.3, 0.4) and
    // the toggle on, c.min holds 0.1 four times; with it off, k * 1 picks components 0 to 3.
    const int32_t step = params::readToggle(list, kAllSame) ? 0 : 1;
    for (int32_t k = 0; k < 4; ++k) {
        c.min[k] = params::readSingle(list, kMin, k * step);
        c.max[k] = params::readSingle(list, kMax, k * step);
    }
    c.scale = params::readSingle(list, kScale);
    c.normalize = params::readToggle(list, kNormalize);
    c.operation = static_cast<int32_t>(params::readMenu(list, kOperation, 0, 4));
    // Taking the bits keeps fractional seeds apart, where a conversion to integer would turn 1.2
    // and 1.7 both into 1. In IEEE single precision a seed of 1 gives 0x3F800000.
    c.seedBits = std::bit_cast<uint32_t>(params::readSingle(list, kSeed));
    c.useSeedAttribute = params::readToggle(list, kUseSeedAttrib);
    c.seedAttribute = params::readText(list, kSeedAttrib);
    return c;
}

}  // namespace

AttribRandomize::AttribRandomize(uint32_t id, const TrackedString& name, StringsTable* strings,
                                 int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    setInputLabels(kInputLabels, 1);
    declareParms(parms());
}

void AttribRandomize::cook() {
    if (!copyInputGeometry(*this, 0)) {
        failCook("Not enough sources specified.");
    }
    const CookParms c = readParms(parms());
    // Without a name there is nothing to randomise, and the cook succeeds with the plain copy of
    // the input. This comes before the distribution test, so an unsupported distribution does not
    // fail a node that has no name set.
    if (c.name.empty()) {
        countCook();
        return;
    }
    if (c.distribution != kUniform) {
        failCook("Only the Uniform (Continuous) distribution is supported yet.");
    }
    geo::Detail& out = writableOutput();
    geo::AttributeSet& set = out.attributes(c.owner);
    // A set without a string table, or whose table lacks the name, cannot hold the attribute; a is
    // then null and the attribute is created below.
    geo::Attribute* a = set.strings && set.strings->find(c.name) >= 0 ? set.find(c.name) : nullptr;
    if (!a) {
        // Only a name about to be created is checked; an existing attribute is accepted under the
        // name it has.
        if (!isValidName(c.name)) {
            failCook("Invalid attribute name.");
        }
        a = out.addAttribute(c.owner, c.name, geo::Storage::Float, c.dimensions,
                             geo::guessTypeInfo(c.name, c.dimensions), nullptr);
    } else if (a->storage == geo::Storage::String) {
        failCook("Attribute Randomize works on numeric attributes only.");
    } else if (a->tupleSize < c.dimensions) {
        // Widening keeps the storage. A one-component integer attribute with dimensions 3 becomes
        // three integers with its old type info, while a floating one has its type info guessed
        // anew from name and width. An attribute already wider than dimensions skips this branch
        // and keeps its size.
        const bool floating = a->storage == geo::Storage::Float || a->storage == geo::Storage::Double;
        a = out.changeAttribute(c.owner, c.name, a->storage, c.dimensions,
                                floating ? geo::guessTypeInfo(c.name, c.dimensions) : a->typeInfo, nullptr);
    }

    ga::RandomizeContext context;
    context.attribute = a;
    context.dimensions = c.dimensions;
    if (c.useSeedAttribute) {
        // Looked up in the target's own set, so the seed attribute must belong to the same class.
        // A missing or string attribute gives a null pointer instead of a failed cook.
        const geo::Attribute* seed = set.find(c.seedAttribute);
        context.seedAttribute = seed && seed->storage != geo::Storage::String ? seed : nullptr;
    }
    const bool detail = c.owner == geo::AttributeOwner::Detail;
    const int64_t n = set.elementCount;
    // A detail run evaluates no group; its selection is built under the Point owner just so that
    // the context has one to point to.
    geo::ElementGroup selection(nullptr, {}, detail ? geo::AttributeOwner::Point : c.owner, n, false, true);
    if (!detail && !evalGroupSelection(*this, c.owner, selection, context.all, &errorText())) {
        failCook(errorText().c_str());
    }
    // The context holds the address only, so selection has to live until randomizeAttribute
    // returns.
    context.group = &selection;
    std::copy_n(c.min, 4, context.min);
    std::copy_n(c.max, 4, context.max);
    context.seedBits = c.seedBits;
    context.normalize = c.normalize;
    context.scale = c.scale;
    context.operation = c.operation;
    // The fast path needs a run in which no old value matters: all elements selected, plain
    // setting, and dimensions covering the whole tuple. A four-component attribute randomised with
    // dimensions 3 fails the last test, because its fourth component is not among those being set.
    context.fast = context.all && c.operation == ga::kRandomSet && a->tupleSize == c.dimensions;
    ga::randomizeAttribute(context, n);
    countCook();
}

TrackedPtr<NodeBase> makeAttribRandomize(const NodeArgs& args) {
    return makeSopNode<AttribRandomize>(args);
}

}  // namespace zv
