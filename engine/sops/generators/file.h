#pragma once

// The file operator: loads a Wavefront OBJ file into its output. A missing
// file fails the cook or, with "missingframe" set, gives empty geometry;
// anything but a regular file (a FIFO, a device) fails it.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/io/obj_reader.h"
#include "nodes/sop_node.h"

namespace zv {

class File : public SopNode {
public:
    File(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);

    // Fails with "Unable to read file", "Unsupported geometry file format" or
    // the reader's message, leaving the output empty.
    void cook() override;
    // Frees the reader's lists.
    void releaseCookBuffers() override;

private:
    geo::ObjReadBuffers buffers_;
};

}  // namespace zv
