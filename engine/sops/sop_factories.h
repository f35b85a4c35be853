// The factories of the geometry operator classes, one per class, each
// defined at the bottom of its operator's own source file. The catalog names
// them; nothing else needs the operator classes to create nodes. A new
// operator adds its line here, its row in the catalog table and its row in
// the catalog table test.
#pragma once

#include "core/memory_tracker.h"
#include "nodes/node_base.h"
#include "nodes/node_factories.h"

namespace zv {

// attributes/
TrackedPtr<NodeBase> makeAttribBlur(const NodeArgs& args);
// Like its neighbours it returns an owning pointer to the base class, so a caller needs only
// NodeBase and NodeArgs and never includes the operator's own header.
TrackedPtr<NodeBase> makeAttribCreate(const NodeArgs& args);
TrackedPtr<NodeBase> makeAttribDelete(const NodeArgs& args);
TrackedPtr<NodeBase> makeAttribPromote(const NodeArgs& args);
TrackedPtr<NodeBase> makeAttribRandomize(const NodeArgs& args);
TrackedPtr<NodeBase> makeAttribTransfer(const NodeArgs& args);
TrackedPtr<NodeBase> makeAttribWrangle(const NodeArgs& args);
TrackedPtr<NodeBase> makeColor(const NodeArgs& args);
TrackedPtr<NodeBase> makeColorGradient(const NodeArgs& args);
TrackedPtr<NodeBase> makeDistanceAlongGeometry(const NodeArgs& args);
TrackedPtr<NodeBase> makeTexture(const NodeArgs& args);

// bake/
TrackedPtr<NodeBase> makeMapsBaker(const NodeArgs& args);

// booleans/
TrackedPtr<NodeBase> makeBoolean(const NodeArgs& args);
TrackedPtr<NodeBase> makeClip(const NodeArgs& args);

// cleanup/
TrackedPtr<NodeBase> makeDissolve(const NodeArgs& args);
// Thicken also cooks the Fuse class directly as a private node to join its two halves, setting
// "querygroup" and "tol3d" by name. Renaming those parameters therefore affects more than the
// nodes created here.
TrackedPtr<NodeBase> makeFuse(const NodeArgs& args);
TrackedPtr<NodeBase> makeHole(const NodeArgs& args);
TrackedPtr<NodeBase> makePolyReduce(const NodeArgs& args);

// copy/
TrackedPtr<NodeBase> makeCopyToPoints(const NodeArgs& args);
TrackedPtr<NodeBase> makeCopyXform(const NodeArgs& args);

// curves/
TrackedPtr<NodeBase> makeCarve(const NodeArgs& args);
TrackedPtr<NodeBase> makeFit(const NodeArgs& args);
TrackedPtr<NodeBase> makeOrientAlongCurve(const NodeArgs& args);
TrackedPtr<NodeBase> makeJoin(const NodeArgs& args);
TrackedPtr<NodeBase> makeResample(const NodeArgs& args);

// deform/
TrackedPtr<NodeBase> makeBend(const NodeArgs& args);
TrackedPtr<NodeBase> makeChain(const NodeArgs& args);
TrackedPtr<NodeBase> makeMatchSize(const NodeArgs& args);
TrackedPtr<NodeBase> makeMountain(const NodeArgs& args);
TrackedPtr<NodeBase> makePathDeform(const NodeArgs& args);
TrackedPtr<NodeBase> makePeak(const NodeArgs& args);
TrackedPtr<NodeBase> makeRay(const NodeArgs& args);

// fracture/
TrackedPtr<NodeBase> makeVoronoiFracture(const NodeArgs& args);

// generators/
TrackedPtr<NodeBase> makeAdd(const NodeArgs& args);
TrackedPtr<NodeBase> makeBox(const NodeArgs& args);
TrackedPtr<NodeBase> makeCircle(const NodeArgs& args);
TrackedPtr<NodeBase> makeFile(const NodeArgs& args);
TrackedPtr<NodeBase> makeGrid(const NodeArgs& args);
TrackedPtr<NodeBase> makeSphere(const NodeArgs& args);
TrackedPtr<NodeBase> makeTorus(const NodeArgs& args);
TrackedPtr<NodeBase> makeToy(const NodeArgs& args);
TrackedPtr<NodeBase> makeTube(const NodeArgs& args);

// groups/
TrackedPtr<NodeBase> makeBlast(const NodeArgs& args);
TrackedPtr<NodeBase> makeConnectivity(const NodeArgs& args);
TrackedPtr<NodeBase> makeGroupCreate(const NodeArgs& args);
TrackedPtr<NodeBase> makeGroupDelete(const NodeArgs& args);
TrackedPtr<NodeBase> makeGroupRange(const NodeArgs& args);

// measure/
TrackedPtr<NodeBase> makeMeasure(const NodeArgs& args);
// Thicken runs the Normal class twice without this factory: first for the point normals that steer
// the extrusion, then for the final normals of the shell. It passes "type" as a plain number, so
// reordering that menu changes what Thicken produces.
TrackedPtr<NodeBase> makeNormal(const NodeArgs& args);

// mesh/
TrackedPtr<NodeBase> makeRemesh(const NodeArgs& args);
TrackedPtr<NodeBase> makeSmooth(const NodeArgs& args);
TrackedPtr<NodeBase> makeSubdivide(const NodeArgs& args);

// metaballs/
TrackedPtr<NodeBase> makeConvertMeta(const NodeArgs& args);
TrackedPtr<NodeBase> makeMetaball(const NodeArgs& args);

// network/
TrackedPtr<NodeBase> makeMerge(const NodeArgs& args);
TrackedPtr<NodeBase> makeNull(const NodeArgs& args);
TrackedPtr<NodeBase> makeObjectMerge(const NodeArgs& args);
TrackedPtr<NodeBase> makeOutput(const NodeArgs& args);
TrackedPtr<NodeBase> makeSopSubnet(const NodeArgs& args);
TrackedPtr<NodeBase> makeSwitch(const NodeArgs& args);
TrackedPtr<NodeBase> makeXform(const NodeArgs& args);

// points/
TrackedPtr<NodeBase> makePointsFromVolume(const NodeArgs& args);
TrackedPtr<NodeBase> makeScatter(const NodeArgs& args);

// polygons/
TrackedPtr<NodeBase> makePolyBevel(const NodeArgs& args);
// Thicken drives the PolyExtrude class directly, once per side, and depends on its group
// parameters ("frontgrp", "sidegrp", "backseamgrp" and others) to tell the faces and seams of the
// shell apart. In the forward extrusion it leaves "outputback" at its default, so a new default
// there would change the inside of two-sided shells.
TrackedPtr<NodeBase> makePolyExtrude(const NodeArgs& args);
// Thicken cooks the Reverse class with no parameter set, to turn its backward extrusion outwards.
// A change to the operator's defaults thus changes which way those faces point.
TrackedPtr<NodeBase> makeReverse(const NodeArgs& args);
TrackedPtr<NodeBase> makeSplitPoints(const NodeArgs& args);
// Creates only the outer node. The operators it is built from are made afresh inside each cook as
// local objects, so they do not come from the factories in this list.
TrackedPtr<NodeBase> makeThicken(const NodeArgs& args);

// surfaces/
TrackedPtr<NodeBase> makePolyWire(const NodeArgs& args);
TrackedPtr<NodeBase> makeRevolve(const NodeArgs& args);
TrackedPtr<NodeBase> makeSkin(const NodeArgs& args);
TrackedPtr<NodeBase> makeSweep(const NodeArgs& args);

}  // namespace zv
