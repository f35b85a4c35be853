// A node of one operator type alone in a session of its own, to read its
// inputs, parameters and menus through the C API.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zorvan.h"

namespace zv::sweep {

struct Parm {
    std::string name;
    ZV_ParmInfo info;
};

class ScratchNode {
public:
    explicit ScratchNode(const char* type);
    ~ScratchNode();
    ScratchNode(const ScratchNode&) = delete;
    ScratchNode& operator=(const ScratchNode&) = delete;

    bool ok() const { return node_ >= 0; }
    int inputCount() const;
    // The records as they are now, disabled flags included.
    std::vector<Parm> parms() const;
    // The tokens of a menu's items, in value order.
    std::vector<std::string> tokens(const Parm& menu) const;
    int32_t intValue(const Parm& parm) const;
    void setInt(const Parm& parm, int32_t value);

private:
    std::string text(int32_t handle) const;

    uint32_t session_ = 0;
    bool open_ = false;
    ZV_NodeId node_ = -1;
};

}  // namespace zv::sweep
