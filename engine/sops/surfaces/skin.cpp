/*
 * Skins a surface through cross-section primitives by gathering the parameters into a settings
 * record and leaving the construction to skinSurface. The cook first copies input 0 to the output,
 * then passes both that copy and the untouched input, so the surface is built into geometry that
 * already holds the sources. The scratch is created on first use and kept between cooks until
 * releaseCookBuffers drops it.
 */
#include "sops/surfaces/skin.h"

#include <algorithm>
#include <cstdint>

#include "geo/skin/skin_surface.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/shared_menus.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace gs = geo::skin;

constexpr const char* kInputLabels[] = {"U (and possibly V) Cross-sections", "V Cross-sections"};

// V cross sections can come from input 1 or from a pattern on input 0. Either one disables the
// controls that carry this condition; the two strings below add one more reason each.
constexpr const char* kNoV = "{ hasinput(1) == 1 } { vprims != \"\" }";
constexpr const char* kNoOrder = "{ hasinput(1) == 1 } { vprims != \"\" } { force == 0 }";
constexpr const char* kNoStep = "{ hasinput(1) == 1 } { vprims != \"\" } { skinops == all }";

constexpr const char* kNoSources = "Not enough sources specified.";

void declareParms(params::ParmsList& list) {
    list.add(params::Template(params::kTypeString, 1, "uprims", "U Cross-sections", TrackedString()));
    list.add(params::Template(params::kTypeString, 1, "vprims", "V Cross-sections", TrackedString()));
    addMenu(list, "surftype", "Connectivity", params::kConnectivity, 4);
    params::addToggleParm(list, "keepshape", "Preserve Shape", 0);
    addMenu(list, "closev", "V Wrap", params::kWrapV, 0).disableWhen(kNoV);
    params::ParmHandle force = params::addToggleParm(list, "force", "Use V Order", 0);
    force.disableWhen(kNoV);
    if (force.tmpl) {
        force.tmpl->joinNext = true;
        force.tmpl->labelNone = true;
    }
    const int order = 4;
    params::addIntParm(list, "orderv", "V Order", &order, 1).setRange(2, 11, 1, 1).disableWhen(kNoOrder);
    addMenu(list, "skinops", "Skin", params::kPrimitiveSets, 0).disableWhen(kNoV);
    const int step = 2;
    params::addIntParm(list, "inc", "N", &step, 1).setRange(1, 20, 1, 0).disableWhen(kNoStep);
    params::addToggleParm(list, "prim", "Keep Primitives", 0);
    params::addToggleParm(list, "polys", "Output Polygons", 1);
}

}  // namespace

Skin::Skin(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 2, 1) {
    setInputLabels(kInputLabels, 2);
    declareParms(parms());
}

Skin::~Skin() = default;

void Skin::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

void Skin::cook() {
    countCook();
    const geo::Detail* in0 = inputGeo(0);
    // Without a usable input 0 the output is replaced by an empty detail before failing, so no
    // geometry of an earlier cook stays behind. The code below dereferences in0 and relies on
    // failCook not returning.
    if (!copyInputGeometry(*this, 0) || !in0) {
        writableOutput() = geo::Detail(strings());
        failCook(kNoSources);
    }
    const params::ParmsList& list = parms();
    gs::SkinSettings settings;
    settings.uPattern = params::readText(list, "uprims");
    settings.vPattern = params::readText(list, "vprims");
    settings.connectivity = static_cast<gs::Connectivity>(params::readMenu(list, "surftype", 0, 6));
    settings.wrap = static_cast<gs::VWrap>(params::readMenu(list, "closev", 0, 2));
    settings.sets = static_cast<gs::SetOperation>(params::readMenu(list, "skinops", 0, 2));
    // A step below 1 would not advance, so 0 or -3 is read as 1.
    settings.step = std::max<int64_t>(params::readInt(list, "inc"), 1);
    settings.keepPrimitives = params::readToggle(list, "prim");
    // Made again here after releaseCookBuffers; otherwise the buffers of the previous cook are
    // reused.
    if (!scratch_) {
        scratch_ = makeTracked<gs::SkinScratch>(strings());
    }
    // A null result means success; otherwise it is the message to fail with. Input 1 may be
    // missing and is passed as it is.
    if (const char* failure = gs::skinSurface(writableOutput(), *in0, inputGeo(1), settings, *scratch_,
                                              usePatternScratch(), errorText())) {
        failCook(failure);
    }
}

TrackedPtr<NodeBase> makeSkin(const NodeArgs& args) {
    return makeSopNode<Skin>(args);
}

}  // namespace zv
