// PNG through libpng. libpng reports errors by longjmp, so the functions that
// arm its jump buffer hold no object with a destructor, and no C++ exception
// is let into libpng's frames: allocation goes through the tracker, which
// answers null instead of throwing.

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "core/cook_stop_work.h"
#include "core/replace_file.h"
#include "geo/io/image.h"

namespace zv::image {

namespace {

// State shared with libpng's callbacks: pngError fills message, pngWrite appends to output. libpng
// keeps a pointer to it, so it must outlive the png structs. Output is needed only when encoding
// into memory.
struct PngContext {
    char message[256];
    Bytes* output;
};

// Must not return, as libpng does not expect to go on after an error. The text is copied first,
// cut to 255 characters, and control then lands in the setjmp of writeRows or readRows or
// readHeader, whichever armed the buffer last.
void pngError(png_structp png, png_const_charp text) {
    auto* ctx = static_cast<PngContext*>(png_get_error_ptr(png));
    std::snprintf(ctx->message, sizeof ctx->message, "%s", text && *text ? text : "libpng error");
    png_longjmp(png, 1);
}

// An empty handler keeps libpng from printing warnings to stderr, as its default one does.
void pngWarning(png_structp, png_const_charp) {}

png_voidp pngMalloc(png_structp, png_alloc_size_t size) {
    return MemoryTracker::allocate(size);
}

void pngFree(png_structp, png_voidp block) {
    MemoryTracker::deallocate(block);
}

// Turns a failed allocation into false, so that the exception ends here and does not unwind
// through libpng's C frames.
bool appendBytes(Bytes& out, const uint8_t* data, size_t size) noexcept {
    try {
        out.insert(out.end(), data, data + size);
        return true;
    } catch (...) {
        return false;
    }
}

void pngWrite(png_structp png, png_bytep data, size_t size) {
    auto* ctx = static_cast<PngContext*>(png_get_io_ptr(png));
    // Raised outside the try block of appendBytes, with no object in this frame that the jump
    // could skip.
    if (!appendBytes(*ctx->output, data, size)) {
        png_error(png, "Out of memory");
    }
}

// Memory needs no flush, but a null callback would make libpng use its stdio one, which takes the
// io pointer for a FILE.
void pngFlush(png_structp) {}

void setPngError(TrackedString* error, const char* text) {
    if (error) {
        *error = text;
    }
}

// libpng's text when it gave one, else the fallback.
const char* reason(const PngContext& ctx, const char* fallback) {
    // The message is empty when the failure came from outside libpng, such as a failed commit. The
    // result may point into ctx and is valid only as long as ctx.
    return ctx.message[0] ? ctx.message : fallback;
}

struct PngShape {
    int width;
    int height;
    int channels;
    int bitDepth;
};

// Bytes of one row and of all rows, or false when they pass the address range.
bool imageBytes(const PngShape& s, int64_t& rowBytes, int64_t& total) {
    // 100 pixels of 3 channels at 16 bits take 100 * 3 * 2 = 600 bytes a row. With at most 4
    // channels of 2 bytes the row cannot overflow 64 bits, so only the product with the height is
    // checked; callers test the shape first.
    rowBytes = static_cast<int64_t>(s.width) * s.channels * (s.bitDepth / 8);
    return !__builtin_mul_overflow(rowBytes, static_cast<int64_t>(s.height), &total) &&
           static_cast<uint64_t>(total) <= PTRDIFF_MAX;
}

// Owns the libpng structs in a frame below the one that arms the jump buffer, so an error jump
// does not skip the destructor.
class WriteStructs {
public:
    explicit WriteStructs(PngContext& ctx) {
        png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, &ctx, pngError, pngWarning, nullptr, pngMalloc,
                                        pngFree);
        info = png ? png_create_info_struct(png) : nullptr;
    }
    // Also covers a half-finished constructor: libpng ignores a null png, and info is passed only
    // if it was created.
    ~WriteStructs() { png_destroy_write_struct(&png, info ? &info : nullptr); }
    WriteStructs(const WriteStructs&) = delete;
    WriteStructs& operator=(const WriteStructs&) = delete;
    png_structp png = nullptr;
    png_infop info = nullptr;
};

bool writeRows(png_structp png, png_infop info, std::FILE* file, PngContext* ctx, const PngShape* s,
               const uint8_t* data, int64_t rowBytes, const CookStop* stop) {
    // A libpng error in the calls below comes back here as a second, nonzero return from setjmp.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    if (file) {
        png_init_io(png, file);
    } else {
        png_set_write_fn(png, ctx, pngWrite, pngFlush);
    }
    static constexpr int kColorTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                          PNG_COLOR_TYPE_RGB_ALPHA};
    // The table is indexed by channels - 1, so 3 channels pick RGB; validPngArguments has limited
    // channels to 1 to 4.
    png_set_IHDR(png, info, static_cast<png_uint_32>(s->width), static_cast<png_uint_32>(s->height),
                 s->bitDepth, kColorTypes[s->channels - 1], PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // PNG stores the high byte first, so a sample held as 34 12 is written as 12 34. The call has
    // to follow png_write_info, since libpng ignores it until the png struct knows its bit depth.
    if (s->bitDepth == 16) {
        png_set_swap(png);
    }
    // A byte of a row costs the compression about as much as an element of a pass.
    StopCounter looks(*stop, kStopStretch);
    // rowBytes is 64-bit, so the offset of a row does not overflow int in large images. The stop
    // is looked at after png_write_row has returned, outside libpng's frames.
    for (int y = 0; y < s->height; ++y) {
        png_write_row(png, data + y * rowBytes);
        looks.add(rowBytes);
    }
    png_write_end(png, info);
    return true;
}

// Writes to file, or to ctx.output when file is null.
bool writePngStream(std::FILE* file, PngContext& ctx, const PngShape& s, const void* data,
                    const CookStop& stop = {}) {
    int64_t rowBytes = 0;
    int64_t total = 0;
    // The result can be dropped because both callers have passed validPngArguments, which made the
    // same check.
    imageBytes(s, rowBytes, total);
    WriteStructs structs(ctx);
    if (!structs.info) {
        std::snprintf(ctx.message, sizeof ctx.message, "%s", "Cannot create PNG writer");
        return false;
    }
    return writeRows(structs.png, structs.info, file, &ctx, &s, static_cast<const uint8_t*>(data), rowBytes,
                     &stop);
}

// Also refuses an image whose byte count passes the address range.
bool validPngArguments(const PngShape& s, const void* data) {
    int64_t rowBytes = 0;
    int64_t total = 0;
    // The shape tests come first, so imageBytes sees only positive sizes and whole-byte samples.
    return s.channels >= 1 && s.channels <= 4 && s.width > 0 && s.height > 0 && data &&
           (s.bitDepth == 8 || s.bitDepth == 16) && imageBytes(s, rowBytes, total);
}

class ReadStructs {
public:
    explicit ReadStructs(PngContext& ctx) {
        png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &ctx, pngError, pngWarning, nullptr, pngMalloc,
                                       pngFree);
        info = png ? png_create_info_struct(png) : nullptr;
    }
    ~ReadStructs() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
    ReadStructs(const ReadStructs&) = delete;
    ReadStructs& operator=(const ReadStructs&) = delete;
    png_structp png = nullptr;
    png_infop info = nullptr;
};

// Reads the header with the expanding transformations set; false on a libpng error.
bool readHeader(png_structp png, png_infop info, std::FILE* file, PngShape* s, int* passes) {
    // Each function that calls libpng for reading arms the buffer anew, because a jump into a
    // function that has already returned is undefined.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    // Transformations must be set before png_read_update_info, which applies them to info. The
    // getters after it then describe the expanded rows: a 4-bit palette image with transparency
    // reports 4 channels of 8 bits.
    png_set_expand(png);
    if (png_get_bit_depth(png, info) == 16) {
        png_set_swap(png);
    }
    *passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    s->width = static_cast<int>(png_get_image_width(png, info));
    s->height = static_cast<int>(png_get_image_height(png, info));
    s->channels = png_get_channels(png, info);
    s->bitDepth = png_get_bit_depth(png, info);
    return true;
}

bool readRows(png_structp png, png_infop info, uint8_t* pixels, int64_t rowBytes, int height, int passes) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    // An interlaced image takes 7 passes over all rows, each adding pixels to what earlier passes
    // left in the same buffer; a plain one takes a single pass.
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            png_read_row(png, pixels + y * rowBytes, nullptr);
        }
    }
    // Reads the chunks after the pixels up to the end marker, so an error there fails the read
    // even though the rows are complete.
    png_read_end(png, nullptr);
    return true;
}

void resetPngImage(Image& image) {
    image.width = 0;
    image.height = 0;
    image.channels = 0;
    image.sampleFormat = 0;
    // Swapping with an empty vector releases the memory, while clear would keep the capacity.
    Bytes().swap(image.pixels);
}

struct FileCloser {
    std::FILE* file;
    ~FileCloser() {
        if (file) {
            std::fclose(file);
        }
    }
};

// On false or an exception the image may hold a sized pixel buffer without its dimensions; readPng
// resets it.
bool readPngFile(std::FILE* file, Image& image, TrackedString* error) {
    PngContext ctx{};
    ReadStructs structs(ctx);
    if (!structs.info) {
        setPngError(error, "Cannot create PNG reader");
        return false;
    }
    PngShape s{};
    int passes = 1;
    if (!readHeader(structs.png, structs.info, file, &s, &passes)) {
        setPngError(error, reason(ctx, "Cannot read PNG"));
        return false;
    }
    int64_t rowBytes = 0;
    int64_t total = 0;
    if (s.channels < 1 || s.channels > 4 || (s.bitDepth != 8 && s.bitDepth != 16) || s.width <= 0 ||
        s.height <= 0) {
        setPngError(error, "Unsupported PNG pixel format");
        return false;
    }
    if (!imageBytes(s, rowBytes, total)) {
        // A size past the address range is treated like exhausted memory and thrown, not reported
        // through error.
        throw std::bad_alloc();
    }
    // Allocated here, before readRows arms the jump buffer, so a throwing resize meets no libpng
    // frame.
    image.pixels.resize(static_cast<size_t>(total));
    if (!readRows(structs.png, structs.info, image.pixels.data(), rowBytes, s.height, passes)) {
        setPngError(error, reason(ctx, "Cannot read PNG"));
        return false;
    }
    image.width = s.width;
    image.height = s.height;
    image.channels = s.channels;
    image.sampleFormat = s.bitDepth == 16 ? 1 : 0;
    return true;
}

}  // namespace

bool writePng(const char* path, int width, int height, int channels, int bitDepth, const void* data,
              TrackedString* error, const CookStop& stop) {
    const PngShape s{width, height, channels, bitDepth};
    if (!path || !validPngArguments(s, data)) {
        setPngError(error, "Invalid PNG image arguments");
        return false;
    }
    ReplacingFile out(path);
    if (!out.file()) {
        setPngError(error, "Cannot open file for writing");
        return false;
    }
    PngContext ctx{};
    // The commit runs only after a complete stream; returning without it leaves the target file as
    // it was.
    if (!writePngStream(out.file(), ctx, s, data, stop) || !out.commit()) {
        setPngError(error, reason(ctx, "Cannot write file"));
        return false;
    }
    return true;
}

bool encodePng(int width, int height, int channels, int bitDepth, const void* data, Bytes& out,
               TrackedString* error) {
    // Cleared before the arguments are checked, so a refused call leaves it empty too.
    out.clear();
    const PngShape s{width, height, channels, bitDepth};
    if (!validPngArguments(s, data)) {
        setPngError(error, "Invalid PNG image arguments");
        return false;
    }
    PngContext ctx{};
    ctx.output = &out;
    if (!writePngStream(nullptr, ctx, s, data)) {
        // Drops the bytes that pngWrite had appended before the error.
        out.clear();
        setPngError(error, reason(ctx, "Cannot encode PNG"));
        return false;
    }
    return true;
}

bool readPng(const char* path, Image& image, TrackedString* error) {
    resetPngImage(image);
    if (!path) {
        setPngError(error, "Invalid path");
        return false;
    }
    // Closes the file on each return below and when an exception passes through.
    FileCloser file{openFile(path, "rb")};
    if (!file.file) {
        setPngError(error, "Cannot open file for reading");
        return false;
    }
    try {
        if (readPngFile(file.file, image, error)) {
            return true;
        }
    } catch (...) {
        resetPngImage(image);
        throw;
    }
    resetPngImage(image);
    return false;
}

}  // namespace zv::image
