/*
 * Turns an output template into file paths and writes finished maps to them. The template is
 * expanded once for the whole bake, then the map name and tile are put in for each file. Pixels
 * stay floats until the write, where the extension picks the format and the map's depth picks the
 * sample type.
 */
#include "geo/bake/output.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

#include "geo/io/image.h"

namespace zv::geo::bake {

namespace {

// Compared as a whole string: a suffix that differs by one character is put into the path as
// literal text.
constexpr std::string_view kDefaultSuffix = "`ifs(ch(\"outputudims\"), \".%(UDIM)d\", \"\")`";
constexpr std::string_view kUdim = "%(UDIM)d";
// Samples per task when converting to integers.
constexpr size_t kSampleGrain = 16384;

size_t lastSeparator(std::string_view path) {
    return path.find_last_of("/\\");
}

// The position of the extension's dot, or npos when the last component has
// none.
size_t extensionDot(std::string_view path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) {
        return dot;
    }
    // A dot before the last separator belongs to a folder: in "a.b/c" the dot is at 1 and the
    // separator at 3, so there is no extension.
    const size_t separator = lastSeparator(path);
    return separator != std::string_view::npos && separator > dot ? std::string_view::npos : dot;
}

// Clamps to 0..1 and rounds half up: with maximum 255, 0.5 becomes floor(127.5 + 0.5) = 128. Tasks
// write disjoint index ranges of a vector sized beforehand, so they need no lock.
template <class Sample>
TrackedVector<Sample> toSamples(const TrackedVector<float>& pixels, float maximum) {
    TrackedVector<Sample> samples(pixels.size());
    tbb::parallel_for(tbb::blocked_range<size_t>(0, pixels.size(), kSampleGrain),
                      [&](const tbb::blocked_range<size_t>& r) {
                          for (size_t i = r.begin(); i < r.end(); ++i) {
                              const float v = pixels[i];
                              samples[i] = v < 0.0f   ? Sample{0}
                                           : v > 1.0f ? static_cast<Sample>(maximum)
                                                      : static_cast<Sample>(std::floor(v * maximum + 0.5f));
                          }
                      });
    return samples;
}

}  // namespace

TrackedString replaceAll(std::string_view text, std::string_view pattern, std::string_view replacement) {
    TrackedString out(text);
    if (pattern.empty()) {
        return out;
    }
    size_t at = out.find(pattern);
    while (at != TrackedString::npos) {
        out.replace(at, pattern.size(), replacement);
        // Resuming behind the replacement also ends the loop when the replacement holds the
        // pattern: "a" to "aa" turns "aa" into "aaaa" and stops.
        at = out.find(pattern, at + replacement.size());
    }
    return out;
}

OutputTemplate expandTemplate(std::string_view text, std::string_view suffix, bool outputUdims) {
    const std::string_view resolved = suffix == kDefaultSuffix ? (outputUdims ? ".%(UDIM)d" : "") : suffix;
    OutputTemplate out;
    // The suffix goes in first, so project variables inside it are expanded by the lines below.
    out.text = replaceAll(text, "`chs(\"udimsuffix\")`", resolved);
    out.text = replaceAll(out.text, "${HIPNAME}", "untitled");
    // Must come before the "$HIP" line, which would otherwise turn "$HIPNAME" into ".NAME".
    out.text = replaceAll(out.text, "$HIPNAME", "untitled");
    out.text = replaceAll(out.text, "${HIP}", ".");
    out.text = replaceAll(out.text, "$HIP", ".");
    // Looked up after the replacements, so a UDIM token brought in by the suffix counts too.
    out.usesUdim = out.text.find(kUdim) != TrackedString::npos;
    return out;
}

// For "out/$(CHANNEL).%(UDIM)d.png", map "height" and tile 1002 this gives "out/height.1002.png",
// or "out/height.1002.exr" for a float height map. Without an extension, ".exr" is simply appended
// to a float height path.
TrackedString mapPath(const OutputTemplate& output, const BakeMap& map, int32_t tile) {
    TrackedString path = replaceAll(output.text, "$(CHANNEL)", map.name);
    path = replaceAll(path, kUdim, std::to_string(tile));
    if (map.floatHeight) {
        const size_t dot = extensionDot(path);
        if (dot != TrackedString::npos) {
            path.resize(dot);
        }
        path += ".exr";
    }
    return path;
}

TrackedString pathRefusal(std::string_view path, std::string_view mapName) {
    if (mapName.find_first_of("/\\") != std::string_view::npos || mapName == "." || mapName == "..") {
        return "invalid map name";
    }
    size_t start = 0;
    // Checks whole components split at both kinds of slash, so "a/../b" is refused and "a/..b"
    // passes. After the last component end is path.size(), and start moves past it to leave the
    // loop.
    while (start <= path.size()) {
        const size_t end = std::min(path.find_first_of("/\\", start), path.size());
        if (path.substr(start, end - start) == "..") {
            return "the path must not contain \"..\"";
        }
        start = end + 1;
    }
    return {};
}

bool writeMapFile(const BakeMap& map, int32_t width, int32_t height, const TrackedString& path,
                  TrackedString& reason, const CookStop& stop) {
    const size_t dot = extensionDot(path);
    TrackedString extension = dot == TrackedString::npos ? TrackedString() : path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension != ".png" && extension != ".exr") {
        reason = "unsupported image format (only .png and .exr)";
        return false;
    }
    const std::filesystem::path parent = std::filesystem::path(std::string(path)).parent_path();
    if (!parent.empty()) {
        std::error_code ignored;
        // A folder error is dropped here; the result comes from the image write that follows.
        std::filesystem::create_directories(parent, ignored);
    }
    if (extension == ".exr") {
        // Half floats are used unless the map is a float height map or asks for float depth.
        const bool half = !map.floatHeight && map.depth != kDepthFloat;
        return image::writeExr(path.c_str(), width, height, 3, map.pixels.data(), half, &reason);
    }
    if (map.depth == kDepth8) {
        const TrackedVector<uint8_t> samples = toSamples<uint8_t>(map.pixels, 255.0f);
        return image::writePng(path.c_str(), width, height, 3, 8, samples.data(), &reason, stop);
    }
    // PNG has no float samples, so a depth other than kDepth8, float included, is written with 16
    // bits.
    const TrackedVector<uint16_t> samples = toSamples<uint16_t>(map.pixels, 65535.0f);
    return image::writePng(path.c_str(), width, height, 3, 16, samples.data(), &reason, stop);
}

TrackedString planeName(const BakeMap& map, bool usesUdim, int32_t tile) {
    return usesUdim ? map.name + "." + TrackedString(std::to_string(tile)) : map.name;
}

}  // namespace zv::geo::bake
