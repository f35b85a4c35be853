/*
 * Gives the node its cook, its button and menu callbacks, the checks that come before a bake, and
 * the calls that hand out finished image planes. Cooking only copies the LOW input and prepares it
 * for display; baking starts from the "execute" button or from renderImages(), and both go through
 * bake(), which has checkRequest() run first. Baked planes wait in planes_ under one shared width
 * and height, which encodePlane() uses for whichever plane it is asked for. extractPlane() joins
 * encodePlane() and removePlane(), and the index passed between them holds only while planes_ is
 * unchanged.
 */
#include "sops/bake/maps_baker.h"

#include <cctype>
#include <cstring>

#include "geo/bake/display.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/type_codes.h"
#include "sops/bake/maps_baker_parms.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

using sops::bake::buildMapList;
using sops::bake::declareMapsBakerParms;
using sops::bake::MapSelection;
using sops::bake::readResolution;

const char* const kInputLabels[] = {"LOW Resolution Geometry", "HIGH Resolution Geometry", "CAGE Geometry"};
const char* const kOutputLabels[] = {"Baked Map"};

constexpr const char* kNoSources = "Not enough sources specified.";
constexpr const char* kBadCage =
    "Cage Input needs a CAGE geometry with the same topology as the LOW geometry.";
// The "mBakeMode" value whose menu entry is "Cage Input"; checkRequest() demands the third input
// in this mode alone.
constexpr int32_t kCageMode = 2;
// Indexed by the value of the "parm" menu, so the order must match that menu: value 2 gives 1024.
constexpr int32_t kResolutionPresets[] = {256, 512, 1024, 2048, 4096, 8192};

// Compares the primitive counts, then the vertex counts pair by pair in primitive order. Faces of
// 4, 4 and 3 vertices against 4, 3 and 4 fail, although their totals agree.
bool sameTopology(const geo::Detail& a, const geo::Detail& b) {
    if (a.primitiveCount() != b.primitiveCount()) {
        return false;
    }
    for (int64_t p = 0; p < a.primitiveCount(); ++p) {
        if (a.primitiveInfo(p).vertexCount != b.primitiveInfo(p).vertexCount) {
            return false;
        }
    }
    return true;
}

// Null selects PNG. The length test keeps the copy inside upper, whose fourth byte stays zero as
// the terminator strcmp() needs: "exr" becomes "EXR", while a four-letter name is refused at once.
// format is written only on success.
bool formatOf(const char* text, image::PlaneFormat& format) {
    char upper[4] = {};
    const char* given = text ? text : "PNG";
    const size_t n = std::strlen(given);
    if (n != 3) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        // toupper() is undefined for negative values other than EOF, and plain char may be signed,
        // hence the cast.
        upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(given[i])));
    }
    if (std::strcmp(upper, "RAW") == 0) {
        format = image::PlaneFormat::Raw;
    } else if (std::strcmp(upper, "PNG") == 0) {
        format = image::PlaneFormat::Png;
    } else if (std::strcmp(upper, "EXR") == 0) {
        format = image::PlaneFormat::Exr;
    } else {
        return false;
    }
    return true;
}

}  // namespace

MapsBaker::MapsBaker(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 3, 1) {
    setInputLabels(kInputLabels, 3);
    setOutputLabels(kOutputLabels, 1);
    declareMapsBakerParms(parms());
}

MapsBaker::~MapsBaker() {
    image::Bytes().swap(memoryBuffer_);
    TrackedVector<ImagePlane>().swap(planes_);
}

void MapsBaker::cook() {
    if (!copyInputGeometry(*this, 0)) {
        failCook(kNoSources);
    }
    const bool bakeByName = params::readToggle(parms(), "bakename");
    if (!geo::bake::prepareDisplay(writableOutput(), bakeByName)) {
        failCook("The LOW geometry has no uv attribute.");
    }
    countCook();
}

void MapsBaker::releaseCookBuffers() {
    SopNode::releaseCookBuffers();
}

// Preset 0 (256) applies when "parm" is absent or not integer valued. A value outside 0 to 5 would
// index past kResolutionPresets, so it leaves the resolution untouched. Value 3 sets both
// components to 2048.
void MapsBaker::menuAction(const char* name) {
    if (!name || std::strcmp(name, "parm") != 0) {
        return;
    }
    int64_t preset = 0;
    const params::Parm* parm = findParm("parm");
    if (parm && parm->size >= 1 && params::isIntegerValued(parm->type)) {
        preset = params::readInt(parm);
        if (preset < 0 || preset > 5) {
            return;
        }
    }
    if (params::Parm* resolution = findParm("i2Resolution")) {
        const double size = kResolutionPresets[preset];
        resolution->setNumeric(0, size);
        resolution->setNumeric(1, size);
    }
}

void MapsBaker::pressButton(const char* name) {
    if (!name || std::strcmp(name, "execute") != 0) {
        return;
    }
    TrackedVector<TrackedString> warnings;
    TrackedString message;
    const bool baked = bake(-1, true, message, warnings);
    // Warnings gathered before a failing step are still shown, followed by the error.
    clearMessages();
    for (const TrackedString& warning : warnings) {
        addNodeMessage(*this, kMessageWarning, warning);
    }
    if (!baked) {
        addNodeMessage(*this, kMessageError, message);
    }
}

bool MapsBaker::checkRequest(int32_t mapParmIndex, geo::bake::MapList& maps,
                             geo::bake::Resolution& resolution, TrackedVector<TrackedString>& warnings,
                             TrackedString& message) const {
    const geo::Detail* low = inputGeo(0);
    if (!low) {
        message = kNoSources;
        return false;
    }
    const params::ParmsList& list = parms();
    if (params::readInt(list, "mBakeMode") == kCageMode) {
        const geo::Detail* cage = inputGeo(2);
        if (!cage || !sameTopology(*low, *cage)) {
            message = kBadCage;
            return false;
        }
    }
    MapSelection selection;
    if (mapParmIndex >= 0) {
        // The bound is tested before parmAt(), so an index at or past the end ends in the message
        // below.
        const params::Parm* parm = mapParmIndex < list.count() ? list.parmAt(mapParmIndex) : nullptr;
        if (!parm) {
            message = "Invalid parameter.";
            return false;
        }
        selection.index = mapParmIndex;
        selection.name = parm->name;
    }
    // The resolution is read only once the map list is built, so message keeps the first failure.
    return buildMapList(list, selection, maps, warnings, message) &&
           readResolution(list, resolution, message);
}

void MapsBaker::setBakedSize(int32_t width, int32_t height) {
    bakedWidth_ = width;
    bakedHeight_ = height;
}

bool MapsBaker::extractPlane(const char* planeName, const char* format, image::Bytes& out,
                             TrackedString& message) {
    const int64_t index = encodePlane(planeName, format, out, message);
    if (index < 0) {
        return false;
    }
    // Reached only after a successful encoding, so a failed one can be tried again with another
    // format.
    removePlane(index);
    return true;
}

int64_t MapsBaker::encodePlane(const char* planeName, const char* format, image::Bytes& out,
                               TrackedString& message) {
    out.clear();
    // index is one past the plane being looked at, so 0 can mean "not found"; a null name starts
    // there and fails at once. The scan runs from the back: with planes a, b, a and the name a it
    // stops at 3, and the function answers 2.
    size_t index = planeName ? planes_.size() : 0;
    if (planeName) {
        while (index > 0 && planes_[index - 1].name != planeName) {
            --index;
        }
    }
    if (index == 0) {
        message = "No such image plane.";
        return -1;
    }
    ImagePlane& plane = planes_[index - 1];
    if (image::packingChannels(encoding_.packing) == 0) {
        message = "Unsupported image packing.";
        return -1;
    }
    image::PlaneFormat kind{};
    if (!formatOf(format, kind)) {
        message = "Unsupported image file format (RAW, PNG or EXR).";
        return -1;
    }
    if (!image::encodePlane(plane.pixels.data(), bakedWidth_, bakedHeight_, kind, encoding_, out, &message)) {
        return -1;
    }
    return static_cast<int64_t>(index - 1);
}

// The -1 that encodePlane() answers on failure does nothing here. Erasing moves later planes down
// by one, so indices taken earlier no longer fit.
void MapsBaker::removePlane(int64_t index) {
    if (index < 0 || static_cast<size_t>(index) >= planes_.size()) {
        return;
    }
    planes_.erase(planes_.begin() + index);
    if (planes_.empty()) {
        // An emptied vector keeps its allocation; the swap with a temporary gives it back.
        TrackedVector<ImagePlane>().swap(planes_);
        setBakedSize(0, 0);
    }
}

TrackedPtr<NodeBase> makeMapsBaker(const NodeArgs& args) {
    return makeSopNode<MapsBaker>(args);
}

}  // namespace zv
