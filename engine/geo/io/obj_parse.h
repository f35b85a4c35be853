#pragma once

// The parse phase of the OBJ reader: logical lines into the flat lists.

#include <cstddef>

#include "geo/io/obj_data.h"

namespace zv::geo::io {

// Parses [text, text + size) line by line into data; a last line without a
// newline is parsed too. Null, or the first error's message.
const char* parseObjLines(ObjData& data, const char* text, size_t size);

// Where the parsable part of chunk ends: just after the last newline whose
// line is not continued by a backslash, or 0 when there is none. Newlines
// before `floor` are known to end continued lines and are not looked at.
size_t parsableEnd(const TrackedVector<char>& chunk, size_t floor);

// Null when every index lies within its list, else the out-of-range message.
const char* checkObjIndices(const ObjData& data);

}  // namespace zv::geo::io
