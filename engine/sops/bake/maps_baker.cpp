#include "sops/bake/maps_baker.h"

#include <cctype>
#include <cstring>

namespace zv {

namespace {

bool formatOf(const char* text, image::PlaneFormat& format) {
    char upper[4] = {};
    const char* given = text ? text : "PNG";
    const size_t n = std::strlen(given);
    if (n != 3) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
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
    : SopNode(id, name, strings, parentId, 3, 1) {}

MapsBaker::~MapsBaker() {
    image::Bytes().swap(memoryBuffer_);
    TrackedVector<ImagePlane>().swap(planes_);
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
    removePlane(index);
    return true;
}

int64_t MapsBaker::encodePlane(const char* planeName, const char* format, image::Bytes& out,
                               TrackedString& message) {
    out.clear();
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

void MapsBaker::removePlane(int64_t index) {
    if (index < 0 || static_cast<size_t>(index) >= planes_.size()) {
        return;
    }
    planes_.erase(planes_.begin() + index);
    if (planes_.empty()) {
        TrackedVector<ImagePlane>().swap(planes_);
        setBakedSize(0, 0);
    }
}

}  // namespace zv
