#pragma once

// Where each element of the remeshed output takes its attribute values and
// group memberships from in the source, and the transfer of every attribute
// and group through those rules. The rules are pure functions of the output
// index, safe on any thread while nothing writes their inputs.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_source.h"
#include "geo/remesh/remesh_layout.h"
#include "geo/remesh/remesh_scratch.h"

namespace zv::geo::remesh {

class RemeshSources {
public:
    RemeshSources(const Scratch& s, const Layout& layout);

    ElementSource pointSourceOf(int64_t i) const;
    int64_t pointOriginOf(int64_t i) const;
    ElementSource vertexSourceOf(int64_t v) const;
    int64_t vertexOriginOf(int64_t v) const;
    int64_t primOriginOf(int64_t p) const;

private:
    const Scratch& s_;
    const Layout& layout_;
    int64_t inputPoints_;
};

// Fills nearestInputTriangle, -1 everywhere unless the source has vertex or
// primitive attributes or primitive groups and the input has triangles.
// Throws kCookInterrupted when the stop is requested.
void findNearestTriangles(const Detail& source, Scratch& s, const CookStop& stop = {});

// Every attribute and group of the source onto output, whose elements and
// "P" exist already.
void transferRemeshedValues(Detail& output, const Detail& source, const RemeshSources& sources);

}  // namespace zv::geo::remesh
