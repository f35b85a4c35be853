/*
 * Runs a Boolean of two polygon inputs and gathers the requested parts in one result. Both inputs
 * are built into triangle meshes in parallel and then take one of two routes: two solids are
 * handled by a single call for all wanted parts, while a surface on either side needs one shared
 * cut and then a shell per wanted part. Non-empty part meshes are collected in the order the
 * caller listed the parts. Failures caught here come back as false with a message in error, and
 * result may by then hold earlier parts.
 */
#include <tbb/parallel_invoke.h>

#include <algorithm>
#include <exception>
#include <string>

#include "geo/meshbool/collect_part.h"
#include "geo/meshbool/corefined.h"
#include "geo/meshbool/meshbool.h"
#include "geo/meshbool/operand.h"
#include "geo/meshbool/result_mesh.h"

namespace zv::geo::meshbool {

bool run(const Input& a, const Input& b, const Options& options, Result& result, TrackedString& error) {
    result.polygons.clear();
    result.corners.clear();
    result.points.clear();
    result.seams.clear();
    const CookStop& stop = options.stop;
    try {
        Mesh meshA;
        Mesh meshB;
        int64_t offsetB = countTriangles(a, stop);
        if (offsetB < 0) {
            error = "Too many polygons for a boolean operation.";
            return false;
        }
        // A surface also has a back wall, whose triangle numbers follow those of its front, so B's
        // numbers must start after both: 10 triangles in a surface A put B's first number at 20,
        // in a solid A at 10.
        offsetB *= a.surface ? 2 : 1;
        TrackedString errorA;
        TrackedString errorB;
        bool builtA = false;
        bool builtB = false;
        tbb::parallel_invoke(
            [&] { builtA = buildMesh(a, "Set A", options.collapseLength, 0, 0, meshA, errorA, stop); },
            [&] {
                builtB = buildMesh(b, "Set B", options.collapseLength, 1, static_cast<int>(offsetB), meshB,
                                   errorB, stop);
            });
        if (!builtA || !builtB) {
            error = builtA ? errorB : errorA;
            return false;
        }
        if (options.parts.empty()) {
            return true;
        }
        // With one flag per part, a part listed twice is computed once; the last loop still
        // collects it for each listing.
        std::array<bool, 4> wanted{};
        for (Part p : options.parts) {
            wanted[static_cast<size_t>(p)] = true;
        }
        std::array<ResultMesh, 4> parts;
        if (a.surface || b.surface) {
            Corefined cut;
            corefineWithSurface(meshA, meshB, cut, stop);
            const double tolerance = std::max(meshA.tolerance, meshB.tolerance);
            for (size_t p = 0; p < 4; ++p) {
                if (wanted[p]) {
                    stop.check();
                    shellPart(meshA, meshB, cut, static_cast<Part>(p), tolerance, parts[p], stop);
                }
            }
        } else {
            solidParts(meshA, meshB, wanted, parts, stop);
        }
        for (size_t i = 0; i < options.parts.size(); ++i) {
            const Part p = options.parts[i];
            const ResultMesh& mesh = parts[static_cast<size_t>(p)];
            if (mesh.status != 0) {
                error += "Boolean operation failed (Manifold error ";
                error += std::to_string(mesh.status).c_str();
                error += ").";
                return false;
            }
            if (mesh.triangleCount() > 0) {
                stop.check();
                collectPart(meshA, meshB, mesh, static_cast<int>(i), p, options, result);
            }
        }
        return true;
    } catch (const std::exception& e) {
        error += "Boolean operation failed: ";
        error += e.what();
        return false;
    }
}

}  // namespace zv::geo::meshbool
