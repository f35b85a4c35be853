// Triangulation of one roughly planar 3D polygon of an interleaved vertex array.
#pragma once

#include <vector>

namespace zorvan3DView {

// Appends three indices per triangle to out, each a local vertex number plus base.
// Local vertex k has its x, y, z at points[k * stride] onwards; the polygon is closed.
// Triangles wind around the polygon's normal as the polygon does. Triangles and convex
// or degenerate polygons become fans; others are cut by ear clipping, with keyhole cuts
// (one segment walked once each way) turned back into holes.
void triangulatePolygon(const float* points, int stride, int count, unsigned base,
                        std::vector<unsigned>& out);

}  // namespace zorvan3DView
