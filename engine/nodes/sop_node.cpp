/*
 * Gives geometry operators their shared plumbing: one output geometry per node taken from a
 * registry, read access to what connected operators hold, and a single way to fail a cook. Code
 * that fills the output first acquires a new one if it was dropped, then assigns into that object
 * instead of swapping the pointer. Failures leave as a CookError built from text that the node
 * itself keeps.
 */
#include "nodes/sop_node.h"

#include <cstring>

#include "core/cook_error.h"
#include "core/element_selection.h"
#include "geo/input/input_geo.h"
#include "nodes/detail_registry.h"

namespace zv {

CookOptions defaultCookOptions() {
    CookOptions options;
    std::memset(&options, 0, sizeof options);
    options.refineDensity = 8.0f;
    options.maxFaceSize = 3;
    return options;
}

SopNode::SopNode(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId,
                 int32_t inputCount, int32_t outputCount)
    : NodeBase(id, name, parentId, inputCount, outputCount),
      output_(geo::acquireDetail(this, strings)),
      strings_(strings),
      cookOptions_(defaultCookOptions()) {}

SopNode::~SopNode() {
    geo::removeDetail(this);
}

void SopNode::cook() {
    countCook();
}

geo::PatternScratch& SopNode::usePatternScratch() {
    if (!patternScratch_) {
        patternScratch_ = makeTracked<geo::PatternScratch>();
    }
    return *patternScratch_;
}

void SopNode::releaseCookBuffers() {
    patternScratch_.reset();
}

std::shared_ptr<geo::Detail> SopNode::outputDetail(int n) const {
    return n == 0 ? output_ : std::shared_ptr<geo::Detail>();
}

geo::Detail* SopNode::outputGeo(int n) const {
    return n == 0 ? output_.get() : nullptr;
}

// Only a source that is itself a SopNode yields geometry; the cast gives null for an unconnected
// slot as well as for other node kinds.
const geo::Detail* SopNode::inputGeo(int n) const {
    if (n < 0 || n >= inputCount()) {
        return nullptr;
    }
    const InputSlot& slot = inputs()[n];
    const auto* source = dynamic_cast<const SopNode*>(slot.source);
    return source ? source->outputGeo(slot.output) : nullptr;
}

geo::Detail& SopNode::writableOutput() {
    if (!output_) {
        output_ = geo::acquireDetail(this, strings_);
    }
    return *output_;
}

void SopNode::failCook(const char* text) {
    if (!text) {
        throw CookError{};
    }
    // Callers may pass errorText_.c_str() itself, as selectPrimitivesOrAll does, so the string is
    // not assigned from its own buffer. Any other text is copied first and no longer depends on
    // the caller's storage.
    if (text != errorText_.c_str()) {
        errorText_ = text;
    }
    throw CookError{errorText_.c_str()};
}

void SopNode::cookFromSetGeometry() {
    if (!output_) {
        output_ = geo::acquireDetail(this, strings_);
    }
    if (setGeometry_) {
        *output_ = *setGeometry_;
    } else {
        *output_ = geo::Detail(output_->strings());
    }
    countCook();
}

bool copyInputGeometry(SopNode& node, int input) {
    std::shared_ptr<geo::Detail>& output = node.output();
    if (!output) {
        output = geo::acquireDetail(&node, node.strings());
    }
    if (const geo::Detail* geometry = node.inputGeo(input)) {
        *output = *geometry;
        return true;
    }
    *output = geo::Detail(output->strings());
    return false;
}

void SopNode::selectPrimitivesOrAll(const geo::Detail& d, const TrackedString& pattern,
                                    geo::ElementGroup& group) {
    // Sized to this geometry and cleared before the pattern is applied, so that members from an
    // earlier use of the group do not remain.
    group.resize(d.primitiveCount());
    group.clear();
    if (pattern.empty()) {
        group.setRange(0, d.primitiveCount(), true);
        return;
    }
    if (!geo::parseElementPattern(d, geo::AttributeOwner::Primitive, pattern, group, &errorText_,
                                  &usePatternScratch())) {
        failCook(errorText_.c_str());
    }
}

}  // namespace zv
