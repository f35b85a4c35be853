/*
 * Loads the geometry file named by a parameter into the node's output, for paths ending in .obj.
 * The constructor declares the parameters; a cook reads them afresh, probes whether the path
 * opens, checks the extension and then hands the path to the reader. A step that finds a problem
 * empties the output before it reports, and the code after it counts on failCook not returning.
 */
#include "sops/generators/file.h"

#include <cctype>
#include <cstdio>
#include <string_view>

#include "geo/io/regular_file.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/parms_list.h"
#include "nodes/params/template.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

constexpr const char* kFileMode = "filemode";
constexpr const char* kFile = "file";
constexpr const char* kMissingFrame = "missingframe";

constexpr MenuEntry kFileModeMenu[] = {{0, "auto", "Automatic"}, {1, "read", "Read Files"}};
constexpr MenuEntry kMissingFrameMenu[] = {{0, "error", "Report Error"}, {1, "empty", "No Geometry"}};
constexpr int32_t kGeometryFileKind = 2;
constexpr int64_t kMissingEmpty = 1;

struct CookParms {
    TrackedString path;
    int64_t missingFrame = 0;
};

void declareParms(params::ParmsList& list) {
    addMenu(list, kFileMode, "File Mode", kFileModeMenu, 1).disableWhen("{ hasinput(0) == 0 }");
    params::ParmHandle file = list.add(
        params::Template(params::kTypeString, 1, kFile, "Geometry File", TrackedString("default.bgeo")));
    if (!file.empty()) {
        file.tmpl->fileKind = kGeometryFileKind;
    }
    addMenu(list, kMissingFrame, "Missing Frame", kMissingFrameMenu, 0)
        .disableWhen("{ filemode != read hasinput(0) == 1 }");
}

// "filemode" only takes part in the condition of "missingframe".
CookParms readParms(const params::ParmsList& list) {
    CookParms p;
    p.path = params::readText(list, kFile);
    p.missingFrame = params::readInt(list, kMissingFrame);
    return p;
}

// The extension starts at the last '.' after the last '/' or '\'.
bool isObjPath(std::string_view path) {
    // A dot before the last separator belongs to a directory: in "a.obj/mesh" the dot is at 1 and
    // the separator at 5, so the path has no extension.
    const size_t separator = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (separator != std::string_view::npos && dot < separator)) {
        return false;
    }
    const std::string_view extension = path.substr(dot);
    constexpr std::string_view kObj = ".obj";
    // Equal lengths let the loop index both strings with one counter; ".objx" has five characters
    // and is refused here.
    if (extension.size() != kObj.size()) {
        return false;
    }
    for (size_t i = 0; i < kObj.size(); ++i) {
        // tolower is undefined for negative values other than EOF, so a char with its high bit set
        // must become unsigned first.
        if (std::tolower(static_cast<unsigned char>(extension[i])) != kObj[i]) {
            return false;
        }
    }
    return true;
}

// Opened without waiting on a FIFO; what opens but is no regular file is
// left to the reader, which refuses it.
bool canOpen(const TrackedString& path) {
    bool opened = false;
    if (std::FILE* file = geo::io::openRegularFile(path.c_str(), opened)) {
        std::fclose(file);
    }
    return opened;
}

}  // namespace

File::File(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 0, 1) {
    declareParms(parms());
}

void File::cook() {
    geo::Detail& out = writableOutput();
    countCook();
    const CookParms p = readParms(parms());
    // An empty path is no error: the output becomes empty and "missingframe" is not consulted.
    if (p.path.empty()) {
        out = geo::Detail(strings());
        return;
    }
    if (!canOpen(p.path)) {
        // Emptied before the missing-frame choice, so neither outcome keeps geometry from an
        // earlier cook.
        out = geo::Detail(strings());
        if (p.missingFrame == kMissingEmpty) {
            return;
        }
        failCook("Unable to read file");
    }
    // Tested after the open, so a missing "a.txt" is handled as a missing file and an existing one
    // as a wrong format.
    if (!isObjPath(p.path)) {
        out.clear();
        failCook("Unsupported geometry file format");
    }
    if (const char* error = geo::readObj(p.path, out, &buffers_, cookStop(*this))) {
        out.clear();
        failCook(error);
    }
}

void File::releaseCookBuffers() {
    buffers_.release();
    SopNode::releaseCookBuffers();
}

TrackedPtr<NodeBase> makeFile(const NodeArgs& args) {
    return makeSopNode<File>(args);
}

}  // namespace zv
