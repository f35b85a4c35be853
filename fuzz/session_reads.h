#pragma once

// What the C API harnesses share: one session for the whole run, failure
// reports, the graph and string texts, and reads of every node and its cooked
// geometry through every reading call.

#include <cstdint>
#include <string>
#include <vector>

#include "zorvan.h"

namespace fuzz {

[[noreturn]] void fail(const char* what, const std::string& a = {}, const std::string& b = {});

// The session every input of the run uses.
uint32_t session();

// The text of a string handle ("" when there is none).
std::string text(uint32_t s, int32_t handle);

// The saved graph text of the session.
std::string saved(uint32_t s);

// Every node below the root, depth first.
std::vector<ZV_NodeId> allNodes(uint32_t s);

// Cooks every node and waits for each cook.
void cookAll(uint32_t s);

// Reads the node's information, inputs, cook result and cooked geometry.
void readNode(uint32_t s, ZV_NodeId node);

}  // namespace fuzz
