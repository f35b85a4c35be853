// The base of every geometry operator: the output geometry and the cooked
// geometry of its inputs, the session's string table, a cook counter, the
// text a failed cook reports, geometry set through the C API with the pieces
// it is built from, the last cook options and the change signature of the
// last cooked output.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/detail.h"
#include "core/element_selection_scratch.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "nodes/cook_options.h"
#include "nodes/node_base.h"

namespace zv {

namespace geo {
class InputGeo;
class PartsView;
}  // namespace geo

// The defaults of a cook request without options: every byte 0 except
// refineDensity 8 and maxFaceSize 3.
CookOptions defaultCookOptions();

class SopNode : public NodeBase {
public:
    // The output is taken from the output-geometry registry: an empty
    // geometry on `strings` until the first cook.
    SopNode(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId,
            int32_t inputCount, int32_t outputCount);
    ~SopNode() override;

    // Counts the cook; operators override it and fail by throwing CookError.
    void cook() override;
    bool acceptsChildren() const override { return false; }
    int nodeType() const override { return kGeometryOperator; }
    int32_t cookCount() const override { return cookCounter_.load(std::memory_order_relaxed); }

    // Frees memory that lives only for one cook (the pattern scratch);
    // called after every cook. Overrides free their own scratch, then call it.
    virtual void releaseCookBuffers();
    // Inputs to bring up to date first: -2 all connected inputs, n >= 0 only
    // input n, -1 none.
    virtual int cookedInput() const { return -2; }
    // Output n; only output 0 exists unless an operator overrides both.
    virtual std::shared_ptr<geo::Detail> outputDetail(int n) const;
    virtual geo::Detail* outputGeo(int n) const;

    // The cooked geometry on input n: null when the input is unconnected,
    // not a geometry operator or without geometry on that output.
    const geo::Detail* inputGeo(int n) const;

    // The output pointer itself; operators whose output was dropped acquire
    // a new one from the registry.
    std::shared_ptr<geo::Detail>& output() { return output_; }
    const std::shared_ptr<geo::Detail>& output() const { return output_; }
    StringsTable* strings() const { return strings_; }
    // Scratch of group selection, made on the first use of a cook and kept
    // until the cook ends.
    geo::PatternScratch& usePatternScratch();
    // The scratch while one is kept, else null.
    const geo::PatternScratch* patternScratch() const { return patternScratch_.get(); }

    // Geometry committed through the C API, used by the cook driver instead
    // of cook() while the flag is on.
    std::shared_ptr<geo::Detail>& setGeometry() { return setGeometry_; }
    bool useSetGeometry() const { return useSetGeometry_; }
    void setUseSetGeometry(bool on) { useSetGeometry_ = on; }
    // The cook of a node that uses its set geometry: copies it into the
    // output (an empty geometry when there is none) and counts the cook.
    void cookFromSetGeometry();
    // The pieces a host sets through the input-geometry calls: null until
    // the first of them, null again after a revert; freed with the node.
    TrackedPtr<geo::InputGeo>& inputGeometry() { return inputGeometry_; }
    bool editableInput() const { return editableInput_; }
    void setEditableInput(bool on) { editableInput_ = on; }

    // Guards the cook options, the part view cache and the signature.
    std::mutex& nodeMutex() const { return nodeMutex_; }
    CookOptions& cookOptions() { return cookOptions_; }
    const CookOptions& cookOptions() const { return cookOptions_; }
    std::shared_ptr<geo::PartsView>& cachedView() { return cachedView_; }
    TrackedVector<uint64_t>& viewKey() { return viewKey_; }
    geo::Signature& signature() { return signature_; }
    const geo::Signature& signature() const { return signature_; }
    bool changed() const { return changed_; }
    void setChanged(bool changed) { changed_ = changed; }

protected:
    void countCook() { cookCounter_.fetch_add(1, std::memory_order_relaxed); }
    // The output, acquired from the registry first when it was dropped.
    geo::Detail& writableOutput();
    // Fails the cook with `text` (which may be null), kept in the node's
    // error text until the next failure.
    [[noreturn]] void failCook(const char* text);
    // Where functions that explain a failure write their text before
    // failCook(errorText().c_str()).
    TrackedString& errorText() { return errorText_; }
    // Fills `group` with the primitives of d that `pattern` names, every
    // primitive for an empty pattern; a rejected pattern fails the cook with
    // its message.
    void selectPrimitivesOrAll(const geo::Detail& d, const TrackedString& pattern, geo::ElementGroup& group);

private:
    std::atomic<int32_t> cookCounter_{0};
    std::shared_ptr<geo::Detail> output_;
    StringsTable* strings_;
    TrackedString errorText_;
    TrackedPtr<geo::PatternScratch> patternScratch_;
    std::shared_ptr<geo::Detail> setGeometry_;
    bool useSetGeometry_ = false;
    TrackedPtr<geo::InputGeo> inputGeometry_;
    bool editableInput_ = false;
    mutable std::mutex nodeMutex_;
    CookOptions cookOptions_;
    std::shared_ptr<geo::PartsView> cachedView_;
    TrackedVector<uint64_t> viewKey_;
    geo::Signature signature_;
    bool changed_ = true;
};

// Makes node's output a copy of the geometry on `input` (pages shared copy on
// write) and returns true; without a geometry operator on that input it
// empties the output and returns false. The output object stays the same.
bool copyInputGeometry(SopNode& node, int input);

}  // namespace zv
