/*
 * Recognises a point path in one scan that counts digit runs; a dash is accepted only right after
 * a digit, so p-3-7 and p3--7 fail at a dash and p3-7- fails at the end.
 */
#include "core/edge_selection_path.h"

namespace zv::geo {

bool isPointPath(std::string_view body) {
    // The shortest path, such as p3-7, has four characters.
    if (body.size() < 4 || body.front() != 'p') {
        return false;
    }
    int runs = 0;
    bool inRun = false;
    for (std::size_t i = 1; i < body.size(); ++i) {
        const char c = body[i];
        if (isDecimalDigit(c)) {
            if (!inRun) {
                ++runs;
                inRun = true;
            }
        } else if (c == '-' && inRun) {
            inRun = false;
        } else {
            return false;
        }
    }
    return inRun && runs >= 2;
}

}  // namespace zv::geo
