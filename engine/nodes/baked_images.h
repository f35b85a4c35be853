#pragma once

// The image planes a node bakes and keeps until a host takes each out,
// encoded, through the image calls; the C API reaches them through this
// interface alone.

#include <cstdint>

#include "core/memory_tracker.h"
#include "geo/io/image.h"
#include "geo/io/plane_encoding.h"

namespace zv {

// One baked map: width x height pixels of red, green, blue, top row first.
struct ImagePlane {
    TrackedString name;
    TrackedVector<float> pixels;
    // The map suits an 8-bit image.
    bool integer = true;
};

class BakedImages {
public:
    // Discards the planes and the memory buffer, then bakes the one map the
    // parameter at mapParmIndex names (every enabled map when negative) into
    // planes; a failure leaves no planes and the reason in message.
    virtual bool renderImages(int32_t mapParmIndex, TrackedString& message) = 0;

    virtual const TrackedVector<ImagePlane>& planes() const = 0;
    // The size of every plane; 0 while there are none.
    virtual int32_t bakedWidth() const = 0;
    virtual int32_t bakedHeight() const = 0;
    // How planes are encoded; kept from one rendering to the next.
    virtual image::PlaneEncoding& encoding() = 0;

    // Encodes the last plane of that name as "RAW", "PNG" or "EXR" into out
    // and removes it; false with the reason in message, the plane then kept.
    virtual bool extractPlane(const char* planeName, const char* format, image::Bytes& out,
                              TrackedString& message) = 0;
    // extractPlane in two steps: the encoding, answering the plane's index
    // (-1 on failure), and the removal of that plane.
    virtual int64_t encodePlane(const char* planeName, const char* format, image::Bytes& out,
                                TrackedString& message) = 0;
    virtual void removePlane(int64_t index) = 0;
    // The bytes of the last extraction to memory, until a host takes them.
    virtual image::Bytes& memoryBuffer() = 0;

protected:
    ~BakedImages() = default;
};

}  // namespace zv
