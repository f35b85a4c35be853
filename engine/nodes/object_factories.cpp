#include "nodes/object_factories.h"

#include "nodes/geo_object.h"
#include "nodes/obj_null.h"

namespace zv {

TrackedPtr<NodeBase> makeGeoObject(const NodeArgs& args) {
    return makeObjectNode<GeoObject>(args);
}

TrackedPtr<NodeBase> makeObjNull(const NodeArgs& args) {
    return makeObjectNode<ObjNull>(args);
}

}  // namespace zv
