// The square test image of the UV display mode: a rainbow with a 10 x 10 checker,
// grid lines, cell names and U/V direction marks.
#pragma once

#include <QImage>

namespace zorvan3DView {

// size must be positive.
QImage makeUVGridImage(int size);

}  // namespace zorvan3DView
