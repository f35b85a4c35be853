// OpenEXR through tinyexr: whole images encoded in memory and written with
// one write; files read whole and decoded to RGBA floats.

#include <tinyexr.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string_view>

#include "core/replace_file.h"
#include "geo/io/exr_memory.h"
#include "geo/io/image.h"

namespace zv::image {

namespace {

void setError(TrackedString* error, const char* text) {
    if (error) {
        *error = text;
    }
}

// Takes the kit's message (or the fallback) into error and frees it.
void kitError(TrackedString* error, const char* kitMessage, const char* fallback) {
    setError(error, kitMessage && *kitMessage ? kitMessage : fallback);
    while (error && !error->empty() && error->back() == '\n') {
        error->pop_back();
    }
    if (kitMessage) {
        FreeEXRErrorMessage(kitMessage);
    }
}

// The kit's encoded bytes, freed with free.
struct KitBuffer {
    unsigned char* data = nullptr;
    size_t size = 0;
    ~KitBuffer() { std::free(data); }
};

bool validExrArguments(int width, int height, int channels, const float* data) {
    return width > 0 && height > 0 && data && (channels == 1 || channels == 3 || channels == 4);
}

bool encode(int width, int height, int channels, const float* data, bool half, KitBuffer& buffer,
            TrackedString* error) {
    const char* message = nullptr;
    buffer.size = SaveEXRToMemory(data, width, height, channels, half, &buffer.data, &message);
    if (buffer.size == 0 || !buffer.data) {
        kitError(error, message, "Cannot encode EXR");
        return false;
    }
    if (message) {
        FreeEXRErrorMessage(message);
    }
    return true;
}

// A parsed header, freed with the kit's call.
struct KitHeader {
    EXRHeader header;
    KitHeader() { InitEXRHeader(&header); }
    ~KitHeader() { FreeEXRHeader(&header); }
    KitHeader(const KitHeader&) = delete;
    KitHeader& operator=(const KitHeader&) = delete;
};

// Whether the kit can take the header's layout attributes without stopping
// the process on one of its assertions: a "tiles" attribute of a tiled file
// holds 9 bytes, and a "type" attribute names a layout that agrees with the
// tiling. The kit makes its header of the attributes before the first one it
// cannot read, so the walk judges those. Such headers are refused before the
// kit reads them.
bool kitTakesLayout(const Bytes& bytes, const EXRVersion& version) {
    const auto* data = reinterpret_cast<const char*>(bytes.data());
    const bool tilesRead = version.tiled || version.multipart || version.non_image;
    size_t at = 8;
    std::string_view type;
    bool tiled = false;
    while (at < bytes.size()) {
        const std::string_view rest(data + at, bytes.size() - at);
        const size_t nameEnd = rest.find('\0');
        if (nameEnd == 0 || nameEnd == std::string_view::npos) {
            break;
        }
        const size_t typeEnd = rest.find('\0', nameEnd + 1);
        if (typeEnd == std::string_view::npos || rest.size() - typeEnd - 1 < 4) {
            break;
        }
        uint32_t size = 0;
        std::memcpy(&size, rest.data() + typeEnd + 1, 4);
        const size_t valueAt = typeEnd + 5;
        // The kit reads no empty value but an empty string.
        if (size > rest.size() - valueAt ||
            (size == 0 && rest.substr(nameEnd + 1, typeEnd - nameEnd - 1) != "string")) {
            break;
        }
        const std::string_view name = rest.substr(0, nameEnd);
        const std::string_view value = rest.substr(valueAt, size);
        if (name == "type" && !value.empty() && value[0] != '\0') {
            type = value.substr(0, value.find('\0'));
            // The kit keeps the type it has read when a later attribute stops it,
            // and stops the process on a type it does not know.
            if (type != "scanlineimage" && type != "deepscanline" && type != "tiledimage" &&
                type != "deeptile") {
                return false;
            }
        } else if (tilesRead && name == "tiles") {
            if (size != 9) {
                return false;
            }
            uint32_t sizes[2];
            std::memcpy(sizes, value.data(), sizeof sizes);
            if (sizes[0] > INT32_MAX || sizes[1] > INT32_MAX) {
                break;
            }
            tiled = true;
        }
        at += valueAt + size;
    }
    if (type.empty()) {
        return true;
    }
    if (type == "scanlineimage" || type == "deepscanline") {
        return !tiled;
    }
    return tiled;
}

// Whether the header's data window fits the kit's 32-bit sizes and its block
// table fits the file: the kit sizes that table from the window before it
// reads a byte of it. Every block takes an 8-byte entry, and a block holds at
// most 32 scanlines (or one tile of the first level).
bool windowFitsFile(const EXRHeader& header, size_t fileBytes) {
    const int64_t width = int64_t{header.data_window.max_x} - header.data_window.min_x + 1;
    const int64_t height = int64_t{header.data_window.max_y} - header.data_window.min_y + 1;
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) {
        return false;
    }
    int64_t blocks = (height + 31) / 32;
    if (header.tiled && header.tile_size_x > 0 && header.tile_size_y > 0) {
        blocks = ((width + header.tile_size_x - 1) / header.tile_size_x) *
                 ((height + header.tile_size_y - 1) / header.tile_size_y);
    }
    return blocks <= static_cast<int64_t>(fileBytes / 8);
}

// The kit's result for the file's header and pixels. An image the kit refuses
// has been released by the kit already (its pointers are left dangling).
int decodeWithKit(const Bytes& bytes, const char** message) {
    EXRVersion version;
    if (ParseEXRVersionFromMemory(&version, bytes.data(), bytes.size()) != TINYEXR_SUCCESS) {
        return TINYEXR_ERROR_INVALID_DATA;
    }
    if (!kitTakesLayout(bytes, version)) {
        return TINYEXR_ERROR_INVALID_HEADER;
    }
    KitHeader kit;
    EXRHeader& header = kit.header;
    const int result = ParseEXRHeaderFromMemory(&header, &version, bytes.data(), bytes.size(), message);
    if (result != TINYEXR_SUCCESS) {
        return result;
    }
    if (!windowFitsFile(header, bytes.size())) {
        return TINYEXR_ERROR_INVALID_DATA;
    }
    // As the whole-image decoder asks: half channels widen to float.
    for (int i = 0; i < header.num_channels; ++i) {
        if (header.pixel_types[i] == TINYEXR_PIXELTYPE_HALF) {
            header.requested_pixel_types[i] = TINYEXR_PIXELTYPE_FLOAT;
        }
    }
    EXRImage decoded;
    InitEXRImage(&decoded);
    const int loaded = LoadEXRImageFromMemory(&decoded, &header, bytes.data(), bytes.size(), message);
    if (loaded == TINYEXR_SUCCESS) {
        FreeEXRImage(&decoded);
    }
    return loaded;
}

// Whether the kit decodes the file, through the calls whose allocations are
// freed here: the whole-image decoder keeps the parts of a header it refuses
// half-way, so a file is decoded this way first. The kit reports some sizes
// it cannot hold by throwing; those files are refused too.
bool exrDecodes(const Bytes& bytes, TrackedString* error) {
    const char* message = nullptr;
    int result = TINYEXR_ERROR_INVALID_DATA;
    try {
        result = decodeWithKit(bytes, &message);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        result = TINYEXR_ERROR_INVALID_DATA;
    }
    if (result != TINYEXR_SUCCESS) {
        kitError(error, message, "Cannot decode EXR");
        return false;
    }
    if (message) {
        FreeEXRErrorMessage(message);
    }
    return true;
}

void resetImage(Image& image) {
    image.width = 0;
    image.height = 0;
    image.channels = 0;
    image.sampleFormat = 0;
    Bytes().swap(image.pixels);
}

// The whole file, or false when it cannot be measured or read.
bool readWhole(std::FILE* file, Bytes& bytes) {
    if (std::fseek(file, 0, SEEK_END) != 0) {
        return false;
    }
    const long size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    return size == 0 || std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

struct KitPixels {
    float* data = nullptr;
    ~KitPixels() { std::free(data); }
};

}  // namespace

bool writeExr(const char* path, int width, int height, int channels, const float* data, bool half,
              TrackedString* error) {
    if (!path || !validExrArguments(width, height, channels, data)) {
        setError(error, "Invalid EXR image arguments");
        return false;
    }
    KitBuffer buffer;
    if (!encode(width, height, channels, data, half, buffer, error)) {
        return false;
    }
    ReplacingFile out(path);
    if (!out.file()) {
        setError(error, "Cannot open file for writing");
        return false;
    }
    if (std::fwrite(buffer.data, 1, buffer.size, out.file()) != buffer.size || !out.commit()) {
        setError(error, "Cannot write file");
        return false;
    }
    return true;
}

bool encodeExr(int width, int height, int channels, const float* data, bool half, Bytes& out,
               TrackedString* error) {
    out.clear();
    if (!validExrArguments(width, height, channels, data)) {
        setError(error, "Invalid EXR image arguments");
        return false;
    }
    KitBuffer buffer;
    if (!encode(width, height, channels, data, half, buffer, error)) {
        return false;
    }
    out.assign(buffer.data, buffer.data + buffer.size);
    return true;
}

bool readExr(const char* path, Image& image, TrackedString* error) {
    resetImage(image);
    if (!path) {
        setError(error, "Invalid path");
        return false;
    }
    std::FILE* file = openFile(path, "rb");
    if (!file) {
        setError(error, "Cannot open file for reading");
        return false;
    }
    Bytes bytes;
    bool read = false;
    try {
        read = readWhole(file, bytes);
    } catch (...) {
        std::fclose(file);
        throw;
    }
    std::fclose(file);
    if (!read) {
        setError(error, "Cannot read file");
        return false;
    }
    if (!exrDecodes(bytes, error)) {
        return false;
    }
    KitPixels rgba;
    int width = 0;
    int height = 0;
    const char* message = nullptr;
    const int result = LoadEXRFromMemory(&rgba.data, &width, &height, bytes.data(), bytes.size(), &message);
    if (result != TINYEXR_SUCCESS || !rgba.data || width <= 0 || height <= 0) {
        kitError(error, message, "Cannot decode EXR");
        return false;
    }
    if (message) {
        FreeEXRErrorMessage(message);
    }
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4 * sizeof(float);
    image.pixels.resize(size);
    std::memcpy(image.pixels.data(), rgba.data, size);
    image.width = width;
    image.height = height;
    image.channels = 4;
    image.sampleFormat = 2;
    return true;
}

}  // namespace zv::image
