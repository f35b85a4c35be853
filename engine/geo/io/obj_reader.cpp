/*
 * Reads an OBJ file chunk by chunk, parses the complete logical lines of each chunk and hands the
 * finished lists to the build step. parseFile keeps the unfinished tail of a chunk and appends the
 * next read to it, so the whole text need not be in memory at once. readObj puts every step that
 * can return an error before buildObjDetail.
 */
#include "geo/io/obj_reader.h"

#include <cstdio>
#include <cstring>

#include "geo/io/obj_build.h"
#include "geo/io/obj_data.h"
#include "geo/io/obj_parse.h"
#include "geo/io/regular_file.h"

namespace zv::geo {

namespace {

constexpr size_t kChunkSize = 0x100000;

// Needed at the start of each read, because reused buffers still hold the lists of the previous
// one, even if it failed. Clearing keeps their capacity.
void emptyLists(io::ObjData& d) {
    d.chunk.clear();
    d.positions.clear();
    d.uvs.clear();
    d.normals.clear();
    d.colors.clear();
    d.vertexPoints.clear();
    d.vertexUvs.clear();
    d.vertexNormals.clear();
    d.prims.clear();
    d.hasUv = false;
    d.hasNormals = false;
    d.hasColors = false;
    d.joinedLine.clear();
    d.pointSlots.clear();
}

struct FileCloser {
    std::FILE* file;
    ~FileCloser() { close(); }
    // May be called early; the pointer is nulled, so the destructor does not close the file twice.
    void close() {
        if (file) {
            std::fclose(file);
            file = nullptr;
        }
    }
};

// Reads and parses the whole file in chunks, looking at the stop between
// them; null or the first error.
const char* parseFile(std::FILE* file, io::ObjData& d, const CookStop& stop) {
    TrackedVector<char>& chunk = d.chunk;
    // Newlines below this offset of chunk end continued lines.
    size_t searched = 0;
    for (;;) {
        stop.check();
        const size_t kept = chunk.size();
        chunk.resize(kept + kChunkSize);
        const size_t got = std::fread(chunk.data() + kept, 1, kChunkSize, file);
        chunk.resize(kept + got);
        // A short read means the end of the file or an error. At the end, everything left is
        // parsed, including a last line without a newline.
        if (got < kChunkSize) {
            if (std::ferror(file)) {
                return "Unable to read file";
            }
            return io::parseObjLines(d, chunk.data(), chunk.size());
        }
        const size_t end = io::parsableEnd(chunk, searched);
        if (end == 0) {
            // No logical line is complete yet, so the chunk grows by another read, and the
            // newlines already examined are not searched again.
            searched = chunk.size();
            continue;
        }
        if (const char* error = io::parseObjLines(d, chunk.data(), end)) {
            return error;
        }
        chunk.erase(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(end));
        // parsableEnd stopped after the last newline that ends a logical line, so any newline in
        // the remaining tail belongs to a continued line.
        searched = chunk.size();
    }
}

}  // namespace

ObjReadBuffers::ObjReadBuffers() = default;

ObjReadBuffers::~ObjReadBuffers() = default;

void ObjReadBuffers::release() {
    data_.reset();
}

io::ObjData* ObjReadBuffers::impl() {
    if (!data_) {
        data_ = makeTracked<io::ObjData>();
    }
    return data_.get();
}

const char* readObj(std::string_view path, Detail& detail, ObjReadBuffers* buffers, const CookStop& stop) {
    ObjReadBuffers own;
    io::ObjData& d = *(buffers ? buffers : &own)->impl();
    emptyLists(d);
    // A NUL inside the path would open another file.
    if (path.find('\0') != std::string_view::npos) {
        return "Unable to open file";
    }
    const TrackedString name(path);
    bool opened = false;
    FileCloser file{io::openRegularFile(name.c_str(), opened)};
    if (!file.file) {
        // What opens but is no regular file (a FIFO, a device, a directory)
        // is not read.
        return opened ? "Unable to read file" : "Unable to open file";
    }
    if (const char* error = parseFile(file.file, d, stop)) {
        return error;
    }
    file.close();
    if (const char* error = io::checkObjIndices(d)) {
        return error;
    }
    io::buildObjDetail(detail, d);
    return nullptr;
}

}  // namespace zv::geo
