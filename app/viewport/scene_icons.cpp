/*
 * Builds the wire icons of cameras and lights as pairs of points, one pair per segment. Small
 * helpers add loops, circles, arrows and cones, and the two append functions combine them in the
 * object's local space, where -Z is the direction of view or light. iconscale sizes the symbolic
 * parts, while light areas and the orthographic frame keep their own size. The list is only
 * appended to, so several icons can share it.
 */
#include "viewport/scene_icons.h"

#include <algorithm>
#include <cmath>

namespace zorvan3DView {

namespace {

constexpr float kPi = 3.14159265f;

using V = Vector3<float>;

// Adds exactly two points; the list stays readable as pairs because the other helpers add their
// points through here.
void segment(IconLines& lines, const V& a, const V& b) {
    lines.push_back(a);
    lines.push_back(b);
}

// The closed loop through the corners in order.
void loop(IconLines& lines, const V* corners, int count) {
    for (int i = 0; i < count; ++i) {
        // The modulo closes the loop: with 4 corners, i = 3 joins corner 3 to corner 0.
        segment(lines, corners[i], corners[(i + 1) % count]);
    }
}

// The rectangle of half sizes (hx, hy) in the plane z.
void rectangle(IconLines& lines, float hx, float hy, float z) {
    const V corners[4] = {{-hx, -hy, z}, {hx, -hy, z}, {hx, hy, z}, {-hx, hy, z}};
    loop(lines, corners, 4);
}

// Joins matching corners of two centred rectangles, in the corner order of rectangle. Zero half
// sizes at one end make the four edges meet in a point, as the perspective frustum needs.
void rectangleEdges(IconLines& lines, float hx0, float hy0, float z0, float hx1, float hy1, float z1) {
    const float sx[4] = {-1, 1, 1, -1};
    const float sy[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i) {
        segment(lines, {sx[i] * hx0, sy[i] * hy0, z0}, {sx[i] * hx1, sy[i] * hy1, z1});
    }
}

// u and v span the plane of the circle; they must be perpendicular unit vectors for rx and ry to
// be its true radii. Different radii give an ellipse.
void circle(IconLines& lines, const V& centre, const V& u, const V& v, float rx, float ry, int segments) {
    auto at = [&](int i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        return centre + u * (rx * std::cos(a)) + v * (ry * std::sin(a));
    };
    for (int i = 0; i < segments; ++i) {
        // For the last i the end angle is a full turn, which meets the first point again up to
        // rounding.
        segment(lines, at(i), at(i + 1));
    }
}

// The shaft runs down -Z from start, and four barbs lead back from its tip. The barbs depend on s
// alone, so a longer shaft keeps the same head.
void arrow(IconLines& lines, const V& start, float length, float s) {
    const V e = start - V{0.0f, 0.0f, length};
    segment(lines, start, e);
    segment(lines, e, e + V{0.08f * s, 0.0f, 0.128f * s});
    segment(lines, e, e + V{-0.08f * s, 0.0f, 0.128f * s});
    segment(lines, e, e + V{0.0f, 0.08f * s, 0.128f * s});
    segment(lines, e, e + V{0.0f, -0.08f * s, 0.128f * s});
}

const V kX{1.0f, 0.0f, 0.0f};
const V kY{0.0f, 1.0f, 0.0f};
const V kZ{0.0f, 0.0f, 1.0f};

// c places the reel along Z in units of s. The centre height 0.205 less the radius 0.095 is 0.11,
// the half height of the camera body, so the reel rests on its top edge.
void reel(IconLines& lines, float c, float s) {
    const V centre{0.0f, 0.205f * s, c * s};
    const float r = 0.095f * s;
    // The rim point at angle a: y = centre + r sin a, z = centre + r cos a.
    circle(lines, centre, kZ, kY, r, r, 24);
    for (int k = 0; k < 3; ++k) {
        // Three spokes a third of a turn apart, all turned by 0.3 radians.
        const float a = 0.3f + static_cast<float>(k) * 2.0f * kPi / 3.0f;
        segment(lines, centre, centre + V{0.0f, r * std::sin(a), r * std::cos(a)});
    }
}

void cone(IconLines& lines, float angle, float s) {
    // angle is the full opening in degrees, so half of it gives the radius at depth s: 45 gives
    // tan 22.5, about 0.41 s. The clamp stops at 85 because the tangent grows without limit
    // towards 90, and it turns negative openings into 0.
    const float h = std::clamp(angle / 2.0f, 0.0f, 85.0f) * kPi / 180.0f;
    const float radius = std::tan(h) * s;
    const V centre{0.0f, 0.0f, -s};
    circle(lines, centre, kX, kY, radius, radius, 32);
    const V rim[4] = {{radius, 0, -s}, {0, radius, -s}, {-radius, 0, -s}, {0, -radius, -s}};
    for (const V& p : rim) {
        segment(lines, {}, p);
    }
}

}  // namespace

void appendCameraIcon(const SceneCamera& camera, IconLines& lines) {
    const float s = 1.5f * camera.iconscale;
    // Body.
    const float bx = 0.07f * s;
    const float by = 0.11f * s;
    const float bz = 0.36f * s;
    rectangle(lines, bx, by, 0.0f);
    rectangle(lines, bx, by, bz);
    rectangleEdges(lines, bx, by, 0.0f, bx, by, bz);
    // Lens.
    const float lensZ = -0.1f * s;
    rectangle(lines, 0.05f * s, 0.05f * s, 0.0f);
    rectangle(lines, 0.07f * s, 0.07f * s, lensZ);
    rectangleEdges(lines, 0.05f * s, 0.05f * s, 0.0f, 0.07f * s, 0.07f * s, lensZ);
    reel(lines, 0.09f, s);
    reel(lines, 0.28f, s);
    // View frustum.
    const float z0 = -0.1f * s;
    const float zf = -0.7f * s;
    // The lower limit keeps the divisions by aspect below finite when the record holds zero or a
    // negative value.
    const float aspect = std::max(1e-4f, camera.aspect);
    float fw = 0.0f;
    float fh = 0.0f;
    if (camera.ortho) {
        // Orthographic view has no apex, so the frustum is a box as wide as orthowidth, whatever
        // the icon scale.
        fw = camera.orthowidth / 2.0f;
        fh = fw / aspect;
        rectangle(lines, fw, fh, z0);
        rectangle(lines, fw, fh, zf);
        rectangleEdges(lines, fw, fh, z0, fw, fh, zf);
    } else {
        // Half the aperture over the focal length is the half width per unit of depth, and 0.6 s
        // is the depth from z0 to zf, so the drawn opening matches the lens. An aperture of 40 and
        // a focal length of 50 give 0.4 * 0.6 s = 0.24 s.
        fw = (camera.aperture / 2.0f) / std::max(1e-4f, camera.focal) * 0.6f * s;
        fh = fw / aspect;
        rectangleEdges(lines, 0.0f, 0.0f, z0, fw, fh, zf);
        rectangle(lines, fw, fh, zf);
    }
    // Up marker.
    const float t = 0.35f * fw;
    segment(lines, {-t, fh, zf}, {0.0f, fh + t, zf});
    segment(lines, {0.0f, fh + t, zf}, {t, fh, zf});
}

void appendLightIcon(const SceneLight& light, IconLines& lines) {
    const float s = light.iconscale;
    const float hx = light.areaSize[0] / 2.0f;
    const float hy = light.areaSize[1] / 2.0f;
    const V origin;
    switch (light.type) {
        case SceneLight::Line:
            segment(lines, {-hx, 0, 0}, {hx, 0, 0});
            segment(lines, {-hx, -0.03f * s, 0}, {-hx, 0.03f * s, 0});
            segment(lines, {hx, -0.03f * s, 0}, {hx, 0.03f * s, 0});
            arrow(lines, origin, 0.5f * s, s);
            break;
        case SceneLight::Grid: {
            const V corners[4] = {{-hx, -hy, 0}, {hx, -hy, 0}, {hx, hy, 0}, {-hx, hy, 0}};
            loop(lines, corners, 4);
            segment(lines, corners[0], corners[2]);
            segment(lines, corners[1], corners[3]);
            arrow(lines, origin, 0.5f * s, s);
            break;
        }
        case SceneLight::Disk:
            // The area sizes are full widths, so their halves serve as radii, and unequal sizes
            // draw an ellipse.
            circle(lines, origin, kX, kY, hx, hy, 32);
            segment(lines, {-hx, 0, 0}, {hx, 0, 0});
            segment(lines, {0, -hy, 0}, {0, hy, 0});
            arrow(lines, origin, 0.5f * s, s);
            break;
        case SceneLight::Sphere:
            // Three circles in perpendicular planes suggest the ball; only the first area size
            // counts here.
            circle(lines, origin, kX, kY, hx, hx, 32);
            circle(lines, origin, kY, kZ, hx, hx, 32);
            circle(lines, origin, kX, kZ, hx, hx, 32);
            break;
        case SceneLight::Tube:
            // The tube lies along X: the first area size is its length, the second its diameter.
            // Four lines join the end circles.
            circle(lines, {-hx, 0, 0}, kY, kZ, hy, hy, 32);
            circle(lines, {hx, 0, 0}, kY, kZ, hy, hy, 32);
            segment(lines, {-hx, hy, 0}, {hx, hy, 0});
            segment(lines, {-hx, -hy, 0}, {hx, -hy, 0});
            segment(lines, {-hx, 0, hy}, {hx, 0, hy});
            segment(lines, {-hx, 0, -hy}, {hx, 0, -hy});
            break;
        case SceneLight::Distant: {
            // Five parallel arrows in a cross show a direction rather than a place, so the area
            // size is not used.
            const V starts[5] = {
                {0, 0, 0}, {-0.25f * s, 0, 0}, {0.25f * s, 0, 0}, {0, -0.25f * s, 0}, {0, 0.25f * s, 0}};
            for (const V& start : starts) {
                arrow(lines, start, s, s);
            }
            break;
        }
        case SceneLight::Sun: {
            const float r = 0.12f * s;
            circle(lines, origin, kX, kY, r, r, 24);
            for (int k = 0; k < 8; ++k) {
                const float a = static_cast<float>(k) * kPi / 4.0f;
                const V direction{std::cos(a), std::sin(a), 0.0f};
                // The rays start at 1.4 r, which leaves a gap around the disc of radius r.
                segment(lines, direction * (1.4f * r), direction * (2.1f * r));
            }
            arrow(lines, origin, s, s);
            break;
        }
        default: {
            // Point and geometry lights.
            const float r = 0.15f * s;
            segment(lines, {-r, 0, 0}, {r, 0, 0});
            segment(lines, {0, -r, 0}, {0, r, 0});
            segment(lines, {0, 0, -r}, {0, 0, r});
            // 0.577 is about 1 / sqrt(3), so a corner (d, d, d) lies at distance r, as far out as
            // the axis lines reach.
            const float d = 0.577f * r;
            // Four corners with positive z and their opposites give the four diagonals of a cube.
            for (const V& corner : {V{d, d, d}, V{-d, d, d}, V{d, -d, d}, V{-d, -d, d}}) {
                segment(lines, corner, -corner);
            }
            circle(lines, origin, kX, kY, 0.35f * r, 0.35f * r, 16);
            break;
        }
    }
    if (light.coneEnabled && light.type != SceneLight::Distant && light.type != SceneLight::Sun) {
        cone(lines, light.coneAngle, s);
        // The delta widens the cone on both sides, hence twice: an angle of 45 with a delta of 10
        // draws the outer cone at 65.
        cone(lines, light.coneAngle + 2.0f * light.coneDelta, s);
    }
}

std::array<float, 3> lightIconColor(const SceneLight& light) {
    if (!light.enabled) {
        return {0.45f, 0.45f, 0.45f};
    }
    const float m = std::max({light.color[0], light.color[1], light.color[2]});
    // The threshold keeps a nearly black colour out of the division. Above it the hue is kept
    // while brightness is lost: (2, 1, 0) becomes (1, 0.5, 0).
    if (m > 1e-4f) {
        return {light.color[0] / m, light.color[1] / m, light.color[2] / m};
    }
    return {0.85f, 0.85f, 0.85f};
}

}  // namespace zorvan3DView
