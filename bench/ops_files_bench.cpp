// OBJ reading against a plain line-and-token baseline, PNG encoding against
// libpng's simplified writer, and a file that is one continued line.
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/io/image.h"
#include "geo/io/obj_reader.h"

namespace {

// The process id in the name keeps two runs at the same time from writing or deleting each other's
// files.
std::string scratchPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("zv_bench_" + std::to_string(::getpid()) + "_" + name))
        .string();
}

// Removed at exit.
char gMeshPath[4096];

// 1M "v", 1M "vn" and 2M "f a//a b//b c//c", about 100 MB.
const std::string& meshFile() {
    // The static local makes the file once, on the first call; later callers get the same path.
    // Both readers call this before their timed loop, so writing the file is not measured.
    static const std::string path = [] {
        const std::string p = scratchPath("mesh.obj");
        std::FILE* f = std::fopen(p.c_str(), "wb");
        const int n = 1000000;
        char line[128];
        for (int i = 0; i < n; ++i) {
            const int len = std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\n", i * 0.001234,
                                          (i % 977) * 0.5125, -(i % 313) * 1.75);
            std::fwrite(line, 1, static_cast<size_t>(len), f);
        }
        for (int i = 0; i < n; ++i) {
            // The middle component alternates with the parity of i: odd lines carry -0.577350, and
            // even ones a negative zero, printed as "-0.000000".
            const int len = std::snprintf(line, sizeof line, "vn %.6f %.6f %.6f\n", 0.577350,
                                          -0.577350 * (i % 2), 0.577350);
            std::fwrite(line, 1, static_cast<size_t>(len), f);
        }
        // OBJ indices start at 1, and the two modulo steps wrap them back into 1..n. Faces 0 and 1
        // are both 1, 2, 3, since i / 2 gives each corner triple twice; the last face has a =
        // 1000000, b = 1 and c = 2.
        for (int i = 0; i < 2 * n; ++i) {
            const int a = i / 2 + 1;
            const int b = (a % n) + 1;
            const int c = (b % n) + 1;
            const int len = std::snprintf(line, sizeof line, "f %d//%d %d//%d %d//%d\n", a, a, b, b, c, c);
            std::fwrite(line, 1, static_cast<size_t>(len), f);
        }
        std::fclose(f);
        std::snprintf(gMeshPath, sizeof gMeshPath, "%s", p.c_str());
        // atexit takes a plain function pointer, so the lambda can capture nothing and reads the
        // path from the global array. It could not use the static string either: that is destroyed
        // before this handler runs, because its destructor is registered later, once the
        // initializer has returned.
        std::atexit([] { ::unlink(gMeshPath); });
        return p;
    }();
    return path;
}

// A face statement of `bytes` continued physical lines over three points.
std::string continuedFile(size_t bytes) {
    // The size is part of the name, so the files of different benchmark arguments stay apart.
    const std::string p = scratchPath("continued_" + std::to_string(bytes) + ".obj");
    std::FILE* f = std::fopen(p.c_str(), "wb");
    std::fputs("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1", f);
    size_t written = 0;
    static const char* kPieces[] = {" 2 \\\n", " 3 \\\n", " 1 \\\n"};
    // Each piece is 5 bytes: blank, digit, blank, backslash, newline. The indices cycle 2, 3, 1
    // after the opening "f 1". For 16 MiB (16777216 bytes) the loop writes 3355444 pieces, and
    // with the first and last index the single face has 3355446 corners.
    for (size_t i = 0; written < bytes; ++i) {
        std::fputs(kPieces[i % 3], f);
        written += 5;
    }
    // The last index comes without a backslash, which ends the continued statement.
    std::fputs(" 2\n", f);
    std::fclose(f);
    return p;
}

size_t fileSize(const std::string& path) {
    return static_cast<size_t>(std::filesystem::file_size(path));
}

void BM_ReadObj(benchmark::State& state) {
    const std::string& path = meshFile();
    zv::StringsTable strings;
    zv::geo::Detail detail(&strings);
    // The detail and the buffers live outside the loop, so every read is handed the same objects
    // instead of fresh ones.
    zv::geo::ObjReadBuffers buffers;
    for (auto _ : state) {
        const char* error = zv::geo::readObj(path, detail, &buffers);
        if (error) {
            state.SkipWithError(error);
            // SkipWithError does not leave a range-based loop by itself, so the break is needed.
            break;
        }
        benchmark::DoNotOptimize(detail.vertexCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fileSize(path)));
}
// Wall-clock time is used because the default CPU time covers only the benchmark's own thread and
// would miss work done on others.
BENCHMARK(BM_ReadObj)->Unit(benchmark::kMillisecond)->UseRealTime();

const char* skipBlanks(const char* p, const char* end) {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r')) {
        ++p;
    }
    return p;
}

// Reads the file whole, splits lines and tokens and converts every number
// with std::from_chars into plain vectors.
void BM_ReadObjBaseline(benchmark::State& state) {
    const std::string& path = meshFile();
    std::vector<char> bytes;
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<int> indices;
    for (auto _ : state) {
        // Opening and reading the file is part of the timed work, as it is for readObj, which is
        // given only a path.
        std::FILE* f = std::fopen(path.c_str(), "rb");
        bytes.resize(fileSize(path));
        const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        // clear() keeps the capacity, so after the first iteration the vectors grow without
        // allocating again.
        positions.clear();
        normals.clear();
        indices.clear();
        const char* p = bytes.data();
        const char* end = p + got;
        while (p < end) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            const char* e = nl ? nl : end;
            const char* key = skipBlanks(p, e);
            const char* keyEnd = key;
            while (keyEnd < e && *keyEnd != ' ') {
                ++keyEnd;
            }
            const std::string_view k(key, static_cast<size_t>(keyEnd - key));
            // For a face or an unknown keyword the target is null; tokens of an unknown keyword
            // are still walked but stored nowhere.
            std::vector<float>* target = k == "v" ? &positions : k == "vn" ? &normals : nullptr;
            for (const char* t = skipBlanks(keyEnd, e); t < e; t = skipBlanks(t, e)) {
                const char* te = t;
                while (te < e && *te != ' ') {
                    ++te;
                }
                if (target) {
                    float v = 0;
                    std::from_chars(t, te, v);
                    target->push_back(v);
                } else if (k == "f") {
                    // from_chars stops at the first character that is not part of the number, and
                    // the inner loop then skips the slashes. "7//7" therefore stores 7 twice, so a
                    // face of this mesh adds six indices.
                    for (const char* q = t; q < te;) {
                        int v = 0;
                        const auto r = std::from_chars(q, te, v);
                        indices.push_back(v);
                        q = r.ptr;
                        while (q < te && *q == '/') {
                            ++q;
                        }
                    }
                }
                t = te;
            }
            // Steps over the newline. When the last line has none, e equals end, so p passes end
            // and the outer loop stops.
            p = e + 1;
        }
        benchmark::DoNotOptimize(indices.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fileSize(path)));
}
BENCHMARK(BM_ReadObjBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadContinuedLine(benchmark::State& state) {
    // The argument counts MiB: 16 << 20 is 16777216 bytes.
    const std::string path = continuedFile(static_cast<size_t>(state.range(0)) << 20);
    zv::StringsTable strings;
    zv::geo::Detail detail(&strings);
    for (auto _ : state) {
        const char* error = zv::geo::readObj(path, detail, nullptr);
        if (error) {
            state.SkipWithError(error);
            break;
        }
        benchmark::DoNotOptimize(detail.vertexCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fileSize(path)));
    // The size is read above, before the file goes. A failed read also reaches this line, since
    // its break only leaves the loop.
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadContinuedLine)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

// 2048 x 2048 16-bit RGB with smooth gradients and some noise.
const std::vector<uint16_t>& pixels16() {
    static const std::vector<uint16_t> pixels = [] {
        const int n = 2048;
        std::vector<uint16_t> p(static_cast<size_t>(n) * n * 3);
        uint32_t seed = 12345;
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                // The unsigned arithmetic wraps modulo 2^32, and the fixed seed gives the same
                // pixels in every run, so encoded sizes can be compared.
                seed = seed * 1664525u + 1013904223u;
                const size_t i = (static_cast<size_t>(y) * n + x) * 3;
                // The noise is the top four bits, 0 to 15, less than the gradient step of 32. The
                // largest value is 2047 * 32 + 15 = 65519, which still fits 16 bits; the blue
                // channel peaks at 4094 * 16 = 65504.
                p[i] = static_cast<uint16_t>(x * 32 + (seed >> 28));
                p[i + 1] = static_cast<uint16_t>(y * 32 + ((seed >> 24) & 15));
                p[i + 2] = static_cast<uint16_t>((x + y) * 16);
            }
        }
        return p;
    }();
    return pixels;
}

void BM_EncodePng(benchmark::State& state) {
    const std::vector<uint16_t>& pixels = pixels16();
    zv::image::Bytes out;
    for (auto _ : state) {
        if (!zv::image::encodePng(2048, 2048, 3, 16, pixels.data(), out, nullptr)) {
            state.SkipWithError("encodePng failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    // Reports the size of the last encoded image, so that speed can be weighed against compression
    // in both PNG benchmarks.
    state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_EncodePng)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EncodePngSimplified(benchmark::State& state) {
    const std::vector<uint16_t>& pixels = pixels16();
    // libpng requires the structure to be zeroed, its opaque pointer included, and the version set
    // before use.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 2048;
    image.height = 2048;
    image.format = PNG_FORMAT_LINEAR_RGB;
    // The macro gives an upper bound for the encoded size, so one allocation before the loop
    // serves every iteration.
    std::vector<uint8_t> out(PNG_IMAGE_PNG_SIZE_MAX(image));
    png_alloc_size_t size = 0;
    for (auto _ : state) {
        // size goes in as the buffer's capacity and comes back as the bytes written, so it has to
        // be reset before each call.
        size = out.size();
        // The first 0 keeps 16 bits per channel instead of converting to 8; the second, the row
        // stride, means tightly packed rows, as pixels16 lays them out.
        if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr)) {
            state.SkipWithError(image.message);
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_EncodePngSimplified)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
