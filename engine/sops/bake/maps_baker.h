#pragma once

// The maps baker: bakes texture maps of a high-resolution mesh onto the "uv"
// layout of a low one. The baked image planes stay in the node until a host
// takes each out, encoded, through the image calls.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/io/image.h"
#include "geo/io/plane_encoding.h"
#include "nodes/baked_images.h"
#include "nodes/sop_node.h"
#include "sops/bake/bake_request.h"

namespace zv {

class MapsBaker : public SopNode, public BakedImages {
public:
    MapsBaker(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~MapsBaker() override;

    // Outputs LOW prepared for display; never bakes. Fails with "Not enough
    // sources specified." or "The LOW geometry has no uv attribute.".
    void cook() override;
    // "execute" replaces the node's messages by the bake's warnings and, when
    // it fails, its error.
    void pressButton(const char* name) override;
    // "parm" sets both components of "i2Resolution" to its preset size.
    void menuAction(const char* name) override;
    // Frees the selection scratch only: planes and buffers stay.
    void releaseCookBuffers() override;

    // The checks a bake makes before it touches geometry: LOW, the cage in
    // tracing mode 2, the selected parameter (mapParmIndex >= 0), the map
    // list with its warnings and the resolution. False with the message of
    // the first that fails.
    bool checkRequest(int32_t mapParmIndex, geo::bake::MapList& maps, geo::bake::Resolution& resolution,
                      TrackedVector<TrackedString>& warnings, TrackedString& message) const;

    // Bakes every enabled map (mapParmIndex < 0) or the one map the
    // parameter at that index names, into files named by the output
    // template or into the node's image planes; appends warnings for
    // unsupported requests. False with the reason in message; after a
    // failed file write the other maps are still written. Never throws.
    bool bake(int32_t mapParmIndex, bool writeFiles, TrackedString& message,
              TrackedVector<TrackedString>& warnings);
    // Discards the planes and the memory buffer, then bakes into planes;
    // a failure leaves no planes.
    bool renderImages(int32_t mapParmIndex, TrackedString& message) override;

    // Encodes the last plane of that name as "RAW", "PNG" or "EXR" (null:
    // "PNG"; any case) into out and removes it; the baked size becomes 0 with
    // the last plane. False with "No such image plane.", "Unsupported image
    // packing.", "Unsupported image file format (RAW, PNG or EXR)." or the
    // encoder's message, the plane then kept.
    bool extractPlane(const char* planeName, const char* format, image::Bytes& out,
                      TrackedString& message) override;
    // extractPlane in two steps: the encoding, answering the plane's index
    // (-1 on failure), and the removal of that plane.
    int64_t encodePlane(const char* planeName, const char* format, image::Bytes& out,
                        TrackedString& message) override;
    void removePlane(int64_t index) override;

    TrackedVector<ImagePlane>& planes() { return planes_; }
    const TrackedVector<ImagePlane>& planes() const override { return planes_; }
    int32_t bakedWidth() const override { return bakedWidth_; }
    int32_t bakedHeight() const override { return bakedHeight_; }
    void setBakedSize(int32_t width, int32_t height);
    image::PlaneEncoding& encoding() override { return encoding_; }
    // The bytes of the last extraction to memory, until a host takes them.
    image::Bytes& memoryBuffer() override { return memoryBuffer_; }

private:
    bool runBake(int32_t mapParmIndex, bool writeFiles, TrackedString& message,
                 TrackedVector<TrackedString>& warnings);

    TrackedVector<ImagePlane> planes_;
    int32_t bakedWidth_ = 0;
    int32_t bakedHeight_ = 0;
    image::PlaneEncoding encoding_;
    image::Bytes memoryBuffer_;
};

}  // namespace zv
