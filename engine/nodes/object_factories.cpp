/*
 * Instantiates the makeObjectNode template once per object class and returns each result as a
 * NodeBase pointer, which lets the matching header do without the headers of those classes.
 */
#include "nodes/object_factories.h"

#include "nodes/geo_object.h"
#include "nodes/obj_camera.h"
#include "nodes/obj_light.h"
#include "nodes/obj_null.h"

namespace zv {

TrackedPtr<NodeBase> makeGeoObject(const NodeArgs& args) {
    return makeObjectNode<GeoObject>(args);
}

TrackedPtr<NodeBase> makeObjNull(const NodeArgs& args) {
    return makeObjectNode<ObjNull>(args);
}

TrackedPtr<NodeBase> makeObjCamera(const NodeArgs& args) {
    return makeObjectNode<ObjCamera>(args);
}

TrackedPtr<NodeBase> makeObjLight(const NodeArgs& args) {
    return makeObjectNode<ObjLight>(args);
}

}  // namespace zv
