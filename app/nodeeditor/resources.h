#pragma once

namespace nodegraph {

// Makes the editor's compiled-in resources (style, status pictures, tooltip icon) available;
// needed once because they live in a static library.
void initResources();

}  // namespace nodegraph
