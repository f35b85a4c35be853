/*
 * Routes the static getters and setters to one function-local object, built on the first call,
 * whichever that is.
 */
#include "nodeeditor/style_collection.h"

namespace nodegraph {

StyleCollection& StyleCollection::instance() {
    static StyleCollection collection;
    return collection;
}

NodeStyle const& StyleCollection::nodeStyle() {
    return instance().nodeStyle_;
}

ConnectionStyle const& StyleCollection::connectionStyle() {
    return instance().connectionStyle_;
}

GraphicsViewStyle const& StyleCollection::flowViewStyle() {
    return instance().flowViewStyle_;
}

void StyleCollection::setNodeStyle(NodeStyle style) {
    // Assigns into the existing object, so references handed out by nodeStyle() stay valid and
    // show the new values.
    instance().nodeStyle_ = std::move(style);
}

void StyleCollection::setConnectionStyle(ConnectionStyle style) {
    instance().connectionStyle_ = std::move(style);
}

void StyleCollection::setGraphicsViewStyle(GraphicsViewStyle style) {
    instance().flowViewStyle_ = std::move(style);
}

}  // namespace nodegraph
