// The fixed C# texts that a generated component carries for what the managed node API cannot do.
#pragma once

#include <string>
#include <unordered_set>

namespace codegen {

namespace runtime {

extern const char* const kCsHelpersBegin;
extern const char* const kCsHelpersString;
extern const char* const kCsHelpersInput;
extern const char* const kCsHelpersSpare;
extern const char* const kCsHelpersGeometry;
extern const char* const kCsHelpersEnd;

}  // namespace runtime

// Names that the component's frame and fixed texts declare or refer to without qualification; a class of
// one of these names would hide or clash with them.
const std::unordered_set<std::string>& csFrameNames();

// The component's class name: the scene name's stem, with "Scene" appended when it is a frame name.
std::string csClassName(const std::string& sceneName);

}  // namespace codegen
