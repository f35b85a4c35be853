/*
 * Cuts a convex polyhedron down from a box, one plane at a time. initBox sets up six faces; each
 * clip keeps the side where the signed distance is negative, trims every face and has addCap close
 * the hole with a face that carries the plane's neighbour. Faces are ranges in a shared point
 * array, so each face holds its own copies of its corners. Bounds are refreshed after every change
 * because the next clip uses them to skip planes that miss the cell.
 */
#include "geo/fracture/convex_cell.h"

#include <algorithm>
#include <cmath>

namespace zv::geo::fracture {

namespace {

// Corners run counter-clockwise seen from outside: {4, 5, 6, 7} goes along +x, then +y, so its
// normal is +z.
constexpr int kBoxFaces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                 {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}};

double signedDistance(const CutPlane& plane, const CellPoint& p) {
    return plane.normal[0] * p.x + plane.normal[1] * p.y + plane.normal[2] * p.z - plane.offset;
}

double squaredDistance(const CellPoint& a, const CellPoint& b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

}  // namespace

void ConvexCell::initBox(const double box[6]) {
    faces_.clear();
    points_.clear();
    CellPoint corners[8];
    for (int c = 0; c < 8; ++c) {
        // Corners 0 to 3 go round the lower z side and 4 to 7 repeat them above. Corner 6 has c &
        // 3 = 2 and takes box[3], box[4], box[5], the maximum on all axes.
        const int xi = (c & 3) == 1 || (c & 3) == 2 ? 3 : 0;
        const int yi = (c & 3) >= 2 ? 4 : 1;
        const int zi = c >= 4 ? 5 : 2;
        corners[c] = {box[xi], box[yi], box[zi]};
    }
    for (const auto& face : kBoxFaces) {
        faces_.push_back({-1, static_cast<int32_t>(points_.size()), 4});
        for (int corner : face) {
            points_.push_back(corners[corner]);
        }
    }
    updateBounds();
}

void ConvexCell::updateBounds() {
    for (int k = 0; k < 3; ++k) {
        bounds_[k] = INFINITY;
        bounds_[k + 3] = -INFINITY;
    }
    for (const CellPoint& p : points_) {
        const double xyz[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            bounds_[k] = std::min(bounds_[k], xyz[k]);
            bounds_[k + 3] = std::max(bounds_[k + 3], xyz[k]);
        }
    }
    boundsReach_ = 0;
    for (const double b : bounds_) {
        boundsReach_ = std::max(boundsReach_, std::fabs(b));
    }
}

bool ConvexCell::boundsWithin(const CutPlane& plane, double eps) const {
    const double* n = plane.normal;
    double high = -plane.offset;
    double spread = 0;
    for (int k = 0; k < 3; ++k) {
        // Picks the box side farthest along the normal on each axis, so high is the largest
        // distance any corner can have. For the unit cube and the plane x = 2 it is -2 + 1 = -1,
        // and the cut is skipped.
        high += n[k] * bounds_[n[k] < 0 ? k : k + 3];
        spread += std::fabs(n[k]);
    }
    // A distance's rounding error stays far below this for every corner.
    const double slack = 1e-12 * (std::fabs(plane.offset) + spread * boundsReach_);
    return high + slack <= eps;
}

bool ConvexCell::clip(const CutPlane& plane, double eps) {
    // The empty test comes first because an empty cell has infinite bounds, which could turn the
    // distance into NaN.
    if (points_.empty() || boundsWithin(plane, eps)) {
        return false;
    }
    distances_.resize(points_.size());
    bool outside = false;
    bool inside = false;
    for (size_t i = 0; i < points_.size(); ++i) {
        const double s = signedDistance(plane, points_[i]);
        distances_[i] = s;
        outside = outside || s > eps;
        inside = inside || s < -eps;
    }
    if (!outside) {
        return false;
    }
    // Something lies outside and nothing lies clearly inside, so at most a sliver within eps is
    // left and the cell becomes empty.
    if (!inside) {
        faces_.clear();
        points_.clear();
        updateBounds();
        return true;
    }
    nextFaces_.clear();
    nextPoints_.clear();
    capPoints_.clear();
    for (const CellFace& face : faces_) {
        const size_t start = nextPoints_.size();
        for (int32_t i = 0; i < face.count; ++i) {
            const size_t ia = static_cast<size_t>(face.first + i);
            const size_t ib = static_cast<size_t>(face.first + (i + 1 == face.count ? 0 : i + 1));
            const CellPoint& a = points_[ia];
            const CellPoint& b = points_[ib];
            const double sa = distances_[ia];
            const double sb = distances_[ib];
            if (sa <= eps) {
                nextPoints_.push_back(a);
                if (sa >= -eps) {
                    capPoints_.push_back(a);
                }
            }
            // Only edges with both ends clear of the eps band get a new point; an end within the
            // band is itself the cut point. With sa = -1 and sb = 3, t is -1 / -4 = 0.25.
            if ((sa < -eps && sb > eps) || (sa > eps && sb < -eps)) {
                const double t = sa / (sa - sb);
                const CellPoint x{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
                nextPoints_.push_back(x);
                capPoints_.push_back(x);
            }
        }
        const size_t n = nextPoints_.size() - start;
        if (n < 3) {
            nextPoints_.resize(start);
        } else {
            nextFaces_.push_back({face.neighbour, static_cast<int32_t>(start), static_cast<int32_t>(n)});
        }
    }
    if (capPoints_.size() > 2) {
        addCap(plane, eps);
    }
    faces_.swap(nextFaces_);
    points_.swap(nextPoints_);
    updateBounds();
    return true;
}

void ConvexCell::addCap(const CutPlane& plane, double eps) {
    const double* n = plane.normal;
    CellPoint c{0, 0, 0};
    for (const CellPoint& p : capPoints_) {
        c.x += p.x;
        c.y += p.y;
        c.z += p.z;
    }
    const double count = static_cast<double>(capPoints_.size());
    c = {c.x / count, c.y / count, c.z / count};
    // Takes the x axis, or y when the normal runs close to x, so the cross product does not nearly
    // vanish. Since u, v and the normal are right-handed, rising angles wind the cap like the box
    // faces.
    const double h[3] = {std::abs(n[0]) < 0.9 ? 1.0 : 0.0, std::abs(n[0]) < 0.9 ? 0.0 : 1.0, 0.0};
    double u[3] = {h[1] * n[2] - h[2] * n[1], h[2] * n[0] - h[0] * n[2], h[0] * n[1] - h[1] * n[0]};
    const double length2 = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
    if (length2 > 0) {
        const double length = std::sqrt(length2);
        u[0] /= length;
        u[1] /= length;
        u[2] /= length;
    } else {
        u[0] = u[1] = u[2] = 0;
    }
    const double v[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
    angles_.resize(capPoints_.size());
    capOrder_.resize(capPoints_.size());
    for (size_t i = 0; i < capPoints_.size(); ++i) {
        const CellPoint& p = capPoints_[i];
        const double d[3] = {p.x - c.x, p.y - c.y, p.z - c.z};
        angles_[i] =
            std::atan2(d[0] * v[0] + d[1] * v[1] + d[2] * v[2], d[0] * u[0] + d[1] * u[1] + d[2] * u[2]);
        capOrder_[i] = static_cast<int32_t>(i);
    }
    std::sort(capOrder_.begin(), capOrder_.end(), [this](int32_t a, int32_t b) {
        const double ka = angles_[static_cast<size_t>(a)];
        const double kb = angles_[static_cast<size_t>(b)];
        // Sorting NaN angles last keeps the order strict, as std::sort requires.
        return ka < kb || (!std::isnan(ka) && std::isnan(kb));
    });
    const double eps2 = eps * eps;
    const size_t start = nextPoints_.size();
    for (int32_t i : capOrder_) {
        const CellPoint& p = capPoints_[static_cast<size_t>(i)];
        // Neighbouring faces report the same cut point, perhaps with different rounding, so
        // neighbours in angle order are merged by distance. The check after the loop does the same
        // for last and first.
        if (nextPoints_.size() == start || squaredDistance(p, nextPoints_.back()) > eps2) {
            nextPoints_.push_back(p);
        }
    }
    if (nextPoints_.size() - start > 1 && squaredDistance(nextPoints_.back(), nextPoints_[start]) <= eps2) {
        nextPoints_.pop_back();
    }
    const size_t taken = nextPoints_.size() - start;
    if (taken >= 3) {
        nextFaces_.push_back({plane.neighbour, static_cast<int32_t>(start), static_cast<int32_t>(taken)});
    } else {
        nextPoints_.resize(start);
    }
}

}  // namespace zv::geo::fracture
