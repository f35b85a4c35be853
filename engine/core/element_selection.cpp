/*
 * Evaluates a group pattern over the elements of one owner. Each term fills a token group t, which
 * is inverted for a complement and then joined to or taken from out, so the terms act from left to
 * right. When out is ordered, t is too, and the order in which a term lists elements becomes the
 * order in which they join. Within a term the order of out is updated ahead of its bits, because
 * the order functions test the old bits.
 */
#include "core/element_selection.h"

#include <algorithm>
#include <optional>

#include "core/element_selection_tokens.h"

namespace zv::geo {

namespace {

constexpr std::string_view kUnsupported = "Unsupported group pattern: ";

// The owner's value serves as an index into groupTables, so other owners have to be turned away
// before that lookup.
bool hasGroupTable(AttributeOwner owner) {
    return owner == AttributeOwner::Point || owner == AttributeOwner::Vertex ||
           owner == AttributeOwner::Primitive;
}

void addNumberToken(const Detail& detail, AttributeOwner owner, const NumberToken& token, int64_t bound,
                    ElementGroup& t) {
    // For vertices the numbers name primitives, each standing for all its vertices: if primitive 2
    // starts at vertex 8 and has 4 vertices, the number 2 adds vertices 8 to 11.
    if (owner == AttributeOwner::Vertex) {
        forEachTokenIndex(token, bound, [&](int64_t p) {
            const PrimitiveInfo info = detail.primitiveInfo(p);
            for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
                t.add(v);
            }
        });
        return;
    }
    // Every index of the range taken, in an order a range write keeps.
    if (token.keep >= token.period && (!t.ordered || token.last >= token.first)) {
        // The ends may come in either order: 9 and 4 give low 4 and high 9, and with 8 elements
        // high is cut to 7. A descending range gets here only when t is unordered; an ordered t
        // takes it index by index below.
        const int64_t low = std::min(token.first, token.last);
        const int64_t high = std::min(std::max(token.first, token.last), bound - 1);
        t.setRange(low, high + 1, true);
        return;
    }
    forEachTokenIndex(token, bound, [&](int64_t i) { t.add(i); });
}

// Unites t with every visible group of the owner whose name matches body.
void addNamedGroups(const Detail& detail, AttributeOwner owner, std::string_view body, ElementGroup& t,
                    TrackedString& name) {
    if (!hasGroupTable(owner)) {
        return;
    }
    for (const TrackedPtr<ElementGroup>& g : detail.groupTables[static_cast<std::size_t>(owner)].live) {
        // A group not sized to the owner has no bits to give; keeping it out
        // of the order keeps order and bits in step.
        if (g->internal || g->bits.size() != t.bits.size() ||
            !groupNameMatches(detail.strings(), g->nameId, body, name)) {
            continue;
        }
        // The order is extended first: appendToOrder skips elements whose bit is already set in t,
        // so after the union it would append nothing.
        ElementGroup::appendToOrder(*g, t);
        t.bits.combine(g->bits, BitArray::Op::Or);
    }
}

// Fills the emptied t with the elements body names; false when it fails.
bool evaluateBody(const Detail& detail, AttributeOwner owner, std::string_view body, int64_t bound,
                  ElementGroup& t, TrackedString& name) {
    if (body == "*") {
        t.setRange(0, t.bits.size(), true);
        return true;
    }
    if (isDecimalDigit(body.front())) {
        const std::optional<NumberToken> token = parseNumberToken(body);
        if (!token) {
            return false;
        }
        addNumberToken(detail, owner, *token, bound, t);
        return true;
    }
    // Only this prefix and a malformed number fail. A name that matches no group selects nothing
    // and still succeeds.
    if (body.front() == '@') {
        return false;
    }
    addNamedGroups(detail, owner, body, t, name);
    return true;
}

}  // namespace

bool parseElementPattern(const Detail& detail, AttributeOwner owner, std::string_view pattern,
                         ElementGroup& out, TrackedString* error, PatternScratch* scratch) {
    const int64_t n = detail.attributes(owner).elementCount;
    out.clear();
    out.resize(n);
    if (isBlankPattern(pattern)) {
        out.setRange(0, n, true);
        return true;
    }

    std::optional<ElementGroup> own;
    ElementGroup& t =
        scratch ? scratch->tokenGroup : own.emplace(nullptr, std::string_view{}, owner, 0, false, false);
    // A scratch group arrives with the owner, members, size and ordering of its last use, so all
    // are set anew. Clearing ahead of the resize means no old member has to be taken out of the
    // order one at a time.
    t.owner = owner;
    t.internal = false;
    t.clear();
    t.resize(n);
    t.setOrdered(out.ordered);
    // Numbers in a vertex pattern count primitives, so the primitive count limits them.
    const int64_t bound = owner == AttributeOwner::Vertex ? detail.primitiveCount() : n;

    TrackedString name;
    bool ok = true;
    forEachPatternTerm(pattern, [&](bool subtract, bool complement, std::string_view body) {
        t.clear();
        if (!evaluateBody(detail, owner, body, bound, t, name)) {
            if (error) {
                error->assign(kUnsupported);
                error->append(body);
            }
            ok = false;
            // Ends the walk at the first failing term; out then holds the result of the terms
            // before it.
            return false;
        }
        if (complement) {
            t.invert();
        }
        if (subtract) {
            // Only what out holds by now can be taken away: on five points, "* ^2" leaves 0, 1, 3
            // and 4, while "^2 *" selects all five.
            ElementGroup::removeBitsFromOrder(t.bits, 0, n, out);
            out.bits.combine(t.bits, BitArray::Op::AndNot);
        } else {
            // Elements that out already has keep their earlier place in its order.
            ElementGroup::appendToOrder(t, out);
            out.bits.combine(t.bits, BitArray::Op::Or);
        }
        return true;
    });
    return ok;
}

}  // namespace zv::geo
