// The node types the application offers: one model class per engine operator
// type, registered under that type name in one of 14 categories.
#pragma once

#include "engine/node_data_model.h"
#include "engine/subnet_input_node.h"
#include "nodeeditor/node_delegate_model_registry.h"

// A model class that only names its engine type; it binds through the context.
#define ZV_NODE_TYPE(ClassName, typeName)                                                   \
    class ClassName : public NodeDataModel {                                                \
    public:                                                                                 \
        explicit ClassName(NodeModelContext* context) : NodeDataModel(typeName, context) {} \
    }

// The 75 classes declared from here on differ only in their name and type string; SubnetInputNode,
// which overrides more than the type, comes from its own header and makes them 76. The macro ends
// without a semicolon, so each use supplies one.
ZV_NODE_TYPE(ObjGeoNode, "geo");
ZV_NODE_TYPE(NULLNode, "null");
ZV_NODE_TYPE(CamNode, "cam");
// The string, not the class name, is what reaches NodeDataModel as the type, so the two may
// differ, as LightNode and hlight do here.
ZV_NODE_TYPE(LightNode, "hlight");
ZV_NODE_TYPE(OutputNode, "output");
ZV_NODE_TYPE(SphereNode, "sphere");
ZV_NODE_TYPE(BoxNode, "box");
ZV_NODE_TYPE(TorusNode, "torus");
ZV_NODE_TYPE(GridNode, "grid");
ZV_NODE_TYPE(CircleNode, "circle");
ZV_NODE_TYPE(TubeNode, "tube");
ZV_NODE_TYPE(AddNode, "add");
ZV_NODE_TYPE(ToyNode, "toy");
ZV_NODE_TYPE(ClipNode, "clip");
ZV_NODE_TYPE(TransformNode, "xform");
ZV_NODE_TYPE(CopyToPointsNode, "copytopoints");
ZV_NODE_TYPE(CopyXformNode, "copyxform");
ZV_NODE_TYPE(MergeNode, "merge");
ZV_NODE_TYPE(SwitchNode, "switch");
ZV_NODE_TYPE(MatchSizeNode, "matchsize");
ZV_NODE_TYPE(MountainNode, "mountain");
ZV_NODE_TYPE(BendNode, "bend");
ZV_NODE_TYPE(PathDeformNode, "pathdeform");
ZV_NODE_TYPE(RayNode, "ray");
ZV_NODE_TYPE(ChainNode, "chain");
ZV_NODE_TYPE(PeakNode, "peak");
ZV_NODE_TYPE(SmoothNode, "smooth");
// The attribute classes spell the word out while their strings shorten it to attrib. Search for a
// type by its string.
ZV_NODE_TYPE(AttributeCreateNode, "attribcreate");
ZV_NODE_TYPE(AttributeRandomizeNode, "attribrandomize");
ZV_NODE_TYPE(AttributeBlurNode, "attribblur");
ZV_NODE_TYPE(AttributePromoteNode, "attribpromote");
ZV_NODE_TYPE(AttributeTransferNode, "attribtransfer");
ZV_NODE_TYPE(MeasureNode, "measure");
ZV_NODE_TYPE(ColorNode, "color");
ZV_NODE_TYPE(AttribWrangleNode, "attribwrangle");
ZV_NODE_TYPE(DistanceAlongGeometryNode, "distancealonggeometry");
// The underscore belongs to the type string here, as in maps_baker and object_merge, while others
// such as copytopoints are run together.
ZV_NODE_TYPE(ColorGradientNode, "color_gradient");
ZV_NODE_TYPE(ConnectivityNode, "connectivity");
ZV_NODE_TYPE(AttributeDeleteNode, "attribdelete");
ZV_NODE_TYPE(TextureNode, "texture");
ZV_NODE_TYPE(MapsBakerNode, "maps_baker");
ZV_NODE_TYPE(NormalCreateNode, "normal");
ZV_NODE_TYPE(PolyExtrudeNode, "polyextrude");
ZV_NODE_TYPE(PolyBevelNode, "polybevel");
ZV_NODE_TYPE(FitNode, "fit");
ZV_NODE_TYPE(FuseNode, "fuse");
ZV_NODE_TYPE(ResampleNode, "resample");
ZV_NODE_TYPE(CarveNode, "carve");
ZV_NODE_TYPE(JoinNode, "join");
ZV_NODE_TYPE(OrientAlongCurveNode, "orientalongcurve");
ZV_NODE_TYPE(SweepNode, "sweep");
ZV_NODE_TYPE(RevolveNode, "revolve");
ZV_NODE_TYPE(PolyWireNode, "polywire");
ZV_NODE_TYPE(SkinNode, "skin");
ZV_NODE_TYPE(SubdivideNode, "subdivide");
ZV_NODE_TYPE(SplitPointsNode, "splitpoints");
ZV_NODE_TYPE(BlastNode, "blast");
ZV_NODE_TYPE(ReverseNode, "reverse");
ZV_NODE_TYPE(HoleNode, "hole");
ZV_NODE_TYPE(DissolveNode, "dissolve");
ZV_NODE_TYPE(ThickenNode, "thicken");
ZV_NODE_TYPE(RemeshNode, "remesh");
ZV_NODE_TYPE(PolyReduceNode, "polyreduce");
ZV_NODE_TYPE(BooleanNode, "boolean");
ZV_NODE_TYPE(VoronoiFractureNode, "voronoifracture");
ZV_NODE_TYPE(MetaballNode, "metaball");
ZV_NODE_TYPE(ConvertMetaNode, "convertmeta");
// Create is part of the class name only, as with normal and scatter, whereas groupcreate carries
// it in the string too.
ZV_NODE_TYPE(FileCreateNode, "file");
ZV_NODE_TYPE(ObjectMergeNode, "object_merge");
// keepRestoredNodes in document_controller.cpp also tests for the literal type subnet, to decide
// whether a subnetwork's input nodes survive a reload. A change of this string has to be made
// there as well.
ZV_NODE_TYPE(SubnetNode, "subnet");
ZV_NODE_TYPE(GroupCreateNode, "groupcreate");
ZV_NODE_TYPE(GroupRangeNode, "grouprange");
ZV_NODE_TYPE(GroupDeleteNode, "groupdelete");
ZV_NODE_TYPE(ScatterCreateNode, "scatter");
// A further type needs its line above the #undef and its own registration in registerNodeTypes.
ZV_NODE_TYPE(PointsFromVolumeNode, "pointsfromvolume");

#undef ZV_NODE_TYPE

// Registers the 76 classes in palette order with their categories; the models they make
// bind through context.
void registerNodeTypes(nodegraph::NodeDelegateModelRegistry& registry, NodeModelContext* context);
